#pragma once
// What a control file may make the renderer delete.  Control files are
// outside input (they come from the animation program and over the network),
// so a record never deletes a file that is not the job's.
#include <cstdint>

struct UFFileRec;

// Whether a folder may be a job's temporary folder: not the root, not the
// user's home folder itself and not a system folder, wherever links lead.
bool MayBeTempFolder(const UFFileRec* folder);

// Whether a record may delete the file: one this job wrote, or one inside the
// job's temporary folder (null: none yet), where the system finds it through
// links and "..".  Never a folder, never the control file.
bool MayDeleteJobFile(const UFFileRec* file, const UFFileRec* tempFolder, const UFFileRec* controlFile);

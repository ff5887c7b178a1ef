#pragma once
// Writing whole control files: the header, one job per stereo eye with every
// frame's commands, 'QUIT', then the file-name table, the record pool and
// the frame index.  A local render writes one file, beside its name and
// renamed into place when complete; a farm job writes one complete file per
// frame (or per strip of a single frame) into a job folder published in one
// step.  A failure or the user's cancel leaves no partial file.
#include <cstdint>
#include <string>
#include <vector>

#include "animator/handoff/frame_commands.h"
#include "animator/media/image_output_spec.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_stream.h"
#include "base/fw_string.h"

struct Element;

// What the render driver prepares for the writer.
struct ControlJob {
  ImageOutputSpec settings;  // the render's copy of the output settings
  std::vector<Element*> elements;
  RenderPasses passes;
  Element* camera = nullptr;
  Atlas::FS_Locator tempFolder;   // the job's temporary folder
  Atlas::FS_Locator projectFile;  // entry 0 of every file-name table
  FWStr<255> baseName;            // the output name the eye names come from
  std::string jobName;            // a farm job's name
};

// Eyes: 0 mono, 1 left, 2 right, 3 both in every frame.
enum StereoEye : std::int32_t { kEyeMono = 0, kEyeLeft = 1, kEyeRight = 2, kEyeBoth = 3 };

// One job: 'INIT' and every frame of the render range for the eye.  Raises
// the error that ended it (the user's cancel as User_KeyCancelX).
void WriteControlJob(Atlas::Strm_Stream& stream, ControlJob& job, std::int32_t eye);
// The whole control file at `file`.  On any failure the file keeps what it
// held before (or stays absent) and the error is raised.
void WriteControlFile(ControlJob& job, const Atlas::FS_Locator& file);
// Farm jobs: one control file per frame of the range, or per strip of the
// single frame (`stripCount` strips); published when all are written.
// Answer the published job folder.
Atlas::FS_Locator WriteFarmFrameJobs(ControlJob& job);
Atlas::FS_Locator WriteFarmStripJobs(ControlJob& job);

// The pass's output named for an eye (1 left, 2 right) from the base name:
// the eye part goes before the stem's trailing number ("Shot_0001.tif" and
// "L" give "ShotL_0001.tif").  Eye 0 leaves the name.
void SetEyeOutputName(RenderPass& pass, const FWString& baseName, std::int32_t eye);
// The pass's output named for one frame of an image sequence: the base name
// without its extension, "_", frameValue + 1 in as many digits as the frame
// count has (at least four), and the output kind's extension.
void SetFrameOutputName(RenderPass& pass, const FWString& baseName, std::int32_t frameCount,
                        std::int32_t frameValue);

// Output kinds written as one numbered image per frame.
bool IsImageSequence(std::int32_t formatCode);

#pragma once
// The renderer's file layer.  Every file the renderer touches is named by a
// file record, and every system call on a file goes through these operations.
// Failures are reported once with the module tag "ANIO" and set the abort
// flag; the operation then returns its neutral result.
//
// Paths are POSIX.  A name without a folder part lies in the home folder (the
// renderer's own folder); relative entries of the control file's file-name
// table lie in the temporary folder.
#include <cstdint>
#include <string>

#include "renderer/services/text/PString.h"

struct BufferedStream;

struct UFFileSpec {
  std::int16_t volume;   // always 0
  std::int32_t dirID;    // always 0
  PString name;          // the full path, or its last component when longer than 255
};

struct UFFileRec {
  BufferedStream* stream;  // attached buffered stream state, or null
  char* path;              // full path of every system call; owned
  char* name;              // the name the record was made from, for messages and checksums; owned
  unsigned char* table;    // the control file's file-name table (control-file record only)
  UFFileSpec spec;
  int handle;              // file descriptor, -1 when none
  std::int16_t isOpen;     // 1 while the record owns an open descriptor
  std::int16_t exists;     // 1 once the file was found; later checks trust it
  std::int16_t pinned;     // 1: found at its path only, never in the home folder
};

// Folders.
void UFInitialize();
void UFSetDefaultPath(const char* path);
const char* UFGetDefaultPath();
const char* UFGetTempFolderPath();
void UFSetTempFolder(const UFFileRec* folder);

// Records.
UFFileRec* UFAllocateFile();
void UFReleaseFile(UFFileRec* file);
// A memory-budget copy of a name resolved against the home folder (null on failure).
char* UFCopyPath(const char* name);
void UFPathToFSSpec(UFFileRec* file);
bool UFGetPathFile(const char* path, UFFileRec** out);
// The same for a file that must be the one at exactly that path: neither
// the check nor any open of the record looks in the home folder.
bool UFGetExactPathFile(const char* path, UFFileRec** out);
bool UFGetControlFile(UFFileRec** out);
bool UFGetCacheFile(const char* path, UFFileRec** out);
// A record for a fresh file of that name; an existing file at exactly that path is deleted.
void UFGetNameFile(const UFFileRec* folder, const char* name, UFFileRec** out);
bool UFGetReference(const UFFileRec* control, std::int32_t index, UFFileRec** out);
bool UFGetTempFolder(const UFFileRec* control, std::int32_t index, UFFileRec** out);
bool UFGetFile(const UFFileRec* control, const unsigned char* name, std::int32_t index, std::int32_t usage,
               UFFileRec** out);
UFFileRec* UFCopyFile(const UFFileRec* file);

// Information.
const char* UFGetFilePath(const UFFileRec* file);
bool UFGetFullName(const UFFileRec* file, char* buffer);  // buffer of 1024 bytes
void UFGetName(const UFFileRec* file, unsigned char* out);
void UFGetVolumeName(const UFFileRec* file, unsigned char* out);
std::uint32_t UFGetType(UFFileRec* file);
std::uint32_t UFGetChecksum(const UFFileRec* file, std::uint32_t pair[2]);
bool UFCompareChecksum(const UFFileRec* file, const std::uint32_t pair[2]);
// A stamp of the file's size and modification time (0 when it cannot be had):
// a file rewritten under the same path gets another stamp.
std::uint32_t UFGetStamp(const UFFileRec* file);
bool UFCompare(const UFFileRec* a, const UFFileRec* b);
std::uint64_t UFGetFree(const UFFileRec* file);

// Checks.  A file missing at its path but present in the home folder is found
// there, and the record then names it.
bool UFValidate(UFFileRec* file);
bool UFCheck(UFFileRec* file, std::uint32_t creator, std::uint32_t type);

// Opening and closing.  Only the read-only open looks in the home folder when
// the path fails; opens for writing and creates report the failure.
void UFOpenR(UFFileRec* file);
void UFOpen(UFFileRec* file);
void UFOpenW(UFFileRec* file);
void UFCreate(UFFileRec* file);
void UFCreateW(UFFileRec* file);
void UFClose(UFFileRec* file);
void UFFlush(UFFileRec* file);

// Data.  Each returns the bytes moved; a read stops early only at the end of
// the file.  Nothing happens once the abort flag is set.
std::uint64_t UFRead(UFFileRec* file, void* buffer, std::uint64_t count);
// Reads one big-endian value of count bytes as a native one; a value cut
// short by the end of the file is reported and zero-filled.
std::uint64_t UFReadEndian(UFFileRec* file, void* buffer, std::uint64_t count);
std::uint64_t UFWrite(UFFileRec* file, const void* buffer, std::uint64_t count);
// Writes a native value big-endian; the caller's bytes are left as they were.
std::uint64_t UFWriteEndian(UFFileRec* file, void* buffer, std::uint64_t count);

// Position and size; a record that is not open gives 0 and does nothing.
std::int64_t UFGetPos(UFFileRec* file);
void UFSetPos(UFFileRec* file, std::int64_t offset);
// Makes size the file's end and moves the file position there.
void UFSetSize(UFFileRec* file, std::int64_t size);
std::int64_t UFGetSize(UFFileRec* file);

// Safe replacement of the file at the record's path: the record's handle
// writes to a fresh sibling file (whose path is returned, a memory-budget
// string), and finishing closes it and either moves it over the path or
// removes it, so a partial file never replaces a good one.  The base
// library's safe save does this for documents, but through a stream with
// 32-bit positions that raises; the renderer writes files of any size through
// its own records, reports instead of raising, and must be able to remove a
// pending sibling when its host dies (UFRemoveJobLeftovers).
char* UFCreateReplacement(UFFileRec* file);
void UFFinishReplacement(UFFileRec* file, char* sibling, bool keep);

// Renaming never replaces an existing destination.
bool UFRename(UFFileRec* file, const UFFileRec* destination);
bool UFDelete(UFFileRec* file);
bool UFDeleteReference(const UFFileRec* control, std::int32_t index, UFFileRec** out);
// Deletes the temporary files this job created in the folder.
void UFDeleteTemps(const UFFileRec* folder);
bool IsCameraTempName(const unsigned char* name);
// Whether this job created or replaced the file the record names (through
// links and ".." alike), and has not deleted it since.
bool UFJobWrote(const UFFileRec* file);
// The file the system finds for the record's path: its folder with every link
// and ".." resolved, then the last component (a link itself is not followed).
// Empty when it cannot be had.
std::string UFResolvedPath(const UFFileRec* file);
// For a job that cannot finish (its host died): removes the replacement
// siblings it is still writing and its temporary files in the temporary
// folder.  Safe to call from another thread than the job's.
void UFRemoveJobLeftovers();
// Bytes that a pending append (AppendOutFile) writes over: a job that cannot
// finish puts them back at `offset` once the file is cut back.  Forgotten
// when the append ends.
void UFNoteAppendRestore(const char* path, std::int64_t offset, const void* bytes, std::uint64_t count);

// Loads the control file's file-name table into the record.
bool UFSetupControlFile(UFFileRec* control);

#pragma once
// The table through which a control file names every file the renderer
// reads or writes.  On the farm a job's files move between machines, so the
// manager and the slave read the table, change the locations and write it
// back into the same file.
//
// Header words (big-endian): at offset 16 the table's length L, at 20 its
// position P.  At P: 1002, the entry count n, n entry offsets relative to P,
// then the entries: next entry (relative to P, 0 in the last), flags, an
// extra word, file type, the 7-byte date, the source location and the
// transfer location, each a 32-bit component count and 16-bit counted
// components (POSIX, the root an empty first component).
#include <cstdint>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/files/strm_stream.h"
#include "farm/manager/rcp_basics.h"

// Role bits of an entry, as the control-file writer sets them.
enum ControlFileRole : std::uint32_t {
  kRoleInput = 0,          // an input file to send
  kRoleMainOutput = 1,     // the main output image
  kRoleFolder = 0x02,      // a folder (the job's output folder)
  kRoleTemporary = 0x04,   // a renderer's temporary file
  kRoleProject = 0x08,     // the project file
  kRolePlugIn = 0x10,      // from the renderer's plug-in folder
  kRoleShaderData = 0x20,  // from the renderer's shader folder
  kRoleExtraOutput = 0x40, // an extra output file
};

class ControlFileEntry {
 public:
  std::uint32_t Flags() const { return flags_; }
  void SetFlags(std::uint32_t flags) { flags_ = flags; }
  std::uint32_t FileType() const { return fileType_; }
  void SetFileType(std::uint32_t type) { fileType_ = type; }
  std::uint32_t Extra() const { return extra_; }
  void SetExtra(std::uint32_t extra) { extra_ = extra; }
  const RCP_FileDate& Date() const { return date_; }
  void SetDate(const RCP_FileDate& date) { date_ = date; }
  // The locations carry the entry's file type as their kind.
  Atlas::FS_Locator Source() const { return WithKind(source_); }
  void SetSource(const Atlas::FS_Locator& source) { source_ = source; }
  Atlas::FS_Locator Transfer() const { return WithKind(transfer_); }
  void SetTransfer(const Atlas::FS_Locator& transfer) { transfer_ = transfer; }
  bool HasTransfer() const { return !transfer_.IsEmpty(); }

 private:
  Atlas::FS_Locator WithKind(Atlas::FS_Locator l) const {
    l.SetKind(fileType_);
    return l;
  }

  std::uint32_t flags_ = 0;
  std::uint32_t fileType_ = 0;
  std::uint32_t extra_ = 0;
  RCP_FileDate date_;
  Atlas::FS_Locator source_;
  Atlas::FS_Locator transfer_;
};

// Reads the table of the control file in the stream.  The whole table must
// lie in the file and every count, offset and component inside the table;
// otherwise (or for another version than 1002) RCP_ExceptionX.
void ReadControlFileTable(Atlas::Strm_Stream& stream, std::vector<ControlFileEntry>& entries);
// Writes the entries back as the file's table: in place when the old table
// ends the file, else at the end of the file (the old bytes stay,
// unreferenced), then points the header at it.  A header whose table does
// not lie in the file, or an entry that cannot be stored, raises
// RCP_ExceptionX before anything is written.  The stream is opened for
// reading and writing by the caller; a file stream is flushed here, so a
// failed write raises.
void WriteControlFileTable(Atlas::Strm_Stream& stream, const std::vector<ControlFileEntry>& entries);

#pragma once
// The table through which a control file names every file: each distinct
// (path, usage) pair gets an index, counting from 0 in order of first
// registration, and an entry with the file's size, type and modification
// time as they were at that moment.
//
// Paths are stored as components from the root down; the root is an empty
// first component, so /home/ana/wood.img is "", "home", "ana", "wood.img".
// The renderer joins them with "/" (its file layer, UFileTable.cpp), and a
// folder entry gets its trailing "/" there.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"

// Usage words.  The renderer reads only bits 0-2 of the low byte (output,
// folder, temporary); plug-in and shader data files are input files to it.
enum FileUsage : std::uint32_t {
  kUsageInput = 0,
  kUsageOutput = 1,
  kUsageFolder = 2,
  kUsageTemporary = 4,
  kUsageProject = 8,
  kUsagePlugIn = 16,
  kUsagePlugInOwned = 0x80000010,
  kUsageShaderData = 32,
  kUsageLayerFile = 64,
};

class FileTableBuilder {
 public:
  static constexpr std::uint32_t kMagic = 1002;

  // The index of the entry for the locator's components and the usage; the
  // kind word plays no part in the match.  Components compare exactly.
  std::int32_t FileTableAdd(const Atlas::FS_Locator& locator, std::uint32_t usage);
  // Writes the table at the stream's position; returns the position behind it.
  std::uint32_t FileTableWrite(Atlas::Strm_Stream& stream);
  void FileTableReset();
  std::int32_t Count() const { return std::int32_t(starts_.size()); }
  // The files the renderer reads (usage without the output, folder,
  // temporary and project bits), in order of registration.
  const std::vector<Atlas::FS_Locator>& InputFiles() const { return inputs_; }

 private:
  using Key = std::pair<std::vector<std::string>, std::uint32_t>;
  std::map<Key, std::int32_t> indices_;
  Atlas::Strm_MemoryStream entries_;
  std::vector<std::uint32_t> starts_;  // each entry's offset in entries_
  std::vector<Atlas::FS_Locator> inputs_;
};

// The program's table of the control file being written.
FileTableBuilder& ControlFileNames();

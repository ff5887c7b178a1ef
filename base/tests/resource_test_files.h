#pragma once
// Small resource files for the tests, written into the test program's scratch
// folder under names that carry the process id (tests run in parallel).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/byte_order.h"
#include "base/files/resource_file.h"
#include "base/files/resource_fork.h"

namespace resource_test {

inline std::filesystem::path WriteScratchFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// The resource file compiled beside this test program: "<program>.rsrc".
inline std::string OwnResourceFilePath() {
  return std::filesystem::read_symlink("/proc/self/exe").string() + ".rsrc";
}

inline std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// 'STR#' 1 and 2, 'TABL' 5 (preloaded) and 'ABCD' -3.
inline std::vector<Atlas::ResourceBlock> SampleBlocks() {
  return {
      {Atlas::MakeFourCC("STR#"), 2, 0, {0, 1, 3, 'b', 'y', 'e'}},
      {Atlas::MakeFourCC("STR#"), 1, 0, {0, 2, 2, 'h', 'i', 1, 'x'}},
      {Atlas::MakeFourCC("TABL"), 5, Atlas::kResourcePreload, {0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 42}},
      {Atlas::MakeFourCC("ABCD"), -3, 0, Bytes("raw")},
  };
}

inline std::vector<std::uint8_t> SampleFile() { return Atlas::BuildResourceFile("sample.rsrc", SampleBlocks()); }

// A file of 'DATA' 1 to n whose references all point into the data of 'DATA'
// 1 (block, with its length first): reference i (from 0) at data offset
// offsetOf(i).  Files the compiler never makes, as outside input may be.
template <class OffsetOf>
std::vector<std::uint8_t> FileWithReferencesInto(std::vector<std::uint8_t> block, int n, OffsetOf offsetOf) {
  std::vector<Atlas::ResourceBlock> blocks{{Atlas::MakeFourCC("DATA"), 1, 0, std::move(block)}};
  for (int id = 2; id <= n; ++id) blocks.push_back({Atlas::MakeFourCC("DATA"), std::int16_t(id), 0, {0}});
  std::vector<std::uint8_t> file = Atlas::BuildResourceFile("shared", std::move(blocks));
  // One type: its reference list follows the map header, the type count and the one type entry.
  const std::size_t references = 128 + Atlas::LoadBE32(&file[128 + 4]) + 28 + 2 + 8;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t offset = offsetOf(i);
    std::uint8_t* ref = &file[references + 12 * std::size_t(i)];
    ref[5] = std::uint8_t(offset >> 16), ref[6] = std::uint8_t(offset >> 8), ref[7] = std::uint8_t(offset);
  }
  return file;
}

// n references to one block of size bytes.
inline std::vector<std::uint8_t> SharedBlockFile(int n, std::size_t size) {
  return FileWithReferencesInto(std::vector<std::uint8_t>(size, 0x5A), n, [](int) { return 0u; });
}

// Resources in a scratch file that is open (searched first) while this lives.
class OpenScratchResources {
 public:
  OpenScratchResources(const std::string& name, std::vector<Atlas::ResourceBlock> blocks)
      : path_(WriteScratchFile(name, Atlas::BuildResourceFile(name, std::move(blocks)))),
        file_(OpenResourceFileByName(path_.string())) {}
  ~OpenScratchResources() {
    if (file_) CloseResourceFile(file_);
    std::filesystem::remove(path_);
  }
  OpenScratchResources(const OpenScratchResources&) = delete;
  OpenScratchResources& operator=(const OpenScratchResources&) = delete;
  bool IsOpen() const { return file_ != 0; }

 private:
  std::filesystem::path path_;
  int file_ = 0;
};

}  // namespace resource_test

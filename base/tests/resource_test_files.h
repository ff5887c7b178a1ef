#pragma once
// Small resource files for the tests, written into the test program's scratch
// folder under names that carry the process id (tests run in parallel).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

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

}  // namespace resource_test

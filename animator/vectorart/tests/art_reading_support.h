// Art scripts written to scratch files and read back through the parser.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace VUZ::testing {

inline std::string writeArt(const std::string& name, const std::string& body) {
  const auto folder = std::filesystem::temp_directory_path() / ("vectorart-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / name).string();
  std::ofstream(path, std::ios::binary) << body;
  return path;
}

// The header an Illustrator file starts with, then the script.
inline std::string artFile(const std::string& script) {
  return "%!PS-Adobe-3.0\n%%Creator: test\n%%EndComments\n" + script;
}

}  // namespace VUZ::testing

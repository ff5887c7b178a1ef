/*
 * Creates a uniquely named directory, builds paths, locators and small binary files inside it, and
 * deletes the whole tree when the object goes. The object therefore has to outlive everything that
 * uses those paths.
 */
#pragma once
// A fresh folder per test (tests of one program run in parallel and share
// their HOME), removed with its contents afterwards.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/files/fs_locator.h"

class ScratchFolder {
 public:
  ScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp overwrites the six X's in place, so it needs a writable string. An empty TMPDIR
    // counts as unset.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/scratchXXXXXX";
    // mkdtemp makes only the last component, so the parent must exist first.
    std::filesystem::create_directories(std::filesystem::path(pattern).parent_path());
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~ScratchFolder() {
    // The error_code overload reports failure without throwing a filesystem error out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  Atlas::FS_Locator Locator(const std::string& name = "") const {
    return Atlas::FS_Locator((name.empty() ? path_ : Path(name)).c_str());
  }
  void WriteFile(const std::string& name, const std::string& contents) const {
    std::ofstream(Path(name), std::ios::binary) << contents;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

 private:
  std::string path_;
};

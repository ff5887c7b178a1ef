#pragma once
// Loading a shared library (a plug-in) by its exact file name and finding its
// entry points.  A loaded library stays in the process until it ends, so entry
// points stay valid after the SharedLibrary object is gone, unless it is
// unloaded explicitly.
#include <memory>

#include "base/files/fs_locator.h"

namespace Atlas {

class SharedLibrary {
 public:
  // Raises FS_FileNotFoundX when the file cannot be loaded, for any reason.
  explicit SharedLibrary(const FS_Locator& file);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The exported entry of that name, or null (always null once unloaded).
  void* GetProcAddress(const char* name) const;
  // Unloads the library now: the entries found before become invalid.  False
  // when the system refuses; the object holds no library afterwards either way.
  bool Unload();

 private:
  struct Module;
  std::unique_ptr<Module> module_;
};

}  // namespace Atlas

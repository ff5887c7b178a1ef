#include "base/files/shared_library.h"

#include <dlfcn.h>

#include "base/files/fs_exceptions.h"

namespace Atlas {

struct SharedLibrary::Module {
  void* handle = nullptr;
};

SharedLibrary::SharedLibrary(const FS_Locator& file) : module_(std::make_unique<Module>()) {
  std::string path = file.PathString();
  // A name without a folder would be searched in the library path; the file
  // is always taken exactly as named.
  if (path.find('/') == std::string::npos) path = "./" + path;
  module_->handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module_->handle) throw FS_FileNotFoundX();
}

// The library itself stays loaded.
SharedLibrary::~SharedLibrary() = default;

void* SharedLibrary::GetProcAddress(const char* name) const {
  return module_->handle ? ::dlsym(module_->handle, name) : nullptr;
}

bool SharedLibrary::Unload() {
  if (!module_->handle) return true;
  const bool closed = ::dlclose(module_->handle) == 0;
  module_->handle = nullptr;
  return closed;
}

}  // namespace Atlas

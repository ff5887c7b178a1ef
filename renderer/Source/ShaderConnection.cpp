// Opening and closing shader libraries.
#include "renderer/Source/ShaderConnection.h"

#include <cstring>
#include <memory>

#include "base/files/fs_exceptions.h"
#include "base/files/resource_file.h"
#include "base/files/shared_library.h"

namespace {

template <class Proc>
void Bind(const Atlas::SharedLibrary& library, const char* name, Proc* entry) {
  *entry = reinterpret_cast<Proc>(library.GetProcAddress(name));
}

void ClearEntries(ShaderConnection* c) {
  c->information = nullptr;
  c->initialize = nullptr;
  c->finish = nullptr;
  c->shade = nullptr;
  c->reinitialize = nullptr;
  c->hostInfo = nullptr;
  c->initLayers = nullptr;
  c->fillLayers = nullptr;
}

}  // namespace

std::string ShaderResourcePath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".rsc";
  return path.substr(0, dot) + ".rsc";
}

bool ShaderMarkedParallelSafe(const std::string& libraryPath) {
  const int previous = CurrentResourceFile();
  const int file = OpenResourceFileByName(ShaderResourcePath(libraryPath));
  if (file == 0) return false;
  bool safe = false;
  if (Handle h = GetResourceInCurrentFile(Atlas::MakeFourCC("TWMP"), 128)) {
    std::uint32_t value = 1;
    if (GetHandleSize(h) == 4) std::memcpy(&value, h->data, 4);
    safe = GetHandleSize(h) == 4 && value == 0;
    ReleaseResource(h);
  }
  CloseResourceFile(file);
  UseResourceFile(previous);
  return safe;
}

std::int32_t TWShaderOpenConnection(const char* path, ShaderConnection* c) {
  if (c->library) TWShaderCloseConnection(c);
  ClearEntries(c);
  c->lock = 0;
  c->owner.store(-1);
  c->parallelSafe = 0;
  if (!path || !*path) return -1;
  try {
    c->library = new Atlas::SharedLibrary(Atlas::FS_Locator(path));
  } catch (const Atlas::FS_FileNotFoundX&) {
    return -1;
  }
  const Atlas::SharedLibrary& l = *c->library;
  std::int32_t result = 0;
  auto required = [&](const char* name, auto* entry) {
    if (result != 0) return;
    Bind(l, name, entry);
    if (!*entry) result = -1;
  };
  required("TWShaderInformation", &c->information);
  required("TWShaderInitialize", &c->initialize);
  required("TWShaderFinish", &c->finish);
  const bool threeFound = result == 0;
  required("TWShaderShade", &c->shade);
  Bind(l, "TWShaderReinitialize", &c->reinitialize);
  Bind(l, "TWShaderHostInfo", &c->hostInfo);
  Bind(l, "TWShaderInitLayers", &c->initLayers);
  Bind(l, "TWShaderFillLayers", &c->fillLayers);
  Bind(l, "TWShaderSlabLayers", &c->slabLayers);
  Bind(l, "TWShaderProcLayers", &c->procLayers);
  // A layer shader needs no shade entry.
  if (result != 0 && threeFound && !c->shade && c->initLayers) result = 0;
  if (result != 0) return -1;
  c->parallelSafe = ShaderMarkedParallelSafe(path) ? 1 : 0;
  return 0;
}

std::int32_t TWShaderCloseConnection(ShaderConnection* c) {
  std::int32_t result = 0;
  if (c->library) {
    if (!c->library->Unload()) result = -1;
    delete c->library;
    c->library = nullptr;
  }
  ClearEntries(c);
  return result;
}

/*
 * Recognises shader libraries by their exported names, binds their entries, works out the paths of
 * their companion files and provides the callbacks a shader calls. The kind tests share Exports,
 * which inspects the file without loading it, so they can run before ShaderPlugInBind does the
 * loading. A binding owns its library, and ShaderPlugInUnbind both releases it and resets the
 * table. Dialog callbacks are accepted only for targets in a shared set that the
 * ShaderDialogTarget constructor and destructor maintain.
 */
#include "animator/plugin_host/shader_libraries.h"

#include <unistd.h>

#include <cstdlib>
#include <new>
#include <set>
#include <vector>

#include "animator/feedback/busy_cursor_services.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "base/files/elf_symbols.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/fourcc.h"

namespace {

// Every test reads the file's exports once; a file that is no library of
// this machine exports nothing.
std::vector<bool> Exports(const Atlas::FS_Locator& file, const std::vector<const char*>& names) {
  std::vector<bool> present;
  try {
    // Both failure paths fill the vector to full length, because the kind tests index it without
    // checking its size.
    if (!Atlas::ElfExports(file, names, present)) present.assign(names.size(), false);
  } catch (...) {
    present.assign(names.size(), false);
  }
  return present;
}

template <class Proc>
Proc Entry(const Atlas::SharedLibrary& library, const char* name) {
  return reinterpret_cast<Proc>(library.GetProcAddress(name));
}

void FileBeside(const Atlas::FS_Locator& file, std::uint32_t type, const char* fallback, Atlas::FS_Locator& out) {
  FWDynamicString stem;
  file.GetStem(stem);
  FWStr<31> extension;
  Atlas::FS_ExtensionForType(type, extension);
  std::string leaf(stem.Data(), stem.Length());
  leaf += '.';
  // With no extension known for the type, stem "glow" and fallback "rsc" give "glow.rsc".
  leaf += extension.IsEmpty() ? fallback : extension.CString();
  out = file;
  out.RemoveLeaf();
  out.Append(leaf.c_str());
  out.SetKind(type);
}

std::set<const ShaderDialogTarget*>& LiveDialogs() {
  // Built on first use, so it exists before the first target registers, whatever the
  // initialization order of other files.
  static std::set<const ShaderDialogTarget*> live;
  return live;
}

}  // namespace

bool IsMainEntryLibrary(const Atlas::FS_Locator& file) {
  const std::vector<bool> e = Exports(file, {"Main", "main", "MAIN"});
  return e[0] || e[1] || e[2];
}

bool IsClassicShaderPlugIn(const Atlas::FS_Locator& file) {
  const std::vector<bool> e = Exports(file, {"TWShaderInitLayers", "TWShaderInformation", "TWShaderInitialize",
                                             "TWShaderFinish", "TWShaderShade", "TWShaderCreate"});
  // The layer entry must be absent here and present in the layer test, so no library passes both.
  return !e[0] && e[1] && e[2] && e[3] && e[4] && !e[5];
}

bool IsLayerShaderPlugIn(const Atlas::FS_Locator& file) {
  const std::vector<bool> e =
      Exports(file, {"TWShaderInformation", "TWShaderInitialize", "TWShaderFinish", "TWShaderInitLayers"});
  return e[0] && e[1] && e[2] && e[3];
}

std::int32_t ShaderPlugInBind(const Atlas::FS_Locator& file, ShaderPlugInBinding& binding) {
  // Any earlier library is released first, so a failed bind does not leave the old entries in
  // place.
  ShaderPlugInUnbind(binding);
  // Loading opens the name: a pipe or device there would hold the program up.
  if (!Atlas::FS_IsRegularFile(file)) return -1;
  try {
    binding.library = std::make_unique<Atlas::SharedLibrary>(file);
  } catch (...) {
    binding.library.reset();
    return -1;
  }
  const Atlas::SharedLibrary& l = *binding.library;
  binding.information = Entry<TWShaderInformationProc>(l, "TWShaderInformation");
  binding.initialize = Entry<TWShaderInitializeProc>(l, "TWShaderInitialize");
  binding.finish = Entry<TWShaderFinishProc>(l, "TWShaderFinish");
  binding.shade = Entry<TWShaderShadeProc>(l, "TWShaderShade");
  // This entry and the interface set-up are not checked below, so a result of 0 does not promise
  // them.
  binding.reinitialize = Entry<TWShaderReinitializeProc>(l, "TWShaderReinitialize");
  binding.interfaceSetup = Entry<TWShaderInterfaceSetupProc>(l, "TWShaderInterfaceSetup");
  binding.initLayers = Entry<TWShaderLayerEntryProc>(l, "TWShaderInitLayers");
  // A missing start entry outranks a missing shade entry, which a layer
  // shader does without.
  if (!binding.information || !binding.initialize || !binding.finish) return -1;
  // After this result, or a missing start entry, the library stays loaded in the binding until it
  // is unbound, rebound or destroyed.
  if (!binding.shade && !binding.initLayers) return -2;
  return 0;
}

std::int32_t ShaderPlugInUnbind(ShaderPlugInBinding& binding) {
  // The library is moved out so that the entry pointers are cleared before their code is unloaded.
  std::unique_ptr<Atlas::SharedLibrary> library = std::move(binding.library);
  binding = ShaderPlugInBinding{};
  if (library) library->Unload();
  return 0;
}

void MakeResourceFileRef(const Atlas::FS_Locator& file, Atlas::FS_Locator& out) {
  FileBeside(file, Atlas::MakeFourCC("RSRC"), "rsc", out);
}

void MakeVarianceFileRef(const Atlas::FS_Locator& file, Atlas::FS_Locator& out, bool forWriting) {
  FileBeside(file, Atlas::MakeFourCC("VARI"), "var", out);
  Atlas::FS_Locator folder = out;
  folder.RemoveLeaf();
  if (forWriting && ::access(folder.PathString().c_str(), W_OK) == 0) return;
  Atlas::FS_Locator user;
  if (forWriting) {
    Atlas::FS_UserDataFolder("Radeda/TW Shaders", user);
  } else {
    Atlas::FS_RendererFolder(user);
    if (!user.IsEmpty()) user.Append("TW Shaders");
  }
  // Without a per-user folder the path beside the library stands.
  if (user.IsEmpty()) return;
  user.Append(out.Leaf().CString());
  user.SetKind(out.Kind());
  // Writing takes the per-user path even when no file is there yet; reading needs an existing one.
  if (forWriting || Atlas::FS_FileExists(user)) out = user;
}

void MakeShaderLibraryName(const Atlas::FS_Locator& file, FWString& out) {
  file.GetStem(out);
  FWStr<31> extension;
  Atlas::FS_ExtensionForType(Atlas::MakeFourCC("TWPS"), extension);
  out.AppendChar('.');
  out.AppendCString(extension.IsEmpty() ? "shd" : extension.CString());
}

void* ShaderAllocate(std::int64_t size) {
  if (BusyCursorServices* cursor = BusyCursor::Get()) cursor->AnimateBusyCursor();
  // A negative size would turn into a huge unsigned one in the cast.
  if (size < 0) return nullptr;
  return ::operator new(std::size_t(size), std::nothrow);
}

// Takes blocks from ShaderAllocate, whose operator new matches the delete here; null releases
// nothing.
void ShaderFree(void* block) {
  if (BusyCursorServices* cursor = BusyCursor::Get()) cursor->AnimateBusyCursor();
  ::operator delete(block);
}

ShaderDialogTarget::ShaderDialogTarget() { LiveDialogs().insert(this); }
// From here on, a callback still holding this address gets -100.
ShaderDialogTarget::~ShaderDialogTarget() { LiveDialogs().erase(this); }

// The void pointer must have been made from a ShaderDialogTarget pointer: the cast back does not
// adjust the address of a derived object.
std::int32_t ShaderDialogCallback(void* dialog, std::uint32_t selector, std::int32_t item, void* data) {
  // The pointer is the shader's to pass back: it is compared, never trusted.
  auto* target = static_cast<ShaderDialogTarget*>(dialog);
  if (!dialog || LiveDialogs().count(target) == 0) return -100;
  if (selector != Atlas::MakeFourCC("SETI")) return -101;
  return target->ShaderItemChanged(item, data) ? 0 : -102;
}

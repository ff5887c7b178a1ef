#pragma once
// Shader plug-in libraries on the program's side: what kind a library is
// (read from its file, running none of its code), the table of its bound
// entries, the files that belong to it, and the host callbacks a shader
// receives.
#include <cstdint>
#include <memory>

#include "base/files/fs_locator.h"
#include "base/files/shared_library.h"
#include "base/fw_string.h"
#include "plugins/abi/plugin_records.h"

using TWShaderInterfaceSetupProc = std::int32_t (*)(void* record);

// The dialog callback a shader calls from its interface set-up: (dialog,
// selector, item, data).
using ShaderDialogCallbackProc = std::int32_t (*)(void* dialog, std::uint32_t selector, std::int32_t item,
                                                  void* data);

// TWShaderInterfaceSetup's record.
struct ShaderInterfaceSetupBlock {
  void* dialog;                      // opaque to the shader
  std::int32_t resourceFile;         // the shader's own resource file, current during the call
  std::int32_t spare12;
  ShaderDialogCallbackProc callback;
};

struct ShaderPlugInBinding {
  std::unique_ptr<Atlas::SharedLibrary> library;  // null when loading failed
  TWShaderInformationProc information = nullptr;
  TWShaderInitializeProc initialize = nullptr;
  TWShaderFinishProc finish = nullptr;
  TWShaderShadeProc shade = nullptr;
  TWShaderReinitializeProc reinitialize = nullptr;
  TWShaderInterfaceSetupProc interfaceSetup = nullptr;
  TWShaderLayerEntryProc initLayers = nullptr;
};

// The kind tests read the file's dynamic symbol table; a file that is not a
// library of this machine answers false.
bool IsMainEntryLibrary(const Atlas::FS_Locator& file);
bool IsClassicShaderPlugIn(const Atlas::FS_Locator& file);
bool IsLayerShaderPlugIn(const Atlas::FS_Locator& file);

// Loads the library and binds its entries: 0; -1 when it does not load (no
// library kept) or lacks the information, initialize or finish entry; -2
// when it lacks the shade entry and is no layer shader.
std::int32_t ShaderPlugInBind(const Atlas::FS_Locator& file, ShaderPlugInBinding& binding);
std::int32_t ShaderPlugInUnbind(ShaderPlugInBinding& binding);

// The files beside a library: its stem (other dots made '_') with the first
// extension of 'RSRC' or 'VARI', and the library name a variance file
// records.
void MakeResourceFileRef(const Atlas::FS_Locator& file, Atlas::FS_Locator& out);
// A library installed read-only keeps its variance file in the per-user
// shader folder: reading takes that copy when there is one, else the one
// beside; writing goes beside when that folder is writable, else there.
void MakeVarianceFileRef(const Atlas::FS_Locator& file, Atlas::FS_Locator& out, bool forWriting = false);
void MakeShaderLibraryName(const Atlas::FS_Locator& file, FWString& out);

// Host callbacks: null instead of raising when memory is exhausted.
void* ShaderAllocate(std::int64_t size);
void ShaderFree(void* block);

// Something a shader's dialog callback reaches: the shader settings dialog.
class ShaderDialogTarget {
 public:
  // The control of `item` changed (data: a custom parameter's memory
  // record, or null); false when the item names no parameter.
  virtual bool ShaderItemChanged(std::int32_t item, void* data) = 0;

 protected:
  ShaderDialogTarget();
  ~ShaderDialogTarget();
};

// -100 for a null pointer or one that is no live shader dialog, -101 for a
// selector other than 'SETI', -102 for an item that names no parameter, 0.
std::int32_t ShaderDialogCallback(void* dialog, std::uint32_t selector, std::int32_t item, void* data);

#pragma once
// The records of the test model plug-in in the layout of its build: the
// x86-64 build speaks the 64-bit records, the i386 build (run in the 32-bit
// bridge) the 32-bit ones, under the same names, so one source serves both.
#include <cstdint>

#include "base/fourcc.h"

#if defined(__i386__)
#include "plugins/abi/plugin_records32.h"

using PlugInCallHeader = PlugIn32CallHeader;
using PlugInSetModelRecord = PlugIn32SetModelRecord;
using PlugInGenerateModelRecord = PlugIn32GenerateModelRecord;
using PlugInDescRecord = PlugIn32DescRecord;
using HostAllocBlock = Host32AllocBlock;
using HostNewGroupBlock = Host32NewGroupBlock;
using HostAddVertexBlock = Host32AddVertexBlock;
using HostAddFaceBlock = Host32AddFaceBlock;
using HostGroupBlock = Host32GroupBlock;
using HostCallbackProc = std::int32_t (*)(std::uint32_t code, std::uint32_t size, void* block);

inline constexpr std::uint32_t kPlugIn_INIT = Atlas::MakeFourCC("INIT");
inline constexpr std::uint32_t kPlugIn_FINI = Atlas::MakeFourCC("FINI");
inline constexpr std::uint32_t kPlugIn_DESC = Atlas::MakeFourCC("DESC");
inline constexpr std::uint32_t kPlugIn_SETM = Atlas::MakeFourCC("SETM");
inline constexpr std::uint32_t kPlugIn_GENM = Atlas::MakeFourCC("GENM");
inline constexpr std::uint32_t kHost_ALOC = Atlas::MakeFourCC("ALOC");
inline constexpr std::uint32_t kHost_CPYG = Atlas::MakeFourCC("CPYG");
inline constexpr std::uint32_t kHost_ADDV = Atlas::MakeFourCC("ADDV");
inline constexpr std::uint32_t kHost_ADDF = Atlas::MakeFourCC("ADDF");
inline constexpr std::uint32_t kHost_GETG = Atlas::MakeFourCC("GETG");

inline void* DataOf(const PlugInCallHeader& h) { return reinterpret_cast<void*>(std::uintptr_t(h.data)); }
inline HostCallbackProc CallbackOf(const PlugInCallHeader& h) {
  return reinterpret_cast<HostCallbackProc>(std::uintptr_t(h.callback));
}
inline void PutRefcon(void* block, const PlugInCallHeader& h) { *static_cast<std::uint32_t*>(block) = h.refcon; }
#else
#include "plugins/abi/plugin_records.h"

inline void* DataOf(const PlugInCallHeader& h) { return h.data; }
inline HostCallbackProc CallbackOf(const PlugInCallHeader& h) { return h.callback; }
inline void PutRefcon(void* block, const PlugInCallHeader& h) { *static_cast<void**>(block) = h.refcon; }
#endif

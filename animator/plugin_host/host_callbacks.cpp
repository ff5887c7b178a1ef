/*
 * Routes a plug-in's callback request, given as a code, a block size and a block pointer, to the
 * handler that serves it. Three entry points, one for each callback set, pass their set bit to a
 * shared dispatcher, which checks code and size against a constant table, then the set, and only
 * then calls the handler. Two further functions turn what a block carries into host objects: its
 * refcon into a live instance, and an object id into a scene element.
 */
#include "animator/plugin_host/host_callbacks.h"

#include <exception>
#include <limits>

#include "animator/plugin_host/channel_callbacks.h"
#include "animator/plugin_host/geometry_callbacks.h"
#include "animator/plugin_host/object_callbacks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/element_registry.h"

namespace {

using Handler = std::int16_t (*)(std::uint32_t size, void* block);

// One bit for each entry point, so a row can belong to several sets: M | F is 3, which passes the
// test for 1 and for 2 but not for 4.
enum SetBits : std::uint8_t { M = 1, F = 2, B = 4 };

// Rows are filled by position, and the two sizes have the same type, so swapping them would still
// compile.
struct CallbackRow {
  std::uint32_t code;
  std::uint32_t size;       // 64-bit block size
  // KOBJ and UOBJ use this: they take 304 or 296 bytes, and the handler is told which one arrived.
  std::uint32_t otherSize;  // a second accepted size, 0 for none
  std::uint8_t sets;
  // The handler is not given the code, so codes that share one, such as MFRE and PFRE, are served
  // identically.
  Handler handler;
};

// The 64-bit block sizes: the refcon, pointers and object ids take 8 bytes.
constexpr CallbackRow kCallbacks[] = {
    {kHost_AARF, 48, 0, M, PlugInCallbackAARF},
    {kHost_AARV, 64, 0, M, PlugInCallbackAARV},
    {kHost_ACHF, 48, 0, M | F, PlugInCallbackACHF},
    {kHost_ACHK, 48, 0, M | F, PlugInCallbackACHK},
    {kHost_ACHN, 296, 0, M | F, PlugInCallbackACHN},
    {kHost_ADDF, 32, 0, M, PlugInCallbackADDF},
    {kHost_ADDG, 32, 0, M, PlugInCallbackADDG},
    {kHost_ADDV, 120, 0, M, PlugInCallbackADDV},
    {kHost_ALOC, 40, 0, M | F | B, PlugInCallbackALOC},
    {kHost_AOBJ, 656, 0, M | F, PlugInCallbackAOBJ},
    {kHost_BACK, 16, 0, M | F, PlugInCallbackBACK},
    {kHost_BATR, 24, 0, M, PlugInCallbackBATR},
    {kHost_BMAP, 24, 0, M, PlugInCallbackBMAP},
    {kHost_CCHN, 280, 0, M, PlugInCallbackCCHN},
    {kHost_CFIG, 16, 0, M, PlugInCallbackCFIG},
    {kHost_CHEK, 16, 0, M | F | B, PlugInCallbackCHEK},
    {kHost_CPYG, 32, 0, M, PlugInCallbackCPYG},
    {kHost_CREA, 16, 0, M | F | B, PlugInCallbackCREA},
    {kHost_DCHF, 32, 0, M | F, PlugInCallbackDCHF},
    {kHost_DCHK, 32, 0, M | F, PlugInCallbackDCHK},
    {kHost_DCHN, 16, 0, M | F, PlugInCallbackDCHN},
    {kHost_DELG, 16, 0, M, PlugInCallbackDELG},
    {kHost_DUPG, 280, 0, M, PlugInCallbackDUPG},
    {kHost_EXUV, 40, 0, M, PlugInCallbackEXUV},
    {kHost_FREE, 16, 0, M | F | B, PlugInCallbackFREE},
    {kHost_GARF, 48, 0, M, PlugInCallbackGARF},
    {kHost_GARV, 64, 0, M, PlugInCallbackGARV},
    {kHost_GATR, 24, 0, M, PlugInCallbackGATR},
    {kHost_GBLR, 24, 0, M, PlugInCallbackGBLR},
    {kHost_GCHF, 48, 0, M | F, PlugInCallbackGCHF},
    {kHost_GCHI, 56, 0, M | F, PlugInCallbackGCHI},
    {kHost_GCHK, 48, 0, M | F, PlugInCallbackGCHK},
    {kHost_GCHN, 32, 0, M | F, PlugInCallbackGCHN},
    {kHost_GETF, 48, 0, M, PlugInCallbackGETF},
    {kHost_GETG, 424, 0, M, PlugInCallbackGETG},
    {kHost_GETV, 120, 0, M, PlugInCallbackGETV},
    {kHost_GETW, 288, 0, M, PlugInCallbackGETW},
    {kHost_GINF, 24, 0, M, PlugInCallbackGINF},
    {kHost_GLMT, 192, 0, M, PlugInCallbackGLMT},
    {kHost_GLNK, 24, 0, M, PlugInCallbackGLNK},
    {kHost_GNAM, 272, 0, M | F, PlugInCallbackGNAM},
    {kHost_KOBJ, 304, 296, M | F, PlugInCallbackKOBJ},
    {kHost_MFRE, 16, 0, M | F | B, PlugInCallbackMFRE},
    {kHost_MMAL, 24, 0, M | F | B, PlugInCallbackMMAL},
    {kHost_NCHI, 288, 0, M | F, PlugInCallbackNCHI},
    {kHost_OSYN, 40, 0, M | F, PlugInCallbackOSYN},
    {kHost_PCHN, 304, 0, M | F, PlugInCallbackPCHN},
    {kHost_PFRE, 16, 0, M | F | B, PlugInCallbackMFRE},
    {kHost_PIRQ, 8, 0, M | F, PlugInCallbackPIRQ},
    {kHost_PMAL, 24, 0, M | F | B, PlugInCallbackMMAL},
    {kHost_RCHN, 8, 0, M | F, PlugInCallbackRCHN},
    {kHost_RMAP, 24, 0, M, PlugInCallbackRMAP},
    {kHost_RSET, 8, 0, M, PlugInCallbackRSET},
    {kHost_SCHK, 56, 0, M | F, PlugInCallbackSCHK},
    {kHost_SCHN, 32, 0, M | F, PlugInCallbackSCHN},
    {kHost_SLNK, 32, 0, M, PlugInCallbackSLNK},
    {kHost_SNAM, 272, 0, M | F, PlugInCallbackSNAM},
    {kHost_STAT, 544, 0, M, PlugInCallbackSTAT},
    {kHost_SYNC, 24, 0, M | F, PlugInCallbackSYNC},
    {kHost_TATR, 24, 0, M, PlugInCallbackTATR},
    {kHost_TINF, 56, 0, M | F, PlugInCallbackTINF},
    {kHost_TMAP, 24, 0, M, PlugInCallbackTMAP},
    {kHost_TOBJ, 144, 0, M | F, PlugInCallbackTOBJ},
    {kHost_UOBJ, 304, 296, M | F, PlugInCallbackUOBJ},
    {kHost_VERS, 64, 0, M | F | B, PlugInCallbackVERS},
};

// A linear search that stops at the first match, so row order is free but a second row with the
// same code would never be reached.
const CallbackRow* FindCallback(std::uint32_t code) {
  for (const CallbackRow& row : kCallbacks)
    if (row.code == code) return &row;
  return nullptr;
}

std::int32_t Dispatch(std::uint8_t set, std::uint32_t code, std::uint32_t size, void* block) {
  if (const std::int16_t sized = PlugInCallbackBlockSize(code, size)) return sized;
  if (const std::int16_t supported = PlugInCallbackSupported(code)) return supported;
  // Cannot be null here, because the size check has already returned an error for a code without a
  // row.
  const CallbackRow* row = FindCallback(code);
  // A known code outside the caller's set is quietly ignored: ADDG with 32 bytes from the flare
  // entry gives 1 & 2 = 0, so the plug-in gets no error and the block stays untouched.
  if (!(row->sets & set)) return kPlugInNoErr;
  try {
    // Any exception becomes the memory error, whatever its cause; what the handler changed before
    // throwing is not rolled back.
    return row->handler(size, block);
  } catch (...) {
    // Nothing may unwind through the plug-in's frames.
    return kPlugInMemoryErr;
  }
}

}  // namespace

std::int16_t PlugInCallbackBlockSize(std::uint32_t code, std::uint32_t size) {
  const CallbackRow* row = FindCallback(code);
  if (!row) return kPlugInUnsupportedErr;
  // The test for 0 keeps a block size of 0 from matching rows that have no second size.
  return size == row->size || (row->otherSize != 0 && size == row->otherSize) ? kPlugInNoErr : kPlugInBadRecordErr;
}

std::int16_t PlugInCallbackSupported(std::uint32_t code) {
  return FindCallback(code) ? kPlugInNoErr : kPlugInBadRecordErr;
}

std::int32_t PlugInHostCallbackModel(std::uint32_t code, std::uint32_t size, void* block) {
  return Dispatch(M, code, size, block);
}
std::int32_t PlugInHostCallbackFlare(std::uint32_t code, std::uint32_t size, void* block) {
  return Dispatch(F, code, size, block);
}
// Every row marked B is also marked M and F, so whatever this entry serves, the other two serve as
// well.
std::int32_t PlugInHostCallbackBasic(std::uint32_t code, std::uint32_t size, void* block) {
  return Dispatch(B, code, size, block);
}

PlugInInstance* PlugInBlockInstance(void* block) {
  if (!block) return nullptr;
  void* refcon = static_cast<HostCallbackBlock*>(block)->refcon;
  // The refcon comes from the plug-in's block, so it is looked up among the live instances before
  // the cast; one that is not live gives null.
  return PlugInIsLiveInstance(refcon) ? static_cast<PlugInInstance*>(refcon) : nullptr;
}

Element* PlugInObjectOf(PlugInInstance* instance, PlugInObjectId id) {
  if (!instance) return nullptr;
  // Id 0 stands for the element the instance itself belongs to, so no registry lookup is made.
  if (id == 0) return instance->element;
  // Ids are wider than the registry's 32-bit keys. Without this test 4294967297 would be cut down
  // to 1 and find an unrelated element.
  if (id < std::numeric_limits<std::int32_t>::min() || id > std::numeric_limits<std::int32_t>::max())
    return nullptr;
  return Element_FindById(std::int32_t(id));
}

// The deformer table and dispatch.
#include "animator/deformers/deformer_table.h"

#include "animator/deformers/deformer_kinds.h"
#include "base/string_lists.h"

namespace {

using Atlas::MakeFourCC;

// What is fixed for one built-in kind. RegisterBuiltInDeformers copies only the handler into
// gRows; the code and the name list are read from here.
struct KindInfo {
  Atlas::FourCC code;
  std::int32_t nameList;
  DeformerHandler handler;
};

// The position in this array is the kind number held in a deformer's settings, so reordering the
// entries would turn existing deformers into other kinds: 'TAPR' stands fourth and is kind 3. The
// name lists do not follow that order, kind 3 having 8102 and kind 4 having 8108.
const KindInfo kKinds[kDeformerKindCount] = {
    {MakeFourCC("SCAL"), 8113, DeformKind0Handler}, {MakeFourCC("SHER"), 8112, DeformKind1Handler},
    {MakeFourCC("TWST"), 8111, DeformKind2Handler}, {MakeFourCC("TAPR"), 8102, DeformTaperHandler},
    {MakeFourCC("BEND"), 8108, DeformBendHandler}, {MakeFourCC("BLDG"), 8103, DeformBulgeHandler},
    {MakeFourCC("WAVE"), 8104, DeformWaveLinearHandler}, {MakeFourCC("CWAV"), 8105, DeformWaveCircularHandler},
    {MakeFourCC("STCH"), 8106, DeformStretchHandler},           {MakeFourCC("BEZI"), 8107, DeformBezierHandler},
    {MakeFourCC("BEZ2"), 8110, DeformBezierIIHandler},           {MakeFourCC("KNTB"), 8109, DeformBonesHandler},
    {MakeFourCC("WVC2"), 8114, DeformCircleWaveIIHandler}, {MakeFourCC("RWAV"), 8115, DeformRunWaveHandler},
};

// Handlers stay null until RegisterBuiltInDeformers runs, and DeformerDispatch refuses every kind
// until then.
DeformerTableRow gRows[kDeformerKindCount];
bool gSuspended = false;

bool Known(std::int32_t kind) { return kind >= 0 && kind < kDeformerKindCount; }

}  // namespace

std::int32_t RegisterBuiltInDeformers() {
  for (std::int32_t k = 0; k < kDeformerKindCount; ++k) gRows[k] = {kKinds[k].handler, DeformerContextCallback, 0};
  gSuspended = false;
  return 0;
}

std::int32_t DeformerKindCount() { return kDeformerKindCount; }

const DeformerTableRow* DeformerTableRowOf(std::int32_t kind) { return Known(kind) ? &gRows[kind] : nullptr; }

// The context is cleared here and set by DeformerDispatch, which therefore has to come second.
std::int32_t DeformerGetIdentity(std::int32_t kind, DeformerMessageHeader* block) {
  if (!Known(kind)) return kDeformerRefused;
  block->callback = gRows[kind].callback;
  block->context = nullptr;
  return 0;
}

std::int32_t DeformerDispatch(std::int32_t kind, DeformerContext* context, Atlas::FourCC message, std::int32_t size,
                              DeformerMessageHeader* block) {
  if (!Known(kind) || !gRows[kind].handler) return kDeformerRefused;
  block->context = context;
  return gRows[kind].handler(message, size, block);
}

Atlas::FourCC DeformerKindCode(std::int32_t kind) { return Known(kind) ? kKinds[kind].code : MakeFourCC("????"); }

// A negative `first` counts as 0 and one past 13 gives -1. 'TAPR' searched from kind 4 gives -1 as
// well, since its entry is kind 3.
std::int32_t DeformerKindOfCode(Atlas::FourCC code, std::int32_t first) {
  for (std::int32_t k = first < 0 ? 0 : first; k < kDeformerKindCount; ++k)
    if (kKinds[k].code == code) return k;
  return -1;
}

std::int32_t DeformerKindNameList(std::int32_t kind) { return Known(kind) ? kKinds[kind].nameList : 0; }

void DeformerKindName(std::int32_t kind, FWString& text) {
  if (Known(kind)) GetIndStringToFWString(text, kKinds[kind].nameList, 1);
}

// Only stored here: DeformerDispatch does not look at the flag.
void SetDeformationSuspended(bool suspended) { gSuspended = suspended; }
bool IsDeformationSuspended() { return gSuspended; }

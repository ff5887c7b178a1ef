// The per-sample, per-group and per-line entry points of the layer output.
#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/Layers/LayerOutput.h"
#include "renderer/Source/Layers/LayerPages.h"
#include "renderer/Source/Layers/LayerShaderLists.h"
#include "renderer/Source/Layers/LayersTemp.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"

LayerOutputState gLayerOutput;

namespace {

constexpr std::uint32_t kLayr = Atlas::MakeFourCC("LAYR");

// A thread number without a state gives null, and the entry points below then do nothing. This
// also covers a manager that was destroyed, whose state list is empty.
LayerPixelState* ThreadState(std::uint32_t thread) {
  return thread < theLM.states.Count() ? &theLM.states[thread] : nullptr;
}

GroupLayerMembership* Membership(const GroupRec* group) {
  return static_cast<GroupLayerMembership*>(group->layerData);
}

}  // namespace

// Returns how many lists took the group. Indices outside the lists are skipped, while a shortage
// ends the loop with the earlier additions kept.
std::int32_t AddGroup2Sets(TVector<CLayerShaderList>& lists, GroupRec* group) {
  const GroupLayerMembership* m = Membership(group);
  if (!m) return 0;
  std::int32_t added = 0;
  for (std::int32_t i = 0; i < m->count; ++i) {
    const std::int32_t index = m->lists[i];
    if (index < 0 || std::uint32_t(index) >= lists.Count()) continue;
    if (!lists[index].groups.Append(group)) {
      SetMemError(sizeof group);
      break;
    }
    ++added;
  }
  return added;
}

// Rebuilds a list without the group, keeping the order of the others. Since a shortage leaves a
// null in place, code that walks a list's groups has to expect null entries.
void RemoveGroupFromSets(TVector<CLayerShaderList>& lists, GroupRec* group) {
  for (CLayerShaderList& list : lists) {
    TVector<GroupRec*>& g = list.groups;
    for (std::uint32_t i = 0; i < g.Count(); ++i) {
      if (g[i] != group) continue;
      TVector<GroupRec*> kept;
      if (kept.SetCapacity(g.Capacity())) {
        for (std::uint32_t j = 0; j < g.Count(); ++j)
          if (j != i) kept.Append(g[j]);
        g = std::move(kept);
      } else {
        g[i] = nullptr;  // no memory for the shorter list: the place stays, empty
      }
      break;
    }
  }
}

// Makes a C string from the counted name and numbers repeats by the equal names before it: the
// first "Glow" stays bare, the third becomes "Glow(3)". The comparison includes the length byte,
// so a name that merely begins like another does not match. The buffer holds the longest name, 255
// characters, plus the 16 bytes allowed for the suffix.
void OutputNameOfSet(const TVector<CLayerShaderList>& lists, std::uint32_t i, char buffer[272]) {
  buffer[0] = '\0';
  if (i >= lists.Count()) return;
  static const unsigned char kNone = 0;
  auto name = [&](std::uint32_t k) { return lists[k].name.Count() ? lists[k].name.Data() : &kNone; };
  const unsigned char* own = name(i);
  std::memcpy(buffer, own + 1, own[0]);
  buffer[own[0]] = '\0';
  std::uint32_t same = 0;
  for (std::uint32_t k = 0; k < i; ++k)
    if (std::memcmp(name(k), own, std::size_t(own[0]) + 1) == 0) ++same;
  if (same) std::snprintf(buffer + own[0], 16, "(%u)", same + 1);
}

void ReadGroupLayers(GroupRec* group) {
  UFFileRec* in = gControlFile;
  const std::int32_t flags = ReadLong(in);
  const std::int32_t count = ReadLong(in);
  if (UEAborted()) return;
  // A count the stream cannot hold is damage: nothing is allocated for it.
  if (count < 0 || std::int64_t(count) * 4 > GetInFileSize(in) - GetInFilePos(in)) {
    UEMemoryError(kLayr, 22, 0, in);
    return;
  }
  auto* m = static_cast<GroupLayerMembership*>(AllocateMemoryBlock(MembershipSize(count)));
  if (!m) {
    UEMemoryError(kLayr, 22, 0, in);
    return;
  }
  m->index = -1;
  m->flags = flags;
  m->count = count;
  for (std::int32_t i = 0; i < count; ++i) m->lists[i] = ReadLong(in);
  // The old membership has to go before the new one is attached, as DoneGroupLayers releases
  // whatever layerData points to.
  if (group->layerData) DoneGroupLayers(group);
  group->layerData = m;
  // After an aborted read the block is still attached, so DoneGroupLayers can release it, but the
  // group joins no list.
  if (!UEAborted()) AddGroup2Sets(gLayerOutput.lists, group);
}

// Gives the group a block of its own, so that either group can release its membership without
// touching the other's, and enters it in the same lists as the source. A null membership leaves
// the group unchanged.
void CopyGroupLayers(GroupRec* group, void* membership) {
  if (!membership) return;
  if (group->layerData) DoneGroupLayers(group);
  const auto* source = static_cast<const GroupLayerMembership*>(membership);
  const std::uint64_t size = MembershipSize(source->count);
  auto* m = static_cast<GroupLayerMembership*>(AllocateMemoryBlock(size));
  if (!m) {
    UEMemoryError(kLayr, 22, 0, nullptr);
    return;
  }
  std::memcpy(m, source, size);
  group->layerData = m;
  AddGroup2Sets(gLayerOutput.lists, group);
}

// Takes the group out of the lists and then frees the block; a second call finds null and does
// nothing.
void DoneGroupLayers(GroupRec* group) {
  if (!group->layerData) return;
  RemoveGroupFromSets(gLayerOutput.lists, group);
  ReleaseMemoryBlock(group->layerData);
  group->layerData = nullptr;
}

bool IsPseudoTrans(const GroupRec* group) {
  const GroupLayerMembership* m = Membership(group);
  return m && m->flags != 0;
}

std::int64_t LayerCacheNeed() { return gRenderScene.LayersOutput ? gLayerOutput.layerCacheNeed : 0; }

// Unlike the two functions that follow, this does not ask whether layer output is on; a thread
// with a state gets it reset either way.
void InitLayersPixel(std::uint32_t thread) {
  if (LayerPixelState* s = ThreadState(thread)) ResetPixel(*s);
}

std::int32_t AddLayerValue(std::int32_t slot, float r, float g, float b, float a, std::uint32_t thread) {
  LayerPixelState* s = gRenderScene.LayersOutput ? ThreadState(thread) : nullptr;
  if (!s) return -1;
  // Alpha moves to the front, the ARGB order in which Write1Page later copies four-byte values to
  // the rows.
  const float value[4] = {a, r, g, b};
  return SetValueSlot(*s, slot, value);
}

void CopyLayersPixel(std::int32_t x, std::int32_t y, std::uint32_t thread) {
  LayerPixelState* s = gRenderScene.LayersOutput ? ThreadState(thread) : nullptr;
  if (s) CopyPixel(theLM, *s, x, y);
}

// Lines are taken while the temp file is open for writing and silently dropped otherwise, as for
// the blur lines below.
void AddGlow2Layer(const std::uint8_t* line, const std::int32_t piece[4], std::int32_t row) {
  if (theLM.tempFile && theLM.tempMode == 2) AddGlowLine(theLM, line, piece, row);
}

void AddBlur2Layer(const float* line, const std::int32_t piece[4], std::int32_t row) {
  if (theLM.tempFile && theLM.tempMode == 2) AddBlurLine(theLM, line, 7, piece, row);
}

bool AddBkgnd2Layer(const std::uint8_t* line, const std::int32_t piece[4], std::int32_t row, std::uint32_t kind,
                    const std::uint32_t* mode) {
  // True means no failure, not that a line was stored: without a temp file open for writing there
  // is nothing to do.
  if (!theLM.tempFile || theLM.tempMode != 2) return true;
  return AddBkgndLine(theLM, line, piece, row, kind, mode);
}

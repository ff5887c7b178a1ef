/*
 * Writes IK handles as chunks and reads them back in two phases. Writing goes from the list form
 * to one form per handle; reading mirrors it, filling in a handle's own settings at once but
 * parking its root and leaf references in a shared pending list. After the whole project is read,
 * the resolver takes that list over, looks the references up and binds each chain whose ends are
 * both found. Registration hooks the reader, the writer, the resolver and a callback that empties
 * the list into the project container.
 */
#include "animator/files/ik_handle_chunks.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "animator/files/constraint_list_chunks.h"
#include "animator/rigging/ik_handle_display.h"
#include "animator/files/element_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"

using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

// First word of 'prfa'. The reader steps over it without comparing, so a new layout would need a
// check there.
constexpr std::uint32_t kPoseVersion = 1000;

// The ends a read handle names, bound once the whole project is read.
struct PendingEnds {
  // Used as an address to compare until the resolver has found it in the scene, because the
  // element may be gone by then.
  Element* handle;
  StoredElementRef root, leaf;
};

std::vector<PendingEnds>& Pending() {
  static std::vector<PendingEnds> pending;
  return pending;
}

// Finds the handle's entry or appends an empty one, so 'root' and 'leaf' can come in either order
// and share one entry. The reference holds only until the next append, which may move the vector's
// storage.
PendingEnds& PendingOf(Element* handle) {
  for (PendingEnds& p : Pending())
    if (p.handle == handle) return p;
  Pending().push_back({handle, {}, {}});
  return Pending().back();
}

// 'bflg' bits of the handle besides the common ones: 3 display option 1,
// 4 element option bit 14, 5 and 6 the handle's option word bits 0 and 1,
// 31 the uniform-scale switch.
std::uint32_t HandleKindBits(const IKHandleElement* h) {
  std::uint32_t w = 0;
  if (Element_HasDisplayOption(h, 1)) w |= 1u << 3;
  // The shift binds tighter than &, so this tests bit 14 alone: an option word of 0x4000 sets bit
  // 4 of the result.
  if (Element_GetOptionBits(h) >> 14 & 1u) w |= 1u << 4;
  if (h->optionWord & 1u) w |= 1u << 5;
  if (h->optionWord & 2u) w |= 1u << 6;
  if (h->scaleOption) w |= 1u << 31;
  return w;
}

// The inverse of HandleKindBits. The option word is rebuilt from two bits and its others become
// zero: w = 0x60 gives 3, w = 0x40 gives 2.
void ApplyHandleKindBits(IKHandleElement* h, std::uint32_t w, std::int16_t version) {
  Element_SetDisplayOption(h, 1, (w >> 3 & 1u) != 0);
  // Bit 4 counts from version 3011 on and can only set bit 14; when it is clear the element's bit
  // stays as it is.
  if (version >= 3011 && (w >> 4 & 1u)) Element_SetOptionBlock(h, Element_GetOptionBits(h) | 1u << 14);
  h->optionWord = (w >> 5 & 1u) | (w >> 6 & 1u) << 1;
  h->scaleOption = (w >> 31 & 1u) ? 1 : 0;
}

}  // namespace

void WriteIKHandle(Strm_Stream& s, Element* e) {
  IKHandleElement* h = IKHandle_Record(e);
  if (!h) return;
  FormScope form(s, MakeFourCC("ikhd"));
  ChunkWriteHeader(s, MakeFourCC("bflg"), 4);
  Atlas::Strm_Write32(s, CommonFlagWord(h, HandleKindBits(h)));
  WriteNameChunks(s, h);
  WriteChunkU16(s, MakeFourCC("rord"), std::uint16_t(Element_GetRotationMode(h)));
  WriteChunkU32(s, MakeFourCC("engn"), std::uint32_t(IKHandleGetSolverKind(h)));
  // Without a saved pose the count is 0 whatever savedPoseCount says, and 'prfa' is still written.
  // The size is two words plus three doubles per vector, so 5 vectors make 8 + 24 * 5 = 128 bytes.
  const std::uint32_t n = h->savedPose ? std::uint32_t(h->savedPoseCount) : 0u;
  ChunkWriteHeader(s, MakeFourCC("prfa"), 8 + 24 * n);
  Atlas::Strm_Write32(s, kPoseVersion);
  Atlas::Strm_Write32(s, n);
  for (std::uint32_t i = 0; i < n; ++i)
    for (double v : h->savedPose[i]) Atlas::Strm_WriteDouble(s, v);
  WriteChunkU32(s, MakeFourCC("pvll"), h->poleRelative ? 1u : 0u);
  // The handle keeps an end deleted from the scene, maybe freed: it is
  // saved as none.
  ChunkWriteHeader(s, MakeFourCC("root"), 8);
  WriteElementRef(s, Element_IfInScene(h->root));
  ChunkWriteHeader(s, MakeFourCC("leaf"), 8);
  WriteElementRef(s, Element_IfInScene(h->leaf));
  WriteChannelList(s, h);
  WriteConstraintList(s, h);
  form.Complete();
}

void WriteIKHandleList(Strm_Stream& s) {
  // The views' display settings of the handles are not kept yet: the
  // neutral values.
  const IKHandleDisplayValues d = IKHandleDisplaySettings();
  // ReadIKHandleList takes these four back by position, so the order must stay the same on both
  // sides.
  const std::vector<float> prim = {d.first, d.size, d.third, d.lineWidth};
  WriteElementList(s, kKindIKHandle, MakeFourCC("ikhl"), &prim, WriteIKHandle);
}

void ReadIKHandle(Strm_Stream& s, Element* e, std::uint32_t size, std::int16_t version) {
  IKHandleElement* h = IKHandle_Record(e);
  if (!h) throw Atlas::Strm_FormatErrorX();
  CommonChunkState common;
  bool poleSwitch = true;  // on when the chunk is absent
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm()) {
      if (c.formType == MakeFourCC("chll")) {
        ReadChannelListReplacingTransform(b, c.size, h);
        return;
      }
      ReadCommonChunk(c, b, h, version, common);
      return;
    }
    switch (c.id) {
      case MakeFourCC("bflg"):
        ReadCommonChunk(c, b, h, version, common);
        // Must follow the common reader: the handle's bits come from the word kept in the common
        // state, as the stream has already moved past it.
        ApplyHandleKindBits(h, common.flagWord, version);
        return;
      case MakeFourCC("engn"): IKHandleSetSolver(h, std::int32_t(Atlas::Strm_Read32(b))); return;
      case MakeFourCC("prfa"): {
        // Below 8 the unsigned subtraction in the count check would wrap to a huge limit.
        if (c.size < 8) throw Atlas::Strm_FormatErrorX();
        Atlas::Strm_Read32(b);  // the record version
        // A chunk of 56 bytes holds (56 - 8) / 24 = 2 vectors, so a count of 3 throws. Dividing
        // the size avoids overflow: 178956971 * 24 would wrap to 8 in 32 bits.
        const std::uint32_t n = Atlas::Strm_Read32(b);
        // The count is trusted only as far as the chunk holds its vectors.
        if (n > (c.size - 8) / 24) throw Atlas::Strm_FormatErrorX();
        // At least one vector is allocated, so the pose is non-null even for a count of 0. Filling
        // a local buffer first keeps the handle's old pose if a read throws.
        std::unique_ptr<double[][3]> pose(new double[std::max<std::uint32_t>(n, 1)][3]());
        for (std::uint32_t i = 0; i < n; ++i)
          for (double& v : pose[i]) v = Atlas::Strm_ReadDouble(b);
        h->savedPose = std::move(pose);
        h->savedPoseCount = std::int32_t(n);
        h->restorePose = 1;
        return;
      }
      case MakeFourCC("pvll"): poleSwitch = Atlas::Strm_Read32(b) != 0; return;
      case MakeFourCC("root"): PendingOf(h).root = ReadElementRef(b); return;
      case MakeFourCC("leaf"): PendingOf(h).leaf = ReadElementRef(b); return;
      case MakeFourCC("pole"): {
        // Older files: each value in turn as the current value of 2010.
        Channel* x = Channel_FindById(Element_GetChannels(h), 2010);
        for (int i = 0; i < 3; ++i) {
          const double v = Atlas::Strm_ReadDouble(b);
          if (x) Channel_StoreCurrent(x, ValueTypeDouble, &v);
        }
        return;
      }
      default: ReadCommonChunk(c, b, h, version, common); return;
    }
  });
  // Set after the walk, so a file without 'pvll' turns the switch on instead of keeping the
  // handle's earlier value.
  h->poleRelative = poleSwitch ? 1 : 0;
  // The pole channels come from the file.
  h->polePending = 0;
  Element_DeriveTransformModes(h);
}

void ReadIKHandleList(Strm_Stream& s, std::uint32_t size, std::int16_t version) {
  ReadElementList(s, size, kKindIKHandle, MakeFourCC("ikhd"),
                  [&](Strm_Stream& b, std::uint32_t bodySize, Element* e) { ReadIKHandle(b, e, bodySize, version); },
                  [](const std::vector<float>& v) {
                    // A shorter list leaves the display settings alone; values past the fourth are
                    // not used.
                    if (v.size() >= 4) IKHandleSetDisplaySettings({v[0], v[1], v[2], v[3]});
                  });
}

void IKHandleChunks_ResolveReferences() {
  std::vector<PendingEnds> pending;
  // The swap empties the shared list before anything is bound, so a second call does not bind the
  // same entries again.
  pending.swap(Pending());
  for (const PendingEnds& p : pending) {
    // A handle the read gave up on is no longer in the scene.
    bool inScene = false;
    // The stored pointer may dangle, so it is compared with the handles in the scene and not
    // followed until one matches.
    for (Element* e = Element_FirstOfKind(kKindIKHandle); e && !inScene; e = Element_NextOfKind(e)) inScene = e == p.handle;
    if (!inScene) continue;
    Element* root = ResolveElementRef(p.root);
    Element* leaf = ResolveElementRef(p.leaf);
    // Both ends or neither: one unresolved reference leaves the handle's chain as it was.
    if (!root || !leaf) continue;
    IKHandleSetChainRoot(p.handle, root);
    IKHandleSetEndEffector(p.handle, leaf);
    IKHandleClearSolvedFlag(p.handle);
  }
}

void IKHandleChunks_Register() {
  ProjectForms_Register(
      MakeFourCC("ikhl"), [](Strm_Stream& s) { WriteIKHandleList(s); },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
        ReadIKHandleList(s, size, context.version);
      });
  ProjectResolvers_Register(kResolveIKHandles, IKHandleChunks_ResolveReferences);
  // Drops the entries of a read that is given up; otherwise they would wait for the next resolve.
  ProjectResolvers_RegisterDiscard([] { Pending().clear(); });
}

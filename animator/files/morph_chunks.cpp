/*
 * Writes morph sets as nested FORMs and rebuilds the same tree of sets, records, targets and parts
 * from a stream. Each writer and reader handles one level and calls the next one down; the readers
 * link a new node into its parent before reading its body, so a thrown error frees it with the
 * tree. Owners need two passes: reading leaves a number in target.group and the target's id in
 * PendingTargets, and MorphOwnersResolve later turns the number into a group. Until then
 * target.group of a target just read must not be dereferenced.
 */
#include "animator/files/morph_chunks.h"

#include <cmath>
#include <memory>
#include <set>

#include "animator/deformers/morph_sets.h"
#include "animator/files/chunk_body.h"
#include "animator/files/element_chunks.h"
#include "animator/files/locator_forms.h"
#include "animator/files/mesh_payload_chunks.h"
#include "animator/files/morph_file_services.h"
#include "animator/files/project_references.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"
#include "base/fw_string.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::ObjectNode;
using Atlas::Strm_Stream;

namespace {

constexpr std::uint32_t kNameField = 256;
constexpr std::int32_t kPartVersion = 1016;
constexpr std::int32_t kOldestPartVersion = 1005;
// The order matches MorphTarget::slots: form p is written from and read into slot p, so reordering
// one without the other would swap the data.
constexpr FourCC kPartForms[3] = {MakeFourCC("mvtx"), MakeFourCC("mnml"), MakeFourCC("msur")};

// The node ids of the targets read whose owners are still stored places.
std::set<std::int32_t>& PendingTargets() {
  // Kept between the read and the resolve step, across the lists read meanwhile. It holds ids
  // rather than pointers, so a target freed in between leaves nothing dangling.
  static std::set<std::int32_t> pending;
  return pending;
}

// Amount channels and set folders are the owner's custom channels from
// 40000: a lower id (a damaged file) names another of its channels, which the
// record's or set's removal would delete with it.  Read as none: the record
// then morphs by its stored weight.
std::int32_t MorphChannelRead(Strm_Stream& b) {
  const auto id = std::int32_t(Atlas::Strm_Read32(b));
  // With a base of 40000, a stored 39999 becomes 0 and 40000 is kept.
  return id >= kMorphChannelBase ? id : 0;
}

void FreeDeformations(ObjectNode* list) {
  if (list) Deformers::Require("deformers").DeformationList_Free(list);
}
struct DeformationsFree {
  void operator()(ObjectNode* list) const { FreeDeformations(list); }
};
using DeformationsHolder = std::unique_ptr<ObjectNode, DeformationsFree>;

void Append(ObjectNode*& head, ObjectNode* node) {
  if (head)
    Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeLast(head), node);
  else
    head = node;
}

template <class F>
void ForEachNode(ObjectNode* head, F f) {
  // The next node is looked up after f returns, so f must neither free nor unlink the node it is
  // given.
  for (ObjectNode* n = head; n; n = Atlas::ObjectNodeNext(n)) f(n);
}

// The version and 'pfrm' words go out ahead of the target data, because ReadPart decides on 'tgtd'
// with the values it has met so far.
void WritePart(Strm_Stream& s, FourCC type, const MorphDataSlot& part, bool withTargetData) {
  FormScope form(s, type);
  WriteChunkU32(s, MakeFourCC("vers"), kPartVersion);
  WriteChunkU32(s, MakeFourCC("pfrm"), 0);
  WriteChunkU32(s, MakeFourCC("posi"), std::uint32_t(part.position));
  WriteChunkU32(s, MakeFourCC("size"), std::uint32_t(part.size));
  WriteChunkU32(s, MakeFourCC("type"), std::uint32_t(part.chunkCode));
  if (withTargetData && part.list) {
    ChunkScope data(s, MakeFourCC("tgtd"));
    // This word counts in the chunk's size; ReadPart drops it and passes the list reader 4 bytes
    // less.
    Atlas::Strm_Write32(s, 0);
    WriteVertexList(s, *part.list);
    data.Complete();
  }
  form.Complete();
}

void WriteTarget(Strm_Stream& s, const MorphTarget& target, bool withTargetData) {
  FormScope form(s, MakeFourCC("mgeo"));
  for (int p = 0; p < 3; ++p) WritePart(s, kPartForms[p], target.slots[p], withTargetData);
  // A target keeps its owner's address past the owner's deletion, maybe
  // freed: only an owner still in the scene is written.
  const Element* owner = target.group ? Element_IfInScene(target.group) : Element_FindByIdFast(target.groupId);
  // 0 stands for no owner, since stored places start at 1; MorphOwnersResolve maps it back to
  // null.
  WriteChunkU32(s, MakeFourCC("ownr"), owner ? std::uint32_t(Element_IndexInKind(owner)) : 0u);
  form.Complete();
}

void WriteRecord(Strm_Stream& s, const MorphRecord& record, bool withTargetData) {
  FormScope form(s, MakeFourCC("mtag"));
  WriteLocatorForm(s, MakeFourCC("file"), record.file);
  // A copy takes the reload bit, so saving does not change the record in memory.
  std::uint32_t flags = std::uint32_t(record.flags);
  // Without its data in the file a target is read again from its file.
  if (!withTargetData) flags |= std::uint32_t(kMorphReloadBit);
  WriteChunkU32(s, MakeFourCC("flag"), flags);
  WriteChunkU32(s, MakeFourCC("chnl"), std::uint32_t(record.amountChannel));
  WriteChunkDouble(s, MakeFourCC("valu"), record.weight);
  ForEachNode(record.targets, [&](ObjectNode* t) { WriteTarget(s, *static_cast<MorphTarget*>(t), withTargetData); });
  form.Complete();
}

void ReadPart(Strm_Stream& s, std::uint32_t size, MorphDataSlot& part) {
  std::int32_t version = kOldestPartVersion;
  std::int32_t pfrm = 0;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm()) return;
    switch (c.id) {
      case MakeFourCC("vers"): version = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("pfrm"): pfrm = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("posi"): part.position = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("size"): part.size = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("type"): part.chunkCode = Atlas::Strm_Read32(b); return;
      case MakeFourCC("tgtd"):
        // A part of another version with a nonzero 'pfrm' gets no list from the file: version 1005
        // with 'pfrm' 1 is skipped, while 1005 with 0 and 1016 with any value are read.
        if (version != kPartVersion && pfrm != 0) return;
        (void)Atlas::Strm_Read32(b);
        part.list = ReadVertexList(b, c.size - 4);
        return;
      default: return;
    }
  });
}

void ReadTarget(Strm_Stream& s, std::uint32_t size, MorphTarget& target) {
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    for (int p = 0; p < 3; ++p)
      if (c.IsForm(kPartForms[p])) return ReadPart(b, c.size, target.slots[p]);
    if (c.id == MakeFourCC("ownr")) {
      // The pointer field carries a plain number here, not an address; the id put into
      // PendingTargets below is what marks it as such.
      target.group = StoredNumber<Element>(std::int32_t(Atlas::Strm_Read32(b)));
      target.groupId = 0;
      PendingTargets().insert(target.id);
    }
  });
}

void ReadRecord(Strm_Stream& s, std::uint32_t size, MorphRecord& record) {
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm(MakeFourCC("file"))) {
      ReadLocatorForm(b, c.size, record.file);
      return;
    }
    if (c.IsForm(MakeFourCC("mgeo"))) {
      MorphTarget* target = MorphTarget_New();
      Append(record.targets, target);  // freed with the record if the read fails
      ReadTarget(b, c.size, *target);
      return;
    }
    if (c.IsForm()) return;
    switch (c.id) {
      case MakeFourCC("flag"): record.flags = Atlas::Strm_Read32(b); return;
      case MakeFourCC("chnl"): record.amountChannel = MorphChannelRead(b); return;
      case MakeFourCC("valu"): {
        // A weight that is no number (a damaged file) would make every
        // morphed point NaN: read as 0, the record then moves nothing.
        const double weight = Atlas::Strm_ReadDouble(b);
        record.weight = std::isfinite(weight) ? weight : 0;
        return;
      }
      default: return;
    }
  });
  // Checked after the walk, because a 'flag' chunk assigns the whole word and would wipe out a bit
  // set earlier. Only slots 0 and 1 count: a target lacking just its surface list does not mark
  // the record, and a record without targets is not marked either.
  bool missing = false;
  ForEachNode(record.targets, [&](ObjectNode* t) {
    const auto* target = static_cast<MorphTarget*>(t);
    missing = missing || !target->slots[0].list || !target->slots[1].list;
  });
  if (missing) record.flags |= std::uint32_t(kMorphReloadBit);
}

void ReadDeformation(Strm_Stream& s, std::uint32_t size, MorphSet& d) {
  bool wideName = false;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm(MakeFourCC("mtag"))) {
      MorphRecord* record = MorphRecord_New();
      Append(d.records, record);  // freed with the deformation if the read fails
      ReadRecord(b, c.size, *record);
      return;
    }
    if (c.IsForm() || ReadNameFieldChunk(c, b, kNameField, d.name, wideName)) return;
    switch (c.id) {
      case MakeFourCC("flag"): d.flags = Atlas::Strm_Read32(b); return;
      case MakeFourCC("chnl"): d.channelFolder = MorphChannelRead(b); return;
      default: return;
    }
  });
}

}  // namespace

void WriteMorphList(Strm_Stream& s, ObjectNode* first, bool withTargetData) {
  // No sets means no FORM at all, rather than an empty one.
  if (!first) return;
  FormScope form(s, MakeFourCC("morf"));
  ForEachNode(first, [&](ObjectNode* n) {
    const auto& d = *static_cast<MorphSet*>(n);
    FormScope group(s, MakeFourCC("mgrp"));
    WriteNameFieldChunks(s, d.name, kNameField);
    WriteChunkU32(s, MakeFourCC("flag"), std::uint32_t(d.flags));
    WriteChunkU32(s, MakeFourCC("chnl"), std::uint32_t(d.channelFolder));
    ForEachNode(d.records, [&](ObjectNode* r) { WriteRecord(s, *static_cast<MorphRecord*>(r), withTargetData); });
    group.Complete();
  });
  form.Complete();
}

void WriteElementMorphList(Strm_Stream& s, const Element* element) {
  WriteMorphList(s, Element_GetDeformations(element), false);
}

// The holder owns the sets while chunks are read, so an exception frees them; release hands the
// finished list to the caller, who then owns it. Without any 'mgrp' the result is null.
ObjectNode* ReadMorphList(Strm_Stream& s, std::uint32_t size) {
  DeformationsHolder list;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (!c.IsForm(MakeFourCC("mgrp"))) return;
    MorphSet* d = MorphSet_New();
    if (list)
      Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeLast(list.get()), d);
    else
      list.reset(d);
    ReadDeformation(b, c.size, *d);
  });
  return list.release();
}

// Has to run after the elements are read, since a place can only be looked up once the groups
// exist. A stored 3 becomes the third group; 0 gives a null owner and groupId 0.
void MorphOwnersResolve() {
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    ForEachNode(Element_GetDeformations(e), [](ObjectNode* d) {
      ForEachNode(static_cast<MorphSet*>(d)->records, [](ObjectNode* r) {
        ForEachNode(static_cast<MorphRecord*>(r)->targets, [](ObjectNode* t) {
          auto* target = static_cast<MorphTarget*>(t);
          // The erase both tests the mark and consumes it. An unmarked target already holds a real
          // pointer, which must not be taken for a number.
          if (!PendingTargets().erase(target->id)) return;  // not read in this read
          const std::int32_t n = StoredNumberOf(target->group);
          target->group = n > 0 ? Element_NthOfKind(kKindGroup, n) : nullptr;
          target->groupId = target->group ? target->group->id : 0;
        });
      });
    });
  PendingTargets().clear();
}

void MorphChunks_Register() {
  ElementSubForms_Register(MakeFourCC("morf"), [](Strm_Stream& s, std::uint32_t size, Element* element, std::int16_t) {
    // The new list is read in full before the old one is freed: if the read throws, the element
    // keeps the deformations it had.
    ObjectNode* list = ReadMorphList(s, size);
    FreeDeformations(Element_GetDeformations(element));
    Element_SetDeformations(element, list);
  });
  ProjectResolvers_Register(kResolveMorphOwners, MorphOwnersResolve);
  // When a read is discarded its marks go too, or a later resolve would still find them.
  ProjectResolvers_RegisterDiscard([] { PendingTargets().clear(); });
  MorphFileServices_Install();
}

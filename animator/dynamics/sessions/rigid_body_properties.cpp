/*
 * Streams the rigid-body record of groups and effectors and turns its exclusion between a pointer
 * and a list-position code. A plain read leaves the raw code in the pointer field, so it must not
 * be followed until RigidBodyPropertiesResolveAll has decoded it once the selection sets are in
 * place. The undo form carries the set's id as well and is decoded while it is read. When an
 * object is deleted, records that name it are offered to undo and then cleared.
 */
#include "animator/dynamics/sessions/rigid_body_properties.h"

#include <cstring>

#include "animator/elements/records/element_kind_records.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/element.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/selection_set.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"
#include "base/object_list.h"

namespace {

constexpr std::int32_t kFieldGroupRigidBody = 29;
constexpr std::int32_t kFieldEffectorRigidBody = 33;
// The zero padding brings the form to its full length: 4 + 4 + 1 + 1 + 4 bytes before it, these
// 14, then six doubles give 76.
constexpr std::int32_t kReservedBytes = 14;

std::int32_t gCachedSize = -1;

// Widening through intptr_t keeps the sign, so PointerAsCode gets the same number back, negative
// codes included.
Atlas::ObjectNode* CodeAsPointer(std::int32_t code) {
  return reinterpret_cast<Atlas::ObjectNode*>(static_cast<std::intptr_t>(code));
}
// Meaningful only for a parked code: a real 64-bit address would lose its upper half here.
std::int32_t PointerAsCode(const Atlas::ObjectNode* p) {
  return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(p));
}

// With two sets in the list, code 4 gives the second one, while code 5 asks for a third and gives
// null.
Atlas::ObjectNode* DecodeCode(std::int32_t code) {
  if (code == 1) return RigidBodyParentMarker();
  if (code < 3) return nullptr;  // none, the separator, negative codes
  if (code - 2 > SelectionSet_ListCount()) return nullptr;
  return Atlas::ObjectNodeAt(SelectionSet_ListHead(), code - 2);
}

// Zero stands for an owner without a rigid-body record and makes RigidBodyPropertiesRecordUndo do
// nothing.
std::int32_t FieldOf(const Element* owner) {
  switch (Atlas::ObjectNodeKind(owner)) {
    case kKindGroup: return kFieldGroupRigidBody;
    case kKindEffector: return kFieldEffectorRigidBody;
    default: return 0;
  }
}

}  // namespace

// Compare against this value only; it points at nothing and must not be followed.
Atlas::ObjectNode* RigidBodyParentMarker() { return reinterpret_cast<Atlas::ObjectNode*>(~std::uintptr_t(0)); }

void RigidBodyPropertiesInit(RigidBodyProperties* p) { *p = RigidBodyProperties{}; }
void RigidBodyPropertiesInitB(RigidBodyProperties* p) { RigidBodyPropertiesInit(p); }

RigidBodyProperties* RigidBodyPropertiesOf(Element* element) {
  if (!element) return nullptr;
  switch (Atlas::ObjectNodeKind(element)) {
    case kKindGroup: return static_cast<GroupElement*>(element)->rigidBody;
    case kKindEffector: return static_cast<EffectorElement*>(element)->rigidBody;
    default: return nullptr;
  }
}

// The copy through memcpy works for a record of any type and alignment, as long as four bytes can
// be read. On a RigidBodyProperties the word is its kind, so this tests for static and IsOne for
// dynamic.
bool IsZeroWord(const void* record) {
  std::int32_t word;
  std::memcpy(&word, record, sizeof word);
  return word == 0;
}
bool IsOne(const void* record) {
  std::int32_t word;
  std::memcpy(&word, record, sizeof word);
  return word == 1;
}
bool RigidBodyPropertiesIsKinematic(const RigidBodyProperties* p) { return p->kind == kRigidBodyKinematic; }

// Needs a decoded exclusion. The third set gives 5; a set not found in the list is written as
// none.
std::int32_t RigidBodyPropertiesExclusionCode(const RigidBodyProperties* p) {
  if (!p->exclusion) return 0;
  if (p->exclusion == RigidBodyParentMarker()) return 1;
  const std::int32_t position = Atlas::ObjectNodeIndexOf(SelectionSet_ListHead(), p->exclusion);
  return position > 0 ? position + 2 : 0;
}

void RigidBodyPropertiesDecodeExclusion(RigidBodyProperties* p, std::int32_t code) {
  // Without this return DecodeCode would answer null for the separator and wipe the current
  // choice.
  if (code == 2) return;
  p->exclusion = DecodeCode(code);
}

void RigidBodyPropertiesRead(RigidBodyProperties* p, Atlas::Strm_Stream& s) {
  // A kind that is none of the three (damaged data) would make a body that
  // moves without a dynamic body's checks: it reads as static.
  const std::int32_t kind = std::int32_t(Atlas::Strm_Read32(s));
  p->kind = kind >= kRigidBodyStatic && kind <= kRigidBodyKinematic ? kind : kRigidBodyStatic;
  p->exclusion = CodeAsPointer(std::int32_t(Atlas::Strm_Read32(s)));
  p->rebuildShape = Atlas::Strm_Read8(s) != 0;
  p->startAsleep = Atlas::Strm_Read8(s) != 0;
  p->restitution = Atlas::Strm_ReadFloat(s);
  // Must match the padding written by RigidBodyPropertiesWrite, so that density is read from byte
  // 28.
  Atlas::StreamSkip(s, kReservedBytes);
  p->density = Atlas::Strm_ReadDouble(s);
  p->friction = Atlas::Strm_ReadDouble(s);
  p->margin = Atlas::Strm_ReadDouble(s);
  p->damping = Atlas::Strm_ReadDouble(s);
  p->reserved[0] = Atlas::Strm_ReadDouble(s);
  p->reserved[1] = Atlas::Strm_ReadDouble(s);
}

void RigidBodyPropertiesWrite(const RigidBodyProperties* p, Atlas::Strm_Stream& s) {
  Atlas::Strm_Write32(s, std::uint32_t(p->kind));
  Atlas::Strm_Write32(s, std::uint32_t(RigidBodyPropertiesExclusionCode(p)));
  Atlas::Strm_Write8(s, p->rebuildShape ? 1 : 0);
  Atlas::Strm_Write8(s, p->startAsleep ? 1 : 0);
  Atlas::Strm_WriteFloat(s, p->restitution);
  const std::uint8_t zeros[kReservedBytes] = {};
  s.Write(zeros, kReservedBytes);
  Atlas::Strm_WriteDouble(s, p->density);
  Atlas::Strm_WriteDouble(s, p->friction);
  Atlas::Strm_WriteDouble(s, p->margin);
  Atlas::Strm_WriteDouble(s, p->damping);
  Atlas::Strm_WriteDouble(s, p->reserved[0]);
  Atlas::Strm_WriteDouble(s, p->reserved[1]);
}

// Fields have fixed widths, so the first record measured answers for all. Counting the real
// writer's output keeps the size in step with the form.
std::int32_t RigidBodyPropertiesSize(const RigidBodyProperties* p) {
  if (gCachedSize < 0) {
    Atlas::Strm_CountingStream counter;
    RigidBodyPropertiesWrite(p, counter);
    gCachedSize = std::int32_t(counter.GetSize());
  }
  return gCachedSize;
}

void RigidBodyPropertiesWriteUndo(const RigidBodyProperties* p, Atlas::Strm_Stream& s) {
  RigidBodyPropertiesWrite(p, s);
  // The marker has no id to ask for, so it is stored with id 0, like an empty exclusion; its code
  // tells the two apart.
  const bool set = p->exclusion && p->exclusion != RigidBodyParentMarker();
  Atlas::Strm_Write32(s, set ? std::uint32_t(Atlas::ObjectNodeID(p->exclusion)) : 0u);
}

void RigidBodyPropertiesReadUndo(RigidBodyProperties* p, Atlas::Strm_Stream& s) {
  RigidBodyPropertiesRead(p, s);
  const std::int32_t code = PointerAsCode(p->exclusion);
  // Read even when the code makes it useless, because the writer stores these four bytes for every
  // record.
  const std::int32_t id = std::int32_t(Atlas::Strm_Read32(s));
  if (code >= 3) {
    // The set by its id: its place may have changed since.
    p->exclusion = id ? Atlas::ObjectNodeFindID(SelectionSet_ListHead(), id) : nullptr;
  } else {
    p->exclusion = DecodeCode(code);
  }
}

// Call this before changing the record, so that undo is given the old values.
void RigidBodyPropertiesRecordUndo(const RigidBodyProperties*, Element* owner) {
  const std::int32_t field = FieldOf(owner);
  if (!field) return;
  SceneUndoStep step;
  if (UndoServices* undo = step.Service()) undo->Undo_RecordObject(owner, field, 0, nullptr);
}

// Density, damping, kind and the switches take no part: records that differ only in these count as
// equivalent. Ordering by address groups equal exclusions, but the order of groups can differ
// between runs.
bool RigidBodyPropertiesLess(const RigidBodyProperties& a, const RigidBodyProperties& b) {
  const auto ea = reinterpret_cast<std::uintptr_t>(a.exclusion), eb = reinterpret_cast<std::uintptr_t>(b.exclusion);
  if (ea != eb) return ea < eb;
  if (a.friction != b.friction) return a.friction < b.friction;
  if (a.margin != b.margin) return a.margin < b.margin;
  return a.restitution < b.restitution;
}

// Run it once per read: a second pass would take decoded pointers for codes.
void RigidBodyPropertiesResolveAll() {
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (RigidBodyProperties* p = RigidBodyPropertiesOf(e)) p->exclusion = DecodeCode(PointerAsCode(p->exclusion));
}

void BulletElementDeleted(Atlas::ObjectNode* object) {
  // Without this test a null object would match every record that has no exclusion and record undo
  // for each.
  if (!object) return;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
    RigidBodyProperties* p = RigidBodyPropertiesOf(e);
    if (!p || p->exclusion != object) continue;
    RigidBodyPropertiesRecordUndo(p, e);
    p->exclusion = nullptr;
  }
}

/*
 * Creates, copies, frees, saves and loads force elements, and keeps their links to selection sets.
 * A force holds each set twice, as a pointer for use and as a 1-based list position for the file.
 * Loading fills in the positions alone; the resolve functions turn them into pointers once the
 * sets are in the list. Nearly every entry point goes through Force_Record, so null or an element
 * of another kind is ignored or, in the stream functions, refused with a format error.
 */
#include "animator/rigging/force_element.h"

#include "animator/rigging/force_primitive_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/scene_undo_step.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"
#include "base/math/rotation_order.h"

#include <utility>

namespace {

constexpr std::int16_t kForceNameItem = 22;

// Hands the kind's create, copy and free calls to the functions below.
class Routines final : public ElementKindRoutines {
 public:
  Element* Create(const FWString* name) override { return ForceElementNew(name); }
  void Copy(const Element* source, Element* target) override { ForceElementCopy(source, target); }
  void Free(Element* element) override { ForceElementFree(element); }
};

// A set's 1-based place in the list of sets, 0 for none.
std::int32_t SetPosition(const SelectionSet* set) {
  // The third set in the list gives 3.
  return set ? Atlas::ObjectNodeIndexOf(SelectionSet_ListHead(), set) : 0;
}

// 0 or less, or past the list, is none.
SelectionSet* SetAt(std::int32_t position) { return position > 0 ? SelectionSet_AtIndex(position) : nullptr; }

void WriteFlag(Atlas::Strm_Stream& s, std::uint8_t flag) { Atlas::Strm_Write8(s, flag ? 1 : 0); }
// Any byte other than 0 reads as 1, so a flag in memory is 0 or 1.
std::uint8_t ReadFlag(Atlas::Strm_Stream& s) { return Atlas::Strm_Read8(s) ? 1 : 0; }
void WriteInt(Atlas::Strm_Stream& s, std::int32_t v) { Atlas::Strm_Write32(s, std::uint32_t(v)); }
std::int32_t ReadInt(Atlas::Strm_Stream& s) { return std::int32_t(Atlas::Strm_Read32(s)); }

// The settings that creation, copying and loading share. A new setting has to be added here, or
// all three lose it. The primitive and the reserved words are left out: the primitive belongs to
// one force and is deleted with it. The set pointers are copied as they are, and both forces then
// refer to the same sets.
void CopyFields(const ForceElement& s, ForceElement& d) {
  d.uniformScale = s.uniformScale;
  d.useRegion = s.useRegion;
  d.affectedSet = s.affectedSet;
  d.affectedIndex = s.affectedIndex;
  d.forceType = s.forceType;
  d.limitSpeed = s.limitSpeed;
  d.useReferenceMass = s.useReferenceMass;
  d.referenceMass = s.referenceMass;
  d.referenceArea = s.referenceArea;
  d.directionalAxis = s.directionalAxis;
  d.sampleSurface = s.sampleSurface;
  d.occlusion = s.occlusion;
  d.pointMode = s.pointMode;
  d.pointAxis = s.pointAxis;
  d.attractTarget = s.attractTarget;
  d.targetSet = s.targetSet;
  d.targetIndex = s.targetIndex;
  d.contactMode = s.contactMode;
  d.useWeightMap = s.useWeightMap;
  d.noiseKind = s.noiseKind;
  d.serial = s.serial;
}

}  // namespace

// The cast rests on the kind test, so callers can pass any element, or null.
ForceElement* Force_Record(Element* element) {
  return element && Atlas::ObjectNodeKind(element) == kKindForce ? static_cast<ForceElement*>(element) : nullptr;
}

const ForceElement* Force_Record(const Element* element) { return Force_Record(const_cast<Element*>(element)); }

ElementKindRoutines& Force_KindRoutines() {
  static Routines routines;
  return routines;
}

// Puts every shared setting back to its default. The serial is written last, since CopyFields
// would overwrite it with the default one.
void ForceElementInitFields(ForceElement* f) {
  const std::int32_t existing = Element_CountOfKind(kKindForce);
  CopyFields(ForceElement(), *f);
  f->serial = existing;
}

// Without a name the force gets a numbered one, the count of forces plus one. Anything that throws
// after the basic setup frees the half-made element and goes on to the caller.
Element* ForceElementNew(const FWString* name) {
  auto* f = new ForceElement;
  // Gives the element its kind, which must come before the try block: ForceElementFree ignores an
  // element that is not a force.
  Element_InitFull(f, kKindForce);
  try {
    FWDynamicString text;
    if (name) text = *name;
    else Element_NumberedName(kKindNameList, kForceNameItem, Element_CountOfKind(kKindForce) + 1, text);
    Element_SetName(f, text);
    // Bits 0, 1, 2 and 6 of the joint word from the new elements' defaults.
    constexpr std::uint32_t kTaken = 1u << 0 | 1u << 1 | 1u << 2 | 1u << 6;
    // The mask is 1 + 2 + 4 + 64 = 71. Bit 29 is set whatever the preferences say.
    Element_SetHierarchyFlags(f, Element_HierarchyFlagsWithPreferred(f, kTaken) | 1u << 29);
    Element_SetRotationMode(f, Atlas::kRotateZXY);
    Element_SetDisplayOption(f, 1, true);
    ForceDeclareChannels(f);
    Element_DeriveTransformModes(f);
    // Without a primitive service the force is still made, just with no new primitive.
    if (ForcePrimitiveServices* primitives = ForcePrimitives::Get()) f->primitive = primitives->ForcePrimitiveNew(f);
    ForceElementInitFields(f);
  } catch (...) {
    ForceElementFree(f);
    throw;
  }
  return f;
}

// Does nothing when either side is no force or both are the same one. If copying throws, the
// target has been freed, so the caller must not touch `to` again. The target keeps its own
// primitive and reserved words as far as CopyFields goes.
void ForceElementCopy(const Element* from, Element* to) {
  const ForceElement* s = Force_Record(from);
  ForceElement* d = Force_Record(to);
  if (!s || !d || s == d) return;
  try {
    Element_CopyCommon(s, d);
    CopyFields(*s, *d);
  } catch (...) {
    ForceElementFree(d);
    throw;
  }
}

// The force owns its primitive, which goes after the common parts and before the record itself.
void ForceElementFree(Element* element) {
  ForceElement* f = Force_Record(element);
  if (!f) return;
  Element_FreeParts(f);
  delete std::exchange(f->primitive, nullptr);
  delete f;
}

// The order here must match ForceElementRead field by field. Sets are written as list positions, 0
// for none, because a pointer means nothing in a file.
void ForceElementWrite(Atlas::Strm_Stream& s, const Element* force) {
  const ForceElement* f = Force_Record(force);
  if (!f) throw Atlas::Strm_FormatErrorX();
  WriteFlag(s, f->uniformScale);
  WriteFlag(s, f->useRegion);
  WriteInt(s, SetPosition(f->affectedSet));
  WriteInt(s, f->forceType);
  WriteFlag(s, f->limitSpeed);
  WriteFlag(s, f->useReferenceMass);
  Atlas::Strm_WriteFloat(s, f->referenceMass);
  Atlas::Strm_WriteFloat(s, f->referenceArea);
  WriteFlag(s, f->sampleSurface);
  for (std::int32_t v : {f->directionalAxis, f->pointMode, f->pointAxis, f->attractTarget, SetPosition(f->targetSet),
                         f->useWeightMap, f->noiseKind, f->serial})
    WriteInt(s, v);
  WriteFlag(s, f->occlusion);
  WriteFlag(s, f->contactMode);
  // Two filler bytes, which the reader skips with Strm_Read16.
  Atlas::Strm_Write16(s, 0);
  for (std::uint32_t w : f->reserved) Atlas::Strm_Write32(s, w);
}

void ForceElementRead(Atlas::Strm_Stream& s, Element* force) {
  ForceElement* f = Force_Record(force);
  if (!f) throw Atlas::Strm_FormatErrorX();
  // Read whole into a copy first: a cut record leaves the force as it was.
  ForceElement r;
  r.uniformScale = ReadFlag(s);
  r.useRegion = ReadFlag(s);
  r.affectedIndex = ReadInt(s);
  r.forceType = ReadInt(s);
  r.limitSpeed = ReadFlag(s);
  r.useReferenceMass = ReadFlag(s);
  r.referenceMass = Atlas::Strm_ReadFloat(s);
  r.referenceArea = Atlas::Strm_ReadFloat(s);
  r.sampleSurface = ReadFlag(s);
  r.directionalAxis = ReadInt(s);
  r.pointMode = ReadInt(s);
  r.pointAxis = ReadInt(s);
  r.attractTarget = ReadInt(s);
  r.targetIndex = ReadInt(s);
  r.useWeightMap = ReadInt(s);
  r.noiseKind = ReadInt(s);
  r.serial = ReadInt(s);
  r.occlusion = ReadFlag(s);
  r.contactMode = ReadFlag(s);
  Atlas::Strm_Read16(s);
  for (std::uint32_t& w : r.reserved) w = Atlas::Strm_Read32(s);
  CopyFields(r, *f);
  // The pointers stay null until a resolve call, as the positions just read may name sets that are
  // not in the list yet.
  f->affectedSet = nullptr;
  f->targetSet = nullptr;
  // CopyFields leaves the reserved words out, so they are carried over here and go back out
  // unchanged on the next write.
  for (int i = 0; i < 3; ++i) f->reserved[i] = r.reserved[i];
}

// A position that finds no set gives a null pointer but is itself kept, so a later call can still
// find the set.
void ForceElementResolve(Element* force) {
  if (ForceElement* f = Force_Record(force)) f->affectedSet = SetAt(f->affectedIndex);
}

void ForceElementResolveTarget(Element* force) {
  if (ForceElement* f = Force_Record(force)) f->targetSet = SetAt(f->targetIndex);
}

// Run this after the sets are loaded, in the order they had when the force was written; the
// positions count along that list.
void ForceElementResolveAll() {
  for (Element* e = Element_FirstOfKind(kKindForce); e; e = Element_NextOfKind(e)) {
    ForceElementResolve(e);
    ForceElementResolveTarget(e);
  }
}

// Worked out from the pointer and not from the stored position, which can be out of date once the
// list of sets changes.
std::int32_t ForceAffectedSetIndex(const Element* force) {
  const ForceElement* f = Force_Record(force);
  return f ? SetPosition(f->affectedSet) : 0;
}

std::int32_t ForceTargetSetIndex(const Element* force) {
  const ForceElement* f = Force_Record(force);
  return f ? SetPosition(f->targetSet) : 0;
}

// Position and pointer change together; a position with no set leaves the pointer null.
void ForceSetAffectedSetByIndex(Element* force, std::int32_t index) {
  if (ForceElement* f = Force_Record(force)) {
    f->affectedIndex = index;
    ForceElementResolve(f);
  }
}

void ForceSetTargetSetByIndex(Element* force, std::int32_t index) {
  if (ForceElement* f = Force_Record(force)) {
    f->targetIndex = index;
    ForceElementResolveTarget(f);
  }
}

// Records nothing when the undo step has no service.
void ForceRecordUndo(Element* force) {
  SceneUndoStep step;
  if (UndoServices* undo = step.Service()) undo->Undo_RecordObjectField(force, kForceUndoField);
}

// Drops a set from every force that refers to it, as affected set, target set or both.
void ForceForgetSet(const SelectionSet* set, bool recordUndo) {
  if (!set) return;
  for (Element* e = Element_FirstOfKind(kKindForce); e; e = Element_NextOfKind(e)) {
    ForceElement* f = Force_Record(e);
    if (f->affectedSet != set && f->targetSet != set) continue;
    // Recorded before either link is cleared, so the step holds the old state, and once even if
    // both links match.
    if (recordUndo) ForceRecordUndo(f);
    if (f->affectedSet == set) {
      f->affectedSet = nullptr;
      // With the old position left in place, the next ForceElementResolveAll would link whatever
      // set then stands there.
      f->affectedIndex = 0;
    }
    if (f->targetSet == set) {
      f->targetSet = nullptr;
      f->targetIndex = 0;
    }
  }
}

// Directional and point forces keep separate axis settings; other types answer 0.
std::int32_t ForceAxisInUse(const Element* force) {
  const ForceElement* f = Force_Record(force);
  if (!f) return 0;
  if (f->forceType == kForceDirectional) return f->directionalAxis;
  if (f->forceType == kForcePoint) return f->pointAxis;
  return 0;
}

// Point forces count as directional here.
bool ForceIsDirectional(const Element* force) {
  const ForceElement* f = Force_Record(force);
  return f && (f->forceType == kForceDirectional || f->forceType == kForcePoint);
}

bool ForceUsesRegion(const Element* force) {
  const ForceElement* f = Force_Record(force);
  return f && f->useRegion;
}

// Every force needs an affected set. An attractor with a nonzero attractTarget needs a target set
// as well; with attractTarget 0 it can act without one.
bool ForceCanAct(const Element* force) {
  const ForceElement* f = Force_Record(force);
  if (!f || !f->affectedSet) return false;
  if (f->forceType != kForceAttractor) return true;
  return f->attractTarget == 0 || f->targetSet;
}

/*
 * Reads and writes element fields behind a test of the storage class. For null or an element of an
 * unserved class, a getter gives a neutral answer such as null, 0, false or an identity matrix,
 * and a setter does nothing; two flag queries answer true for classes that do not use the stored
 * bit. Pointer setters store what they are given without freeing the earlier value, so ownership
 * stays with the caller. The hierarchy queries climb through the parent accessor and stop at a
 * step limit. Services are looked up at the moment of the call, and the queries have a fallback
 * when one is absent.
 */
#include "animator/scene/element_access.h"

#include <algorithm>
#include <cstring>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/plugin_host_services.h"
#include "animator/scene/shell_services.h"
#include "animator/scene/element.h"
#include "animator/scene/group_element.h"
#include "base/math/matrix.h"

using namespace Atlas;

namespace {

// The range test relies on the storage classes being numbered in sequence from minimal to full. A
// new class has to fit inside that range to be served by the common accessors.
bool IsElement(const Element* element) {
  if (!element) return false;
  const auto storage = ObjectNodeClass(element);
  return storage >= kStorageMinimal && storage <= kStorageFull;
}

bool IsClass(const Element* element, uint16_t storage) { return element && ObjectNodeClass(element) == storage; }

bool IsLightOrFull(const Element* element) { return Element_HasChannelList(element); }

bool Bit(uint32_t word, int bit) { return (word >> bit) & 1u; }

void SetBit(uint32_t& word, int bit, bool on) {
  word = on ? (word | 1u << bit) : (word & ~(1u << bit));
}

// The class test arrives as an argument already evaluated, and the short circuit keeps flagWord
// from being read when it failed. That is what lets the flag getters accept null.
bool GetFlag(const Element* element, int bit, bool served) { return served && Bit(element->flagWord, bit); }

void SetFlag(Element* element, int bit, bool served, bool on) {
  if (served) SetBit(element->flagWord, bit, on);
}

// Parent walks stop after this many steps, so a loop in the parent links
// cannot hang a query.
constexpr int kMaxAncestorSteps = 1 << 16;

}  // namespace

// ---------------------------------------------------------------------------
// Name, flags, label, kind links

void Element_GetName(const Element* element, FWString& out) {
  if (!IsElement(element)) {
    out = "";
    return;
  }
  CountedName_ToString(element->name, out);
}

void Element_CopyName(const Element* element, uint8_t (&out)[kElementNameMax + 1]) {
  if (!IsElement(element)) {
    // The parameter is a reference to an array, so sizeof gives the whole 32-byte name and not the
    // size of a pointer.
    std::memset(out, 0, sizeof out);
    return;
  }
  std::memcpy(out, element->name, sizeof out);
}

FWDynamicString Element_NameString(const Element* element) {
  FWDynamicString name;
  Element_GetName(element, name);
  return name;
}

void Element_SetName(Element* element, const FWString& name) {
  if (IsElement(element)) CountedName_FromString(name, element->name);
}

void Element_SetNameRaw(Element* element, const uint8_t* countedName) {
  if (!IsElement(element)) return;
  // Null clears the name by zeroing the length byte; the bytes after it stay but no longer count.
  if (!countedName) {
    element->name[0] = 0;
    return;
  }
  // The first byte is the length and the text starts after it. A length byte can say up to 255,
  // more than an element name holds, so the text passes through a 255-character string before it
  // is stored.
  FWStr<255> text(countedName + 1, countedName[0]);
  CountedName_FromString(text, element->name);
}

uint32_t Element_GetFlags(const Element* element) { return IsElement(element) ? element->flagWord : 0; }

// Replaces all 32 bits at once and sends no event, even when the active bit changes;
// Element_SetFlagBit29 is the route that notifies.
void Element_SetFlags(Element* element, uint32_t flags) {
  if (IsElement(element)) element->flagWord = flags;
}

int32_t Element_GetLabel(const Element* element) { return IsElement(element) ? element->label : 0; }

void Element_SetLabel(Element* element, int32_t label) {
  if (IsElement(element)) element->label = label;
}

Element* Element_NextOfKindLink(const Element* element) { return IsElement(element) ? element->nextOfKind : nullptr; }
Element* Element_PrevOfKindLink(const Element* element) { return IsElement(element) ? element->prevOfKind : nullptr; }

// Writes this element's two links and not those of its neighbours, so the caller has to update
// both sides to keep the list consistent.
void Element_SetKindLinks(Element* element, Element* previous, Element* next) {
  if (!IsElement(element)) return;
  element->prevOfKind = previous;
  element->nextOfKind = next;
}

// ---------------------------------------------------------------------------
// Flag bits

bool Element_IsVisible(const Element* element) { return GetFlag(element, kFlagVisible, IsElement(element)); }
void Element_SetVisible(Element* element, bool on) { SetFlag(element, kFlagVisible, IsElement(element), on); }

// A light-weight element is never pickable, whatever its stored bit says.
bool Element_IsLocked(const Element* element) {
  if (IsClass(element, kStorageLight)) return true;
  // Outside the light class, only full elements can report a lock; null, minimal and small ones
  // give false.
  return GetFlag(element, kFlagLocked, Element_IsFull(element));
}
void Element_SetLocked(Element* element, bool on) { SetFlag(element, kFlagLocked, IsLightOrFull(element), on); }

bool Element_FlagBit2(const Element* element) { return GetFlag(element, kFlagAnimationLocked, IsLightOrFull(element)); }
void Element_SetFlagBit2(Element* element, bool on) {
  SetFlag(element, kFlagAnimationLocked, IsLightOrFull(element), on);
}

bool Element_FlagBit16(const Element* element) { return GetFlag(element, 16, IsElement(element)); }
void Element_SetFlagBit16(Element* element, bool on) { SetFlag(element, 16, IsElement(element), on); }
bool Element_FlagBit17(const Element* element) { return GetFlag(element, 17, IsElement(element)); }
void Element_SetFlagBit17(Element* element, bool on) { SetFlag(element, 17, IsElement(element), on); }
bool Element_FlagBit18(const Element* element) { return GetFlag(element, 18, IsElement(element)); }
void Element_SetFlagBit18(Element* element, bool on) { SetFlag(element, 18, IsElement(element), on); }
bool Element_FlagBit19(const Element* element) { return GetFlag(element, 19, Element_IsFull(element)); }
void Element_SetFlagBit19(Element* element, bool on) { SetFlag(element, 19, Element_IsFull(element), on); }
bool Element_FlagBit20(const Element* element) { return GetFlag(element, 20, Element_IsFull(element)); }
void Element_SetFlagBit20(Element* element, bool on) { SetFlag(element, 20, Element_IsFull(element), on); }
bool Element_FlagBit21(const Element* element) { return GetFlag(element, 21, Element_IsFull(element)); }
void Element_SetFlagBit21(Element* element, bool on) { SetFlag(element, 21, Element_IsFull(element), on); }
bool Element_FlagBit28(const Element* element) { return GetFlag(element, 28, IsLightOrFull(element)); }
void Element_SetFlagBit28(Element* element, bool on) { SetFlag(element, 28, IsLightOrFull(element), on); }

// Minimal and small elements count as active without a stored bit. A light element gives false
// even if its bit is set, since the stored bit is read for full elements alone.
bool Element_FlagBit29(const Element* element) {
  if (IsClass(element, kStorageMinimal) || IsClass(element, kStorageSmall)) return true;
  return GetFlag(element, kFlagActive, Element_IsFull(element));
}

void Element_SetFlagBit29(Element* element, bool on) {
  // Setting the value the bit already has ends here, so listeners hear of real changes only.
  if (!Element_IsFull(element) || Bit(element->flagWord, kFlagActive) == on) return;
  SetBit(element->flagWord, kFlagActive, on);
  // The bit is stored before the host is told, so a listener that reads the element back sees the
  // new state. Without a host the change still stands.
  if (PluginHostServices* host = PluginHost::Get())
    host->PluginHost_NotifyElement(element, nullptr, kEventElementActiveChanged);
}

// Selection is bit 0 of the node's flags, a different word from flagWord, whose bit 0 is
// visibility.
bool Element_IsSelected(const Element* element) { return element && Bit(element->flags, 0); }

void Element_SetSelected(Element* element, bool on) {
  if (!element) return;
  SetBit(element->flags, 0, on);
}

// ---------------------------------------------------------------------------
// Owned lists and blocks

Channel* Element_GetChannels(const Element* element) { return IsLightOrFull(element) ? element->channels : nullptr; }
// The earlier list is neither freed nor returned. A caller that replaces it must fetch it first
// with Element_GetChannels, or it is lost.
void Element_SetChannels(Element* element, Channel* channels) {
  if (IsLightOrFull(element)) element->channels = channels;
}

// An element without the channel gives 0, which cannot be told from a channel whose value is 0.
// Use Channel_FindById where the difference matters.
double Element_CurrentChannelValue(const Element* element, std::int32_t id) {
  double v = 0;
  if (Channel* c = Channel_FindById(Element_GetChannels(element), id)) Channel_GetCurrentValue(c, ValueTypeDouble, &v);
  return v;
}

ObjectNode* Element_GetTextureMaps(const Element* element) {
  return IsLightOrFull(element) ? element->textureMaps : nullptr;
}
void Element_SetTextureMaps(Element* element, ObjectNode* maps) {
  if (IsLightOrFull(element)) element->textureMaps = maps;
}

ObjectNode* Element_GetDeformations(const Element* element) {
  return IsLightOrFull(element) ? element->deformations : nullptr;
}
// The owner links are renewed together with the head, so a list moved from another element does
// not keep its former owner.
void Element_SetDeformations(Element* element, ObjectNode* deformations) {
  if (!IsLightOrFull(element)) return;
  element->deformations = deformations;
  MorphSetList_LinkOwners(deformations, element);
}

// A list by itself is not enough: the service must count at least one target in it. Without the
// deformers service the answer is false even when records exist.
bool Element_HasDeformations(const Element* element) {
  if (!IsLightOrFull(element) || !element->deformations) return false;
  DeformersServices* deformers = Deformers::Get();
  return deformers && deformers->Deformation_TargetCount(element->deformations) > 0;
}

// Looks at the model file the element follows, not at the element's own list. An element without a
// model file passes null on, which gives false.
bool Element_HasDeformationsAny(const Element* element) {
  return Element_IsFull(element) && Element_HasDeformations(element->modelFile);
}

SkinData* Element_GetSkin(const Element* element) { return Element_IsFull(element) ? element->skin : nullptr; }
void Element_SetSkin(Element* element, SkinData* skin) {
  if (Element_IsFull(element)) element->skin = skin;
}
bool Element_HasSkin(const Element* element) { return Element_GetSkin(element) != nullptr; }
bool Element_HasAttachment(const Element* element) { return Element_GetPlugInInstance(element) != nullptr; }

DeformerContext* Element_GetDeformerData(const Element* element) {
  return Element_IsFull(element) ? element->deformerData : nullptr;
}
void Element_SetDeformerData(Element* element, DeformerContext* data) {
  if (Element_IsFull(element)) element->deformerData = data;
}
bool Element_HasDeformerData(const Element* element) {
  DeformerContext* data = Element_GetDeformerData(element);
  DeformersServices* deformers = Deformers::Get();
  return data && deformers && deformers->DeformerContextRegionCount(data) > 0;
}

GeometryBuffer* Element_GetDeformedGeometry(const Element* element) {
  return Element_IsFull(element) ? element->deformedGeometry : nullptr;
}
void Element_SetDeformedGeometry(Element* element, GeometryBuffer* buffer) {
  if (Element_IsFull(element)) element->deformedGeometry = buffer;
}
GeometryBuffer* Element_GetRenderGeometryA(const Element* element) {
  return Element_IsFull(element) ? element->renderGeometryA : nullptr;
}
void Element_SetRenderGeometryA(Element* element, GeometryBuffer* buffer) {
  if (Element_IsFull(element)) element->renderGeometryA = buffer;
}
GeometryBuffer* Element_GetRenderGeometryB(const Element* element) {
  return Element_IsFull(element) ? element->renderGeometryB : nullptr;
}
void Element_SetRenderGeometryB(Element* element, GeometryBuffer* buffer) {
  if (Element_IsFull(element)) element->renderGeometryB = buffer;
}

uint32_t Element_GetOptionBits(const Element* element) { return Element_IsFull(element) ? element->transformModes : 0; }
void Element_SetOptionBlock(Element* element, uint32_t transformModes) {
  if (Element_IsFull(element)) element->transformModes = transformModes;
}

int32_t Element_GetRotationMode(const Element* element) { return Element_IsFull(element) ? element->rotationOrder : 0; }
// Mode 14 is reported as Euler order 5 and other values pass unchanged. The stored mode is not
// altered, so Element_GetRotationMode still returns 14.
int16_t Element_GetEulerOrder(const Element* element) {
  const int32_t order = Element_GetRotationMode(element);
  return int16_t(order == 14 ? 5 : order);
}
void Element_SetRotationMode(Element* element, int32_t order) {
  if (Element_IsFull(element)) element->rotationOrder = order;
}

// A stored option counts only while the matching transform mode is 1 or 2. With transformModes
// 0x0031 and displayOptions 3, position mode 1 makes option 1 true, but rotation mode 3 makes
// option 2 false.
bool Element_HasDisplayOption(const Element* element, int option) {
  if (!Element_IsFull(element)) return false;
  const uint32_t positionMode = element->transformModes & 0xF;
  const uint32_t rotationMode = (element->transformModes >> 4) & 0xF;
  if (option == 1) return (positionMode == 1 || positionMode == 2) && Bit(element->displayOptions, 0);
  if (option == 2) return (rotationMode == 1 || rotationMode == 2) && Bit(element->displayOptions, 1);
  return false;
}

// Options 1 and 2 go to bits 0 and 1. The choice is stored whatever the transform modes are, so it
// takes effect later if they come to allow it.
void Element_SetDisplayOption(Element* element, int option, bool on) {
  if (!Element_IsFull(element) || (option != 1 && option != 2)) return;
  SetBit(element->displayOptions, option - 1, on);
}

void Element_GetDeformLinks(const Element* element, Element** modelFile, int32_t* value2, int32_t* value3,
                            int32_t* value4) {
  const bool full = Element_IsFull(element);
  if (modelFile) *modelFile = full ? element->modelFile : nullptr;
  if (value2) *value2 = full ? element->linkValue2 : 0;
  if (value3) *value3 = full ? element->linkValue3 : 0;
  if (value4) *value4 = full ? element->linkValue4 : 0;
}

// A null argument leaves its field as it was. The model file is passed by address for that reason:
// null means no change, while the address of a null pointer clears the link.
void Element_AssignLinkValues(Element* element, Element* const* modelFile, const int32_t* value2,
                              const int32_t* value3, const int32_t* value4) {
  if (!Element_IsFull(element)) return;
  if (modelFile) element->modelFile = *modelFile;
  if (value2) element->linkValue2 = *value2;
  if (value3) element->linkValue3 = *value3;
  if (value4) element->linkValue4 = *value4;
}

ObjectNode* Element_GetLinkedObject(const Element* element) {
  return Element_IsFull(element) ? element->constraints : nullptr;
}
void Element_SetLinkedObject(Element* element, ObjectNode* constraints) {
  if (Element_IsFull(element)) element->constraints = constraints;
}
bool Element_HasConstraints(const Element* element) { return Element_GetLinkedObject(element) != nullptr; }

// ---------------------------------------------------------------------------
// Records

void Element_GetBaseFrame(const Element* element, HierarchyLink* out) {
  if (!out) return;
  if (Element_IsFull(element))
    *out = element->link;
  else
    HierarchyLinkInit(out);
}

void Element_SetBaseFrame(Element* element, const HierarchyLink& link) {
  if (Element_IsFull(element)) element->link = link;
}

void Element_GetPivotRecord(const Element* element, JointConstraint* out) {
  if (!out) return;
  if (Element_IsFull(element))
    *out = element->joint;
  else
    JointConstraintInit(out, 0);
}

void Element_SetPivotRecord(Element* element, const JointConstraint& joint) {
  if (Element_IsFull(element)) element->joint = joint;
}

void Element_CopyMatrixCache(const Element* element, TransformRecord* out) {
  // The record of an element that is not full is reset to its initial state, so the caller's
  // struct holds defined values in either case.
  if (!out) return;
  if (Element_IsFull(element))
    ElementRecordCopy(out, &element->transform);
  else
    ElementMotionRecordInit(out);
}

void Element_SetMatrixCache(Element* element, const TransformRecord& record) {
  if (Element_IsFull(element)) ElementRecordCopy(&element->transform, &record);
}

namespace {

// Matrix n of the record of a full element without skin; else the identity.
void CachedMatrix(const Element* element, int n, Matrix4* out) {
  if (!out) return;
  if (Element_IsFull(element) && !element->skin)
    *out = element->transform.m[n];
  else
    Atlas::MatrixSetIdentity(*out);
}

}  // namespace

// Works on a local copy so that a caller can pass null and still get the answer. True means the
// matrix differs from the identity; false also covers skinned elements and those that are not
// full.
bool Element_GetCachedMatrix0(const Element* element, Matrix4* out) {
  Matrix4 m;
  CachedMatrix(element, 0, &m);
  if (out) *out = m;
  return !Atlas::MatrixIsIdentity(m);
}

void Element_GetCachedMatrix1(const Element* element, Matrix4* out) { CachedMatrix(element, 1, out); }
void Element_GetCachedMatrix2(const Element* element, Matrix4* out) { CachedMatrix(element, 2, out); }
void Element_GetCachedMatrix4(const Element* element, Matrix4* out) { CachedMatrix(element, 4, out); }
void Element_GetWorldMatrix(const Element* element, Matrix4* out) { CachedMatrix(element, kWorldMatrixIndex, out); }
void Element_GetCachedMatrix6(const Element* element, Matrix4* out) { CachedMatrix(element, 6, out); }

// Gives a full matrix, not a point: a translation by the link's loff, post-multiplied by the
// cached world matrix. The order matters because the two do not commute. With loff at zero the
// result is the world matrix itself.
void Element_GetWorldPosition(const Element* element, Matrix4* out) {
  if (!out) return;
  Atlas::MatrixSetIdentity(*out);
  if (!Element_IsFull(element) || element->skin) return;
  Atlas::MatrixTranslate(*out, element->link.loff[0], element->link.loff[1], element->link.loff[2]);
  Atlas::MatrixPostMultiply(*out, element->transform.m[kWorldMatrixIndex]);
}

// ---------------------------------------------------------------------------
// Hierarchy

Element* Element_GetParent(const Element* element) {
  return Element_IsFull(element) ? static_cast<Element*>(ObjectNodeParent(element)) : nullptr;
}

uint32_t Element_GetHierarchyFlags(const Element* element) {
  return Element_IsFull(element) ? ObjectNodeOptionWord(element) : 0;
}

void Element_SetHierarchyFlags(Element* element, uint32_t flags) {
  if (Element_IsFull(element)) ObjectNodeSetOptionWord(element, flags);
}

// Bits in taken come from the preferred word and the rest from the element. With own flags 1100,
// preferred 0011 and taken 0110 in binary, 1000 and 0010 combine to 1010. Without a shell the
// taken bits are cleared.
uint32_t Element_HierarchyFlagsWithPreferred(const Element* element, uint32_t taken) {
  ShellServices* shell = Shell::Get();
  const uint32_t preferred = shell ? shell->NewGroupDefaults().hierarchyWord : 0;
  return (Element_GetHierarchyFlags(element) & ~taken) | (preferred & taken);
}

ObjectNode* Element_GetAttachment(const Element* element, int32_t key) {
  return Element_IsFull(element) ? static_cast<ObjectNode*>(ObjectNodeFindAttachment(element, key)) : nullptr;
}

// The element's own mark and an ancestor's mark are different bits: kHierMarkBranch covers what
// lies below its holder and not the holder itself. Elements that are not full have no parent here,
// so their own mark, bit 1 of the selection word, decides alone.
bool Element_InMarkedBranch(const Element* element) {
  if (!element) return false;
  const bool ownMark = Element_IsFull(element) ? Bit(Element_GetHierarchyFlags(element), kHierMarkSelf)
                                               : Bit(element->flags, 1);
  if (ownMark) return true;
  int steps = 0;
  for (const Element* p = Element_GetParent(element); p && steps < kMaxAncestorSteps; p = Element_GetParent(p), ++steps)
    if (Bit(Element_GetHierarchyFlags(p), kHierMarkBranch)) return true;
  return false;
}

// The branch mark alone is not enough; a marked element with no descendants has nothing folded and
// gives false.
bool Element_ShowsFoldedChildren(const Element* element) {
  return Element_IsFull(element) && Bit(Element_GetHierarchyFlags(element), kHierMarkBranch) &&
         ObjectNodeDescendantCount(element) > 0;
}

// Climbs while the chain of kHierDeformFromAncestor bits is unbroken, starting with the element's
// own, and returns the nearest ancestor whose deformer context has regions.
Element* Element_FindDeformingAncestor(const Element* element) {
  if (!Bit(Element_GetHierarchyFlags(element), kHierDeformFromAncestor)) return nullptr;
  DeformersServices* deformers = Deformers::Get();
  int steps = 0;
  for (Element* p = Element_GetParent(element); p && steps < kMaxAncestorSteps; p = Element_GetParent(p), ++steps) {
    if (Element_IsFull(p) && p->deformerData && deformers && deformers->DeformerContextRegionCount(p->deformerData) != 0)
      return p;
    // Tested after the deformer check, so the deforming ancestor does not need the bit itself. If
    // a parent has the bit and a grandparent has regions but no bit, the grandparent is returned;
    // if the parent lacks both, the search ends with null.
    if (!Bit(Element_GetHierarchyFlags(p), kHierDeformFromAncestor)) break;
  }
  return nullptr;
}

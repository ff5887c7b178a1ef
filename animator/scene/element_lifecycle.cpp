/*
 * Routes the creation, copying, updating, deletion and visibility of elements by the kind in their
 * node header. Creating, copying and freeing go through one table of routines filled by
 * registration, while updating and visibility are switches that ask the services directly. A
 * kind's routines have to be registered before its elements can be made or deleted. When a plug-in
 * host is present it hears of creations and copies after the work, and of deletions before it,
 * while the record can still be read.
 */
#include "animator/scene/element_lifecycle.h"

#include <array>
#include <stdexcept>
#include <string>

#include "animator/scene/elements_services.h"
#include "animator/scene/plugin_host_services.h"
#include "animator/scene/rigging_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_deleted_notice.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_find.h"
#include "animator/scene/group_element.h"
#include "animator/scene/transform_access.h"
#include "base/fw_string.h"
#include "base/string_lists.h"

using namespace Atlas;

namespace {

// The table is built on first use, so registration works even from another file's static
// initialisers. Its 31 slots cover kinds 0 to 30; a kind above 30 needs both this size and the
// bound in IsElementKind raised.
std::array<ElementKindRoutines*, 31>& KindTable() {
  static std::array<ElementKindRoutines*, 31> table{};
  return table;
}

// This test guards every index into the table. The range is checked first, then storage class 0
// rejects the unused codes within it, such as 2.
bool IsElementKind(int32_t kind) { return kind >= 0 && kind <= 30 && ElementKind_StorageClass(kind) != 0; }

// A null element sends nothing, so a creation that made no element stays silent.
void Notify(Element* element, Element* second, int32_t event) {
  if (!element) return;
  if (PluginHostServices* host = PluginHost::Get()) host->PluginHost_NotifyElement(element, second, event);
}

// An exception from Create leaves before the notice, so plug-ins hear only of finished elements.
Element* CreateThroughTable(int32_t kind, const FWString* name) {
  Element* element = nullptr;
  if (IsElementKind(kind))
    if (ElementKindRoutines* routines = KindTable()[kind]) element = routines->Create(name);
  Notify(element, nullptr, kEventElementCreated);
  return element;
}

}  // namespace

// An invalid kind is ignored. The table keeps the bare pointer and never deletes it, so the
// routines must outlive their registration.
void Element_SetKindRoutines(int32_t kind, ElementKindRoutines* routines) {
  if (IsElementKind(kind)) KindTable()[kind] = routines;
}

ElementKindRoutines* Element_KindRoutines(int32_t kind) { return IsElementKind(kind) ? KindTable()[kind] : nullptr; }

// When the answer is false, out is left untouched. The number comes from the present count, so it
// does not guarantee a unique name.
bool Element_DefaultName(int32_t kind, FWString& out) {
  int16_t list = kKindNameList;
  int16_t item = 0;
  int32_t count = -1;  // no number
  switch (kind) {
    case kKindCamera: item = 1; count = Element_CountOfKind(kKindCamera); break;
    // Lights and lighting stages share one text and one count: with two lights and one stage, the
    // next of either kind gets number 4.
    case kKindLight:
    case kKindLightingStage:
      item = 2;
      count = Element_CountOfKind(kKindLight) + Element_CountOfKind(kKindLightingStage);
      break;
    // The count stays -1 here, so a group gets the plain text without a number.
    case kKindGroup: list = kSceneNameList; item = 7; break;
    case kKindEffector: item = 4; count = Element_CountOfKind(kKindEffector); break;
    case kKindSound: item = 7; count = Element_CountOfKind(kKindSound); break;
    case kKindSmoke: item = 5; count = Element_CountOfKind(kKindSmoke); break;
    case kKindIKHandle: item = 21; count = Element_CountOfKind(kKindIKHandle); break;
    case kKindForce: item = 22; count = Element_CountOfKind(kKindForce); break;
    default: return false;
  }
  if (count >= 0)
    Element_NumberedName(list, item, count + 1, out);
  else
    GetIndStringToFWString(out, list, item);
  return true;
}

// No space is put before an appended number: with 3, "Smoke ^0" becomes "Smoke 3", but "Smoke"
// becomes "Smoke3".
void Element_NumberedName(int16_t list, int16_t item, int32_t number, FWString& out) {
  GetIndStringToFWString(out, list, item);
  FWStr<15> digits;
  digits.SetNumber(number);
  // A name with a "^0" placeholder takes the number there, others at the end.
  if (!out.SubstituteParam(digits, 0)) out += digits;
}

// The name is worked out before the record exists, so the new element is not in the count. Kinds
// without a default name are passed null.
Element* Element_Create(int32_t kind) {
  FWDynamicString name;
  const bool named = Element_DefaultName(kind, name);
  return CreateThroughTable(kind, named ? &name : nullptr);
}

Element* Element_CreateNamed(int32_t kind, const FWString& name) {
  return CreateThroughTable(kind, kind == kKindModelFile ? nullptr : &name);
}

// The routine is chosen by the source's kind alone; the target's kind is not checked, so the
// caller must pass a matching pair.
void Element_Copy(const Element* source, Element* target) {
  if (!source || !target) return;
  const int32_t kind = ObjectNodeKind(source);
  if (!IsElementKind(kind)) return;
  // Settings of model files are not copied, yet the plug-ins are still told.
  if (kind != kKindModelFile)
    if (ElementKindRoutines* routines = KindTable()[kind]) routines->Copy(source, target);
  // The plug-ins see the copy as the object and its source as the second.
  Notify(target, const_cast<Element*>(source), kEventElementCopied);
}

void Element_Update(Element* element) {
  if (!element) return;
  switch (ObjectNodeKind(element)) {
    case kKindCamera:
      if (ElementsServices* elements = Elements::Get()) elements->CameraUpdate(element);
      break;
    case kKindLight:
      if (ElementsServices* elements = Elements::Get()) elements->LightUpdateMatrix(element);
      break;
    case kKindGroup:
      Group_UpdateTransform(element);
      break;
    case kKindEffector:
      Element_RefreshLocalMatrix(element);
      break;
    case kKindSmoke:
    case kKindLightingStage:
    case kKindForce:
      if (RiggingServices* rigging = Rigging::Get()) rigging->ForceRecordApply(element);
      break;
    case kKindIKHandle:
      if (RiggingServices* rigging = Rigging::Get()) rigging->IKHandleUpdate(element);
      break;
    // Model files, sounds, worlds and materials have nothing to recompute here.
    default:
      break;
  }
}

void Element_Delete(Element* element) {
  if (!element) return;
  const int32_t kind = ObjectNodeKind(element);
  if (!IsElementKind(kind)) return;
  ElementKindRoutines* routines = KindTable()[kind];
  // Thrown before any notice goes out, so the element is still whole and nobody has been told of
  // its deletion.
  if (!routines) throw std::logic_error("no routines registered for element kind " + std::to_string(kind));
  Notify(element, nullptr, kEventElementDeleting);
  // Follows the plug-in notice, so changes queued in answer to it are dropped too, and precedes
  // Free, after which a queued reference would point at a freed record.
  Element_ForgetPending(element);
  ElementDeleted_Tell(element);
  routines->Free(element);
}

bool Element_IsShown(const Element* element) {
  if (!element) return false;
  const bool visible = Element_IsVisible(element);
  switch (ObjectNodeKind(element)) {
    case kKindCamera:
    case kKindEffector:
    case kKindSmoke:
    case kKindForce:
    case kKindIKHandle:
      return visible;
    case kKindLight: {
      if (!visible) return false;
      ElementsServices* elements = Elements::Get();
      // A light can take its attributes from another one, and then both must be visible. Without a
      // source or the service, its own flag decides.
      const Element* source = elements ? elements->LightGetAttributeSource(const_cast<Element*>(element), 0) : element;
      return Element_IsVisible(source ? source : element);
    }
    case kKindLightingStage: {
      if (!visible) return false;
      ElementsServices* elements = Elements::Get();
      const Element* light = elements ? elements->LightingStageGetLinkedLight(const_cast<Element*>(element), 0) : nullptr;
      // A stage without a linked light is not shown, however its own flag stands.
      return light && Element_IsVisible(light);
    }
    case kKindGroup:
      // The visible flag read above plays no part for groups; their own test decides.
      return Group_IsShownSelf(element);
    default:
      return false;
  }
}

void Element_ForgetPending(Element* element) {
  if (!element) return;
  ElementFind_Forget(element);
  ChangeQueue_ForgetObject(element);
  DirtyChannels_ForgetElement(element);
}

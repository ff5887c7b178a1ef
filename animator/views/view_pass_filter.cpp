/*
 * Decides which scene elements a view pass takes, combining the view-options word with facts about
 * the element itself. The tests narrow in steps: the options bit first, then the conditions of the
 * kind, then the exclusion of the camera or light being looked through. Nothing is stored here, so
 * an answer follows the element, the word and the current view element at the moment of the call.
 */
#include "animator/views/view_pass_filter.h"

#include "animator/elements/records/light_record.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/rigging_services.h"
#include "animator/views/view_element.h"

namespace {

// The options bit governing a kind, -1 for kinds always shown.
int OptionBitOfKind(int kind) {
  switch (kind) {
    case kKindCamera: return 0;
    case kKindLight:
    case kKindLightingStage: return 1;
    case kKindGroup: return 2;
    case kKindEffector: return 3;
    case kKindSmoke: return 4;
    case kKindIKHandle: return 5;
    case kKindForce: return 6;
    default: return -1;
  }
}

}  // namespace

bool ElementShownInView(const Element* element, std::int32_t options) {
  if (!element) return false;
  const int bit = OptionBitOfKind(element->kind);
  // The cast makes the shift unsigned, and the shift binds tighter than the mask. With options 5 a
  // light (bit 1) gives 0 and a group (bit 2) gives 1.
  return bit < 0 || (static_cast<std::uint32_t>(options) >> bit & 1u) != 0;
}

namespace {

bool IsLookedThrough(const Element* element, std::int32_t windowKind) {
  const bool looksThrough = element->kind == kKindCamera || element->kind == kKindLight;
  return looksThrough && windowKind == 4 && element == GetViewElement();
}

// The kind tests but the one of the element looked through.
bool KindTakes(const Element* element, std::int32_t options) {
  // A kind without a bit passes ElementShownInView but is refused here, so the passes that use
  // this test take governed kinds only.
  if (OptionBitOfKind(element->kind) < 0 || !ElementShownInView(element, options)) return false;
  if (element->kind == kKindGroup) return Group_GetModel(element) != nullptr;
  if (element->kind == kKindLight) return LightHasShape(element);
  if (element->kind == kKindIKHandle) {
    RiggingServices* rigging = Rigging::Get();
    return rigging && rigging->IKHandleIsActive(const_cast<Element*>(element));
  }
  return true;
}

}  // namespace

bool LightHasShape(const Element* light) {
  // Camera-mounted and ambient lights have no place in the scene to show.
  const LightElement* l = Light_Record(light);
  return l && l->type != kLightCamera && l->type != kLightAmbient;
}

bool ElementKindTaken(const Element* element, std::int32_t windowKind, std::int32_t options) {
  return element && KindTakes(element, options) && !IsLookedThrough(element, windowKind);
}

bool ElementIconDrawn(const Element* element, std::int32_t windowKind, std::int32_t options) {
  // The null test has to stay first, as the tests after it read the element.
  if (!element || !element->primitive || !Element_IsVisible(element) || !KindTakes(element, options)) return false;
  return !IsLookedThrough(element, windowKind) || IsViewElementPhotonLight(element->kind, element);
}

bool ElementIsRenderable(const Element* element) {
  return element && (element->flagWord >> kFlagActive & 1u) != 0;
}

#include "animator/views/view_pass_filter.h"

#include "animator/dynamics/rigid_body_step_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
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
  return bit < 0 || (static_cast<std::uint32_t>(options) >> bit & 1u) != 0;
}

bool ElementIconDrawn(const Element* element, std::int32_t windowKind, std::int32_t options) {
  if (!element || !element->primitive || OptionBitOfKind(element->kind) < 0) return false;
  if (!Element_IsVisible(element) || !ElementShownInView(element, options)) return false;
  const bool looksThrough = element->kind == kKindCamera || element->kind == kKindLight;
  return !(looksThrough && windowKind == 4 && element == GetViewElement() &&
           !IsViewElementPhotonLight(element->kind, element));
}

namespace {
bool gPreviewFilter = false;
}  // namespace

void SetPreviewFilter(bool on) { gPreviewFilter = on; }
bool PreviewFilterOn() { return gPreviewFilter; }

bool ElementPassesPreviewFilter(const Element* element) {
  if (!gPreviewFilter) return true;
  RigidBodyStepServices* bodies = RigidBodySteps::Get();
  return bodies && bodies->BulletSessionHasElement(element);
}

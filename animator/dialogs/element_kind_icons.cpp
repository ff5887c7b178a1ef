/*
 * Turns an element into an icon id with one switch on its kind; a group is the single case that
 * needs a second test, and a null element gets the same 0 as an unlisted kind.
 */
#include "animator/dialogs/element_kind_icons.h"

#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"

std::int32_t ElementKindIconId(const Element* e) {
  if (!e) return 0;
  switch (e->kind) {
    case kKindCamera: return 500;
    case kKindModelFile: return 580;
    case kKindLight: return 510;
    case kKindGroup: return Element_HasSkin(e) ? 930 : 530;
    case kKindEffector: return 520;
    case kKindSound: return 540;
    case kKindSmoke: return 550;
    case kKindWorld: return 560;
    case kKindMaterial: return 570;
    case kKindIKHandle: return 910;
    case kKindLightingStage: return 920;
    case kKindForce: return 555;
    default: return 0;
  }
}

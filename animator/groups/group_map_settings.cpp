/*
 * Answers what the map code asks about a map's owner by reading the group or camera record afresh
 * on each call, through one shared object placed in the MapOwners slot.
 */
#include "animator/groups/group_map_settings.h"

#include "animator/elements/records/camera_record.h"
#include "animator/materials/maps/map_owner_settings.h"
#include "animator/scene/element_access.h"
#include "animator/scene/group_element.h"

namespace {

constexpr std::uint32_t kCameraTextureDisplay = 1u << 5;

class GroupMapSettings final : public MapOwnerServices {
 public:
  // The map setting word and the map reference name fields no group record
  // carries yet: they keep their defaults.
  MapOwnerSettings Group_GetMapSettings(const Element* owner) override {
    // An owner that is neither a group nor a camera gets these defaults unchanged.
    MapOwnerSettings settings;
    if (const GroupElement* g = Group_Record(owner)) {
      settings.ownCoordinates = g->coordinateList != 0;
      // A group that names itself as its source is no instance.
      settings.instance = g->instanceSource && g->instanceSource != g;
      settings.displaySetting = g->displayParameterOn != 0;
      settings.visible = Element_IsVisible(owner);
    } else if (const CameraElement* c = Camera_Record(owner)) {
      settings.cameraFlag5 = (c->cameraFlags & kCameraTextureDisplay) != 0;
      settings.visible = Element_IsVisible(owner);
    }
    return settings;
  }
};

}  // namespace

void GroupMapSettings_Install() {
  // Static because the slot keeps its address after this function returns.
  static GroupMapSettings settings;
  MapOwners::Install(&settings);
}

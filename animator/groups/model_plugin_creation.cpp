/*
 * Builds a plug-in group in stages and undoes them together: an empty group, an instance made for
 * it, then the plug-in's start, channels and settings. StartModelPlugInGroup takes over both
 * objects, and a failure in it deletes the group and frees the instance, so its callers must not
 * touch either after a false.
 */
#include "animator/groups/model_plugin_creation.h"

#include "animator/groups/group_count_callbacks.h"
#include "animator/groups/model_plugin_attachment.h"
#include "animator/groups/model_plugin_channels.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_instance_calls.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/group_element.h"
#include "base/fw_string.h"

namespace {

constexpr int kNameList = 30009, kNameItem = 8;
constexpr std::uint32_t kSetModelDue = 1u << 2;

void NameAfterLibrary(Element* group, const PlugInInstance* instance) {
  FWStr<255> name;
  name.SetFromStringList(kNameList, kNameItem);
  FWStr<255> leaf;
  instance->location.GetLeaf(leaf);
  name.SubstituteParam(leaf, 0);
  Element_SetName(group, name);
}

}  // namespace

bool StartModelPlugInGroup(Element* group, PlugInInstance* instance) {
  GroupElement* g = Group_Record(group);
  bool initialised = false;
  // The plug-in gets 'FINI' for its 'INIT' whichever later step failed.
  auto fail = [&] {
    // Cleared before the deletion, so the group goes without naming an instance that is freed
    // separately below.
    if (g) g->plugIn = nullptr;
    if (group) Element_Delete(group);
    if (instance) {
      PlugInListRemove(instance);
      PlugInInstanceFree(instance, initialised);
    }
    return false;
  };
  if (!g || !instance) return fail();
  bool started = false;
  try {
    initialised = PlugInCallInit(instance);
    if (initialised) {
      CountCallbackScope callback(CountVisibleGroupsBelow);
      PlugInApplyInfoFlags(instance);
      // A false from the interface call ends the creation like any other failure, so the new group
      // disappears with it.
      if (DeclareModelPlugInChannels(group, instance) && PlugInCallInterface(instance)) {
        PlugInApplyInfoFlags(instance);
        // Settling finds the instance through the group, so the attachment has to come first.
        AttachModelPlugIn(group, instance);
        started = PlugInCallUpdateChannels(instance);
        if (started) SettleModelPlugInChannels(group);
      }
    }
  } catch (...) {
    // The cleanup runs before the exception goes on, so the caller is left with nothing to free.
    fail();
    throw;
  }
  if (!started) return fail();
  instance->stateFlags |= kSetModelDue;
  NameAfterLibrary(group, instance);
  return true;
}

Element* CreateModelPlugInGroupFrom(PlugInGallery& gallery, std::int32_t galleryIndex) {
  Element* group = Element_Create(kKindGroup);
  if (!group) return nullptr;
  PlugInInstance* instance = nullptr;
  try {
    instance = PlugInInstanceCreate(gallery, galleryIndex, PlugInHostCallbackModel, group);
  } catch (...) {
    // An exception while the instance is made is treated like a null result: the group is deleted
    // and the caller gets null.
    instance = nullptr;
  }
  if (!instance) {
    Element_Delete(group);
    return nullptr;
  }
  return StartModelPlugInGroup(group, instance) ? group : nullptr;
}

Element* CreateModelPlugInGroup(std::int32_t galleryIndex) {
  PlugInGallery* gallery = PlugInGetGallery(PlugInGalleryId::kModel);
  return gallery ? CreateModelPlugInGroupFrom(*gallery, galleryIndex) : nullptr;
}

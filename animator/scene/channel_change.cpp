/*
 * Turns a change to an element's channel into the refresh work it calls for. ChannelChange_Notify
 * picks a handler by node kind; the handler sorts the channel by id or group and posts change
 * messages for the idle handler, while calls to deformers, plug-ins and other services run at
 * once. Id tests mostly come before group tests, and the first match wins. The material and model
 * file handlers ignore a null channel; camera, light, stage, IK handle, group, world and effector
 * treat it as a general change. Service slots may be empty, so each is tested before use.
 */
#include "animator/scene/channel_change.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/materials_services.h"
#include "animator/scene/plugin_host_services.h"
#include "animator/scene/rigging_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_geometry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/camera_view_sync_services.h"
#include "animator/scene/views_services.h"

using namespace Atlas;

namespace {

// Window kind of the camera view; dialog ids the notifiers refresh.
constexpr intptr_t kCameraWindow = 4;
constexpr intptr_t kDialogMaps = 404;
constexpr intptr_t kDialogSmokeForce = 409;
constexpr intptr_t kDialogDeform = 413;
constexpr intptr_t kDialogIKHandle = 415;

// This form applies the code's default mask; the next one is for callers that choose the mask
// themselves.
void Post(int32_t code, intptr_t object = 0) { Element_PostChange(code, ChangeNumber(object)); }
void Post(int32_t code, intptr_t object, uint32_t mask) { Element_PostChange(code, ChangeNumber(object), mask); }
void PostElement(int32_t code, Element* element, uint32_t mask) { Element_PostChange(code, element, mask); }

// Null reads as id 0, which lets several handlers treat a null channel and id 0 alike.
int32_t IdOf(Channel* channel) {
  return channel ? channel->id : 0;
}

// Null reads as group 0, which matches none of the group tests below.
int16_t GroupOf(Channel* channel) {
  return channel ? channel->group : 0;
}

bool IsOneOf(int32_t id, std::initializer_list<int32_t> ids) {
  for (int32_t candidate : ids)
    if (id == candidate) return true;
  return false;
}

// The element the camera view looks through.
bool IsViewElement(const Element* element) {
  // With no views service installed nothing counts as the view element, so the camera projection
  // messages are skipped.
  ViewsServices* views = Views::Get();
  return views && views->GetViewElement() == element;
}

bool AnyLightOfType(int32_t type) {
  ElementsServices* elements = Elements::Get();
  if (!elements) return false;
  for (Element* light = Element_FirstOfKind(kKindLight); light; light = Element_NextOfKind(light))
    if (elements->LightGetType(light) == type) return true;
  return false;
}

void MarkPlugInChannel(Element* element, int32_t n) {
  if (GroupsServices* groups = Groups::Get()) groups->MarkPlugInChannelChanged(element, n);
}

void UpdateDeformed(Element* element) {
  if (DeformersServices* deformers = Deformers::Get()) deformers->UpdateDeformedElement(element);
}

void RefreshDeformedGeometry(Element* element) {
  if (DeformersServices* deformers = Deformers::Get()) deformers->Element_RefreshDeformedGeometry(element);
}

void ReloadBoneChannels(Element* element) {
  DeformersServices* deformers = Deformers::Get();
  // Elements without deformer data are passed over, so the group and effector handlers can call
  // this without checking first.
  if (deformers && Element_GetDeformerData(element)) deformers->DeformersLoadChannels(Element_GetDeformerData(element));
}

void RefreshGeometry(Element* element) {
  Element_RefreshGeometry(element);
}

// A camera or light moved: bounds, the camera view when it looks through
// it, the views; spot lights (type 1) light differently from there.
void PostCameraMoved(Element* camera) {
  Post(kChangeSceneBounds);
  if (IsViewElement(camera)) Post(kChangeCameraProjection, kCameraWindow);
  Post(kChangeRedrawViews);
  if (AnyLightOfType(1)) Post(kChangeLights);
}

void PostLightMoved(Element* light) {
  Post(kChangeSceneBounds);
  Post(kChangeLights);
  if (IsViewElement(light)) Post(kChangeCameraProjection, kCameraWindow);
  Post(kChangeRedrawViews);
  // The explicit mask sets the low eight bits and clears bits 8 to 11, the reverse of this code's
  // default, 0x7fffff00. The stage handler posts the same message with the default.
  Post(kChangeRebuildDialogs, kCameraWindow, 0x7ffff0ff);
}

// Shared by cameras, lights and stages. An id left out, such as 1020, falls through to the later
// branches and may post nothing.
constexpr std::initializer_list<int32_t> kMoveIds = {1010, 1030, 1040, 1050, 1100, 1110, 1240, 1250, 1260};

}  // namespace

void ChannelChange_Camera(Element* camera, Channel* channel) {
  const int32_t id = IdOf(channel);
  // Only a null channel counts as a general change here; a real channel with id 0 goes on to the
  // group test, unlike in the light and stage handlers.
  if (!channel) {
    Post(kChangeSceneBounds);
    Post(kChangeRedrawViews);
    if (IsViewElement(camera)) Post(kChangeCameraProjection, kCameraWindow);
    if (AnyLightOfType(1)) Post(kChangeLights);
  } else if (id == 1000) {
    Post(kChangeSceneBounds);
    Post(kChangeRedrawViews);
  } else if (IsOneOf(id, kMoveIds)) {
    PostCameraMoved(camera);
  } else if (id == 2000) {
    if (IsViewElement(camera)) {
      // The projection is taken again at once, before the message about it is queued. A camera
      // that is not the view element only causes the redraw below.
      if (CameraViewSyncServices* sync = CameraViewSync::Get()) sync->CameraView_ResetProjection();
      Post(kChangeCameraProjection, kCameraWindow);
    }
    Post(kChangeRedrawViews);
  } else if (GroupOf(channel) == 100) {
    if (ElementsServices* elements = Elements::Get()) elements->Camera_Group100ChannelHandler(camera, channel);
    Post(kChangeRefreshDialog, kDialogMaps);
  }
}

void ChannelChange_Light(Element* light, Channel* channel) {
  const int32_t id = IdOf(channel);
  ElementsServices* elements = Elements::Get();
  if (!channel || id == 0 || IsOneOf(id, kMoveIds)) {
    PostLightMoved(light);
  } else if (id == 1000) {
    Post(kChangeSceneBounds);
    Post(kChangeLights);
    Post(kChangeRedrawViews);
  } else if (IsOneOf(id, {2000, 2010, 2030, 5040, 5050})) {
    Post(kChangeLights);
    if (IsViewElement(light)) Post(kChangeCameraProjection, kCameraWindow);
    Post(kChangeRedrawViews);
  } else if (IsOneOf(id, {2080, 2090, 2130, 2140, 2170, 2250, 2260})) {
    Post(kChangeRedrawViews);
  } else if (IsOneOf(id, {2020, 5180, 5400})) {
    // kChangeLights goes out only while the range is on. The redraw is posted either way, and a
    // repeat of a waiting message is dropped.
    if (elements && elements->LightRangeOn(light)) {
      Post(kChangeLights);
      Post(kChangeRedrawViews);
    }
    Post(kChangeRedrawViews);
  } else if (IsOneOf(id, {2040, 2050})) {
    Post(kChangeLights);
    Post(kChangeRedrawViews);
  } else if (IsOneOf(id, {4010, 4020})) {
    Post(kChangeRedrawViews);
    if (IsViewElement(light)) Post(kChangeCameraProjection, kCameraWindow);
  } else if (IsOneOf(id, {5460, 5470})) {
    // For an unselected light or another type these ids post nothing, and the group tests below
    // are not reached.
    if (Element_IsSelected(light) && elements && elements->LightGetType(light) == 2) {
      Post(kChangeLights);
      Post(kChangeRedrawViews);
    }
  } else if (IsOneOf(id, {2060, 2070, 2100, 2110, 2120, 2150, 4000}) || (id >= 2180 && id <= 2230) ||
             (id >= 4030 && id <= 4080)) {
    // Values the views do not show.
  } else if (GroupOf(channel) == 10) {
    // The redraw names the camera window instead of 0. Since the object differs, it does not merge
    // with a waiting general redraw.
    Post(kChangeRedrawViews, kCameraWindow);
  } else if (GroupOf(channel) == 100) {
    if (elements) elements->Light_Group100ChannelHandler(light, channel);
    Post(kChangeRefreshDialog, kDialogMaps);
  }
}

void ChannelChange_Stage(Element* stage, Channel* channel) {
  const int32_t id = IdOf(channel);
  if (!channel || id == 0 || IsOneOf(id, kMoveIds)) {
    Post(kChangeSceneBounds);
    Post(kChangeLights);
    if (IsViewElement(stage)) Post(kChangeCameraProjection, kCameraWindow);
    Post(kChangeRedrawViews);
    Post(kChangeRebuildDialogs, kCameraWindow);
  } else if (id == 1000) {
    Post(kChangeSceneBounds);
    Post(kChangeLights);
    Post(kChangeRedrawViews);
  } else if (IsOneOf(id, {2000, 2010, 2020})) {
    Post(kChangeLights);
    Post(kChangeRedrawViews);
  } else if (IsOneOf(id, {4010, 4020})) {
    Post(kChangeRedrawViews);
    if (IsViewElement(stage)) Post(kChangeCameraProjection, kCameraWindow);
  }
}

void ChannelChange_IKHandle(Element* handle, Channel* channel) {
  const int32_t id = IdOf(channel);
  RiggingServices* rigging = Rigging::Get();
  // Id 1000 returns early so that the rigging call below is not made for it.
  if (channel && id == 1000) {
    Post(kChangeSceneBounds);
    Post(kChangeRedrawViews);
    return;
  }
  // False for a null channel, because id 0 is not in this list. So 1010 also refreshes the IK
  // handle dialog, while 1020 or null only updates the handle, bounds and views.
  const bool position = IsOneOf(id, {1010, 1030, 1040, 1050});
  if (!channel || position ||
      IsOneOf(id, {0, 1020, 1060, 1070, 1080, 1120, 1130, 1140, 1200, 1210, 1220, 2000, 2010, 2020, 2030})) {
    if (rigging) rigging->IKHandleToggleFollow(handle);
    Post(kChangeSceneBounds);
    Post(kChangeRedrawViews);
    if (position) Post(kChangeRefreshDialog, kDialogIKHandle);
  }
}

void ChannelChange_Group(Element* group, Channel* channel) {
  const int32_t id = IdOf(channel);
  const int16_t number = GroupOf(channel);
  if (!channel || id == 0) {
    Post(kChangeSceneBounds);
    Post(kChangeRedrawViews);
  } else if (id == 1000) {
    Post(kChangeSceneBounds);
    Post(kChangeRedrawViews);
    MarkPlugInChannel(group, 4);
  } else if ((id >= 1010 && id <= 1080) || IsOneOf(id, {1120, 1130, 1140, 1200, 1210, 1220})) {
    Post(kChangeSceneBounds);
    Post(kChangeRedrawViews);
    // Ids are tested before groups, so a channel with id 1030 lands here whatever its group number
    // is. The range takes in every id from 1010 to 1080, not just those in kMoveIds.
    UpdateDeformed(group);
    MarkPlugInChannel(group, 4);
  } else if (number == 2) {
    ChannelChange_MaterialGroup(group, channel);
    if (MaterialsServices* materials = Materials::Get()) materials->Group_RefreshInstanceFromMaster(group);
  } else if (number == 10) {
    Post(kChangeSceneBounds);
    Post(kChangeRedrawViews);
    // The deformer data is reloaded from its channels first, so that the geometry refresh and the
    // deformation update after it find the new values there.
    ReloadBoneChannels(group);
    RefreshGeometry(group);
    UpdateDeformed(group);
    MarkPlugInChannel(group, 1);
  } else if (number == 11) {
    Post(kChangeSceneBounds);
    Post(kChangeRedrawViews);
    UpdateDeformed(group);
    // A group without a plug-in instance skips the load but is still marked as changed.
    PluginHostServices* host = PluginHost::Get();
    if (host)
      if (PlugInInstance* instance = Element_GetPlugInInstance(group)) host->PlugInLoadChannels(instance);
    MarkPlugInChannel(group, 1);
  } else if (number == 12) {
    // Runs at once, so the geometry has been refreshed before the idle handler takes the messages
    // queued below.
    RefreshDeformedGeometry(group);
    Post(kChangeSceneBounds);
    Post(kChangeRedrawViews);
    PostElement(kChangeDeformation, group, 0x5fffffff);
    Post(kChangeRefreshDialogItems, kDialogDeform);
    Post(kChangeRebuildDialogs, kDialogDeform);
  } else if (number == 100) {
    Post(kChangeRefreshDialog, kDialogMaps);
    if (Group_HasExtraChannels(group)) Post(kChangeRedrawViews);
  }
}

// Serves both group and material elements. The listed ids also redraw the views; any other id
// still rebuilds the dialogs and marks the plug-in channel.
void ChannelChange_MaterialGroup(Element* element, Channel* channel) {
  if (IsOneOf(IdOf(channel), {2010, 2030, 2040, 2070, 2090, 2100, 2150, 2160, 2170, 2210, 2230, 2250, 2270, 2310, 2390,
                              2400, 2410}))
    Post(kChangeRedrawViews);
  // One message carries one kind code, so three are needed; they differ in object and do not merge
  // as duplicates.
  Post(kChangeRebuildDialogs, kKindGroup, 0x7fffff00);
  Post(kChangeRebuildDialogs, kKindMaterial, 0x7fffff00);
  Post(kChangeRebuildDialogs, kKindModelFile, 0x7fffff00);
  MarkPlugInChannel(element, 6);
}

void ChannelChange_Material(Element* material, Channel* channel) {
  const int16_t number = GroupOf(channel);
  if (number == 2)
    ChannelChange_MaterialGroup(material, channel);
  else if (number == 100)
    Post(kChangeRefreshDialog, kDialogMaps);
}

void ChannelChange_World(Element* /*world*/, Channel* channel) {
  const int32_t id = IdOf(channel);
  if (!channel || IsOneOf(id, {0, 1010, 1030, 1040, 1050, 1120, 1130, 1140, 1200, 1210, 1220})) {
    Post(kChangeSceneBounds);
    Post(kChangeRedrawViews);
  } else if (id >= 2000 && id <= 2100 && id % 10 == 0) {
    // Reached for 2000, 2010 and so on up to 2100; an id such as 2055 fails the remainder test and
    // posts nothing.
    Post(kChangeRebuildDialogs, kKindWorld);
  }
}

void ChannelChange_ModelFile(Element* modelFile, Channel* channel) {
  if (!channel || GroupOf(channel) != 12) return;
  // The groups loaded from the model file follow its deformation.
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e))
    if (ObjectNodeKind(e) == kKindGroup && e->modelFile == modelFile) RefreshDeformedGeometry(e);
  // Posted once after the loop, however many groups were refreshed. The deformation message below
  // names the model file, not those groups.
  Post(kChangeSceneBounds);
  Post(kChangeRedrawViews);
  PostElement(kChangeDeformation, modelFile, 0x5fffffff);
  Post(kChangeRefreshDialogItems, kDialogDeform);
  Post(kChangeRebuildDialogs, kDialogDeform);
}

// No branch may return early: the parent's plug-in channel is marked at the end for every change,
// even one that matches no branch.
void ChannelChange_Effector(Element* effector, Channel* channel) {
  const int32_t id = IdOf(channel);
  const int16_t number = GroupOf(channel);
  ElementsServices* elements = Elements::Get();
  KindDisplayData& data = effector->kindData;
  if (!channel || id == 0 || (id >= 1010 && id <= 1080) || IsOneOf(id, {1120, 1130, 1140, 1200, 1210, 1220})) {
    Post(kChangeSceneBounds);
    Post(kChangeRedrawViews);
    // The effector's deformation is updated before the geometry of the elements it affects is
    // refreshed.
    if (DeformersServices* deformers = Deformers::Get()) deformers->Effector_UpdateDeformation(effector);
    if (elements) {
      for (Element* affected : elements->Effector_AffectedElements(effector)) {
        RefreshGeometry(affected);
        MarkPlugInChannel(affected, 1);
      }
    }
  } else if (id == 1000) {
    Post(kChangeSceneBounds);
    Post(kChangeRedrawViews);
  } else if (id == 2010) {
    double length = 0.0;
    Channel_GetCurrentValue(channel, ValueTypeDouble, &length);
    if (length != data.storedLength) {
      // A negative stored length means none has been recorded yet. From -1, a length of 40 is only
      // stored; a later change to 50 rescales the children from 40 to 50. An equal length does
      // nothing, so a repeated notification has no effect.
      if (data.storedLength < 0.0)
        data.storedLength = length;
      else if (elements)
        elements->Effector_RescaleChildren(effector, data.storedLength, length);
    }
  } else if (id == 2070) {
    constexpr uint32_t kEndVectorDrives = 1u << 30;
    // The bit decides which side leads. Once it is set, the channel's value is carried over to the
    // element; while it is clear, the element's directionVector is written into the channel.
    if (data.optionWord & kEndVectorDrives) {
      double end[3] = {0, 0, 0};
      Channel_GetCurrentValue(channel, ValueTypeThree, end);
      const double* stored = data.directionVector;
      // The comparison is exact, and one differing component is enough: (0, 0, 10) against (0, 0,
      // 12) counts as a change. Subtype 4 then moves the children through the service; other
      // subtypes, or a missing service, just copy the vector.
      if (end[0] != stored[0] || end[1] != stored[1] || end[2] != stored[2]) {
        if (data.subtype == 4 && elements)
          elements->Effector_MoveChildrenTo(effector, end);
        else
          std::copy(end, end + 3, data.directionVector);
      }
    } else {
      // Setting the bit makes this a one-time step: the next change of channel 2070 takes the
      // branch above.
      data.optionWord |= kEndVectorDrives;
      // Every key goes and the channel stays constant at its current value.
      Channel_DeleteKeys(channel, KeyAll, gProjectTime.startTime);
      Channel_ClearSelection(channel);
      Channel_StoreCurrent(channel, ValueTypeThree, data.directionVector);
      Channel_StoreValue(channel, KeyAll, ValueTypeThree, data.directionVector);
    }
  } else if (number == 10) {
    Post(kChangeSceneBounds);
    Post(kChangeRedrawViews);
    // Reloaded before the deformation update so that the update finds the new channel values.
    ReloadBoneChannels(effector);
    if (DeformersServices* deformers = Deformers::Get()) deformers->Effector_UpdateDeformation(effector);
  } else if (number == 100) {
    Post(kChangeRefreshDialog, kDialogMaps);
  }
  // Model plug-ins above the effector depend on their children.
  if (Element* parent = Element_GetParent(effector)) MarkPlugInChannel(parent, 1);
}

// A null element is ignored, and kinds without a case post nothing.
void ChannelChange_Notify(Element* element, Channel* channel) {
  if (!element) return;
  switch (ObjectNodeKind(element)) {
    case kKindCamera: ChannelChange_Camera(element, channel); break;
    case kKindModelFile: ChannelChange_ModelFile(element, channel); break;
    case kKindLight: ChannelChange_Light(element, channel); break;
    case kKindGroup: ChannelChange_Group(element, channel); break;
    case kKindEffector: ChannelChange_Effector(element, channel); break;
    case kKindWorld: ChannelChange_World(element, channel); break;
    case kKindMaterial: ChannelChange_Material(element, channel); break;
    case kKindIKHandle: ChannelChange_IKHandle(element, channel); break;
    case kKindLightingStage: ChannelChange_Stage(element, channel); break;
    case kKindSmoke:
    // Smoke and force share one dialog, and the channel is not looked at.
    case kKindForce: Post(kChangeRefreshDialog, kDialogSmokeForce); break;
    default: break;
  }
}

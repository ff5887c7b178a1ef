/*
 * Attaches, edits, restores and removes the flare plug-in instance of a light, together with the
 * channels it declares. Where old channels may have to come back, their folder is first cut out of
 * the light's list, the plug-in declares a new one in its place, and then one of the two is freed
 * and the other kept. Init, info flags and channel declaration run in that order inside a
 * Declaration scope. Two bits of the instance's stateFlags carry the outcome: one asks for a new
 * declaration, the other reports changed channels.
 */
#include "animator/elements/light_flares.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/custom_channels.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/project_state.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_instance_calls.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"

namespace {

constexpr std::int32_t kFlareFolder = 3010, kFirstFlareChannel = 30000;
constexpr std::int16_t kFlareGroup = 10, kFlareSelection = 1, kFlareFolderName = 90;
constexpr std::int32_t kOldIdsVersion = 275;
constexpr std::uint32_t Bit(int n) { return 1u << n; }
constexpr std::uint32_t kChanged = Bit(kPlugInChannelsChanged), kRedeclare = Bit(kPlugInReloadChannels);

// Every flare declaration runs in the same context: folder 3010, name 90,
// ids from 30000, group 10.
struct Declaration {
  explicit Declaration(Element* light) {
    CustomChannels_Begin(light, kFlareGroup, kFlareSelection, kFlareFolder, 0, kFlareFolderName, kFirstFlareChannel);
  }
  // Closing in the destructor ends the context on early exits and exceptions too. The scopes below
  // end before FlareRedeclareChannels is called, since that opens a context of its own.
  ~Declaration() { CustomChannels_End(); }
  Declaration(const Declaration&) = delete;
  Declaration& operator=(const Declaration&) = delete;
};

// Cuts folder 3010 with its run out of the light's list; null when none.
Channel* Detach(Element* light) {
  Channel* head = Element_GetChannels(light);
  Channel* folder = Channel_FindById(head, kFlareFolder);
  if (!folder) return nullptr;
  Element_SetChannels(light, ChannelList_MoveBlock(head, folder));
  return folder;
}

// The fresh folder goes and the old run comes back at the end.
void Reattach(Element* light, Channel* old) {
  // The fresh folder has the same id as the old one, so it must go first, or the list would hold
  // two folders 3010.
  Channel_DeleteGroup(light, kFlareFolder);
  if (!old) return;
  Channel* head = ChannelList_Append(Element_GetChannels(light), old, nullptr);
  Channel_ResetRefCounts(head);
  Element_SetChannels(light, head);
}

void Drop(Channel* old) { ChannelList_Free(old); }

// Out of the live list and freed with 'FINI'.
void Discard(PlugInInstance* instance) {
  // Null is accepted, so failure paths can call this whether or not an instance was made.
  if (!instance) return;
  PlugInListRemove(instance);
  PlugInInstanceFree(instance, true);
}

PlugInInstance* NewInstance(Element* light, std::int32_t index) {
  PlugInGallery* gallery = PlugInGetGallery(PlugInGalleryId::kFlare);
  return gallery ? PlugInInstanceCreate(*gallery, index, PlugInHostCallbackFlare, light) : nullptr;
}

// Whether a declaration differs from the folder it replaces.
bool Differs(Element* light, Channel* old) {
  Channel* fresh = Channel_FindById(Element_GetChannels(light), kFlareFolder);
  // A missing folder on either side counts as a difference, so a caller that sees no difference
  // knows that the old run exists.
  return !(old && fresh && ChannelList_Equal(fresh, old));
}

}  // namespace

HostCallbackProc GetFlareHostCallback() { return PlugInHostCallbackFlare; }

// Links light and instance both ways without calling the plug-in; RestoreLightFlare makes the init
// call on the attached instance.
void AttachFlareInstance(PlugInInstance* instance, Element* light) {
  LightElement* l = Light_Record(light);
  if (!instance || !l) return;
  instance->element = light;
  instance->callback = PlugInHostCallbackFlare;
  l->flareInstance = instance;
}

bool LightHasFlareChannels(const Element* light) {
  if (!Light_Record(light)) return false;
  Channel* folder = Channel_FindById(Element_GetChannels(light), kFlareFolder);
  // The run must reach past the folder itself, so an empty folder counts as no channels.
  return folder && Channel_RunEnd(folder) != folder;
}

// Works as a swap that can be undone: the old instance and its channels are set aside unfreed, the
// new plug-in is started, and the old ones are freed only after its dialog and channel update
// succeed.
bool SelectLightFlare(Element* light, std::int32_t galleryIndex) {
  LightElement* l = Light_Record(light);
  if (!l) return false;
  if (galleryIndex <= 0) {
    Discard(l->flareInstance);
    Channel_DeleteGroup(light, kFlareFolder);
    l->flareInstance = nullptr;
    return true;
  }
  PlugInInstance* old = l->flareInstance;
  const std::uint32_t oldFlags = l->flareFlags;
  if (old) PlugInListRemove(old);
  // Cut out even without an instance: a failure leaves the channels as
  // they were.
  Channel* oldFolder = Detach(light);
  l->flareInstance = nullptr;
  PlugInInstance* fresh = nullptr;
  bool ok = false, dialog = false;
  try {
    fresh = NewInstance(light, galleryIndex);
    if (fresh) {
      Declaration declaring(light);
      if (PlugInCallInit(fresh)) {
        PlugInApplyInfoFlags(fresh);
        if (PlugInCallInitChannels(fresh) && PlugInCallInterface(fresh)) {
          dialog = true;
          PlugInApplyInfoFlags(fresh);
          // Set before the dialog's follow-up work, because FlareRedeclareChannels finds the
          // instance through the light.
          l->flareInstance = fresh;
          l->flareFlags = 1;
          ok = PlugInCallUpdateChannels(fresh);
        }
      }
    }
    // Runs even when the channel update failed; the rollback below then removes whatever folder it
    // left.
    if (dialog) FlareRedeclareChannels(light);
  } catch (...) {
    // The exception stops here and takes the same rollback as a cancelled dialog.
    ok = false;
  }
  if (ok) {
    // The old instance already left the live list above, so it is freed directly and not through
    // Discard.
    if (old) PlugInInstanceFree(old, true);
    Drop(oldFolder);
    return true;
  }
  Discard(fresh);
  l->flareInstance = old;
  // Attaching set the flags: the previous flare keeps its own.
  l->flareFlags = oldFlags;
  if (old) PlugInListInsertAfter(nullptr, old);
  Reattach(light, oldFolder);
  return false;
}

bool CreateLightFlare(Element* light, std::int32_t galleryIndex) {
  LightElement* l = Light_Record(light);
  if (!l || galleryIndex <= 0) return false;
  // The previous flare goes before the new one is tried, so there is nothing to roll back to.
  Discard(l->flareInstance);
  Channel_DeleteGroup(light, kFlareFolder);
  l->flareInstance = nullptr;
  PlugInInstance* fresh = NewInstance(light, galleryIndex);
  if (!fresh) return false;
  bool declared = false;
  {
    Declaration declaring(light);
    // The comma operator applies the info flags between the two calls, and only after a successful
    // init.
    declared = PlugInCallInit(fresh) && (PlugInApplyInfoFlags(fresh), PlugInCallInitChannels(fresh));
  }
  if (!declared) {
    // Nothing owns an instance that did not start.
    Discard(fresh);
    return false;
  }
  l->flareInstance = fresh;
  l->flareFlags = 1;
  return PlugInCallUpdateChannels(fresh);
}

// Starts an attached instance and lets it declare its channels beside the detached run from the
// file. If the two are equal the file's run returns with its keys; if not, the fresh declaration
// stays and the changed bit is set.
bool RestoreLightFlare(Element* light) {
  const std::int32_t fileVersion = Project_State().version;
  LightElement* l = Light_Record(light);
  PlugInInstance* instance = l ? l->flareInstance : nullptr;
  if (!instance) return false;
  Channel* old = Detach(light);
  bool ok = true, declared = false;
  {
    Declaration declaring(light);
    ok = PlugInCallInit(instance);
    if (ok) {
      PlugInApplyInfoFlags(instance);
      ok = declared = PlugInCallInitChannels(instance);
    }
  }
  const bool changed = declared && Differs(light, old);
  // Cleared whatever the plug-in calls left in it, so that afterwards the bit tells the result of
  // the comparison alone.
  instance->stateFlags &= ~kChanged;
  if (!ok) {
    Drop(old);
    Channel_DeleteGroup(light, kFlareFolder);
    // The light lets go of the instance without freeing it, as the caller still holds that duty.
    l->flareInstance = nullptr;
    l->flareFlags = 0;
    return false;
  }
  if (changed) {
    Drop(old);
    instance->stateFlags |= kChanged;
    return true;
  }
  // The channels read from the file keep their keys; older files take the
  // fresh declaration's ids and names.
  if (fileVersion <= kOldIdsVersion && old)
    if (Channel* fresh = Channel_FindById(Element_GetChannels(light), kFlareFolder)) ChannelList_CopyIds(fresh, old);
  Reattach(light, old);
  return true;
}

bool EditLightFlare(Element* light) {
  LightElement* l = Light_Record(light);
  PlugInInstance* instance = l ? l->flareInstance : nullptr;
  if (!instance) return false;
  PlugInSetTime(instance, 5, 0, 0.0);
  Channel* head = Element_GetChannels(light);
  for (Channel* c = Channel_SetFilter(head, kFlareGroup); c; c = Channel_NextFiltered(c))
    Channel_SetTiming(c, gProjectTime.timeMode, gProjectTime.currentFrame, gProjectTime.currentTime);
  Channel_ClearFilter(Element_GetChannels(light));
  // Cleared first so that the return value speaks of this edit and not of an earlier one.
  instance->stateFlags &= ~kChanged;
  bool edited = false;
  {
    Declaration declaring(light);
    edited = PlugInLoadChannels(instance) && PlugInCallInterface(instance);
    if (edited) {
      // A plug-in that asked to declare its channels again gets no update here, as
      // FlareRedeclareChannels deals with them once the scope has closed.
      if (!(instance->stateFlags & kRedeclare)) PlugInCallUpdateChannels(instance);
      Element_PostChange(1, light, 0x7fffff00u);
    }
  }
  if (edited) FlareRedeclareChannels(light);
  // An accepted dialog is not enough for true: the changed bit must be set as well.
  return (instance->stateFlags & kChanged) != 0;
}

void FlareRedeclareChannels(Element* light) {
  LightElement* l = Light_Record(light);
  PlugInInstance* instance = l ? l->flareInstance : nullptr;
  if (!instance || !(instance->stateFlags & kRedeclare)) return;
  Channel* old = Detach(light);
  bool taken = false;
  {
    Declaration declaring(light);
    // The comparison runs only after a successful declaration. A failed or identical one leads to
    // Reattach, which keeps the old channels and their keys.
    taken = PlugInCallInitChannels(instance) && Differs(light, old);
  }
  instance->stateFlags &= ~kChanged;
  if (taken) {
    Drop(old);
    instance->stateFlags |= kChanged;
  } else {
    Reattach(light, old);
  }
  // The request is cleared on success and failure alike, so a failed declaration is not tried
  // again until the bit is set anew.
  instance->stateFlags &= ~kRedeclare;
}

/*
 * Keeps the channels a plug-in declares as one run headed by folder 3010 in its group's channel
 * list. Declaring again follows one pattern: the old run is unlinked, the plug-in declares into
 * the now free folder, and the two runs are compared so that one goes back and the other is freed.
 * Bits in the instance's stateFlags carry the outcome between the steps: bit 5 asks for a
 * comparison, bit 1 answers whether the set changed, and bits 2 and 3 leave work for the next
 * regeneration.
 */
#include "animator/groups/model_plugin_channels.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/custom_channels.h"
#include "animator/channels/layout_channel_services.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/groups/group_count_callbacks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_instance_calls.h"
#include "animator/scene/element_access.h"
#include "animator/scene/group_element.h"

namespace {

constexpr std::int16_t kChannelGroup = 11;
constexpr std::int16_t kChannelSelection = 1;
constexpr std::int16_t kFolderName = 135;
constexpr std::int32_t kFirstChannelId = 20000;
constexpr std::uint32_t Bit(int n) { return 1u << n; }
constexpr int kSetChanged = 1, kSetModelDue = 2, kResetDue = 3, kGenerationFailed = 4, kCompareAgain = 5;
constexpr std::int16_t kPlugInChannelFilter = 11;
constexpr std::int16_t kCurrentTimeMode = 5;

// Unlinks folder 3010 with its run from the group's list; null when none.
Channel* DetachFolder(Element* group) {
  Channel* head = Element_GetChannels(group);
  Channel* folder = Channel_FindById(head, kModelPlugInChannelFolder);
  if (!folder) return nullptr;
  Channel* end = Channel_RunEnd(folder);
  Atlas::ObjectNode* before = folder->previous;
  Atlas::ObjectNode* after = end->next;
  // A folder at the head of the list has no predecessor, so the head itself moves on to what
  // follows the run, which may be null.
  if (before) before->next = after;
  else head = static_cast<Channel*>(after);
  if (after) after->previous = before;
  folder->previous = nullptr;
  end->next = nullptr;
  Element_SetChannels(group, head);
  return folder;
}

// Puts a detached run back at the end of the group's channels.
void Restore(Element* group, Channel* run) {
  if (!run) return;
  Channel* head = ChannelList_Append(Element_GetChannels(group), run, nullptr);
  Channel_ResetRefCounts(head);
  Element_SetChannels(group, head);
}

// A declaration that raised: what it made goes, the detached run comes back.
void KeepOld(Element* group, Channel* old) {
  // The half-made folder has to leave before the old run returns, or the list would hold two
  // folders 3010 and the lookup by id could find the wrong one.
  ChannelList_Free(DetachFolder(group));
  Restore(group, old);
}

// The old run kept when the new one equals it, else the new one; bit 1 says
// which.
void Choose(Element* group, Channel* old, bool declared, std::uint32_t& state) {
  Channel* fresh = declared ? DetachFolder(group) : nullptr;
  state &= ~Bit(kSetChanged);
  // With no old run a fresh one counts as a change. With neither run, the bit stays clear and the
  // list is left as it is.
  if (fresh && !(old && ChannelList_Equal(fresh, old))) {
    ChannelList_Free(old);
    Restore(group, fresh);
    state |= Bit(kSetChanged);
  } else {
    ChannelList_Free(fresh);
    Restore(group, old);
  }
}

}  // namespace

bool DeclareModelPlugInChannels(Element* group, PlugInInstance* instance) {
  CustomChannels_Begin(group, kChannelGroup, kChannelSelection, kModelPlugInChannelFolder, 0, kFolderName,
                       kFirstChannelId);
  // The destructor closes the declaration even when the plug-in call throws, so Begin is paired
  // with End on every way out.
  struct End {
    ~End() { CustomChannels_End(); }
  } end;
  return PlugInCallInitChannels(instance);
}

bool HasModelPlugInChannels(const Element* element) {
  Channel* folder = Channel_FindById(Element_GetChannels(element), kModelPlugInChannelFolder);
  // A folder that is the end of its own run has no channels after it.
  return folder && Channel_RunEnd(folder) != folder;
}

void SettleModelPlugInChannels(Element* group) {
  PlugInInstance* instance = Element_GetPlugInInstance(group);
  // Bit 5 is cleared only at the end, so a declaration that throws leaves the comparison still
  // asked for.
  if (!instance || !(instance->stateFlags & Bit(kCompareAgain))) return;
  Channel* old = DetachFolder(group);
  bool declared = false;
  try {
    declared = DeclareModelPlugInChannels(group, instance);
  } catch (...) {
    KeepOld(group, old);
    throw;
  }
  Choose(group, old, declared, instance->stateFlags);
  instance->stateFlags &= ~Bit(kCompareAgain);
}

bool EditModelPlugInSettings(Element* group) {
  PlugInInstance* instance = Element_GetPlugInInstance(group);
  if (!instance) return false;
  std::uint32_t& state = instance->stateFlags;
  PlugInSetTime(instance, kCurrentTimeMode, gProjectTime.currentFrame, gProjectTime.currentTime);
  for (Channel* c = Channel_SetFilter(Element_GetChannels(group), kPlugInChannelFilter); c; c = Channel_NextFiltered(c))
    Channel_SetTiming(c, gProjectTime.timeMode, gProjectTime.currentFrame, gProjectTime.currentTime);
  Channel_ClearFilter(Element_GetChannels(group));
  // Settling returns early when bit 5 is clear, and bit 1 would then still hold the answer of an
  // earlier edit.
  state &= ~Bit(kSetChanged);
  bool edited = false;
  {
    CountCallbackScope callback(CountVisibleGroupsBelow);
    CustomChannels_Begin(group, kChannelGroup, kChannelSelection, kModelPlugInChannelFolder, 0, kFolderName,
                         kFirstChannelId);
    struct End {
      ~End() { CustomChannels_End(); }
    } end;
    // The interface is not shown when loading the channels fails. The block ends here because
    // settling opens a declaration of its own, which must not start inside this one.
    edited = PlugInLoadChannels(instance) && PlugInCallInterface(instance);
  }
  if (edited) {
    PlugInApplyInfoFlags(instance);
    PlugInCallUpdateChannels(instance);
    state |= Bit(kSetModelDue);
    SettleModelPlugInChannels(group);
  }
  // This runs even when the edit did not go through, so opening the settings is enough to have a
  // failed group tried again from a reset.
  if (state & Bit(kGenerationFailed)) state |= Bit(kResetDue);
  return state & Bit(kSetChanged);
}

bool UpdateEditedPlugInChannels(Element* group) {
  if (!EditModelPlugInSettings(group)) return false;
  if (LayoutChannelServices* layout = LayoutChannels::Get())
    layout->Layout_UpdateElementChannel(group, kModelPlugInChannelFolder);
  return true;
}

bool OpenModelPlugInSettings(Element* element) {
  if (!Group_Record(element) || !Element_GetPlugInInstance(element)) return false;
  UpdateEditedPlugInChannels(element);
  // True tells that the element was a plug-in group, not that its channels changed.
  return true;
}

std::int16_t ReloadModelPlugInChannels(Element* group) {
  GroupElement* g = Group_Record(group);
  PlugInInstance* instance = g ? g->plugIn : nullptr;
  if (!instance) return 0;
  Channel* old = DetachFolder(group);
  bool initialised = false, started = false;
  try {
    initialised = PlugInCallInit(instance);
    // The comma operator drops the value of the flags call, which only has to run between 'INIT'
    // and the declaration.
    started = initialised && (PlugInApplyInfoFlags(instance), true) && DeclareModelPlugInChannels(group, instance);
  } catch (...) {
    KeepOld(group, old);
    throw;
  }
  std::int16_t result = 0;
  if (started) {
    Choose(group, old, true, instance->stateFlags);
    result = (instance->stateFlags & Bit(kSetChanged)) ? 257 : 1;
  } else {
    instance->stateFlags &= ~Bit(kSetChanged);
    ChannelList_Free(old);
    ChannelList_Free(DetachFolder(group));
    // The pointer is cleared before the instance is freed, so the group does not keep a dangling
    // one.
    g->plugIn = nullptr;
    // Nothing owns the instance now: it goes, and a good 'INIT' gets its
    // 'FINI' here rather than never, with no instance left naming the group.
    PlugInListRemove(instance);
    PlugInInstanceFree(instance, initialised);
    return 0;
  }
  const GroupDisplayMesh* mesh = g->mesh;
  if (!mesh || !mesh->faceSet || !mesh->faces) instance->stateFlags |= Bit(kResetDue);
  return result;
}

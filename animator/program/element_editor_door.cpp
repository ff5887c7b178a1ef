#include "animator/program/element_editor_door.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/path_window_commands.h"
#include "animator/deformers/deform_dialog_services.h"
#include "animator/deformers/morph_dialog_services.h"
#include "animator/elements/camera_dialog.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/element_editors.h"
#include "animator/elements/light_dialog.h"
#include "animator/elements/light_view_tools.h"
#include "animator/elements/lighting_stage_dialog.h"
#include "animator/elements/lighting_stage_primitive.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/groups/group_editors.h"
#include "animator/groups/model_plugin_channels.h"
#include "animator/layout/layout_undo_step.h"
#include "animator/materials/material_dialog_services.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "base/fw_string.h"
#include "framework/event.h"

namespace {

enum Selector : std::uint32_t { kControl = 1, kControlAlt = 3, kControlF1 = 5, kAltF1 = 6 };

// After a quick colour edit the element's editors show the new colour.
constexpr std::uint32_t kColourEditMask = 0x7FFFF0FF;

bool OpenCamera(Element* e) {
  if (!CameraDialog() || !Camera_Record(e)) return false;
  OpenCameraDialogFor(e);
  return true;
}

bool OpenLight(Element* e) {
  if (!LightDialog() || !Light_Record(e)) return false;
  OpenLightDialogFor(e);
  return true;
}

bool OpenStage(Element* e) {
  if (!LightingStageDialog() || !LightingStage_Record(e)) return false;
  OpenLightingStageDialogFor(e);
  return true;
}

bool OpenMaterial(Element* e) {
  MaterialDialogServices* dialogs = MaterialDialogs::Get();
  if (!dialogs) return false;
  dialogs->OpenMaterialDialogFor(e);
  return true;
}

bool OpenMorph(Element* e) {
  MorphDialogServices* dialogs = MorphDialogs::Get();
  if (!dialogs) return false;
  dialogs->OpenMorphDialogFor(e);
  return true;
}

// A cancelled picker stores nothing and posts nothing.
template <ColourEdit (*Edit)(Element*)>
bool QuickColour(Element* e) {
  const ColourEdit edit = Edit(e);
  if (edit == ColourEdit::kStored) Element_PostChange(kChangeShowInEditor, e, kColourEditMask);
  return edit != ColourEdit::kNone;
}

bool OpenLightEditor(Element* e, std::uint32_t selector) {
  switch (selector) {
    case kControl: return QuickColour<Light_EditColor>(e);
    case kControlAlt: return OpenInEditorSlot<LinkEditorTag>(e);
    // Only a light that carries a flare plug-in has settings to show.
    case kAltF1: return Light_TakesFlare(e) && Light_EditFlareSettings(e);
    default: return OpenLight(e);
  }
}

bool OpenGroupEditor(Element* e, std::uint32_t selector) {
  switch (selector) {
    case kControl: return OpenMaterial(e);
    case kControlAlt: return OpenInEditorSlot<LinkEditorTag>(e);
    case kControlF1: return OpenInEditorSlot<DeformationEditorTag>(e);
    case kAltF1: return OpenModelPlugInSettings(e);
    default: return OpenInEditorSlot<GroupEditorTag>(e);
  }
}

// The question before a keyed channel goes to the path window.
constexpr std::int16_t kPathQuestionList = 25103;
constexpr std::int16_t kPathQuestionItem = 15;

// A single key is only the channel's value.
bool Keyed(const Channel* c) { return Channel_MainKeyCount(c) > 1; }

// A folder counts as keyed through the scalar channels of its run.
bool CarriesKeys(const Channel* c) {
  if (Keyed(c)) return true;
  if (c->valueKind != ChannelFolder) return false;
  const Channel* d = Channel_Next(c);
  for (std::int32_t n = c->descendantCount; n > 0 && d; --n, d = Channel_Next(d))
    if (d->valueKind == ChannelScalar && Keyed(d)) return true;
  return false;
}

}  // namespace

bool Channel_EditInPathWindow(Element* element, std::int32_t channelId) {
  Channel* channel = element ? Channel_FindById(Element_GetChannels(element), channelId) : nullptr;
  PathWindowCommandServices* path = PathWindowCommands::Get();
  if (!channel || !path) return false;
  bool replace = false;
  if (CarriesKeys(channel)) {
    UserFeedbackServices* user = UserFeedback::Get();
    FWDynamicString question;
    question.SetFromStringList(kPathQuestionList, kPathQuestionItem);
    const ThreeWayAnswer answer = user ? user->AskThreeWay(question) : kAnswerCancel;
    if (answer == kAnswerCancel) return false;
    replace = answer == kAnswerFirst;
  }
  LayoutUndoStep step;
  const bool added = path->PathWindow_AddChannel(channel, replace);
  path->PathWindow_Refresh();
  return added;
}

std::uint32_t EditorSelector(std::uint32_t modifiers) {
  std::uint32_t selector = 0;
  if (modifiers & kControlModifier) selector |= 1;
  if (modifiers & kAltModifier) selector |= 2;
  if (modifiers & kContextModifier) selector |= 4;
  return selector;
}

bool Element_OpenEditor(Element* e, std::uint32_t modifiers) {
  if (!e) return false;
  const std::uint32_t selector = EditorSelector(modifiers);
  const bool link = selector == kControlAlt;
  switch (e->kind) {
    case kKindCamera: return link ? OpenInEditorSlot<LinkEditorTag>(e) : OpenCamera(e);
    case kKindModelFile: return selector == kControlF1 ? OpenMorph(e) : OpenInEditorSlot<ModelEditorTag>(e);
    case kKindLight: return OpenLightEditor(e, selector);
    case kKindGroup: return OpenGroupEditor(e, selector);
    case kKindEffector:
      if (link) return OpenInEditorSlot<LinkEditorTag>(e);
      return selector == kControlF1 ? OpenInEditorSlot<DeformationEditorTag>(e) : OpenInEditorSlot<EffectorEditorTag>(e);
    case kKindSound: return selector == kControl ? OpenInEditorSlot<SoundPlayerTag>(e) : OpenInEditorSlot<SoundEditorTag>(e);
    case kKindSmoke: return link ? OpenInEditorSlot<LinkEditorTag>(e) : OpenInEditorSlot<SmokeEditorTag>(e);
    case kKindWorld: return OpenInEditorSlot<WorldEditorTag>(e);
    case kKindMaterial: return OpenMaterial(e);
    case kKindIKHandle: return link ? OpenInEditorSlot<LinkEditorTag>(e) : OpenInEditorSlot<IKHandleEditorTag>(e);
    case kKindLightingStage:
      if (selector == kControl) return QuickColour<LightingStage_EditLinkedColor>(e);
      return link ? OpenInEditorSlot<LinkEditorTag>(e) : OpenStage(e);
    case kKindForce: return link ? OpenInEditorSlot<LinkEditorTag>(e) : OpenInEditorSlot<ForceEditorTag>(e);
    default: return false;
  }
}

// The lighting stage dialog's edits: the deferred notice of a number field
// and the controls, each read against the stage and stored only when it
// changed, in one undo step; and the stage fields those steps record.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "animator/channels/channel.h"
#include "animator/channels/element_channels.h"
#include "animator/dialogs/selection_set_add_services.h"
#include "animator/elements/camera_dialog_dials.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/light_dialog_parts.h"
#include "animator/elements/lighting_stage_dialog.h"
#include "animator/elements/records/light_object_list.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/media/image_file_dialog_services.h"
#include "animator/media/vid_file_locator.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_part_records.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/dialog_helpers.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/view.h"
#include "framework/view_containers.h"

namespace {

constexpr std::int32_t kSetWithUndo = 4;
constexpr std::int16_t kFieldNames = 25105;
constexpr std::int16_t kLightCountName = 50;

// Undo field codes of the stage.
enum StageField : std::int32_t {
  // The code recorded with the old bytes is the one LightingStageRestoreField later receives, so
  // each value must name the same field on both sides.
  kFieldType = 20,
  kFieldCount = 21,
  kFieldLightMode = 22,
  kFieldModeWord = 23,
  kFieldShadowsOn = 24,
  kFieldRangeOn = 25,
  kFieldSpecularOn = 26,
  kFieldLightsViews = 29,
  kFieldObjectList = 30,
  kFieldObjectListMode = 31,
  kFieldLinkMask = 33,
  kFieldShowImage = 35,
  kFieldImageOn = 36,
  kFieldWeightByBrightness = 37,
  kFieldTiming = 43,
  kFieldShadowType = 200,
  kFieldShadowWords = 202,
  kFieldShadowSamples = 204,
};

struct Span {
  void* data = nullptr;
  std::size_t size = 0;
};

// Maps a field code to its storage inside the stage. Recording, restoring and the check box
// handlers all go through it, which keeps the widths in one place. The pointer is valid only as
// long as the stage. The count and the object list have no entry: the count goes through getter
// and setter, the list through Undo_RecordSetList.
Span FieldOf(StageElement* s, std::int32_t field) {
  switch (field) {
    case kFieldType: return {&s->mode, 2};
    case kFieldLightMode: return {&s->lmde, 2};
    case kFieldModeWord: return {&s->modeWord, 2};
    case kFieldShadowsOn: return {&s->flags[kStageShadowsOn], 1};
    case kFieldRangeOn: return {&s->flags[kStageRangeOn], 1};
    case kFieldSpecularOn: return {&s->flags[kStageSpecularOn], 1};
    case kFieldLightsViews: return {&s->flags[kStageLightsViews], 1};
    case kFieldObjectListMode: return {&s->sets.mode, 4};
    case kFieldLinkMask: return {&s->linkMask, 4};
    case kFieldShowImage: return {&s->showImage, 1};
    case kFieldImageOn: return {&s->mapp.on, 1};
    case kFieldWeightByBrightness: return {&s->weightByBrightness, 1};
    case kFieldTiming: return {&s->mapp.sequence, sizeof s->mapp.sequence};
    case kFieldShadowType: return {&s->shadow.type, 2};
    case kFieldShadowWords: return {s->shadow.values, sizeof s->shadow.values};
    case kFieldShadowSamples: return {&s->shadow.samples, 4};
    // A null pointer tells recording to skip the code and restoring to refuse it.
    default: return {};
  }
}

FWDynamicString FieldName(std::int16_t entry) {
  FWDynamicString name;
  GetIndStringToFWString(name, kFieldNames, entry);
  return name;
}

// Answers 0 for a control that is not a view, and no handler here claims item 0.
std::int32_t ItemOf(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  return view ? view->GetItemId() : 0;
}

// Needed after edits that change the stage's shape or number of lights: the scene bounds are
// announced first, then the redraw.
void PostBoundsAndRedraw() {
  Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
}

void SelectBranch(FWWindow* w, std::int32_t id, std::int32_t branch) {
  if (auto* group = FWFindControl<FWBranchingControl>(w, id)) group->SelectBranch(branch);
}

// A check box that edits one switch byte of the stage.
struct ByteItem {
  std::int32_t item, field;
  bool postLights, postRedraw;
};
// The two switches say which notices follow a change: item 67 posts both, item 19 none. Extra work
// for items 26 and 53 is done in FlagControl.
constexpr ByteItem kByteItems[] = {
    {16, kFieldSpecularOn, true, false},  {19, kFieldRangeOn, false, false},
    {67, kFieldLightsViews, true, true},  {68, kFieldShowImage, false, true},
    {26, kFieldShadowsOn, false, false},  {53, kFieldImageOn, false, false},
    {59, kFieldWeightByBrightness, false, false},
};

// The number fields that show and store one shadow channel: (item, channel).
struct ChannelItem {
  std::int32_t item, channel;
};
// Must agree with the pairs in LightingStageDialogFillShadows, or a field would show one channel
// and store another.
constexpr ChannelItem kShadowChannels[] = {{32, 4040}, {33, 4060}, {35, 4050}, {36, 4070},
                                           {40, 4090}, {43, 4100}, {44, 4120}};

// The check boxes of single bits of the shadow settings: (item, word, bit);
// words 0 and 1 the two map values, 2 the flag word.
struct BitItem {
  std::int32_t item;
  int word, bit;
};
// Item 45, for example, is bit 3 of the flag word. All of these words lie in the array that
// kFieldShadowWords records whole, so one record covers any of the bits.
constexpr BitItem kBits[] = {{28, 0, 0}, {29, 1, 0}, {39, 2, 0}, {41, 2, 1}, {45, 2, 3}, {46, 2, 4}};

// Returns a reference into the stage, so assigning to it is the edit; the words must be recorded
// before that.
std::int32_t& ShadowWord(StageElement* s, int word) {
  return word == 2 ? s->shadow.values[1][0] : s->shadow.values[0][word];
}

// Sets a bit of the shadow flag word inside the open step when it is clear,
// with its check box; true when it was switched on.
bool SwitchShadowBitOn(FWWindow* w, StageElement* s, int bit, std::int32_t box) {
  // A bit that is already set adds no record, and the false answer spares the caller a refresh.
  if (LightBit(s->shadow.Flags(), bit)) return false;
  // The old words must be recorded before SetFlags changes them. The caller provides the open undo
  // step.
  LightingStageRecordField(s, kFieldShadowWords);
  s->shadow.SetFlags(LightWithBit(s->shadow.Flags(), bit, true));
  LightSetCheck(w, box, true);
  return true;
}

}  // namespace

// Saves the current bytes of a field, so it has to run before the new value is written and inside
// an open undo step. Without a stage record or undo services it does nothing, and the edit itself
// still goes ahead.
void LightingStageRecordField(Element* stage, std::int32_t field) {
  StageElement* s = LightingStage_Record(stage);
  UndoServices* undo = Undo::Get();
  if (!s || !undo) return;
  // The count has no span in the stage, so it is read into a local and recorded as four bytes.
  if (field == kFieldCount) {
    const std::int32_t count = LightingStageGetLightCount(s);
    undo->Undo_RecordObject(s, field, 4, &count);
    return;
  }
  const Span span = FieldOf(s, field);
  if (span.data) undo->Undo_RecordObject(s, field, std::int32_t(span.size), span.data);
}

bool LightingStageRestoreField(Element* stage, std::int32_t field, const std::vector<std::uint8_t>& bytes) {
  StageElement* s = LightingStage_Record(stage);
  if (!s) return false;
  if (field == kFieldCount) {
    std::int32_t count = 0;
    if (bytes.size() != 4) return false;
    std::memcpy(&count, bytes.data(), 4);
    // Goes through the setter, because the lights have to be built to match the count.
    LightingStageSetLightCount(s, count);
    return true;
  }
  const Span span = FieldOf(s, field);
  // The size must match exactly, which also guarantees that the copies below stay inside both
  // buffers.
  if (!span.data || bytes.size() != span.size) return false;
  // Copying the two bytes straight into the stage would change the type but leave the lights of
  // the other type in place.
  if (field == kFieldType) {
    // The type brings the light set it had.
    std::int16_t type = 0;
    std::memcpy(&type, bytes.data(), 2);
    LightingStageSetType(s, type);
    return true;
  }
  std::memcpy(span.data, bytes.data(), span.size);
  // Restoring the image switch needs the same follow-up as clicking item 53: the samples taken
  // before no longer apply.
  if (field == kFieldImageOn) LightingStageForgetSamples(s);
  return true;
}

// ---------------------------------------------------------------------------
// Number fields

void DFWDialogLightingStage::HandleControl(FWView* view) {
  // The base class handles the notice first; only then is the current stage looked up.
  TWDialog::HandleControl(view);
  StageElement* s = LightingStage_Record(LightingStageDialogElement());
  if (!view || !s) return;
  const std::int32_t item = view->GetItemId();
  // The four functions claim separate item numbers and return at once for the rest, so at most one
  // of them acts. A new field must not be claimed by two of them.
  TransformField(s, item);
  ShapeField(s, item);
  ShadowField(s, item);
  ImageField(s, item);
}

// Finds the triple that the item belongs to and picks the matching getter and setter; the shared
// code below then stores one axis or all three.
void DFWDialogLightingStage::TransformField(StageElement* s, std::int32_t item) {
  double v[3] = {0, 0, 0};
  std::int32_t first = 0;
  void (*set)(Element*, const double*, std::uint32_t, std::int32_t) = nullptr;
  if (item >= 3 && item <= 5) {
    first = 3;
    Element_GetPosition(s, nullptr, v);
    set = Element_SetPosition;
  } else if (item >= 7 && item <= 9) {
    first = 7;
    Element_GetRotation(s, nullptr, v);
    set = Element_SetRotation;
  } else if (item >= 11 && item <= 13) {
    first = 11;
    Element_GetScale(s, nullptr, v);
    set = Element_SetScale;
  } else if (item == 17 || item == 18) {
    const std::int32_t channel = item == 17 ? 2010 : 2020;
    // The field call gets the current value and replaces it with the typed one. When it answers
    // false, the function leaves before an undo step is opened.
    double value = LightChannel(s, channel);
    if (!Dialog_GetFloatField(this, item, 4, value, nullptr)) return;
    CameraUndoStep step;
    LightSetChannel(s, channel, value);
    return;
  } else {
    return;
  }
  // Item 8 gives axis 1 and mask 2. The setter receives all three components, with the mask naming
  // those that changed.
  const int axis = item - first;
  if (!Dialog_GetFloatField(this, item, 4, v[axis], nullptr)) return;
  std::uint32_t mask = 1u << axis;
  // Typing in the first scale field with uniform scale on sets all axes: 2 in item 11 gives (2, 2,
  // 2) with mask 7, and fields 12 and 13 are redrawn to match.
  if (item == 11 && s->uniformScale) {
    v[1] = v[2] = v[0];
    mask = 7;
    LightShowNumber(this, 12, v[0]);
    LightShowNumber(this, 13, v[0]);
  }
  CameraUndoStep step;
  set(s, v, mask, kSetWithUndo);
}

void DFWDialogLightingStage::ShapeField(StageElement* s, std::int32_t item) {
  if (item == 20) {
    // The old count serves both as the preset and in the comparison, so leaving the field
    // unchanged opens no undo step.
    std::int32_t count = LightingStageGetLightCount(s);
    const std::int32_t old = count;
    if (!Dialog_GetRangedIntField(this, item, 1, count, 0, kLightingStageMaxLights, old, FieldName(kLightCountName),
                                  nullptr) ||
        count == old)
      return;
    {
      // The inner block ends the undo step before the notices are posted. The old count has to be
      // recorded before the setter rebuilds the lights.
      CameraUndoStep step;
      LightingStageRecordField(s, kFieldCount);
      LightingStageSetLightCount(s, count);
    }
    PostBoundsAndRedraw();
    return;
  }
  double v = 0;
  switch (item) {
    case 21: v = s->dome; break;
    case 22: v = s->boxx[1]; break;
    case 23: v = s->boxx[2]; break;
    case 24: v = s->boxx[0]; break;
    case 25: v = s->stag; break;
    default: return;
  }
  if (!Dialog_GetFloatField(this, item, 3, v, nullptr)) return;
  if (item == 21) LightingStageSetDomeRadius(s, v);
  if (item == 25) LightingStageSetStageRadius(s, v);
  if (item >= 22 && item <= 24) {
    double size[3];
    // The setter takes all three sizes, so the other two are read back first. Item 23 replaces
    // component 2, as in the fill.
    LightingStageGetBoxSize(s, size);
    size[item == 22 ? 1 : item == 23 ? 2 : 0] = v;
    LightingStageSetBoxSize(s, size);
  }
  PostBoundsAndRedraw();
}

void DFWDialogLightingStage::ShadowField(StageElement* s, std::int32_t item) {
  for (const ChannelItem& c : kShadowChannels) {
    if (c.item != item) continue;
    double v = LightChannel(s, c.channel);
    if (!Dialog_GetFloatField(this, item, 3, v, nullptr)) return;
    CameraUndoStep step;
    // The step opened above stays open to the end of the function, so a flag bit switched on below
    // is undone together with the channel value.
    LightSetChannel(s, c.channel, v);
    // Typing a soft-shadow value or the spread means using them.
    if (item == 40) SwitchShadowBitOn(this, s, 0, 39);
    // Bit 1 is one of the conditions for the soft-shadow items, hence the refresh, but only when
    // the bit really changed.
    if ((item == 43 || item == 44) && SwitchShadowBitOn(this, s, 1, 41)) LightingStageDialogRefreshSoftShadowItems();
    return;
  }
  struct Ranged {
    std::int32_t item, channel, minimum, maximum, preset;
    std::int16_t name;
  };
  // Each row gives item, channel, minimum, maximum, preset and name entry. Item 34 accepts 1 to 64
  // with a preset of 5.
  for (Ranged r : {Ranged{30, 4010, 1, 16000, 1280, 1}, {31, 4020, 1, 16000, 1280, 1}, {34, 4080, 1, 64, 5, 2}}) {
    if (r.item != item) continue;
    // Compared as the floored number that the field shows. A channel at 5.9 shows 5, and leaving
    // that 5 alone keeps the 5.9 instead of rounding it.
    std::int32_t v = std::int32_t(std::floor(LightChannel(s, r.channel)));
    const std::int32_t old = v;
    if (!Dialog_GetRangedIntField(this, item, 1, v, r.minimum, r.maximum, r.preset, FieldName(r.name), nullptr) ||
        v == old)
      return;
    CameraUndoStep step;
    LightSetChannel(s, r.channel, v);
    return;
  }
  if (item == 37 || item == 47) {
    const std::int32_t channel = item == 37 ? 4000 : 4110;
    double v = LightChannel(s, channel);
    const double old = v;
    // Both fields are limited to 0 through 1; the preset is 1 for item 37 and 0 for item 47.
    if (!Dialog_GetRangedFloatField(this, item, 3, v, 0, 1, item == 37 ? 1 : 0, FieldName(item == 37 ? 4 : 69),
                                    nullptr) ||
        v == old)
      return;
    {
      CameraUndoStep step;
      LightSetChannel(s, channel, v);
    }
    // Slider 90 shows the same channel as field 47 and has to follow a typed value.
    if (item == 47) Dialog_SetSliderValueFloat(this, 90, float(v));
    return;
  }
  if (item == 42) {
    double v = s->shadow.samples;
    if (!Dialog_GetFloatField(this, item, 1, v, nullptr)) return;
    CameraUndoStep step;
    LightingStageRecordField(s, kFieldShadowSamples);
    // The typed number is rounded down, so 12.7 is stored as 12 and the field is rewritten to show
    // that.
    s->shadow.samples = std::int32_t(std::floor(v));
    LightShowInteger(this, item, s->shadow.samples);
    if (SwitchShadowBitOn(this, s, 1, 41)) LightingStageDialogRefreshSoftShadowItems();
  }
}

void DFWDialogLightingStage::ImageField(StageElement* s, std::int32_t item) {
  const FWRect& image = s->mapp.rects[0];
  if (item >= 49 && item <= 52) {
    // Works on a copy of the crop. The reference picks the edited edge in that copy, and the stage
    // sees nothing until the value is accepted.
    FWRect crop = s->mapp.rects[1];
    const bool across = item <= 50;
    std::int16_t& edge = item == 49 ? crop.left : item == 50 ? crop.right : item == 51 ? crop.top : crop.bottom;
    std::int32_t v = edge;
    // Each edge is limited by the image rectangle: items 49 and 50 by its left and right, 51 and
    // 52 by its top and bottom. The lower limit doubles as the preset. The limits are 16-bit edges
    // themselves, so an accepted value fits the cast below.
    const std::int32_t low = across ? image.left : image.top;
    const std::int32_t high = across ? image.right : image.bottom;
    if (!Dialog_GetRangedIntField(this, item, 4, v, low, high, low, FieldName(std::int16_t(41 + item - 49)),
                                  nullptr) ||
        v == edge)
      return;
    edge = std::int16_t(v);
    // Stored before LayOutPreview, which places the crop frame from the stage's rectangle. The
    // samples came from the old crop and have to go as well.
    s->mapp.rects[1] = crop;
    LightingStageForgetSamples(s);
    LayOutPreview(s);
    Dialog_InvalidateControl(this, 73);
    return;
  }
  if (item < 56 || item > 58) return;
  // Edited as a copy, so a refused value leaves the stage's timing untouched. On success the whole
  // structure is recorded and replaced in one go.
  MovieSequence t = s->mapp.sequence;
  const std::int32_t total = t.words[2];
  if (item == 58) {
    if (!Dialog_GetFloatField(this, item, 3, t.rate, nullptr)) return;
  } else {
    // Refers into the copy. Item 56 edits word 0 with a minimum of 1, item 57 word 1 with a
    // minimum of 0.
    std::int32_t& word = t.words[item == 56 ? 0 : 1];
    const std::int32_t old = word;
    const std::int32_t minimum = item == 56 ? 1 : 0;
    // Without a known frame total there is no upper bound.
    const std::int32_t maximum = total > 0 ? total : 0x7fffffff;
    if (!Dialog_GetRangedIntField(this, item, 1, word, minimum, maximum, minimum,
                                  FieldName(item == 56 ? 47 : 49), nullptr) ||
        word == old)
      return;
  }
  CameraUndoStep step;
  LightingStageRecordField(s, kFieldTiming);
  s->mapp.sequence = t;
}

// ---------------------------------------------------------------------------
// Controls

bool DFWDialogLightingStage::DoControl(FWEventHandler* control) {
  // The base class gets the control first; what it handles never reaches the stage code.
  if (TWDialog::DoControl(control)) return true;
  StageElement* s = LightingStage_Record(LightingStageDialogElement());
  // With no stage to edit, the control is still reported as handled.
  if (!s) return true;
  const std::int32_t item = ItemOf(control);
  // False means that the item is not one of FlagControl's, and only then is ShadowControl tried.
  // An item that is known but unchanged answers true.
  if (FlagControl(s, item)) return true;
  ShadowControl(s, item);
  return true;
}

// Handles the stage switches, popups, object list and image buttons. Its result says whether the
// item belongs here, not whether anything was changed.
bool DFWDialogLightingStage::FlagControl(StageElement* s, std::int32_t item) {
  for (const ByteItem& b : kByteItems) {
    if (b.item != item) continue;
    const bool on = FWGetCheckBoxValue(this, item);
    auto* byte = static_cast<std::uint8_t*>(FieldOf(s, b.field).data);
    // Compared as booleans, so any nonzero byte counts as on. No difference means no undo step and
    // no notices.
    if (bool(*byte) == on) return true;
    {
      CameraUndoStep step;
      LightingStageRecordField(s, b.field);
      *byte = on;
    }
    if (b.postLights) Element_PostChange(kChangeLights, nullptr, 0x7fffff00);
    if (b.postRedraw) Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
    // The shadow switch decides whether the soft-shadow items are usable.
    if (item == 26) LightingStageDialogRefreshSoftShadowItems();
    if (item == 53) LightingStageForgetSamples(s);
    return true;
  }
  if (item >= 60 && item <= 64) {
    // Items 60 to 64 stand for link groups 0 to 4, the same offset as in the fill: item 63 is
    // group 3.
    const int group = item - 60;
    const bool on = FWGetCheckBoxValue(this, item);
    if (LightingStageIsLinked(s, group) == on) return true;
    CameraUndoStep step;
    LightingStageRecordField(s, kFieldLinkMask);
    LightingStageSetLinked(s, group, on);
    return true;
  }
  // Read once for all the popup cases below; the cases for other controls ignore it.
  const std::int32_t entry = FWGetPopupValue(this, item);
  if (item == 15 || item == 38) {
    CameraUndoStep step;
    ElementTakeChannelColour(this, item, s, item == 15 ? 2000 : 4030);
    return true;
  }
  switch (item) {
    case 2: {
      // A popup without a chosen entry answers -1: no type to store.
      const auto type = std::int16_t(entry + 1);
      if (entry < 0 || type > kStageSphere || type == s->mode) return true;
      {
        CameraUndoStep step;
        LightingStageRecordField(s, kFieldType);
        LightingStageSetType(s, type);
      }
      // The new type can bring another number of lights, so the count field is refreshed as well
      // as the shape panel. The image part is refilled because item 54 is visible only for round
      // stages.
      PostBoundsAndRedraw();
      SelectBranch(this, 70, type == kStageBox ? 2 : 1);
      LightShowInteger(this, 20, LightingStageGetLightCount(s));
      LightingStageDialogFillImage(this, s);
      return true;
    }
    case 66:
    case 69: {
      // Both words count from 1, so popup entry 0 is stored as 1. The comparison uses the same
      // offset.
      std::int16_t& word = item == 66 ? s->lmde : s->modeWord;
      if (entry < 0 || word == entry + 1) return true;
      {
        CameraUndoStep step;
        LightingStageRecordField(s, item == 66 ? kFieldLightMode : kFieldModeWord);
        word = std::int16_t(entry + 1);
      }
      // Only lmde has a panel to switch: a value of 2 shows branch 1, others branch 0.
      if (item == 66) SelectBranch(this, 72, word == 2 ? 1 : 0);
      return true;
    }
    case 6:
      if (entry >= 0) Element_SetTransformMode(s, 0, std::uint32_t(entry + 1));
      return true;
    case 10: {
      const bool on = FWGetCheckBoxValue(this, item);
      if ((LightChannel(s, 1000) != 0) == on) return true;
      CameraUndoStep step;
      LightSetChannel(s, 1000, on ? 1 : 0);
      return true;
    }
    case 14: s->uniformScale = FWGetCheckBoxValue(this, item); return true;
    case 54:
      // The mapping only means something for the round stages with an image.
      if (entry < 0 || entry == s->dmap || s->mode == kStageBox || !LightingStageHasImage(s)) return true;
      s->dmap = entry;
      LightingStageForgetSamples(s);
      return true;
    case 55: {
      // Unlike the mode popups, this entry is stored as it is, without adding 1.
      if (entry < 0 || entry == s->mapp.sequence.last) return true;
      CameraUndoStep step;
      LightingStageRecordField(s, kFieldTiming);
      s->mapp.sequence.last = entry;
      return true;
    }
    case 87: {
      const std::int32_t mode = FWGetRadioButtonSetValue(this, item);
      if (mode < 0 || mode == s->sets.mode) return true;
      {
        // The step is closed before the light notice goes out, so the edit is complete when the
        // notice is posted.
        CameraUndoStep step;
        LightingStageRecordField(s, kFieldObjectListMode);
        s->sets.mode = mode;
      }
      Element_PostChange(kChangeLights, nullptr, 0x7fffff00);
      return true;
    }
    case 88:
    case 89:
    case 1001: ObjectListControl(s, item); return true;
    case 91:
    case 93: {
      // 91 takes a first image, 93 another one; each is dimmed otherwise.
      const bool hasFile = !s->mapp.image.Locator().IsEmpty();
      // Item 91 stops here when a file is present, item 93 when there is none.
      if (hasFile != (item == 93)) return true;
      ImageFileDialogServices* chooser = ImageFileDialog::Get();
      VideoImage::Vid_FileLocator file;
      // The chooser starts from the stage's current image. A missing chooser, a refusal or an
      // empty answer changes nothing.
      ImageFileSpecAssign(file, s->mapp.image);
      if (!chooser || !chooser->AskForImageFile(file) || file.GetMode() == VideoImage::Vid_FileLocator::kEmpty)
        return true;
      // The chooser runs events: the stage may have gone meanwhile.
      s = LightingStage_Record(LightingStageDialogElement());
      if (!s) return true;
      LightingStageLoadImage(s, file);
      LightingStageDialogFillImage(this, s);
      return true;
    }
    case 92:
      if (s->mapp.image.Locator().IsEmpty()) return true;
      // The locator is emptied before the refill, which derives the visible and active items from
      // it.
      s->mapp.image = VideoImage::Vid_FileLocator();
      s->mapp.on = 0;
      LightingStageForgetSamples(s);
      LightingStageDialogFillImage(this, s);
      return true;
    default: return false;
  }
}

void DFWDialogLightingStage::ShadowControl(StageElement* s, std::int32_t item) {
  if (item == 27) {
    const std::int32_t entry = FWGetPopupValue(this, item);
    // An entry of -1 means nothing is chosen; choosing the current type again is no edit.
    if (entry < 0 || entry == s->shadow.type) return;
    {
      CameraUndoStep step;
      LightingStageRecordField(s, kFieldShadowType);
      // Choosing a type also switches shadows on. Both fields are recorded in the same step, so
      // one undo brings back the old type and the switch.
      if (!s->flags[kStageShadowsOn]) {
        LightingStageRecordField(s, kFieldShadowsOn);
        s->flags[kStageShadowsOn] = 1;
        Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
      }
      LightSetCheck(this, 26, true);
      s->shadow.type = std::int16_t(entry);
    }
    // Types 0 and 1 have panels of their own; another entry leaves the visible one as it is.
    if (entry == 0 || entry == 1) SelectBranch(this, 71, entry);
    // Run after the type is stored, because the soft-shadow items depend on it being 1.
    LightingStageDialogFillShadows(this, s);
    return;
  }
  if (item == 90) {
    const double v = Dialog_GetSliderValue(this, item);
    // The number is shown before the comparison, so field 47 agrees with the slider even when
    // there is nothing to store.
    LightShowNumber(this, 47, v);
    if (v == LightChannel(s, 4110)) return;
    CameraUndoStep step;
    LightSetChannel(s, 4110, v);
    return;
  }
  for (const BitItem& b : kBits) {
    if (b.item != item) continue;
    // A reference to the word itself, so the assignment inside the step changes the stage
    // directly.
    std::int32_t& word = ShadowWord(s, b.word);
    const bool on = FWGetCheckBoxValue(this, item);
    if (LightBit(std::uint32_t(word), b.bit) == on) return;
    {
      CameraUndoStep step;
      LightingStageRecordField(s, kFieldShadowWords);
      word = std::int32_t(LightWithBit(std::uint32_t(word), b.bit, on));
    }
    // Item 41 is flag bit 1, one of the conditions for the soft-shadow items.
    if (item == 41) LightingStageDialogRefreshSoftShadowItems();
    return;
  }
  if (item == 48) {
    const std::int32_t entry = FWGetPopupValue(this, item);
    const std::uint32_t flags = s->shadow.Flags();
    if (entry < 0 || entry > 3 || std::int32_t(flags >> 24 & 3u) == entry) return;
    CameraUndoStep step;
    LightingStageRecordField(s, kFieldShadowWords);
    // Clears bits 24 and 25 and puts the entry there, keeping the rest. With flags 0x01000003 and
    // entry 2 the result is 0x02000003.
    s->shadow.SetFlags((flags & ~(3u << 24)) | std::uint32_t(entry) << 24);
  }
}

// Adds sets (88), removes selected rows (89) or takes over check marks (1001). All three build a
// changed copy of the entries, and one common ending compares it and stores it, so an action
// without effect leaves no undo step.
void DFWDialogLightingStage::ObjectListControl(StageElement* s, std::int32_t item) {
  // This reference points into the stage, so after a question that runs events it may be used only
  // once the stage is known to be the same.
  std::vector<SelectionSetPairs::Entry>& entries = s->sets.entries;
  auto* box = FWFindControl<ListBox>(this, 1001);
  if (!box) return;
  std::vector<SelectionSetPairs::Entry> next = entries;
  if (item == 88) {
    SelectionSetAddServices* ask = SelectionSetAddDialog::Get();
    if (!ask) return;
    std::vector<SelectionSet*> sets;
    for (const auto& e : entries) sets.push_back(e.set);
    if (!ask->AskSelectionSetAdd(&sets)) return;
    // The question runs events: the stage may have gone meanwhile.
    if (LightingStage_Record(LightingStageDialogElement()) != s) return;
    // Only positions past the old count are looked at: with 2 entries and 4 sets returned, indices
    // 2 and 3. A set already in the copy is skipped, which also catches one returned twice. New
    // entries start out active.
    for (std::size_t i = entries.size(); i < sets.size(); ++i)
      if (std::none_of(next.begin(), next.end(), [&](const auto& e) { return e.set == sets[i]; }))
        next.push_back({sets[i], std::int32_t(kObjectEntryActive)});
  } else {
    // Rows carry their entry's position; 89 drops the selected ones, a
    // click takes each row's check mark into bit 0.
    std::vector<bool> drop(entries.size(), false);
    for (ListNode<ListBoxItem>* n = box->Items().Head(); n; n = n->next) {
      const std::size_t i = std::size_t(n->item->GetId());
      // Skips a row whose id has no entry, which protects the indexing below. For a negative id
      // the cast gives a huge index that is skipped too.
      if (i >= next.size()) continue;
      if (item == 89) drop[i] = n->item->IsSelected();
      else next[i].value = n->item->IsChecked() ? next[i].value | 1 : next[i].value & ~1;
    }
    // Moves the kept entries forward in their old order, then cuts off the tail. Dropping the
    // middle one of A, B, C leaves A, C. For a click nothing is marked, so all entries stay.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < next.size(); ++i)
      if (!drop[i]) next[kept++] = next[i];
    next.resize(kept);
  }
  // The size test comes first, because std::equal walks the old entries for as many steps as the
  // new list has.
  const bool same = next.size() == entries.size() &&
                    std::equal(next.begin(), next.end(), entries.begin(), [](const auto& a, const auto& b) {
                      return a.set == b.set && a.value == b.value;
                    });
  if (!same) {
    {
      CameraUndoStep step;
      // The list has its own record call, since its length varies and FieldOf offers only fixed
      // spans. It must come before the assignment.
      Undo_RecordSetList(s, kFieldObjectList);
      entries = next;
    }
    Element_PostChange(kChangeLights, nullptr, 0x7fffff00);
    // Adding and removing shift the positions, so rows and ids are rebuilt. A click on the list
    // keeps them, and with them the current selection.
    if (item != 1001) LightingStageDialogFillObjectList(this, s);
  }
  // Done even without a change, because a click may only have moved the selection that the remove
  // button depends on.
  Dialog_SetControlActive(this, 89, Dialog_HasListSelection(this, 1001));
}

// Claims only slider 90 and stores nothing, so a whole drag makes one undo step at the release,
// not one per movement.
bool DFWDialogLightingStage::DoControlTracking(FWEventHandler* control, FWEvent* phase) {
  if (!phase || ItemOf(control) != 90) return false;
  StageElement* s = LightingStage_Record(LightingStageDialogElement());
  if (!s) return false;
  // The framework passes the phase (0 press, 1 moving, 2 release) in place
  // of an event; the release reaches DoControl, which stores the value.
  std::int32_t now = 0;
  // The phase number is copied out of the memory with memcpy, which avoids reading an event object
  // as an integer.
  std::memcpy(&now, phase, sizeof now);
  if (now == 1) LightShowNumber(this, 47, Dialog_GetSliderValue(this, 90));
  return true;
}

// ---------------------------------------------------------------------------
// Copying a setting to other stages

bool DFWDialogLightingStage::DoControlContextClick(FWEventHandler* control) {
  Element* shown = LightingStageDialogElement();
  if (!LightingStage_Record(shown)) return true;
  const std::int32_t item = ItemOf(control);
  // The copy function is passed along to be applied to each target. The last argument admits other
  // kinds of element for item 10, whose copy rule needs just a channel.
  LightApplyToOthers(CopyLightingStageSetting, shown, item, item == 10);
  return true;
}

// Opens no undo step itself; it records the target's old value and relies on the step around the
// whole copy. Each rule returns early when the target already agrees, so equal targets get neither
// records nor notices.
void CopyLightingStageSetting(Element* source, Element* target, std::int32_t item) {
  StageElement* s = LightingStage_Record(source);
  if (!s || !target || source == target) return;
  if (item == 10) {
    // Any kind with an on channel takes the switch.
    const bool on = LightChannel(s, 1000) != 0;
    // The channel lookup comes first, so an element without channel 1000 is left alone. On and off
    // are compared, not values: 1 and 0.5 both count as on.
    if (!Channel_FindById(Element_GetChannels(target), 1000) || (LightChannel(target, 1000) != 0) == on) return;
    LightSetChannel(target, 1000, on ? 1 : 0);
    return;
  }
  StageElement* t = LightingStage_Record(target);
  if (!t) return;
  for (const ByteItem& b : kByteItems) {
    // Image switches 53 and 59 are left out; they match no later rule either and end in the
    // default without copying.
    if (b.item != item || item == 53 || item == 59) continue;
    auto* from = static_cast<std::uint8_t*>(FieldOf(s, b.field).data);
    auto* to = static_cast<std::uint8_t*>(FieldOf(t, b.field).data);
    if (*from == *to) return;
    // Record and write go to the target t; the source s is only read.
    LightingStageRecordField(t, b.field);
    *to = *from;
    if (b.postLights) Element_PostChange(kChangeLights, nullptr, 0x7fffff00);
    if (b.postRedraw) Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
    return;
  }
  for (const BitItem& b : kBits) {
    if (b.item != item) continue;
    // Only the one bit travels. The target's other bits in that word stay as they were.
    const bool on = LightBit(std::uint32_t(ShadowWord(s, b.word)), b.bit);
    std::int32_t& word = ShadowWord(t, b.word);
    if (LightBit(std::uint32_t(word), b.bit) == on) return;
    LightingStageRecordField(t, kFieldShadowWords);
    word = std::int32_t(LightWithBit(std::uint32_t(word), b.bit, on));
    return;
  }
  if (item >= 60 && item <= 64) {
    const int group = item - 60;
    if (LightingStageIsLinked(s, group) == LightingStageIsLinked(t, group)) return;
    LightingStageRecordField(t, kFieldLinkMask);
    LightingStageSetLinked(t, group, LightingStageIsLinked(s, group));
    return;
  }
  switch (item) {
    case 2:
      if (s->mode == t->mode) return;
      LightingStageRecordField(t, kFieldType);
      // The setter gives the target the lights for the new type, which is why its bounds and views
      // are announced afterwards.
      LightingStageSetType(t, s->mode);
      PostBoundsAndRedraw();
      return;
    case 27:
      if (s->shadow.type == t->shadow.type) return;
      LightingStageRecordField(t, kFieldShadowType);
      // Copies the type alone; unlike a choice in popup 27, it does not touch the target's shadow
      // switch.
      t->shadow.type = s->shadow.type;
      return;
    case 48: {
      // The shift binds tighter than the mask, so this keeps bits 24 and 25 in place. Source flags
      // 0x02000001 give 0x02000000, which replaces the same two bits in the target.
      const std::uint32_t level = s->shadow.Flags() & 3u << 24;
      if ((t->shadow.Flags() & 3u << 24) == level) return;
      LightingStageRecordField(t, kFieldShadowWords);
      t->shadow.SetFlags((t->shadow.Flags() & ~(3u << 24)) | level);
      return;
    }
    case 66:
    case 69: {
      const std::int16_t from = item == 66 ? s->lmde : s->modeWord;
      // A reference into the target, so the assignment after the record is the actual copy.
      std::int16_t& to = item == 66 ? t->lmde : t->modeWord;
      if (from == to) return;
      LightingStageRecordField(t, item == 66 ? kFieldLightMode : kFieldModeWord);
      to = from;
      return;
    }
    default: return;
  }
}

/*
 * Runs the blur, contrast, mirror and vertex colour tools on a strength map, and holds the dialog
 * that sizes the unfolded image. Blur and contrast rewrite the map at each preview, so OK has only
 * to record undo and cancel puts the old bytes back. Mirror and vertex colours touch the map only
 * after their dialog has ended with OK. The choices kept between uses live in one shared settings
 * object, which the dialogs write and the commands read afterwards. Dialogs are run through the
 * StrengthQuestions slot, and with nothing installed there each one counts as cancelled.
 */
#include "animator/palettes/strength/strength_tool_dialogs.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "animator/feedback/busy_cursor_services.h"
#include "animator/groups/group_dialog.h"
#include "animator/groups/strength_paint.h"
#include "animator/groups/strength_tools.h"
#include "animator/palettes/strength/strength_commands.h"
#include "animator/palettes/strength/strength_controls.h"
#include "animator/palettes/strength/strength_questions.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/group_setting_fields.h"
#include "animator/scene/element.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/shell/app_services.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/vertex/vertex_color_list.h"
#include "animator/groups/group_map_entries.h"
#include "animator/groups/group_vertex_colour_undo.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/fw_string.h"
#include "framework/controls/check_box.h"
#include "framework/controls/color_button.h"
#include "framework/controls/control_access.h"
#include "framework/controls/slider.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/group.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/view.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int32_t kAmountSlider = 6, kPassesSlider = 9, kBiasSlider = 12, kNormalsBox = 14;
constexpr std::int32_t kContrastSlider = 6, kBalanceSlider = 10;
constexpr std::int32_t kAxisSet = 6, kSidePicture = 8;
constexpr std::int32_t kModePopup = 4, kFullButton = 2, kZeroButton = 3, kToWeights = 6, kToColours = 7;
constexpr std::int32_t kWidthField = 4, kHeightField = 5;
constexpr std::int16_t kPromptList = 25105, kWidthPrompt = 72, kHeightPrompt = 73;
constexpr std::int16_t kNoteList = 25103, kColoursWritten = 40;
// The instance's state bit of a group frozen in the group dialog.
constexpr std::uint32_t kPlugInFrozenBit = 1u << 31;
constexpr std::uint32_t kMapMask = 0x7fffff00;
constexpr std::uint32_t kVertexColoursBit = 1u << 15;

// A slider whose positions are the values a preview keeps: hundredths, or
// whole passes.
void SliderRange(FWWindow* dialog, std::int32_t id, float value, float minimum, float maximum, float resolution) {
  // The last argument is the number of positions, both ends included: 0 to 1 in steps of 0.01
  // gives 100 + 1 = 101, and 1 to 10 in whole passes gives 9 + 1 = 10. Rounding keeps a quotient
  // just under a whole number from losing a position.
  if (auto* slider = FWFindControl<Slider>(dialog, id))
    slider->SetRange(minimum, maximum, value, std::int32_t(std::lround((maximum - minimum) / resolution)) + 1);
}

void Titled(FWWindow* dialog, const char* title, FWPoint at) {
  dialog->SetTitle(FWDynamicString(title), true);
  // A negative coordinate means that no place is asked for, and the dialog stays where it was
  // created; the vertex colour tool passes (-1, -1) for this.
  if (at.h >= 0 && at.v >= 0) dialog->MoveTo(at.h, at.v);
}

FWPoint PositionOf(FWWindow* dialog) {
  std::int32_t h = 0, v = 0;
  dialog->GetPosition(h, v);
  // FWPoint is built with the vertical value first, while GetPosition and MoveTo take the
  // horizontal one first.
  return FWPoint(std::int16_t(v), std::int16_t(h));
}

// Null when the control is absent or is not a colour button, so callers test it before use.
ColorButton* ColourButton(FWWindow* dialog, std::int32_t id) {
  return dynamic_cast<ColorButton*>(dialog->ViewMngr().FindViewById(id));
}

// Alpha goes in the top byte, the form of the fixed colours in VertexColorDialogUpdate: opaque red
// is 0xFFFF0000.
std::uint32_t Word(const FWColor& c) {
  return std::uint32_t(c.alpha) << 24 | std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue;
}

bool Run(FWModalDialog& dialog) {
  StrengthQuestionServices* questions = StrengthQuestions::Get();
  return questions && questions->RunDialog(dialog);
}

// The blur and contrast commands: the data prepared from the map, the
// dialog previewing on it, OK keeping the result as one undo step.
template <class Data, class Dialog>
void RunPreviewTool(GroupMapEntry* map, Data& data, const char* title, FWPoint& at) {
  if (!StrengthMapHasMesh(map)) {
    StrengthNote(kStrengthNoModel);
    return;
  }
  {
    // The block ends the busy cursor before the dialog opens.
    BusyCursorScope busy;
    if (data.Prepare() != 0) {
      StrengthNote(kStrengthNotPrepared);
      return;
    }
  }
  std::unique_ptr<Dialog> dialog;
  // Nothing has been previewed yet, so giving up here leaves the map as it was.
  try {
    dialog = std::make_unique<Dialog>(data);
  } catch (...) {
    return;
  }
  Titled(dialog.get(), title, at);
  // Shows the effect of the starting slider values at once, and means that OK without touching a
  // slider keeps that result.
  dialog->Preview();
  // The map already holds the last preview, so OK only records the undo for it. Cancel changes the
  // bytes back, which is why the refresh below runs in both cases.
  if (Run(*dialog))
    data.RecordUndo();
  else
    data.Restore();
  StrengthMapChanged(map);
  // Remembered after a cancel too, through the reference into the shared settings.
  at = PositionOf(dialog.get());
}

}  // namespace

// One instance for the whole run of the program. Callers get a reference, so what a dialog stores
// is visible at once to the command that opened it.
StrengthToolSettings& StrengthTools_Settings() {
  static StrengthToolSettings settings;
  return settings;
}

// The three sliders start from fixed values each time; of the blur's controls only the normals box
// is remembered.
CBlurDialog::CBlurDialog(CBlurData& data) : DFWModalBase(kBlurLayout), data_(data) {
  SliderRange(this, kAmountSlider, 0.5f, 0, 1, 0.01f);
  SliderRange(this, kPassesSlider, 1, 1, 10, 1);
  SliderRange(this, kBiasSlider, 0.5f, 0, 1, 0.01f);
  FWSetCheckBoxValue(this, kNormalsBox, StrengthTools_Settings().blurNormals, nullptr);
}

void CBlurDialog::Preview() {
  const bool normals = FWGetCheckBoxValue(this, kNormalsBox);
  // Stored at each preview and not at OK, so the choice outlasts a cancelled dialog.
  StrengthTools_Settings().blurNormals = normals;
  const float amount = Dialog_GetSliderValue(this, kAmountSlider), bias = Dialog_GetSliderValue(this, kBiasSlider);
  const auto passes = std::int32_t(Dialog_GetSliderValue(this, kPassesSlider));
  // When the data declines the parameters, the map is not recomputed and the preview is not
  // counted.
  if (!data_.SetParameters(amount, passes, bias, normals)) return;
  BusyCursorScope busy;
  data_.Apply();
  ++previews;
  StrengthMapChanged(data_.Map());
}

bool CBlurDialog::DoControlTracking(FWEventHandler* control, FWEvent* phase) {
  const std::int32_t item = StrengthItemOf(control), now = StrengthPhaseOf(phase);
  // Press, movement and release each preview. Without a phase the value is -1, and the call goes
  // on to the base class.
  if ((item == kAmountSlider || item == kPassesSlider || item == kBiasSlider) && now >= 0 && now <= 2) {
    Preview();
    return true;
  }
  return DFWModalBase::DoControlTracking(control, phase);
}

bool CBlurDialog::DoControl(FWEventHandler* control) {
  // The box previews, but its event still goes on to the base class like that of any other
  // control.
  if (StrengthItemOf(control) == kNormalsBox) Preview();
  return DFWModalBase::DoControl(control);
}

CContrastDialog::CContrastDialog(CContrastData& data) : DFWModalBase(kContrastLayout), data_(data) {
  SliderRange(this, kContrastSlider, 1, 0, 4, 0.01f);
  SliderRange(this, kBalanceSlider, 0.5f, 0, 1, 0.01f);
}

void CContrastDialog::Preview() {
  // As in the blur dialog, declined parameters leave the map and the count of previews alone.
  if (!data_.SetParameters(Dialog_GetSliderValue(this, kContrastSlider), Dialog_GetSliderValue(this, kBalanceSlider)))
    return;
  BusyCursorScope busy;
  data_.Apply();
  ++previews;
  StrengthMapChanged(data_.Map());
}

bool CContrastDialog::DoControlTracking(FWEventHandler* control, FWEvent* phase) {
  const std::int32_t item = StrengthItemOf(control), now = StrengthPhaseOf(phase);
  if ((item == kContrastSlider || item == kBalanceSlider) && now >= 0 && now <= 2) {
    Preview();
    return true;
  }
  return DFWModalBase::DoControlTracking(control, phase);
}

CMirrorDialog::CMirrorDialog() : DFWModalBase(kMirrorLayout) {
  const StrengthToolSettings& s = StrengthTools_Settings();
  FWSetRadioButtonSetValue(this, kAxisSet, s.mirrorAxis, nullptr);
  // The picture number encodes both choices, the axis in steps of two and the side in the lowest
  // place: axis 2 with side 1 is the base plus 5.
  ShowPicture(kMirrorPictureBase + 2 * s.mirrorAxis + s.mirrorSide);
}

void CMirrorDialog::ShowPicture(std::int32_t picture) {
  // Kept even when the layout has no picture box, because this number is the dialog's only record
  // of the side.
  picture_ = picture;
  if (auto* box = dynamic_cast<PictureBox*>(ViewMngr().FindViewById(kSidePicture))) {
    box->SetPicture(picture);
    box->Invalidate();
  }
}

bool CMirrorDialog::DoControl(FWEventHandler* control) {
  const std::int32_t item = StrengthItemOf(control);
  if (item == kAxisSet) {
    // A new axis keeps the chosen side: from the base plus 1, axis 0 and side 1, picking axis 2
    // leads to the base plus 1 + 4.
    const std::int32_t side = (picture_ - kMirrorPictureBase) & 1;
    ShowPicture(kMirrorPictureBase + side + 2 * FWGetRadioButtonSetValue(this, kAxisSet));
    return true;
  }
  if (item == kSidePicture) {
    // A click swaps the two pictures of one axis. Here and in AcceptOK the side is the low bit of
    // the number itself, which requires kMirrorPictureBase to be even.
    ShowPicture((picture_ & 1) == 0 ? picture_ + 1 : picture_ - 1);
    return true;
  }
  return DFWModalBase::DoControl(control);
}

// The settings are written here only, so cancelling leaves the earlier axis and side in place.
bool CMirrorDialog::AcceptOK(FWView*) {
  StrengthToolSettings& s = StrengthTools_Settings();
  s.mirrorAxis = FWGetRadioButtonSetValue(this, kAxisSet);
  s.mirrorSide = picture_ & 1;
  return true;
}

CVColorDialog::CVColorDialog(bool hasColours) : DFWModalBase(kVertexColourLayout) {
  // Turning colours into weights needs colours to read, so that button is off for a mesh that has
  // none.
  Dialog_SetControlActive(this, kToWeights, hasColours);
  FWSetPopupValue(this, kModePopup, StrengthTools_Settings().colourMode, nullptr);
  VertexColorDialogUpdate(*this);
}

bool CVColorDialog::DoControl(FWEventHandler* control) {
  const std::int32_t item = StrengthItemOf(control);
  if (item == kModePopup) {
    VertexColorDialogUpdate(*this);
    return true;
  }
  if (item == kToWeights || item == kToColours) {
    StrengthToolSettings& s = StrengthTools_Settings();
    s.colourMode = FWGetPopupValue(this, kModePopup);
    if (ColorButton* full = ColourButton(this, kFullButton)) s.fullWeight = FWColor::FromWord(full->GetColor());
    if (ColorButton* zero = ColourButton(this, kZeroButton)) s.zeroWeight = FWColor::FromWord(zero->GetColor());
    // Both buttons end the dialog with the same result; this field tells
    // StrengthVertexColorCommand which conversion to run.
    ended = item;
    EndDialog(1);
    return true;
  }
  return DFWModalBase::DoControl(control);
}

void VertexColorDialogUpdate(CVColorDialog& dialog) {
  const StrengthToolSettings& s = StrengthTools_Settings();
  const std::int32_t mode = FWGetPopupValue(&dialog, kModePopup);
  static constexpr std::uint32_t kShown[] = {0, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  ColorButton* full = ColourButton(&dialog, kFullButton);
  ColorButton* zero = ColourButton(&dialog, kZeroButton);
  // Mode 0 works between two colours of the user's choice, so the buttons show the remembered ones
  // and can be changed. The other modes show a fixed colour against black, and the clamp keeps an
  // unexpected mode inside the table.
  const bool two = mode == 0;
  if (full) full->SetColor(two ? Word(s.fullWeight) : kShown[std::clamp(mode, 1, 4)]);
  if (zero) zero->SetColor(two ? Word(s.zeroWeight) : 0xFF000000u);
  for (std::int32_t id : {kFullButton, kZeroButton, 8, 9}) Dialog_SetControlActive(&dialog, id, two);
}

CUnfoldDialog::CUnfoldDialog(float extentWidth, float extentHeight)
    : DFWModalBase(kUnfoldLayout), extentWidth_(extentWidth), extentHeight_(extentHeight) {
  const StrengthToolSettings& s = StrengthTools_Settings();
  // The larger remembered side becomes the longer side of the new image, and the other follows the
  // layout. With 640 by 480 remembered and an extent of 2 by 1, the fields show 640 and ceil(1 *
  // 640 / 2) = 320.
  const std::int32_t m = std::max(s.unfoldWidth, s.unfoldHeight);
  std::int32_t w = m, h = m;
  if (!(extentHeight > extentWidth))
    h = std::int32_t(std::ceil(extentHeight * float(m) / extentWidth));
  else
    w = std::int32_t(std::ceil(extentWidth * float(m) / extentHeight));
  FWSetEditTextFloat(this, kWidthField, w, nullptr);
  FWSetEditTextFloat(this, kHeightField, h, nullptr);
  FWSetCheckBoxValue(this, 6, s.unfoldOpen, nullptr);
  Titled(this, "Unfold Tool", s.unfoldAt);
}

// A side typed sets the other by the layout's proportions.
bool CUnfoldDialog::DoControl(FWEventHandler* control) {
  const std::int32_t item = StrengthItemOf(control);
  if (item != kWidthField && item != kHeightField) return DFWModalBase::DoControl(control);
  FWDynamicString prompt;
  const bool width = item == kWidthField;
  prompt.SetFromStringList(kPromptList, width ? kWidthPrompt : kHeightPrompt);
  std::int32_t value = 0;
  Dialog_GetIntField(this, item, 3, value, nullptr);
  if (!Dialog_GetRangedIntField(this, item, 3, value, 1, 32000, width ? 640 : 480, prompt, nullptr) && value <= 0)
    return true;
  // Rounded up, so that a partial pixel still gets its row or column: with an extent of 2 by 1, a
  // width of 501 gives a height of 251.
  const float other = width ? std::ceil(extentHeight_ * float(value) / extentWidth_)
                            : std::ceil(extentWidth_ * float(value) / extentHeight_);
  // An extent of zero makes the quotient infinite or NaN; the other field then keeps its number.
  if (std::isfinite(other)) FWSetEditTextFloat(this, width ? kHeightField : kWidthField, other, nullptr);
  return true;
}

// The position is kept even when the sizes are refused. Both sides are checked again because the
// one worked out in DoControl is not limited there: an extent of 1 by 2 and a width of 32000 put
// 64000 into the height field.
bool UnfoldDialogAccept(CUnfoldDialog& dialog) {
  StrengthToolSettings& s = StrengthTools_Settings();
  s.unfoldAt = PositionOf(&dialog);
  std::int32_t w = 0, h = 0;
  Dialog_GetIntField(&dialog, kWidthField, 0, w, nullptr);
  Dialog_GetIntField(&dialog, kHeightField, 0, h, nullptr);
  if (w < 1 || w > 32000 || h < 1 || h > 32000) return false;
  s.unfoldWidth = w;
  s.unfoldHeight = h;
  s.unfoldOpen = FWGetCheckBoxValue(&dialog, 6);
  return true;
}

void StrengthBlurCommand(GroupMapEntry* map) {
  CBlurData data(map, StrengthTools_Settings().blurNormals);
  RunPreviewTool<CBlurData, CBlurDialog>(map, data, "Blur Tool", StrengthTools_Settings().blurAt);
}

void StrengthContrastCommand(GroupMapEntry* map) {
  CContrastData data(map);
  RunPreviewTool<CContrastData, CContrastDialog>(map, data, "Contrast Tool", StrengthTools_Settings().contrastAt);
}

void StrengthMirrorCommand(GroupMapEntry* map) {
  if (!StrengthMapHasMesh(map)) {
    StrengthNote(kStrengthNoModel);
    return;
  }
  // A reference to the shared settings, so the axis and side used after the dialog are the ones
  // its AcceptOK has just stored.
  StrengthToolSettings& s = StrengthTools_Settings();
  std::unique_ptr<CMirrorDialog> dialog;
  try {
    dialog = std::make_unique<CMirrorDialog>();
  } catch (...) {
    return;
  }
  Titled(dialog.get(), "Mirror Tool", s.mirrorAt);
  if (!Run(*dialog)) return;
  s.mirrorAt = PositionOf(dialog.get());
  BusyCursorScope busy;
  if (!StrengthMapMirror(map, s.mirrorAxis, s.mirrorSide)) {
    StrengthNote(kStrengthMirrorFailed);
    return;
  }
  StrengthMapChanged(map);
}

void StrengthVertexColorCommand(GroupMapEntry* map) {
  GroupElement* group = StrengthMapGroup(map);
  // Checked before the dialog is built, since its constructor argument is read from the mesh.
  if (!group || !group->mesh) {
    StrengthNote(kStrengthNeedsGroup);
    return;
  }
  std::unique_ptr<CVColorDialog> dialog;
  try {
    dialog = std::make_unique<CVColorDialog>(group->mesh->colours != nullptr);
  } catch (...) {
    return;
  }
  Titled(dialog.get(), "Vertex Color Tool", FWPoint(-1, -1));
  if (!Run(*dialog)) return;
  if (dialog->ended == kToWeights) StrengthColorsToWeights(map);
  if (dialog->ended == kToColours) StrengthWeightsToColors(map);
}

namespace {

// Takes a colour as alpha, red, green, blue, so index 0 is skipped. Mode 0 is 1 less the mean
// channel distance from the full colour: with white as full, a grey of 0.5 gives 0.5 and black
// gives 0. The last case is a brightness whose factors add up to 1, so white gives 1 and pure
// green 0.59.
float WeightOf(const float c[4], std::int32_t mode, const FWColor& full) {
  const float r = c[1], g = c[2], b = c[3];
  switch (mode) {
    case 0:
      return 1.0f - (std::fabs(r - full.red / 255.0f) + std::fabs(g - full.green / 255.0f) +
                     std::fabs(b - full.blue / 255.0f)) / 3.0f;
    case 1: return r;
    case 2: return g;
    case 3: return b;
    default: return 0.30f * r + 0.59f * g + 0.11f * b;
  }
}

void Refresh(GroupMapEntry* map) { StrengthMapChanged(map); }

}  // namespace

void StrengthColorsToWeights(GroupMapEntry* map) {
  GroupElement* group = StrengthMapGroup(map);
  VertexColorList* colours = group && group->mesh ? group->mesh->colours.get() : nullptr;
  if (!colours) return;
  const StrengthToolSettings& s = StrengthTools_Settings();
  // Has to come before both the resize and the loop, which overwrite what undo must give back.
  StrengthMapRecordUndo(map);
  // One byte for each colour; without this the loop could write past the end of a shorter map.
  GroupMapEntryResize(map, std::int32_t(colours->colours.size()));
  for (std::size_t i = 0; i < colours->colours.size(); ++i) {
    float c[4] = {1, 0, 0, 0};
    colours->GetColor(std::int32_t(i), c);
    // The clamp keeps the product within a byte. The conversion then cuts off the fraction, so 0.5
    // becomes 127.
    const float w = std::clamp(WeightOf(c, s.colourMode, s.fullWeight), 0.0f, 1.0f);
    map->data[i] = std::uint8_t(w * 255.0f);
  }
  Refresh(map);
}

void StrengthWeightsToColors(GroupMapEntry* map) {
  GroupElement* group = StrengthMapGroup(map);
  if (!group || !group->mesh) return;
  auto* owner = static_cast<Element*>(map->owner);
  // A live model plug-in rebuilds the mesh, colours and all, at its next
  // regeneration: only a frozen one keeps what is written here.
  if (group->plugIn && !(group->plugIn->stateFlags & kPlugInFrozenBit)) {
    FWDynamicString name, text;
    Element_GetName(owner, name);
    text.SetFromStringList(kStrengthAlertList, kStrengthColoursRegenerated);
    text.SubstituteParam(name, 0);
    ShowAlert(kAlertStop, text);
    return;
  }
  const StrengthToolSettings& s = StrengthTools_Settings();
  const VertexColorList* old = group->mesh->colours.get();
  // Built as a separate list, because the old colours are still read in the loop and recorded for
  // undo afterwards.
  auto made = std::make_unique<VertexColorList>();
  made->encoding = 1;
  made->colours.assign(map->data.size(), 0);
  for (std::size_t i = 0; i < map->data.size(); ++i) {
    float c[4] = {1, 0, 0, 0};  // alpha, red, green, blue
    // Alpha, and in modes 1 to 3 the two channels not written, carry over from the old colour. A
    // vertex without one starts as opaque black.
    if (old && i < old->colours.size()) old->GetColor(std::int32_t(i), c);
    const float w = float(map->data[i]) / 255.0f;
    switch (s.colourMode) {
      case 0:
        // A straight blend of the two colours: a byte of 51 is a weight of 0.2, so a full red of
        // 255 over a zero red of 0 gives 0.2.
        c[1] = w * s.fullWeight.red / 255.0f + (1 - w) * s.zeroWeight.red / 255.0f;
        c[2] = w * s.fullWeight.green / 255.0f + (1 - w) * s.zeroWeight.green / 255.0f;
        c[3] = w * s.fullWeight.blue / 255.0f + (1 - w) * s.zeroWeight.blue / 255.0f;
        break;
      case 1: c[1] = w; break;
      case 2: c[2] = w; break;
      case 3: c[3] = w; break;
      default: c[1] = c[2] = c[3] = w; break;
    }
    made->SetColor(std::int32_t(i), c[0], c[1], c[2], c[3]);
  }
  {
    // The old colours and the option word are recorded before they change.
    SceneUndoStep step;
    // The option is recorded and the group dialog rebuilt only if the bit was off. This falls
    // within the same undo step as the colours, so undo takes both back together.
    if ((group->material.optionWord & kVertexColoursBit) == 0) {
      Group_RecordSettingField(owner, kGroupFieldMaterialOptions);
      group->material.optionWord |= kVertexColoursBit;
      GroupDialogRebuild();
    }
    if (UndoServices* undo = step.Service()) {
      const std::vector<std::uint8_t> bytes = GroupVertexColoursRecord(old);
      undo->Undo_RecordObject(owner, kGroupFieldVertexColours, std::int32_t(bytes.size()), bytes.data());
    }
    // Comes last because the assignment lets go of the list that old points to, and the record
    // above still reads it.
    group->mesh->colours = std::move(made);
  }
  Refresh(map);
  ShowAlertFromList(kAlertNote, kNoteList, kColoursWritten);
}

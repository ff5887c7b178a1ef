/*
 * Turns clicks, popup choices and typed text in the render window into changes of the default
 * output settings, the project's timing and the farm settings. DoControl and HandleControl sort
 * events by item number. Output edits work on a copy from Defaults() that StoreDefaults writes
 * back, while timing edits go into gProjectTime inside an undo step. Load and LoadTiming run the
 * other way and refill the controls from those stores, which is also how several refused edits are
 * put back. The free functions hold the single instance and test it for null, so
 * SetRenderRangeMode changes the project even without a dialog.
 */
#include "animator/handoff/render_dialog.h"

#include <algorithm>
#include <new>
#include <string>

#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/ask_for_name_services.h"
#include "animator/dialogs/film_size_services.h"
#include "animator/dialogs/frame_questions.h"
#include "animator/dialogs/selection_set_dialog.h"
#include "animator/dialogs/sibling_programs.h"
#include "animator/dialogs/view_option_dialogs.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/handoff/film_formats.h"
#include "animator/handoff/layer_sets.h"
#include "animator/handoff/network_render_settings.h"
#include "animator/handoff/render_dialog_rules.h"
#include "animator/handoff/render_range_services.h"
#include "animator/handoff/render_settings_undo.h"
#include "animator/handoff/scene_render_commands.h"
#include "animator/media/image_output_spec.h"
#include "animator/media/vid_compression_dialog.h"
#include "animator/media/vid_compressor_qtv.h"
#include "animator/rigging/render_settings_services.h"
#include "animator/handoff/effect_dialog.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/project_time_ops.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/app_services.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/element_dialog_edit.h"
#include "animator/shell/presets/resolution_presets.h"
#include "animator/shell/resolution_preset_find.h"
#include "base/platform_text.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int32_t kWindowKind = 1;
constexpr std::int16_t kTitleList = 25515;
constexpr std::size_t kTitleCharacters = 30;
constexpr std::int16_t kAlerts = 25102;
constexpr std::int16_t kFieldNames = 25105;
constexpr std::int16_t kQuestions = 25103;
constexpr std::int32_t kJobNameCharacters = 16;

// The values are the layout's item numbers, and some code depends on their order: FieldChanged
// takes kStart to kStep (73 to 76) as one range, and the region fields find their names by their
// distance from kRegionLeft.
enum Item : std::int32_t {
  kRender = 3,
  kQuality = 7,
  kFormat = 8,
  kRecursion = 31,
  kResolution = 33,
  kFilm = 34,
  kWidth = 35,
  kHeight = 36,
  kPixelAspect = 37,
  kRegionLeft = 40,
  kRegionRight = 41,
  kRegionTop = 42,
  kRegionBottom = 43,
  kLayout = 44,
  kStart = 73,
  kEnd = 74,
  kFrames = 75,
  kStep = 76,
  kStepMode = 77,
  kFrameRate = 78,
  kRangeMode = 79,
  kFarm = 82,
  kJobName = 83,
  kStrips = 85,
};

// The check boxes of output-flag bits: the item, the word (2 the second),
// the bit, and whether checked means clear.
struct FlagBox {
  std::int32_t item;
  std::int32_t word;
  std::int32_t bit;
  bool inverted;
};
constexpr FlagBox kFlagBoxes[] = {
    {10, 1, 25, false}, {11, 1, 17, false}, {12, 1, 16, false}, {13, 1, 22, false}, {14, 1, 21, false},
    {15, 1, 8, false},  {16, 1, 15, false}, {17, 1, 6, false},  {18, 1, 5, false},  {19, 1, 0, false},
    {20, 1, 24, false}, {21, 1, 19, false}, {22, 1, 4, false},  {23, 1, 18, false}, {24, 1, 3, false},
    {25, 1, 10, false}, {26, 1, 9, false},  {27, 1, 11, false}, {28, 1, 12, false}, {38, 1, 23, false},
    {80, 1, 14, true},  {69, 2, 0, false},  {70, 2, 1, false},  {71, 2, 2, false},
};

// Returned by reference so that CreateRenderDialog and DestroyRenderDialog can assign it; null
// means there is no dialog, which callers have to test for.
DFWDialogRender*& TheDialog() {
  static DFWDialogRender* dialog = nullptr;
  return dialog;
}

// Gives a working copy: changes to it reach the program's defaults only when it is handed to
// StoreDefaults, so a handler can return early and leave nothing half changed.
ImageOutputSpec Defaults() {
  ImageOutputSpec spec;
  GetDefaultImageOutputSpec(&spec);
  return spec;
}

std::uint32_t& FlagWord(ImageOutputSpec& spec, std::int32_t word) {
  return word == 2 ? spec.outputFlags2 : spec.outputFlags;
}

// For an inverted box the answer is turned round: item 80 has bit 14 inverted, so a clear bit
// gives false != true and the box shows checked.
bool BoxChecked(const ImageOutputSpec& spec, const FlagBox& box) {
  const std::uint32_t word = box.word == 2 ? spec.outputFlags2 : spec.outputFlags;
  const bool set = ((word >> box.bit) & 1u) != 0;
  return set != box.inverted;
}

FWDynamicString FieldName(std::int16_t entry) {
  FWDynamicString name;
  GetIndStringToFWString(name, kFieldNames, entry);
  return name;
}

void PostSizeChanges() {
  Element_PostChange(8, ChangeNumber(4), 0x7ffff000);
  Element_PostChange(1, nullptr, 0x7fffff00);
  Element_PostChange(12, ChangeNumber(400), 0x7ffff0ff);
}

// The callers have already written gProjectTime and closed their undo step when they post these.
void PostTimingChanges() {
  Element_PostChange(40, nullptr, 0x7fffff00);
  Element_PostChange(30, nullptr, 0x4ffffff);
  Element_PostChange(27, ChangeNumber(3), 0x4fffff0);
  Element_PostChange(27, ChangeNumber(1), 0x4fffff0);
  Element_PostChange(19, nullptr, 0x4fffff0);
  Element_PostChange(50, nullptr, 0x7ffff000);
}

void PostRangeChanges() {
  Element_PostChange(39, nullptr, 0x7fffffff);
  Element_PostChange(50, nullptr, 0x7ffff000);
}

// The preset whose size the output has exactly (the screen's for preset 8);
// 0 for none.
std::int32_t PresetOfSize(const ImageOutputSpec& spec) {
  // The result of the find is only a candidate; the last line accepts it when both sides match
  // exactly. If the screen preset is found but no screen is, w and h stay 0 and match no real
  // output size.
  const std::int32_t found = ResolutionPreset_Find(spec.width, spec.height);
  std::int32_t w = 0, h = 0;
  if (found == kScreenPreset) {
    if (const FWScreen* screen = FirstScreenWithMenuBar(FWGetMainScreen()))
      w = screen->rect.Width(), h = screen->rect.Height();
  } else if (!ResolutionPreset_Size(found, &w, &h)) {
    return 0;
  }
  return w == spec.width && h == spec.height ? found : 0;
}

bool FieldsRendered() { return gProjectTime.fields != 0; }

// The movie compressor's settings asked for (the image settings for
// compressor mode 1, else the sequence settings); the compressor changes only
// on OK.  Without a settings dialog the settings it has are taken.
bool RequestCompressorSettings(const ImageOutputSpec& spec) {
  // True means the format change may go ahead, so having no compressor dialog does not block it.
  if (!VideoImage::Vid_CompressionDialogSlot::Get()) return true;
  return SpecCompressor(spec).RequestSettings(spec.compressorMode == 1);
}

// The video-effect formats render with the effect settings, the others
// without.
void SetEffectSettingsOn(bool on) {
  if (RenderSettingsServices* settings = RenderSettings::Get()) settings->EffectSettingsSetEnabled(on);
}

// An edited copy of the defaults stored back as one undo step.
void StoreDefaults(const ImageOutputSpec& spec) {
  EditRenderSettings([&] { SetDefaultImageOutputSpec(spec); });
}

// The film's own size, asked for from the film sizes the output has (or its
// 'Cine' format's); the units are the film format's companion value.
bool AskForCustomFilm(ImageOutputSpec& spec) {
  // The question works on locals, so a cancelled one leaves spec as it was.
  double w = spec.filmWidth, h = spec.filmHeight;
  // Has to come before filmFormat is cleared below, because the format number selects the resource
  // that supplies the starting size.
  if (spec.filmFormat != 0) ReadCineResource(spec.filmFormat, &w, &h);
  std::int16_t units = spec.filmFormatValue;
  FilmSizeServices* sizes = FilmSizeDialog::Get();
  if (!sizes || !sizes->AskForFilmSize(&w, &h, &units)) return false;
  // Format 0 marks a film size of the user's own, matching entry 0 of the film popup, which Load
  // sets straight from this field.
  spec.filmFormat = 0;
  spec.filmWidth = w;
  spec.filmHeight = h;
  spec.filmFormatValue = units;
  return true;
}

class RangeSetter : public RenderRangeServices {
 public:
  // The leading :: is needed: without it the name would find this member again and the call would
  // never end.
  void SetRenderRangeMode(std::int32_t item) override { ::SetRenderRangeMode(item); }
};

}  // namespace

// A missing layout or list throws, which CreateRenderDialog catches and turns into having no
// dialog. The popups are treated as optional and are skipped when not found.
DFWDialogRender::DFWDialogRender() : TWDialog(kRenderDialogId, kWindowKind) {
  if (!CreateFromLayout()) throw std::bad_alloc();
  if (FWOpMenu* films = BuildFilmFormatMenu())
    if (auto* popup = FWFindControl<Popup>(this, kFilm)) popup->SetMenu(films, true);
  if (FWOpMenu* presets = ResolutionPreset_BuildMenu())
    if (auto* popup = FWFindControl<Popup>(this, kResolution)) popup->SetMenu(presets, true);
  // Entry 3 of the range popup stands for no choice: the line between the
  // modes and the step.
  if (auto* range = FWFindControl<Popup>(this, kRangeMode))
    if (FWOpMenu* menu = range->GetMenu())
      if (FWUserOp* line = menu->GetItem(3)) line->flags |= kOpSeparator | kOpDisabled;
  sets_ = FWFindControl<ListBox>(this, 1091);
  shaders_ = FWFindControl<ListBox>(this, 1096);
  // Other methods use both lists without a null test, so a constructed dialog must have them.
  if (!sets_ || !shaders_) throw std::bad_alloc();
  // Rows without numbers, tree lines or editing, dragged into another
  // order; a set row's mark is its render-without-shaders switch.  The
  // set list takes selection sets dropped on it.
  sets_->SetFlags(0x2004F);
  shaders_->SetFlags(0x2006F);
  sets_->SetDropHandler(&RenderDialogSetsDrop());
  // DoControl answers for both lists under their item numbers, 1091 and 1096.
  for (ListBox* list : {sets_, shaders_}) list->SetCommandTarget(this);
  FWDynamicString title;
  GetIndStringToFWString(title, kTitleList, 1);
  SetTitle(FWDynamicString(FWFirstCharacters(title.CString(), kTitleCharacters).c_str()), true);
  SaveBounds();
}

// The base class has the first say; what it leaves is sorted by item number here and reported as
// handled, even when no case knows the item.
bool DFWDialogRender::DoControl(FWEventHandler* control) {
  if (TWDialog::DoControl(control)) return true;
  auto* view = dynamic_cast<FWView*>(control);
  // A handler that is not a view gets item 0, which ends in CheckBoxClicked and matches no box
  // there.
  const std::int32_t item = view ? view->GetItemId() : 0;
  switch (item) {
    case kRender: RenderDialogRenderCommand(); break;
    case 88: AddLayerSets(); break;
    case 89: DeleteLayerSets(); break;
    case 93: AddLayerShader(); break;
    case 94: DeleteLayerShaders(); break;
    case 97: LayerSwitchClicked(); break;
    case 1091:
      // One list item reports several kinds of event, so the kind has to be read to tell a drag or
      // a double click from a plain change of the list.
      if (sets_->GetNotificationKind() == kOutlineRowsMoved) SetRowsMoved();
      else if (sets_->GetNotificationKind() == kOutlineActivated) SelectionSetDialog_Open();
      else SetListChanged();
      break;
    case 1096:
      if (shaders_->GetNotificationKind() == kOutlineRowsMoved) ShaderRowsMoved();
      else if (shaders_->GetNotificationKind() == kOutlineActivated) EditCurrentShaderParameters();
      else ShaderListChanged();
      break;
    case kQuality:
    case kFormat:
    case kResolution:
    case kFilm:
    case kLayout:
    case kRangeMode: PopupChosen(item); break;
    case kFrameRate: FrameRateChosen(); break;
    // The flag boxes have no cases of their own: their numbers are looked up in kFlagBoxes, so a
    // new flag box needs just a table row.
    default: CheckBoxClicked(item); break;
  }
  return true;
}

// A context click on Render renders with a program the user chooses.
bool DFWDialogRender::DoControlContextClick(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  if (!view || view->GetItemId() != kRender) return TWDialog::DoControlContextClick(control);
  RenderDialogRenderWithChosenProgram();
  return true;
}

void DFWDialogRender::HandleControl(FWView* view) {
  // The base class handles the notice first; FieldChanged then ignores items that are not typed
  // fields.
  TWDialog::HandleControl(view);
  if (view) FieldChanged(view->GetItemId());
}

// ---------------------------------------------------------------------------
// Loading

void DFWDialogRender::Load() {
  // One snapshot fills the output controls. The farm settings and the timing are not part of it
  // and are read from their own stores below.
  const ImageOutputSpec spec = Defaults();
  FWSetPopupValue(this, kFormat, RenderEntryOfFormat(spec.formatCode), nullptr);
  FWSetPopupValue(this, kQuality, spec.qualityLevel, nullptr);
  // The preset the output's size is, before the one stored: a reset output
  // takes the screen's size but may keep an older preset number.
  const std::int32_t exact = PresetOfSize(spec);
  // Presets count from 1 and popup entries from 0: preset 5 selects entry 4. The lower limit of 1
  // makes a stored preset of 0 select entry 0 instead of -1.
  FWSetPopupValue(this, kResolution, std::max(1, exact > 0 ? exact : spec.resolutionPreset) - 1, nullptr);
  FWSetPopupValue(this, kFilm, spec.filmFormat, nullptr);
  FWSetPopupValue(this, kLayout, spec.layoutMode, nullptr);
  for (const FlagBox& box : kFlagBoxes) FWSetCheckBoxValue(this, box.item, BoxChecked(spec, box), nullptr);
  Dialog_SetFloatText(this, kWidth, float(spec.width), 0, nullptr);
  Dialog_SetFloatText(this, kHeight, float(spec.height), 0, nullptr);
  Dialog_SetFloatText(this, kPixelAspect, spec.pixelAspect, 3, nullptr);
  Dialog_SetFloatText(this, kRecursion, float(spec.recursionLimit), 0, nullptr);
  Dialog_SetFloatText(this, kRegionLeft, float(spec.regionLeft), 3, nullptr);
  Dialog_SetFloatText(this, kRegionRight, float(spec.regionRight), 3, nullptr);
  Dialog_SetFloatText(this, kRegionTop, float(spec.regionTop), 3, nullptr);
  Dialog_SetFloatText(this, kRegionBottom, float(spec.regionBottom), 3, nullptr);
  Dialog_SetFloatText(this, kStrips, float(spec.stripCount), 0, nullptr);
  FWSetCheckBoxValue(this, kFarm, NetworkRendering().on, nullptr);
  FWSetEditTextString(this, kJobName, NetworkRendering().jobName, nullptr);
  LoadTiming();
  LoadLayerSets();
}

void DFWDialogRender::LoadTiming() {
  const ProjectTime& t = gProjectTime;
  Dialog_SetFloatText(this, kStart, float(t.startTime), 3, nullptr);
  Dialog_SetFloatText(this, kEnd, float(t.endTime), 3, nullptr);
  const std::int32_t count = RenderFrameCount(t.startTime, t.endTime, t.framesPerSecond);
  // With fields on, the count is of fields and the user sees frames: a count of 60 shows as 30.
  // TimingFieldChanged doubles the typed number to go back.
  Dialog_SetFloatText(this, kFrames, float(FieldsRendered() ? count / 2 : count), 0, nullptr);
  Dialog_SetFloatText(this, kStep, float(t.frameStep), 0, nullptr);
  FWSetCheckBoxValue(this, kStepMode, t.stepMode != 0, nullptr);
  // Modes 1 to 3 are entries 0 to 2; PopupChosen adds the 1 back.
  FWSetPopupValue(this, kRangeMode, t.rangeMode - 1, nullptr);
  FWSetPopupValue(this, kFrameRate, Time_FrameRatePreset(), nullptr);
  // The strip count can be edited only while the range is the current frame, mode 3.
  Dialog_SetControlActive(this, kStrips, t.rangeMode == 3);
  // Fields take new text without drawing it.
  InvalidateRect(nullptr);
}

// ---------------------------------------------------------------------------
// Output settings

void DFWDialogRender::CheckBoxClicked(std::int32_t item) {
  // The farm switch lies outside the output settings and the project time, so it is stored
  // directly and no undo step is made here.
  if (item == kFarm) {
    NetworkRendering().on = FWGetCheckBoxValue(this, kFarm);
    return;
  }
  if (item == kStepMode) {
    const std::int16_t mode = FWGetCheckBoxValue(this, kStepMode) ? 1 : 0;
    // Returning on an equal value keeps a step that changes nothing out of the undo history.
    if (mode == gProjectTime.stepMode) return;
    Undo_BeginStep();
    Undo_RecordTime();
    gProjectTime.stepMode = mode;
    Undo_EndStep();
    PostTimingChanges();
    return;
  }
  for (const FlagBox& box : kFlagBoxes) {
    if (box.item != item) continue;
    ImageOutputSpec spec = Defaults();
    const bool checked = FWGetCheckBoxValue(this, item);
    // The comparison is made in terms of the box, so inverted flags need no special case: when the
    // two differ, the bit must flip, whichever way round it is read.
    if (checked == BoxChecked(spec, box)) return;
    FlagWord(spec, box.word) ^= 1u << box.bit;
    StoreDefaults(spec);
    // These two flags also tell the rest of the program about the change; the other boxes in the
    // table only store their bit.
    if (item == 20) Element_PostChange(1, ChangeNumber(4), 0x7fffff00);
    if (item == 38) Element_PostChange(1, nullptr, 0x7fffff00);
    return;
  }
}

void DFWDialogRender::PopupChosen(std::int32_t item) {
  const std::int32_t entry = FWGetPopupValue(this, item);
  // Handled before the copy of the defaults is taken because the range belongs to the project's
  // time, not to the output settings.
  if (item == kRangeMode) {
    SetRenderRangeMode(entry + 1);
    return;
  }
  ImageOutputSpec spec = Defaults();
  bool sizeChanged = false;
  switch (item) {
    case kQuality:
      if (entry == spec.qualityLevel) return;
      spec.qualityLevel = std::int16_t(entry);
      break;
    case kFormat: {
      const std::int16_t format = RenderFormatOfEntry(entry);
      // Choosing the present format again ends here, so it does not bring up the compressor
      // settings.
      if (format == spec.formatCode) return;
      // Asked before anything is changed: on a cancel it is enough to set the popup back, since
      // neither spec nor the effect settings have been touched.
      if ((format == kOutputMovie || format == kOutputPict) && !RequestCompressorSettings(spec)) {
        FWSetPopupValue(this, kFormat, RenderEntryOfFormat(spec.formatCode), nullptr);
        return;
      }
      // Runs for every accepted format change, so leaving an effect format also switches the
      // effect settings off.
      SetEffectSettingsOn(format == kOutputEffect1 || format == kOutputEffect2);
      if (format == kOutputEffect1 || format == kOutputEffect2) EffectDialogShowFor();
      spec.formatCode = format;
      break;
    }
    case kLayout:
      if (entry == spec.layoutMode) return;
      spec.layoutMode = entry;
      sizeChanged = true;
      break;
    case kFilm:
      if (entry < 0) return;
      // Entry 0 is not compared with the present format, so a custom size can be chosen again to
      // edit its numbers.
      if (entry == 0) {
        if (!AskForCustomFilm(spec)) {
          FWSetPopupValue(this, kFilm, spec.filmFormat, nullptr);
          return;
        }
      } else {
        if (entry == spec.filmFormat) return;
        SetFilmFormat(&spec, entry, spec.filmFormatValue);
      }
      {
        // Layout mode 1 ignores the pixel aspect, and a stored 0 counts as 1, since it would
        // otherwise make the height 0 before the clamp.
        const double m = spec.layoutMode == 1 || spec.pixelAspect == 0 ? 1.0 : double(spec.pixelAspect);
        // The width stays and the height follows the film. With a film aspect of 0.75 and a width
        // of 720, m = 1 gives 540 and m = 1.5 gives 810. Fractions are cut off, and the clamp
        // keeps at least one line and at most the largest side.
        spec.height = std::clamp(std::int32_t(RenderFilmAspect(spec) * spec.width * m), 1, kRenderLargestSide);
      }
      sizeChanged = true;
      break;
    case kResolution: {
      const std::int32_t preset = entry + 1;
      RenderFrameSize base;
      double aspect = 1;
      // The screen preset has no fixed size, so it is read from the screen at this moment, and its
      // aspect stays 1.
      if (preset == kScreenPreset) {
        const FWScreen* screen = FirstScreenWithMenuBar(FWGetMainScreen());
        if (!screen) return;
        base = {screen->rect.Width(), screen->rect.Height()};
      } else if (!ResolutionPreset_Size(preset, &base.width, &base.height) ||
                 !ResolutionPreset_Aspect(preset, &aspect)) {
        return;
      }
      RenderApplyPreset(spec, preset, base, aspect);
      sizeChanged = true;
      break;
    }
    default: return;
  }
  StoreDefaults(spec);
  // A size choice can alter fields other than the popup clicked, so the controls are reloaded.
  // This must follow StoreDefaults, because Load reads the defaults and not this copy.
  if (sizeChanged) {
    Load();
    PostSizeChanges();
  }
}

void DFWDialogRender::FieldChanged(std::int32_t item) {
  if (item == kJobName) return JobNameChanged();
  if (item >= kStart && item <= kStep) return TimingFieldChanged(item);
  // The field is read into a copy that is stored only when OutputFieldChanged reports a change;
  // otherwise the copy is dropped and no undo step is made.
  ImageOutputSpec spec = Defaults();
  if (!OutputFieldChanged(item, spec)) return;
  StoreDefaults(spec);
  InvalidateRect(nullptr);
}

// Reads the field into the working copy: true when a value changed.
bool DFWDialogRender::OutputFieldChanged(std::int32_t item, ImageOutputSpec& spec) {
  switch (item) {
    case kRecursion:
      return Dialog_GetRangedIntField(this, item, 1, spec.recursionLimit, 0, 255, spec.recursionLimit,
                                      FieldName(54), nullptr);
    case kStrips: return Dialog_GetIntField(this, item, 1, spec.stripCount, nullptr);
    case kPixelAspect:
      if (!Dialog_GetRangedFloat32Field(this, item, 3, spec.pixelAspect, 0.01f, 30.0f, 1.0f, FieldName(27), nullptr))
        return false;
      PostSizeChanges();
      return true;
    case kWidth:
    case kHeight: {
      std::int32_t typed = item == kWidth ? spec.width : spec.height;
      if (!Dialog_GetIntField(this, item, 1, typed, nullptr)) return false;
      // A typed width can move the height too, so both come back from the rule, while a typed
      // height leaves the width alone.
      if (item == kWidth) {
        const RenderFrameSize size = RenderWidthEntered(spec, typed);
        spec.width = size.width;
        spec.height = size.height;
      } else {
        spec.height = RenderHeightEntered(spec, typed);
      }
      const std::int32_t preset = ResolutionPreset_Find(spec.width, spec.height);
      // The popup follows a typed size when a preset is found and otherwise keeps its entry.
      if (preset > 0) FWSetPopupValue(this, kResolution, preset - 1, nullptr);
      // Both fields are rewritten, since the rules above may have changed the other side or
      // adjusted the typed number.
      Dialog_SetFloatText(this, kWidth, float(spec.width), 0, nullptr);
      Dialog_SetFloatText(this, kHeight, float(spec.height), 0, nullptr);
      PostSizeChanges();
      return true;
    }
    case kRegionLeft:
    case kRegionRight:
    case kRegionTop:
    case kRegionBottom: {
      const bool horizontal = item == kRegionLeft || item == kRegionRight;
      // low and high refer to the two edges of the axis being edited, so one piece of code serves
      // all four fields.
      double& low = horizontal ? spec.regionLeft : spec.regionTop;
      double& high = horizontal ? spec.regionRight : spec.regionBottom;
      const bool first = item == kRegionLeft || item == kRegionTop;
      double& value = first ? low : high;
      // Each edge is limited by its partner, which keeps low from passing high inside 0 to 1. With
      // left 0.25 and right 0.75, left may run from 0 to 0.75 and right from 0.25 to 1.
      const double minimum = first ? 0 : low, maximum = first ? high : 1;
      if (!Dialog_GetRangedFloatField(this, item, 1, value, minimum, maximum, value,
                                      FieldName(std::int16_t(41 + item - kRegionLeft)), nullptr))
        return false;
      Element_PostChange(8, ChangeNumber(4), 0x7ffff000);
      return true;
    }
    default: return false;
  }
}

void DFWDialogRender::JobNameChanged() {
  auto* field = FWFindControl<EditText>(this, kJobName);
  if (!field) return;
  // An emptied field empties the name: the farm render asks for one then.
  FWDynamicString text;
  field->GetText(text);
  if (!JobNameTextFilter(text.CString())) {
    // The name kept stays in the field.
    App_Beep();
    FWSetEditTextString(this, kJobName, NetworkRendering().jobName, nullptr);
    return;
  }
  NetworkRendering().jobName = text;
}

// ---------------------------------------------------------------------------
// Timing

void DFWDialogRender::TimingFieldChanged(std::int32_t item) {
  // Edits go into a copy so that a start after the end can be refused below with the project still
  // unchanged.
  ProjectTime t = gProjectTime;
  const double fps = t.framesPerSecond;
  bool changed = false;
  if (item == kStart || item == kEnd) {
    double& value = item == kStart ? t.startTime : t.endTime;
    changed = Dialog_GetFloatField(this, item, 0, value, nullptr);
  } else if (item == kFrames) {
    const std::int32_t count = RenderFrameCount(t.startTime, t.endTime, fps);
    std::int32_t shown = FieldsRendered() ? count / 2 : count;
    // The upper limit is half the largest 32-bit number because the typed frames may be doubled
    // into fields: 1073741823 * 2 = 2147483646 still fits.
    if (Dialog_GetRangedIntField(this, item, 1, shown, 1, 2147483647 / 2, shown, FieldName(49), nullptr)) {
      const std::int64_t frames = FieldsRendered() ? std::int64_t(shown) * 2 : shown;
      // The end time is that of the last frame, hence the - 1. From start 0 at 30 frames a second,
      // 31 frames end at 30 / 30 = 1 second. With fields at 60 a second, 30 frames are 60 fields
      // and end at 59 / 60.
      t.endTime = double(frames - 1) / fps + t.startTime;
      changed = true;
    }
  } else if (item == kStep) {
    if (Dialog_GetRangedIntField(this, item, 1, t.frameStep, 1, 2147483647, 1, FieldName(32), nullptr)) {
      // Typing a step also turns the step mode on, so the number takes effect without a click on
      // the check box.
      t.stepMode = 1;
      changed = true;
    }
  }
  if (!changed) return;
  if (t.startTime > t.endTime) {
    ShowAlertFromList(kAlertCaution, kAlerts, 136);
    // Puts the stored times back in the fields in place of the refused ones.
    LoadTiming();
    return;
  }
  Undo_BeginStep();
  // Records the old time, so it has to run before the assignments below.
  Undo_RecordTime();
  gProjectTime.startTime = t.startTime;
  gProjectTime.endTime = t.endTime;
  gProjectTime.frameStep = t.frameStep;
  gProjectTime.stepMode = t.stepMode;
  // The frame count depends on both times and is kept beside them, so it must be renewed whenever
  // either changes.
  gProjectTime.frameCount = RenderFrameCount(t.startTime, t.endTime, fps);
  Undo_EndStep();
  // The current time may lie outside the new range; it is brought inside before the current frame
  // is worked out from it, and the controls and notices come last so that they see the final
  // values.
  Time_ClampCurrent();
  Time_SyncCurrentFrame();
  LoadTiming();
  PostTimingChanges();
}

// Entry n is the frame-rate preset n + 1 (1 30, 2 60 fields, 3 25, 4 50
// fields, 5 24 frames a second); entry 0 asks for a rate of the user's own
// first.  Either is confirmed before the project is re-timed.
void DFWDialogRender::FrameRateChosen() {
  const std::int32_t entry = FWGetPopupValue(this, kFrameRate);
  const std::int32_t current = Time_FrameRatePreset();
  double rate = gProjectTime.framesPerSecond;
  bool fields = FieldsRendered();
  // Entry 0 asks for the rate right here, before the yes or no question; rate and fields are
  // locals, so a refusal of either leaves the project alone.
  const bool asked = entry > 0 || (entry == 0 && AskForFrameRate(rate, fields));
  UserFeedbackServices* ask = UserFeedback::Get();
  FWDynamicString question;
  GetIndStringToFWString(question, kQuestions, 2);
  // Entry 0 is let through even when it is the current one, so that a custom rate can be changed
  // to another. Otherwise the current entry counts as no change, and its question is skipped.
  if ((entry == current && entry != 0) || !asked || !ask || !ask->AskYesNo(question)) {
    FWSetPopupValue(this, kFrameRate, current, nullptr);
    return;
  }
  Undo_BeginStep();
  Undo_RecordTime();
  // A rate of the user's own is standard 0 (preset 1 keeps the rate).
  if (entry == 0) Time_SetFrameRate(rate, fields);
  Time_SetFrameRatePreset(entry + 1);
  Undo_EndStep();
  const double fps = gProjectTime.framesPerSecond;
  // The compressor is given whole frames: at 60 fields a second it gets 30.
  VideoImage::Vid_CompressorQTV::Instance().SetFrameRate(FieldsRendered() ? fps / 2 : fps);
  Time_ClampCurrent();
  Time_SyncCurrentFrame();
  LoadTiming();
  PostTimingChanges();
}

// ---------------------------------------------------------------------------
// Module operations

namespace {
// Its typed fields take the Edit commands; while its shader list has the
// focus, Copy and Paste take the current set's layer shaders ('LSHD').
class RenderDialogEdit final : public ElementDialogEdit {
 public:
  FWWindow* DialogEdit_Window() override { return RenderDialog(); }
  std::int32_t DialogEdit_Kind() override { return kRenderDialogId; }

  CopyChoice DialogEdit_CopyChoice(FWDynamicString& label) override {
    // The checks go from the focus to the selection: without the focus the dialog offers no choice
    // of its own, while a focused list with no selected shader says there is nothing to copy.
    if (!ShaderListFocused()) return CopyChoice::kNoChoice;
    const LayerSet* set = ProjectLayerSets().CurrentSet();
    if (!set || !set->HasSelectedShader()) return CopyChoice::kNothingToCopy;
    label.SetFromStringList(kEditLabels, kLabelCopyShaders);
    return CopyChoice::kCopies;
  }
  void DialogEdit_Copy() override { LayerShadersCopy(kLayerShaderKind); }

  bool DialogEdit_PasteLabel(Atlas::FourCC type, FWDynamicString& label) override {
    if (type != kLayerShaderKind || !ShaderListFocused() || !ProjectLayerSets().CurrentSet()) return false;
    label.SetFromStringList(kEditLabels, kLabelPasteShaders);
    return true;
  }
  void DialogEdit_Paste(const ClipboardSnapshot& data) override {
    if (data.type != kLayerShaderKind) return;
    // The paste is wrapped so that the undo step is closed on both paths; an exception is passed
    // on only after Undo_EndStep, which keeps later edits from joining a step left open.
    Undo_BeginStep();
    try {
      LayerShadersPaste(kLayerShaderKind);
    } catch (...) {
      Undo_EndStep();
      throw;
    }
    Undo_EndStep();
    // The pasted shaders are in the project's layer sets by now, not yet in the list, so the rows
    // are rebuilt.
    if (RenderDialog()) RenderDialog()->LoadLayerSets();
  }

 private:
  static constexpr Atlas::FourCC kLayerShaderKind = Atlas::MakeFourCC("LSHD");
  static constexpr std::int16_t kEditLabels = 25202, kLabelCopyShaders = 38, kLabelPasteShaders = 39;
  static bool ShaderListFocused() {
    // Tests for the dialog first, as the edit object is a static and can exist without one.
    DFWDialogRender* d = RenderDialog();
    ListBox* list = d ? d->ShaderList() : nullptr;
    return list && list->IsVisible() && d->ViewMngr().GetFocusView() == list;
  }
};

RenderDialogEdit& Edit() {
  static RenderDialogEdit edit;
  return edit;
}
}  // namespace

bool CreateRenderDialog() {
  try {
    // If the constructor throws, the assignment never takes place and the edit handler is not
    // installed.
    TheDialog() = new DFWDialogRender;
    ElementDialogEdit_Install(&Edit());
  } catch (...) {
    TheDialog() = nullptr;
  }
  return true;
}

void DestroyRenderDialog() {
  // The handler finds its window through RenderDialog(), so it is taken out while the dialog still
  // exists.
  ElementDialogEdit_Remove(&Edit());
  delete TheDialog();
  TheDialog() = nullptr;
}

DFWDialogRender* RenderDialog() { return TheDialog(); }

void RenderDialogRefresh() {
  if (TheDialog()) TheDialog()->Load();
}

void RenderDialogRefreshTiming() {
  if (TheDialog()) TheDialog()->LoadTiming();
}

void RenderDialogShow() {
  DFWDialogRender* d = TheDialog();
  if (!d) return;
  // The controls are refilled before the window appears, so settings changed while it was hidden
  // show up to date.
  d->Load();
  d->InvalidateRect(nullptr);
  d->Show();
}

void RenderDialogHide() {
  if (TheDialog()) TheDialog()->Hide();
}

namespace {

// The step asked for (choice 5): the step mode comes on when the step
// changed while it was off; the range mode stays.
void AskForRenderStep() {
  ProjectTime& t = gProjectTime;
  // The question edits a local, because t is the live project time and a cancelled question must
  // not alter it.
  std::int32_t step = t.frameStep;
  if (!AskFrameSkip(step)) return;
  Undo_BeginStep();
  Undo_RecordTime();
  t.frameStep = step;
  // Set after each accepted answer, with no comparison against the old step or mode.
  t.stepMode = 1;
  Undo_EndStep();
  PostRangeChanges();
}

}  // namespace

void SetRenderRangeMode(std::int32_t value) {
  ProjectTime& t = gProjectTime;
  if (value == 5) {
    AskForRenderStep();
    RenderDialogRefreshTiming();
    return;
  }
  // Entry 3 of the popup, the separator, would arrive here as 4. Nothing changes, but the refresh
  // sets the popup back to the mode in force.
  if (value < 1 || value > 3) {
    RenderDialogRefreshTiming();
    return;
  }
  const std::int32_t count = RenderFrameCount(t.startTime, t.endTime, t.framesPerSecond);
  // The highest number the range may name: 60 for 60 frames, but 59 for 60 fields.
  const std::int32_t last = FieldsRendered() ? count - 1 : count;
  ProjectTime next = t;
  next.rangeMode = std::int16_t(value);
  if (value == 2) {
    bool reversed = t.reverse != 0;
    // Coming from another mode, the question starts from the whole project; in mode 2 already, it
    // starts from the stored range.
    if (t.rangeMode != 2) next.rangeFirst = 1, next.rangeLast = last;
    // The project may have become shorter since the range was stored. With last at 50, a range of
    // 10 to 90 becomes 10 to 50, and 70 to 90 becomes 50 to 50. The first frame is clamped first
    // because it is the lower limit for the second, and max(1, last) keeps the limits in order for
    // a project with no frames.
    next.rangeFirst = std::clamp(next.rangeFirst, 1, std::max(1, last));
    next.rangeLast = std::clamp(next.rangeLast, next.rangeFirst, std::max(1, last));
    if (!AskForFrameRange(next.rangeFirst, next.rangeLast, reversed, last, FieldsRendered())) {
      // The popup already shows the clicked entry, so a cancel has to bring back the real mode.
      RenderDialogRefreshTiming();
      return;
    }
    next.reverse = reversed ? 1 : 0;
  } else {
    next.reverse = 0;
    // Mode 3 leaves the stored range numbers as they were.
    if (value == 1) next.rangeFirst = 1, next.rangeLast = last;
  }
  // For the current frame the range numbers play no part, so they are not compared. An unchanged
  // choice makes no undo step and posts nothing.
  const bool same = next.rangeMode == t.rangeMode && next.reverse == t.reverse &&
                    (value == 3 || (next.rangeFirst == t.rangeFirst && next.rangeLast == t.rangeLast));
  if (!same) {
    Undo_BeginStep();
    Undo_RecordTime();
    t.rangeMode = next.rangeMode;
    t.reverse = next.reverse;
    t.rangeFirst = next.rangeFirst;
    t.rangeLast = next.rangeLast;
    Undo_EndStep();
    PostRangeChanges();
  }
  RenderDialogRefreshTiming();
}

void RenderDialogResetRangeMode() {
  // Only the current-frame mode is reset; a frame range chosen by the user survives.
  if (gProjectTime.rangeMode != 3) return;
  SetRenderRangeMode(1);
  if (TheDialog() && TheDialog()->IsVisible()) TheDialog()->Load();
}

bool RenderPrecheck(const ImageOutputSpec& spec) {
  // Layouts other than 1 and 2 have no limits here.
  if (spec.layoutMode != 1 && spec.layoutMode != 2) return true;
  const bool farm = NetworkRendering().on;
  if (spec.formatCode == kOutputMovie && gProjectTime.rangeMode == 3 && !farm) return true;
  std::int16_t entry = 133;
  // The alert names the first obstacle: 133 for a format other than the movie, 240 for a movie
  // whose range is not the current frame, and 241 when the farm switch alone stands in the way.
  if (spec.formatCode == kOutputMovie) entry = gProjectTime.rangeMode == 3 ? 241 : 240;
  ShowAlertFromList(kAlertCaution, kAlerts, entry);
  return false;
}

bool RenderJobNameReady() {
  NetworkRenderSettings& network = NetworkRendering();
  // A name matters only to the farm, so a local render passes without one.
  if (!network.on || network.jobName.Length() != 0) return true;
  ShowAlertFromList(kAlertNote, kAlerts, 135);
  AskForNameServices* ask = AskForNameDialogs::Get();
  std::string name;
  // The answer goes through the same filter as text typed in the dialog, and an empty one counts
  // as a refusal, since the farm render needs a name.
  if (!ask || !ask->AskForName(name, kJobNameCharacters) || name.empty() || !JobNameTextFilter(name)) return false;
  network.jobName = FWDynamicString(FWFirstCharacters(name, kJobNameCharacters).c_str());
  // Shows the new name in the dialog's field, which would otherwise still be empty.
  RenderDialogRefresh();
  return true;
}

void RenderDialogRenderCommand() {
  // Typed text reaches the settings through a deferred notice, so it is committed first; the
  // checks and the render would otherwise use the values from before the last edit.
  Dialog_CommitPendingEdits();
  if (!RenderPrecheck(Defaults())) return;
  if (!RenderJobNameReady()) return;
  RenderSceneCommand(nullptr);
}

void RenderDialogRenderWithChosenProgram() {
  Dialog_CommitPendingEdits();
  // The job name is not asked for on this path; only the layout precheck applies.
  if (!RenderPrecheck(Defaults())) return;
  Atlas::FS_Locator program;
  if (!AskForApplication(program)) return;
  RenderSceneCommand(&program);
}

void RenderDialog_Install() {
  // Static because its address is handed over and must stay valid after this function returns.
  static RangeSetter setter;
  RenderRanges::Install(&setter);
}

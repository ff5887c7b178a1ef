/*
 * Connects the controls of one modeless window to the sound element held in a shared pointer, with
 * a second shared pointer for the window itself. Typed fields arrive through HandleControl,
 * buttons and the cue list through DoControl, and slider drags through DoControlTracking. A
 * handler typically records the old value as an undo step, changes the element and then writes the
 * fields again from the element. Playback callbacks come in separately with their own element and
 * touch the window only when it shows that element. The window must have been made before an
 * element can be opened in it, and the pointer to the element is cleared when the window hides or
 * is destroyed.
 */
#include "animator/elements/sound_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "animator/elements/element_editors.h"
#include "animator/elements/sound_element.h"
#include "animator/elements/sound_file.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/layout_services.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/sound_element_record.h"
#include "animator/scene/undo_part_records.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/element_dialog_show.h"
#include "base/c_number_text.h"
#include "base/fw_string.h"
#include "base/string_lists.h"
#include "framework/alerts.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/outline_view.h"
#include "framework/controls/scroller.h"
#include "framework/controls/static_text.h"
#include "framework/draw_context.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int32_t kWindowKind = 1;
constexpr std::int32_t kVolume = 6, kRate = 7, kVolumeView = 8, kRateView = 9;
// The sliders get ids of their own because 8 and 9 belong to the placeholder views of the layout,
// which stay in the window, hidden.
constexpr std::int32_t kVolumeSlider = 1008, kRateSlider = 1009;
constexpr std::int32_t kPlay = 11, kPause = 12, kLoop = 13, kSeconds = 15, kClock = 16;
constexpr std::int32_t kFile = 19, kDuration = 20;
constexpr std::int32_t kStart = 22, kRangeStart = 23, kRangeEnd = 24;
constexpr std::int32_t kAddCue = 26, kCueStart = 27, kCueName = 28, kCueLength = 29, kDeleteCues = 30, kCueList = 31;
constexpr std::uint32_t kListOptions = 0x21011;
constexpr std::int16_t kTitleList = 25500, kTitleEntry = 1;
// 1 and 2 the Play/Stop titles, 3 and 4 Resume/Pause, 5 the whole-sound row,
// 6 the cue rows' prefix, 8 the text for no selection, 9 the file's prefix,
// 10 the clock form's prefix.
constexpr std::int16_t kTexts = 25503;
constexpr std::int16_t kPlayTitle = 1, kStopTitle = 2, kResumeTitle = 3, kPauseTitle = 4, kWholeRow = 5,
                       kCueRow = 6, kNoCue = 8, kFilePrefix = 9, kClockPrefix = 10;
// Undo fields of a sound element.
constexpr std::int32_t kFieldStart = 20, kFieldFlags = 21, kFieldRangeStart = 24, kFieldRangeEnd = 25,
                       kFieldVolume = 26, kFieldRate = 27;
constexpr std::uint32_t kRowsMask = 0x4fffff0;

// Null until ShowSoundDialog succeeds and again after DestroySoundDialog, so code outside the
// class tests it before use.
DFWDialogSound*& TheDialog() {
  static DFWDialogSound* dialog = nullptr;
  return dialog;
}

// Not owned. It has to be cleared or replaced before the element goes away, since the handlers
// read through it without another check that it still exists.
Element*& TheElement() {
  static Element* element = nullptr;
  return element;
}

// The handlers go through this for the typed pointer, so a null or an element of another kind
// makes them do nothing. HandleControl, DoControl and DoControlTracking test it once, and the
// private handlers they call rely on that.
SoundElement* Shown() {
  Element* e = TheElement();
  return e && e->kind == kKindSound ? static_cast<SoundElement*>(e) : nullptr;
}

// Cue n of the element, 0 the main record; null past the count.
SoundMarker* CueRecord(SoundElement* s, std::int32_t n) {
  // The numbers are shifted by one against the storage: 1 is cues[0], and with three cues 3 is the
  // last valid number and 4 gives null. The result points into the element's own list, so fetch it
  // again after cues are added or deleted.
  if (!s || n < 0) return nullptr;
  if (n == 0) return &s->marker;
  return std::size_t(n) <= s->cues.size() ? &s->cues[std::size_t(n - 1)] : nullptr;
}

FWDynamicString Text(std::int16_t entry) {
  FWDynamicString text;
  GetIndStringToFWString(text, kTexts, entry);
  return text;
}

FWDynamicString Printed(const char* format, double value) {
  char text[64];
  CNumberPrintf(text, sizeof text, format, value);
  return FWDynamicString(text);
}

// Minutes, seconds and hundredths; hours and minutes only when not 0 unless
// minutes are always shown.
FWDynamicString ClockText(double seconds, bool alwaysMinutes) {
  // Not a number, infinity and negative times show as 0, and the cap at 1e12 seconds keeps the
  // product with 100 well inside a long long.
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  // Rounding to hundredths comes before the split, so a carry reaches the minutes: 59.999 becomes
  // 6000 hundredths and prints 1:00.00, not 60.00. For 3725.5 the 372550 hundredths give 1 hour,
  // 62 % 60 = 2 minutes and 5.50 seconds, printed 1:02:05.50.
  const auto hundredths = static_cast<long long>(std::llround(std::min(seconds, 1e12) * 100));
  const long long hours = hundredths / 360000, minutes = hundredths / 6000 % 60;
  const double rest = double(hundredths % 6000) / 100;
  char text[64];
  if (hours > 0)
    CNumberPrintf(text, sizeof text, "%lld:%02lld:%05.2f", hours, minutes, rest);
  else if (minutes > 0 || alwaysMinutes)
    CNumberPrintf(text, sizeof text, "%lld:%05.2f", minutes, rest);
  else
    CNumberPrintf(text, sizeof text, "%.2f", rest);
  return FWDynamicString(text);
}

// Ends the recursion below once the pairs of code and value are used up.
void RecordFields(Element*) {}
template <class T, class... Rest>
void RecordFields(Element* e, std::int32_t field, const T& value, const Rest&... rest) {
  // The size recorded is that of the argument's type, so a caller must pass the type the field is
  // kept in: float for volume and rate, double for times, a 32-bit integer for the flags. A plain
  // 0 for a time would record an int. Without undo services nothing is recorded and the edit still
  // goes ahead.
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordObject(e, field, std::int32_t(sizeof value), &value);
  RecordFields(e, rest...);
}

// One undo step holding the old values of the fields (code, value, ...).
template <class... Fields>
void RecordStep(Element* e, const Fields&... fields) {
  // The step object spans the recording and closes on return, so call this before the element is
  // changed: it takes the values it is given as the old ones.
  SceneUndoStep step;
  RecordFields(e, fields...);
}

// One undo step holding the cue list, and the main cue with it when asked.
void RecordCuesStep(SoundElement* s, bool withMainCue) {
  // The main cue is kept apart from the list in the element, so an edit that may touch row 1 has
  // to ask for it. Adding and deleting change only the list and pass false.
  SceneUndoStep step;
  if (withMainCue) Undo_RecordSoundMainCue(s);
  Undo_RecordSoundCues(s);
}

void RedrawRows() { Element_PostChange(kChangeLayoutRedrawPart, nullptr, kRowsMask); }

// The element's values, which its sound takes: the sound keeps them only
// to 1/256 and 1/65536, so 40 typed would show again as 39.
float SoundVolume(const Element* e) { return float(SoundElementVolume(e)) / 10000; }
float SoundRate(const Element* e) { return float(SoundElementRate(e)) / 10000; }
// Whole percent of a 10000-based value.
std::int32_t Percent(std::int16_t value) { return value / 100; }

class SoundDialogViewer final : public SceneViewer {
 public:
  // Stricter than SoundDialogIsShowing, which compares the element alone: here the window must
  // also be visible.
  bool Shows(const Atlas::ObjectNode* object) override {
    return TheDialog() && TheDialog()->IsVisible() && object == TheElement();
  }
  void Close() override { SoundDialogHide(); }
  void Refresh() override { SoundDialogRefresh(); }
};

class SoundEditorSlot final : public ElementEditor<SoundEditorTag> {
 public:
  bool OpenEditorFor(Element* element) override {
    // False tells the caller that no editor was opened, which also covers a start-up at which the
    // window could not be made.
    if (!TheDialog() || !element || element->kind != kKindSound) return false;
    OpenSoundDialog(element);
    return true;
  }
};

// Redraws the dialog once a control's change is handled, whichever way the
// handling ends.
class RedrawWhenDone {
 public:
  explicit RedrawWhenDone(DFWDialogSound* dialog) : dialog_(dialog) {}
  ~RedrawWhenDone() { dialog_->RedrawShown(); }
  RedrawWhenDone(const RedrawWhenDone&) = delete;
  RedrawWhenDone& operator=(const RedrawWhenDone&) = delete;

 private:
  DFWDialogSound* dialog_;
};

SoundDialogViewer& Viewer() {
  static SoundDialogViewer viewer;
  return viewer;
}

}  // namespace

DFWDialogSound::DFWDialogSound() : TWDialog(kSoundDialogId, kWindowKind) {
  // A layout that lacks something the window needs ends in an exception, which ShowSoundDialog
  // turns into having no dialog. Later code can therefore count on both sliders and the cue list.
  if (!CreateFromLayout()) throw std::bad_alloc();
  if (auto* list = FWFindControl<ListBox>(this, kCueList)) {
    list->SetFlags(list->GetFlags() | kListOptions);
    list->SetCommandTarget(this);
    cues_ = list;
  }
  const std::int32_t views[2] = {kVolumeView, kRateView}, ids[2] = {kVolumeSlider, kRateSlider};
  for (int i = 0; i < 2; ++i) {
    FWView* placeholder = ViewMngr().FindViewById(views[i]);
    if (!placeholder || !placeholder->GetParent()) throw std::bad_alloc();
    const FWRect frame = placeholder->GetFrame();
    auto* slider = new Scroller;
    slider->Create(this, &frame);
    const std::int32_t height = frame.Height();
    // A tenth of the height, but at least 1, so that a very low frame still gives a usable page.
    const std::int32_t page = std::max(1, height / 10);
    slider->SetRange(page, height + page);  // positions 0 to the height
    slider->SetItemId(ids[i]);
    slider->SetCommandTarget(this);
    placeholder->GetParent()->AddLastChild(slider);
    // The placeholder only marks the place: it must not take the slider's clicks.
    placeholder->SetVisible(false);
    sliders_[i] = slider;
  }
  if (!cues_) throw std::bad_alloc();
  UpdateClientRect();
  SaveBounds();
}

Scroller* DFWDialogSound::Slider(std::int32_t id) const {
  return id == kVolumeSlider ? sliders_[0] : id == kRateSlider ? sliders_[1] : nullptr;
}

bool DFWDialogSound::Notice_IsCurrent(const Element* element) { return element && element == TheElement(); }
// Only changes which element is shown. The fields keep the former element's values until a refresh
// follows.
void DFWDialogSound::Notice_MakeCurrent(Element* element) {
  if (element && element->kind == kKindSound) SoundDialogSetElement(element);
}
void DFWDialogSound::Notice_UpdateTitle() { SoundDialogSetTitle(); }
void DFWDialogSound::Notice_Refresh() { Refresh(); }
void DFWDialogSound::Notice_Update() { Refresh(); }

void DFWDialogSound::Refresh() {
  SoundElement* s = Shown();
  if (!s) return;
  TW_Sound* sound = SoundElementFacade(s);
  FWDynamicString file = Text(kFilePrefix);
  if (!s->file.IsEmpty()) {  // a sound made without a file has none
    FWDynamicString leaf;
    s->file.GetLeaf(leaf);
    file.Append(leaf);
  }
  Dialog_SetControlText(this, kFile, file, nullptr);
  const double duration = SoundElementDuration(s);
  FWDynamicString length = Printed("%.2f", duration);
  // Above a minute the clock form follows the plain seconds: 75 shows 75.00, the prefix and
  // 1:15.00, while exactly 60 shows 60.00 alone.
  if (duration > 60) {
    length.Append(Text(kClockPrefix));
    length.Append(ClockText(duration, false));
  }
  Dialog_SetControlText(this, kDuration, length, nullptr);
  // An element without a sound object counts as stopped.
  const bool playing = sound && !sound->IsStopped();
  Dialog_SetButtonTitle(this, kPlay, Text(playing ? kStopTitle : kPlayTitle), false, nullptr);
  Dialog_SetButtonTitle(this, kPause, Text(kPauseTitle), false, nullptr);
  Dialog_SetControlActive(this, kPause, false);
  FWSetCheckBoxValue(this, kLoop, s->sflg & 1, nullptr);
  ShowPlaybackTime(playing ? s->startTime + sound->CurrentTime() : 0);
  ShowVolumeAndRate();
  // The list is filled before ShowTimes, which ends in ShowCueFields and reads the list's selected
  // row.
  FillCues();
  ShowTimes();
  RedrawShown();
}

void DFWDialogSound::RedrawShown() {
  // The fields take their text without drawing it.
  if (IsVisible()) InvalidateRect(nullptr);
}

void DFWDialogSound::ShowVolumeAndRate() {
  const Element* e = TheElement();
  const float values[2] = {SoundVolume(e), SoundRate(e)};
  const std::int32_t percents[2] = {Percent(SoundElementVolume(e)), Percent(SoundElementRate(e))};
  const std::int32_t fields[2] = {kVolume, kRate};
  for (int i = 0; i < 2; ++i) {
    FWSetEditTextLong(this, fields[i], percents[i], nullptr);
    if (Scroller* slider = sliders_[i]) {
      // The slider runs from full at the top, position 0, to nothing at the bottom. With a maximum
      // of 200 a volume of 0.25 sits at 0.75 * 200 = 150, and SliderMoved turns 150 back into
      // 0.25. The clamp holds the thumb in range for values outside 0 to 1.
      slider->value = std::clamp(std::int32_t((1 - values[i]) * float(slider->maximum)), 0, slider->maximum);
      slider->Invalidate();
    }
  }
}

void DFWDialogSound::ShowPlaybackTime(double time) {
  // Drawn at once: while a sound plays the idle passes come before updates.
  FWDrawContext context(this);
  Dialog_SetControlText(this, kSeconds, Printed("%.2f", time), &context);
  Dialog_SetControlText(this, kClock, ClockText(time, true), &context);
}

void DFWDialogSound::ShowPlayback(bool playing) {
  Dialog_SetButtonTitle(this, kPlay, Text(playing ? kStopTitle : kPlayTitle), false, nullptr);
  Dialog_SetButtonTitle(this, kPause, Text(kPauseTitle), false, nullptr);
  Dialog_SetControlActive(this, kPause, playing);
  if (!playing) ShowPlaybackTime(0);
}

// The selection is carried over by row position, not by cue. A caller that shifts the cues has to
// clear the selection first, as DeleteCues does.
void DFWDialogSound::FillCues() {
  SoundElement* s = Shown();
  if (!s || !cues_) return;
  // The selection survives a refill where its rows still exist.
  std::vector<bool> selected;
  for (ListNode<ListBoxItem>* n = cues_->Items().Head(); n; n = n->next) selected.push_back(n->item->IsSelected());
  cues_->RemoveAllItems();
  cues_->AddItem(Text(kWholeRow), 0, nullptr);
  for (std::size_t i = 1; i <= s->cues.size(); ++i) {
    FWDynamicString row = Text(kCueRow);
    row.AppendCString(std::to_string(i).c_str());
    cues_->AddItem(row, std::int32_t(i), nullptr);
  }
  std::size_t i = 0;
  for (ListNode<ListBoxItem>* n = cues_->Items().Head(); n; n = n->next, ++i)
    n->item->SetSelected(i < selected.size() && selected[i]);
  cues_->SetFrame(cues_->GetFrame());
  cues_->Invalidate();
}

void DFWDialogSound::ShowCueFields() {
  SoundElement* s = Shown();
  if (!s) return;
  const std::int32_t row = Dialog_GetListRow(this, kCueList);
  // The list row counts from 1 with 0 for no selection, and row 1 is the whole sound. Row - 1 is
  // thus the cue number: row 1 gives the main record and row 3 gives cue 2, which is cues[1].
  const SoundMarker* cue = row > 0 ? CueRecord(s, row - 1) : nullptr;
  if (!cue) {
    FWSetEditTextFloatDigits(this, kCueStart, 0, FWGetDecimalPlaces(), nullptr);
    FWSetEditTextFloatDigits(this, kCueLength, 0, FWGetDecimalPlaces(), nullptr);
    FWSetEditTextString(this, kCueName, Text(kNoCue), nullptr);
    Dialog_SetControlActive(this, kDeleteCues, false);
    return;
  }
  // Cue starts are stored relative to the element's start and shown as absolute times: an element
  // at 2 with a cue at 3 shows 5. The length is shown as stored.
  FWSetEditTextFloatDigits(this, kCueStart, s->startTime + cue->times[0], FWGetDecimalPlaces(), nullptr);
  FWSetEditTextFloatDigits(this, kCueLength, cue->times[1], FWGetDecimalPlaces(), nullptr);
  FWSetEditTextString(this, kCueName, cue->name, nullptr);
  // The main record can be viewed and edited but not deleted.
  Dialog_SetControlActive(this, kDeleteCues, row != 1);
}

void DFWDialogSound::ShowTimes() {
  SoundElement* s = Shown();
  if (!s) return;
  double in = 0, out = 0;
  SoundElementPlayRange(s, in, out);
  FWSetEditTextFloatDigits(this, kStart, s->startTime, FWGetDecimalPlaces(), nullptr);
  FWSetEditTextFloatDigits(this, kRangeStart, in, FWGetDecimalPlaces(), nullptr);
  FWSetEditTextFloatDigits(this, kRangeEnd, out, FWGetDecimalPlaces(), nullptr);
  // The cue's start is shown from the element's.
  ShowCueFields();
}

void DFWDialogSound::HandleControl(FWView* view) {
  TWDialog::HandleControl(view);
  if (!view || !Shown()) return;
  const RedrawWhenDone redraw(this);
  switch (view->GetItemId()) {
    case kVolume: VolumeOrRateTyped(true); break;
    case kRate: VolumeOrRateTyped(false); break;
    case kStart: StartTimeTyped(); break;
    case kRangeStart:
    case kRangeEnd: RangeTyped(view->GetItemId()); break;
    case kCueStart:
    case kCueName:
    case kCueLength: CueFieldTyped(view->GetItemId()); break;
    default: break;
  }
}

void DFWDialogSound::VolumeOrRateTyped(bool volume) {
  Element* e = TheElement();
  const std::int32_t item = volume ? kVolume : kRate;
  const float before = volume ? SoundVolume(e) : SoundRate(e);
  const std::int32_t shown = Percent(volume ? SoundElementVolume(e) : SoundElementRate(e));
  std::int32_t n = shown;
  // An emptied field is no value: the current percentage goes back in and nothing is recorded.
  if (!Dialog_FieldHasText(this, item)) {
    FWSetEditTextLong(this, item, n, nullptr);
    return;
  }
  // The volume reads as a whole number not below 0, the rate not below 1.
  const bool changed = Dialog_GetIntField(this, item, volume ? 1 : 5, n, nullptr);
  // A number out of range is corrected in the field too. If 150 is typed over 100, the field
  // returns to 100, and as this equals the current value no empty undo step is made.
  const std::int32_t limited = std::clamp(n, volume ? 0 : 1, 100);
  if (limited != n) FWSetEditTextLong(this, item, limited, nullptr);
  if (!changed || limited == shown) return;
  RecordStep(e, volume ? kFieldVolume : kFieldRate, before);
  // Whole percents are stored exactly (a float fraction would give 0.99 %
  // for 1 %).
  const auto value = std::int16_t(limited * 100);
  volume ? SoundElementSetVolume(e, value) : SoundElementSetRate(e, value);
  ShowVolumeAndRate();
}

bool DFWDialogSound::DoControlTracking(FWEventHandler* control, FWEvent* phaseWord) {
  auto* view = dynamic_cast<FWView*>(control);
  const std::int32_t id = view ? view->GetItemId() : 0;
  if (!phaseWord || !Shown() || (id != kVolumeSlider && id != kRateSlider))
    return TWDialog::DoControlTracking(control, phaseWord);
  // The framework passes the phase (0 press, 1 moving, 2 release) in place
  // of an event.
  std::int32_t phase = 0;
  std::memcpy(&phase, phaseWord, sizeof phase);
  // The press both opens the undo step and applies its position, moves only apply theirs, and a
  // release is swallowed with nothing left to do.
  if (phase <= 1) SliderMoved(id, phase == 0);
  return true;
}

void DFWDialogSound::SliderMoved(std::int32_t id, bool begins) {
  Element* e = TheElement();
  Scroller* slider = Slider(id);
  // The maximum is the divisor below, so a slider without a range is left alone.
  if (!slider || slider->maximum <= 0) return;
  const bool volume = id == kVolumeSlider;
  const float value = 1 - float(slider->value) / float(slider->maximum);
  if (begins) {
    // One step a drag, holding what the drag started from.
    RecordStep(e, volume ? kFieldVolume : kFieldRate, volume ? SoundVolume(e) : SoundRate(e));
  }
  // Drawn at once: the drag holds the updates back until it ends.
  FWDrawContext context(this);
  FWSetEditTextLong(this, volume ? kVolume : kRate, std::int32_t(value * 100), &context);
  volume ? SoundElementSetVolumeFraction(e, value) : SoundElementSetRateFraction(e, value);
}

void DFWDialogSound::StartTimeTyped() {
  SoundElement* s = Shown();
  double t = s->startTime;
  const double before = t;
  if (!Dialog_GetFloatField(this, kStart, 0, t, nullptr)) return;
  // The undo step is taken only after the field has given a new number, so a rejected entry leaves
  // no step behind.
  RecordStep(s, kFieldStart, before);
  SoundElementSetStartTime(s, t);
  // The play range and the selected cue's start are read again here, since cue starts are shown
  // from the element's start, which has just moved.
  ShowTimes();
  RedrawRows();
}

void DFWDialogSound::RangeTyped(std::int32_t item) {
  SoundElement* s = Shown();
  double in = 0, out = 0;
  SoundElementPlayRange(s, in, out);
  const bool start = item == kRangeStart;
  double value = start ? in : out;
  const double before = value;
  if (!Dialog_GetFloatField(this, item, 3, value, nullptr)) return;
  RecordStep(s, start ? kFieldRangeStart : kFieldRangeEnd, before);
  // The setter takes both ends, so the one not typed is passed on as it was read above. Only the
  // typed end goes into the undo step.
  start ? SoundElementSetPlayRange(s, value, out) : SoundElementSetPlayRange(s, in, value);
  ShowTimes();
  RedrawRows();
}

void DFWDialogSound::CueFieldTyped(std::int32_t item) {
  SoundElement* s = Shown();
  const std::int32_t row = Dialog_GetListRow(this, kCueList);
  SoundMarker* cue = row > 0 ? CueRecord(s, row - 1) : nullptr;
  if (!cue) return;
  if (item == kCueName) {
    FWStr<255> name;
    Dialog_GetFieldString(this, kCueName, &name);
    // An unchanged name returns before the recording, so leaving the field does not add an undo
    // step.
    if (name == cue->name) return;
    RecordCuesStep(s, true);
    const std::string text(name.CString());
    row == 1 ? void(s->marker.name = name) : SoundElementSetCueName(s, row - 1, text.c_str());
    return;
  }
  const bool start = item == kCueStart;
  double value = start ? s->startTime + cue->times[0] : cue->times[1];
  if (!Dialog_GetFloatField(this, item, start ? 0 : 3, value, nullptr)) return;
  // The cue keeps its start from the sound's: a typed time so far from it
  // that the difference is no number is refused, as text that is none.
  const double offset = start ? value - s->startTime : 0;
  if (!std::isfinite(offset)) {
    ShowCueFields();
    return;
  }
  RecordCuesStep(s, true);
  if (start)
    cue->times[0] = offset;
  else
    cue->times[1] = value;
  RedrawRows();
}

bool DFWDialogSound::DoControl(FWEventHandler* control) {
  if (TWDialog::DoControl(control)) return true;
  auto* view = dynamic_cast<FWView*>(control);
  if (!view || !Shown()) return true;
  const RedrawWhenDone redraw(this);
  switch (view->GetItemId()) {
    case kPlay: SoundElementTogglePlay(TheElement()); break;
    case kPause: PauseOrResume(); break;
    case kLoop: LoopClicked(); break;
    case kAddCue: AddCue(); break;
    case kDeleteCues: DeleteCues(); break;
    case kCueList:
      // The list reports two kinds of notice through the same item: a changed selection only
      // updates the cue fields, while an activated row changes the play range.
      if (cues_->GetNotificationKind() == kOutlineSelectionChanged) ShowCueFields();
      if (cues_->GetNotificationKind() == kOutlineActivated) CueListActivated();
      break;
    default: break;
  }
  return true;
}

void DFWDialogSound::PauseOrResume() {
  TW_Sound* sound = SoundElementFacade(TheElement());
  if (!sound || sound->IsStopped()) return;
  // The title names what the next click will do, so it is switched together with the sound's
  // state.
  if (sound->IsPaused()) {
    Dialog_SetButtonTitle(this, kPause, Text(kPauseTitle), false, nullptr);
    sound->Resume();
  } else {
    Dialog_SetButtonTitle(this, kPause, Text(kResumeTitle), false, nullptr);
    sound->Pause();
  }
}

void DFWDialogSound::LoopClicked() {
  SoundElement* s = Shown();
  const std::int32_t before = s->sflg;
  // Only the lowest bit belongs to the check box. The other flags are carried over unchanged.
  const std::int32_t flags = FWGetCheckBoxValue(this, kLoop) ? before | 1 : before & ~1;
  if (flags == before) return;
  RecordStep(s, kFieldFlags, before);
  SoundElementSetSoundFlags(s, flags);
  // The flag on the element does not reach a sound object that already exists, so that one is told
  // as well.
  if (TW_Sound* sound = SoundElementFacade(s)) sound->SetLooping(flags & 1);
}

void DFWDialogSound::AddCue() {
  SoundElement* s = Shown();
  double in = 0, out = 0;
  SoundElementPlayRange(s, in, out);
  RecordCuesStep(s, false);
  // The new cue covers the current play range, made relative to the element's start: an element at
  // 2 with a range of 5 to 8 gives start 3 and length 3. A range whose end is not after its start
  // gives length 0, which CueListActivated treats as running to the end of the sound.
  SoundElementAddCue(s, 0, in - s->startTime, out > in ? out - in : 0);
  FillCues();
  ShowCueFields();
  RedrawRows();
}

void DFWDialogSound::DeleteCues() {
  SoundElement* s = Shown();
  RecordCuesStep(s, false);
  // Rows in order with a running cue number: a selected first row only
  // moves the count on; a selected cue row deletes that cue, and the rows
  // after it move up.
  std::vector<bool> selected;
  // The selection is copied first, so the loop works from a fixed picture of the rows while cues
  // disappear.
  for (ListNode<ListBoxItem>* n = cues_->Items().Head(); n; n = n->next) selected.push_back(n->item->IsSelected());
  std::int32_t i = 0;
  // With cues 1 and 3 selected, i becomes 1 at the first row, cue 1 is deleted and i stays 1, the
  // next row raises it to 2, and the old cue 3, now number 2, is deleted.
  for (bool on : selected) {
    if (!on)
      ++i;
    else if (i > 0)
      SoundElementDeleteCue(s, i);
    else
      i = 1;
  }
  // FillCues would otherwise select the cues that have moved up into the deleted rows.
  cues_->ClearSelection();
  FillCues();
  ShowCueFields();
  RedrawRows();
}

void DFWDialogSound::CueListActivated() {
  SoundElement* s = Shown();
  const std::int32_t row = Dialog_GetListRow(this, kCueList);
  if (row < 1) return;
  // Row 1 leaves both ends at the element's start. It does not use the main record's times.
  double in = s->startTime, out = s->startTime;
  if (row > 1) {
    const SoundMarker* cue = CueRecord(s, row - 1);
    if (!cue) return;
    in = s->startTime + cue->times[0];
    // A length of 0 or less runs to the end of the sound: with the element at 2, a cue at 3 and a
    // duration of 10, the range is 5 to 12.
    out = cue->times[1] > 0 ? in + cue->times[1] : s->startTime + SoundElementDuration(s);
  }
  double oldIn = 0, oldOut = 0;
  SoundElementPlayRange(s, oldIn, oldOut);
  // Both ends go into one step, so a single undo brings the whole former range back.
  RecordStep(s, kFieldRangeStart, oldIn, kFieldRangeEnd, oldOut);
  SoundElementSetPlayRange(s, in, out);
  ShowTimes();
  RedrawRows();
}

// ---------------------------------------------------------------------------
// Module operations

bool ShowSoundDialog() {
  TheElement() = nullptr;
  try {
    TheDialog() = new DFWDialogSound;
    // Registered only once the constructor has succeeded, so a failed dialog leaves no viewer
    // behind.
    SceneViewer_Register(kViewerSoundDialog, &Viewer());
  } catch (...) {
    TheDialog() = nullptr;
  }
  return true;
}

void DestroySoundDialog() {
  // The viewer is withdrawn before the window is deleted, so the scene does not call on it while
  // the window is going away.
  if (TheDialog()) SceneViewer_Register(kViewerSoundDialog, nullptr);
  delete TheDialog();
  TheDialog() = nullptr;
  TheElement() = nullptr;
}

DFWDialogSound* SoundDialog() { return TheDialog(); }

void OpenSoundDialog(Element* sound) {
  DFWDialogSound* d = TheDialog();
  if (!d || !sound || sound->kind != kKindSound) return;
  ElementDialog_ShowFor(
      d, sound, [&] { TheElement() = sound; },
      [] {
        SoundDialogSetTitle();
        SoundDialogRefresh();
      });
}

void SoundDialogSetElement(Element* sound) {
  // A typed value still waiting is delivered while the old element is current. After the
  // assignment it would be applied to the new one.
  if (TheDialog()) TheDialog()->FlushPendingControl();
  TheElement() = sound;
}

void SoundDialogClearElement() { TheElement() = nullptr; }

bool SoundDialogIsShowing(const Element* sound) { return sound && sound == TheElement(); }

Element* SoundDialogElement() { return TheElement(); }

void SoundDialogHide() {
  DFWDialogSound* d = TheDialog();
  if (!d) return;
  d->Hide();
  // The flush needs the element still set, because HandleControl ignores a field when no sound is
  // shown. Clearing the pointer first would lose the last typed value.
  d->FlushPendingControl();
  TheElement() = nullptr;
}

void SoundDialogSetTitle() {
  DFWDialogSound* d = TheDialog();
  if (!d || !TheElement()) return;
  FWDynamicString title;
  GetIndStringToFWString(title, kTitleList, kTitleEntry);
  title.SubstituteParam(Element_NameString(TheElement()), 0);
  d->SetTitle(title, true);
}

void SoundDialogRefresh() {
  if (TheDialog()) TheDialog()->Refresh();
}

namespace {

// The playback cursor over the sound's rows of the layout window.
void DrawLayoutCursor(Element* e, bool erase) {
  // A sound object of another class than TW_SoundFile has no cursor, and the drawing is skipped.
  auto* file = dynamic_cast<TW_SoundFile*>(SoundElementFacade(e));
  LayoutServices* layout = Layout::Get();
  if (!file || !layout) return;
  const double start = SoundElementStartTime(e);
  layout->Layout_DrawOverSoundRows(
      e, [&](FWDrawContext& context, const FWRect& row, const FWRect& clip, double first, double scale) {
        if (erase)
          file->EraseCursor(context, row, clip, first, scale, start);
        else
          file->DrawCursor(context, row, clip, first, scale, start);
      });
  // The cursor advances once, after the rows have been drawn, so the rows of one pass share the
  // same position.
  if (!erase) file->AdvanceCursor();
}

}  // namespace

void SoundDialogTick(void* data) {
  auto* e = static_cast<Element*>(data);
  TW_Sound* sound = SoundElementFacade(e);
  if (!sound) return;
  // The layout cursor follows whichever element is playing. The time fields follow only the
  // element in the dialog: with a start of 2 and 1.5 seconds played they show 3.50 and 0:03.50.
  DrawLayoutCursor(e, false);
  if (DFWDialogSound* d = TheDialog(); d && e == TheElement())
    d->ShowPlaybackTime(SoundElementStartTime(e) + sound->CurrentTime());
}

void SoundDialogPlaybackStopped(void* data) {
  auto* e = static_cast<Element*>(data);
  // The cursor is erased whether or not the dialog shows this element, since it was drawn in the
  // layout on each tick.
  DrawLayoutCursor(e, true);
  if (DFWDialogSound* d = TheDialog(); d && e == TheElement()) d->ShowPlayback(false);
}

void SoundDialog_Install() {
  // Static, because the slot keeps a pointer to it until SoundDialog_Uninstall puts null there.
  static SoundEditorSlot editor;
  SoundEditor::Install(&editor);
}

void SoundDialog_Uninstall() { SoundEditor::Install(nullptr); }

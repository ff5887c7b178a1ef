/*
 * Edits one program-wide set of offsets, factors and enable bits through a modeless window and
 * applies it to the selected elements. HandleControl and DoControl turn field and box input into
 * gOffsetKeySettings, recording the settings for undo first; OffsetKeyDialog_Refresh goes the
 * other way, from settings to controls. OffsetKeyDialog_Apply reads the settings rather than the
 * controls, checks times and then values over the whole selection, and edits elements only when
 * both checks pass. The tables kFields and kBoxes tie control ids to value indices and bits, so
 * both directions depend on them.
 */
#include "animator/dialogs/offset_key_dialog.h"

#include <new>

#include "animator/channels/channel.h"
#include "animator/channels/curves/offset_key_settings.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/element_channels.h"
#include "animator/channels/offset_key_dialog_services.h"
#include "animator/deformers/element_deformation.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_setting_records.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/modeless_dialog_holder.h"
#include "base/fw_string.h"
#include "base/string_lists.h"
#include "framework/alerts.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/view.h"

namespace {

constexpr int kTitleList = 25514;
constexpr std::int16_t kTimesOutOfRangeText = 2, kValuesOutOfRangeText = 3;
constexpr std::uint32_t kTitleLimit = 30;
constexpr std::int32_t kApplyButton = 42;
constexpr std::int32_t kTimeFactorField = 8;
// Sign rules of Dialog_GetFloatField.
constexpr std::int32_t kRuleNotNegativeOrZero = 3, kRuleAny = 4;

ModelessDialogHolder<DFWDialogOffsetKey> theDialog;

// A number field: the value it edits, the enable bit it turns on and that
// bit's box.
struct OffsetField {
  std::int32_t field;
  int value;
  int bit;
  std::int32_t box;
};
// Fields 8 and 9 share bit 30 and box 6, so editing either the time factor or its centre turns
// time scaling on. Field 28, for example, edits values[4], sets bit 4 and checks box 25.
constexpr OffsetField kFields[] = {
    {15, kOffsetRowA + 0, 0, 12},  {16, kOffsetRowA + 1, 1, 13},  {17, kOffsetRowA + 2, 2, 14},
    {27, kOffsetRowB + 0, 3, 24},  {28, kOffsetRowB + 1, 4, 25},  {29, kOffsetRowB + 2, 5, 26},
    {21, kOffsetRowC + 0, 6, 18},  {22, kOffsetRowC + 1, 7, 19},  {23, kOffsetRowC + 2, 8, 20},
    {33, kOffsetRowD + 0, 9, 30},  {34, kOffsetRowD + 1, 10, 31}, {35, kOffsetRowD + 2, 11, 32},
    {7, kOffsetTime, 31, 5},       {8, kOffsetTimeFactor, 30, 6}, {9, kOffsetTimeCentre, 30, 6},
};

struct OffsetBox {
  std::int32_t box;
  int bit;
};
// Boxes 10 and 11 have no number field, so no edit of a number turns on their bits 12 and 13. The
// bits of the other boxes are also set through kFields and must agree with it.
constexpr OffsetBox kBoxes[] = {
    {5, 31},  {6, 30},  {10, 12}, {11, 13}, {12, 0},  {13, 1},  {14, 2},  {24, 3},
    {25, 4},  {26, 5},  {18, 6},  {19, 7},  {20, 8},  {30, 9},  {31, 10}, {32, 11},
};

// Null means the id is no number field; HandleControl then leaves the control to the base class.
const OffsetField* FieldOf(std::int32_t id) {
  for (const OffsetField& f : kFields)
    if (f.field == id) return &f;
  return nullptr;
}

const OffsetBox* BoxOf(std::int32_t id) {
  for (const OffsetBox& b : kBoxes)
    if (b.box == id) return &b;
  return nullptr;
}

bool Enabled(int bit) { return (gOffsetKeySettings.enableBits >> bit) & 1u; }

// The settings go into the undo stream before each edit of them.
void RecordSettings() {
  // The step is opened first so that the record falls inside it. Callers must call this before
  // they change a setting, or undo would bring back the new value.
  SceneUndoStep step;
  Undo_RecordOffsetKeySettings();
}

// A row's components: the setting where enabled, else the neutral value.
void RowArgument(int first, double neutral, double out[3]) {
  // With only bit 7 on and values[7] at 2, row C comes out as 1, 2, 1: a disabled scale axis
  // multiplies by 1, where a disabled offset axis adds 0.
  for (int axis = 0; axis < 3; ++axis)
    out[axis] = Enabled(first + axis) ? gOffsetKeySettings.values[first + axis] : neutral;
}

// Elements of other kinds are left unedited and are not checked, though Apply still posts notices
// for them.
bool TakesOffsets(std::int32_t kind) {
  switch (kind) {
    case kKindCamera: case kKindLight: case kKindGroup: case kKindEffector: case kKindSmoke:
    case kKindIKHandle: case kKindLightingStage: case kKindForce: return true;
    default: return false;
  }
}

// In the time modes that work at the current time the keys nearest it
// become the channels' current keys.
void SnapKeysForEdit(Element* e) {
  if (gProjectTime.timeMode == 2 || gProjectTime.timeMode == 4)
    Element_SnapToKey(e, gProjectTime.currentTime, gProjectTime.timeTolerance);
}

// The rows as the element's kind takes them.  A camera's or light's second
// point is its aim: row D turns it, and it has neither a separate rotation
// nor a scale.
struct RowArguments {
  // The rows are filled from the settings at construction, so one object gives the same numbers
  // for every element it is used on.
  double a[3], b[3], c[3], d[3];
  bool frameTables;
  RowArguments() : frameTables((gOffsetKeySettings.enableBits & kOffsetFrameTablesBit) != 0) {
    RowArgument(kOffsetRowA, 0, a);
    RowArgument(kOffsetRowB, 0, b);
    RowArgument(kOffsetRowC, 1, c);
    RowArgument(kOffsetRowD, 0, d);
  }
  static bool AimsBySecondPoint(std::int32_t kind) { return kind == kKindCamera || kind == kKindLight; }
  // For a camera this gives row D, and Rotation and Scale give null; for a group the three give
  // rows B, D and C. The pointers lead into this object, which must outlive the call they are
  // passed to.
  const double* SecondPoint(std::int32_t kind) const { return AimsBySecondPoint(kind) ? d : b; }
  const double* Rotation(std::int32_t kind) const { return AimsBySecondPoint(kind) ? nullptr : d; }
  const double* Scale(std::int32_t kind) const { return AimsBySecondPoint(kind) ? nullptr : c; }
};

void ApplyToElement(Element* e, std::int32_t kind) {
  const OffsetKeySettings& s = gOffsetKeySettings;
  const RowArguments rows;
  const bool frameTables = rows.frameTables;
  const bool retimes = (s.enableBits & (kOffsetTimeBit | kOffsetTimeScaleBit)) != 0;
  const double timeOffset = (s.enableBits & kOffsetTimeBit) ? s.values[kOffsetTime] : 0;
  // Snapping comes before the undo records and the edit, since it settles which keys are current.
  // Without an undo service the edit still goes ahead, unrecorded.
  SnapKeysForEdit(e);
  if (UndoServices* undo = Undo::Get()) {
    // Without a time change only the values move: their value-only form.
    undo->Undo_RecordChannelsByType(e, retimes ? 0 : 1, 0, 0, 4);
    if (frameTables) undo->Undo_RecordChannelsByType(e, 0, 0, 0, 6);
  }
  Element_ApplyScaleFactors(e, rows.a, rows.SecondPoint(kind), rows.Rotation(kind), rows.Scale(kind), &timeOffset,
                            frameTables);
  // A factor of 0 would put all keys on the centre, so it counts as no scaling, just as in
  // RetimeKeepsKeysApart. The time offset has already gone in with the call above, hence offset
  // first, scaling second.
  if ((s.enableBits & kOffsetTimeScaleBit) && s.values[kOffsetTimeFactor] != 0)
    Element_ScaleKeyTimes(e, s.values[kOffsetTimeCentre], s.values[kOffsetTimeFactor]);
  // The curves are rebuilt last, once both values and times are final.
  Channel_RebuildAllCurves(e);
}

// The object number sent with the rebuild notice; 0 means that none is posted, as for an IK
// handle.
std::intptr_t RebuildObjectOf(std::int32_t kind) {
  switch (kind) {
    case kKindCamera: case kKindLight: case kKindGroup: case kKindLightingStage: return 5;
    case kKindEffector: return 6;
    case kKindSmoke: return 10;
    case kKindForce: return 30;
    default: return 0;
  }
}

void PostElementChanges(Element* e, std::int32_t kind) {
  constexpr std::uint32_t kDialogMask = 0x7ffff0ff, kRebuildMask = 0x7fffff00;
  Element_PostChange(kChangeShowInEditor, e, kDialogMask);
  if (kind == kKindCamera) Element_PostChange(kChangeRedrawViews, ChangeNumber(4), kRebuildMask);
  if (const std::intptr_t object = RebuildObjectOf(kind))
    Element_PostChange(kChangeRebuildDialogs, ChangeNumber(object), kRebuildMask);
  if (kind == kKindGroup)
    if (GroupsServices* groups = Groups::Get()) groups->MarkPlugInChannelChanged(e, 5);
  UpdateDeformedElement(e);
  // The low four option bits select the position mode. Mode 1 marks channel 1010 as dirty, mode 2
  // marks 1030, 1040 and 1050, and other modes mark none; a channel the element lacks is passed
  // over.
  const std::uint32_t positionMode = Element_GetOptionBits(e) & 0xF;
  Channel* channels = Element_GetChannels(e);
  if (positionMode == 1) {
    if (Channel* c = Channel_FindById(channels, 1010)) DirtyChannels_Add(c, 0);
  } else if (positionMode == 2) {
    for (std::int32_t id : {1030, 1040, 1050})
      if (Channel* c = Channel_FindById(channels, id)) DirtyChannels_Add(c, 0);
  }
}

class OffsetKeySlot final : public OffsetKeyDialogServices {
 public:
  void OffsetKeyDialog_Open() override {
    if (!theDialog) return;
    // The controls are filled before the window comes forward, because the settings can change
    // without it, as OffsetKeyDialog_ResetSettings does.
    OffsetKeyDialog_Refresh();
    theDialog->BringToFront();
  }
};

}  // namespace

void OffsetKeyDialog_ResetSettings() {
  // Clearing everything would leave a time factor of 0, so the neutral 1 is put back afterwards.
  // An open window keeps its old numbers until the next refresh.
  gOffsetKeySettings = {};
  gOffsetKeySettings.values[kOffsetTimeFactor] = 1;
}

DFWDialogOffsetKey::DFWDialogOffsetKey() : TWDialog(kOffsetKeyDialogId, 0) {
  // A failed layout throws, so no half-built dialog is left behind.
  if (!CreateFromLayout()) throw std::bad_alloc();
  FWDynamicString title;
  GetIndStringToFWString(title, kTitleList, 1);
  if (title.Length() > kTitleLimit) title.SetLength(kTitleLimit);
  SetTitle(title, true);
  SaveBounds();
}

void DFWDialogOffsetKey::HandleControl(FWView* view) {
  const OffsetField* f = view ? FieldOf(view->GetItemId()) : nullptr;
  if (!f) {
    TWDialog::HandleControl(view);
    return;
  }
  // The current setting goes in and the field's number comes back in the same variable. Typing 5
  // into field 16 ends with values[1] at 5, bit 1 on and box 13 checked; an unchanged number
  // records nothing and leaves the enable bit alone.
  double value = gOffsetKeySettings.values[f->value];
  const std::int32_t rule = f->field == kTimeFactorField ? kRuleNotNegativeOrZero : kRuleAny;
  const bool changed = Dialog_GetFloatField(this, f->field, rule, value, nullptr);
  // A negative factor the field corrected to 0 is a change too.
  if (!changed && value == gOffsetKeySettings.values[f->value]) return;
  RecordSettings();
  gOffsetKeySettings.values[f->value] = value;
  gOffsetKeySettings.enableBits |= 1u << f->bit;
  FWSetCheckBoxValue(this, f->box, true, nullptr);
}

bool DFWDialogOffsetKey::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  const std::int32_t item = view ? view->GetItemId() : 0;
  if (const OffsetBox* b = BoxOf(item)) {
    // Recorded before the bit changes. Clearing a box keeps its number, so checking it again
    // brings the same offset back.
    RecordSettings();
    const std::uint32_t bit = 1u << b->bit;
    if (FWGetCheckBoxValue(this, item, view))
      gOffsetKeySettings.enableBits |= bit;
    else
      gOffsetKeySettings.enableBits &= ~bit;
    return true;
  }
  if (item == kApplyButton) {
    // Pending input is flushed first, since Apply works from the settings and not from what the
    // fields show.
    FlushPendingControl();
    OffsetKeyDialog_Apply();
    return true;
  }
  return TWDialog::DoControl(control);
}

namespace {

// Times that a huge offset or factor would make infinite or round onto
// one another would leave curves no key edit can mend: nothing is applied.
bool RetimeKeepsKeysApart() {
  const OffsetKeySettings& s = gOffsetKeySettings;
  const double offset = (s.enableBits & kOffsetTimeBit) ? s.values[kOffsetTime] : 0;
  // Here 0 stands for no scaling, whether the box is off or the factor itself is 0. With no offset
  // either, no key moves and the selection need not be walked.
  const double factor = (s.enableBits & kOffsetTimeScaleBit) ? s.values[kOffsetTimeFactor] : 0;
  if (offset == 0 && factor == 0) return true;
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
    if (Element* e = n->element; e && TakesOffsets(Atlas::ObjectNodeKind(e)) &&
                                 !Element_RetimeKeepsKeysApart(e, offset, s.values[kOffsetTimeCentre], factor))
      return false;
  return true;
}

// Values that a huge offset or factor would make infinite: likewise.
bool ValuesStayFinite() {
  // One set of rows serves the whole selection; the kind then picks the same arguments that
  // ApplyToElement will use, so the check and the edit agree.
  const RowArguments rows;
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next)) {
    Element* e = n->element;
    const std::int32_t kind = e ? Atlas::ObjectNodeKind(e) : 0;
    if (e && TakesOffsets(kind) &&
        !Element_ScaleFactorsKeepValuesFinite(e, rows.a, rows.SecondPoint(kind), rows.Rotation(kind),
                                              rows.Scale(kind), rows.frameTables))
      return false;
  }
  return true;
}

void Caution(std::int16_t item) {
  // Without a feedback service the refusal is silent, but Apply still changes nothing.
  if (UserFeedbackServices* feedback = UserFeedback::Get()) {
    FWDynamicString text;
    GetIndStringToFWString(text, kTitleList, item);
    feedback->ShowAlert(kAlertCaution, text);
  }
}

}  // namespace

void OffsetKeyDialog_Apply() {
  // Both checks cover the whole selection before the first edit, so one unsuitable element stops
  // the edit for all of them and no partial result needs undoing.
  if (!RetimeKeepsKeysApart()) {
    Caution(kTimesOutOfRangeText);
    return;
  }
  if (!ValuesStayFinite()) {
    Caution(kValuesOutOfRangeText);
    return;
  }
  BusyCursorScope cursor(60, 7000);
  {
    // One step spans the loop, so a single undo takes back the edit of all elements. The block
    // closes it before the selection-wide notices are posted.
    SceneUndoStep step;
    for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next)) {
      Element* e = n->element;
      if (!e) continue;
      cursor.Animate();
      const std::int32_t kind = Atlas::ObjectNodeKind(e);
      if (TakesOffsets(kind)) ApplyToElement(e, kind);
      // Posted for each selected element, also those whose kind takes no offsets.
      PostElementChanges(e, kind);
    }
  }
  // These notices concern the selection or the scene as a whole, so they are posted once after the
  // loop and not per element.
  Element_PostChange36(nullptr);
  Element_PostChange(31, nullptr, 0x4ffffff);
  Element_PostChange(32, nullptr, 0x4ffffff);
  Element_PostChange(kChangeLayoutSelection, ChangeNumber(3), 0x4fffff0);
  Element_PostChange(kChangeLayoutRows, nullptr, 0x4fffff0);
  Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
}

bool OffsetKeyDialog_Create() { return theDialog.Create(); }

void OffsetKeyDialog_Refresh() {
  if (!theDialog) return;
  // Goes through both tables, so a control missing from them would never show its setting. Fields
  // 8 and 9 are filled even while box 6 is off.
  for (const OffsetBox& b : kBoxes) FWSetCheckBoxValue(theDialog.Get(), b.box, Enabled(b.bit), nullptr);
  for (const OffsetField& f : kFields)
    FWSetEditTextFloatDigits(theDialog.Get(), f.field, gOffsetKeySettings.values[f.value], FWGetDecimalPlaces(), nullptr);
  theDialog->InvalidateRect(nullptr);
}

void OffsetKeyDialog_Hide() { theDialog.Hide(); }

void OffsetKeyDialog_Delete() { theDialog.Destroy(); }

DFWDialogOffsetKey* OffsetKeyDialog_Dialog() { return theDialog.Get(); }

void OffsetKeyDialog_Install() {
  // The slot is static because the service keeps a pointer to it after this function returns;
  // OffsetKeyDialog_Remove takes that pointer out again.
  static OffsetKeySlot slot;
  OffsetKeyDialogs::Install(&slot);
}

void OffsetKeyDialog_Remove() { OffsetKeyDialogs::Install(nullptr); }

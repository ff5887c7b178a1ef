/*
 * Runs the force dialog: it shows a force's record and channels, and writes each control's change
 * back with undo. Number fields arrive through HandleControl, check boxes and popups through
 * DoControl and EditSetting, and a context click copies one setting to other forces. Settings are
 * addressed by their dialog item number, which SettingOf and StoreSetting map to the record. A
 * reference pick spans two calls: StartPick notes the asking control in pending_ and changes the
 * tool, and SetReference later stores the result and clears it. The free functions at the end
 * forward to the single dialog instance.
 */
#include "animator/rigging/commands/force_dialog.h"

#include <cstdio>
#include <exception>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/element_channels.h"
#include "animator/channels/transform_channels.h"
#include "animator/deformers/apply_to_others_services.h"
#include "animator/display/evaluation/element_evaluation.h"
#include "animator/palettes/modifier_key_services.h"
#include "animator/rigging/commands/dialog_field_editors.h"
#include "animator/rigging/force_element.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/selection_set_popup.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/tool_modes.h"
#include "base/string_lists.h"
#include "framework/alerts.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"

namespace {

using D = DFWDialogForce;

constexpr std::int32_t kWindowKind = 422;
constexpr std::int16_t kReferencePickTool = 280;
constexpr std::int32_t kPositionPart = 0;
// Sign rules of the number fields.
constexpr std::int32_t kNotNegative = 3;
constexpr std::int32_t kAnyValue = 4;
constexpr std::int32_t kPositiveElseOne = 5;
constexpr std::int16_t kAlerts = 25102;
constexpr std::int16_t kContactNeedsRegion = 231;

// The channel each number field edits and the sign rule it is read with.
struct ChannelField {
  std::int32_t item, channel, rule;
  bool redraws;
};
// Fill and EditChannel both walk this table, so a row is enough to have a channel field shown and
// edited. An item should appear once, since EditChannel stops at its first match. Strength is the
// one row that redraws the views.
constexpr ChannelField kChannelFields[] = {
    {D::kFalloff, 2110, kNotNegative, false},    {D::kMaximumSpeed, 2020, kNotNegative, false},
    {D::kStrength, 2010, kAnyValue, true},       {D::kSamples, 2120, kPositiveElseOne, false},
    {D::kKeepFactor, 2030, kNotNegative, false}, {D::kAngularDrag, 2060, kNotNegative, false},
    {D::kLinearDrag, 2050, kNotNegative, false}, {D::kNoiseSize, 2090, kNotNegative, false},
    {D::kNoiseAmplitude, 2080, kAnyValue, false}, {D::kNoiseSpeed, 2100, kAnyValue, false},
};
// The one channel handled as an integer; the others are shown and edited as floating-point values.
constexpr std::int32_t kSampleChannel = 2120;

// An element counts as a force when it has a force record. The instance applies this test before
// it shows the dialog or opens it as an editor.
bool IsForce(Element* e) { return Force_Record(e) != nullptr; }
using Instance = ElementDialogInstance<DFWDialogForce, ForceEditorTag, kViewerForceDialog, IsForce>;

// Shown forces only: a hidden one leaves the views as they are.
void RedrawViews(Element* e) {
  if (!Element_IsVisible(e)) return;
  Element_PostChange(1, nullptr, 0x7fffff00);
  Element_PostChange(9, nullptr, 0x7ffff000);
}

// The value behind a setting item (sets by their 1-based position).
std::int32_t SettingOf(const ForceElement& f, std::int32_t item) {
  // The cases here and in StoreSetting must stay the same set: an item missing here reads as 0,
  // and ChangeSetting would then compare against that instead of the stored value.
  switch (item) {
    case D::kUniformScale: return f.uniformScale;
    case D::kUseRegion: return f.useRegion;
    case D::kAffectedSet: return ForceAffectedSetIndex(&f);
    case D::kUseReferenceMass: return f.useReferenceMass;
    case D::kLimitSpeed: return f.limitSpeed;
    case D::kDirectionalAxis: return f.directionalAxis;
    case D::kSampleSurface: return f.sampleSurface;
    case D::kOcclusion: return f.occlusion;
    case D::kPointMode: return f.pointMode;
    case D::kPointAxis: return f.pointAxis;
    case D::kAttractTarget: return f.attractTarget;
    case D::kTargetSet: return ForceTargetSetIndex(&f);
    case D::kUseWeightMap: return f.useWeightMap;
    case D::kContactMode: return f.contactMode;
    case D::kForceType: return f.forceType;
    case D::kNoiseKind: return f.noiseKind;
    case D::kSerial: return f.serial;
    default: return 0;
  }
}

void StoreSetting(ForceElement& f, std::int32_t item, std::int32_t v) {
  // Check box settings are reduced to 0 or 1, while popup choices, set positions and the serial
  // number keep their full value.
  const auto flag = std::uint8_t(v ? 1 : 0);
  switch (item) {
    case D::kUniformScale: f.uniformScale = flag; break;
    case D::kUseRegion: f.useRegion = flag; break;
    case D::kAffectedSet: ForceSetAffectedSetByIndex(&f, v); break;
    case D::kUseReferenceMass: f.useReferenceMass = flag; break;
    case D::kLimitSpeed: f.limitSpeed = flag; break;
    case D::kDirectionalAxis: f.directionalAxis = v; break;
    case D::kSampleSurface: f.sampleSurface = flag; break;
    case D::kOcclusion: f.occlusion = flag; break;
    case D::kPointMode: f.pointMode = v; break;
    case D::kPointAxis: f.pointAxis = v; break;
    case D::kAttractTarget: f.attractTarget = v; break;
    case D::kTargetSet: ForceSetTargetSetByIndex(&f, v); break;
    case D::kUseWeightMap: f.useWeightMap = v ? 1 : 0; break;
    case D::kContactMode: f.contactMode = flag; break;
    case D::kForceType: f.forceType = v; break;
    case D::kNoiseKind: f.noiseKind = v; break;
    case D::kSerial: f.serial = v; break;
    default: break;
  }
}

// Recorded for undo first; false, recording nothing, when it is unchanged.
bool ChangeSetting(ForceElement& f, std::int32_t item, std::int32_t v) {
  // Retyping serial 7 over 7 ends here, so no undo entry arises from an edit that changes nothing.
  // This function opens no undo step itself.
  if (SettingOf(f, item) == v) return false;
  ForceRecordUndo(&f);
  StoreSetting(f, item, v);
  return true;
}

// Meant to be asked after the change, since it reads the force as it now stands: an axis matters
// to the views only while the force is directional.
bool RedrawsAfter(const ForceElement& shown, std::int32_t item) {
  if (item == D::kUseRegion || item == D::kForceType) return true;
  return (item == D::kDirectionalAxis || item == D::kPointAxis) && ForceIsDirectional(&shown);
}

// Radio group 45: 2 for the element's own position, 1 for the target set,
// 0 for polygons and vertices.
std::int32_t TargetShown(std::int32_t target) { return target == 0 ? 2 : target == 1 ? 1 : 0; }

void SetRadio(FWWindow* w, std::int32_t item, std::int32_t value) {
  if (auto* set = FWFindControl<RadioButtonSet>(w, item)) set->SetValue(value);
}

// The %g format keeps six significant digits and drops trailing zeros: 2.5 shows as 2.5 and
// 1234567 as 1.23457e+06.
void ShowG(FWWindow* w, std::int32_t item, float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(value));
  Dialog_SetControlText(w, item, FWDynamicString(text), nullptr);
}

}  // namespace

// The base's defaults stand: title entry 1 and transform fields from items 6, 11 and 16.
// HandleControl tests kScaleX and kRotationX on its own, so those must name the same items.
DFWDialogForce::DFWDialogForce() : RiggingElementDialog(kDialogForce, kWindowKind) {}

void DFWDialogForce::Fill() {
  ForceElement* f = Force_Record(element_);
  if (!f) return;
  // Evaluated before anything is read, so that the transform and channel values shown belong to
  // the current frame.
  EvaluateElementsAtCurrentFrame(element_);
  ShowTransform(kPositionMode);
  for (std::int32_t item : {kUniformScale, kUseRegion, kLimitSpeed, kUseReferenceMass, kSampleSurface, kOcclusion,
                            kContactMode, kUseWeightMap})
    FWSetCheckBoxValue(this, item, SettingOf(*f, item) != 0, nullptr);
  for (std::int32_t item : {kForceType, kDirectionalAxis, kPointMode, kPointAxis, kAttractTarget, kNoiseKind})
    FWSetPopupValue(this, item, SettingOf(*f, item), nullptr);
  // The set popups are filled from the set stored in the record, not from the position SettingOf
  // returns, so they stay out of the loop above.
  SelectionSetPopupFill(FWFindControl<Popup>(this, kAffectedSet), f->affectedSet);
  SelectionSetPopupFill(FWFindControl<Popup>(this, kTargetSet), f->targetSet);
  // These two radio sets mirror the force type and attract target popups; EditSetting sets them
  // again after a popup change.
  SetRadio(this, kTypeShown, f->forceType);
  SetRadio(this, kTargetShown, TargetShown(f->attractTarget));
  ShowReference();
  for (const ChannelField& c : kChannelFields) {
    if (c.channel == kSampleChannel) {
      std::int32_t n = 0;
      Element_GetChannelValue(element_, c.channel, nullptr, ValueTypeInt32, &n);
      FWSetEditTextLong(this, c.item, n, nullptr);
    } else {
      ShowNumber(c.item, Element_CurrentChannelValue(element_, c.channel));
    }
  }
  FWSetEditTextLong(this, kSerial, f->serial, nullptr);
  UpdateEnabling();
  InvalidateRect(nullptr);
}

// Dependent fields follow their switches: maximum speed needs the speed limit, samples need
// surface sampling, and the keep factor needs contact mode off. Reference mass and area stay
// inactive because they are display only and change through SetReference.
void DFWDialogForce::UpdateEnabling() {
  const ForceElement* f = Force_Record(element_);
  if (!f) return;
  Dialog_SetControlActive(this, kMaximumSpeed, f->limitSpeed != 0);
  Dialog_SetControlActive(this, kSamples, f->sampleSurface != 0);
  Dialog_SetControlActive(this, kKeepFactor, f->contactMode == 0);
  Dialog_SetControlActive(this, kReferenceMass, false);
  Dialog_SetControlActive(this, kReferenceArea, false);
}

void DFWDialogForce::ShowReference() {
  // Not tested for null: Fill and SetReference call this only after they have found a record.
  const ForceElement* f = Force_Record(element_);
  ShowG(this, kReferenceMass, f->referenceMass);
  ShowG(this, kReferenceArea, f->referenceArea);
}

void DFWDialogForce::ShowDragValues(std::int32_t code, const double* values) { ShowTransformDrag(code, values); }

// True means that the item is a channel field, not that its value was accepted. A rejected entry
// also returns true, but skips the redraw.
bool DFWDialogForce::EditChannel(std::int32_t item) {
  for (const ChannelField& c : kChannelFields) {
    if (c.item != item) continue;
    const bool set = c.channel == kSampleChannel ? ForceDialogEditIntChannel(this, element_, item, c.channel, c.rule)
                                                 : ForceDialogEditFloatChannel(this, element_, item, c.channel, c.rule);
    if (set && c.redraws) RedrawViews(element_);
    return true;
  }
  return false;
}

void DFWDialogForce::HandleControl(FWView* view) {
  TWDialog::HandleControl(view);
  ForceElement* f = Force_Record(element_);
  if (!view || !f) return;
  const std::int32_t item = view->GetItemId();
  // Rotation and unlocked scale components are edited as the field says.
  if (item >= kRotationX && item < kRotationX + 3) {
    if (ForceDialogEditRotationComponent(this, element_, item, item - kRotationX + 1, kAnyValue)) RedrawViews(element_);
    return;
  }
  // With uniform scale on, the first scale field is let through to EditTransformField below, which
  // sets all three components. The y and z fields are edited singly either way.
  if (item >= kScaleX && item < kScaleX + 3 && !(item == kScaleX && f->uniformScale)) {
    if (ForceDialogEditScaleComponent(this, element_, item, item - kScaleX + 1, kAnyValue)) RedrawViews(element_);
    return;
  }
  // Only the position fields and the locked first scale field get this far, the other transform
  // fields having returned above.
  if (IsTransformField(item)) {
    double value = 0;
    if (!Dialog_GetFloatField(this, item, kAnyValue, value, nullptr)) return;
    double shown[3];
    // Supplies the two position components that the user did not type; the edit replaces the
    // third.
    Element_GetPosition(element_, nullptr, shown);
    EditTransformField(item, value, shown, f->uniformScale != 0);
    RedrawViews(element_);
    return;
  }
  // The serial number lives in the record rather than in a channel, so it goes through
  // ChangeSetting and causes no redraw.
  if (item == kSerial) {
    ChangeSetting(*f, item, FWGetEditTextLong(this, item));
    return;
  }
  EditChannel(item);
}

// The asking check box is unticked again until a result arrives, so an abandoned pick leaves the
// dialog in line with the record. The pick button itself is no check box and is left alone.
void DFWDialogForce::StartPick(std::int32_t item) {
  pending_ = item;
  if (item != kPickReference) FWSetCheckBoxValue(this, item, false, nullptr);
  App_SetToolMode(kReferencePickTool);
}

void DFWDialogForce::SetReference(float mass, float area) {
  ForceElement* f = Force_Record(element_);
  if (!f) return;
  Undo_BeginStep();
  ForceRecordUndo(f);
  f->referenceMass = mass;
  f->referenceArea = area;
  // The control that started the pick decides what is switched on: the pick button or the mass
  // check box turns on the reference mass, the surface check box turns on sampling. With pending_
  // at 0 just the two numbers are stored.
  if (pending_ == kPickReference || pending_ == kUseReferenceMass) {
    f->useReferenceMass = 1;
    FWSetCheckBoxValue(this, kUseReferenceMass, true, nullptr);
  } else if (pending_ == kSampleSurface) {
    f->sampleSurface = 1;
    FWSetCheckBoxValue(this, kSampleSurface, true, nullptr);
  }
  Undo_EndStep();
  // Cleared so that a later result without a new request does not switch anything on.
  pending_ = 0;
  ShowReference();
  UpdateEnabling();
  ShowElement(element_);
}

// Contact mode needs the region. Switching it on without one asks the user first: a refusal
// unticks the box and leaves the record alone, an acceptance sets both. The caller must have
// checked that the element has a force record.
void DFWDialogForce::SetContactMode(bool on) {
  ForceElement* f = Force_Record(element_);
  if (on && !f->useRegion) {
    FWDynamicString question;
    GetIndStringToFWString(question, kAlerts, kContactNeedsRegion);
    if (!FWAskDecision(question)) {
      FWSetCheckBoxValue(this, kContactMode, false, nullptr);
      return;
    }
    // One entry holds both: one undo step gives both back.
    Undo_BeginStep();
    ForceRecordUndo(f);
    // Written directly, because two ChangeSetting calls would record two undo entries instead of
    // the single one made above.
    f->contactMode = 1;
    f->useRegion = 1;
    Undo_EndStep();
    FWSetCheckBoxValue(this, kUseRegion, true, nullptr);
    RedrawViews(element_);
  } else {
    // Reached when contact mode goes off or the region is already in use, so there is nothing to
    // ask.
    ChangeSetting(*f, kContactMode, on ? 1 : 0);
  }
  UpdateEnabling();
}

// True means that the item was dealt with here, even if its value did not change; false lets
// DoControl pass it to the base class. A force record must exist, as DoControl has checked.
bool DFWDialogForce::EditSetting(std::int32_t item) {
  ForceElement* f = Force_Record(element_);
  switch (item) {
    case kPickReference: StartPick(item); return true;
    case kUseReferenceMass:
    case kSampleSurface: {
      const bool on = FWGetCheckBoxValue(this, item);
      const float reference = item == kUseReferenceMass ? f->referenceMass : f->referenceArea;
      // A reference of 0 counts as not picked yet. Ticking surface sampling with an area of 0
      // starts a pick and leaves sampleSurface at 0 until SetReference sets it; unticking never
      // needs a pick.
      if (on && reference == 0) StartPick(item);
      else ChangeSetting(*f, item, on ? 1 : 0);
      UpdateEnabling();
      return true;
    }
    case kContactMode: SetContactMode(FWGetCheckBoxValue(this, item)); return true;
    case kUniformScale: case kUseRegion: case kLimitSpeed: case kOcclusion: case kUseWeightMap:
      // The order of the tests matters: the change is stored first, and RedrawsAfter is asked only
      // if something changed. Among these check boxes only the region leads to a redraw.
      if (ChangeSetting(*f, item, FWGetCheckBoxValue(this, item) ? 1 : 0) && RedrawsAfter(*f, item))
        RedrawViews(element_);
      UpdateEnabling();
      return true;
    case kAffectedSet: case kTargetSet: case kForceType: case kDirectionalAxis: case kPointMode: case kPointAxis:
    case kAttractTarget: case kNoiseKind:
      if (ChangeSetting(*f, item, FWGetPopupValue(this, item)) && RedrawsAfter(*f, item)) RedrawViews(element_);
      SetRadio(this, kTypeShown, f->forceType);
      SetRadio(this, kTargetShown, TargetShown(f->attractTarget));
      return true;
    default: return false;
  }
}

bool DFWDialogForce::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  if (!view || !Force_Record(element_)) return TWDialog::DoControl(control);
  const std::int32_t item = view->GetItemId();
  if (item == kPositionMode) {
    // Popup values count from 0 and modes from 1, the reverse of the step ShowTransform takes. The
    // views are redrawn only if the call reports success, but the item counts as handled
    // regardless.
    if (Element_SetTransformMode(element_, kPositionPart, std::uint32_t(FWGetPopupValue(this, item) + 1)))
      RedrawViews(element_);
    return true;
  }
  return EditSetting(item) || TWDialog::DoControl(control);
}

// Called back for the elements a setting is copied to. Elements without a force record, and the
// shown force itself, are passed over. It opens no undo step, because DoControlContextClick holds
// one open around the whole run.
void ForceDialogApplyToOther(Element* shown, Element* other, std::int32_t item) {
  ForceElement* s = Force_Record(shown);
  ForceElement* d = Force_Record(other);
  if (!s || !d || s == d) return;
  // The flag is copied together with the mass and area it depends on, and a force that already
  // matches in all three gets no undo entry.
  if (item == D::kUseReferenceMass) {
    if (s->useReferenceMass == d->useReferenceMass && s->referenceMass == d->referenceMass &&
        s->referenceArea == d->referenceArea)
      return;
    ForceRecordUndo(d);
    d->useReferenceMass = s->useReferenceMass;
    d->referenceMass = s->referenceMass;
    d->referenceArea = s->referenceArea;
    return;
  }
  // Surface sampling is switched on only in forces that already use a reference mass; switching it
  // off is copied without that condition.
  if (item == D::kSampleSurface && !d->useReferenceMass && s->sampleSurface) return;
  ChangeSetting(*d, item, SettingOf(*s, item));
}

bool DFWDialogForce::DoControlContextClick(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  ForceElement* f = Force_Record(element_);
  if (!view || !f) return TWDialog::DoControlContextClick(control);
  const std::int32_t item = view->GetItemId();
  switch (item) {
    // Just the settings listed here can be copied to other forces. Further items, such as uniform
    // scale and occlusion, go to the base class.
    case kUseRegion: case kAffectedSet: case kUseReferenceMass: case kLimitSpeed: case kDirectionalAxis:
    case kSampleSurface: case kPointMode: case kPointAxis: case kAttractTarget: case kTargetSet: case kUseWeightMap:
    case kContactMode: case kForceType: case kNoiseKind: {
      ApplyToOthersServices* others = ApplyToOthers::Get();
      // Without the service the click still counts as handled, and no undo step is opened.
      if (!others) return true;
      ModifierKeyServices* keys = ModifierKeys::Get();
      // One step encloses the changes to all the forces reached, so a single undo takes the whole
      // copy back.
      Undo_BeginStep();
      others->ApplyToOthersSameKind(ForceDialogApplyToOther, keys ? keys->GetModifierKeyState() : 0, element_, item);
      Undo_EndStep();
      if (RedrawsAfter(*f, item)) RedrawViews(element_);
      return true;
    }
    default: return TWDialog::DoControlContextClick(control);
  }
}

// Returns true even when the dialog could not be made, so callers have to test ForceDialog() for
// null rather than rely on this result.
bool ForceDialogCreate() { return Instance::Create(); }
void ForceDialogFree() { Instance::Destroy(); }
DFWDialogForce* ForceDialog() { return Instance::Get(); }
void ForceDialogShow(Element* element) { Instance::Show(element); }
void ForceDialogRefresh() { Instance::Refresh(); }
void ForceDialogClose() { Instance::Close(); }
bool ForceDialogHasElement(const Element* element) { return Instance::Has(element); }
Element* ForceDialogElement() { return Instance::Shown(); }
void ForceDialogSetElement(Element* element) { Instance::SetElement(element); }
void ForceDialogDragPoint(Element* element, std::int32_t code, const double* values) {
  Instance::DragPoint(element, code, values);
}

// Delivers the result of a pick begun by StartPick. Which switch it turns on depends on the
// dialog's pending_, and without a dialog the values are dropped.
void ForceDialogReferencePicked(float mass, float area) {
  if (DFWDialogForce* d = Instance::Get()) d->SetReference(mass, area);
}

void ForceDialog_Install() { Instance::InstallEditor(); }

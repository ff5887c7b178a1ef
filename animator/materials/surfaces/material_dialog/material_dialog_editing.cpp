// What each control of the material dialog does when used: text fields,
// check boxes, colour buttons, popups, radio sets, released sliders, the
// slot buttons and lists, the link buttons, the live preview while a slider
// or colour is dragged, and the copy of a switch to other elements.
#include <algorithm>
#include <limits>
#include <cmath>
#include <iterator>
#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/element_channels.h"
#include "animator/channels/layout_channel_services.h"
#include "animator/deformers/apply_to_others_services.h"
#include "animator/dialogs/ask_for_name_services.h"
#include "animator/dialogs/frame_questions.h"
#include "animator/dialogs/open_file_dialogs.h"
#include "animator/dialogs/single_value_dialogs.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/groups/group_dialog.h"
#include "animator/materials/gi_dialog_services.h"
#include "animator/materials/map_list_services.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/material_drag_data.h"
#include "animator/materials/surfaces/material_dialog/material_dialog.h"
#include "animator/materials/surfaces/material_dialog/material_dialog_drops.h"
#include "animator/materials/surfaces/material_dialog/rollback_step.h"
#include "animator/materials/surfaces/material_dialog/material_dialog_tables.h"
#include "animator/materials/surfaces/material_element.h"
#include "animator/materials/surfaces/surface_links.h"
#include "animator/materials/surfaces/surface_record_table.h"
#include "animator/materials/surfaces/surface_records.h"
#include "animator/materials/surfaces/surface_value_helpers.h"
#include "animator/palettes/modifier_key_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_material_link.h"
#include "animator/scene/map_record.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/undo_ring.h"
#include "animator/views/view_mouse_tracking.h"
#include "framework/draw/image_buffer.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/app_services.h"
#include "animator/shell/dialog_helpers.h"
#include "base/object_list.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/material_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/preview_controls.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/slider.h"
#include "framework/resource_popup_menus.h"
#include "base/files/fs_locator.h"
#include "framework/drag_drop.h"
#include "framework/event.h"
#include "framework/view.h"
#include "framework/view_containers.h"

namespace {

constexpr std::int16_t kFieldNames = 25105;
constexpr std::int16_t kNameList = 30009, kDefaultMaterialName = 15;
constexpr std::int16_t kAlertList = 25102, kLinkFailed = 242;
constexpr std::int32_t kNameLength = 255;
constexpr std::int32_t kWorldGISwitch = 2510;
constexpr std::int16_t kMaterialBoxMenu = 3001, kBoxBackgroundItem = 5;
constexpr std::int16_t kPromptList = 25106, kBackgroundPrompt = 34;
constexpr std::uint32_t kRedrawMask = 0x7fffff00, kDialogMask = 0x7ffff0ff, kLinkMask = 0x4fffff0;
// Channel modes: keyed by the project's key mode, or every key and frame
// entry with undo.
constexpr std::int32_t kKeyByTimeMode = 0, kSetEveryKey = 4;
constexpr std::int32_t kColourEveryKey = 2;
constexpr int kSignRuleNoNegative = 3, kSignRuleNone = 4, kSignRuleInteger = 1;

// A null control and a handler that is not a view both make the cast yield null, so both report
// item 0.
std::int32_t ItemOf(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  return view ? view->GetItemId() : 0;
}

// The word is taken as unsigned so that bit 31, which the outline and base switches use, reads as
// plain 0 or 1 without sign extension. The shift binds before the mask.
bool Bit(std::int32_t word, int bit) { return std::uint32_t(word) >> bit & 1u; }
// Gives back a changed copy and leaves the argument alone, so callers can compare old and new
// before touching the record. Bit 7 set in 0 gives 0x80; bit 7 cleared in 0x80 gives 0.
std::int32_t WithBit(std::int32_t word, int bit, bool on) {
  return std::int32_t(on ? std::uint32_t(word) | 1u << bit : std::uint32_t(word) & ~(1u << bit));
}

void Post14() {
  Element_PostChange(14, ChangeNumber(5), kRedrawMask);
  Element_PostChange(14, ChangeNumber(16), kRedrawMask);
}
void Post1() { Element_PostChange(1, nullptr, kRedrawMask); }

// Null when the element has no channel of that id. The store helpers below then do nothing, so the
// working record can hold a value that the element has no channel for.
Channel* SurfaceChannel(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }

// A keyed channel takes the value as the project's key mode says; an
// unkeyed one on every key and frame entry.  Both record undo.
std::int32_t ModeFor(Channel* c) { return Channel_HasSeveralKeys(c) ? kKeyByTimeMode : kSetEveryKey; }

// The type tag must match the type behind the pointer, hence one helper for doubles and one for
// integers. Callers open their undo step first, because the store records its undo.
void StoreChannelValue(Element* e, std::int32_t id, double value) {
  if (Channel* c = SurfaceChannel(e, id)) Channel_SetValue(c, ValueTypeDouble, &value, ModeFor(c));
}
void StoreIntChannelValue(Element* e, std::int32_t id, std::int32_t value) {
  if (Channel* c = SurfaceChannel(e, id)) Channel_SetValue(c, ValueTypeInt32, &value, ModeFor(c));
}
// The colour goes through its byte form, so the channel gets 8 bits a component whatever the
// record holds. Unlike the number helpers it does not ask ModeFor: keyed or not, the same colour
// mode is used.
void StoreColorChannel(Element* e, std::int32_t id, const MaterialColor& slot) {
  std::uint8_t argb[4];
  SurfaceColourToBytes(slot, argb);
  if (Channel* c = SurfaceChannel(e, id)) Channel_SetColorValue(c, argb, kColourEveryKey);
}

FWDynamicString FieldName(std::int16_t item) {
  FWDynamicString name;
  GetIndStringToFWString(name, kFieldNames, item);
  return name;
}

// Slider 0 in a table row means that the field has no slider beside it.
void ShowSlider(FWWindow* w, std::int32_t slider, double value) {
  if (slider) Dialog_SetSliderValueFloat(w, slider, float(value));
}

// Folds a type and a magnitude into one signed number for the preview. Type 1 with 0.5 gives -0.5,
// type 2 gives 0.5, any other type 0. A magnitude of 0 becomes 1e-10 so that types 1 and 2 still
// differ in sign instead of both looking like type 0.
double SignedFromType(std::int32_t type, double magnitude) {
  const double m = magnitude == 0 ? 1e-10 : magnitude;
  return type == 1 ? -m : type == 2 ? m : 0;
}

// The switch word's setter, recording its old value.
void SetWord(Element* e, SwitchWord w, std::int32_t value, bool pluginMark) {
  // Only the flgr setter takes the plug-in mark; for the other two words the argument has no
  // effect.
  switch (w) {
    case SwitchWord::Flgc: Surface_SetFlgc(e, value); break;
    case SwitchWord::Flgo: Surface_SetFlgo(e, value); break;
    case SwitchWord::Flgr: Surface_SetFlgr(e, value, pluginMark); break;
  }
}

// Returns a reference so that callers can assign through it into the record they passed. Anything
// but Flgc and Flgo falls to flgr.
std::int32_t& WordRef(MaterialRecord& r, SwitchWord w) {
  return w == SwitchWord::Flgc ? r.flgc : w == SwitchWord::Flgo ? r.flgo : r.flgr;
}

void ShowAlertText(std::int16_t list, std::int16_t item) { ShowAlertFromList(kAlertNote, list, item); }

}  // namespace

// ---------------------------------------------------------------------------
// Switches

bool DFWDialogMaterial::SetFlagFromCheckBox(int bit, std::int32_t control, bool post) {
  Element* e = MaterialDialogElement();
  const std::int32_t word = WithBit(working_.flgc, bit, FWGetCheckBoxValue(this, control));
  // The new word is compared with the working record before anything is stored. A box that already
  // agrees with its bit returns false, opens no undo step and posts nothing; callers use the
  // result to decide on further notices.
  if (!e || word == working_.flgc) return false;
  working_.flgc = word;
  {
    // The block closes this step before the notices go out. When the caller holds a step open,
    // this one joins it and the caller's step stays open.
    SceneUndoStep step;
    Surface_SetFlgc(e, word);
  }
  if (post) Post14();
  return true;
}

// The one road for single render bits, used by the check boxes and by the slot buttons when a new
// map needs its switch. It always stores with the plug-in mark set, where ApplySwitch passes
// false. A null context leaves the statistics alone, so callers that changed maps as well update
// them on their own.
bool DFWDialogMaterial::SetRenderFlag(int bit, bool value, FWDrawContext* context) {
  Element* e = MaterialDialogElement();
  const std::int32_t word = WithBit(working_.flgr, bit, value);
  if (!e || word == working_.flgr) return false;
  working_.flgr = word;
  {
    SceneUndoStep step;  // joins a step already open
    Surface_SetFlgr(e, word, true);
  }
  if (context) UpdateStatistics(context);
  return true;
}

bool DFWDialogMaterial::SetRenderFlagFromCheckBox(int bit, std::int32_t control, FWDrawContext* context) {
  return SetRenderFlag(bit, FWGetCheckBoxValue(this, control), context);
}

void DFWDialogMaterial::UpdateReflectionBlurControls(std::int32_t control) {
  Element* e = MaterialDialogElement();
  std::int32_t v = 0;
  // Works in two directions. Called for control 36 it reads the popup into the record and element;
  // called with any other id it only sets the popup from the bits.
  if (control == 36) {
    v = FWGetPopupValue(this, 36);
    // Choices 1 and 2 own bits 3 and 4, and both bits are rewritten at once so that they are never
    // set together. Going from choice 1 to 2 turns 0x08 into 0x10; choice 0 clears both.
    std::int32_t word = WithBit(WithBit(working_.flgr, 3, v == 1), 4, v == 2);
    if (e && word != working_.flgr) {
      working_.flgr = word;
      SceneUndoStep step;
      Surface_SetFlgr(e, word, true);
    }
  } else {
    // Bit 4 is tested first, so a word that carries both bits shows as choice 2.
    v = Bit(working_.flgr, 4) ? 2 : Bit(working_.flgr, 3) ? 1 : 0;
    FWSetPopupValue(this, 36, v, nullptr);
  }
  // The detail controls belong to choice 1 alone; choice 2 dims them just as choice 0 does.
  for (std::int32_t id : {37, 215, 39, 38, 40}) Dialog_SetControlActive(this, id, v == 1);
}

void DFWDialogMaterial::UpdateReflectionMapChoice(std::int32_t control) {
  Element* e = MaterialDialogElement();
  if (!e) return;
  MapRecord* cube = MaterialReflectionMap(e, 4);
  MapRecord* screen = MaterialReflectionMap(e, 5);
  // The switch is read from the working record, not from check box 35, so a caller reacting to
  // that box must store its bit before calling here.
  const bool on = Bit(working_.flgr, 2);
  Dialog_SetControlActive(this, 211, on);
  Dialog_SetControlActive(this, 210, on);
  // Showing the dialog only shows the choice: maps change by the user's hand.
  if (control != 35 && control != 210) {
    FWSetRadioButtonSetValue(this, 210, cube ? 1 : 0, nullptr);
    return;
  }
  bool changed = false;
  SceneUndoStep step;
  // Takes the pointer by reference and nulls it, so a missing or already removed map is skipped.
  // The order matters: the deletion is recorded while the map is still whole and in the element's
  // list, then the map is unlinked, and only then freed.
  auto remove = [&](MapRecord*& m) {
    if (!m) return;
    // The undo record carries the map's sub-records.
    MapRecordPrepareForUndo(*m);
    if (UndoServices* undo = step.Service()) undo->Undo_RecordDeletion(m);
    Element_SetTextureMaps(e, Atlas::ObjectNodeUnlink(Element_GetTextureMaps(e), m));
    MapRecordFree(m);
    m = nullptr;
    changed = true;
  };
  // At most one of the two maps is meant to stay. Switched off, both go; switched on, the chosen
  // projection (4 for radio value 1, else 5) is added only if absent, and the other one is
  // removed. Choosing the same value again therefore adds no second map.
  if (!on) {
    remove(screen);
    remove(cube);
  } else if (FWGetRadioButtonSetValue(this, 210) == 1) {
    if (!cube) changed |= AddReflectionMap(e, 4) != nullptr;
    remove(screen);
  } else {
    if (!screen) changed |= AddReflectionMap(e, 5) != nullptr;
    remove(cube);
  }
  if (changed) {
    // The channel layout follows the element's map list, so it is refreshed only when a map was
    // really added or removed.
    if (LayoutChannelServices* layout = LayoutChannels::Get()) layout->Layout_UpdateElementChannel(e, 1000000);
  } else {
    step.NothingChanged();
  }
}

void DFWDialogMaterial::UpdateTransparencyRayControls() {
  // The world's GI switch is its channel 2510, which the GI dialog edits.
  Element* world = Element_FirstOfKind(kKindWorld);
  // Starting at 1 means that a scene without a world, a world without the channel, or a failed
  // read all count as GI on. Only a world whose channel reads exactly 0 turns these controls off.
  double gi = 1;
  if (Channel* c = world ? SurfaceChannel(world, kWorldGISwitch) : nullptr) Channel_GetScalar(c, &gi);
  const bool giOff = world && gi == 0;
  const bool active = Bit(working_.flgc, 26) && !giOff;
  // An inactive group shows choice 0 while bit 12 keeps its value in the record, so the user's
  // choice returns when the group becomes active again.
  FWSetPopupValue(this, 87, active ? Bit(working_.flgr, 12) : 0, nullptr);
  for (std::int32_t id : {87, 69, 239, 70, 71, 67, 66, 238, 68}) Dialog_SetControlActive(this, id, active);
}

void DFWDialogMaterial::UpdateTranslucencyControls() {
  // Bit 13 wins over bit 14 if both are set: 13 gives branch 1, 14 alone gives branch 2, neither
  // gives 0. The branch comes from the switch word, while the controls below are enabled by the
  // translucency value, so the two can change independently.
  const std::int32_t state = Bit(working_.flgr, 13) ? 1 : Bit(working_.flgr, 14) ? 2 : 0;
  if (auto* g = FWFindControl<FWBranchingControl>(this, 130)) g->SelectBranch(state);
  for (std::int32_t id : {83, 84, 263, 85, 265, 86, 264}) Dialog_SetControlActive(this, id, working_.trla > 0);
}

void DFWDialogMaterial::UpdateGlossyButton() {
  Element* e = MaterialDialogElement();
  std::int32_t value = 0;
  // Without an element, a channel or a readable value the box shows unchecked. The value is cut to
  // an integer first, so 0.9 shows unchecked and 1 shows checked.
  if (Channel* c = e ? SurfaceChannel(e, 2580) : nullptr) {
    double v = 0;
    if (Channel_GetScalar(c, &v)) value = std::int32_t(v);
  }
  FWSetCheckBoxValue(this, 195, value != 0, nullptr);
}

// ---------------------------------------------------------------------------
// Text fields

void DFWDialogMaterial::HandleControl(FWView* view) {
  if (!view || !MaterialDialogElement()) return;
  TextField(view->GetItemId());
}

namespace {

// The dialog shows and the renderer takes single-precision numbers: a
// value typed beyond them is kept at their largest, and the field shows the
// value kept (its typed text would read as a change again when next left).
double WithinSinglePrecision(FWWindow* window, std::int32_t id, double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  const double kept = std::clamp(value, -kLargest, kLargest);
  // The field is rewritten only when the limit changed the number: 1e300 becomes about 3.4e38 and
  // is shown again, while 0.5 leaves the typed text as it is.
  if (kept != value) FWSetEditTextFloat(window, id, kept, nullptr);
  return kept;
}

}  // namespace

// Stores one edited field. The table row for the id picks the reader: direct fields have their own
// setters, ranged integers an integer channel, the rest a real channel. Each reader starts from
// the stored value, and a false result ends the edit before the record, the element or the undo
// step is touched.
void DFWDialogMaterial::TextField(std::int32_t id) {
  Element* e = MaterialDialogElement();
  const MaterialValueControl* v = MaterialValueByField(id);
  if (!e || !v) return;
  if (v->read == FieldRead::Direct) {
    // Direct fields have no channel behind them. There are two, 17 for rddo and the other for
    // rddl, and their sign rule admits negative numbers, unlike the real fields further down.
    double value = id == 17 ? working_.rddo : working_.rddl;
    if (!Dialog_GetFloatField(this, id, kSignRuleNone, value, nullptr)) return;
    value = WithinSinglePrecision(this, id, value);
    SceneUndoStep step;
    if (id == 17) working_.rddo = value, Surface_SetRddo(e, value);
    else working_.rddl = value, Surface_SetRddl(e, value);
    return;
  }
  if (v->read == FieldRead::RangedInteger) {
    // The pointer leads into the working record and is used at once, so a row read as a ranged
    // integer must name a channel that this lookup knows.
    std::int32_t* field = MaterialRecordInteger(working_, v->channel);
    std::int32_t value = *field;
    if (!Dialog_GetRangedIntField(this, id, kSignRuleInteger, value, std::int32_t(v->low), std::int32_t(v->high),
                                  std::int32_t(v->proposal), FieldName(v->message), nullptr))
      return;
    *field = value;
    SceneUndoStep step;
    StoreIntChannelValue(e, v->channel, value);
    return;
  }
  double* field = MaterialRecordReal(working_, v->channel);
  double value = *field;
  const bool read = v->read == FieldRead::Ranged
                        ? Dialog_GetRangedFloatField(this, id, kSignRuleNoNegative, value, v->low, v->high,
                                                     v->proposal, FieldName(v->message), nullptr)
                        : Dialog_GetFloatField(this, id, kSignRuleNoNegative, value, nullptr);
  // Field 11 redraws the swatch even when no new value was taken; the other fields leave it alone.
  if (!read) {
    if (id == 11) RefreshSwatch();
    return;
  }
  value = WithinSinglePrecision(this, id, value);
  *field = value;
  if (id >= 8 && id <= 10) {
    // A width sets its outline's switch with it.
    const int bit = 31 - (id - 8);
    // Field 8 goes with bit 31 and check box 2, field 9 with bit 30 and box 3, field 10 with bit
    // 29 and box 4. The width and its switch share one step, so one undo takes both back. These
    // fields return here, without touching sliders, previews or the swatch.
    working_.flgo = WithBit(working_.flgo, bit, true);
    SceneUndoStep step;
    StoreChannelValue(e, v->channel, value);
    Surface_SetFlgo(e, working_.flgo);
    FWSetCheckBoxValue(this, 2 + (id - 8), true, nullptr);
    return;
  }
  // Kept from before bit 7 is set below, because the flag change notice compares the old word with
  // the element's new one.
  const std::int32_t previous = working_.flgc;
  {
    SceneUndoStep step;
    StoreChannelValue(e, v->channel, value);
    if (v->after == FieldAfter::BaseColour) {
      // Typing a base colour value also sets bit 7. Check box 16 shows that bit inverted, so it is
      // cleared here as the bit is set.
      working_.flgc = WithBit(working_.flgc, 7, true);
      Surface_SetFlgc(e, working_.flgc);
      Post14();
      FWSetCheckBoxValue(this, 16, false, nullptr);
    }
  }
  ShowSlider(this, v->slider, value);
  // This slider's range grows with the typed value, so a large number still fits: 3.5 makes the
  // upper end 3.5, while 0.4 keeps it at 1.
  if (v->slider == 207) Dialog_SetSliderRange(this, 207, value, 0, std::max(1.0, value), true);
  // None and Translucency leave here without redrawing the swatch. Every other kind goes on to its
  // preview and the swatch, and the base colour posts its flag change first.
  switch (v->after) {
    case FieldAfter::None: return;
    case FieldAfter::Translucency: UpdateTranslucencyControls(); return;
    case FieldAfter::BaseColour: Surface_PostFlagChange(&previous, e); break;
    default: break;
  }
  ShowPreviewsFor(v->after);
  RefreshSwatch();
}

void DFWDialogMaterial::ShowPreviewsFor(FieldAfter after) {
  FWFunctionPreview* preview = after == FieldAfter::Preview105   ? previews_[0]
                               : after == FieldAfter::Preview113 ? previews_[1]
                               : after == FieldAfter::Preview121 ? previews_[2]
                                                                 : nullptr;
  // Kinds without a preview end here, as do previews the dialog did not find, so callers may pass
  // any kind.
  if (!preview) return;
  const double p = after == FieldAfter::Preview105   ? working_.rflo
                   : after == FieldAfter::Preview121 ? working_.trmo
                                                     : SignedFromType(working_.tpet, working_.tpef);
  preview->SetValue(float(p));
  preview->Invalidate();
}

// ---------------------------------------------------------------------------
// Other controls

bool DFWDialogMaterial::DoControl(FWEventHandler* control) {
  // The base class sees the control first. Whatever it does not take counts as handled here, with
  // or without an element.
  if (TWDialog::DoControl(control)) return true;
  if (!MaterialDialogElement()) return true;
  Control(ItemOf(control));
  return true;
}

void DFWDialogMaterial::ApplySlider(const MaterialValueControl& v) {
  Element* e = MaterialDialogElement();
  double value = Dialog_GetSliderValue(this, v.slider);
  // Slider 187 is held to 0 to 1 whatever range it has been given.
  if (v.slider == 187) value = std::clamp(value, 0.0, 1.0);
  double* field = MaterialRecordReal(working_, v.channel);
  const std::int32_t previous = working_.flgc;
  // Sliders are set in single precision, so a stored 0.1 comes back as about 0.1000000015. The
  // tolerance keeps such rounding from counting as an edit and overwriting the exact value with an
  // undo step.
  if (field && std::fabs(*field - value) > 1e-6) {
    *field = value;
    {
      SceneUndoStep step;
      StoreChannelValue(e, v.channel, value);
      if (v.after == FieldAfter::BaseColour) {
        working_.flgc = WithBit(working_.flgc, 7, true);
        Surface_SetFlgc(e, working_.flgc);
        Post14();
        FWSetCheckBoxValue(this, 16, false, nullptr);
      }
    }
    FWSetEditTextFloat(this, v.field, value, nullptr);
    if (v.after == FieldAfter::BaseColour) Surface_PostFlagChange(&previous, e);
    if (v.after == FieldAfter::Translucency) UpdateTranslucencyControls();
    ShowPreviewsFor(v.after);
  }
  // Stands outside the change test: a drag that ended where it began has still drawn other values
  // in the swatch on its way.
  if (v.sliderSwatch) RefreshSwatch();
}

void DFWDialogMaterial::ApplyColour(const MaterialColourControl& c) {
  Element* e = MaterialDialogElement();
  MaterialColor* slot = MaterialRecordColour(working_, c.channel);
  std::uint8_t now[4], was[4];
  SurfaceColourToBytes(*slot, was);
  // Colours are compared as bytes, not as floats, so a record value that merely rounds to the
  // button's colour is no edit. The swatch is still redrawn, since a drag may have left another
  // colour in it.
  if (!Dialog_GetColorButtonValue(this, c.button, now) || std::equal(now, now + 4, was)) {
    if (c.swatch) RefreshSwatch();
    return;
  }
  *slot = SurfaceColourFromBytes(now);
  const std::int32_t previous = working_.flgc;
  {
    SceneUndoStep step;
    StoreColorChannel(e, c.channel, *slot);
    // Picking a specular, reflection or luminance colour clears the bit and the check box that go
    // with it, inside the same step as the colour. The base and outline colours set their bits
    // instead.
    auto clearBit = [&](int bit, std::int32_t box, bool post1) {
      working_.flgc = WithBit(working_.flgc, bit, false);
      Surface_SetFlgc(e, working_.flgc);
      Post14();
      if (post1) Post1();
      FWSetCheckBoxValue(this, box, false, nullptr);
    };
    switch (c.after) {
      case ColourAfter::Outline:
        working_.flgo = WithBit(working_.flgo, c.outlineBit, true);
        Surface_SetFlgo(e, working_.flgo);
        FWSetCheckBoxValue(this, c.outlineBox, true, nullptr);
        break;
      case ColourAfter::Base:
        working_.flgc = WithBit(working_.flgc, 7, true);
        Surface_SetFlgc(e, working_.flgc);
        Post14();
        FWSetCheckBoxValue(this, 16, false, nullptr);
        break;
      case ColourAfter::Specular: clearBit(31, 23, true); break;
      case ColourAfter::Reflection: clearBit(30, 32, false); break;
      case ColourAfter::Luminance: clearBit(27, 75, true); break;
      case ColourAfter::None: break;
    }
  }
  if (c.after == ColourAfter::Base) Surface_PostFlagChange(&previous, e);
  // A colour can be shown by a second button; it is set here so that both agree.
  if (c.twin) Dialog_SetColorButtonValue(this, c.twin, now);
  if (c.swatch) RefreshSwatch();
}

void DFWDialogMaterial::ApplySwitch(const MaterialSwitchControl& s) {
  Element* e = MaterialDialogElement();
  std::int32_t& word = WordRef(working_, s.word);
  std::int32_t wanted = word;
  // Three ways to build the word: a popup that fills the tri-state bits, popup 87 where any choice
  // but 0 sets bit 12, and a plain check box. The comparison with the inverted mark acts as an
  // exclusive or: a checked inverted box clears its bit, an unchecked one sets it.
  if (s.triState) SetTriStateBits(FWGetPopupValue(this, s.control), s.bit, reinterpret_cast<std::uint32_t*>(&wanted));
  else if (s.control == 87) wanted = WithBit(word, 12, FWGetPopupValue(this, 87) != 0);
  else wanted = WithBit(word, s.bit, FWGetCheckBoxValue(this, s.control) != s.inverted);
  if (wanted == word) return;
  word = wanted;
  SceneUndoStep step;
  SetWord(e, s.word, wanted, false);
}

void DFWDialogMaterial::Control(std::int32_t id) {
  Element* e = MaterialDialogElement();
  if (!e) return;
  // The tables are asked before the switch statement, so an id that is a slider, colour button,
  // slot button or slot list never reaches a case below. An id found nowhere is ignored.
  if (const MaterialValueControl* v = MaterialValueBySlider(id)) return ApplySlider(*v);
  if (const MaterialColourControl* c = MaterialColourByButton(id)) return ApplyColour(*c);
  if (const MaterialMapSlot* s = MaterialSlotByButton(id)) return SlotButton(*s, id);
  if (const MaterialMapSlot* s = MaterialSlotByList(id)) return SlotList(*s);
  switch (id) {
    case 2: case 3: case 4: ApplySwitch(*MaterialSwitchByControl(id)); return;
    case 16: {
      const std::int32_t previous = working_.flgc;
      // The box shows bit 7 inverted: checking it clears the bit, unchecking it sets it.
      const std::int32_t word = WithBit(working_.flgc, 7, !FWGetCheckBoxValue(this, 16));
      if (word != working_.flgc) {
        working_.flgc = word;
        {
          SceneUndoStep step;
          Surface_SetFlgc(e, word);
        }
        Post14();
        Surface_PostFlagChange(&previous, e);
      }
      RefreshSwatch();
      return;
    }
    case 23: SetFlagFromCheckBox(31, 23, true); Post1(); RefreshSwatch(); return;
    case 31: SetFlagFromCheckBox(22, 31, false); return;
    case 32: SetFlagFromCheckBox(30, 32, true); RefreshSwatch(); return;
    case 33: SetRenderFlagFromCheckBox(1, 33, nullptr); return;
    case 34: SetRenderFlagFromCheckBox(0, 34, nullptr); return;
    case 40: SetRenderFlagFromCheckBox(5, 40, nullptr); return;
    case 43: SetRenderFlagFromCheckBox(6, 43, nullptr); return;
    case 65: SetRenderFlagFromCheckBox(7, 65, nullptr); return;
    case 35: {
      // The outer step joins the flag change and the map changes, each of which opens a step of
      // its own, into one undo. The flag must be stored first because the map choice reads it, and
      // list 1102 is refilled last because its maps may have changed.
      SceneUndoStep step;
      SetRenderFlagFromCheckBox(2, 35, nullptr);
      UpdateReflectionMapChoice(35);
      FillSlotList(1102);
      UpdateStatistics(nullptr);
      return;
    }
    case 54: SetFlagFromCheckBox(26, 54, false); UpdateTransparencyRayControls(); return;
    case 58: SetFlagFromCheckBox(23, 58, false); return;
    case 59: SetFlagFromCheckBox(21, 59, false); return;
    case 67: SetFlagFromCheckBox(24, 67, false); return;
    case 68: SetFlagFromCheckBox(20, 68, false); return;
    case 75: if (SetFlagFromCheckBox(27, 75, true)) Post1(); return;
    case 36: UpdateReflectionBlurControls(36); return;
    case 47: case 72: case 87: ApplySwitch(*MaterialSwitchByControl(id)); return;
    case 90:
      ApplySwitch(*MaterialSwitchByControl(id));
      UpdateTranslucencyControls();
      return;
    case 210: {
      SceneUndoStep step;
      UpdateReflectionMapChoice(210);
      Surface_SetFlgr(e, working_.flgr, true);
      FillSlotList(1102);
      UpdateStatistics(nullptr);
      return;
    }
    case 229: case 232: case 234: case 250: RadioField(id); return;
    case 230: case 231: case 252: {
      // Radio sets 230 and 231 are two views of bit 29, so a change in one is written to both
      // below. Set 252 has bit 28 to itself.
      const int bit = id == 252 ? 28 : 29;
      const std::int32_t word = WithBit(working_.flgc, bit, FWGetRadioButtonSetValue(this, id) != 0);
      if (word == working_.flgc) return;
      working_.flgc = word;
      {
        SceneUndoStep step;
        Surface_SetFlgc(e, word);
      }
      if (id != 252) {
        FWSetRadioButtonSetValue(this, 230, Bit(word, 29), nullptr);
        FWSetRadioButtonSetValue(this, 231, Bit(word, 29), nullptr);
      }
      Post14();
      return;
    }
    case 211: {
      // Projection 5 is looked for first, then 4. With neither map on the element the button does
      // nothing.
      MapRecord* m = MaterialReflectionMap(e, 5);
      if (!m) m = MaterialReflectionMap(e, 4);
      if (MapListServices* lists = MapLists::Get(); m && lists) lists->TextureDialog_OpenForMap(m);
      return;
    }
    case kLinkedGroupList: {
      ListBox* list = FWFindControl<ListBox>(this, id);
      if (!list || !IsDoubleClick()) return;
      const std::int32_t row = list->GetFirstSelectedIndex();
      if (row < 0) return;
      // The row holds only the group's id, so the group is searched for in the scene again. A
      // group that has been deleted since the list was filled matches nothing and no dialog opens.
      for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g))
        if (Atlas::ObjectNodeID(g) == list->GetItem(row)->GetId()) OpenGroupDialogFor(g);
      return;
    }
    case 195:
      if (GIDialogOpenerServices* gi = GIDialogOpeners::Get()) gi->RunGIGlossyDialog(e);
      // The dialog just run may have changed the channel, so the box is set from it again instead
      // of keeping the state the click gave it.
      UpdateGlossyButton();
      return;
    case 266: {
      Atlas::FS_Locator file;
      if (AskForMaterialFile(file)) ApplyMaterialFile(file, this, nullptr);
      return;
    }
    case 267: SaveMaterialFile(this); return;
    case 268: case 271: NewLinkedMaterial(); return;
    case 269: case 270: case 272: case 273: LinkButton(id); return;
    default: return;
  }
}

void DFWDialogMaterial::RadioField(std::int32_t id) {
  Element* e = MaterialDialogElement();
  const std::int32_t v = FWGetRadioButtonSetValue(this, id);
  std::int32_t& field = id == 229 ? working_.tmat : id == 232 ? working_.ttpe : id == 234 ? working_.tpet : working_.ltpe;
  // Only the store depends on a change. The visibility, preview, notice and swatch updates below
  // run on every use, from the working record.
  if (v != field) {
    field = v;
    SceneUndoStep step;
    if (id == 229) Surface_SetTmat(e, v);
    else if (id == 232) Surface_SetTtpe(e, v);
    else if (id == 234) Surface_SetTpet(e, v);
    else Surface_SetLtpe(e, v);
  }
  if (id == 232) {
    // Control 114 belongs to type 2 alone, while the branch in 112 follows the type number
    // directly.
    Dialog_SetControlVisible(this, 114, working_.ttpe == 2);
    if (auto* g = FWFindControl<FWBranchingControl>(this, 112)) g->SelectBranch(working_.ttpe);
    ShowPreviewsFor(FieldAfter::Preview113);
    Post14();
  } else if (id == 234) {
    ShowPreviewsFor(FieldAfter::Preview113);
  } else if (id == 250) {
    Dialog_SetControlVisible(this, 74, working_.ltpe == 0);
    Dialog_SetControlVisible(this, 75, working_.ltpe == 0);
    Post1();
  }
  if (id == 229 || id == 250) RefreshSwatch();
}

void DFWDialogMaterial::SlotButton(const MaterialMapSlot& s, std::int32_t id) {
  Element* e = MaterialDialogElement();
  MapListServices* lists = MapLists::Get();
  if (!lists) return;
  bool changed = false;
  if (id == s.add) {
    if (MapRecord* map = AddMapFromFile(this, s.role, s.mapType)) {
      (void)map;
      changed = true;
      // A new map of type 11 or 12 also turns on render bit 1, and check box 33 is set by hand
      // because SetRenderFlag does not touch controls.
      if (s.mapType == 11 || s.mapType == 12) {
        SetRenderFlag(1, true, nullptr);
        FWSetCheckBoxValue(this, 33, true, nullptr);
      }
    }
  } else if (id == s.remove) {
    // Any button of the slot that is neither add nor remove is taken as replace. Both calls work
    // on the rows selected in the slot's list and report whether anything changed; if not, the
    // list, buttons and statistics stay as they are.
    changed = lists->TextureListDeleteSelected(e, this, s.list);
  } else {
    changed = lists->TextureListReplaceSelectedImages(e, this, s.list);
  }
  if (!changed) return;
  FillSlotList(s.list);
  DimSlotButtons(s);
  UpdateStatistics(nullptr);
}

void DFWDialogMaterial::SlotList(const MaterialMapSlot& s) {
  Element* e = MaterialDialogElement();
  MapListServices* lists = MapLists::Get();
  ListBox* list = FWFindControl<ListBox>(this, s.list);
  if (lists && list) {
    switch (list->GetNotificationKind()) {
      case kOutlineChecksChanged:
        lists->TextureListApplyOnChecks(e, this, s.list);
        UpdateStatistics(nullptr);
        break;
      case kOutlineMarksChanged: lists->TextureListApplyFlagChecks(e, this, s.list); break;
      case kOutlineRowsMoved: lists->TextureListApplyOrder(e, this, s.list); break;
      case kOutlineActivated:
        if (Atlas::ObjectNode* m = lists->TextureListGetSelectedMap(e, this, s.list)) lists->TextureDialog_OpenForMap(m);
        break;
      default: break;
    }
  }
  // Runs for every kind of notification, a plain change of selection included.
  DimSlotButtons(s);
}

// ---------------------------------------------------------------------------
// Material links

void DFWDialogMaterial::NewLinkedMaterial() {
  Element* group = MaterialDialogElement();
  // Only a group can be linked, so for a material the record is null and the command ends. A
  // cancelled name also ends it, before anything has been made.
  GroupElement* g = Group_Record(group);
  AskForNameServices* ask = AskForNameDialogs::Get();
  if (!g || !ask) return;
  FWDynamicString proposed;
  GetIndStringToFWString(proposed, kNameList, kDefaultMaterialName);
  std::string name = proposed.CString();
  if (!ask->AskForName(name, kNameLength)) return;
  // Kept so that the failure path can put the old link back.
  Element* previous = g->linkedMaterial;
  Element* material = nullptr;
  try {
    material = Element_CreateNamed(kKindMaterial, FWDynamicString(name.c_str()));
    // A null result is turned into an exception so that every failure leaves by the same clean-up
    // below.
    if (!material) throw std::bad_alloc();
    ElementList_Insert(material, kInsertEnd);
    RollBackStep step;
    try {
      if (UndoServices* undo = step.Service()) {
        // The link is recorded while it still holds its old value; recorded after the next calls,
        // undo would restore the new one.
        undo->Undo_RecordObjectField(group, kFieldLinkedMaterial);
        undo->Undo_RecordCreation(material);
      }
      Group_SetInstanceSource(group, material);
      Group_PushToLinkedMaterial(group, 2);
    } catch (...) {
      // The step already names the material's creation: undone, it takes
      // the material away with the half push and the link. Deleted by hand
      // the step would stay and its undo would take whichever material then
      // stood in its place.
      if (step.RollBack()) material = nullptr;
      throw;
    }
  } catch (...) {
    // Nothing half made stays: the old link and no new material.
    Group_SetInstanceSource(group, previous);
    // Still set only if the failure came before the step was open or the roll back did not
    // succeed; then the material is taken out of the list and deleted here.
    if (material) {
      ElementList_Remove(material);
      Element_Delete(material);
    }
    ShowAlertText(kAlertList, kLinkFailed);
    return;
  }
  Element_PostChange(25, nullptr, kLinkMask);
  Element_PostChange(19, nullptr, kLinkMask);
  Element_PostChange(31, nullptr, 0x4ffffff);
  for (std::intptr_t object : {1, 2, 3}) Element_PostChange(26, ChangeNumber(object), kLinkMask);
  // Branch 3 is the panel of a group linked to a material, which this group has just become.
  if (auto* panel = FWFindControl<FWBranchingControl>(this, 129)) panel->SelectBranch(3);
}

void DFWDialogMaterial::LinkButton(std::int32_t id) {
  Element* e = MaterialDialogElement();
  const std::int32_t previous = working_.flgc;
  bool done = false;
  try {
    // The step lives inside the outer try, so it is gone before the alert is shown. The inner
    // handler rolls back while the step is still alive, then passes the failure on.
    RollBackStep step;
    try {
      // Buttons 269 and 270 copy the material out to its groups in modes 2 and 1. For a group, 272
      // pulls from the linked material and 273 pushes to it.
      if (id == 269 || id == 270) done = MaterialPropagateToGroups(e, id == 269 ? 2 : 1);
      else if (id == 272) done = Group_PullFromLinkedMaterial(e, 2);
      else done = Group_PushToLinkedMaterial(e, 2);
    } catch (...) {
      // Nothing half copied stays.
      step.RollBack();
      throw;
    }
    // A copy that found nothing to do tells its step so, and no notice follows.
    if (!done) step.NothingChanged();
  } catch (...) {
    ShowAlertText(kAlertList, kLinkFailed);
    if (id == 272) UpdateControls();
    return;
  }
  if (!done) return;
  // Only 272 changes the element the dialog shows, so only then are the controls filled again.
  if (id == 272) UpdateControls();
  Surface_PostFlagChange(&previous, e);
  if (id != 273) Element_PostChange(12, ChangeNumber(402), kDialogMask);
}

// ---------------------------------------------------------------------------
// Live preview while dragging

bool DFWDialogMaterial::DoControlTracking(FWEventHandler* control, FWEvent* event) {
  if (!MaterialDialogElement() || !event) return true;
  const std::int32_t phase = *reinterpret_cast<std::int32_t*>(event);
  const std::int32_t id = ItemOf(control);
  // Phase 0 starts a drag and keeps a copy of the record, phase 2 ends it, and any other phase is
  // a movement. Movements change the working record, the field and the previews only; the element
  // gets nothing and no undo is recorded until the control is released.
  if (phase == 0) {
    saved_ = working_;
    return true;
  }
  if (phase == 2) {
    // The copy must come back before the release is handled. ApplySlider and ApplyColour compare
    // the control with the working record; with the dragged value still in it they would see no
    // difference and store nothing.
    working_ = saved_;
    return true;
  }
  bool recompute = true;
  if (const MaterialColourControl* c = MaterialColourByButton(id)) {
    std::uint8_t argb[4];
    Dialog_GetColorButtonValue(this, id, argb);
    MaterialColor* slot = MaterialRecordColour(working_, c->channel);
    float values[4];
    // Four-component colours take all four bytes. The others skip the first byte and keep the
    // slot's fourth component as it was.
    if (c->fourComponents) {
      ColorBytesToFloat4(argb, values);
      *slot = {values[0], values[1], values[2], values[3]};
    } else {
      ColorBytesToVec3(argb + 1, values);
      slot->red = values[0], slot->green = values[1], slot->blue = values[2];
    }
    recompute = id != 42 && id != 83 && id != 89;
  } else if (const MaterialValueControl* v = MaterialValueBySlider(id)) {
    const double value = Dialog_GetSliderValue(this, id);
    if (double* field = MaterialRecordReal(working_, v->channel)) *field = value;
    FWSetEditTextFloat(this, v->field, value, nullptr);
    ShowPreviewsFor(v->after);
    if (id == 262) UpdateTranslucencyControls();
    // These sliders change nothing that the swatch needs during a drag, so it is not drawn again
    // for them; their text fields and previews are still updated above.
    recompute = !((id >= 215 && id <= 220) || (id >= 236 && id <= 239) || (id >= 262 && id <= 265) || id == 274);
  } else {
    return true;
  }
  if (recompute && box_) {
    box_->SetSwatch(MaterialSwatchShading(working_), box_->Background());
    // Draws a first part of the new swatch at once, so the drag shows a result without waiting for
    // idle time.
    box_->RenderSlice(90);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Context clicks

bool DFWDialogMaterial::DoControlContextClick(FWEventHandler* control) {
  Element* e = MaterialDialogElement();
  if (!e) return true;
  const std::int32_t id = ItemOf(control);
  if (MaterialSwitchByControl(id)) {
    ApplyToOthersServices* others = ApplyToOthers::Get();
    if (!others) return true;
    ModifierKeyServices* keys = ModifierKeys::Get();
    const std::uint32_t modifiers = keys ? keys->GetModifierKeyState() : 0;
    // One step around the whole copy, so a single undo takes the switch back on every element it
    // reached.
    SceneUndoStep step;
    others->ApplyToOthersSameKind(CopyMaterialSwitch, modifiers, e, id);
    return true;
  }
  // The sliders whose reach the user may widen past the table's maximum;
  // their minimum stays, so only the maximum is asked.
  static constexpr std::int32_t kRangedSliders[] = {186, 192, 193, 208, 216, 235, 236, 255, 274};
  if (std::find(std::begin(kRangedSliders), std::end(kRangedSliders), id) == std::end(kRangedSliders)) return true;
  auto* slider = FWFindControl<Slider>(this, id);
  if (!slider) return true;
  float minimum = slider->GetMinimum(), maximum = slider->GetMaximum();
  // A maximum at or below the slider's minimum is dropped: with a minimum of 0, entering 0 changes
  // nothing and 5 is taken. The range is set on the slider only, not in the record.
  if (AskForSliderRange(minimum, maximum, false, true) && maximum > slider->GetMinimum()) slider->SetMaximum(maximum);
  return true;
}

void CopyMaterialSwitch(Element* source, Element* target, std::int32_t control) {
  const MaterialSwitchControl* s = MaterialSwitchByControl(control);
  // Skips the source itself and any target without a surface, so it can be called for whatever the
  // selection holds.
  if (!s || !source || !target || source == target || !Surface_IsOwner(target)) return;
  MaterialRecord from, to;
  // Both records are read from the elements and not from the dialog's working copy, since the
  // target is not the element shown.
  Surface_ReadRecord(&from, source, 0);
  Surface_ReadRecord(&to, target, 0);
  const std::int32_t a = WordRef(from, s->word);
  std::int32_t& b = WordRef(to, s->word);
  const int width = s->triState ? 2 : 1;
  std::int32_t word = b;
  // Copies the switch's own bits and leaves the rest of the target's word alone; a tri-state
  // switch has two neighbouring bits. At bit 3, source 0x08 over target 0x10 gives 0x08.
  for (int i = 0; i < width; ++i) word = WithBit(word, s->bit + i, Bit(a, s->bit + i));
  // Popup 87 starts over from the target's word and carries across bit 12 alone, whatever the
  // table row says.
  if (s->control == 87) word = WithBit(b, 12, Bit(a, 12));
  if (word == b) return;
  // The setter records the old word for undo, then stores it.
  SetWord(target, s->word, word, false);
  if (control == 16 || control == 23 || control == 32 || control == 75) {
    Post14();
    Post1();
  }
}

namespace {

// The drag image: the swatch shrunk to 32 x 32 and framed; none without a
// swatch.
std::unique_ptr<ImageBuffer> BoxDragImage(const ImageBuffer* swatch) {
  // The pixels are read as 32-bit rows below, so any other depth gives no image, as does an empty
  // swatch.
  if (!swatch || !swatch->HasPixels() || swatch->Width() < 1 || swatch->Height() < 1 || swatch->GetDepth() != 32)
    return nullptr;
  auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, 32, 32), 32);
  image->Allocate();
  // Takes the nearest pixel, without blending. In a swatch 64 high, row 31 reads row 62; since y
  // stays below 32, the index stays inside a swatch of any size, smaller ones included.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      image->Row32(y)[x] = swatch->Row32(y * swatch->Height() / 32)[x * swatch->Width() / 32];
  FWDrawContext& c = *image->GetDrawContext();
  c.SetForeColorRGB(0, 0, 0);
  c.FrameRect(FWRect(0, 0, 32, 32));
  return image;
}

}  // namespace

// ---------------------------------------------------------------------------
// The material box

bool DFWDialogMaterial::HandleControlHit(FWEventHandler* control, FWEvent* event) {
  // False leaves hits on all other controls to the usual handling; from here on the hit is taken,
  // even when nothing comes of it.
  if (ItemOf(control) != kMaterialBoxItem) return false;
  if (!MaterialDialogElement() || !box_ || !event) return true;
  if (event->IsContextClick() || event->IsControlDown()) {
    FWPoint at;
    Dialog_GetControlOrigin(this, kMaterialBoxItem, at);
    const std::int32_t item = FWPopUpMenuResourceAt(kMaterialBoxMenu, 0, box_->DisplayOption(), &at);
    std::uint32_t background = box_->Background();
    if (item == kBoxBackgroundItem) {
      std::uint8_t argb[4];
      // The packed colour is split from the top byte down: i = 0 shifts by 24 and i = 3 by 0. The
      // same order puts it together again after the user has chosen.
      for (int i = 0; i < 4; ++i) argb[i] = std::uint8_t(background >> (24 - 8 * i));
      FWDynamicString prompt;
      GetIndStringToFWString(prompt, kPromptList, kBackgroundPrompt);
      if (!AskForPackedColor(false, argb, &prompt)) return true;
      background = std::uint32_t(argb[0]) << 24 | std::uint32_t(argb[1]) << 16 | std::uint32_t(argb[2]) << 8 | argb[3];
    }
    // A menu closed without a choice changes nothing. Any other choice keeps the old background
    // unless the colour was just asked for.
    if (item > 0) box_->SetDisplayOption(item, background);
    return true;
  }
  // A drag begins when the pointer leaves the box with the button held; a
  // click writes nothing.
  for (FWPoint at = event->where;;) {
    FWPoint moved;
    // False means that the button came up while the pointer was still in the box, so it was only a
    // click and no file is written.
    if (!FWWaitMouseMoved(this, at, &moved)) return true;
    if (!box_->GetFrame().Contains(box_->WindowToLocal(moved))) break;
    at = moved;
  }
  Atlas::FS_Locator file;
  if (!WriteDragFile(this, file)) return true;
  FWDragBundle bundle;
  auto* scrap = new MaterialScrap;
  scrap->SetLibraryLocation(file);
  bundle.AddScrap(scrap);
  if (std::unique_ptr<ImageBuffer> image = BoxDragImage(box_->GetSwatchImage())) bundle.SetDragImage(image.get());
  FWRunDragDrop(event, this, &bundle);
  // Must wait until the drag has returned, because the scrap carries only the file's location and
  // the drop reads the file itself.
  MaterialDragFileDone(file);
  return true;
}

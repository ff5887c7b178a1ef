// The group dialog's controls, its number fields, and the copy of one
// control's setting to other elements.  A setting is stored the same way
// from the dialog and by the copy: its undo field first, then the value.
#include <cstring>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/element_channels.h"
#include "animator/channels/transform_channels.h"
#include "animator/deformers/apply_to_others_services.h"
#include "animator/groups/group_dialog.h"
#include "animator/groups/group_material_box.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/groups/model_plugin_channels.h"
#include "animator/groups/model_plugin_marks.h"
#include "animator/groups/model_plugin_regeneration.h"
#include "animator/materials/material_dialog_services.h"
#include "animator/palettes/modifier_key_services.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element_access.h"
#include "animator/scene/group_caches.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_setting_fields.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/transform_access.h"
#include "animator/shell/dialog_helpers.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/view.h"

namespace {

constexpr std::int32_t kSetWithUndo = 4;
constexpr std::int32_t kShadingTable = 1003;
constexpr std::int32_t kMaterialLinkChannel = 2010;

// A handler that is not a view gives 0, an item no setting or switch below uses.
std::int32_t ItemOf(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  return view ? view->GetItemId() : 0;
}

bool Bit(std::uint32_t word, int bit) { return word >> bit & 1u; }
std::uint32_t WithBit(std::uint32_t word, int bit, bool on) { return on ? word | 1u << bit : word & ~(1u << bit); }

// Where each copyable setting lives: a bit (or the four-bit shading field)
// of a word, or a whole value; and its undo field (0 for none).
struct Setting {
  // The form decides how bit is read. The word forms use it as a position, the shading form always
  // means bits 8 to 11, and a whole value ignores it. The default form marks an item that is not a
  // shared setting, which StoreSetting refuses.
  enum Form { kNone, kCflg, kFlag, kSflg, kShading, kWhole } form = kNone;
  int bit = 0;
  std::int32_t field = 0;
};

// The one table behind both the dialog's own edits and the copy to other elements. A new whole
// value also needs its case in WholeValue and StoreWhole, or it reads as 0 and is never stored.
Setting SettingOf(std::int32_t item) {
  switch (item) {
    case 19: return {Setting::kCflg, 2, kGroupFieldSourceOptions};
    case 20: return {Setting::kCflg, 3, kGroupFieldSourceOptions};
    case 21: return {Setting::kCflg, 0, kGroupFieldSourceOptions};
    case 29: return {Setting::kCflg, 4, kGroupFieldSourceOptions};
    case 42: return {Setting::kCflg, 1, kGroupFieldSourceOptions};
    case 23: return {Setting::kFlag, 15, kGroupFieldFlagWord};
    case 30: return {Setting::kFlag, 18, kGroupFieldFlagWord};
    case 26: return {Setting::kSflg, 13, kGroupFieldMaterialOptions};
    case 27: return {Setting::kSflg, 15, kGroupFieldMaterialOptions};
    case 28: return {Setting::kSflg, 5, kGroupFieldMaterialOptions};
    case 38: return {Setting::kSflg, 2, kGroupFieldMaterialOptions};
    case 39: return {Setting::kSflg, 1, kGroupFieldMaterialOptions};
    case 40: return {Setting::kSflg, 0, kGroupFieldMaterialOptions};
    case 41: return {Setting::kSflg, 3, kGroupFieldMaterialOptions};
    case 36: return {Setting::kShading, 8, kGroupFieldMaterialOptions};
    case 2: return {Setting::kWhole, 0, kGroupFieldRenderByte};
    case 22: return {Setting::kWhole, 0, kGroupFieldLineWidth};
    case 37: return {Setting::kWhole, 0, kGroupFieldSamples};
    case 32: case 33: case 34: case 35: return {Setting::kWhole, 0, kGroupFieldCoordinateBytes};
    // These are stored without an undo record.
    case 24: case 43: case 44: case 46: case 47: case 51: case 52: case 53: return {Setting::kWhole, 0, 0};
    default: return {};
  }
}

std::uint32_t* WordOf(GroupElement* g, Setting::Form form) {
  switch (form) {
    case Setting::kCflg: return &g->source.optionWord;
    case Setting::kFlag: return &g->source.flagWord;
    case Setting::kSflg: case Setting::kShading: return &g->material.optionWord;
    default: return nullptr;
  }
}

// A whole value as 32 bits (the line width by its bits).
std::uint32_t WholeValue(const GroupElement* g, std::int32_t item) {
  // Values are widened to 32 bits so that one comparison serves them all. A 16-bit -1 becomes
  // 0xFFFFFFFF, the same as a popup entry of -1, so the two compare as equal.
  switch (item) {
    case 2: return g->byteA;
    case 22: {
      std::uint32_t bits = 0;
      // The bits are carried over unchanged, so a width of 1.0 travels as 0x3F800000 and comes
      // back exactly in StoreWhole. A numeric conversion would drop the fraction.
      std::memcpy(&bits, &g->material.scale, 4);
      return bits;
    }
    case 24: return std::uint32_t(g->source.method);
    case 32: return g->coordinateList;
    case 33: return g->coordinateOptionX;
    case 34: return g->coordinateOptionY;
    case 35: return g->coordinateNormalise;
    case 37: return std::uint32_t(g->source.samples);
    case 43: return g->dstr;
    case 44: return std::uint32_t(g->displayMode);
    case 46: return g->displayParameterOn;
    case 47: return g->extraChannels;
    case 51: return g->dtxs;
    case 52: return g->drad;
    case 53: return g->sequenceOn;
    default: return 0;
  }
}

void StoreWhole(GroupElement* g, std::int32_t item, std::uint32_t v) {
  // On/off settings are stored as 0 or 1 whatever non-zero value comes in; the numeric cases use v
  // itself.
  const auto byte = std::uint8_t(v != 0);
  switch (item) {
    case 2: g->byteA = byte; break;
    case 22: std::memcpy(&g->material.scale, &v, 4); break;
    case 24: g->source.method = std::int16_t(v); break;
    case 32: g->coordinateList = byte; break;
    case 33: g->coordinateOptionX = byte; break;
    case 34: g->coordinateOptionY = byte; break;
    case 35: g->coordinateNormalise = byte; break;
    case 37: g->source.samples = std::int16_t(v); break;
    case 43: g->dstr = byte; break;
    case 44: g->displayMode = std::int32_t(v); break;
    case 46: g->displayParameterOn = byte; break;
    case 47: g->extraChannels = byte; break;
    case 51: g->dtxs = byte; break;
    case 52: g->drad = byte; break;
    case 53: g->sequenceOn = byte; break;
    default: break;
  }
}

// The setting's value: a bit as 0 or 1, the shading field as 0 to 15.
std::uint32_t SettingValue(GroupElement* g, std::int32_t item) {
  const Setting s = SettingOf(item);
  if (s.form == Setting::kWhole) return WholeValue(g, item);
  const std::uint32_t* word = WordOf(g, s.form);
  // An item without a setting has no word and reads as 0.
  if (!word) return 0;
  return s.form == Setting::kShading ? *word >> 8 & 0xfu : *word >> s.bit & 1u;
}

// Stores the value with its undo record when it changes; false when it was
// already there.  Whole words are compared, the undo record comes first.
bool StoreSetting(GroupElement* g, std::int32_t item, std::uint32_t value) {
  const Setting s = SettingOf(item);
  if (s.form == Setting::kNone) return false;
  if (s.form == Setting::kWhole) {
    if (WholeValue(g, item) == value) return false;
    // The record has to be taken while the group still holds the old value, since that is what an
    // undo gives back.
    if (s.field) Group_RecordSettingField(g, s.field);
    StoreWhole(g, item, value);
    return true;
  }
  std::uint32_t* word = WordOf(g, s.form);
  // Only the setting's own bits are replaced and the rest of the word is kept: shading 5 put into
  // 0x1234 gives 0x1534.
  const std::uint32_t next = s.form == Setting::kShading ? (*word & ~0xf00u) | (value & 0xfu) << 8
                                                         : WithBit(*word, s.bit, value != 0);
  // An unchanged word ends here, before any undo record, and the false result also spares the
  // callers their notices.
  if (next == *word) return false;
  Group_RecordSettingField(g, s.field);
  *word = next;
  return true;
}

void Post91() {
  Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
}

// The dialog rebuild is for settings whose change shows in other controls of the dialog too; the
// copy to other elements uses the shorter form.
void Post9114() {
  Post91();
  Element_PostChange(kChangeRebuildDialogs, ChangeNumber(5), 0x7fffff00);
}

void Post1() { Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00); }
void Post114() {
  Post1();
  Element_PostChange(kChangeRebuildDialogs, ChangeNumber(5), 0x7fffff00);
}

bool Frozen(const GroupElement* g) { return g->plugIn && Bit(g->plugIn->stateFlags, 31); }

void MarkPlugInChannel(GroupElement* g) { MarkPlugInChannelChanged(g, 1); }

// A shown group whose plug-in is not frozen regenerates from channel 1.
void PlugInRefresh(GroupElement* g) {
  // A group without a plug-in does not count as frozen, so when visible it gets the mark and the
  // redraw as well.
  if (!Element_IsVisible(g) || Frozen(g)) return;
  MarkPlugInChannel(g);
  Post1();
}

// Sets the flip to a given state and does not invert it, so calling it twice with the same value
// leaves the same flag. The flag sits on the mesh, which other groups can share, while the derived
// geometry is rebuilt for this group.
void ToggleFlip(GroupElement* g, bool on) {
  if (!g->mesh) return;
  MeshSetRequestedFlags(g->mesh, on);
  Group_RebuildDerivedGeometry(g);
}

void AddPendingMaterialChannel(Element* e) {
  if (Channel* c = Channel_FindById(Element_GetChannels(e), kMaterialLinkChannel)) DirtyChannels_AddObject(c);
}

// A plug-in attachment made live again regenerates at the current frame.
void SetPlugInFrozen(GroupElement* g, bool frozen) {
  if (!g->plugIn) return;
  g->plugIn->stateFlags = WithBit(g->plugIn->stateFlags, 31, frozen);
  // Freezing needs no more than the bit, and the present mesh stays. Going live again marks the
  // channel first and then regenerates at once, with a redraw only if that reports success.
  if (frozen) return;
  MarkPlugInChannel(g);
  // The last number is the length of a frame in seconds, 0.04 at 25 frames per second.
  if (RegenerateModelPlugInGroup(g, gProjectTime.currentFrame, gProjectTime.currentTime, 1.0 / gProjectTime.framesPerSecond,
                                 nullptr))
    Post1();
}

}  // namespace

// ---------------------------------------------------------------------------
// The dialog's own controls

bool DFWDialogGroup::DoControl(FWEventHandler* control) {
  // The base class gets the control first. Whatever is left counts as handled, even without a
  // shown group, so true comes back on each path.
  if (TWDialog::DoControl(control)) return true;
  if (!Group_Record(GroupDialogElement())) return true;
  Control(ItemOf(control));
  return true;
}

// Works in two parts. The first switch deals with controls that have their own way of storing and
// returns for each of them. What falls through is a shared setting: its value is worked out,
// stored under an undo step, and followed by the notices that setting needs.
void DFWDialogGroup::Control(std::int32_t item) {
  GroupElement* g = Group_Record(GroupDialogElement());
  if (!g) return;
  // Both readings are taken whatever the control is; the cases below use the one that fits its
  // kind.
  const bool checked = FWGetCheckBoxValue(this, item);
  const std::int32_t entry = FWGetPopupValue(this, item);
  switch (item) {
    // The entry counts from 0 and the stored mode from 1, the reverse of what ShowTransform does.
    case 6: Element_SetTransformMode(g, TransformPosition, std::uint32_t(entry + 1)); return;
    case 17: Element_SetTransformMode(g, TransformSecondPoint, std::uint32_t(entry + 1)); return;
    // The lock changes no value by itself; NumberField looks at it when a new x scale is entered.
    case 13: g->byteB = checked; return;
    case 18: {
      std::uint8_t value = checked;
      std::uint8_t now = 0;
      // Leaves before the undo step is opened when the group lacks the channel or already holds
      // the value.
      if (!GroupRenderChannelAtZero(g, &now) || now == value) return;
      SceneUndoStep step;
      Channel_SetValue(Channel_FindById(Element_GetChannels(g), kGroupRenderChannel), ValueTypeTruth, &value, 0);
      return;
    }
    case 31:
      ToggleFlip(g, checked);
      Post9114();
      return;
    case 48: GroupDialogTestSurface(g, checked); return;
    case 57: g->sequence.endMode = std::int16_t(entry); return;
    case 58:
      if (!g->linkedMaterial) return;
      // Mode 1 uses the linked material and mode 2 the group's own. The notice below names
      // whichever of the two now counts, so an editor can show it.
      g->materialLinkMode = checked ? 1 : 2;
      AddPendingMaterialChannel(g);
      Element_PostChange(kChangeShowInEditor, checked ? g->linkedMaterial : g, 0x7ffff0ff);
      GroupDialogRefreshMaterialBox();
      return;
    case kGroupMaterialBox:
      if (MaterialDialogServices* materials = MaterialDialogs::Get())
        materials->OpenMaterialDialogFor(GroupMaterialSource(g));
      return;
    case 59:
      if (!g->plugIn) return;
      // The box is checked for a live plug-in, hence the inversion.
      SetPlugInFrozen(g, !checked);
      // Which coordinate, normal and colour boxes are active depends on the plug-in being live, so
      // that has just changed.
      GroupDialogDimByMesh(this, g);
      return;
    case 76:
      if (g->plugIn) UpdateEditedPlugInChannels(g);
      return;
    case 85:
      g->tessellationMode = FWGetRadioButtonSetValue(this, 85) + 1;
      // Without surface data there is nothing to divide, and only the mode is stored for later
      // use.
      if (g->mesh && MeshGetSurface(g->mesh)) {
        for (std::int32_t id : {49, 50}) Dialog_SetControlVisible(this, id, g->tessellationMode == 2);
        GroupRetessellate(g);
      }
      return;
    case 78: case 79: case 80: case 81: case 82: case 83: case 84: case 1061:
      GroupDialogMapControl(this, g, item);
      return;
    // A number field, read by NumberField: taken here as a check box it
    // stored 0 in a step of its own, which an Undo gave back.
    case 22: return;
    default: break;
  }
  // The settings the copy to other elements shares.
  std::uint32_t value = 0;
  switch (item) {
    // These boxes show a clear bit as checked, so the stored value is the opposite, matching
    // GroupDialogRebuild.
    case 19: case 38: case 39: value = !checked; break;
    case 24: case 37: case 44: value = std::uint32_t(entry); break;
    // Stores the table's value for the chosen entry and not the entry's position, because the
    // order of the popup need not follow the shading numbers.
    case 36: value = std::uint32_t(TableResourceValue(entry + 1, kShadingTable)); break;
    default: value = checked; break;
  }
  // Controls that are no shared setting stop here, before an undo step is opened for them.
  if (SettingOf(item).form == Setting::kNone) return;
  bool changed = false;
  {
    // The block ends the step before any notice is posted.
    SceneUndoStep step;
    changed = StoreSetting(g, item, value);
  }
  if (!changed) return;
  switch (item) {
    case 2: case 30: case 33: case 34: case 36: case 43: case 53: Post9114(); break;
    case 19: case 51: case 52: Post1(); break;
    // Field 25 holds the threshold, which only method 1 shows.
    case 24: Dialog_SetControlVisible(this, 25, value == 1); break;
    case 26: case 27: PlugInRefresh(g); break;
    case 28:
      MarkPlugInChannel(g);
      Post1();
      break;
    case 32:
      // This setting changes both what the plug-in is asked to make and what the views show, so
      // the plug-in is marked before the notices go out.
      PlugInRefresh(g);
      Post9114();
      break;
    case 35:
      MarkPlugInChannel(g);
      Post9114();
      break;
    case 44: case 46: Post114(); break;
    case 47:
      // Boxes 51 and 52 depend on this one and are dimmed with it, but their stored values stay.
      for (std::int32_t id : {51, 52}) Dialog_SetControlActive(this, id, value != 0);
      Post114();
      break;
    default: break;
  }
}

void DFWDialogGroup::HandleControl(FWView* view) {
  TWDialog::HandleControl(view);
  // The deferred notice can come after the shown group was let go, and then the number is dropped.
  if (view && GroupDialogElement()) NumberField(view->GetItemId());
}

// The field helpers receive the present value and return false when there is nothing to take over.
// Each case therefore returns at that point, before an undo step is opened or the group is
// touched.
void DFWDialogGroup::NumberField(std::int32_t item) {
  Element* e = GroupDialogElement();
  GroupElement* g = Group_Record(e);
  if (!g) return;
  using Getter = void (*)(Element*, const ChannelTiming*, double*);
  using Setter = void (*)(Element*, const double*, std::uint32_t, std::int32_t);
  // Shared by the four vector settings. The item's distance from the first field gives the axis:
  // item 8 with first 7 is axis 1, mask 2. All three components are read first, so the two that
  // were not edited go back unchanged with the vector.
  auto vector = [&](std::int32_t first, Getter get, Setter set) {
    const int axis = item - first;
    double v[3] = {0, 0, 0};
    get(e, nullptr, v);
    double x = v[axis];
    if (!Dialog_GetFloatField(this, item, 4, x, nullptr)) return;
    v[axis] = x;
    SceneUndoStep step;
    std::uint32_t mask = 1u << axis;
    // The uniform lock sends a new x to all three and shows it.
    if (item == 10 && g->byteB) {
      // Only the x field spreads its value; y and z can still be set on their own while the lock
      // is on. Mask 7 makes the loop below send all three axes, and fields 11 and 12 are written
      // here because the user did not type in them.
      v[0] = v[1] = v[2] = x;
      mask = 7;
      FWSetEditTextFloat(this, 11, x, nullptr);
      FWSetEditTextFloat(this, 12, x, nullptr);
    }
    // One call for each axis, with a single bit in each, all within the same undo step.
    for (std::uint32_t bit = 1; bit <= 4; bit <<= 1)
      if (mask & bit) set(e, v, bit, kSetWithUndo);
  };
  switch (item) {
    case 3: case 4: case 5: vector(3, Element_GetPosition, Element_SetPosition); return;
    case 7: case 8: case 9: vector(7, Element_GetRotation, Element_SetRotation); return;
    case 10: case 11: case 12: vector(10, Element_GetScale, Element_SetScale); return;
    case 14: case 15: case 16: vector(14, Element_GetPivot, Element_SetPivot); return;
    // Fields 22 and 25 hold floats: a number past their range is refused
    // (an infinity would be stored and saved).
    case 22: {
      float f = g->material.scale;
      if (!Dialog_GetFloat32Field(this, item, 3, f, nullptr)) return;
      std::uint32_t bits = 0;
      // StoreSetting takes the width as raw bits, so it compares them with the stored ones and
      // records an undo only when they differ.
      std::memcpy(&bits, &f, 4);
      SceneUndoStep step;
      StoreSetting(g, 22, bits);
      return;
    }
    case 25: {
      float v = g->source.threshold;
      if (!Dialog_GetFloat32Field(this, item, 3, v, nullptr)) return;
      SceneUndoStep step;
      // Recorded before the assignment, so the undo data holds the old threshold.
      Group_RecordSettingField(g, kGroupFieldBlurAmount);
      g->source.threshold = v;
      return;
    }
    case 45: case 49: case 50: case 54: case 55: {
      std::int32_t* target = item == 45   ? &g->displayParameter
                             : item == 49 ? &g->tessellationU
                             : item == 50 ? &g->tessellationV
                             : item == 54 ? &g->sequence.start
                                          : &g->sequence.countLimit;
      // Edited in a copy, so a refused entry leaves the group's value as it was. None of these
      // five integers gets an undo record.
      std::int32_t v = *target;
      if (!Dialog_GetIntField(this, item, 1, v, nullptr)) return;
      *target = v;
      // New division counts act by making the surface again, which GroupRetessellate does for a
      // method that can use them.
      if (item == 49 || item == 50) GroupRetessellate(g);
      else Post1();
      return;
    }
    case 56: {
      double v = g->sequence.rate;
      if (!Dialog_GetFloatField(this, item, 3, v, nullptr)) return;
      g->sequence.rate = v;
      Post1();
      return;
    }
    default: return;
  }
}

// ---------------------------------------------------------------------------
// Copying a setting to other elements

bool DFWDialogGroup::DoControlContextClick(FWEventHandler* control) {
  // Without a shown group or the copying service the click is still taken as handled and nothing
  // else happens.
  Element* shown = GroupDialogElement();
  ApplyToOthersServices* others = ApplyToOthers::Get();
  if (!shown || !others) return true;
  const std::int32_t item = ItemOf(control);
  // Lists the controls that GroupCopySetting can carry to other groups. Number field 25 and the
  // transform fields are left out, and item 18 goes its own way below.
  const bool sameKind = (item == 2) || (item >= 19 && item <= 24) || (item >= 26 && item <= 44) || item == 46 ||
                        item == 47 || item == 51 || item == 52 || item == 58 || item == 59;
  if (!sameKind && item != 18) return true;
  ModifierKeyServices* keys = ModifierKeys::Get();
  const std::uint32_t modifiers = keys ? keys->GetModifierKeyState() : 0;
  // One step spans the whole run, so the copies to all the elements are undone together.
  SceneUndoStep step;
  // Item 18 is a channel value, which elements other than groups can have as well. The other items
  // live in the group record, so they go to the same kind only.
  if (item == 18) others->ApplyToOthersAnyKind(GroupCopySetting, modifiers, shown, item);
  else others->ApplyToOthersSameKind(GroupCopySetting, modifiers, shown, item);
  return true;
}

// Called once for each target. It returns without touching the target when source and target
// already agree, so such elements get no undo record and post no notice.
void GroupCopySetting(Element* sourceElement, Element* target, std::int32_t item) {
  GroupElement* s = Group_Record(sourceElement);
  if (!s || !target || target == sourceElement) return;
  if (item == 18) {
    std::uint8_t from = 0, to = 0;
    // Both elements need the channel. The comparison is made at time 0, the same time the dialog's
    // check box shows.
    if (!GroupRenderChannelAtZero(s, &from) || !GroupRenderChannelAtZero(target, &to) || from == to) return;
    Channel_SetValue(Channel_FindById(Element_GetChannels(target), kGroupRenderChannel), ValueTypeTruth, &from, 0);
    return;
  }
  GroupElement* t = Group_Record(target);
  if (!t) return;
  switch (item) {
    case 31: {
      const bool on = s->mesh && MeshHasRequestedFlags(s->mesh);
      // Groups sharing a mesh share the flag, so once one of them has been changed the next is
      // found equal and skipped.
      if (!t->mesh || MeshHasRequestedFlags(t->mesh) == on) return;
      ToggleFlip(t, on);
      Post91();
      return;
    }
    case 58: {
      // A source without a link gives its own material (mode 2), never the
      // mode 0 no group can have.
      const std::int32_t mode = s->linkedMaterial ? s->materialLinkMode : 2;
      // The mode is compared and stored as a number, so the target may receive mode 1 from a
      // linked source. A source that has no link counts as 2.
      if (t->materialLinkMode == mode) return;
      t->materialLinkMode = mode;
      AddPendingMaterialChannel(t);
      return;
    }
    case 59:
      // Needs a plug-in on both sides, since a group without one has no state to give or take.
      if (!s->plugIn || !t->plugIn || Frozen(s) == Frozen(t)) return;
      SetPlugInFrozen(t, Frozen(s));
      return;
    default: break;
  }
  // The value travels in the same 32-bit form the dialog stores, and the undo record is taken from
  // the target.
  if (!StoreSetting(t, item, SettingValue(s, item))) return;
  // The target is not the shown group, so these notices leave out the dialog rebuild that the same
  // settings post when edited in the dialog.
  switch (item) {
    case 2: case 19: case 30: case 33: case 34: case 43: Post91(); break;
    // As in the dialog, the target's plug-in regenerates only if that group is visible and not
    // frozen.
    case 26: case 27: PlugInRefresh(t); break;
    case 28: case 44: case 46: case 47: case 51: case 52:
      // Of this list only item 28 concerns the plug-in; it needs the mark as well as the redraw.
      if (item == 28) MarkPlugInChannel(t);
      Post1();
      break;
    case 32:
      PlugInRefresh(t);
      Post91();
      break;
    case 35:
      MarkPlugInChannel(t);
      Post91();
      break;
    case 36:
      Post1();
      Post91();
      break;
    default: break;
  }
}

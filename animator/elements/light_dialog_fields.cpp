// The light dialog's number fields: the deferred notice of an edited field
// reads the number and, when it changed, stores it in one undo step.
#include <algorithm>
#include <cmath>

#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/camera_view_geometry.h"
#include "animator/elements/light_accessors.h"
#include "animator/elements/light_dialog.h"
#include "animator/elements/light_dialog_parts.h"
#include "animator/elements/light_dialog_preview.h"
#include "animator/elements/light_fields.h"
#include "animator/scene/element_access.h"
#include "animator/scene/transform_access.h"
#include "animator/shell/dialog_helpers.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/view.h"

namespace {

// Stores the numbers typed into the light dialog's fields. HandleControl first offers the item to
// LightDialogPageField; if that declines, the item runs through the field methods in turn, and
// each skips numbers outside its own set. A method loads the current value, lets a Dialog_Get call
// replace it, and leaves the light alone when that call answers false. Otherwise it writes inside
// an undo step and then brings related controls, such as a slider, the curve graph or a paired
// field, level with the new value.
constexpr std::int32_t kSetWithUndo = 4;
// The string list that FieldName reads; the range-checked fields pass such a name along with their
// limits.
constexpr std::int16_t kFieldNames = 25105;

FWDynamicString FieldName(std::int16_t entry) {
  FWDynamicString name;
  GetIndStringToFWString(name, kFieldNames, entry);
  return name;
}

// The attribute group of traced shadows.
constexpr std::int32_t kShadowGroup = 5;

// Another element can supply this group's settings. The light's own numbers are then not the ones
// in use, and callers skip the bounds and redraw posts.
bool OwnShadowSource(Element* l) { return LightGetAttributeSource(l, kShadowGroup) == l; }

void PostBoundsAndRedraw() {
  Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
}

// Sets a shadow flag bit inside the open step when it is clear, and its
// check box; true when it was switched on.
bool SwitchShadowBitOn(FWWindow* w, LightElement* l, int bit, std::int32_t box) {
  // A bit already set is neither recorded nor written again, so false also means there is nothing
  // new to refresh.
  if (LightBit(l->shadow.Flags(), bit)) return false;
  LightRecordField(l, kLightFieldShadowSettings);
  l->shadow.SetFlags(LightWithBit(l->shadow.Flags(), bit, true));
  LightSetCheck(w, box, true);
  return true;
}

}  // namespace

void DFWDialogLight::HandleControl(FWView* view) {
  // Called even for a null view; only the light's own handling needs one.
  TWDialog::HandleControl(view);
  LightElement* l = Light_Record(LightDialogElement());
  if (!view || !l) return;
  const std::int32_t item = view->GetItemId();
  if (LightDialogPageField(this, l, item)) return;
  GeneralField(l, item);
  RangeField(l, item);
  ShadowField(l, item);
  VolumeField(l, item);
  LightDialogGeometryField(this, l, item);
  // Comes after the field methods, so the roll display shows the stored channel and not the value
  // before the edit.
  if (item == 19) LightDialogShowRoll(this, LightChannel(l, 1110));
}

void DFWDialogLight::GeneralField(LightElement* l, std::int32_t item) {
  double p[3] = {0, 0, 0}, t[3] = {0, 0, 0};
  Element_GetPosition(l, nullptr, p);
  // For a light these three numbers serve as the point it aims at: case 20 measures the distance
  // from p to t.
  Element_GetRotation(l, nullptr, t);
  switch (item) {
    case 9: case 10: case 11: {
      double v = p[item - 9];
      if (!Dialog_GetFloatField(this, item, 4, v, nullptr)) return;
      p[item - 9] = v;
      CameraUndoStep step;
      // The mask limits the write to the edited axis: item 10 changes p[1] and passes 1 << 1,
      // which is 2.
      Element_SetPosition(l, p, 1u << (item - 9), kSetWithUndo);
      break;
    }
    case 13: case 14: case 15: {
      double v = t[item - 13];
      if (!Dialog_GetFloatField(this, item, 4, v, nullptr)) return;
      t[item - 13] = v;
      CameraUndoStep step;
      Element_SetRotation(l, t, 1u << (item - 13), kSetWithUndo);
      break;
    }
    case 17: case 18: {
      double pan = 0, tilt = 0;
      ElementPanTilt(l, &pan, &tilt);
      // The conditional yields a reference to one of the two variables, so the typed number lands
      // in pan or tilt while the other keeps its current angle.
      if (!Dialog_GetFloatField(this, item, 4, item == 17 ? pan : tilt, nullptr)) return;
      double aim[3];
      ElementAimFromPanTilt(l, pan, tilt, aim);
      CameraUndoStep step;
      // A new angle can move the aim point on every axis, so the mask is 7 instead of a single
      // bit.
      Element_SetRotation(l, aim, 7, kSetWithUndo);
      break;
    }
    case 20: {
      double e = LightDistance(p, t);
      if (!Dialog_GetFloatField(this, item, 3, e, nullptr)) return;
      double aim[3];
      // Keeps the position and computes a new aim point at the typed distance.
      ElementAimAtDistance(p, t, e, aim);
      CameraUndoStep step;
      Element_SetRotation(l, aim, 7, kSetWithUndo);
      break;
    }
    case 27: case 28: {
      const std::int32_t channel = item == 27 ? 2010 : 2000;
      const bool shadows = LightHasShadows(l);
      double v = LightChannel(l, channel);
      const double old = v;
      // With shadows the upper limit falls from 360 to just under 180, and the field's name
      // changes with it. The comparison with old drops an entry that equals the stored value.
      if (!Dialog_GetRangedFloatField(this, item, 3, v, 0, shadows ? 179.99000549316406 : 360, shadows ? 30 : 45,
                                      FieldName(shadows ? 6 : 8), nullptr) ||
          v == old)
        return;
      {
        CameraUndoStep step;
        LightSetChannel(l, channel, v);
      }
      if (item == 27 && shadows) LightDialogRefreshPhotonCount(this, l, 0);
      return;
    }
    case 21: {
      // The check box's deferred notice does not come here.
      return;
    }
    default: {
      const LightChannelItem* c = LightChannelItemOf(item);
      // Items 36, 38, 52 to 59 and those from 77 up belong to the methods called after this one.
      // Without this test one with a channel entry could be read and stored twice.
      if (!c || item == 36 || item == 38 || (item >= 52 && item <= 59) || item >= 77) return;
      double v = LightChannel(l, c->channel);
      if (!Dialog_GetFloatField(this, item, c->rule, v, nullptr)) return;
      CameraUndoStep step;
      LightSetChannel(l, c->channel, v);
      return;
    }
  }
  // A position or target point changed.
  LightShowTransform(this, l);
  // Only the position and aim cases get this far; the others return before these refreshes.
  LightDialogRefreshRangeFields(this, l);
  LightDialogRefreshPhotonRadius(this, l);
}

void DFWDialogLight::RangeField(LightElement* l, std::int32_t item) {
  switch (item) {
    case 34: case 36: case 38: case 39: case 40: case 52: case 53: case 54: case 55: case 56: case 57: case 58:
    case 59: break;
    default: return;
  }
  // The switch above lets only known items through, so what falls to the last branch is 52 to 59.
  // Items 36 and 38 must have a channel entry, because the lookup is used without a null test.
  const std::int32_t channel = item == 34 ? 2020 : item == 39 ? 5180 : item == 40 ? 5400
                               : item == 36 || item == 38 ? LightChannelItemOf(item)->channel
                                                          : LightDialogFalloffChannel(item);
  double v = LightChannel(l, channel);
  if (!Dialog_GetFloatField(this, item, item == 34 ? 4 : 3, v, nullptr)) return;
  {
    CameraUndoStep step;
    LightSetChannel(l, channel, v);
  }
  if (item == 36) Dialog_SetSliderValueFloat(this, 214, float(v));
  if (item == 36 || item == 38) LightDialogRedrawPreview(this);
  if (item >= 52 && item <= 59) LightDialogRefreshCurveGraph(this, l);
  // Fields 39 and 40 express the same dropoff as a distance and as a percentage. Editing one shows
  // the other anew, along with the engine range in 34, and leaves the edited field as typed.
  if (item == 39 || item == 40) {
    LightDialogRefreshPhotonRadius(this, l);
    LightShowDecimals(this, 34, LightGetEngineRange(l, 0), 2);
    if (item == 39)
      LightShowDecimals(this, 40, LightGetDropoffPercent(l, 0), 2);
    else
      LightShowDecimals(this, 39, LightGetDropoffDistance(l, 0), 2);
  }
}

void DFWDialogLight::ShadowField(LightElement* l, std::int32_t item) {
  switch (item) {
    case 75: case 76: case 79: {
      const bool size = item != 79;
      const std::int32_t channel = item == 75 ? 4010 : item == 76 ? 4020 : 4080;
      // The channel holds a double and the field a whole number, so 1279.6 shows as 1280. Since
      // old is rounded too, confirming the field unchanged does not overwrite the 1279.6.
      std::int32_t v = std::int32_t(std::lround(LightChannel(l, channel)));
      const std::int32_t old = v;
      if (!Dialog_GetRangedIntField(this, item, 1, v, 1, size ? 16000 : 64, size ? 1280 : 5, FieldName(size ? 1 : 2),
                                    nullptr) ||
          v == old)
        return;
      {
        CameraUndoStep step;
        LightSetChannel(l, channel, v);
      }
      if (size) LightPostViewElement(l);
      return;
    }
    case 82: case 92: {
      const std::int32_t channel = item == 82 ? 4000 : 4110;
      double v = LightChannel(l, channel);
      const double old = v;
      if (!Dialog_GetRangedFloatField(this, item, 4, v, 0, 1, item == 82 ? 1 : 0, FieldName(item == 82 ? 4 : 69),
                                      nullptr) ||
          v == old)
        return;
      CameraUndoStep step;
      LightSetChannel(l, channel, v);
      // Slider 221 shows the same channel as field 92 and has to follow it.
      if (item == 92) Dialog_SetSliderValueFloat(this, 221, float(v));
      return;
    }
    case 85: {
      double v = LightChannel(l, 4090);
      if (!Dialog_GetFloatField(this, item, 3, v, nullptr)) return;
      CameraUndoStep step;
      LightSetChannel(l, 4090, v);
      // Typing a value here also switches on the option it belongs to. The step is still open, so
      // value and bit are recorded together.
      SwitchShadowBitOn(this, l, 0, 84);
      return;
    }
    case 87: {
      std::int32_t v = l->shadow.samples;
      if (!Dialog_GetIntField(this, item, 1, v, nullptr)) return;
      bool switched = false;
      {
        CameraUndoStep step;
        LightRecordField(l, kLightFieldShadowSamples);
        // Limits the count on both sides: 40000 is stored as 32760.
        l->shadow.samples = std::clamp(v, -32760, 32760);
        switched = SwitchShadowBitOn(this, l, 1, 86);
      }
      if (!switched) return;
      LightDialogRefreshGIItems(this, l);
      if (OwnShadowSource(l)) PostBoundsAndRedraw();
      return;
    }
    case 88: case 89: {
      const std::int32_t channel = item == 88 ? 4100 : 5450;
      double v = LightChannel(l, channel);
      if (!Dialog_GetFloatField(this, item, 3, v, nullptr)) return;
      {
        CameraUndoStep step;
        LightSetChannel(l, channel, v);
        SwitchShadowBitOn(this, l, 1, 86);
      }
      // Redraws only when the light uses its own shadow settings and its shadows are traced;
      // otherwise these values do not show in the views.
      if (OwnShadowSource(l) && LightHasTracedShadows(l)) PostBoundsAndRedraw();
      return;
    }
    case 77: case 78: case 80: case 81: case 96: case 97: {
      // Each item listed in this case must have a channel entry, as the result is used directly.
      const LightChannelItem* c = LightChannelItemOf(item);
      double v = LightChannel(l, c->channel);
      if (!Dialog_GetFloatField(this, item, c->rule, v, nullptr)) return;
      CameraUndoStep step;
      LightSetChannel(l, c->channel, v);
      return;
    }
    default: return;
  }
}

void DFWDialogLight::VolumeField(LightElement* l, std::int32_t item) {
  if (item == 141) {
    double v = l->luxValue;
    if (!Dialog_GetFloatField(this, item, 3, v, nullptr)) return;
    CameraUndoStep step;
    // This value is a plain member and not a channel, so it needs its own undo record before the
    // write.
    LightRecordField(l, kLightFieldLuxValue);
    l->luxValue = v;
    return;
  }
  if (item < 101 || item > 122) return;
  const LightChannelItem* c = LightChannelItemOf(item);
  // The range may contain items without a channel; those are left alone.
  if (!c) return;
  double v = LightChannel(l, c->channel);
  if (!Dialog_GetFloatField(this, item, c->rule, v, nullptr)) return;
  CameraUndoStep step;
  LightSetChannel(l, c->channel, v);
}

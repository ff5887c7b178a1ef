// The camera dialog's number fields: the deferred notice of an edited field
// reads the number and applies it to the shown camera.
#include <cmath>

#include "animator/elements/camera_dialog.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/camera_fields.h"
#include "animator/elements/camera_film_edits.h"
#include "animator/elements/camera_lens.h"
#include "animator/elements/camera_output.h"
#include "animator/elements/camera_view_geometry.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/transform_access.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/resolution_preset_find.h"
#include "base/number_format.h"
#include "base/pstring_ring.h"
#include "base/string_lists.h"
#include "framework/alerts.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/view.h"

namespace {

constexpr std::int32_t kSetWithUndo = 4;
constexpr std::intptr_t kCameraWindow = 4;
constexpr double kSmallestLens = 1e-10;
constexpr std::int16_t kFieldNames = 25105;

bool Panorama(const Element* camera) {
  ImageOutputSpec spec;
  CameraGetImageOutputSpec(camera, &spec);
  return spec.layoutMode == 1;
}

double Distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

void ShowNumber(FWWindow* w, std::int32_t id, double v) { FWSetEditTextFloat(w, id, v, nullptr); }

// The derived aim fields and the rotation fields after the aim changed.
void RefillAim(FWWindow* w, Element* camera) {
  // Mode 3 shows the second point as angles in fields 29 to 31 and has no derived aim fields. The
  // other modes show it in 16 to 18, so index 1 goes to field 30 or 17, and then refill pan, tilt,
  // roll and distance.
  double p[3] = {0, 0, 0}, t[3] = {0, 0, 0};
  Element_GetPosition(camera, nullptr, p);
  Element_GetRotation(camera, nullptr, t);
  const bool angles = CameraSecondPointMode(camera) == 3;
  for (int i = 0; i < 3; ++i) ShowNumber(w, (angles ? 29 : 16) + i, t[i]);
  if (angles) return;
  double pan = 0, tilt = 0;
  ElementPanTilt(camera, &pan, &tilt);
  ShowNumber(w, 21, pan);
  ShowNumber(w, 22, tilt);
  ShowNumber(w, 23, CameraChannelValue(camera, 1110));
  ShowNumber(w, 26, Distance(p, t));
}

void ShowLensFields(FWWindow* w, Element* camera) {
  // The field of view is derived from the displayed lens, not the stored one, so both fields are
  // filled from this one number.
  const double shown = CameraLensToDisplay(camera, CameraChannelValue(camera, 2000));
  ShowNumber(w, 34, shown);
  ShowNumber(w, 35, CameraFieldOfView(camera, shown));
}

// Takes a lens as the dialog displays it and converts it to the stored form before keying it. The
// callers refill the fields afterwards, which also puts back the old number when nothing was
// stored.
void StoreLens(Element* camera, double shown) {
  double stored = CameraLensFromDisplay(camera, shown);
  // Past the number range for this film: the camera keeps its lens.
  if (!std::isfinite(stored)) return;
  // Zero is a legal entry but not a usable lens, so 0 is stored as 1e-10.
  if (stored <= 0) stored = kSmallestLens;
  CameraUndoStep step;
  CameraSetChannelWithUndo(camera, 2000, stored);
}

// A non-negative number read against the value the field shows; false when
// the text gives no change.
bool ReadText(FWWindow* w, std::int32_t id, double* value) {
  PStr text[256] = {};
  if (!Dialog_GetFieldPString(w, id, text)) return false;
  // The value goes in as the number now shown and comes out as the one typed. Unchanged and
  // unreadable text both answer false.
  return ParseNumberField(text, *value, 3) == FieldParse::kChanged;
}

}  // namespace

void DFWDialogCamera::HandleControl(FWView* view) {
  TWDialog::HandleControl(view);
  // The tracking page is offered the field first; only a field it does not claim is treated as a
  // camera number.
  if (view && CameraDialogElement() && !CameraDialogTrackingField(this, CameraDialogElement(), view->GetItemId()))
    NumberField(view->GetItemId());
}

void DFWDialogCamera::NumberField(std::int32_t item) {
  Element* camera = CameraDialogElement();
  CameraElement* c = Camera_Record(camera);
  if (!c) return;
  switch (item) {
    case 9: case 10: case 11: {
      double p[3] = {0, 0, 0};
      Element_GetPosition(camera, nullptr, p);
      // The field is read against the camera's current value; a false answer leaves the camera and
      // the undo data untouched.
      double v = p[item - 9];
      if (!Dialog_GetFloatField(this, item, 4, v, nullptr)) return;
      p[item - 9] = v;
      {
        CameraUndoStep step;
        // The mask names the one edited axis: field 10 gives 1u << 1 = 2, the second coordinate.
        Element_SetPosition(camera, p, 1u << (item - 9), kSetWithUndo);
      }
      // A moved camera sees its target at another angle and distance, so the derived fields are
      // refilled too. The braces above have ended the undo step by then.
      RefillAim(this, camera);
      CameraPostSetV();
      return;
    }
    case 16: case 17: case 18: case 29: case 30: case 31: {
      // Two sets of fields edit the same three values: 17 and 30 both give axis 1.
      const int axis = item >= 29 ? item - 29 : item - 16;
      double t[3] = {0, 0, 0};
      Element_GetRotation(camera, nullptr, t);
      double v = t[axis];
      if (!Dialog_GetFloatField(this, item, 4, v, nullptr)) return;
      t[axis] = v;
      {
        CameraUndoStep step;
        Element_SetRotation(camera, t, 1u << axis, kSetWithUndo);
      }
      RefillAim(this, camera);
      CameraPostSetV();
      return;
    }
    case 21: case 22: {
      double pan = 0, tilt = 0;
      ElementPanTilt(camera, &pan, &tilt);
      // The reference picks the angle being edited. The other keeps its current value, as the aim
      // needs both.
      double& v = item == 21 ? pan : tilt;
      if (!Dialog_GetFloatField(this, item, 4, v, nullptr)) return;
      double aim[3];
      ElementAimFromPanTilt(camera, pan, tilt, aim);
      {
        CameraUndoStep step;
        // One angle can move the target along every axis, so mask 7 sets all three.
        Element_SetRotation(camera, aim, 7, kSetWithUndo);
      }
      RefillAim(this, camera);
      CameraPostSetV();
      return;
    }
    case 23: {
      double roll = CameraChannelValue(camera, 1110);
      if (!Dialog_GetFloatField(this, item, 4, roll, nullptr)) return;
      {
        CameraUndoStep step;
        CameraSetChannelWithUndo(camera, 1110, roll);
      }
      // The typed number is already in field 23; the dial has to be turned to match.
      CameraDialogShowRoll(this, roll);
      CameraPostSetV();
      return;
    }
    case 26: {
      double p[3] = {0, 0, 0}, t[3] = {0, 0, 0};
      Element_GetPosition(camera, nullptr, p);
      Element_GetRotation(camera, nullptr, t);
      double e = Distance(p, t);
      if (!Dialog_GetFloatField(this, item, 3, e, nullptr)) return;
      double aim[3];
      // The camera stays where it is, and the target is placed at the typed distance from it.
      ElementAimAtDistance(p, t, e, aim);
      {
        CameraUndoStep step;
        Element_SetRotation(camera, aim, 7, kSetWithUndo);
      }
      RefillAim(this, camera);
      CameraPostSetV();
      return;
    }
    case 34: {
      // A panorama takes no lens or field of view from these fields, so the edit is dropped before
      // the text is read.
      if (Panorama(camera)) return;
      double shown = CameraLensToDisplay(camera, CameraChannelValue(camera, 2000));
      // The new number replaces the shown one only if it reads as a change and is not negative.
      if (!ReadText(this, item, &shown) || shown < 0) return;
      StoreLens(camera, shown);
      ShowLensFields(this, camera);
      return;
    }
    case 35: {
      if (Panorama(camera)) return;
      double fov = CameraFieldOfView(camera, CameraLensToDisplay(camera, CameraChannelValue(camera, 2000)));
      if (!ReadText(this, item, &fov)) return;
      if (fov < 0.0001 || fov > 180) {
        FWDynamicString name;
        GetIndStringToFWString(name, kFieldNames, 10);
        // For the out-of-range question, the typed number is taken as a lens and turned into its
        // field of view. An entry of 200 thus proposes the field of view of lens 200.
        const double proposed = CameraFieldOfView(camera, CameraLensToDisplay(camera, fov));
        if (!FWCheckRange(name, 0.0001, 180, proposed, proposed, 6, fov)) {
          // A refused proposal restores both fields from the camera, which has not been changed.
          ShowLensFields(this, camera);
          return;
        }
      }
      // The field of view is not stored: it is turned into a lens, and both fields are then
      // refilled from the channel.
      StoreLens(camera, CameraLensFromFieldOfView(camera, fov));
      ShowLensFields(this, camera);
      CameraPostSetV();
      return;
    }
    case 39: case 40: case 45: {
      const std::int32_t id = item == 39 ? 2030 : item == 40 ? 2040 : 2050;
      double v = CameraChannelValue(camera, id);
      if (!Dialog_GetFloatField(this, item, 3, v, nullptr)) return;
      CameraUndoStep step;
      CameraSetChannelWithUndo(camera, id, v);
      return;
    }
    case 42: {
      double v = c->jitterAmount;
      if (!Dialog_GetFloatField(this, item, 3, v, nullptr)) return;
      CameraUndoStep step;
      // Recorded before the write, because this amount lies in the record and not in a channel
      // with its own undo call.
      CameraRecordField(c, kCameraFieldJitterAmount);
      c->jitterAmount = v;
      return;
    }
    case 47: case 48: {
      const std::int32_t id = item == 47 ? 2060 : 2070;
      double v = CameraChannelValue(camera, id);
      if (!Dialog_GetFloatField(this, item, 4, v, nullptr)) return;
      {
        CameraUndoStep step;
        CameraSetChannelWithUndo(camera, id, v);
      }
      // The projection notice is only for a camera that a view looks through; the general view
      // notice below goes out for any camera.
      if (CameraIsViewElement(camera))
        Element_PostChange(kChangeCameraProjection, ChangeNumber(kCameraWindow), 0x7ffff000);
      CameraPostSetV();
      return;
    }
    case 53: case 54: case 55: FilmFormatField(item); return;
    case 76: case 84: case 91: case 92: {
      const std::int32_t id = item == 76 ? 4000 : item == 84 ? 4030 : item == 91 ? 2010 : 2020;
      double v = CameraChannelValue(camera, id);
      if (!Dialog_GetFloatField(this, item, item >= 91 ? 3 : 4, v, nullptr)) return;
      {
        CameraUndoStep step;
        CameraSetChannelWithUndo(camera, id, v);
      }
      // 91 and 92 also affect the views, but only while flag bit 2, check box 5, is on; 76 and 84
      // post nothing here.
      if (item >= 91 && (c->cameraFlags & 4u)) CameraPostSetV();
      return;
    }
    default: return;
  }
}

void DFWDialogCamera::FilmFormatField(std::int32_t item) {
  CameraElement* c = Camera_Record(CameraDialogElement());
  if (!c) return;
  CameraFilmFormat& f = c->filmFormat;
  const bool panorama = Panorama(c);
  if (item == 53) {
    std::int32_t w = f.width;
    if (!Dialog_GetIntField(this, item, 1, w, nullptr)) return;
    // The entered width may come back adjusted and may bring a new height with it, so both are
    // compared and stored.
    const CameraFilmSize size = CameraFilmWidthEntered(f, panorama, w);
    // Popup entries are one less than preset numbers, so preset 1 selects entry 0. This runs
    // before the test for an unchanged size, so the popup is matched in either case.
    if (!panorama) FWSetPopupValue(this, 52, ResolutionPreset_Find(size.width, size.height) - 1, nullptr);
    if (size.width == f.width && size.height == f.height) return;
    f.width = size.width;
    f.height = size.height;
  } else if (item == 54) {
    std::int32_t h = f.height;
    if (!Dialog_GetIntField(this, item, 1, h, nullptr)) return;
    h = CameraFilmHeightEntered(panorama, h);
    if (!panorama) FWSetPopupValue(this, 52, ResolutionPreset_Find(f.width, h) - 1, nullptr);
    if (h == f.height) return;
    f.height = h;
  } else {
    FWDynamicString name;
    GetIndStringToFWString(name, kFieldNames, 27);
    float aspect = f.pixelAspect;
    // The aspect must lie within the pixel aspect limits; it is read into a local, so a failed
    // read leaves the camera's value alone.
    if (!Dialog_GetRangedFloat32Field(this, item, 3, aspect, kCameraPixelAspectMin, kCameraPixelAspectMax,
                                      f.pixelAspect, name, nullptr))
      return;
    f.pixelAspect = aspect;
  }
  // Both sizes are shown again, since an entered width can also have changed the height and either
  // may differ from the typed text.
  FWSetEditTextLong(this, 53, f.width, nullptr);
  FWSetEditTextLong(this, 54, f.height, nullptr);
  CameraPostSetF(c);
}

// The camera dialog's check boxes and popups, the film and resolution
// presets, and the copy of one setting to other cameras.
#include "animator/deformers/apply_to_others_services.h"
#include "animator/dialogs/film_size_services.h"
#include "animator/elements/camera_dialog.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/camera_fields.h"
#include "animator/elements/camera_film_edits.h"
#include "animator/elements/camera_lens.h"
#include "animator/elements/camera_output.h"
#include "animator/handoff/film_formats.h"
#include "animator/media/image_output_spec.h"
#include "animator/handoff/output_queries.h"
#include "animator/palettes/modifier_key_services.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/element_channels.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "base/fw_rect.h"
#include "base/math/scalar.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/platform_utilities.h"
#include "framework/view.h"

namespace {

constexpr std::intptr_t kCameraWindow = 4;

// A control that is not a view answers 0. None of the switches below lists 0, so such a control
// ends in their default branches.
std::int32_t ItemOf(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  return view ? view->GetItemId() : 0;
}

// A field replaced by a new value with its undo record, when it changes.
template <class Field, class Value>
bool Change(CameraElement* c, Field& field, Value value, std::int32_t code) {
  // The value is compared in the field's own type, exactly as it would be stored. An equal value
  // leaves the undo data alone and answers false, which lets callers skip their view notices.
  if (field == Field(value)) return false;
  // Recorded before the write, while the field still holds the old value. Code 0 stores without an
  // undo record.
  if (code) CameraRecordField(c, code);
  field = Field(value);
  return true;
}

bool Bit(std::uint32_t word, int bit) { return word >> bit & 1u; }
// Shifts bind tighter than | and &: word 5 with bit 1 on gives 7, and with bit 0 off gives 4.
std::uint32_t WithBit(std::uint32_t word, int bit, bool on) { return on ? word | 1u << bit : word & ~(1u << bit); }

bool PanoramaMovie(const Element* camera) {
  ImageOutputSpec spec;
  CameraGetImageOutputSpec(camera, &spec);
  return IsPanoLayoutMovieOrPict(spec);
}

// Tests the layout mode alone and serves the film presets; the resolution presets take the test
// above.
bool Panorama(const Element* camera) {
  ImageOutputSpec spec;
  CameraGetImageOutputSpec(camera, &spec);
  return spec.layoutMode == 1;
}

// Both sizes come out as 0 when no screen is found, so the caller's variables are set either way.
void ScreenSize(std::int32_t* w, std::int32_t* h) {
  const FWScreen* screen = FirstScreenWithMenuBar(FWGetMainScreen());
  *w = screen ? screen->rect.Width() : 0;
  *h = screen ? screen->rect.Height() : 0;
}

// The view notices go out only for a camera that a view looks through or that holds texture maps.
// The dialog's own refresh goes out in either case.
void PostOwnFormatChange(const CameraElement* c) {
  if (CameraIsViewElement(c) || Element_GetTextureMaps(c)) {
    Element_PostChange(kChangeCameraViewParameters, ChangeNumber(kCameraWindow), 0x7ffff000);
    Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
  }
  Element_PostChange(kChangeRefreshDialog, ChangeNumber(kCameraDialogId), 0x7ffff0ff);
}

// Popup 52 is left alone here: the choice being applied was just made in it.
void ShowFilm(FWWindow* w, const CameraElement* c) {
  FWSetEditTextLong(w, 53, c->filmFormat.width, nullptr);
  FWSetEditTextLong(w, 54, c->filmFormat.height, nullptr);
  FWSetEditTextFloat(w, 55, c->filmFormat.pixelAspect, nullptr);
  FWSetPopupValue(w, 51, c->filmFormat.filmPreset, nullptr);
}

}  // namespace

// Routes one control notice: the base dialog first, then the map lists, popup 102 and the colour
// buttons. Without a shown camera the notice is swallowed, so nothing below has to act on a
// missing record.
bool DFWDialogCamera::DoControl(FWEventHandler* control) {
  // Asked of every notice, so that a click on another item ends a double click.
  const bool doubleClick = IsDoubleClick();
  if (TWDialog::DoControl(control)) return true;
  if (!Camera_Record(CameraDialogElement())) return true;
  const std::int32_t item = ItemOf(control);
  switch (item) {
    case 59: case 60: case 63: case 1062: case 65: case 66: case 69: case 1068: case 97: case 98: case 101:
    case 1100: CameraDialogMapListControl(item); return true;
    case 102: CameraDialogProjectionChosen(FWGetPopupValue(this, item)); return true;
    case 72: case 73: case 79: case 86: case 87: case 153: CameraDialogColourControl(this, item); return true;
    default:
      // The tracking page is asked first; only an item it does not claim reaches the general
      // switch.
      if (!CameraDialogTrackingControl(this, CameraDialogElement(), item, doubleClick)) Control(item);
      return true;
  }
}

void DFWDialogCamera::Control(std::int32_t item) {
  CameraElement* c = Camera_Record(CameraDialogElement());
  if (!c) return;
  // Both readings are taken before the kind of item is known; each case uses the one that fits its
  // control.
  const bool checked = FWGetCheckBoxValue(this, item);
  const std::int32_t entry = FWGetPopupValue(this, item);
  // Lives until the method returns, so whatever a case changes, the preset methods included, falls
  // into this one step.
  CameraUndoStep step;
  switch (item) {
    case 3: case 4: case 5: case 151: case 152: {
      // Items 3, 4 and 5 are bits 0, 1 and 2, while 151 is bit 4 and 152 is bit 5.
      // CopyCameraSetting repeats this mapping and must stay in step with it.
      const int bit = item == 151 ? 4 : item == 152 ? 5 : item - 3;
      if (Change(c, c->cameraFlags, WithBit(c->cameraFlags, bit, checked), kCameraFieldFlags)) CameraPostSetW();
      return;
    }
    case 155:
      if (Change(c, c->cameraFlags, WithBit(c->cameraFlags, 6, checked), 0)) CameraPostSetW();
      return;
    // Popup entries count from 0 and transform modes from 1, so entry 2 sets mode 3.
    case 12: Element_SetTransformMode(c, 0, std::uint32_t(entry + 1)); return;
    case 19: Element_SetTransformMode(c, 4, std::uint32_t(entry + 1)); return;
    case 36:
      if (Change(c, c->viewFrameMode, entry + 1, 0)) {
        // The lens channel is untouched, but the field of view is worked out from the camera as
        // well, so field 35 is refilled after the new mode is stored.
        FWSetEditTextFloat(this, 35, CameraFieldOfView(c, CameraLensToDisplay(c, CameraChannelValue(c, 2000))),
                           nullptr);
        CameraPostSetW();
      }
      return;
    case 38: Change(c, c->dofOn, checked, kCameraFieldDofOn); return;
    case 44: Change(c, c->ownShutter, checked, kCameraFieldOwnShutter); return;
    case 50:
      Change(c, c->ownFilmFormat, checked, kCameraFieldOwnFilmFormat);
      PostOwnFormatChange(c);
      return;
    case 57: Change(c, c->renderBackgroundMaps, checked, kCameraFieldBackgroundMaps); return;
    case 90:
      // Bit 2 is check box 5. While it is off, a stereo change is stored without a view notice.
      if (Change(c, c->stereoOn, checked, kCameraFieldStereoOn) && Bit(c->cameraFlags, 2)) CameraPostSetW();
      return;
    case 41: Change(c, c->dofFocusMode, entry, kCameraFieldDofFocusMode); return;
    case 93:
      if (Change(c, c->stereoConvergence, entry, kCameraFieldStereoConvergence) && Bit(c->cameraFlags, 2))
        CameraPostSetW();
      return;
    case 94: Change(c, c->stereoOutput, entry, kCameraFieldStereoOutput); return;
    case 71: case 78: case 85: {
      // The same three bits that a colour button switches on for its group: 78 is bit 0, 71 is bit
      // 1, 85 is bit 2.
      const int bit = item == 78 ? 0 : item == 71 ? 1 : 2;
      Change(c, c->renderOptionBits, WithBit(c->renderOptionBits, bit, checked), kCameraFieldRenderOptions);
      return;
    }
    case 88:
      // The entry takes the top byte and the lower 24 bits keep their options: entry 3 over
      // 0x00000005 gives 0x03000005.
      Change(c, c->renderOptionBits, (c->renderOptionBits & 0x00FFFFFFu) | (std::uint32_t(entry) & 0xFFu) << 24,
             kCameraFieldRenderOptions);
      return;
    case 51: FilmPresetChosen(entry); return;
    case 52: ResolutionPresetChosen(entry); return;
    case 103:
      CameraChooseMapTarget(c, entry);
      // Bit 5 is check box 152; the views are told of a new map target only while it is on.
      if (Bit(c->cameraFlags, 5)) CameraPostSetW();
      return;
    default: return;
  }
}

void DFWDialogCamera::FilmPresetChosen(std::int32_t p) {
  CameraElement* c = Camera_Record(CameraDialogElement());
  if (!c) return;
  CameraFilmFormat& f = c->filmFormat;
  // Entry 0 asks for a film size of its own. The question starts from the current preset's size,
  // or from the stored size when entry 0 is already current.
  if (p == 0) {
    double w = f.filmWidth, h = f.filmHeight;
    if (f.filmPreset != 0) ReadCineResource(f.filmPreset, &w, &h);
    std::int16_t units = f.filmUnits;
    FilmSizeServices* sizes = FilmSizeDialog::Get();
    if (!sizes || !sizes->AskForFilmSize(&w, &h, &units)) {
      // A refused question puts the popup back to the stored preset. The answers went into locals,
      // so the camera is still untouched.
      FWSetPopupValue(this, 51, f.filmPreset, nullptr);
      return;
    }
    f.filmWidth = w;
    f.filmHeight = h;
    f.filmUnits = units;
    // When entry 0 was already current, the height follows the new film shape at the same width:
    // film 36 by 24 at width 720 gives 24 / 36 * 720 = 480. It never drops below 1.
    if (f.filmPreset == 0)
      f.height = std::max<std::int32_t>(1, Atlas::RoundToShort(double(float(h) / float(w)) * f.width));
  } else if (p == f.filmPreset) {
    // Choosing the current preset again does nothing. Entry 0 never gets here, so its size can be
    // edited repeatedly.
    return;
  }
  f.height = CameraFilmHeightForPreset(f, std::int16_t(p), Panorama(c));
  // Stored only after the height is worked out, so the call above still sees the previous preset
  // in the format.
  f.filmPreset = std::int16_t(p);
  FWSetEditTextLong(this, 54, f.height, nullptr);
  // A film format that the camera does not use as its own cannot alter a view, so these notices
  // are held back.
  if (c->ownFilmFormat && (CameraIsViewElement(c) || Element_GetTextureMaps(c))) {
    Element_PostChange(kChangeShowInEditor, nullptr, 0x7ffff0ff);
    Element_PostChange(kChangeCameraViewParameters, ChangeNumber(kCameraWindow), 0x7ffff000);
    Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
  }
  Element_PostChange(kChangeRefreshDialog, ChangeNumber(kCameraDialogId), 0x7ffff0ff);
  // The lens number is not written; its channel is only announced as changed. A camera without
  // channel 2000 skips this.
  if (Channel* lens = Channel_FindById(Element_GetChannels(c), 2000)) Channel_NotifyChanged(lens);
}

void DFWDialogCamera::ResolutionPresetChosen(std::int32_t entry) {
  CameraElement* c = Camera_Record(CameraDialogElement());
  if (!c) return;
  std::int32_t w = 0, h = 0;
  ScreenSize(&w, &h);
  // Presets count from 1 and popup entries from 0, the reverse of the - 1 in FilmFormatField. A
  // false answer leaves the fields and views as they are.
  if (!CameraApplyResolutionPreset(&c->filmFormat, entry + 1, PanoramaMovie(c), w, h)) return;
  ShowFilm(this, c);
  CameraPostSetF(c);
}

bool DFWDialogCamera::DoControlContextClick(FWEventHandler* control) {
  Element* shown = CameraDialogElement();
  const std::int32_t item = ItemOf(control);
  // These are the items CopyCameraSetting has a case for. A new setting needs adding in both
  // places, or the click does nothing.
  switch (item) {
    case 3: case 4: case 5: case 36: case 38: case 41: case 44: case 57: case 90: case 93: case 94: case 151:
    case 152: case 155: break;
    default: return true;
  }
  ApplyToOthersServices* others = ApplyToOthers::Get();
  if (!shown || !others) return true;
  ModifierKeyServices* keys = ModifierKeys::Get();
  // Opened round the whole call, so the copies to all the other cameras share one step.
  CameraUndoStep step;
  others->ApplyToOthersSameKind(CopyCameraSetting, keys ? keys->GetModifierKeyState() : 0, shown, item);
  return true;
}

void CopyCameraSetting(Element* shownElement, Element* otherElement, std::int32_t item) {
  const CameraElement* s = Camera_Record(shownElement);
  CameraElement* o = Camera_Record(otherElement);
  // Either element may fail to be a camera, and the shown camera may be offered as its own target;
  // both are passed over.
  if (!s || !o || s == o) return;
  switch (item) {
    case 3: case 4: case 5: case 151: case 152: case 155: {
      // Only this bit is carried over; the other camera keeps the rest of its flags.
      const int bit = item == 151 ? 4 : item == 152 ? 5 : item == 155 ? 6 : item - 3;
      const std::int32_t code = item == 155 ? 0 : kCameraFieldFlags;
      if (Change(o, o->cameraFlags, WithBit(o->cameraFlags, bit, Bit(s->cameraFlags, bit)), code) && item != 152 &&
          item != 155)
        CameraPostSetW();
      return;
    }
    case 36:
      if (Change(o, o->viewFrameMode, s->viewFrameMode, 0)) CameraPostSetW();
      return;
    case 38: Change(o, o->dofOn, s->dofOn, kCameraFieldDofOn); return;
    case 41: Change(o, o->dofFocusMode, s->dofFocusMode, kCameraFieldDofFocusMode); return;
    case 44: Change(o, o->ownShutter, s->ownShutter, kCameraFieldOwnShutter); return;
    case 57: Change(o, o->renderBackgroundMaps, s->renderBackgroundMaps, 0); return;
    case 90:
      // The test reads the other camera's own bit 2, since it is that camera which changed.
      if (Change(o, o->stereoOn, s->stereoOn, kCameraFieldStereoOn) && Bit(o->cameraFlags, 2)) CameraPostSetW();
      return;
    case 93:
      if (Change(o, o->stereoConvergence, s->stereoConvergence, kCameraFieldStereoConvergence) &&
          Bit(o->cameraFlags, 2))
        CameraPostSetW();
      return;
    case 94: Change(o, o->stereoOutput, s->stereoOutput, kCameraFieldStereoOutput); return;
    default: return;
  }
}

/*
 * Shows one camera's settings in a single shared dialog and keeps the fields in step with the
 * scene. Two static pointers, the dialog and the camera shown, are the state everything here works
 * through. Opening sets the camera and then fills the title and fields; scene notices lead back to
 * the same full rebuild, while live values during an edit touch just the fields they affect.
 * Creation has to come before opening, and the operations do nothing while the dialog pointer is
 * null.
 */
#include "animator/elements/camera_dialog.h"

#include <cmath>
#include <new>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/channels/element_channels.h"
#include "animator/channels/transform_channels.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/camera_fields.h"
#include "animator/elements/camera_lens.h"
#include "animator/elements/camera_output.h"
#include "animator/elements/camera_view_geometry.h"
#include "animator/handoff/film_formats.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/scene_evaluation.h"
#include "animator/scene/transform_access.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/element_dialog_edit.h"
#include "animator/shell/resolution_preset_find.h"
#include "animator/shell/element_dialog_show.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"

namespace {

constexpr std::int16_t kTitleList = 25500;

// Answers a reference, so creation and destruction assign the shared pointer through it; null
// means there is no dialog.
DFWDialogCamera*& TheDialog() {
  static DFWDialogCamera* dialog = nullptr;
  return dialog;
}

// A borrowed pointer: the element is not owned here, so it has to be detached before it is freed.
// The map lists are given this variable's address, which static storage keeps valid.
Element*& TheShown() {
  static Element* shown = nullptr;
  return shown;
}

void SetCheck(FWWindow* w, std::int32_t id, bool on) { FWSetCheckBoxValue(w, id, on, nullptr); }
void SetPopup(FWWindow* w, std::int32_t id, std::int32_t entry) { FWSetPopupValue(w, id, entry, nullptr); }
void SetNumber(FWWindow* w, std::int32_t id, double v) { FWSetEditTextFloat(w, id, v, nullptr); }
void SetInteger(FWWindow* w, std::int32_t id, std::int32_t v) { FWSetEditTextLong(w, id, v, nullptr); }

void SetEditable(FWWindow* w, std::int32_t id, bool on) {
  if (auto* field = FWFindControl<EditText>(w, id)) field->SetEditable(on);
}

// The rotation triple is read as the second point here, not as angles, so this is called only
// outside mode 3. The distance is that between the two points: position (0, 0, 0) and second point
// (3, 4, 0) put 5 in field 26.
void ShowAimFields(FWWindow* w, Element* camera) {
  double p[3] = {0, 0, 0}, t[3] = {0, 0, 0};
  Element_GetPosition(camera, nullptr, p);
  Element_GetRotation(camera, nullptr, t);
  double pan = 0, tilt = 0;
  ElementPanTilt(camera, &pan, &tilt);
  SetNumber(w, 21, pan);
  SetNumber(w, 22, tilt);
  SetNumber(w, 23, CameraChannelValue(camera, 1110));
  CameraDialogShowRoll(w, CameraChannelValue(camera, 1110));
  const double d = std::sqrt((t[0] - p[0]) * (t[0] - p[0]) + (t[1] - p[1]) * (t[1] - p[1]) +
                             (t[2] - p[2]) * (t[2] - p[2]));
  SetNumber(w, 26, d);
}

void ShowRotationFields(FWWindow* w, Element* camera) {
  double r[3] = {0, 0, 0};
  Element_GetRotation(camera, nullptr, r);
  // The same three values go to fields 29 to 31 as angles in mode 3, or to 16 to 18 as a point
  // otherwise. One set is hidden whenever the other is shown, and popup 19 goes with the point
  // fields.
  const bool angles = CameraSecondPointMode(camera) == 3;
  for (int i = 0; i < 3; ++i) SetNumber(w, (angles ? 29 : 16) + i, r[i]);
  for (std::int32_t id : {16, 17, 18, 19}) Dialog_SetControlVisible(w, id, !angles);
  for (std::int32_t id : {29, 30, 31}) Dialog_SetControlVisible(w, id, angles);
  if (!angles) ShowAimFields(w, camera);
}

void ShowLens(FWWindow* w, Element* camera) {
  const double shown = CameraLensToDisplay(camera, CameraChannelValue(camera, 2000));
  SetNumber(w, 34, shown);
  // The field of view is worked out from the displayed lens value, not from the raw channel 2000,
  // so the two fields have to be refreshed together.
  SetNumber(w, 35, CameraFieldOfView(camera, shown));
}

void ShowFilmFormat(FWWindow* w, const CameraElement* c) {
  SetCheck(w, 50, c->ownFilmFormat);
  SetPopup(w, 51, c->filmFormat.filmPreset);
  // Shifts the result to the popup's numbering: a find result of 3 selects entry 2.
  SetPopup(w, 52, ResolutionPreset_Find(c->filmFormat.width, c->filmFormat.height) - 1);
  SetInteger(w, 53, c->filmFormat.width);
  SetInteger(w, 54, c->filmFormat.height);
  SetNumber(w, 55, c->filmFormat.pixelAspect);
}

// The scene's view of the dialog: removing the shown camera closes it.
class CameraDialogViewer final : public SceneViewer {
 public:
  // A hidden dialog counts as showing nothing, even though an element may be attached to it.
  bool Shows(const Atlas::ObjectNode* object) override {
    return TheDialog() && TheDialog()->IsVisible() && object == TheShown();
  }
  void Close() override { CloseCameraDialog(); }
  void Refresh() override { CameraDialogRebuild(); }
};

CameraDialogViewer& Viewer() {
  static CameraDialogViewer viewer;
  return viewer;
}

bool Visible() { return TheDialog() && TheDialog()->IsVisible(); }

}  // namespace

// ---------------------------------------------------------------------------
// The dialog

DFWDialogCamera::DFWDialogCamera() : TWDialog(kCameraDialogId, 0) {
  // The throw is caught in CreateCameraDialog, which then leaves the dialog pointer null.
  if (!CreateFromLayout()) throw std::bad_alloc();
  if (FWOpMenu* films = BuildFilmFormatMenu())
    if (auto* popup = FWFindControl<Popup>(this, 51)) popup->SetMenu(films, true);
  if (FWOpMenu* presets = ResolutionPreset_BuildMenu())
    if (auto* popup = FWFindControl<Popup>(this, 52)) popup->SetMenu(presets, true);
  CameraDialogInstallMapLists(this, &TheShown());
  for (std::int32_t frame : {61, 67, 99})
    if (FWView* view = ViewMngr().FindViewById(frame)) view->SetUserFlag(1);
  CameraDialogInstallHorizon(this);
  for (std::int32_t id : {149, 139, 131}) Dialog_SetControlVisible(this, id, false);
  MakePreview();
  SaveBounds();
}

void DFWDialogCamera::FocusChanged(FWView* view) {
  const std::int32_t id = view ? view->GetItemId() : 0;
  // No focused view, or one with item id 0, is looked up as -1 so that it cannot match an entry by
  // zero. The returned frame is kept because drawing needs to know which one is lit.
  litFrame = Dialog_MoveFocusFrame(this, CameraDialogListLookup(kListId, id == 0 ? -1 : id, kListFrame), litFrame);
}

void DFWDialogCamera::DrawUserView(FWDrawContext* context, FWView* view) {
  if (view->GetItemId() == kCameraLinkedNameItem) {
    CameraDialogDrawLinkedName(this, Camera_Record(CameraDialogElement()), context);
    return;
  }
  // Views that are not in the frame column of the list table are left undrawn.
  if (CameraDialogListLookup(kListFrame, view->GetItemId(), kListFrame) != 0)
    Dialog_DrawFocusFrame(this, view, litFrame, nullptr, context);
}

// ---------------------------------------------------------------------------
// Module operations

namespace {
// The map names of the three lists' slots: backgrounds, foregrounds, the
// camera's other maps.
std::int16_t FocusedMapSlot() {
  switch (CameraDialogFocusedMapList()) {
    case 1: return 25;
    case 2: return 26;
    case 3: return 3;
    default: return 0;
  }
}

// Built once on first use and kept across dialogs. Its callbacks capture nothing and ask for the
// current dialog and element at each call, so they hold no pointer to a deleted dialog.
MapListDialogEdit& Edit() {
  static MapListDialogEdit edit({
      kCameraDialogId,
      [] { return static_cast<FWWindow*>(CameraDialog()); },
      FocusedMapSlot,
      [] {
        bool holds = false;
        CameraDialogFocusedMapListState(&holds);
        return holds;
      },
      CameraDialogCopyFocusedMaps,
      CameraDialogElement,
      [] { return std::int32_t(9); },  // the camera's map slot group
      [] {
        for (std::int32_t list : {1062, 1068, 1100}) CameraDialogFillMapList(list);
      },
  });
  return edit;
}
}  // namespace

// Viewer and edit handlers are registered only after construction succeeded. A failure still
// answers true; it shows as a null CameraDialog().
bool CreateCameraDialog() {
  TheShown() = nullptr;
  try {
    TheDialog() = new DFWDialogCamera;
    SceneViewer_Register(kViewerCameraDialog, &Viewer());
    ElementDialogEdit_Install(&Edit());
  } catch (...) {
    TheDialog() = nullptr;
  }
  return true;
}

// The edit handler and viewer are withdrawn before the dialog is deleted, because both reach it
// through the shared pointer. The pointers are cleared last, so a later create starts from
// nothing.
void DestroyCameraDialog() {
  ElementDialogEdit_Remove(&Edit());
  SceneViewer_Register(kViewerCameraDialog, nullptr);
  CameraDialogForgetRollDrag();
  delete TheDialog();
  TheDialog() = nullptr;
  TheShown() = nullptr;
}

DFWDialogCamera* CameraDialog() { return TheDialog(); }

void OpenCameraDialogFor(Element* camera) {
  DFWDialogCamera* d = TheDialog();
  if (!d || !Camera_Record(camera)) return;
  // The first callback sets the shown camera and the second depends on it: the title and the
  // rebuild both return early while no camera is set.
  ElementDialog_ShowFor(
      d, camera, [&] { TheShown() = camera; },
      [] {
        CameraDialogSetTitle();
        CameraDialogRebuild();
      });
}

void CloseCameraDialog() {
  DFWDialogCamera* d = TheDialog();
  if (!d) return;
  d->Hide();
  // Flushed while the camera is still set, so a handler run by the pending control can find the
  // element it belongs to.
  d->FlushPendingControl();
  TheShown() = nullptr;
}

// The pending control is flushed before the switch, so that an entry begun for the previous camera
// is not handled with the new one current. The fields are not refilled here; that takes a rebuild.
void CameraDialogAttachElement(Element* camera) {
  if (DFWDialogCamera* d = TheDialog()) d->FlushPendingControl();
  TheShown() = camera;
}

void CameraDialogDetachElement() { TheShown() = nullptr; }
Element* CameraDialogElement() { return TheShown(); }
void CameraDialogTrackSelectionChanged(Element* camera) {
  if (Visible() && camera && camera == TheShown()) CameraDialogFollowTrackSelection(TheDialog(), Camera_Record(camera));
}
bool IsCameraDialogElement(const Element* element) { return element && element == TheShown(); }

void CameraDialogSetTitle() {
  DFWDialogCamera* d = TheDialog();
  if (!d || !TheShown()) return;
  FWDynamicString title;
  GetIndStringToFWString(title, kTitleList, 1);
  // Parameter 0 of the title text is replaced by the element's name.
  title.SubstituteParam(Element_NameString(TheShown()), 0);
  d->SetTitle(title, true);
}

// Refills the fields from the record and channels. It needs a camera as the shown element and
// returns without touching a field otherwise.
void CameraDialogRebuild() {
  DFWDialogCamera* d = TheDialog();
  CameraElement* c = Camera_Record(TheShown());
  if (!d || !c) return;
  ChannelTiming now;
  ChannelTiming_Init(&now, 2, 0, gProjectTime.currentFrame, gProjectTime.currentTime, 0);
  // Evaluated at the project's current time before anything is read, so the values shown belong to
  // the current frame.
  Element_EvaluateAtTime(c, &now);
  // Each pair is a check box and its flag bit; the shift binds tighter than the mask. Flags 0x12
  // have bits 1 and 4 set, which checks items 4 and 151.
  for (auto [id, bit] : {std::pair{3, 0}, {4, 1}, {5, 2}, {151, 4}, {152, 5}, {155, 6}})
    SetCheck(d, id, c->cameraFlags >> bit & 1u);
  SetPopup(d, 12, std::int32_t(CameraPositionMode(c)) - 1);
  double p[3] = {0, 0, 0};
  Element_GetPosition(c, nullptr, p);
  for (int i = 0; i < 3; ++i) SetNumber(d, 9 + i, p[i]);
  // Mode 3 hides this popup, so its entry is left alone then.
  if (CameraSecondPointMode(c) != 3) SetPopup(d, 19, std::int32_t(CameraSecondPointMode(c)) - 1);
  ShowRotationFields(d, c);
  for (int i = 0; i < 3; ++i) {
    // The tests take an axis mask, not an index: i = 2 gives 4 and governs fields 11, 18 and 31. A
    // field is read-only while its test holds, and both sets of rotation fields follow the same
    // test.
    const std::uint32_t axis = 1u << i;
    SetEditable(d, 9 + i, !Element_TestPositionChannel(c, std::int32_t(axis)));
    SetEditable(d, 16 + i, !Element_TestRotationChannel(c, std::int32_t(axis)));
    SetEditable(d, 29 + i, !Element_TestRotationChannel(c, std::int32_t(axis)));
  }
  ShowLens(d, c);
  SetPopup(d, 36, c->viewFrameMode - 1);
  SetCheck(d, 57, c->renderBackgroundMaps);
  // The top byte holds the popup entry and the low bits the check boxes: 0x03000005 selects entry
  // 3, checks 78 and 85 and clears 71.
  SetPopup(d, 88, std::int32_t(c->renderOptionBits >> 24));
  SetCheck(d, 78, c->renderOptionBits & 1u);
  SetCheck(d, 71, c->renderOptionBits & 2u);
  SetCheck(d, 85, c->renderOptionBits & 4u);
  CameraDialogFillColours(d, c);
  SetNumber(d, 76, CameraChannelValue(c, 4000));
  SetNumber(d, 84, CameraChannelValue(c, 4030));
  CameraDialogFillMapList(1062);
  CameraDialogFillMapList(1068);
  SetCheck(d, 90, c->stereoOn);
  SetPopup(d, 93, c->stereoConvergence);
  SetPopup(d, 94, c->stereoOutput);
  SetNumber(d, 91, CameraChannelValue(c, 2010));
  SetNumber(d, 92, CameraChannelValue(c, 2020));
  SetCheck(d, 38, c->dofOn);
  SetPopup(d, 41, c->dofFocusMode);
  SetNumber(d, 39, CameraChannelValue(c, 2030));
  SetNumber(d, 40, CameraChannelValue(c, 2040));
  SetNumber(d, 47, CameraChannelValue(c, 2060));
  SetNumber(d, 48, CameraChannelValue(c, 2070));
  SetCheck(d, 44, c->ownShutter);
  SetNumber(d, 45, CameraChannelValue(c, 2050));
  ShowFilmFormat(d, c);
  SetNumber(d, 42, c->jitterAmount);
  CameraDialogFillMapList(1100);
  CameraDialogFillTracking(d, c);
  d->InvalidateRect(nullptr);
}

void CameraDialogRefreshItems() {
  if (!Visible()) return;
  CameraDialogFillMapList(1062);
  CameraDialogFillMapList(1068);
}

bool DFWDialogCamera::Notice_IsCurrent(const Element* element) { return IsCameraDialogElement(element); }
void DFWDialogCamera::Notice_MakeCurrent(Element* element) {
  // An element that is not a camera is ignored, and the dialog stays with the one it has.
  if (Camera_Record(element)) CameraDialogAttachElement(element);
}
void DFWDialogCamera::Notice_UpdateTitle() { CameraDialogSetTitle(); }
void DFWDialogCamera::Notice_Refresh() { CameraDialogRebuild(); }
void DFWDialogCamera::Notice_SelectionChanged() { CameraDialogRefreshItems(); }
void DFWDialogCamera::Notice_Update() { CameraDialogRebuild(); }

// Shows values handed in by the caller without a rebuild or an evaluation; the code selects how a,
// b and c are read. Calls for another element or a hidden dialog are dropped.
void CameraDialogShowLiveValue(Element* element, std::int32_t code, double a, double b, double c) {
  DFWDialogCamera* d = TheDialog();
  if (!d || !d->IsVisible() || !element || element != TheShown()) return;
  const double v[3] = {a, b, c};
  auto distance = [](const double* x, const double* y) {
    return std::sqrt((x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) + (x[2] - y[2]) * (x[2] - y[2]));
  };
  double p[3] = {0, 0, 0}, t[3] = {0, 0, 0};
  Element_GetPosition(element, nullptr, p);
  Element_GetRotation(element, nullptr, t);
  switch (code) {
    case 1:
      for (int i = 0; i < 3; ++i) SetNumber(d, 9 + i, v[i]);
      // The new position comes from the arguments and the second point from the element: a
      // position of (0, 0, 10) with the point at (0, 0, 4) shows 6. Code 2 does the reverse.
      SetNumber(d, 26, distance(v, t));
      break;
    case 2:
      for (int i = 0; i < 3; ++i) SetNumber(d, 16 + i, v[i]);
      SetNumber(d, 26, distance(p, v));
      break;
    case 3:
      // In mode 3 all three values are angles; otherwise only a is used, as the roll.
      if (CameraSecondPointMode(element) == 3) {
        for (int i = 0; i < 3; ++i) SetNumber(d, 29 + i, v[i]);
      } else {
        SetNumber(d, 23, a);
        CameraDialogShowRoll(d, a);
      }
      break;
    case 40: {
      const double shown = CameraLensToDisplay(element, a);
      SetNumber(d, 34, shown);
      SetNumber(d, 35, CameraFieldOfView(element, shown));
      break;
    }
    // The order is crossed: a goes to field 48, which a rebuild fills from channel 2070, and b to
    // field 47, filled from 2060.
    case 43:
      SetNumber(d, 48, a);
      SetNumber(d, 47, b);
      break;
    default: break;
  }
}

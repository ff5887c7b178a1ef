#pragma once
// The camera dialog (layout 400): the one modeless window in which the user
// edits one camera, the shown camera.  Made hidden at start-up, refilled
// when another camera is opened in it, only hidden when closed.  Number
// fields act through the window's deferred control notice, the other
// controls at once; every edit goes into the shown camera in one undo step
// and posts the notices the views follow.  The colour buttons and the
// artificial horizon are left out until the framework has them.  The
// tracking page edits the camera's track data without undo.
#include <cstdint>
#include <memory>

#include "animator/dialogs/image_preview_services.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/shell/dialog_notices.h"
#include "animator/shell/tw_dialog.h"

struct Element;
struct Channel;
class FWDrawContext;
class FWView;
class FWWindow;
namespace Atlas {
struct ObjectNode;
}

constexpr std::int32_t kCameraDialogId = 400;
// The name of the selected track point's linked element.
constexpr std::int32_t kCameraLinkedNameItem = 138;

class DFWDialogCamera : public TWDialog, public ElementDialogNotices, public PreviewImageOwner {
 public:
  DFWDialogCamera();

  // The change notices: it shows the camera made current, follows it and
  // refills itself.
  bool Notice_IsCurrent(const Element* element) override;
  void Notice_MakeCurrent(Element* element) override;
  void Notice_UpdateTitle() override;
  void Notice_Refresh() override;
  void Notice_SelectionChanged() override;
  void Notice_Update() override;

  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;
  // The roll dragged on the artificial horizon: live on the camera while
  // it moves, set with undo on release.
  bool DoControlTracking(FWEventHandler* control, FWEvent* phase) override;
  bool DoControlContextClick(FWEventHandler* control) override;
  // Lights the frame round the map list that took the focus, puts out the
  // one that had it.
  void FocusChanged(FWView* view) override;
  // The map lists' focus frames.
  void DrawUserView(FWDrawContext* context, FWView* view) override;

  // The tracking footage's first image, read at idle time by the image
  // preview into item 116 inset by one.
  void DoIdle() override;
  void ImageReady(VideoImage::Vid_Input& input) override;
  bool NextArea(FWWindow*& window, FWRect& out, std::int32_t area, std::int32_t kind) override;
  bool WantsArea(std::int32_t kind, std::int32_t) override;
  void DrawPreview(FWDrawContext* context);
  TWDialogImagePreview* ImagePreview() const { return imagePreview_.get(); }

  // The map-list focus frame that is lit: 61, 67, 99 or 0.
  std::int32_t litFrame = 0;

 private:
  void MakePreview();

  std::unique_ptr<TWDialogImagePreview> imagePreview_;
  void NumberField(std::int32_t item);
  void FilmFormatField(std::int32_t item);
  void FilmPresetChosen(std::int32_t entry);
  void ResolutionPresetChosen(std::int32_t entry);
  void Control(std::int32_t item);
};

// Module operations.  Each does nothing harmful without a shown camera.
// Start-up: false never ends it (a dialog that cannot be made stays none).
bool CreateCameraDialog();
void DestroyCameraDialog();
DFWDialogCamera* CameraDialog();
void OpenCameraDialogFor(Element* camera);
void CloseCameraDialog();
void CameraDialogAttachElement(Element* camera);
void CameraDialogDetachElement();
Element* CameraDialogElement();
// The camera's track points selected elsewhere (the camera window): the
// tracking page's list follows while it shows that camera.
void CameraDialogTrackSelectionChanged(Element* camera);
bool IsCameraDialogElement(const Element* element);
void CameraDialogSetTitle();
void CameraDialogRebuild();
void CameraDialogRefreshItems();
// A value an interactive drag is changing, shown without changing the camera.
void CameraDialogShowLiveValue(Element* element, std::int32_t dragCode, double a, double b, double c);

// The colour buttons and the horizon: made once, filled from the camera,
// and a colour button's notice (false for other items).
void CameraDialogInstallHorizon(FWWindow* dialog);
void CameraDialogShowRoll(FWWindow* dialog, double roll);
void CameraDialogFillColours(FWWindow* dialog, Element* camera);
bool CameraDialogColourControl(FWWindow* dialog, std::int32_t item);
// Ends a roll drag that a closing dialog leaves.
void CameraDialogForgetRollDrag();

// The setting of a dialog item copied from the shown camera to another
// camera, when it differs there (the apply-to-others copy).
void CopyCameraSetting(Element* shown, Element* other, std::int32_t item);

// Map lists: rows (list, focus frame, map type, New, Delete, Replace) of the
// three lists; the lookup answers a column of the first row whose column
// equals the value, 0 for none.
enum CameraListColumn : int { kListId = 0, kListFrame = 1, kListMapType = 2, kListNew = 3, kListDelete = 4,
                              kListReplace = 5 };
std::int32_t CameraDialogListLookup(int column, std::int32_t value, int answer);
// The list a map belongs to: 1062 type 21, 1068 type 22, 1100 any other.
std::int32_t CameraMapListOf(const Atlas::ObjectNode* map);
// Popup 102: the entry of a map's (mode, type), and the pair of an entry.
std::int32_t CameraProjectionEntry(std::int16_t mode, std::int16_t type);
bool CameraProjectionOfEntry(std::int32_t entry, std::int16_t* mode, std::int16_t* type);
// Popup 103: the entry of the camera's map target (0 none, 1 every object,
// 2.. the selection sets; a set that is gone shows 0), and choosing one.
std::int32_t CameraMapTargetEntry(const Element* camera);
void CameraChooseMapTarget(Element* camera, std::int32_t entry);
std::int32_t CameraDialogFocusedMapList();
// The same row, and whether the camera holds a map of that row's list.
std::int32_t CameraDialogFocusedMapListState(bool* holdsMaps);
// Copies the maps selected in the lit list to the clipboard.
void CameraDialogCopyFocusedMaps();
// Brings the list of a map type into view and lights its frame.
void CameraDialogRevealMapList(std::int16_t mapType);
// Refills one map list from the shown camera; list 1100 also refills
// popups 102 and 103.
void CameraDialogFillMapList(std::int32_t list);
// Adds copies of maps (dropped or pasted) to the shown camera in a list; a
// negative list is the one whose frame is lit.
void UpdateCameraDialogField(Atlas::ObjectNode* maps, Channel* channels, std::int32_t list);

// The dialog's own use of the lists: installing them, a list or one of its
// buttons acting, and an entry of popup 102 chosen.
void CameraDialogInstallMapLists(FWWindow* dialog, Element* const* shown);
void CameraDialogMapListControl(std::int32_t item);
void CameraDialogProjectionChosen(std::int32_t entry);

#pragma once
// What the camera dialog's handlers share: channel values at the current
// time, the transform modes, one undo step around an edit, and the notice
// sets the dialog posts.
#include <cstdint>

struct CameraElement;
struct TrackingTarget;
class FWDrawContext;
struct Element;
class FWWindow;

// The tracking page's preview of the footage.
constexpr std::int32_t kCameraPreviewItem = 116;

double CameraChannelValue(Element* camera, std::int32_t id);
// The channel's value set at the current time with undo.
void CameraSetChannelWithUndo(Element* camera, std::int32_t id, double value);
std::uint32_t CameraPositionMode(const Element* camera);
std::uint32_t CameraSecondPointMode(const Element* camera);
bool CameraIsViewElement(const Element* camera);

// Opens an undo step when none is open and closes it again.
class CameraUndoStep {
 public:
  CameraUndoStep();
  ~CameraUndoStep();
  CameraUndoStep(const CameraUndoStep&) = delete;
  CameraUndoStep& operator=(const CameraUndoStep&) = delete;

 private:
  bool opened_ = false;
};

// Set V: codes 1 and 9; set W: set V and 39; set F: the film format's.
void CameraPostSetV();
void CameraPostSetW();
void CameraPostSetF(const CameraElement* camera);

// The tracking page: its list and items shown for the camera, its
// controls and its number fields (false for an item not on the page).
void CameraDialogFillTracking(FWWindow* dialog, const CameraElement* camera);
void CameraDialogFillTrackList(FWWindow* dialog, const CameraElement* camera);
// The list's rows selected as the track points are (a point pressed in the
// camera window), and the selected point's settings.
void CameraDialogFollowTrackSelection(FWWindow* dialog, const CameraElement* camera);
// `doubleClick`: the notice is the second click of a double click.
bool CameraDialogTrackingControl(FWWindow* dialog, Element* camera, std::int32_t item, bool doubleClick);
bool CameraDialogTrackingField(FWWindow* dialog, Element* camera, std::int32_t item);
// The selected point's fixed-point fields or its linked element's button and
// name (none without one selected point); the idle check that follows a link
// made by picking; and the linked element's name in item 138.
void CameraDialogShowPositionSource(FWWindow* dialog, const TrackingTarget* selected);
void CameraDialogTrackingIdle(FWWindow* dialog, const CameraElement* camera);
void CameraDialogDrawLinkedName(FWWindow* dialog, const CameraElement* camera, FWDrawContext* context);

#pragma once
// The interactive 3-D window: three orthographic windows and the camera
// window, which looks through the view element.  Each owns a view set, a
// shading record that draws through the window's engine, a draw interrupt
// and the strip of small controls along its bottom edge.
#include <cstdint>
#include <memory>
#include <optional>

#include "animator/views/shade_rec.h"
#include "base/fw_string.h"
#include "animator/views/tw_window.h"
#include "animator/views/view_set.h"
#include "animator/views/window_draw_interrupts.h"

struct Element;
struct OutputFrame;
class FWView;
class RotoscopePlate;
namespace VideoImage {
class Vid_FileLocator;
}

class TWWindowView : public TWWindow {
 public:
  explicit TWWindowView(std::int32_t kind);
  ~TWWindowView() override;

  bool Resized() override;
  // A drag of the frame or the grow box; a size the display cannot take
  // puts the old one back.
  bool HandleFrameClick(FWEvent* event) override;
  bool PlacementChanged() override;
  bool CanClose() override;
  bool DoMouseLeave() override;
  void Draw(FWEvent* event, FWDrawContext* context) override;
  void DrawFrame(FWDrawContext* context) override;
  void Show() override;
  void Hide() override;
  void DoIdle() override;

  void ResetContent() override;
  void SetDocumentTitle(const FWString& name) override;
  void ResetPlacement(std::int32_t mode) override;
  void EnsureOnScreen() override { ResetPlacementWhenOffScreen(); }
  bool PrepareDisplay() override;
  void RescaleToScreen(std::uint32_t saved) override { RescaleWindowToScreen(saved); }
  void NotifyViewChanged() override;
  void LayoutControls() override;
  FWRect GetViewArea() const override;
  FWRect GetDrawArea() const override;
  // Hover help of strip controls 1 to 10.
  bool GetControlHelp(FWPoint point, FWString& text) override;

  void GetView(std::int32_t n, ViewRecord* record) const { viewSet_->GetView(n, record); }
  std::int32_t GetCurrentViewIndex() const { return viewSet_->GetCurrentIndex(); }
  std::int32_t GetCurrentViewKind() const { return viewSet_->Current().kind; }
  void SetViewKind(std::int32_t n);
  void SetShadingMode(std::int32_t mode);
  void SetViewOption(int bit, bool on);
  void SetEngineKind(std::int32_t kind);
  void ResetFromPreferences();
  // The camera window: the image frame fitted into the view area and the
  // current view scaled and centred to the element's lens and offsets.
  void FitCameraImage();
  // The camera window's rotoscope plate and its jog control (11), which is
  // shown while the plate holds footage of several frames.
  void ClearRotoscopeJog();
  bool LoadRotoscope(const VideoImage::Vid_FileLocator& source, const Element* element, std::int32_t mode);
  void LoadRotoscopeFor(Element* camera);
  void SetRotoscopeJog(std::int32_t value);
  void RefreshRotoscope(bool force);
  // After a change of time or camera: true when the plate was loaded again.
  bool UpdateRotoscope();
  // A new lens of the camera a view-drawn plate is drawn for (none: read
  // it): true when the plate is drawn again.
  bool RotoscopeLensChanged(std::optional<double> value = std::nullopt);
  void RotoscopeTimeChanged(std::int32_t reason);
  bool DrawRotoscope();
  void PlaceRotoscope();
  std::int32_t GetRotoscopeFrame() const;
  bool RotoscopeHasPicture() const;
  // A change of an element or record: when the plate shows it (the light
  // looked through, the camera's background map or match-move record) the
  // plate and the jog take the current frame again and the window redraws.
  bool RotoscopeElementChanged(const void* element);
  // The preview frame being drawn in the window, null after it.
  void SetRotoscopePreviewFrame(const OutputFrame* frame);
  const RotoscopePlate* GetRotoscope() const { return rotoscope_.get(); }
  // The jog steps the plate while it is dragged; the preview's slider
  // draws its frames.
  bool DoControlTracking(FWEventHandler* control, FWEvent* phase) override;
  void InvalidateView();
  void InvalidateViewB();
  void SetRulersShown(bool on);
  bool RulersShown() const { return rulersShown_; }
  void UpdateRulers();
  void ShowCoordinates(const double point[3]);
  void SetViewOptions(std::int32_t word) { viewOptions_ = word; }
  std::int32_t GetViewOptions() const { return viewOptions_; }

  // Input: presses and keys; both answer false so that the event goes on
  // along the handler chain.
  bool DoMouseDown(FWEvent* event) override;
  bool DoKeyDown(FWEvent* event) override;
  // The strip's zoom control; the window's own handling follows.
  bool HandleControlHit(FWEventHandler* control, FWEvent* event) override;
  // Alt fits (with Control the selection, with Shift a menu of fits and
  // centrings); a drag zooms; a click zooms in, with Shift out.
  bool ZoomButtonClick(FWView* control, FWEvent* event);
  // Alt: the blurred frame after its settings dialog; a context click
  // first opens the preview settings; then a preview of the output frames
  // (from the current one with Control).  True when something was shown.
  bool PreviewButtonClick(FWEvent* event);
  // The draw area resized to the dialog's width and height; false when
  // cancelled or when the window cannot show that size (the old one stays).
  bool SetViewSizeByDialog();
  // The direction menu at the control; true when the index changed.
  bool ProjectionButtonClick(FWView* control);
  // A context click draws the shaded picture once; a click opens the
  // shading menu.
  void ShadeModeClick(FWView* control, FWEvent* event);
  // In the content: with a modifier or Space a press, else the contextual
  // menu of the element under the point or of the view (true).  On the
  // frame: the direction menu, or the camera window's effectors (false).
  bool DoContextClick(FWEvent* event) override;

  // Navigation.  Drags answer false when the button was released before the
  // mouse moved.
  bool DoPan(FWPoint start);
  bool DoZoomDrag(FWPoint start);
  bool ZoomRectAt(FWPoint point, bool out);
  // -1 zooms out, +1 in, 0 fits the current record (all six with Shift).
  void ZoomCentre(FWEvent* event, std::int32_t direction);
  bool ZoomToDraggedRect(FWPoint start);
  void ZoomToRect(bool all, const FWRect& rect);
  // The scale of the current record (all six with `all`) times the factor,
  // about each record's centre.
  void ZoomViews(bool all, double factor);
  // The scale times the factor, the point kept where it is in the window.
  void ZoomAtPoint(const double point[3], double factor);
  // Index 0 the current record, 1-6 that one, -1 all six; without a box the
  // limit box.  The camera window fits its image.
  void FrameBox(std::int32_t index, const double* min, const double* max);
  void CentreOnBox(const double* min, const double* max);
  void SetViewLimits(const double min[3], const double max[3]);
  void FitBoxAnimated(FWEvent* event, const double* min, const double* max);
  void CentreOnBoxAnimated(const double* min, const double* max);
  void FitViews(std::int32_t index) { FrameBox(index, nullptr, nullptr); }
  // One poll of an element drag: after a step that changed the scene the
  // whole frame is drawn at once; otherwise the loop waits a tick.
  void RedrawDuringDrag(bool moved);

  // Previews.  StartPreview plays one as the preview settings say;
  // RunPreview plays the output frames in the window until a key, a press
  // or a stop ends it.  EndPreview does nothing without a preview here.
  bool StartPreview(bool fromCurrent, std::int32_t value);
  // The preview control's and the Render menu's preview: a single frame to
  // render gets the note instead; false then.
  bool PlayPreview(bool fromCurrent);
  bool RunPreview(std::int32_t settingA, std::int32_t settingB, std::int16_t mode);
  bool RunPreviewFrom(std::int32_t settingA, std::int32_t settingB, std::int16_t mode, std::int32_t frame);
  // A preview of the output frames into an image sequence (fileKind 1) or a
  // movie (3) chosen in a save dialog; false when cancelled or refused.
  bool MakePreviewFile(std::int32_t settingA, std::int32_t settingB, std::int16_t mode, std::int32_t fileKind);
  bool PreviewRunsHere() const;
  // The strip during an interactive preview: the normal controls hidden and
  // the preview's buttons (10001-10005) and frame slider (10000) shown, and
  // back.
  void EnterPreviewMode(std::int32_t first, std::int32_t last);
  void LeavePreviewMode();
  void EnablePreviewControls(bool on);
  // A hit on a preview control; false for any other control.
  bool PreviewControlHit(std::int32_t id);
  // Dragging the preview's frame slider draws the frames it passes; false
  // for any other control.
  bool PreviewSliderTracking(FWEventHandler* control, FWEvent* phaseWord);
  // The current frame blurred as the pre-blur settings say, shown until a
  // press.
  bool ShowMotionBlurFrame();
  void StopPreview();
  void EndPreview();

  ViewSet& GetViewSet() { return *viewSet_; }
  const ViewSet& GetViewSet() const { return *viewSet_; }
  WShadeRec& GetShadeRec() { return *shadeRec_; }
  TWWindowDrawInterrupt& GetDrawInterrupt() { return *drawInterrupt_; }
  FWView* FindControl(std::int32_t id);

 private:
  void AddStripControl(std::int32_t id);
  void InvalidateControl(std::int32_t id);
  void FitViewsToArea();
  void RelayoutAfterResize();
  void CheckSizeAfterResize();
  void SetImageLayers();
  void EraseDrawArea(FWDrawContext* context);
  // The strip's background, the frames around the readouts and the
  // strip's controls.
  void DrawStrip(FWDrawContext* context);
  // A readout's new text, shown at the next paint with its frame.
  void SetReadout(std::int32_t id, const FWString& text);
  bool IsOrthographic() const { return GetKind() >= 1 && GetKind() <= 3; }
  // One step of the progressive redraw of a drag; `moved` with the record
  // just changed.
  void DragRedrawStep(bool moved);
  void AfterDrag();
  void ViewChangedByDrag();
  FWRect InnerZoomRect() const;
  bool PressInOrthographicWindow(FWEvent* event, FWPoint where);
  bool PressInCameraWindow(FWEvent* event, FWPoint where);
  // The view element's lens drag (kind 43) with the rotoscope held, its
  // lens taken after.
  bool DragLensHoldingRotoscope(FWPoint where);
  RotoscopePlate& Rotoscope();
  bool PressWithTool(FWEvent* event, FWPoint where);
  bool PressSelect(FWEvent* event, FWPoint where);
  // The element under the point and its part code; false for none.
  bool PickAt(FWPoint where, bool shift, Element** element, std::int16_t* code);
  // The direction index shown, with the title, rulers and view after it.
  void ShowViewIndex(std::int32_t index);

  std::unique_ptr<ViewSet> viewSet_;
  std::unique_ptr<TWWindowDrawInterrupt> drawInterrupt_;
  std::unique_ptr<WShadeRec> shadeRec_;
  bool rulersShown_ = false;
  std::int32_t viewOptions_ = -1;
  bool inFrameClick_ = false;
  bool jogShownBeforePreview_ = false;
  std::unique_ptr<RotoscopePlate> rotoscope_;
};

// The projection control's value for a view index.
std::int32_t ProjectionValueForIndex(std::int32_t index);

TWWindowView* FindTWWindowViewByKind(std::int32_t kind);
TWWindowView* GetFrontTWWindowView();

// The rulers preference the orthographic windows start from.
bool& ViewRulersPreference();

constexpr std::int32_t kChangeRedrawView = 1;
constexpr std::uint32_t kChangeRedrawMask = 0x7fffff00;

// Start-up: the four view windows, kinds 1, 2, 3 and 4 in that order.
// False when one could not be made.
bool CreateViewWindows();
// A fresh project: every program window to its standard place, and the
// view windows shown with the project's name in their titles.
void ShowViewWindowsForNewProject();
// After an opened project's read: the windows keep the places its records
// gave (brought onto a screen of another size); windows without a record
// are placed, and views shown, as a new project's.
void ShowViewWindowsForOpenedProject(bool geometryDiffers);
// The box (minimum x, y, z, then maximum) that the top and front windows
// (kinds 1 and 2) show together: each adds the axes its view plane shows.
// False while the two do not give every axis a finite range.
bool ViewWindows_VisibleExtents(double box[6]);
// A closed project: every program window hidden, emptied and back in its
// standard place.
void HideViewWindowsForClosedProject();
// The end of the program: the view windows and the engines they left go.
void DestroyViewWindows();
// The name the view windows' titles carry: the open project's file name,
// else the name a new project is offered.
FWDynamicString ViewWindowDocumentName();
void UpdateViewWindowTitles();

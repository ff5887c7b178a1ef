#pragma once
// The lighting stage dialog (layout 417): the one modeless window in which
// the user edits one stage, the dialog's stage.  Made hidden at start-up,
// refilled when another stage is opened in it, only hidden when closed.
// Number fields act through the window's deferred control notice, the other
// controls at once; every edit goes into the dialog's stage in one undo step
// and posts the notices the views follow.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/dialogs/image_preview_services.h"
#include "animator/shell/dialog_notices.h"
#include "animator/shell/tw_dialog.h"
#include "animator/views/crop_tracker.h"

struct Element;
struct StageElement;

constexpr std::int32_t kLightingStageDialogId = 417;

class DFWDialogLightingStage : public TWDialog, public ElementDialogNotices, public PreviewImageOwner {
 public:
  DFWDialogLightingStage();
  ~DFWDialogLightingStage() override = default;

  bool Notice_IsCurrent(const Element* element) override;
  void Notice_MakeCurrent(Element* element) override;
  void Notice_UpdateTitle() override;
  void Notice_Refresh() override;
  void Notice_Update() override;

  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;
  // Slider 90 while it moves: field 47 shows its value; the release stores it.
  bool DoControlTracking(FWEventHandler* control, FWEvent* phase) override;
  // The clicked item's setting copied to the stages (item 10: any element)
  // the user picks, in one undo step.
  bool DoControlContextClick(FWEventHandler* control) override;
  // The image frame is the stage's image rectangle fitted into item 73
  // (aspect kept, centred), the crop frame its crop there; both empty
  // without an image.
  void LayOutPreview(StageElement* s);
  const FWRect& ImageFrame() const { return imageFrame_; }
  const FWRect& CropFrame() const { return cropFrame_; }
  void DrawPreview(FWDrawContext* context);
  // Item 73 draws the image (through the image preview) and the crop
  // frame; a press there comes here.  With an image: a double click
  // opens it in an image window; a single
  // click drags the crop frame inside the image frame and stores the crop
  // it gives.  False without an image or outside the preview.
  bool PreviewClick(FWPoint where, bool doubleClick, bool control, bool shift);
  // While item 73 shows a stage's image with a crop, the crop tracker's idle
  // work sets the cursor over its edges; then the image preview's runs.
  void DoIdle() override;
  // The image preview draws into item 73 inset by one pixel (selectors 0
  // and 0 only).
  void ImageReady(VideoImage::Vid_Input& input) override;
  bool NextArea(FWWindow*& window, FWRect& out, std::int32_t area, std::int32_t kind) override;
  bool WantsArea(std::int32_t kind, std::int32_t) override { return kind == 0; }
  TWDialogImagePreview* ImagePreview() const { return imagePreview_.get(); }

 private:
  void TransformField(StageElement* s, std::int32_t item);
  void ShapeField(StageElement* s, std::int32_t item);
  void ShadowField(StageElement* s, std::int32_t item);
  void ImageField(StageElement* s, std::int32_t item);
  bool FlagControl(StageElement* s, std::int32_t item);
  void ShadowControl(StageElement* s, std::int32_t item);
  void ObjectListControl(StageElement* s, std::int32_t item);

  CropTracker cropTracker_;
  // None when no image preview is installed or it could not be made.
  std::unique_ptr<TWDialogImagePreview> imagePreview_;
  VideoImage::Vid_FileLocator previewFile_;  // what it was last given
  FWRect imageFrame_;
  FWRect cropFrame_;
};

// Module operations.  Each does nothing harmful without a dialog or a stage.
// Start-up: false never ends it (a dialog that cannot be made stays none).
bool CreateLightingStageDialog();
void DestroyLightingStageDialog();
DFWDialogLightingStage* LightingStageDialog();
void OpenLightingStageDialogFor(Element* stage);
void CloseLightingStageDialog();
void LightingStageDialogRebuild();
void LightingStageDialogSetTitle();
void LightingStageDialogSetElement(Element* stage);
void LightingStageDialogClearElement();
Element* LightingStageDialogElement();
bool IsLightingStageDialogElement(const Element* element);
// A value an interactive drag is changing, drawn without changing the stage:
// 1 position, 3 rotation, 4 scale (three values each).
void LightingStageDialogShowLiveValue(Element* element, std::int32_t kind, const double* value);
// Items 46, 47, 48 and 90 follow the shadows and the scene's global
// illumination switch.
void LightingStageDialogRefreshSoftShadowItems();

// The setting of a dialog item copied from the dialog's stage to another
// element, when it differs there; items without a copy rule copy nothing.
void CopyLightingStageSetting(Element* source, Element* target, std::int32_t item);

// The pieces the handlers share.
void LightingStageDialogFill(DFWDialogLightingStage* d, StageElement* s);
void LightingStageDialogFillShadows(DFWDialogLightingStage* d, StageElement* s);
void LightingStageDialogFillImage(DFWDialogLightingStage* d, StageElement* s);
// Item 73 draws and takes presses through the dialog.
void LightingStageDialogInstallPreview(DFWDialogLightingStage* d);
// List 1001: a row per selection set of the object list, its id the entry's
// position, checked when bit 0 of the entry's value is set.
void LightingStageDialogFillObjectList(DFWDialogLightingStage* d, StageElement* s);

// The stage's own fields as undo records keep them: the dialog's field code
// with the old bytes.  Restoring the type or the count builds the light set
// of the restored value; false for a code or width that is not the stage's.
void LightingStageRecordField(Element* stage, std::int32_t field);
bool LightingStageRestoreField(Element* stage, std::int32_t field, const std::vector<std::uint8_t>& bytes);

#pragma once
// The link dialog (layout 403): how one element hangs on its parent (link
// mode and flags, rotation order, link offset and rotation with their
// presets, pivot offset), its joint (type with the lock-mask editor, limits
// from the current pose, stiffness, viscosity) and its rigid-body
// properties, with a 3-D preview whose axis gizmo moves and turns the link
// point.  Modeless, made hidden at start-up; every edit is one undo step; a
// context click copies one setting to the other elements the keys choose.
#include <cstdint>
#include <memory>

#include "animator/rigging/commands/element_dialog_base.h"

class DialogDrawEngine3D;
class DialogResizeTable;
class Gnome;
struct Element;

class DFWDialogLink : public RiggingElementDialog {
 public:
  enum Item : std::int32_t {
    kRotationOrder = 3,
    kLinkMode = 4,
    kJointType = 5,
    kJointPicture = 6,
    kPreviewArea = 7,
    kOffsetPreset = 10,
    kRotationPreset = 11,
    kLinkOffsetX = 13,
    kLinkRotationX = 17,
    kPivotOffsetX = 21,
    kModePages = 25,
    kRotationMinX = 41,
    kRotationLimitsOn = 47,
    kRotationMaxX = 49,
    kCentreX = 56,
    kStiffnessX = 63,
    kStiffnessOn = 66,
    kViscosityX = 68,
    kViscosityOn = 71,
    kPositionMinX = 74,
    kPositionMaxX = 81,
    kPositionLimitsOn = 87,
    kPhysicsGroup = 89,
    kBodyKind = 90,
    kFriction = 91,
    kDensity = 92,
    kExclusion = 93,
    kMargin = 94,
    kRebuildShape = 95,
    kStartAsleep = 96,
    kRestitution = 97,
    kDamping = 98,
    kProjectionButton = 1099,
    kFilterButton = 1100,
    kViewDragButton = 1101,
  };
  DFWDialogLink();
  ~DFWDialogLink() override;

  void Fill() override;
  // Binds the element: the preview shows it, the gizmo is sized to it.
  void Bind(Element* element);
  void MakeGizmo();
  void ReframePreview();
  // A drag's values into the link fields (see LinkDragShow).
  void DragUpdate(std::int32_t what, const double* values);
  // A press in the preview at the dialog point.
  void PreviewClick(FWPoint at);

  DialogDrawEngine3D* Preview() const { return preview_.get(); }
  Gnome* Gizmo() const { return gizmo_.get(); }

  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;
  bool DoControlContextClick(FWEventHandler* control) override;
  bool DoWindowKey(FWEvent* event) override;
  void DrawUserView(FWDrawContext* context, FWView* view) override;
  bool Resized() override;
  bool GetToolTip(FWPoint point, FWString& tip) override;
  void Notice_RedrawPreview() override;

 private:
  void FillLinkFields();
  void FillJointFields();
  void FillPhysics();
  void FillExclusionPopup();
  void UpdatePhysicsState();
  void ShowFlagBoxes();
  bool EditLinkField(std::int32_t item);
  bool EditJointField(std::int32_t item);
  bool EditPhysicsField(std::int32_t item);
  void ChooseJointType();
  void LimitButton(std::int32_t item);
  void ProjectionButton(FWView* button);

  std::unique_ptr<DialogDrawEngine3D> preview_;
  std::unique_ptr<Gnome> gizmo_;
  std::unique_ptr<DialogResizeTable> resize_;
  std::int32_t jointEntry_ = 0;
};

bool LinkDialogCreate();
void LinkDialogDestroy();
DFWDialogLink* LinkDialog();
void LinkDialogShow(Element* element);
void LinkDialogSetElement(Element* element);
void LinkDialogClose();
void LinkDialogForgetElement();
bool LinkDialogHasElement(const Element* element);
Element* LinkDialogElement();
void LinkDialogRefresh();
void LinkDialogReframePreview();
void LinkDialogUpdateTitle();
void LinkDialogDragUpdate(std::int32_t what, const double* values);
// The editor slot the program's editor door opens the dialog by.
void LinkDialog_Install();

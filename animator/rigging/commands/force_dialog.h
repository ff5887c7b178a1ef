#pragma once
// The force dialog (layout 422): the force's transform, its type and the
// settings of each type, its sets, strength, speed limit, drags, noise,
// falloff and region, and the reference mass and area picked from a rigid
// body in a view.  Modeless, made hidden at start-up; every edit is one undo
// step.
#include <cstdint>

#include "animator/rigging/commands/element_dialog_base.h"

struct Element;

class DFWDialogForce : public RiggingElementDialog {
 public:
  enum Item : std::int32_t {
    kPositionX = 6,
    kPositionMode = 9,
    kScaleX = 11,
    kUniformScale = 14,
    kRotationX = 16,
    kFalloff = 20,
    kUseRegion = 21,
    kAffectedSet = 23,
    kReferenceMass = 24,
    kPickReference = 25,
    kUseReferenceMass = 26,
    kLimitSpeed = 27,
    kMaximumSpeed = 28,
    kStrength = 29,
    kTypeShown = 31,
    kDirectionalAxis = 33,
    kReferenceArea = 34,
    kSampleSurface = 35,
    kOcclusion = 36,
    kSamples = 37,
    kPointMode = 39,
    kPointAxis = 40,
    kAttractTarget = 42,
    kTargetSet = 43,
    kKeepFactor = 44,
    kTargetShown = 45,
    kUseWeightMap = 47,
    kContactMode = 49,
    kAngularDrag = 53,
    kLinearDrag = 54,
    kForceType = 56,
    kNoiseSize = 58,
    kNoiseAmplitude = 59,
    kNoiseKind = 60,
    kNoiseSpeed = 61,
    kSerial = 62,
  };
  DFWDialogForce();

  void Fill() override;
  // Shows a running view drag's values in the transform fields.
  void ShowDragValues(std::int32_t code, const double* values);
  // The picked body's mass and area: stored, shown, and the setting that
  // asked for them turned on.
  void SetReference(float mass, float area);
  // The item that started the reference pick, 0 when none waits.
  std::int32_t PendingPick() const { return pending_; }

  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;
  // The setting items clicked with the context modifier apply the shown
  // force's setting to the other forces the held keys choose, in one step.
  bool DoControlContextClick(FWEventHandler* control) override;

 private:
  void UpdateEnabling();
  void ShowReference();
  void StartPick(std::int32_t item);
  bool EditChannel(std::int32_t item);
  bool EditSetting(std::int32_t item);
  void SetContactMode(bool on);

  std::int32_t pending_ = 0;
};

// Copies the setting behind the dialog item from one force to another,
// recorded for undo; nothing when the other already has it.
void ForceDialogApplyToOther(Element* shown, Element* other, std::int32_t item);

bool ForceDialogCreate();
void ForceDialogFree();
DFWDialogForce* ForceDialog();
void ForceDialogShow(Element* element);
void ForceDialogRefresh();
void ForceDialogClose();
bool ForceDialogHasElement(const Element* element);
Element* ForceDialogElement();
void ForceDialogSetElement(Element* element);
void ForceDialogDragPoint(Element* element, std::int32_t code, const double* values);
// The reference pick's result, for the dialog's force.
void ForceDialogReferencePicked(float mass, float area);
// The editor slot the program's editor door opens the dialog by.
void ForceDialog_Install();

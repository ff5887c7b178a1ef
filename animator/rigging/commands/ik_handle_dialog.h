#pragma once
// The IK handle dialog (layout 415): the handle's position, rotation and
// scale, its solver and goals, twist and pole vector, the views' display
// bits and the chain's elements (list 1030, end effector first).
// Modeless, made hidden at start-up; every edit is one undo step.
#include <cstdint>

#include "animator/rigging/commands/element_dialog_base.h"

struct Element;
class ListBox;

class DFWDialogIKHandle : public RiggingElementDialog {
 public:
  enum Item : std::int32_t {
    kPositionX = 6,
    kPositionMode = 9,
    kScaleX = 11,
    kUniformScale = 14,
    kRotationX = 16,
    kSolver = 20,
    kPositionGoal = 21,
    kOrientationGoal = 22,
    kTwist = 23,
    kPoleX = 25,
    kCapturePose = 28,
    kSolveEnabled = 31,
    kShowTwist = 32,
    kShowPole = 33,
    kChain = 1030,
  };
  DFWDialogIKHandle();

  ListBox* Chain() const;

  void Fill() override;
  void FillChainList();
  void UpdateEditable();
  // Shows a running view drag's values in the fields (drag codes 1 to 61).
  void ShowDragValues(std::int32_t code, const double* values);

  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;
  // The solver, goal, pose, solve and display items clicked with the context
  // modifier apply the shown handle's setting to the other handles the held
  // keys choose, in one undo step.
  bool DoControlContextClick(FWEventHandler* control) override;

 private:
  void ShownPosition(double out[3]);
  void EditTransform(std::int32_t item, double value);
  void EditPole(std::int32_t item, double value);
  void SetOptionBit(std::uint32_t bit, bool on);
};

// Copies the setting of the dialog item from one handle to another (items
// 20-22, 28, 31-33); nothing when the destination already has it.
void IKHandleCopySettingTo(Element* source, Element* destination, std::int32_t item);

bool IKHandleDialogCreate();
void IKHandleDialogDestroy();
DFWDialogIKHandle* IKHandleDialog();
void IKHandleDialogShow(Element* element);
void IKHandleDialogClose();
bool IKHandleDialogHasElement(const Element* element);
Element* IKHandleDialogElement();
// Refills the chain list while the dialog is up with an element.
void IKHandleDialogRefreshIfOpen();
void IKHandleDialogDragPoint(Element* element, std::int32_t code, const double* values);
// The editor slot the program's editor door opens the dialog by.
void IKHandleDialog_Install();

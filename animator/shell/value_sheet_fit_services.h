#pragma once
// The layout window's curve fitting, deletion of the selected frame keys and
// the temporary marks behind the selected cells, as the Animation menu and
// element-wide commands run them, and the question of a fit's frames.  The
// layout and the small dialogs install them; while nothing is installed the
// commands that need them are disabled.
#include <cstdint>

#include "base/service_slot.h"

struct Element;
struct LayoutPane;

class ValueSheetFitServices {
 public:
  virtual ~ValueSheetFitServices() = default;
  // The third visible pane of the layout window's model, null without one.
  virtual LayoutPane* Layout_ThirdPane() = 0;
  // The selected frames of the third pane, else the project's frames.
  virtual void Layout_GetFrameRange(std::int32_t* first, std::int32_t* last) = 0;
  // Fits the scalar channels behind the selected rows over the frames (either
  // order); true when a row was handled.  Runs inside the caller's undo step.
  virtual bool ValueSheet_CurveFit(LayoutPane* pane, std::int32_t firstFrame, std::int32_t lastFrame,
                                   double tolerance) = 0;
  // Every scalar channel of the element; a first frame after the last fits
  // nothing.
  virtual void Element_CurveFitChannels(Element* element, std::int32_t firstFrame, std::int32_t lastFrame,
                                        double tolerance) = 0;
  // The frame keys of every selected cell, inside the selection rectangle or
  // not; true when a row had selected cells.
  virtual bool ValueSheet_DeleteSelectedKeys(LayoutPane* pane) = 0;
  // The pane is a value sheet with a selected cell, in its rectangle or not.
  virtual bool ValueSheet_HasSelectedCells(LayoutPane* pane) = 0;
  // Marks (or clears) the keys (bit 15) or the channels (bit 31) behind the
  // selected cells, when the third pane is sheet A or B.
  virtual void Layout_MarkSelectedKeys(bool on) = 0;
  virtual void Layout_MarkSelectedChannels(bool on) = 0;
};

using ValueSheetFits = ServiceSlot<ValueSheetFitServices>;

class CurveFitDialogServices {
 public:
  virtual ~CurveFitDialogServices() = default;
  // True on OK with the frames and tolerance typed; Cancel leaves them.
  virtual bool AskForCurveFit(std::int32_t& first, std::int32_t& last, double& tolerance) = 0;
};

using CurveFitDialog = ServiceSlot<CurveFitDialogServices>;

// The key or channel marks behind the selected cells for the scope of an
// element command: set on entry, cleared on every way out, since bit 31 is
// also the time bar's visited mark.
class SelectedCellMarksScope {
 public:
  explicit SelectedCellMarksScope(bool channels) : fits_(ValueSheetFits::Get()), channels_(channels) { Mark(true); }
  ~SelectedCellMarksScope() { Mark(false); }
  SelectedCellMarksScope(const SelectedCellMarksScope&) = delete;
  SelectedCellMarksScope& operator=(const SelectedCellMarksScope&) = delete;

 private:
  void Mark(bool on) {
    if (!fits_) return;
    if (channels_) fits_->Layout_MarkSelectedChannels(on);
    else fits_->Layout_MarkSelectedKeys(on);
  }
  ValueSheetFitServices* fits_;
  bool channels_;
};

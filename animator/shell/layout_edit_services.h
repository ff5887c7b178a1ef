#pragma once
// The layout window as the Edit menu's commands reach it: the window, its
// in-place text field's undo and the copy and paste of its selected values.
#include "base/service_slot.h"

class FWWindow;

class LayoutEditServices {
 public:
  virtual ~LayoutEditServices() = default;
  // The layout window; null before it was made.
  virtual FWWindow* LayoutEdit_Window() = 0;
  // The in-place text field holds what the user typed: it takes the undo
  // key and the text commands ahead of the selected values.  A field that
  // only shows the anchor cell's value does not.
  virtual bool LayoutEdit_TextInUse() = 0;
  virtual void LayoutEdit_TextUndo() = 0;
  // After an undo of the scene: a field that only shows the anchor cell's
  // value shows it anew, so that a Return does not write the old one back.
  virtual void LayoutEdit_ShowCurrentValue() = 0;
  // A block of the value sheet is selected; the copy puts it on the
  // clipboard (false when nothing went on).
  virtual bool LayoutEdit_CanCopyValues() = 0;
  virtual bool LayoutEdit_CopyValues() = 0;
  // The system clipboard's values into the selected block (false when
  // nothing was written).
  virtual bool LayoutEdit_PasteValues() = 0;
};

using LayoutEdit = ServiceSlot<LayoutEditServices>;

#pragma once
// The base of every modeless dialog of the program: a fixed dialog id, the
// initial bounds (a minimum size, a place to go back to, the rescue from
// off-screen places), a close box that only hides, a double-click test and
// a preview rectangle; free functions find a dialog by id or apply one
// operation to all.  DialogResizeTable keeps anchored controls in place as a
// resizable dialog changes size.
#include <cstdint>
#include <vector>

#include "base/fw_rect.h"
#include "base/fw_string.h"
#include "framework/dialogs.h"

class FWView;

class TWDialog : public FWModelessDialog {
 public:
  TWDialog(std::int32_t dialogId, std::int32_t windowKind);

  std::int32_t DialogId() const { return dialogId_; }
  std::int32_t WindowKind() const { return windowKind_; }
  // Makes the window with the view tree of the layout that has the dialog's
  // id; false when there is none.
  bool CreateFromLayout();

  // A close request hides the dialog and keeps it.
  bool CanClose() override;
  // Never smaller than the saved size.
  void SetSize(std::int32_t width, std::int32_t height);

  virtual void Relayout() {}
  virtual void CheckPosition();
  virtual void RestoreBounds();
  virtual void SetPreviewFlag(std::int32_t) {}
  virtual void SetPreviewMode(std::int32_t) {}
  virtual void SetPreviewAction(std::int32_t) {}
  virtual bool GetToolTip(FWPoint, FWString&) { return false; }

  // Records the client size and frame position; every dialog calls it at
  // the end of its construction.
  void SaveBounds();
  bool SizeDiffers(std::int32_t width, std::int32_t height) const;
  bool PositionDiffers(std::int32_t h, std::int32_t v) const;
  void BringToFront();
  // True when the last click that was not a double click is less than the
  // double-click time ago; a double click leaves that time as it was.
  bool IsDoubleClick();
  void SetPreviewRect(const FWRect& rect);
  bool PreviewRectContains(FWPoint point) const;

 private:
  std::int32_t dialogId_;
  std::int32_t windowKind_;
  std::int32_t lastClickTicks_ = 0;
  std::int32_t savedWidth_ = 0;
  std::int32_t savedHeight_ = 0;
  std::int32_t savedH_ = 0;
  std::int32_t savedV_ = 0;
  bool previewRectSet_ = false;
  FWRect previewRect_;
};

TWDialog* TWDialog_Find(std::int32_t dialogId);
bool TWDialog_IsOpen(std::int32_t dialogId);
void TWDialog_RestoreAllBounds();
void TWDialog_CheckAllPositions();
void TWDialog_SetAllPreviewFlag(std::int32_t flag);
void TWDialog_SetAllPreviewMode(std::int32_t mode);
void TWDialog_SetAllPreviewAction(std::int32_t value);

enum ResizeMode : std::int32_t { kResizeStretch = 0, kResizeMove = 1 };
enum ResizeAxes : std::int32_t { kResizeHorizontal = 1, kResizeVertical = 2 };

class DialogResizeTable;

// One anchored control: where it was and its distances to the right and
// bottom edges of the table's reference rectangle, as it was anchored.
class DialogResizeEntry {
 public:
  DialogResizeEntry(const DialogResizeTable& table, FWView* control, std::int32_t mode, std::int32_t axes);
  // Mode 0 stretches the right (bottom) edge, mode 1 moves the control with
  // its size kept, along the axes chosen; any other mode, or no axis, puts
  // the control back where it was anchored.
  void Apply(const FWRect& content) const;

 private:
  FWView* control_;
  FWRect rectangle_;
  std::int32_t mode_;
  std::int32_t axes_;
  std::int32_t rightToRight_;
  std::int32_t bottomToBottom_;
  std::int32_t rightToLeft_;
  std::int32_t bottomToTop_;
};

class DialogResizeTable {
 public:
  explicit DialogResizeTable(TWDialog* owner);
  // Anchors the control with that id; an id without a control is ignored.
  void AddControl(std::int32_t controlId, std::int32_t mode, std::int32_t axes);
  // Anchors a control the caller holds.
  void AddView(FWView* view, std::int32_t mode, std::int32_t axes);
  // Places every anchored control for the new content rectangle, always
  // from where it was anchored.
  void Apply(const FWRect& content);
  const FWRect& Reference() const { return reference_; }

 private:
  FWRect reference_;
  TWDialog* owner_;
  std::vector<DialogResizeEntry> entries_;
};

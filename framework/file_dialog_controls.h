#pragma once
// Controls a program adds to its open dialog: check boxes, popup menus and
// an image preview, placed in a panel beside the dialog's own controls.
// Each keeps its value while no dialog shows it; the handler collects them
// and hears of the dialog's changes.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/fw_rect.h"
#include "base/fw_string.h"

class FD_Control;
class FWView;
class FWWindow;
class ImageBuffer;

class FD_ControlHandler {
 public:
  virtual ~FD_ControlHandler() = default;
  // The handler does not own its controls.
  void AddControl(FD_Control* control) { controls_.push_back(control); }
  const std::deque<FD_Control*>& Controls() const { return controls_; }

  virtual void ControlChanged(FD_Control* control) { (void)control; }
  // True ends the dialog as cancelled.
  virtual bool FilterChanged(std::int32_t index) {
    (void)index;
    return false;
  }
  virtual void SelectionChanged(const std::vector<Atlas::FS_Locator>& selection) { (void)selection; }
  virtual void FolderChanged(const Atlas::FS_Locator& folder) { (void)folder; }

 private:
  std::deque<FD_Control*> controls_;
};

// Where a labelled control goes in its rectangle: the label as wide as its
// text, the control 5 units after it and that much narrower.
struct FD_LabelledPlace {
  FWRect label;
  FWRect control;
};
FD_LabelledPlace FD_PlaceLabelled(const FWRect& rect, std::int16_t labelWidth, std::int16_t labelDrop);

class FD_Control {
 public:
  FD_Control(std::int32_t tag, const FWRect& rect) : tag_(tag), rect_(rect) {}
  virtual ~FD_Control() = default;
  std::int32_t GetTag() const { return tag_; }
  const FWRect& GetRect() const { return rect_; }
  // The 16-bit id of the control's view, from one program-wide counter; -1
  // until placed in a dialog.
  std::int32_t GetId() const { return id_; }
  bool IsAttached() const { return view_ != nullptr; }
  FWView* GetView() const { return view_; }

  // The dialog's side.  Place makes the control's views in the panel (the
  // rectangle offset by `origin`) and shows the value; ReadBack takes the
  // user's change and answers whether the value changed; Detach forgets the
  // views (the dialog deletes them).
  virtual void Place(FWWindow* window, FWView* parent, FWPoint origin) = 0;
  virtual bool ReadBack() { return false; }
  virtual void Detach() { view_ = nullptr; }

 protected:
  std::int32_t NextId();
  void Attach(FWView* view) { view_ = view; }

 private:
  std::int32_t tag_;
  FWRect rect_;
  std::int32_t id_ = -1;
  FWView* view_ = nullptr;
};

class FD_CheckBox : public FD_Control {
 public:
  FD_CheckBox(std::int32_t tag, const FWRect& rect, const char* label);
  void SetChecked(bool checked);
  bool IsChecked() const { return checked_; }
  void Place(FWWindow* window, FWView* parent, FWPoint origin) override;
  bool ReadBack() override;

 private:
  FWDynamicString label_;
  bool checked_ = false;
};

class FD_PopupMenu : public FD_Control {
 public:
  FD_PopupMenu(std::int32_t tag, const FWRect& rect, const char* label);
  ~FD_PopupMenu() override;
  void AddItem(const char* text);
  void SetSelection(std::int32_t index);
  std::int32_t GetSelection() const { return selected_; }
  const std::vector<std::string>& Items() const { return items_; }
  void Place(FWWindow* window, FWView* parent, FWPoint origin) override;
  bool ReadBack() override;
  void Detach() override;
  // Where the label and the menu went in the panel.
  const FD_LabelledPlace& Placed() const { return placed_; }

 private:
  void RebuildMenu();
  FWDynamicString label_;
  std::vector<std::string> items_;
  std::int32_t selected_ = -1;
  FWView* labelView_ = nullptr;
  FD_LabelledPlace placed_;
};

class FD_ImagePreview : public FD_Control {
 public:
  FD_ImagePreview(std::int32_t tag, const FWRect& rect);
  ~FD_ImagePreview() override;
  // The application draws into it; the preview shows it stretched.
  ImageBuffer* GetImage() const { return image_.get(); }
  bool IsReady() const { return true; }
  // Redraws the preview while a dialog shows it; nothing otherwise.
  void Refresh();
  void Place(FWWindow* window, FWView* parent, FWPoint origin) override;

 private:
  std::unique_ptr<ImageBuffer> image_;
};

// The panel of a handler's controls: their union grown by 5 on every side;
// empty without controls.
FWRect FD_PanelRect(const FD_ControlHandler& handler);

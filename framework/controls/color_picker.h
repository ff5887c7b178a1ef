#pragma once
// The framework's colour picker: a modal dialog that edits one colour with
// interchangeable panels (before/after squares, RGB, HSV and CMYK sliders, a
// mixer field, swatches).  Panels are dragged from a bin of icons into the
// dialog and out again, stand in a row or a column, and the choice, the
// arrangement and the dialog's position are remembered for the program's run.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/fw_rect.h"
#include "base/fw_string.h"
#include "framework/color_picker_services.h"
#include "framework/dialogs.h"
#include "framework/event_handler.h"
#include "framework/view.h"

class ColorButton;
class DiskImage;
class FWColorPickerManager;
class ImageBuffer;
class Group;
class OKButton;
class CancelButton;
class StaticText;

// The panel ids; the remembered layout stores them.
enum : std::int32_t {
  kARGBPickerId = 10,
  kBeforeAfterPickerId = 20,
  kCMYKPickerId = 30,
  kHSVPickerId = 40,
  kMixerPickerId = 50,
  kSwatchPickerId = 70,
};

// Tracking phases of a colour change: the first (or only) change of a
// gesture, a further change while the button is down, the gesture's end.
enum : std::int32_t { kColorPhaseFirst = 0, kColorPhaseMore = 1, kColorPhaseEnd = 2 };

// The phase a control's tracking notice carries (FWNotifyTrackingPhase).
inline std::int32_t FWTrackingPhaseOf(const FWEvent* event) {
  return event ? *reinterpret_cast<const std::int32_t*>(event) : 0;
}

// A pixel darkened halfway toward black, alpha kept.
inline std::uint32_t FWDimPixel(std::uint32_t argb) {
  return (argb & 0xFF000000u) | ((argb >> 1) & 0x007F7F7Fu);
}

// Draws the view at once when it is shown in a window.
void FWRedrawView(FWView* view);
// Erase the old place, move, erase the new place.
void MoveViewBy(FWView* view, std::int16_t dh, std::int16_t dv);
void MoveViewTo(FWView* view, std::int16_t h, std::int16_t v);

// A panel: an event handler that owns a group of ordinary controls in the
// dialog window and turns their notices into colour changes.
class FWColorPicker : public FWEventHandler {
 public:
  FWColorPicker(FWColorPickerManager* manager, std::int32_t id, std::int32_t iconId);
  ~FWColorPicker() override;
  FWColorPicker(const FWColorPicker&) = delete;
  FWColorPicker& operator=(const FWColorPicker&) = delete;

  virtual void SetColor(const FWPickerColor& color) { (void)color; }
  // Another panel changed the colour.
  virtual void UpdateColor(const FWPickerColor& color) { SetColor(color); }
  virtual void Attach(FWWindow* window, std::int16_t h, std::int16_t v);
  virtual void RemoveControls();
  virtual void MoveBy(std::int16_t dh, std::int16_t dv);
  void MoveTo(std::int16_t h, std::int16_t v) { MoveBy(std::int16_t(h - h_), std::int16_t(v - v_)); }
  virtual void GetSize(std::int16_t& width, std::int16_t& height) const {
    width = 120;
    height = 80;
  }
  virtual void GetName(FWString& name) const { name = ""; }
  DiskImage* GetIcon() const { return icon_; }
  ImageBuffer* GetDimmedIcon() const { return dimmed_.get(); }
  bool IsPlaced() const { return !controls_.empty(); }
  std::int32_t GetId() const { return id_; }
  std::int16_t GetH() const { return h_; }
  std::int16_t GetV() const { return v_; }
  FWWindow* GetWindow() const { return window_; }
  FWColorPickerManager* GetManager() const { return manager_; }
  const std::vector<FWView*>& Controls() const { return controls_; }

  // Adds the view as the last child of the window's root, the panel its
  // command target.
  void AddControl(FWView* view);
  void ColorChanged(const FWPickerColor& color, std::int32_t phase);

 protected:
  virtual void CreateControls(std::int16_t h, std::int16_t v) { (void)h, (void)v; }
  // The panel's controls are about to be deleted.
  virtual void ControlsRemoved() {}

 private:
  void LoadIcon(std::int32_t iconId);

  FWColorPickerManager* manager_;
  DiskImage* icon_ = nullptr;
  std::unique_ptr<ImageBuffer> dimmed_;
  std::int16_t h_ = 0, v_ = 0;
  std::int32_t id_;
  std::vector<FWView*> controls_;
  FWWindow* window_ = nullptr;
};

// Owns the panels, holds the current colour and spreads each change to the
// other placed panels and, live, to the button the dialog edits.
class FWColorPickerManager {
 public:
  explicit FWColorPickerManager(bool showAlpha) : showAlpha_(showAlpha) {}
  virtual ~FWColorPickerManager();
  FWColorPickerManager(const FWColorPickerManager&) = delete;
  FWColorPickerManager& operator=(const FWColorPickerManager&) = delete;

  // The six panels, made on the first call: before/after, RGB, HSV, CMYK,
  // mixer, swatches.
  const std::vector<FWColorPicker*>& GetPickers();
  FWColorPicker* FindPicker(std::int32_t id);
  // The colour to every placed panel.
  void SetColor(const FWPickerColor& color);
  // The button's colour becomes the current one; changes go to it live.
  void SetTarget(ColorButton* button);
  void ColorChanged(FWColorPicker* source, const FWPickerColor& color, std::int32_t phase);
  const FWPickerColor& GetColor() const { return color_; }
  ColorButton* GetTarget() const { return target_; }
  bool ShowsAlpha() const { return showAlpha_; }

 private:
  ColorButton* target_ = nullptr;
  FWPickerColor color_;
  std::vector<FWColorPicker*> pickers_;
  bool showAlpha_;
};

// The title strip above a placed panel: its icon in a 24 x 24 box, its name.
class ColorPickerHandle : public FWView {
 public:
  void SetPicker(FWColorPicker* picker, std::int16_t h, std::int16_t v);
  FWColorPicker* GetPicker() const { return picker_; }
  std::int16_t PickerWidth() const { return width_; }
  std::int16_t PickerHeight() const { return height_; }
  FWRect IconBox() const;
  bool DoMouseDown(FWEvent* event) override;
  void Draw(FWDrawContext* context) override;

 private:
  FWColorPicker* picker_ = nullptr;
  std::int16_t width_ = 0, height_ = 0;
};

// The bin: a 24 x 24 box for each panel that has an icon, the icon dimmed
// while its panel is placed.
class PickerBin : public FWView {
 public:
  explicit PickerBin(FWColorPickerManager* manager) : manager_(manager) {}
  // The k-th panel with an icon; null past the last.
  FWColorPicker* PickerInBox(std::int32_t k) const;
  FWRect Box(std::int32_t k) const;
  bool DoMouseDown(FWEvent* event) override;
  void Draw(FWDrawContext* context) override;

 private:
  FWColorPickerManager* manager_;
};

// The drop slot under a point: the index of the gap between the group
// boxes, with this flag when the panel is to stand in a column; -1 for none.
inline constexpr std::int32_t kDropSlotColumnFlag = 0x4000;
struct FWDropSlot {
  std::int32_t slot = -1;
  FWRect mark;
};

class FWColorPickerDialog : public FWModalDialog {
 public:
  explicit FWColorPickerDialog(bool showAlpha);
  // Remembers the panels, the arrangement and the RGB panel's unit.
  ~FWColorPickerDialog() override;

  void Build(const FWString* prompt);
  void Relayout(bool first);
  void FitWindow(bool first);
  // A press on a handle's icon box or a bin box: the panel follows the
  // pointer until release and lands in the slot under it.
  void DragPicker(FWEvent* event, const FWRect& iconBox, ImageBuffer* doneImage, FWColorPicker* picker);
  FWDropSlot FindDropSlot(FWPoint point) const;
  // Moves the panel to the slot as a drop there would; false when nothing
  // changed.  The pointer's v decides a drop with no panel placed.
  bool DropPicker(FWColorPicker* picker, std::int32_t slot, std::int16_t pointerV);
  void DoDrag(FWEvent* event) override;

  FWColorPickerManager& Manager() { return manager_; }
  bool IsRowArrangement() const { return row_; }
  std::int16_t TopHeight() const { return topHeight_; }
  PickerBin* Bin() const { return bin_; }
  const std::vector<ColorPickerHandle*>& Handles() const { return handles_; }
  const std::vector<Group*>& Groups() const { return groups_; }
  OKButton* GetOKButton() const { return ok_; }
  CancelButton* GetCancelButton() const { return cancel_; }
  StaticText* GetPrompt() const { return prompt_; }

 private:
  void AddView(FWView* view);
  void PlacePicker(FWColorPicker* picker, std::size_t index);
  void RemovePicker(std::size_t index);
  std::int32_t HandleIndex(const FWColorPicker* picker) const;
  void DrawMark(const FWRect& mark, bool column);

  FWColorPickerManager manager_;
  bool row_ = false;
  PickerBin* bin_ = nullptr;
  std::int16_t topHeight_ = 0;
  std::vector<ColorPickerHandle*> handles_;
  DiskImage* mark_ = nullptr;
  OKButton* ok_ = nullptr;
  CancelButton* cancel_ = nullptr;
  StaticText* prompt_ = nullptr;
  std::vector<Group*> groups_;
};

// What the picker dialogs remember for the program's run.
struct FWColorPickerMemory {
  std::vector<std::int32_t> layout;
  bool row = false;
  std::int32_t h = -100000, v = -100000;  // none yet
  bool percentMode = true;
};
FWColorPickerMemory& FWGetColorPickerMemory();

// Runs the dialog on the colour; on OK the colour is written back, all four
// components, and the answer is true.
bool FWRunColorPicker(FWPickerColor& color, const FWString* prompt, bool showAlpha);
// Runs the dialog on the button, which follows every change at once and gets
// its old colour back (redrawn) when the user cancels.  True when accepted.
bool FWRunColorPickerOnButton(ColorButton* button);
// Puts the dialog behind the ColorPicker slot.
void FWInstallColorPicker();

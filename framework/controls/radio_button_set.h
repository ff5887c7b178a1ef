#pragma once
// A column of radio buttons, one view with one value: the index of the
// selected button (negative for none).  A press shows the button pressed
// while the mouse stays on it; released on it, the button becomes the
// selection and the window is told.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/fw_string.h"
#include "framework/controls/control_images.h"
#include "framework/view.h"

class RadioButtonSet : public FWView {
 public:
  struct Button {
    FWRect mark;
    FWRect hit;
    std::int32_t reserved = 0;
  };
  struct Label {
    FWPoint origin;
    FWDynamicString text;
  };

  RadioButtonSet() = default;
  ~RadioButtonSet() override = default;

  bool DoMouseDown(FWEvent* event) override;
  FWView* Duplicate(FWPoint offset) override;
  // Only the top-left corner counts: 14 per button high (with the spacing
  // between buttons), the widest label + 16 wide.
  void SetFrame(const FWRect& frame) override;
  void ResetValue() override { SetValue(0); }
  void PrintConstructionCode(std::string& out) override;
  void Draw(FWDrawContext* context) override;
  void GetClassName(FWString& name) const override { name = "RadioButtonSet"; }
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;
  std::int32_t GetControlKind(std::int32_t) const override { return 9; }
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;

  // Labels may be null (marks only).
  virtual void Create(FWWindow* window, FWPoint topLeft, std::int32_t count, const FWString* const* labels);

  // Above the count means the count; negative means none.  No redraw, no notice.
  void SetValue(std::int32_t index);
  std::int32_t GetValue() const { return value_; }
  void SetAlwaysNotify(bool on) { alwaysNotify_ = on; }
  // Lines the buttons up with two rows of other controls.
  void AlignToRows(const FWRect& first, const FWRect& second);

  std::int32_t GetCount() const { return std::int32_t(buttons_.size()); }
  const Button& GetButton(std::int32_t i) const { return buttons_[std::size_t(i)]; }
  bool HasLabels() const { return !labels_.empty(); }
  const Label& GetLabel(std::int32_t i) const { return labels_[std::size_t(i)]; }
  std::int32_t GetLabelWidth() const { return labelWidth_; }
  std::int32_t GetSpacing() const { return spacing_; }
  // The mark of a button drawn now in one of the images (5005 selected,
  // 5006 not, 5007 pressed), on a context at the view.
  void DrawMark(FWDrawContext* context, std::int32_t i, std::int32_t imageId);

 private:
  std::vector<Button> buttons_;
  std::vector<Label> labels_;
  std::int32_t value_ = 0;
  std::int32_t storedValue_ = 0;
  std::int32_t labelWidth_ = 0;
  std::int32_t spacing_ = 0;
  bool alwaysNotify_ = false;
  FWRowIcon icon_;
};

inline constexpr std::uint8_t kRadioButtonSetRecordVersion = 1;
// Mark and hit rectangles, reserved value, label origin and NUL.
inline constexpr std::int64_t kRadioButtonRecordMinimum = 8 + 8 + 4 + 4 + 1;

bool FWSetRadioButtonSetValue(FWWindow* window, std::int32_t itemId, std::int32_t index, FWDrawContext* context);
std::int32_t FWGetRadioButtonSetValue(FWWindow* window, std::int32_t itemId, FWView* view = nullptr);

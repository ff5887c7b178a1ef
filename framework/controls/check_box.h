#pragma once
// The check box: a small box with a check mark and a title on its right.
// Up to six views of the same window follow its value: enabled while it is
// checked (or, inverted, while it is not).
#include <array>
#include <cstdint>

#include "base/fw_string.h"
#include "framework/controls/control_images.h"
#include "framework/view.h"

class CheckBox : public FWView {
 public:
  CheckBox() = default;
  ~CheckBox() override = default;

  // Tracks the press; a release inside toggles the value, runs the action
  // and tells the command target.  True.
  bool DoMouseDown(FWEvent* event) override;
  FWView* Duplicate(FWPoint offset) override;
  // 16 high, 16 plus the title's width wide, at the rectangle's corner.
  void SetFrame(const FWRect& frame) override;
  void ResetValue() override { SetValue(false); }
  void PrintConstructionCode(std::string& out) override;
  void Draw(FWDrawContext* context) override;
  void GetClassName(FWString& name) const override { name = "CheckBox"; }
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;
  std::int32_t GetControlKind(std::int32_t) const override { return 9; }
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;

  virtual void Create(FWWindow* window, FWPoint topLeft, const FWString* title);

  // Stores the value and sets the linked views' disabled flags.
  void SetValue(bool value);
  bool GetValue() const { return value_; }
  void SetTitle(const FWString& title);
  const FWString& GetTitle() const { return title_; }
  // The box outline yellow while pressed, black otherwise, drawn at once.
  void DrawPressed(bool pressed);
  void SetLinkedIds(const std::array<std::int32_t, 6>& ids) { linked_ = ids; }
  const std::array<std::int32_t, 6>& GetLinkedIds() const { return linked_; }
  void SetInvert(bool on) { invert_ = on; }
  bool GetInvert() const { return invert_; }
  void SetLightTitle(bool on) { lightTitle_ = on; }
  bool GetLightTitle() const { return lightTitle_; }

 private:
  FWStr<255> title_;
  std::array<std::int32_t, 6> linked_{};
  bool invert_ = false;
  bool value_ = true;
  bool lightTitle_ = false;
  FWRowIcon icon_;
};

inline constexpr std::uint8_t kCheckBoxRecordVersion = 1;

// By item id: false when the window has no check box of that id.
bool FWSetCheckBoxValue(FWWindow* window, std::int32_t itemId, bool value, FWDrawContext* context);
// The view given, else the one of the id; false when it is no check box.
bool FWGetCheckBoxValue(FWWindow* window, std::int32_t itemId, FWView* view = nullptr);

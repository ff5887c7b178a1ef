#pragma once
// Push buttons: a bevelled (or flat) button with a title and an optional
// picture, pressed while the mouse is held inside it; a toggle button
// latches.  OK and Cancel buttons are push buttons with a fixed picture,
// default size and default title.
#include <cstdint>

#include "base/fw_string.h"
#include "framework/controls/control_images.h"
#include "framework/view.h"

class DiskImage;

class PushButton : public FWView {
 public:
  PushButton() = default;
  ~PushButton() override;

  bool DoMouseDown(FWEvent* event) override;
  FWView* Duplicate(FWPoint offset) override;
  // At least 7 wide and high (else 20); then the layout.
  void SetFrame(const FWRect& frame) override;
  // Drawn pressed, then normal after 6 ticks.
  void Flash() override;
  void PrintConstructionCode(std::string& out) override;
  void Draw(FWDrawContext* context) override;
  void GetClassName(FWString& name) const override { name = "PushButton"; }
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;

  virtual void Create(FWWindow* window, const FWRect& rect, const FWString* title, std::int32_t pictureId);

  // Picture ids above 0 are looked for as 'argb', 'cicn' and 'PICT'; the
  // fallback picture stands in when none exists.
  void SetPicture(std::int32_t id);
  // Places the picture and the title in the frame.
  void Layout();
  void DrawFrame(FWDrawContext* context);
  void DrawDefaultRing(FWDrawContext* context);

  std::int32_t GetFrameStyle() const { return frameStyle_; }
  void SetFrameStyle(std::int32_t style) { frameStyle_ = style; }
  bool IsToggle() const { return toggle_ != 0; }
  void SetToggle(bool on) { toggle_ = on ? 1 : 0; }
  std::int32_t GetPicturePlacement() const { return picturePlacement_; }
  void SetPicturePlacement(std::int32_t placement) { picturePlacement_ = placement; }
  std::int32_t GetContentAlignment() const { return contentAlignment_; }
  void SetContentAlignment(std::int32_t alignment) { contentAlignment_ = alignment; }
  std::int32_t GetPictureId() const { return pictureId_; }
  DiskImage* GetPicture() const { return picture_.Get(); }
  const FWRect& GetPictureRect() const { return pictureRect_; }
  bool IsPressed() const { return pressed_; }
  void SetPressed(bool pressed) { pressed_ = pressed; }
  const FWString& GetTitle() const { return title_; }
  void SetTitle(const FWString& title) { title_ = title; }
  bool IsBold() const { return bold_; }
  void SetBold(bool bold) { bold_ = bold; }
  FWPoint GetTitleOrigin() const { return titleOrigin_; }
  std::int32_t GetTitleLimit() const { return titleLimit_; }

 private:
  std::int32_t frameStyle_ = 0;
  std::int32_t toggle_ = 0;
  std::int32_t picturePlacement_ = 0;
  std::int32_t contentAlignment_ = 0;
  std::int32_t pictureId_ = 0;
  FWControlPicture picture_;
  FWRect pictureRect_;
  bool pressed_ = false;
  FWStr<31> title_;
  bool bold_ = false;
  FWPoint titleOrigin_;
  std::int32_t titleLimit_ = 0;
  FWRowIcon icon_;
};

class OKButton : public PushButton {
 public:
  void GetClassName(FWString& name) const override { name = "OKButton"; }
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;
  // Picture 131, at least 74 x 29 (a side under 10 takes the default),
  // titled "OK" unless given a title, bold.
  virtual void Create(FWWindow* window, const FWRect& rect, const FWString* title);
  using PushButton::Create;

 private:
  FWRowIcon icon_;
};

class CancelButton : public PushButton {
 public:
  void GetClassName(FWString& name) const override { name = "CancelButton"; }
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;
  // Picture 130, 66 x 24 by default, "Cancel", bold.
  virtual void Create(FWWindow* window, const FWRect& rect, const FWString* title);
  using PushButton::Create;

 private:
  FWRowIcon icon_;
};

inline constexpr std::uint8_t kPushButtonRecordVersion = 1;

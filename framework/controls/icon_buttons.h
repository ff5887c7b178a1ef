#pragma once
// Picture buttons made in code: a button showing one of two icons by its
// on state, a button showing icon (base + state), and a bevelled button
// drawing a small texture-projection glyph.  None tracks the mouse: a press
// goes to the command target at once, and the owner sets the states.
#include <cstdint>

#include "base/fw_rect.h"
#include "base/fw_string.h"
#include "framework/view.h"

class DiskImage;
class FWDrawContext;
class FWWindow;

class FWIconPushButton : public FWView {
 public:
  FWIconPushButton(FWWindow* window, const FWRect& frame, std::int32_t onIcon, std::int32_t offIcon, bool framed);
  ~FWIconPushButton() override;
  bool DoMouseDown(FWEvent* event) override;
  bool DoContextClick(FWEvent* event) override;
  void Draw(FWDrawContext* context) override;

  void SetOn(std::int32_t state) { on_ = state != 0 ? 1 : 0; }
  void SetOnAndDraw(std::int32_t state, FWDrawContext* context);
  bool IsOn() const { return on_ == 1; }
  // The image the button shows now; null when its icon is missing.
  DiskImage* ShownImage() const { return on_ == 1 ? onImage_ : offImage_; }

 private:
  std::int32_t on_ = 0;
  DiskImage* onImage_ = nullptr;
  DiskImage* offImage_ = nullptr;
  bool framed_;
};

class FWMultiIconButton : public FWView {
 public:
  FWMultiIconButton(FWWindow* window, const FWRect& frame, std::int32_t baseIcon, bool framed);
  bool DoMouseDown(FWEvent* event) override;
  void Draw(FWDrawContext* context) override;

  void SetState(std::int32_t state, FWDrawContext* context);
  std::int32_t GetState() const { return state_; }
  void SetIcon(std::int32_t baseIcon, FWDrawContext* context);
  // The icon resource drawn for the state (16 bits), 0 without a base icon.
  std::int16_t ShownIconId() const { return baseIcon_ ? std::int16_t(baseIcon_ + state_) : 0; }
  // Without a base icon: images[state mod 2], counted non-negative.
  int ShownImageIndex() const { return ((state_ % 2) + 2) % 2; }
  void SetImages(DiskImage* first, DiskImage* second) { images_[0] = first, images_[1] = second; }
  void SetLabel(const FWString& label) { label_ = label; }

 private:
  std::int32_t state_ = 0;
  std::int32_t baseIcon_;
  FWStr<255> label_;
  DiskImage* images_[2] = {nullptr, nullptr};
  bool framed_;
};

// Glyph flags: 0x1/0x2/0x4 the first letter X/Y/Z, 0x8/0x10/0x20 the second,
// 0x1000/0x2000/0x4000 the X/Y/Z axis reversed, 0x200 colour bars, 0x400 a
// solid block, 0x800 no glyph.
class FWProjectionButton : public FWView {
 public:
  FWProjectionButton(FWWindow* window, const FWRect& frame, std::int32_t flags = 0x11);
  bool DoMouseDown(FWEvent* event) override;
  void Draw(FWDrawContext* context) override;

  void SetValue(std::int32_t flags, FWDrawContext* context);
  std::int32_t GetValue() const { return flags_; }
  void SetPressed(bool on) { pressed_ = on; }

  // Where the glyph goes inside the inner rectangle.
  struct GlyphPlaces {
    FWPoint first, second;  // letters' top left corners
    FWPoint mark;           // the corner mark's point
    int armH, armV;         // its arms across and down
    char firstLetter, secondLetter;  // 0 when no bit is set
  };
  static GlyphPlaces PlaceGlyph(std::int32_t flags, const FWRect& inner);

 private:
  std::int32_t flags_;
  bool pressed_ = false;
};

FWIconPushButton* MakeIconPushButton(FWWindow* dialog, std::int32_t placeholderId, std::int32_t itemId,
                                     std::int32_t onIcon, std::int32_t offIcon, bool framed);
FWProjectionButton* MakeProjectionButton(FWWindow* dialog, std::int32_t placeholderId, std::int32_t itemId,
                                         bool pressed);
FWMultiIconButton* MakeMultiIconButton(FWWindow* window, const FWRect& frame, std::int32_t itemId,
                                       std::int32_t baseIcon, bool framed);

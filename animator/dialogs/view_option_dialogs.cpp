/*
 * Runs three modal questions: a view's element flags, a window's size and a frame step. Each Ask
 * function gives RunModalAsk one callback that loads the caller's value into the dialog and one
 * that copies the answer back. The flags are read straight from the check boxes in that second
 * callback, while the size and the step are first stored in members by AcceptOK and then fetched
 * through getters.
 */
#include "animator/dialogs/view_option_dialogs.h"

#include "animator/dialogs/modal_ask.h"
#include "animator/shell/dialog_helpers.h"
#include "base/math/scalar.h"
#include "framework/alerts.h"
#include "framework/application.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"

namespace {

constexpr std::int32_t kNames = 25105, kWidthName = 59, kHeightName = 60, kStepName = 11;

class DFWModalViewElement : public DFWModalBase {
 public:
  DFWModalViewElement() : DFWModalBase(kViewElementsLayout) {}
  void SetFlags(std::uint32_t flags) {
    // The table's last two items are out of order: bit 4 is item 10 and bit 5 is item 9, so flags
    // 0x21 checks items 5 and 9.
    for (std::int32_t bit = 0; bit < 6; ++bit)
      FWSetCheckBoxValue(this, kViewElementBoxes[bit], (flags >> bit) & 1, nullptr);
  }
  std::uint32_t GetFlags(std::uint32_t flags) {
    for (std::int32_t bit = 0; bit < 6; ++bit) {
      const std::uint32_t mask = 1u << bit;
      // Working on the caller's word keeps the bits above 5: 0x41 with only item 6 checked comes
      // back as 0x42.
      flags = FWGetCheckBoxValue(this, kViewElementBoxes[bit]) ? flags | mask : flags & ~mask;
    }
    return flags;
  }
};

class DFWModalWindowSize : public DFWModalBase {
 public:
  DFWModalWindowSize(std::int32_t viewKind, bool ranged)
      : DFWModalBase(kWindowSizeLayout), ranged_(ranged), viewKind_(viewKind) {}
  void SetSize(std::int32_t width, std::int32_t height) {
    // The members must follow the fields, since AcceptOK passes them to the field readers and the
    // getters return them.
    width_ = width;
    height_ = height;
    FWSetEditTextLong(this, kWindowSizeWidth, width, nullptr);
    FWSetEditTextLong(this, kWindowSizeHeight, height, nullptr);
  }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }

  // The screen the view's kind uses, less this window's frame.
  void GetScreenRect(FWRect& out) {
    out = FWRect();
    const std::int32_t screen = WindowSize_ScreenOfKind(viewKind_);
    if (screen < 0 || !FWHasApp()) return;
    FWGetApp()->GetScreenRect(screen, out);
    const std::int32_t side = GetOriginH(), title = GetOriginV();
    out.left = std::int16_t(out.left + side);
    out.right = std::int16_t(out.right - side);
    out.top = std::int16_t(out.top + title);
    // The origin stands for the frame's thickness. With a screen of 0, 0, 1920, 1080, a side of 4
    // and a title of 24, the rectangle runs from 4, 24 to 1916, 1061, which gives a size of 1912
    // by 1037.
    out.bottom = std::int16_t(out.bottom - side - 15);
  }

  bool DoControl(FWEventHandler* control) override {
    auto* view = dynamic_cast<FWView*>(control);
    if (view && view->GetItemId() == kWindowSizeScreen) {
      FWRect screen;
      GetScreenRect(screen);
      SetSize(std::int16_t(screen.right - screen.left), std::int16_t(screen.bottom - screen.top));
      Dialog_InvalidateControl(this, kWindowSizeWidth);
      Dialog_InvalidateControl(this, kWindowSizeHeight);
      return true;
    }
    return DFWModalBase::DoControl(control);
  }

 protected:
  bool AcceptOK(FWView*) override {
    // Both branches return true, so a length out of range never holds this dialog open, unlike the
    // frame step's.
    if (!ranged_) {
      Dialog_GetIntField(this, kWindowSizeWidth, 1, width_, nullptr);
      Dialog_GetIntField(this, kWindowSizeHeight, 1, height_, nullptr);
      return true;
    }
    FWRect screen;
    GetScreenRect(screen);
    FWStr<255> name;
    name.SetFromStringList(kNames, kWidthName);
    Dialog_GetRangedIntField(this, kWindowSizeWidth, 1, width_, 127, 4000, screen.right - screen.left, name,
                             nullptr);
    name.SetFromStringList(kNames, kHeightName);
    Dialog_GetRangedIntField(this, kWindowSizeHeight, 1, height_, 127, 4000, screen.bottom - screen.top, name,
                             nullptr);
    return true;
  }

 private:
  std::int32_t width_ = 0, height_ = 0;
  bool ranged_;
  std::int32_t viewKind_;
};

class DFWModalFrameSkip : public DFWModalBase {
 public:
  DFWModalFrameSkip() : DFWModalBase(kFrameSkipLayout) {}
  void SetStep(std::int32_t step) {
    step_ = step;
    FWSetEditTextLong(this, kFrameSkipField, step, nullptr);
  }
  std::int32_t Step() const { return step_; }

 protected:
  // A step below 1 asks; the alert's Cancel keeps the dialog open with the
  // step shown again.
  bool AcceptOK(FWView*) override {
    // Read as a double so that the range check sees the number before it is narrowed: 0.5 is
    // caught as below 1 instead of being floored to 0 first.
    double typed = step_;
    Dialog_GetFloatField(this, kFrameSkipField, 1, typed, nullptr);
    FWStr<255> name;
    name.SetFromStringList(kNames, kStepName);
    double accepted = typed;
    if (!FWCheckRange(name, 1, 2147483647.0, 1, typed, 3, accepted)) {
      FWSetEditTextLong(this, kFrameSkipField, step_, nullptr);
      Dialog_InvalidateControl(this, kFrameSkipField);
      return false;
    }
    // Fractions are dropped here, so 2.7 becomes 2. The check above admits values up to
    // 2147483647, so the short range comes from this conversion.
    step_ = Atlas::FloorToShort(accepted);
    return true;
  }

 private:
  std::int32_t step_ = 1;
};

}  // namespace

// The screen is not simply the kind less one: kind 2 gives 2 and kind 4 gives 1. GetScreenRect
// tests for the negative result before asking the application.
std::int32_t WindowSize_ScreenOfKind(std::int32_t viewKind) {
  switch (viewKind) {
    case 1: return 0;
    case 2: return 2;
    case 3: return 3;
    case 4: return 1;
    default: return -1;
  }
}

bool AskViewElements(std::uint32_t& flags) {
  return RunModalAsk<DFWModalViewElement>([&](DFWModalViewElement& d) { d.SetFlags(flags); },
                                          [&](DFWModalViewElement& d) { flags = d.GetFlags(flags); });
}

// Height comes before width here, but SetSize takes width first; both are plain integers, so the
// compiler won't notice a swap.
bool AskWindowSize(std::int32_t viewKind, std::int32_t& height, std::int32_t& width, bool ranged) {
  return RunModalAsk<DFWModalWindowSize>([&](DFWModalWindowSize& d) { d.SetSize(width, height); },
                                         [&](DFWModalWindowSize& d) {
                                           width = d.Width();
                                           height = d.Height();
                                         },
                                         viewKind, ranged);
}

bool AskFrameSkip(std::int32_t& step) {
  // Starts equal to the step, so the comparison below reports no change unless the dialog delivers
  // a different value.
  std::int32_t next = step;
  const bool ok = RunModalAsk<DFWModalFrameSkip>([&](DFWModalFrameSkip& d) { d.SetStep(step); },
                                                 [&](DFWModalFrameSkip& d) { next = d.Step(); });
  if (!ok || next == step) return false;
  step = next;
  return true;
}

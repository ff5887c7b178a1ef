#pragma once
// Stand-ins for the standard controls the alerts and dialogs make by class
// name, registered only while the program has no such class of its own.
// Each records its class and label when it is placed.

#include <memory>
#include <string>
#include <vector>

#include "framework/view.h"
#include "framework/view_factory.h"

struct PlacedControl {
  std::string className, label;
};

inline std::vector<PlacedControl>& PlacedControls() {
  static std::vector<PlacedControl> placed;
  return placed;
}

template <const char* Name>
class ControlDouble : public FWView {
 public:
  void SetFrame(const FWRect& frame) override {
    FWView::SetFrame(frame);
    PlacedControls().push_back({Name, GetLabel().CString()});
  }
  void GetClassName(FWString& name) const override { name = Name; }
  void Flash() override { ++flashes; }
  int flashes = 0;
};

inline constexpr char kOKButtonName[] = "OKButton";
inline constexpr char kCancelButtonName[] = "CancelButton";
inline constexpr char kPushButtonName[] = "PushButton";
inline constexpr char kStaticTextName[] = "StaticText";
inline constexpr char kPictureBoxName[] = "PictureBox";
inline constexpr char kEditTextName[] = "EditText";

// Registers the doubles of the classes the program lacks while it lives.
class ControlDoubles {
 public:
  ControlDoubles() {
    Add<kOKButtonName>();
    Add<kCancelButtonName>();
    Add<kPushButtonName>();
    Add<kStaticTextName>();
    Add<kPictureBoxName>();
    Add<kEditTextName>();
    PlacedControls().clear();
  }

 private:
  template <const char* Name>
  void Add() {
    if (FindViewFactory(FWStr<63>(Name))) return;
    factories_.push_back(std::make_unique<SubClassFactory<FWView, ControlDouble<Name>>>(Name));
  }
  std::vector<std::unique_ptr<ObjectFactory<FWView>>> factories_;
};

#pragma once
// Controls on a headless window: the framework's pictures and the gallery
// layout come from the tests' resource file, the window has a view tree,
// records the notices its controls send, and its units are client pixels.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/files/resource_file.h"
#include "framework/tests/draw_test_support.h"
#include "framework/view.h"
#include "framework/view_manager.h"

// A window that logs every control notice as "notice <item id>".
class ControlWindow : public TestWindow {
 public:
  ControlWindow(CallLog* log, FWPixelRect bounds) : TestWindow(log, "w", bounds), log_(log) {
    SetOriginOff(true);
    ViewMngr().NewViewTree();
    ViewMngr().ShowTree();
  }
  bool DoControl(FWEventHandler* control) override {
    auto* view = dynamic_cast<FWView*>(control);
    notices.push_back(view ? view->GetItemId() : -1);
    log_->push_back("notice");
    if (onNotice) onNotice();
    return true;
  }
  std::vector<std::int32_t> notices;
  // Runs after each notice is logged, as a receiver's handler would.
  std::function<void()> onNotice;

 private:
  CallLog* log_;
};

class ControlsTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    resources = OpenResourceFileByName(std::string(TEST_BINARY_DIR) + "/framework_tests.rsrc");
    ASSERT_NE(resources, 0) << "the tests' resource file is missing";
    control = new ControlWindow(&log, {10, 10, 10 + kWidth, 10 + kHeight});
    window = control;
    FWSurface s = Surface();
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) Pixel(x, y) = 0xFFFFFFFF;
  }
  void TearDown() override {
    DrawingTest::TearDown();
    if (resources) CloseResourceFile(resources);
  }

  // Adds a view to the window's tree; the window owns it.
  template <class T>
  T* Add(T* view) {
    control->ViewMngr().GetViewTree()->AddLastChild(view);
    return view;
  }
  FWView* Root() const { return control->ViewMngr().GetViewTree(); }

  // The pointer at window units (the window's client starts at (10, 10) on
  // the screen).
  FWPointerState At(int h, int v, bool down) const { return FWPointerState{{h + 10, v + 10}, down}; }
  // A press at a point: the pointer states follow, the press event goes to
  // the view.
  bool Click(FWView* view, int h, int v, std::vector<FWPointerState> then) {
    ws->ScriptPointer(std::move(then));
    FWEvent e;
    e.kind = kMouseDownEvent;
    e.where = FWPoint(std::int16_t(v), std::int16_t(h));
    return view->DoMouseDown(&e);
  }

  static constexpr int kWidth = 660;
  static constexpr int kHeight = 500;
  ControlWindow* control = nullptr;
  int resources = 0;
};

#include "base/files/serial_stream.h"
#include "framework/tree_node.h"

// A window's tree written as a 'WINT' layout: the views numbered in
// preorder, as the compiler numbers them.
inline std::vector<std::uint8_t> WriteLayout(FWWindow* window, std::int32_t format = 2) {
  FWView* root = window->ViewMngr().GetViewTree();
  std::vector<FWView*> views;
  PreorderTraversal<FWView> walk(root);
  for (FWView* v = walk.First(); v; v = walk.Next()) views.push_back(v);
  GlobalSerialStream out(nullptr, 0, SerialStream::kWriting);
  out.SetLayoutFormat(format);
  for (FWView* v : views) out.RegisterObject(v);
  out.WriteInt32(format);
  out.WriteInt32(window->ViewMngr().GetIdCounter());
  out.WriteInt32(std::int32_t(views.size()));
  for (FWView* v : views) {
    FWStr<255> name;
    v->GetClassName(name);
    out.WriteString(name);
    const std::int64_t at = out.WriteSizePlaceholder();
    const std::int64_t start = out.Stream().GetPosition();
    v->WriteTo(out);
    out.PatchInt32At(at, std::int32_t(out.Stream().GetPosition() - start));
  }
  out.FinishWriting();
  FWMemoryStream& bytes = out.Stream();
  return std::vector<std::uint8_t>(bytes.Data(), bytes.Data() + bytes.GetSize());
}

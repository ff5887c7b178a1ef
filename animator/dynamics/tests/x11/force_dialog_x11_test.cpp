// The force dialog on the test display: shown over the main window, a
// strength typed into its field reaches the force as one undo step, the
// field shows it, and the display shows the dialog painted; its items, as
// they size themselves in the display's font, stand clear of each other.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "animator/dynamics/tests/dynamics_test_fixture.h"
#include "animator/rigging/commands/force_dialog.h"
#include "animator/rigging/force_element.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_editor_slot.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/dialog_notices.h"
#include "framework/application.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/tests/x11/x11_test_display.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

using D = DFWDialogForce;

class ForceDialogX11Test : public dynamics_test::DynamicsTest {
 protected:
  void SetUp() override {
    const char* display = std::getenv("SUITE_TEST_DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no test display (SUITE_TEST_DISPLAY)";
    std::unique_ptr<FWX11WindowSystem> system = x11_test::ConnectToTestDisplay();
    // The dialogs the main frame owns paint only once it shows, as the
    // program's does.
    system->ShowWindow(system->MainWindow(), true);
    x11_ = system.get();
    FWSetWindowSystem(std::move(system));
    new FWApp;
    DynamicsTest::SetUp();
    ASSERT_TRUE(ForceDialogCreate());
    ForceDialog_Install();
    force_ = Add(kKindForce);
    ASSERT_TRUE(OpenInEditorSlot<ForceEditorTag>(force_));
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) DialogNotice_Dispatch(m.code, m.object);
    ASSERT_EQ(ForceDialogElement(), force_);
  }
  void TearDown() override {
    if (!x11_) return;
    ForceEditor::Install(nullptr);
    ForceDialogFree();
    ElementList_DeleteAll();
    DynamicsTest::TearDown();
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
    FWSetWindowSystem(nullptr);
  }
  static D& Dialog() { return *ForceDialog(); }
  static std::string Field(std::int32_t item) {
    FWDynamicString s;
    Dialog_GetFieldString(&Dialog(), item, &s);
    return s.CString();
  }
  // The pixels the display shows of the dialog's client area, painted whole
  // first; rows top first.
  std::vector<std::uint32_t> Shown(int* width, int* height) {
    Dialog().MoveTo(20, 20);  // the server gives only what lies on its screen
    FWUpdateWindowNow(Dialog().GetNativeWindow());
    const FWRect client = Dialog().GetClientRect();
    *width = client.Width();
    *height = client.Height();
    return x11_test::ShownPixels(*x11_, Dialog().GetNativeWindow(), FWPixelRect{0, 0, *width, *height});
  }

  FWX11WindowSystem* x11_ = nullptr;
  Element* force_ = nullptr;
};

TEST_F(ForceDialogX11Test, AStrengthTypedIntoItsFieldReachesTheForceAsOneStepAndTheDialogIsDrawn) {
  ASSERT_TRUE(Dialog().IsVisible());
  EXPECT_EQ(ForceStrengthNow(force_), 1.0) << "a new force's strength";
  EXPECT_EQ(Field(D::kStrength), "1.000");

  // The field's edit as the framework reports it after the typing pause.
  FWSetEditTextString(&Dialog(), D::kStrength, FWStr<255>("7.25"), nullptr);
  Dialog().HandleControl(Dialog().ViewMngr().FindViewById(D::kStrength));
  EXPECT_EQ(ForceStrengthNow(force_), 7.25);
  EXPECT_EQ(ValueAt(force_, 2010, 1), 7.25) << "keyed in its curve";
  EXPECT_EQ(Field(D::kStrength), "7.25");
  FWSetCheckBoxValue(&Dialog(), D::kUseRegion, true, nullptr);
  Dialog().DoControl(Dialog().ViewMngr().FindViewById(D::kUseRegion));
  EXPECT_TRUE(ForceUsesRegion(force_));

  int width = 0, height = 0;
  const std::vector<std::uint32_t> pixels = Shown(&width, &height);
  ASSERT_EQ(pixels.size(), std::size_t(width) * std::size_t(height)) << "the display gave no picture";
  int painted = 0;
  for (std::uint32_t p : pixels) painted += p != pixels.front();
  EXPECT_GT(painted, width * height / 50) << "the dialog's items were drawn";
  if (const char* path = std::getenv("SUITE_FORCE_DIALOG_SNAPSHOT")) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (std::uint32_t p : pixels) out << char(p >> 16) << char(p >> 8) << char(p);
  }

  Undo_PerformStep();
  EXPECT_FALSE(ForceUsesRegion(force_)) << "the region alone undone";
  EXPECT_EQ(ValueAt(force_, 2010, 1), 7.25);
  Undo_PerformStep();
  EXPECT_EQ(ValueAt(force_, 2010, 1), 1.0) << "then the strength's curve";
  ForceDialogRefresh();
  EXPECT_EQ(Field(D::kStrength), "1.000") << "the field follows the undo";
}

bool Overlap(const FWRect& a, const FWRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A radio button set is as tall as its buttons stacked, whatever slot the
// layout gave it: it must not reach into the rows below.
TEST_F(ForceDialogX11Test, EveryShownItemStandsClearOfTheOthersAndInsideTheDialog) {
  ASSERT_TRUE(Dialog().IsVisible());
  FWView* root = Dialog().ViewMngr().FindViewById(D::kStrength)->GetParent();
  std::vector<FWView*> items;
  for (auto* node = root->GetFirstChild(); node; node = node->GetNextSibling()) {
    auto* v = static_cast<FWView*>(node);
    if (v->IsVisible() && v->IsShown()) items.push_back(v);
  }
  ASSERT_GT(items.size(), 40u);
  const FWRect client = Dialog().GetClientRect();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const FWRect a = items[i]->GetFrame();
    EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= client.Width() && a.bottom <= client.Height())
        << "item " << items[i]->GetItemId() << " lies outside the dialog";
    for (std::size_t j = i + 1; j < items.size(); ++j)
      EXPECT_FALSE(Overlap(a, items[j]->GetFrame()))
          << "items " << items[i]->GetItemId() << " and " << items[j]->GetItemId() << " overlap";
  }
}

}  // namespace

// The effector dialog on the X11 test display (SUITE_TEST_DISPLAY): the
// titles of its framed groups, measured in the display's font, stand clear
// of the controls inside them, which stand clear of each other; its picture
// is kept beside the test program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "animator/elements/effector_dialog.h"
#include "animator/elements/tests/effector_test_support.h"
#include "framework/controls/group.h"
#include "framework/draw_context.h"
#include "framework/view_manager.h"
#include "framework/window.h"

// Xlib's macros last: they would rename the names above.
#include "animator/elements/tests/x11/dialog_pixels.h"

namespace {

namespace fs = std::filesystem;

class EffectorDialogOnDisplay : public effector_test::EffectorTest {};

bool Shown(const FWView* v) { return v->IsVisible() && v->IsShown(); }

// The shown controls inside a group, on its own page when it has pages.
void ControlsIn(FWView* parent, std::vector<FWView*>& out) {
  for (auto* node = parent->GetFirstChild(); node; node = node->GetNextSibling()) {
    auto* v = static_cast<FWView*>(node);
    if (!Shown(v)) continue;
    if (v->IsContainer() || v->IsBranching()) ControlsIn(v, out);
    else out.push_back(v);
  }
}

void TitledGroups(FWView* parent, std::vector<Group*>& out) {
  for (auto* node = parent->GetFirstChild(); node; node = node->GetNextSibling()) {
    auto* v = static_cast<FWView*>(node);
    if (!Shown(v)) continue;
    if (auto* g = dynamic_cast<Group*>(v); g && !g->GetTitle().IsEmpty() && !g->GetTitleRect().IsEmpty())
      out.push_back(g);
    TitledGroups(v, out);
  }
}

bool Overlap(const FWRect& a, const FWRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST_F(EffectorDialogOnDisplay, GroupTitlesStandClearOfTheirControls) {
  const char* display = std::getenv("SUITE_TEST_DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "SUITE_TEST_DISPLAY is not set";
  x11_test::OnTestDisplay x11(display);
  ASSERT_TRUE(CreateEffectorDialog());
  DFWDialogEffector* dialog = EffectorDialog();
  ASSERT_NE(dialog, nullptr);
  // A bone shows every titled group: the second point, the sets, the maps.
  OpenEffectorDialogFor(NewEffector(kEffectorSubtypeBone));
  Drain();
  ASSERT_TRUE(dialog->IsVisible());
  dialog->MoveTo(20, 20);

  std::vector<Group*> groups;
  TitledGroups(dialog->ViewMngr().FindViewById(21)->GetParent(), groups);
  std::vector<std::string> titles;
  for (Group* g : groups) titles.emplace_back(g->GetTitle().CString());
  for (const char* expected : {"Second point", "Selection sets", "Weight maps"})
    EXPECT_NE(std::find(titles.begin(), titles.end(), expected), titles.end()) << expected << " is shown";
  for (Group* g : groups) {
    // The title's letters reach below its baseline (the rectangle's
    // bottom) by the descent of the font.
    FWRect band = g->GetTitleRect();
    band.bottom = std::int16_t(band.bottom + 3);
    std::vector<FWView*> controls;
    ControlsIn(g, controls);
    for (FWView* c : controls)
      EXPECT_FALSE(Overlap(band, c->GetFrame()))
          << "the title \"" << g->GetTitle().CString() << "\" covers item " << c->GetItemId();
    // A radio button set is as tall as its buttons, whatever the layout gave.
    for (std::size_t i = 0; i < controls.size(); ++i)
      for (std::size_t j = i + 1; j < controls.size(); ++j)
        EXPECT_FALSE(Overlap(controls[i]->GetFrame(), controls[j]->GetFrame()))
            << "items " << controls[i]->GetItemId() << " and " << controls[j]->GetItemId() << " in \""
            << g->GetTitle().CString() << "\"";
  }

  const elements_x11::ShownDialog shown = elements_x11::DrawAndReadDialog(*dialog);
  ASSERT_TRUE(shown.Complete()) << "the display gave no picture";
  const std::vector<std::uint32_t>& pixels = shown.pixels;
  const int width = shown.width, height = shown.height;
  std::string error;
  EXPECT_TRUE(x11_test::KeepShownPixels((fs::path(ELEMENTS_TEST_OUTPUT_DIR) / "effector_dialog_x11.png").string(),
                                        pixels, width, height, error))
      << error;
  DestroyEffectorDialog();
}

}  // namespace

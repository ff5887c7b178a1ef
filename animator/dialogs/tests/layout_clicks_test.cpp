// Every control of every window layout in the program's resource file takes
// a click on its middle: a frame drawn around controls and listed before
// them would take their clicks (the first of overlapping siblings wins).
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "base/files/resource_fork.h"
#include "base/fw_exception.h"
#include "framework/tree_node.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

bool IsWithin(const FWView* hit, const FWView* view) {
  for (; hit; hit = hit->GetParent())
    if (hit == view) return true;
  return false;
}

std::string ClassOf(const FWView* view) {
  FWDynamicString name;
  view->GetClassName(name);
  return name.CString();
}

// The controls a user clicks.  Plain and user-drawn views are left out:
// what a click on them does, if anything, is the dialog's.
bool IsClickedControl(const FWView* view) {
  if (!view->AcceptsClicks()) return false;
  static const std::set<std::string> kinds = {"CheckBox",     "Popup",         "PushButton", "OKButton",
                                              "CancelButton", "RadioButtonSet", "EditText",   "ListBox",
                                              "ColorButton",  "IconButton",    "ColorSlider", "GradientControl",
                                              "GraphControl", "TabControl",    "OutlineView"};
  return kinds.count(ClassOf(view)) != 0;
}

using LayoutClicksTest = SmallDialogTest;

TEST_F(LayoutClicksTest, EveryControlOfEveryLayoutTakesTheClickOnItsMiddle) {
  std::ifstream in(resource_test::OwnResourceFilePath(), std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  const auto contents = Atlas::ReadResourceFileContents(Atlas::ResourceBufferSource(bytes));
  ASSERT_TRUE(contents);
  int layouts = 0, controls = 0;
  std::vector<std::string> taken;
  for (const Atlas::ResourceBlock& block : contents->blocks) {
    if (block.type != Atlas::MakeFourCC("WINT")) continue;
    auto* window = new FWWindow(0);
    try {
      if (!window->Create(nullptr, block.id)) {
        delete window;
        continue;
      }
    } catch (const FWException&) {
      ADD_FAILURE() << "layout " << block.id << " does not load";
      continue;
    }
    ++layouts;
    window->Show();
    FWViewMngr& views = window->ViewMngr();
    PreorderTraversal<FWView> walk(views.GetViewTree());
    for (FWView* view = walk.First(); view; view = walk.Next()) {
      if (!IsClickedControl(view) || !view->IsVisible() || !view->IsShown()) continue;
      ++controls;
      const FWRect f = view->GetFrame();
      FWPoint middle;
      middle.Set((f.left + f.right) / 2, (f.top + f.bottom) / 2);
      middle = view->LocalToWindow(middle);
      FWView* hit = views.FindViewAt(middle, true);
      if (!IsWithin(hit, view))
        taken.push_back("layout " + std::to_string(block.id) + ": " + ClassOf(view) + " " +
                        std::to_string(view->GetItemId()) + " is covered by " +
                        (hit ? ClassOf(hit) + " " + std::to_string(hit->GetItemId()) : std::string("nothing")));
    }
    delete window;
  }
  EXPECT_GT(layouts, 20);
  EXPECT_GT(controls, 200);
  std::string all;
  for (const std::string& t : taken) all += t + "\n";
  EXPECT_TRUE(taken.empty()) << taken.size() << " controls do not take their clicks:\n" << all;
}

}  // namespace

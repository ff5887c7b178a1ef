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
#include "framework/controls/edit_text.h"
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

// Calls `visit` with each shown view of every window layout the program's
// resource file holds; returns the number of layouts made.
template <class Visit>
int ForEachLayoutView(Visit visit) {
  std::ifstream in(resource_test::OwnResourceFilePath(), std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  const auto contents = Atlas::ReadResourceFileContents(Atlas::ResourceBufferSource(bytes));
  if (!contents) {
    ADD_FAILURE() << "the resource file does not read";
    return 0;
  }
  int layouts = 0;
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
    for (FWView* view = walk.First(); view; view = walk.Next())
      if (view->IsVisible() && view->IsShown()) visit(block.id, views, view);
    delete window;
  }
  return layouts;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& t : lines) all += t + "\n";
  return all;
}

using LayoutClicksTest = SmallDialogTest;

TEST_F(LayoutClicksTest, EveryControlOfEveryLayoutTakesTheClickOnItsMiddle) {
  int controls = 0;
  std::vector<std::string> taken;
  const int layouts = ForEachLayoutView([&](std::int16_t id, FWViewMngr& views, FWView* view) {
    if (!IsClickedControl(view)) return;
    ++controls;
    const FWRect f = view->GetFrame();
    FWPoint middle;
    middle.Set((f.left + f.right) / 2, (f.top + f.bottom) / 2);
    middle = view->LocalToWindow(middle);
    FWView* hit = views.FindViewAt(middle, true);
    if (!IsWithin(hit, view))
      taken.push_back("layout " + std::to_string(id) + ": " + ClassOf(view) + " " +
                      std::to_string(view->GetItemId()) + " is covered by " +
                      (hit ? ClassOf(hit) + " " + std::to_string(hit->GetItemId()) : std::string("nothing")));
  });
  EXPECT_GT(layouts, 20);
  EXPECT_GT(controls, 200);
  EXPECT_TRUE(taken.empty()) << taken.size() << " controls do not take their clicks:\n" << Lines(taken);
}

// A number field of a layout takes the digits a user types: a field given
// the grammar of "on" and "off" refuses every digit.
TEST_F(LayoutClicksTest, EveryNumberFieldOfEveryLayoutTakesTypedDigits) {
  int fields = 0;
  std::vector<std::string> refused;
  ForEachLayoutView([&](std::int16_t id, FWViewMngr&, FWView* view) {
    auto* field = dynamic_cast<EditText*>(view);
    if (!field || !field->IsNumberMode()) return;
    ++fields;
    field->SetTextC("");
    const bool typed = field->TypeKey('1', 0) == 1 && field->TypeKey('2', 0) == 1;
    FWDynamicString text;
    field->GetText(text);
    if (!typed || std::string(text.CString()) != "12")
      refused.push_back("layout " + std::to_string(id) + ": field " + std::to_string(view->GetItemId()) +
                        " shows \"" + text.CString() + "\"");
  });
  EXPECT_GT(fields, 50);
  EXPECT_TRUE(refused.empty()) << refused.size() << " number fields refuse typed digits:\n" << Lines(refused);
}

}  // namespace

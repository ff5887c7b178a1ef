// What the program registers before it starts: the view classes its layouts
// are made from, in their order, and every class its layouts name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "animator/program/tests/started_program.h"
#include "base/fw_string.h"
#include "base/units.h"
#include "framework/view_factory.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> FactoryNames() {
  std::vector<std::string> names;
  if (auto* list = ObjectFactory<FWView>::List()) {
    ListTraversal<ObjectFactory<FWView>> walk(list);
    for (ObjectFactory<FWView>* f = walk.First(); f; f = walk.Next()) names.push_back(f->GetClassName().CString());
  }
  return names;
}

// The program's services installed, as its entry installs them.
class StaticRegistrations : public started_program::StartedProgram {};

TEST_F(StaticRegistrations, TheViewFactoriesInTheirOrderWithThePlugInViewLast) {
  EXPECT_EQ(FactoryNames(),
            (std::vector<std::string>{"CheckBox",     "ColorButton",   "ColorSlider",     "Divider",
                                      "EditText",     "ParentWindow",  "BranchItem",      "ListBox",
                                      "FWOutlineView", "FWUserControl", "FWView",         "Group",
                                      "PictureBox",   "Popup",         "PushButton",      "OKButton",
                                      "CancelButton", "RadioButtonSet", "Scroller",       "Slider",
                                      "StaticText",   "TabControl",    "GradientControl", "TW_GLView"}));
  for (const char* name : {"StatusBar", "GraphControl"}) EXPECT_EQ(FindViewFactory(FWStr<63>(name)), nullptr) << name;
  EXPECT_NE(FindViewFactory(FWStr<63>("TW_GLView")), nullptr);
  EXPECT_EQ(FWUnit::First(), &FWMeter::Instance());
}

// Every class a layout source of the program names can be made by name: a
// layout never loses a view to a missing factory.
TEST_F(StaticRegistrations, EveryClassTheLayoutsNameHasAFactory) {
  const fs::path resources = fs::path(TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "resources";
  const std::regex viewStatement(R"(^\s*view ([A-Za-z_][A-Za-z0-9_]*) \{)");
  std::set<std::string> named;
  for (const char* folder : {"framework", "Orvane_Animator"}) {
    ASSERT_TRUE(fs::is_directory(resources / folder)) << resources / folder;
    for (const auto& entry : fs::directory_iterator(resources / folder)) {
      if (entry.path().extension() != ".r") continue;
      std::ifstream in(entry.path());
      for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, viewStatement)) named.insert(m[1]);
      }
    }
  }
  EXPECT_GT(named.size(), 10u);
  for (const std::string& name : named)
    EXPECT_NE(FindViewFactory(FWStr<63>(name.c_str())), nullptr) << name;
}

}  // namespace

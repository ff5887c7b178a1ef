// The view-tree tools: debug lines and the tree as construction code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/controls/push_button.h"
#include "framework/tests/headless_fixture.h"
#include "framework/view_tree_tools.h"

namespace {

// The window is created but not shown, as the tools only read the tree and draw nothing.
class ViewTreeToolsTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window = new FWWindow(0);
    ASSERT_TRUE(window->CreateInRect(nullptr, FWRect(20, 20, 220, 220)));
  }
  FWWindow* window = nullptr;
  // Each button becomes the tree's last child, so the order of calls is the order of siblings and
  // of the preorder numbers.
  PushButton* Button(const char* title, const FWRect& rect) {
    auto* b = new PushButton;
    const FWDynamicString t(title);
    b->Create(window, rect, &t, 0);
    window->ViewMngr().GetViewTree()->AddLastChild(b);
    return b;
  }
};

TEST_F(ViewTreeToolsTest, DebugLinesNameTheViewAndItsNeighbours) {
  PushButton* first = Button("One", FWRect(10, 10, 60, 30));
  PushButton* second = Button("Two", FWRect(10, 40, 60, 60));
  second->SetItemId(7);
  char expected[256];
  // The expected line is built from the live addresses, which differ from run to run. The second
  // button is the last child, so its next link prints as 0x0.
  std::snprintf(expected, sizeof expected, "0x%lx, 7 PushButton, parent 0x%lx, prev = 0x%lx, next = 0x0, validation = 1\n",
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(second)),
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(second->GetParent())),
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(first)));
  EXPECT_EQ(FWViewDebugLine(second), expected);
}

// Array slots follow the preorder walk and not the item ids: the root is 0, the buttons are 1 and
// 2, while their ids are 3 and 4.
TEST_F(ViewTreeToolsTest, TheSourceBuildsEveryViewInPreorderAndLinksItToItsParent) {
  Button("One", FWRect(10, 10, 60, 30))->SetItemId(3);
  Button("Two", FWRect(10, 40, 60, 60))->SetItemId(4);
  const std::string source = FWViewTreeSource(window);
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // source begins with the function.
  EXPECT_EQ(source.rfind("void BuildWindowInterface(", 0), 0u);
  const std::size_t one = source.find("viewArray[1] = new PushButton");
  const std::size_t two = source.find("viewArray[2] = new PushButton");
  ASSERT_NE(one, std::string::npos) << source;
  ASSERT_NE(two, std::string::npos) << source;
  EXPECT_LT(one, two);
  EXPECT_NE(source.find("viewArray[1]->SetID(3);"), std::string::npos);
  // Both buttons hang directly under the root, so the second is appended to slot 0 and not to the
  // first button.
  EXPECT_NE(source.find("viewArray[0]->AppendChild(viewArray[2]);"), std::string::npos);
  // The root has no parent in the tree: no lines link it.
  EXPECT_EQ(source.find("viewArray[0]->SetID"), std::string::npos);

  // HOME must be set, since a string cannot be made from a null pointer.
  const std::string folder = std::string(std::getenv("HOME")) + "/tree";
  std::filesystem::create_directories(folder);
  // The caller gives only the folder; the writer picks the file's name itself.
  FWWriteViewTreeSource(window, Atlas::FS_Locator(folder.c_str()));
  std::ifstream in(folder + "/TextFileSerialize");
  // The file must hold exactly the text returned above, so building the source twice from an
  // unchanged tree has to give the same result.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), source);
}

}  // namespace

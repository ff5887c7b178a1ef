/*
 * Builds small operation menus, from static record tables or item by item, and checks their flags,
 * links, searches, callbacks and icons. The search tests share the tree of SampleTree and depend
 * on its command numbers and on the text "Save" standing in it twice. CopyFrom takes an item out
 * of its menu, so a test that copies into a linked item has to delete that item itself. The icon
 * tests run on a fixture that opens a scratch resource file first, and they follow the shared
 * images through DiskImage::UserCount.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/tests/resource_test_files.h"
#include "framework/draw/disk_image.h"
#include "framework/image_codec/disk_image_encoders.h"
#include "framework/op_menu.h"

namespace {

using Atlas::MakeFourCC;

// File
//   New        (1)
//   Recent     (2, menu)
//     Alpha    (21)
//     Save     (22)
//   Save       (3, Ctrl+S)
// Edit
//   Undo       (11, Ctrl+Z)
std::unique_ptr<FWOpMenu> SampleTree() {
  // Inner tables come before outer ones, because a menu's record ends with a pointer to its item
  // table and the number of records in it, as in "recent, 2".
  static const OpItemRecord recent[] = {{"Alpha", 21}, {"Save", 22}};
  static const OpItemRecord file[] = {
      {"New", 1},
      {"Recent", 2, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, recent, 2},
      {"Save", 3, 0, 0, 0, nullptr, nullptr, nullptr, 'S', 0x0100},
  };
  static const OpItemRecord edit[] = {{"Undo", 11, 0, 0, 0, nullptr, nullptr, nullptr, 'Z', 0x0100}};
  static const OpItemRecord bar[] = {
      {"File", 100, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, file, 3},
      {"Edit", 101, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, edit, 1},
  };
  return std::make_unique<FWOpMenu>("Root", 0, 0, 0, 0, nullptr, nullptr, nullptr, bar, 2);
}

TEST(OpMenuTest, ConstructionFlagsAndTables) {
  // The whole flag word is compared, so a bit too many fails as well as one missing.
  FWOpItem separator("-", 5, kOpSeparator);
  EXPECT_EQ(separator.flags, 0x0018u);
  // The cast gives the null the type of a C text; a null text has to end up as an empty one.
  FWOpItem plain(static_cast<const char*>(nullptr), 6, 0);
  EXPECT_TRUE(plain.text.IsEmpty());

  auto root = SampleTree();
  EXPECT_EQ(root->flags & (kOpSubMenu | kOpIconless), kOpSubMenu | kOpIconless);
  ASSERT_EQ(root->CountItems(), 2);
  auto* file = dynamic_cast<FWOpMenu*>(root->GetItem(0));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->CountItems(), 3);
  EXPECT_EQ(file->parent, root.get());
  EXPECT_NE(dynamic_cast<FWOpMenu*>(file->GetItem(1)), nullptr);
  // Index 2 exists, as the count above shows, so the null here means a plain item and not a
  // missing one. Index 3 is one past the end.
  EXPECT_EQ(dynamic_cast<FWOpMenu*>(file->GetItem(2)), nullptr);
  EXPECT_EQ(file->GetItem(3), nullptr);

  // Counted texts: a length byte, then the characters.
  static const std::uint8_t quit[] = {4, 'Q', 'u', 'i', 't', 'X'};
  // The length byte 4 covers "Quit" and leaves out the X. Reading on to the end of the array would
  // give "QuitX".
  static const OpItemRecord counted[] = {{quit, 7, 0, 0, 0, nullptr, nullptr, nullptr, 'Q', 0x0100}};
  FWOpMenu menu(130, counted, 1);
  EXPECT_EQ(menu.command, 130);
  EXPECT_TRUE(menu.GetItem(0)->text == "Quit");
}

TEST(OpMenuTest, SetTextMarksOnlyChanges) {
  FWOpItem item("Open", 1, 0);
  item.SetText("Open");
  EXPECT_EQ(item.flags & kOpTextChanged, 0u);
  item.SetText("Open...");
  EXPECT_NE(item.flags & kOpTextChanged, 0u);
  EXPECT_TRUE(item.text == "Open...");
}

TEST(OpMenuTest, ChainEditing) {
  FWOpMenu menu("M", 1, 0);
  auto* a = new FWOpItem("A", 1, 0);
  auto* b = new FWOpItem("B", 2, 0);
  // AppendItem answers the item that was last before: null for the first one, a when b follows it.
  // Appending null answers null too.
  EXPECT_EQ(menu.AppendItem(a), nullptr);
  EXPECT_EQ(menu.AppendItem(b), a);
  EXPECT_EQ(menu.AppendItem(nullptr), nullptr);
  auto* c = new FWOpItem("C", 3, 0);
  // The chain is now a, c, b: c takes index 1 and the menu as its parent, and b moves on to index
  // 2, where the next check looks for it.
  c->InsertAfter(a);
  EXPECT_EQ(menu.GetItem(1), c);
  EXPECT_EQ(c->parent, &menu);

  EXPECT_EQ(menu.SetItemEnabled(2, false), b);
  EXPECT_NE(b->flags & kOpDisabled, 0u);
  EXPECT_EQ(menu.SetItemChecked(0, true), a);
  EXPECT_NE(a->flags & kOpChecked, 0u);
  EXPECT_EQ(menu.SetItemEnabled(7, true), nullptr);

  // Index 0 is a, so a must not be used from here on. The new first item has to lose its link
  // back.
  menu.DeleteItem(0);
  EXPECT_EQ(menu.firstItem, c);
  EXPECT_EQ(c->prev, nullptr);
  EXPECT_EQ(menu.CountItems(), 2);
  menu.DeleteItem(5);
  EXPECT_EQ(menu.CountItems(), 2);
}

TEST(OpMenuTest, TreeSearches) {
  auto root = SampleTree();
  // 99 is no valid index in this tree, so a search that leaves the variable alone is noticed.
  std::int32_t index = 99;
  FWUserOp* undo = root->FindByKey('Z', 0x0100, &index);
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->command, 11);
  EXPECT_EQ(index, 1);
  // Only the modifier bits 0x1F00 are compared.
  EXPECT_EQ(root->FindByKey('Z', 0x0180, nullptr), undo);
  // 0x0300 has the bit 0x0200 more than the item's 0x0100, inside the compared range, while the
  // 0x80 of 0x0180 lies outside it.
  EXPECT_EQ(root->FindByKey('Z', 0x0300, nullptr), nullptr);
  EXPECT_EQ(root->FindByCommand(22, &index)->text, "Save");
  // The index is that of the top-level menu, not the place in the item's own menu: Save (22) is at
  // place 1 of Recent, but lies under File, which is place 0 of the root.
  EXPECT_EQ(index, 0);
  EXPECT_EQ(root->FindByCommand(999, &index), nullptr);

  // The whole tree in depth-first order.
  std::string order;
  // NextInTree keeps the depth up to date, one more on entering a menu and one less on leaving it.
  // Thus Save3, the last item of Recent, is followed by Save2 in File.
  std::int32_t depth = 0;
  for (FWUserOp* item = root.get(); item; item = item->NextInTree(root.get(), &depth))
    order += std::string(item->text.CString()) + std::to_string(depth) + " ";
  EXPECT_EQ(order, "Root0 File1 New2 Recent2 Alpha3 Save3 Save2 Edit1 Undo2 ");

  auto* file = static_cast<FWOpMenu*>(root->GetItem(0));
  EXPECT_EQ(file->FindCommand(11)->text, "Undo");  // the walk goes on past the menu
  // Command 22 is not a direct item of File but one of Recent, so the call has to reach into
  // nested menus.
  file->SetCommandEnabled(22, false);
  EXPECT_NE(root->FindByCommand(22, nullptr)->flags & kOpDisabled, 0u);
}

TEST(OpMenuTest, FindByPath) {
  auto root = SampleTree();
  struct Case {
    const char* path;
    std::int32_t command;  // -1: nothing found
    // Top-level menu of the hit; 1, the last menu, when the search ran through the tree in vain,
    // and -1 for an empty path.
    std::int32_t menuIndex;
  };
  // Each part of a path is searched for onward from the hit before it, in tree order and not just
  // among its children: "Alpha:Save" finds 22, which is a sibling of Alpha.
  const Case cases[] = {
      {"Save", 22, 0},         // the first "Save" depth first is the one in Recent
      {"Recent:Save", 22, 0},  // searched on from Recent
      {"File:Save", 22, 0},
      {"Recent:Alpha:Save", 22, 0},
      {"Alpha:Save", 22, 0},
      {"Undo", 11, 1},
      {"Edit:Undo", 11, 1},
      {"Recent:New", -1, 1},  // New lies before Recent
      {"Nothing", -1, 1},
      {"", -1, -1},
  };
  for (const Case& c : cases) {
    // Set anew for each path, so that an index left over from the case before cannot pass.
    std::int32_t index = 99;
    FWUserOp* found = root->FindByPath(c.path, &index);
    if (c.command < 0) {
      EXPECT_EQ(found, nullptr) << c.path;
    } else {
      ASSERT_NE(found, nullptr) << c.path;
      EXPECT_EQ(found->command, c.command) << c.path;
    }
    EXPECT_EQ(index, c.menuIndex) << c.path;
  }
  EXPECT_EQ(root->FindByPath(nullptr, nullptr), nullptr);
}

// Answers the new count, so the results 1 and 2 below show that both callbacks ran on the same
// item.
std::int32_t CountCalls(FWUserOp* item) { return ++item->userValue; }

TEST(OpMenuTest, CallbacksAndCopies) {
  FWOpItem item("Go", 4, kOpToggle | kOpChecked, 0, 0, CountCalls, CountCalls, nullptr, 'G', 0x0100);
  EXPECT_EQ(item.Update(), 1);
  EXPECT_EQ(item.Execute(), 2);
  EXPECT_EQ(item.CallThird(), 0);

  FWOpMenu menu("M", 1, 0);
  // Starts with the submenu flag and inside a menu, so that the copy has to get rid of both.
  auto* copy = new FWOpItem("", 0, kOpSubMenu);
  menu.AppendItem(copy);
  copy->CopyFrom(item);
  EXPECT_EQ(copy->parent, nullptr);
  EXPECT_EQ(menu.CountItems(), 0);
  EXPECT_TRUE(copy->text == "Go");
  // The source's flags with the borrowed mark; a plain item is never a menu.
  EXPECT_EQ(copy->flags, kOpToggle | kOpChecked | kOpBorrowedIcons);
  EXPECT_EQ(copy->keyChar, 'G');
  EXPECT_EQ(copy->userValue, 2);
  // The menu's chain no longer holds the copy, so nothing but this line frees it.
  delete copy;
}

// Id 301 exists just as a picture and 302 just as a colour icon, so the kind of a loaded image
// tells which resource it came from.
std::vector<Atlas::ResourceBlock> IconBlocks() {
  FWDecodedImage image;
  image.Allocate(FWRect(0, 0, 4, 4));
  std::fill(image.pixels.begin(), image.pixels.end(), 0xFF336699u);
  return {{MakeFourCC("PICT"), 301, 0, FWEncodePicture(image)},
          {MakeFourCC("cicn"), 302, 0, FWEncodeDiskImage(MakeFourCC("cicn"), image)}};
}

class OpMenuIconTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without its resources.
  void SetUp() override { ASSERT_TRUE(icons.IsOpen()); }
  resource_test::OpenScratchResources icons{"op-icons.rsrc", IconBlocks()};
};

TEST_F(OpMenuIconTest, IconsLoadFromPictureOrColourIcon) {
  FWOpItem item("I", 1, 0, 301, 302);
  ASSERT_NE(item.icon, nullptr);
  ASSERT_NE(item.icon2, nullptr);
  EXPECT_EQ(item.icon->GetKind(), MakeFourCC("PICT"));
  EXPECT_EQ(item.icon2->GetKind(), MakeFourCC("cicn"));
  // Both an id of 0 and an id without a resource leave a null icon, and the images held before are
  // let go, which brings the count for 301 to 0.
  item.SetIcons(0, 999);
  EXPECT_EQ(item.icon, nullptr);
  EXPECT_EQ(item.icon2, nullptr);
  EXPECT_EQ(DiskImage::UserCount(301, MakeFourCC("PICT")), 0u);

  static const OpItemRecord withIcon[] = {{"I", 1, 0, 301}};
  // One item with an icon in the table is enough for the menu to lose its iconless mark.
  FWOpMenu menu("M", 1, 0, 0, 0, nullptr, nullptr, nullptr, withIcon, 1);
  EXPECT_EQ(menu.flags & kOpIconless, 0u);
}

// A copy shares its source's images and keeps its own hold on them: the
// source can go first, or the copy.
TEST_F(OpMenuIconTest, CopiedIconsOutliveEitherSide) {
  const auto pict = MakeFourCC("PICT");
  auto source = std::make_unique<FWOpItem>("Help", 9, 0, 301);
  auto copy = std::make_unique<FWOpItem>("", 0, 0);
  copy->CopyFrom(*source);
  EXPECT_NE(copy->flags & kOpBorrowedIcons, 0u);
  EXPECT_EQ(copy->icon, source->icon);
  source.reset();
  // The copy is the one user left. The check is fatal, so that the next line does not touch an
  // image already freed.
  ASSERT_EQ(DiskImage::UserCount(301, pict), 1u);
  EXPECT_EQ(copy->icon->Width(), 4);  // still a living image (AddressSanitizer)
  copy.reset();
  EXPECT_EQ(DiskImage::UserCount(301, pict), 0u);

  source = std::make_unique<FWOpItem>("Help", 9, 0, 301);
  copy = std::make_unique<FWOpItem>("", 0, 0);
  copy->CopyFrom(*source);
  copy.reset();
  ASSERT_EQ(DiskImage::UserCount(301, pict), 1u);
  EXPECT_EQ(source->icon->Width(), 4);

  // Copying again lets go of the images held before.
  auto other = std::make_unique<FWOpItem>("Other", 1, 0, 302);
  other->CopyFrom(*source);
  EXPECT_EQ(DiskImage::UserCount(302, MakeFourCC("cicn")), 0u);
  // The two users are source and other.
  EXPECT_EQ(DiskImage::UserCount(301, pict), 2u);
}

}  // namespace

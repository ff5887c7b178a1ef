#include <gtest/gtest.h>


#include "base/byte_order.h"
#include "base/files/resource_file.h"
#include "base/files/resource_fork.h"
#include "base/tests/resource_test_files.h"
#include "framework/menu_manager.h"
#include "framework/menu_resource_text.h"
#include "framework/menu_resources.h"
#include "framework/tests/headless_fixture.h"

namespace {

using Atlas::MakeFourCC;

std::vector<std::uint8_t> CompileMenu(const std::string& body) {
  Atlas::ResourceEncoderRegistry registry;
  RegisterMenuResourceEncoder(registry);
  Atlas::ResourceSourceCursor cursor(Atlas::TokenizeResourceSource(body, "menu.r"), "menu.r", 1);
  return registry.Find(MakeFourCC("FMNU"))->encode(cursor);
}

std::int32_t Update(FWUserOp*) { return 0; }
std::int32_t Execute(FWUserOp*) { return 0; }

// A resource file of menus for one test; opened while it lives.
class MenuFile : public resource_test::OpenScratchResources {
 public:
  explicit MenuFile(const std::vector<std::pair<int, std::vector<std::uint8_t>>>& menus)
      : OpenScratchResources("menus.rsrc", Blocks(menus)) {}

 private:
  static std::vector<Atlas::ResourceBlock> Blocks(const std::vector<std::pair<int, std::vector<std::uint8_t>>>& menus) {
    std::vector<Atlas::ResourceBlock> blocks;
    for (const auto& [id, bytes] : menus) blocks.push_back({MakeFourCC("FMNU"), std::int16_t(id), 0, bytes});
    return blocks;
  }
};

TEST(MenuResourcesTest, EntriesBecomeCountedRecords) {
  MenuFile file({{130, CompileMenu(R"(
      stnd "New"
      scut "Quit" key "q" shift
      icon "Open" icon 301
      scon "Print" key "P" icon 302 command 77
      sept
      subm "Recent" menu 131
      other 'xtra'
  )")},
                 {131, CompileMenu(R"(stnd "Alpha")")}});
  ASSERT_TRUE(file.IsOpen());
  FWMenuResourceTable table;
  std::int32_t count = 0;
  const OpItemRecord* r = FWReadMenuResource(130, table, count, Update, Execute, true);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(count, 7);
  FWDynamicString text;
  OpRecordText(r[0], true, text);
  EXPECT_TRUE(text == "New");
  EXPECT_EQ(r[0].command, 130 * 65536 + 1);
  EXPECT_EQ(r[2].command, 8519683);  // entry 3 of 130
  EXPECT_EQ(r[0].flags, 0x0006u);
  EXPECT_EQ(r[0].updateCallback, Update);
  EXPECT_EQ(r[1].keyChar, 'Q');  // stored in upper case
  EXPECT_EQ(r[1].modifiers, 0x0300);
  EXPECT_EQ(r[2].iconId, 301);
  EXPECT_EQ(r[3].command, 77);
  EXPECT_EQ(r[3].modifiers, 0x0100);
  EXPECT_EQ(r[3].iconId, 302);
  OpRecordText(r[4], true, text);
  EXPECT_TRUE(text == "-");
  EXPECT_EQ(r[4].flags, 0x0006u | kOpSeparator);
  EXPECT_EQ(r[4].executeCallback, nullptr);
  EXPECT_EQ(r[5].flags & kOpSubMenu, kOpSubMenu);
  ASSERT_EQ(r[5].count, 1);
  OpRecordText(r[5].subTable[0], true, text);
  EXPECT_TRUE(text == "Alpha");
  EXPECT_EQ(r[5].subTable[0].command, 131 * 65536 + 1);
  OpRecordText(r[6], true, text);
  EXPECT_TRUE(text.IsEmpty());

  // Without the checkable flag the entries start with no flags.
  r = FWReadMenuResource(130, table, count, nullptr, nullptr, false);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[0].flags, 0u);

  // Texts by entry number, skipping the payloads before them.
  struct Case {
    std::int32_t entry;
    bool found;
    const char* text;
  };
  const Case cases[] = {{1, true, "New"},     {3, true, "Open"}, {4, true, "Print"}, {6, true, "Recent"},
                        {7, true, ""},        {5, true, ""},     {8, false, ""},     {0, false, ""}};
  for (const Case& c : cases) {
    FWDynamicString entryText("unchanged");
    EXPECT_EQ(FWGetMenuResourceText(130, c.entry, entryText), c.found) << c.entry;
    if (c.found) EXPECT_STREQ(entryText.CString(), c.text) << c.entry;
  }
  EXPECT_FALSE(FWGetMenuResourceText(999, 1, text));
}

TEST(MenuResourcesTest, AnEntryMarkedDisabledStartsDisabledAndDumpsBack) {
  const std::vector<std::uint8_t> bytes = CompileMenu(R"(
      stnd "Merge" disabled
      scut "Save" key "S" disabled command 77
      stnd "Close"
  )");
  MenuFile file({{150, bytes}});
  FWMenuResourceTable table;
  std::int32_t count = 0;
  const OpItemRecord* r = FWReadMenuResource(150, table, count, Update, Execute, false);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(r[0].flags, kOpDisabled);
  EXPECT_EQ(r[1].flags, kOpDisabled);
  EXPECT_EQ(r[1].command, 77);
  EXPECT_EQ(r[2].flags, 0u);

  Atlas::ResourceEncoderRegistry registry;
  RegisterMenuResourceEncoder(registry);
  const std::optional<std::string> text = registry.Find(MakeFourCC("FMNU"))->decode(bytes);
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("stnd \"Merge\" disabled\n"), std::string::npos) << *text;
  EXPECT_NE(text->find("scut \"Save\" key \"S\" disabled command 77\n"), std::string::npos) << *text;
  EXPECT_EQ(CompileMenu(*text), bytes);
}

TEST(MenuResourcesTest, AfterAnIconEntryTheNextTextIsFound) {
  MenuFile file({{140, CompileMenu(R"(icon "Picture" icon 5  stnd "Second")")}});
  FWDynamicString text;
  ASSERT_TRUE(FWGetMenuResourceText(140, 2, text));
  EXPECT_TRUE(text == "Second");
}

TEST(MenuResourcesTest, EmptyMissingAndDamagedMenus) {
  std::vector<std::uint8_t> huge = CompileMenu(R"(stnd "A")");
  Atlas::StoreBE32(huge.data() + 4, 0x7FFFFFFF);  // far more entries than the bytes hold
  std::vector<std::uint8_t> cut = CompileMenu(R"(stnd "Abcdef")");
  cut.resize(cut.size() - 2);
  MenuFile file({{150, CompileMenu("")},
                 {151, huge},
                 {152, cut},
                 {153, CompileMenu(R"(stnd "Top" subm "Self" menu 153)")},
                 {154, CompileMenu(R"(subm "Down" menu 155)")},
                 {155, CompileMenu(R"(subm "Up" menu 154)")},
                 {156, CompileMenu(R"(subm "Missing" menu 999 subm "Empty" menu 150 stnd "After")")},
                 {157, CompileMenu(R"(subm "Twice" menu 158 subm "Again" menu 158)")},
                 {158, CompileMenu(R"(stnd "Leaf")")}});
  FWMenuResourceTable table;
  std::int32_t count = -1;
  EXPECT_EQ(FWReadMenuResource(150, table, count, nullptr, nullptr, false), nullptr);  // count 0: no table
  EXPECT_EQ(count, 0);
  EXPECT_EQ(FWReadMenuResource(149, table, count, nullptr, nullptr, false), nullptr);
  EXPECT_EQ(FWReadMenuResource(151, table, count, nullptr, nullptr, false), nullptr);
  EXPECT_EQ(FWReadMenuResource(152, table, count, nullptr, nullptr, false), nullptr);
  // A menu inside itself, directly or through another, is refused at once.
  EXPECT_EQ(FWReadMenuResource(153, table, count, nullptr, nullptr, false), nullptr);
  EXPECT_EQ(FWReadMenuResource(154, table, count, nullptr, nullptr, false), nullptr);

  // A missing or empty sub-menu leaves an entry without items.
  const OpItemRecord* r = FWReadMenuResource(156, table, count, nullptr, nullptr, false);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(r[0].subTable, nullptr);
  EXPECT_EQ(r[1].count, 0);
  // The same menu twice side by side is no cycle.
  r = FWReadMenuResource(157, table, count, nullptr, nullptr, false);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[1].count, 1);
}

// A plug-in's menus may nest without a cycle and still never end: distinct
// menus each inside the last, or a few menus naming each other many times.
TEST(MenuResourcesTest, TreesPastTheLimitsGiveNull) {
  std::vector<std::pair<int, std::vector<std::uint8_t>>> menus;
  const int deep = int(fmnu::kMaxDepth) + 8;
  for (int i = 0; i < deep; ++i)
    menus.push_back({1000 + i, CompileMenu("subm \"Down\" menu " + std::to_string(1001 + i))});
  menus.push_back({1000 + deep, CompileMenu(R"(stnd "Bottom")")});
  // Four levels of 20 entries, each naming the next level: 168420 entries.
  for (int level = 0; level < 4; ++level) {
    std::string body;
    for (int i = 0; i < 20; ++i) body += "subm \"Fan\" menu " + std::to_string(2001 + level) + "\n";
    menus.push_back({2000 + level, CompileMenu(body)});
  }
  menus.push_back({2004, CompileMenu(R"(stnd "Leaf")")});
  MenuFile file(menus);
  ASSERT_TRUE(file.IsOpen());
  FWMenuResourceTable table;
  std::int32_t count = -1;
  EXPECT_EQ(FWReadMenuResource(1000, table, count, nullptr, nullptr, false), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(FWReadMenuResource(2000, table, count, nullptr, nullptr, false), nullptr);
  // Within the limits the same menus read.
  EXPECT_NE(FWReadMenuResource(1000 + deep - int(fmnu::kMaxDepth) + 1, table, count, nullptr, nullptr, false),
            nullptr);
  EXPECT_NE(FWReadMenuResource(2001, table, count, nullptr, nullptr, false), nullptr);
  EXPECT_EQ(count, 20);
}

// Menus cut short or with one byte changed anywhere read as a table or as
// null, and their texts as found or not, never past the bytes.
TEST(MenuResourcesTest, DamagedBytesReadSafely) {
  const std::vector<std::uint8_t> good = CompileMenu(R"(
      stnd "New"  scut "Save" key "S" shift  icon "Open" icon 301  scon "Print" key "P" icon 302
      sept  subm "Recent" menu 161  other 'xtra' command 9)");
  const std::vector<std::uint8_t> sub = CompileMenu(R"(stnd "Alpha")");
  auto tryBytes = [&](const std::vector<std::uint8_t>& bytes) {
    MenuFile file({{160, bytes}, {161, sub}});
    ASSERT_TRUE(file.IsOpen());
    FWMenuResourceTable table;
    std::int32_t count = -1;
    const OpItemRecord* r = FWReadMenuResource(160, table, count, Update, Execute, false);
    EXPECT_EQ(r == nullptr, count == 0);
    if (r) delete FWOpMenu::FromCounted(r[0]);
    FWDynamicString text;
    for (std::int32_t entry = 1; entry <= 8; ++entry) FWGetMenuResourceText(160, entry, text);
  };
  for (std::size_t n = 0; n < good.size(); ++n) {
    if (n > 0) tryBytes(std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(n)));
    for (std::uint8_t value : {0x00, 0x3F, 0x40, 0xFF}) {
      std::vector<std::uint8_t> changed = good;
      changed[n] = value;
      tryBytes(changed);
    }
  }
}

class MenuBarLoadTest : public HeadlessTest {
 protected:
  void TearDown() override {
    delete FWGetMenuMgr();
    HeadlessTest::TearDown();
  }
};

TEST_F(MenuBarLoadTest, TheFirstEntryOfTheBarMenuListsTheTitles) {
  MenuFile file({{0, CompileMenu(R"(subm "Root" menu 1)")},
                 {1, CompileMenu(R"(subm "File" menu 128  subm "Edit" menu 129)")},
                 {128, CompileMenu(R"(stnd "New"  scut "Save" key "s"  sept  stnd "Quit")")},
                 {129, CompileMenu(R"(scut "Undo" key "z" shift)")}});
  ASSERT_TRUE(FWLoadMenuBar(0, Update, Execute));
  FWMenuMgr* menus = FWGetMenuMgr();
  FWOpMenu* root = menus->GetRoot();
  ASSERT_EQ(root->CountItems(), 2);
  EXPECT_TRUE(root->GetItem(1)->text == "Edit");
  EXPECT_EQ(root->GetItem(0)->CountItems(), 4);
  ASSERT_TRUE(FWIsMenu(menus->MenuBar()));
  const FWMenuHandle fileMenu = FWMenuItemAt(menus->MenuBar(), 0)->subMenu;
  EXPECT_EQ(FWMenuItemAt(fileMenu, 1)->text, "Save\tCtrl+S");
  const FWMenuHandle editMenu = FWMenuItemAt(menus->MenuBar(), 1)->subMenu;
  EXPECT_EQ(FWMenuItemAt(editMenu, 0)->text, "Undo\tCtrl+Shift+Z");
  EXPECT_FALSE(FWLoadMenuBar(77, Update, Execute));
}

// A sub-menu entry whose menu is missing or empty is an item without items;
// the bar shows it as an empty sub-menu, which opens like any other.
TEST_F(MenuBarLoadTest, EntriesOfMissingSubMenusOpenEmpty) {
  MenuFile file({{0, CompileMenu(R"(subm "Root" menu 1)")},
                 {1, CompileMenu(R"(subm "File" menu 128  subm "Gone" menu 999)")},
                 {128, CompileMenu(R"(stnd "New"  subm "Missing" menu 998)")}});
  ASSERT_TRUE(FWLoadMenuBar(0, Update, Execute));
  FWMenuMgr* menus = FWGetMenuMgr();
  const FWMenuHandle bar = menus->MenuBar();
  ASSERT_EQ(FWMenuItemCount(bar), 2);
  const FWMenuHandle fileMenu = FWMenuItemAt(bar, 0)->subMenu;
  for (const FWMenuHandle menu : {FWMenuItemAt(fileMenu, 1)->subMenu, FWMenuItemAt(bar, 1)->subMenu}) {
    ASSERT_TRUE(FWIsMenu(menu));
    EXPECT_EQ(FWMenuItemCount(menu), 0);
    FWNativeMessage m;
    m.kind = FWNativeKind::kMenuOpening;
    m.menu = menu;
    std::int32_t result = -1;
    EXPECT_TRUE(menus->HandleMessage(m, result));
  }
  EXPECT_EQ(menus->CommandCount(), 1u);
}

}  // namespace

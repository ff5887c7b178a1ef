// The shading control's menu, built from the program's resources, over
// three windows: what it checks and what each entry does.
#include "animator/views/shade_mode_popup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "animator/scene/selection_set.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window_view.h"
#include "base/fw_string.h"
#include "framework/menu_resources.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"

namespace {

// The menu's resource id goes in the high 16 bits and the entry's number, counted from one, in the
// low 16. Entry 3 of menu 242 is 242 * 65536 + 3 = 15859715. The or only adds the two while n lies
// between 0 and 65535.
constexpr std::int32_t Command(std::int32_t menu, std::int32_t n) { return (menu << 16) | n; }

// The tests reach the popup from two sides. One builds a menu from the resources, lets Prepare
// check it and reads the flags back; the other hands Choose a packed command with no menu at all
// and reads the window's ViewSet and the posted changes.
class ShadeModePopupTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    top = MakeShownView(1, 10, 10, 300, 200);
    front = MakeShownView(2, 320, 10, 300, 200);
    camera = MakeShownView(4, 10, 230, 300, 200);
    for (const char* name : {"Key Lights", "Rim Lights"}) {
      const FWStr<31> text(name);
      sets.push_back(SelectionSet_Create(&text));
    }
    // Key Lights heads the list and Rim Lights follows it. That order fixes their places in the
    // lighting menu, so the tests count on sets[0] being entry 4 and sets[1] entry 5.
    SelectionSet_AddToList(nullptr, sets[0]);
    SelectionSet_AddToList(sets[0], sets[1]);
    // Drops what the set-up itself posted, so that a test finds only its own changes.
    TakeChanges();
  }
  void TearDown() override {
    SelectionSet_FreeAll();
    ViewsTest::TearDown();
  }
  // Each call builds a new menu, so checks left by an earlier Prepare cannot carry over into the
  // next comparison. An id without records gives null, which the caller has to test before using
  // the menu.
  static std::unique_ptr<FWPopupMenu> Menu(std::int32_t id) {
    FWMenuResourceTable table;
    std::int32_t count = 0;
    const OpItemRecord* records = FWReadMenuResource(id, table, count, nullptr, nullptr, true);
    if (!records) return nullptr;
    return std::make_unique<FWPopupMenu>(new FWOpMenu(id, records, count), true);
  }
  // Positions here count from zero while command numbers count from one: from 14, count 2 reads
  // entries 15 and 16. The range must lie inside the menu, because each item is dereferenced.
  static std::vector<bool> Checks(const FWOpMenu& menu, std::int32_t from, std::int32_t count) {
    std::vector<bool> out;
    for (std::int32_t i = from; i < from + count; ++i) out.push_back((menu.GetItem(i)->flags & kOpChecked) != 0);
    return out;
  }
  // Asking takes the posted changes away, so a second question about the same action finds
  // nothing. A change names its window by kind, not by pointer.
  bool RedrawPostedFor(std::int32_t kind) {
    const std::vector<PostedChange> changes = TakeChanges();
    return std::any_of(changes.begin(), changes.end(), [&](const PostedChange& c) {
      return c.code == kChangeRedrawView && c.object == std::intptr_t(kind);
    });
  }
  TWWindowView* top = nullptr;
  TWWindowView* front = nullptr;
  TWWindowView* camera = nullptr;
  std::vector<SelectionSet*> sets;
};

// The window's mode, engine, lighting set and switches are checked, and
// the lighting menu lists the selection sets after its separator.
TEST_F(ShadeModePopupTest, TheMenuChecksTheWindowsSettingsAndListsTheSets) {
  // Both resources have the same layout, so one set of expectations serves them.
  for (std::int32_t id : {242, 243}) {
    SCOPED_TRACE(id);
    ViewSet& set = top->GetViewSet();
    // A shading mode is the zero-based position of its entry: mode 4 checks position 4, which
    // Choose knows as entry 5.
    set.SetShadeMode(4);
    set.SetEngineKind(2);
    set.SetDisplayFlag(0, false);
    set.SetDisplayFlag(1, true);
    set.SetMode(2);
    set.SetLightSet(sets[1]);
    std::unique_ptr<FWPopupMenu> popup = Menu(id);
    ASSERT_NE(popup, nullptr);
    FWOpMenu& menu = *popup->GetMenu();
    // A fatal check, because the lines below read items by fixed position up to 15.
    ASSERT_EQ(menu.CountItems(), 17);
    ShadeModePopupPrepare(popup.get(), *top);
    EXPECT_EQ(Checks(menu, 0, 10),
              (std::vector<bool>{false, false, false, false, true, false, false, false, false, false}));
    EXPECT_EQ(Checks(menu, 14, 2), (std::vector<bool>{false, true}));
    // Positions 11 and 12 are items that are menus themselves; the cast gives null for a plain
    // entry, and the assertion stops the test before either is used.
    auto* engine = dynamic_cast<FWOpMenu*>(menu.GetItem(11));
    auto* lighting = dynamic_cast<FWOpMenu*>(menu.GetItem(12));
    ASSERT_TRUE(engine && lighting);
    // Engine kinds count from one, so kind 2 checks position 1.
    EXPECT_EQ(Checks(*engine, 0, 2), (std::vector<bool>{false, true}));
    // Three fixed entries, the separator being the last of them, and then the two sets make five.
    ASSERT_EQ(lighting->CountItems(), 5);
    EXPECT_EQ(Checks(*lighting, 0, 5), (std::vector<bool>{false, false, false, false, true}));
    EXPECT_STREQ(lighting->GetItem(3)->text.CString(), "Key Lights");
    EXPECT_EQ(lighting->GetItem(4)->command, Command(249, 5));

    // The window keeps sets[1] as its light set. Only the mode moves from 2 to 1, so the check
    // goes from the set at position 4 to the fixed entry at position 1.
    set.SetMode(1);
    set.SetEngineKind(1);
    std::unique_ptr<FWPopupMenu> again = Menu(id);
    ShadeModePopupPrepare(again.get(), *top);
    auto* lights = dynamic_cast<FWOpMenu*>(again->GetMenu()->GetItem(12));
    EXPECT_EQ(Checks(*lights, 0, 5), (std::vector<bool>{false, true, false, false, false}))
        << "a set is checked only while the window lights with a set";
    EXPECT_EQ(Checks(*dynamic_cast<FWOpMenu*>(again->GetMenu()->GetItem(11)), 0, 2), (std::vector<bool>{true, false}));
  }
}

// Each entry on the Top window: a mode for it alone or, asked, for every
// window; the switches flip; the engine and lighting sub-menus set theirs
// and redraw; the copy gives the other windows Top's settings.
TEST_F(ShadeModePopupTest, EachEntryChangesItsSettingOfTheWindowOrOfEveryWindow) {
  // A common start of 8 differs from both modes chosen below, so a window that was left alone can
  // be told from one that changed.
  for (TWWindowView* w : {top, front, camera}) w->GetViewSet().SetShadeMode(8);
  EXPECT_TRUE(ShadeModePopupChoose(top, Command(242, 3), false));
  EXPECT_EQ(top->GetViewSet().GetShadeMode(), 2);
  EXPECT_EQ(front->GetViewSet().GetShadeMode(), 8) << "this window only";
  EXPECT_TRUE(ShadeModePopupChoose(top, Command(242, 10), true));
  for (TWWindowView* w : {top, front, camera}) EXPECT_EQ(w->GetViewSet().GetShadeMode(), 9) << w->GetKind();

  // Entry 15 flips bit 0 and entry 16 bit 1. From 0, entry 16 gives 2, entry 15 then gives 3, and
  // entry 16 again leaves 1.
  top->GetViewSet().SetDisplayFlags(0);
  EXPECT_TRUE(ShadeModePopupChoose(top, Command(242, 16), false));
  EXPECT_EQ(top->GetViewSet().GetDisplayFlags(), 2);
  EXPECT_TRUE(ShadeModePopupChoose(top, Command(242, 15), false));
  EXPECT_TRUE(ShadeModePopupChoose(top, Command(242, 16), false));
  EXPECT_EQ(top->GetViewSet().GetDisplayFlags(), 1);

  EXPECT_TRUE(ShadeModePopupChoose(top, Command(245, 1), false));
  EXPECT_EQ(top->GetViewSet().GetEngineKind(), 1);

  // The rows build on each other. The last two, the separator and a number past the last set, are
  // refused and must leave the mode 2 and sets[0] that the fourth row chose. A null set means the
  // light set is not compared.
  struct Lighting {
    std::int32_t n;
    bool taken;
    std::int32_t mode;
    SelectionSet* set;
  } lighting[] = {
      {1, true, 0, nullptr}, {2, true, 1, nullptr}, {5, true, 2, sets[1]},
      {4, true, 2, sets[0]}, {3, false, 2, sets[0]}, {6, false, 2, sets[0]},
  };
  for (const Lighting& c : lighting) {
    SCOPED_TRACE(c.n);
    // Clears the previous row's redraw, so that a refused row cannot pass for one that posted.
    TakeChanges();
    EXPECT_EQ(ShadeModePopupChoose(top, Command(249, c.n), false), c.taken);
    EXPECT_EQ(top->GetViewSet().GetMode(), c.mode);
    if (c.set) EXPECT_EQ(top->GetViewSet().GetLightSet(), c.set);
    EXPECT_EQ(RedrawPostedFor(1), c.taken);
  }

  TakeChanges();
  EXPECT_TRUE(ShadeModePopupChoose(top, Command(242, 17), false));
  EXPECT_TRUE(RedrawPostedFor(2));
  for (TWWindowView* w : {front, camera}) {
    SCOPED_TRACE(w->GetKind());
    const ViewSet& set = w->GetViewSet();
    EXPECT_EQ(set.GetShadeMode(), 9);
    EXPECT_EQ(set.GetEngineKind(), 1);
    // Compares only the two bits the menu's switches flip.
    EXPECT_EQ(set.GetDisplayFlags() & 3, 1);
    EXPECT_EQ(set.GetMode(), 2);
    EXPECT_EQ(set.GetLightSet(), sets[0]);
  }

  // Refused are the empty answer, entry 11 between the modes and the sub-menus, one past the 17
  // entries, one past the two engines, and a menu id used nowhere above.
  for (std::int32_t answer : {0, Command(242, 11), Command(242, 18), Command(245, 3), Command(255, 1)})
    EXPECT_FALSE(ShadeModePopupChoose(top, answer, true)) << std::hex << answer;
  EXPECT_FALSE(ShadeModePopupChoose(nullptr, Command(242, 1), false));
}

}  // namespace

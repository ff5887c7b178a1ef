// The popup list over the test host: its size and place, the entry chosen
// at the release, the highlight, and its drawn frame.
#include <gtest/gtest.h>

#include "plugins/kit/ui/bindings.h"
#include "plugins/kit/ui/items.h"
#include "plugins/kit/ui/window.h"
#include "ui_test_host.h"

namespace {

struct Entry {
  std::string text;
  bool enabled = true;
  bool checked = false;
};

class TestList : public CTextBase {
 public:
  TestList(std::int32_t mode, std::vector<Entry> entries) : CTextBase(mode), entries(std::move(entries)) {}
  std::vector<Entry> entries;
  PStr255 GetText(std::int32_t i) const override { return PStrFrom(entries.at(std::size_t(i)).text.c_str()); }
  bool IsEnabled(std::int32_t i) const override { return entries.at(std::size_t(i)).enabled; }
  bool IsChecked(std::int32_t i) const override { return entries.at(std::size_t(i)).checked; }
  void SetChecked(std::int32_t i, bool on) override { entries.at(std::size_t(i)).checked = on; }
  std::int32_t Count() const override { return std::int32_t(entries.size()); }
};

struct Fixture {
  TestHost host;
  TW_Control view, anchor;
  std::unique_ptr<CTWU_Window> window;
  Fixture() {
    host.dialogSurface.bounds = TW_Rect{0, 0, 200, 200};
    host.dialogSurface.pixels.assign(200 * 200, 0xFFFFFF);
    view = host.Add(40, kControlUserView);
    anchor = host.Add(41, kControlPushButton);
    host.Of(anchor).bounds = TW_Rect{40, 50, 100, 70};  // left, top, right, bottom
    window = std::make_unique<CTWU_Window>(100, nullptr);
  }
};

// Line height 14: entries 16 high, separators 6.
TEST(KitPopupTest, AnEmptyListOpensSmallAndChoosesNothing) {
  Fixture f;
  CTWU_Popup popup(f.view);
  EXPECT_EQ(f.host.Of(f.view).visible, 0);
  f.host.mouse = {{true, 45, 55}, {false, 45, 55}};
  EXPECT_EQ(popup.Open(f.anchor, 5, nullptr), 0);
  EXPECT_EQ(popup.Frame().right - popup.Frame().left, 24);
  EXPECT_EQ(popup.Frame().bottom - popup.Frame().top, 4);
  EXPECT_EQ(f.host.Of(f.view).visible, 0);  // hidden again at the release
  EXPECT_EQ(f.host.calls["ShowControl"], 1);
}

TEST(KitPopupTest, TheReleaseChoosesAnEnabledEntry) {
  struct Case {
    std::int32_t releaseV;  // the entries start at frame top + 2
    std::int32_t answer;
    std::vector<bool> checks;
  };
  // Frame: first entry centred on the anchor's centre (60): entry 0 spans
  // 52..68, the separator 68..74, "Off" 74..90, "Three" 90..106.
  const Case cases[] = {
      {60, 1, {true, false, false, false}},
      {100, 4, {false, false, false, true}},
      {70, 0, {false, false, false, false}},  // the separator
      {80, 0, {false, false, false, false}},  // disabled
      {180, 0, {false, false, false, false}},  // outside
  };
  for (const Case& c : cases) {
    Fixture f;
    TestList list(1, {{"One"}, {"-"}, {"Off", false}, {"Three", true, true}});
    CTWU_Popup popup(f.view);
    popup.SetList(&list);
    f.host.mouse = {{true, 50, 55}, {true, 50, c.releaseV}, {false, 50, c.releaseV}};
    EXPECT_EQ(popup.Open(f.anchor, 2 | 5, nullptr), c.answer) << c.releaseV;
    EXPECT_EQ(popup.Frame().top, 50);
    EXPECT_EQ(popup.Frame().left, 39);  // left edges aligned
    for (std::size_t i = 0; i < c.checks.size(); ++i) EXPECT_EQ(list.entries[i].checked, c.checks[i]) << c.releaseV;
  }
}

// The list (here one that throws past its end) is never asked for more.
TEST(KitPopupTest, AnEntryOutsideTheListHasNoPlace) {
  Fixture f;
  TestList list(0, {{"One"}, {"Two"}});
  CTWU_Popup popup(f.view);
  popup.SetList(&list);
  f.host.mouse = {{false, 50, 55}};
  popup.Open(f.anchor, 2 | 5, nullptr);
  EXPECT_EQ(popup.EntryRect(1).top, 68);
  for (std::int32_t outside : {2, 5, -1, INT32_MAX}) EXPECT_EQ(popup.EntryRect(outside), Rect16{}) << outside;
}

TEST(KitPopupTest, MovingWithinOneEntryRedrawsNothing) {
  Fixture f;
  TestList list(0, {{"One"}, {"Two"}});
  CTWU_Popup popup(f.view);
  popup.SetList(&list);
  f.host.mouse = {{true, 50, 55}, {true, 51, 56}, {true, 52, 57}, {true, 50, 70}, {false, 50, 70}};
  EXPECT_EQ(popup.Open(f.anchor, 2 | 5, nullptr), 2);
  // Entry 0 lit, then entry 0 unlit and entry 1 lit.
  EXPECT_EQ(f.host.calls["HiliteRect"], 3);
}

TEST(KitPopupTest, TheFrameIsOutlinedAndBevelled) {
  Fixture f;
  TestList list(0, {{"One"}});
  CTWU_Popup popup(f.view);
  popup.SetList(&list);
  const Rect16 at{100, 100, 120, 120};
  f.host.mouse = {{false, 0, 0}};
  popup.Open(nullptr, 1, &at);
  popup.Draw();
  const Rect16 r = popup.Frame();
  const TestSurface& s = f.host.dialogSurface;
  EXPECT_EQ(s.At(r.left, r.top), 0u);                            // black outline
  EXPECT_EQ(s.At(r.right - 1, r.bottom - 1), 0u);
  EXPECT_EQ(s.At(r.left + 1, r.top + 1), 0xFFFFFFu);             // white top-left
  EXPECT_EQ(s.At(r.left + 5, r.top + 1), 0xFFFFFFu);
  EXPECT_EQ(s.At(r.right - 2, r.bottom - 2), 0x666666u);         // grey 102 bottom-right
  EXPECT_EQ(s.At(r.right - 2, r.top + 5), 0x666666u);
  EXPECT_EQ(s.At(r.left + 5, r.bottom - 2), 0x666666u);
}

TEST(KitPopupTest, AHugeEntryStaysInSixteenBits) {
  Fixture f;
  TestList list(0, {{std::string(255, 'W')}});
  CTWU_Popup popup(f.view);
  popup.SetList(&list);
  const Rect16 at{100, 32000, 120, 32700};
  f.host.mouse = {{false, 0, 0}};
  for (std::int32_t flags : {0, 1, 4, 5}) {
    popup.Open(nullptr, flags, &at);
    EXPECT_LE(popup.Frame().right, 32767) << flags;
    EXPECT_LT(popup.Frame().left, popup.Frame().right) << flags;
    const TW_Rect bounds = f.host.Of(f.view).bounds;
    EXPECT_LT(bounds.left, bounds.right) << flags;
  }
}

TEST(KitPopupTest, APopupGoneBeforeItsDialogIsNoLongerCalled) {
  Fixture f;
  auto popup = std::make_unique<CTWU_Popup>(f.view);
  EXPECT_EQ(reinterpret_cast<CTWU_Item1*>(f.host.Of(f.view).extra), popup.get());
  popup.reset();
  // The dialog is redrawn and clicked afterwards: the callbacks are gone and
  // the shared ones find no item.
  EXPECT_EQ(f.host.Of(f.view).draw, nullptr);
  EXPECT_EQ(f.host.Of(f.view).click, nullptr);
  EXPECT_EQ(f.host.Of(f.view).mouse, nullptr);
  EXPECT_EQ(ItemDrawCallback(f.view, nullptr), 0);
  EXPECT_EQ(ItemClickCallback(f.view, nullptr, 0, 45, 55), 0);
  EXPECT_EQ(ItemMouseMovedCallback(f.view, nullptr, 0, 45, 55, 2), 0);
  EXPECT_EQ(f.host.calls["MakeContextForDialog"], 0);  // nothing drew
}

}  // namespace

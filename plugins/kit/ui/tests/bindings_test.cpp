// Item bindings against the test host's controls: conversions and limits
// read from text, the typing filter the window installs, value controls,
// and the control layer's draw-immediate and unchanged-text rules.
#include "plugins/kit/ui/bindings.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

#include "plugins/kit/ui/items.h"
#include "plugins/kit/ui/window.h"
#include "ui_test_host.h"

namespace {

PStr255 Text(const std::string& s) { return PStrFrom(s.c_str()); }

// A window whose items the test binds one by one.
class BoundWindow : public CTWU_Window {
 public:
  explicit BoundWindow(std::int16_t layout = 100) : CTWU_Window(layout, nullptr) {}
  std::function<bool(std::int16_t, ItemBinding&)> bind;
  bool GetItemBinding(std::int16_t id, ItemBinding& b) override { return bind && bind(id, b); }
};

TEST(KitBindingTest, TextIsParsedAndLimitedByKind) {
  struct Case {
    std::uint32_t kind;
    double min, max;
    std::string text;
    double before, expected;
  };
  const Case cases[] = {
      {kBindLong, 1, 100, "0", 50, 1},
      {kBindLong, 1, 100, "250", 50, 100},
      {kBindLong, 1, 100, "", 50, 1},
      {kBindLong, 1, 100, "12abc", 50, 12},
      {kBindLong, 0, kNoLimit, "-5", 3, 0},
      {kBindLong, kNoLimit, kNoLimit, "-5", 3, -5},
      {kBindLong, 0.5, 9.9, "20", 3, 9},  // limits truncate
      {kBindDouble, kNoLimit, kNoLimit, "-2.5", 1, -2.5},
      {kBindDouble, kNoLimit, kNoLimit, "3,5", 1, 3},
      {kBindDouble, kNoLimit, kNoLimit, "", 1.25, 1.25},  // empty keeps the value
      {kBindDouble, 0, 2, "7.5", 1, 2},
      {kBindFloat, 0, 5, "", 7.5, 5},  // the previous value, limited
      {kBindFloat, 0, 5, "", 2.5, 2.5},
      {kBindFloat, 0, 5, "1.5", 2.5, 1.5},
      {kBindFloat, kNoLimit, kNoLimit, "1" + std::string(45, '0'), 2.5, FLT_MAX},  // past the float's range
      {kBindFloat, kNoLimit, kNoLimit, "-1" + std::string(45, '0'), 2.5, -FLT_MAX},
      {kBindByteLimited, 0, 100, "300", 9, 44},
      {kBindByteLimited, 50, 100, "300", 9, 50},
      {kBindByte, 50, 100, "300", 9, 44},  // not limited
      {kBindByte, 50, 100, "", 9, 0},
      // Limits past what the variable holds stand for its ends.
      {kBindLong, 1e10, kNoLimit, "5", 3, INT32_MAX},
      {kBindLong, kNoLimit, -1e10, "5", 3, INT32_MIN},
      {kBindByteLimited, 1e10, kNoLimit, "5", 9, 255},
      // Digits past any float give its largest.
      {kBindFloat, kNoLimit, kNoLimit, "1" + std::string(39, '0'), 1, FLT_MAX},
      {kBindFloat, kNoLimit, kNoLimit, "-1" + std::string(39, '0'), 1, -FLT_MAX},
  };
  for (const Case& c : cases) {
    std::int32_t l = std::int32_t(c.before);
    double d = c.before;
    float f = float(c.before);
    std::uint8_t byte = std::uint8_t(c.before);
    void* value = c.kind == kBindLong ? static_cast<void*>(&l)
                  : c.kind == kBindDouble ? static_cast<void*>(&d)
                  : c.kind == kBindFloat  ? static_cast<void*>(&f)
                                          : static_cast<void*>(&byte);
    ItemBinding b;
    b.Init(value, c.kind, c.min, c.max);
    b.SetFromText(Text(c.text));
    const double got = c.kind == kBindLong ? l : c.kind == kBindDouble ? d : c.kind == kBindFloat ? f : byte;
    EXPECT_DOUBLE_EQ(got, c.expected) << "\"" << c.text << "\" kind " << std::hex << c.kind;
  }
}

TEST(KitBindingTest, StringsAreCutToTheirRoom) {
  PStr255 s;
  ItemBinding b;
  b.Init(&s, kBindString, 0, 32);
  b.SetFromText(Text(std::string(40, 'a')));
  EXPECT_EQ(s.Length(), 31);
  EXPECT_EQ(s.bytes[32], 0);
  EXPECT_TRUE(b.IsTextValid(Text(std::string(32, 'a'))));
  EXPECT_FALSE(b.IsTextValid(Text(std::string(33, 'a'))));

  // Without a maximum a full text and its zero must still fit the buffer.
  struct Guarded {
    PStr255 s;
    std::uint8_t guard = 0xA5;
  } g;
  static_assert(offsetof(Guarded, guard) == sizeof(PStr255));
  PStr255 full;
  std::memset(full.bytes + 1, 'w', 255);
  full.bytes[0] = 255;
  ItemBinding unlimited;
  unlimited.Init(&g.s, kBindString, kNoLimit, kNoLimit);
  unlimited.SetFromText(full);
  EXPECT_EQ(g.guard, 0xA5);
  EXPECT_EQ(g.s.Length(), 254);
}

TEST(KitBindingTest, NotifyIsToldAfterTextAndBeforeAWrite) {
  static std::vector<std::int32_t> phases;
  phases.clear();
  TestHost host;
  host.Add(5, kControlEditText, 0, "7");
  BoundWindow window;
  std::int32_t v = 0;
  window.bind = [&](std::int16_t, ItemBinding& b) {
    b.BindLong(&v, 0, 10);
    b.notify = [](std::int32_t phase, std::int32_t d1, std::int32_t d2) { phases.push_back(phase * 100 + d1 + d2); };
    b.data1 = 3;
    b.data2 = 4;
    return true;
  };
  window.ReadItem(5);
  window.WriteItem(5);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(phases, (std::vector<std::int32_t>{7, 107}));
}

TEST(KitBindingTest, TheFilterJudgesTheTextAsTyped) {
  struct Case {
    double min, max;
    std::string typed;
    std::string shown;  // what went in
    std::int32_t readBack;
  };
  const Case cases[] = {
      {0, 10, "-5", "-", 0},    // a lone minus passes, -5 does not
      {0, 10, "11", "1", 1},    // 11 is over the maximum
      {0, kNoLimit, "-5", "-5", 0},  // no filter: typed, then raised when read
      {1, 10, "0", "0", 1},     // only a 0 minimum is enforced while typing
      {0, 10, "7", "7", 7},
      // A negative maximum: the minus and what follows go in, the limits
      // hold when read back.
      {-10, -5, "-7", "-7", -7},
      {-10, -5, "-3", "-3", -5},
  };
  for (const Case& c : cases) {
    TestHost host;
    const TW_Control edit = host.Add(5, kControlEditText);
    host.Add(1, kControlPushButton);
    BoundWindow window;
    std::int32_t v = 4;
    window.bind = [&](std::int16_t id, ItemBinding& b) {
      if (id != 5) return false;
      b.BindLong(&v, c.min, c.max);
      return true;
    };
    host.user = [&] {
      host.Of(edit).text.clear();
      for (char ch : c.typed) host.Type(edit, ch);
      TW_StopDialog(host.Dialog(), 1);
    };
    EXPECT_TRUE(window.Run());
    EXPECT_EQ(host.Of(edit).text, c.shown) << c.typed;
    EXPECT_EQ(v, c.readBack) << c.typed;
    EXPECT_EQ(host.Of(edit).filter != nullptr, !(c.min == 0 && c.max == kNoLimit)) << c.typed;
    // Deletions are never refused.
    if (host.Of(edit).filter) {
      EXPECT_EQ(host.Of(edit).filter(edit, 8), 1);
    }
  }
}

TEST(KitBindingTest, AStringFilterTakesUpToTheMaximumTyped) {
  TestHost host;
  const TW_Control edit = host.Add(5, kControlEditText);
  BoundWindow window;
  PStr255 s;
  window.bind = [&](std::int16_t, ItemBinding& b) {
    b.Init(&s, kBindString, 0, 32);
    return true;
  };
  window.Attach(host.Dialog(), nullptr);
  for (int i = 0; i < 32; ++i) EXPECT_TRUE(host.Type(edit, 'k')) << i;
  EXPECT_FALSE(host.Type(edit, 'k'));
  EXPECT_EQ(host.Of(edit).text.size(), 32u);
  // A control of no window is refused.
  host.dialogExtra = 0;
  EXPECT_EQ(EditTextFilter(edit, 'a'), 0);
}

// The host hands the filter code points and keeps its texts in UTF-8: a
// character is judged as its bytes, and no cut leaves half of one.
TEST(KitBindingTest, TypedAndCutTextsKeepWholeCharacters) {
  TestHost host;
  const TW_Control number = host.Add(5, kControlEditText);
  const TW_Control name = host.Add(6, kControlEditText);
  const TW_Control note = host.Add(7, kControlEditText);
  BoundWindow window;
  std::int32_t v = 0;
  PStr255 s, longer;
  window.bind = [&](std::int16_t id, ItemBinding& b) {
    if (id == 5) b.BindLong(&v, 0, 10);
    if (id == 6) b.Init(&s, kBindString, 0, 4);
    if (id == 7) b.Init(&longer, kBindString, 0, 300);
    return id >= 5 && id <= 7;
  };
  window.Attach(host.Dialog(), nullptr);
  struct Typed {
    TW_Control control;
    std::string shown;
    std::int32_t character;
    std::int32_t accepted;
  };
  const Typed typed[] = {
      {number, "", 0x131, 0},  // a dotless i is no digit 1
      {number, "", '1', 1},
      {number, "", 0x110000, 0},  // no code point
      {number, "", -1, 0},
      {name, "aa", 0xE9, 1},   // 4 bytes
      {name, "aaa", 0xE9, 0},  // 5 bytes, over the maximum
      {name, "", 0x1F600, 1},
      // A maximum past what is read back: the text stops at 253 bytes.
      {note, std::string(252, 'a'), 'a', 1},
      {note, std::string(253, 'a'), 'a', 0},
      {note, std::string(252, 'a'), 0xE9, 0},
      {note, std::string(300, 'a'), 'a', 0},
  };
  for (const Typed& t : typed) {
    host.Of(t.control).text = t.shown;
    EXPECT_EQ(EditTextFilter(t.control, t.character), t.accepted) << t.shown << " + " << t.character;
  }

  struct Cut {
    double max;
    std::string text;
    std::string stored;
  };
  const std::string a253(253, 'a');
  const Cut cuts[] = {
      {4, "aa\xC3\xA9", "aa"},                  // the maximum keeps 3 bytes
      {4, "a\xC3\xA9", "a\xC3\xA9"},
      {kNoLimit, a253 + "\xC3\xA9", a253},     // the library's 254
      {kNoLimit, a253.substr(1) + "\xE2\x82", a253.substr(1) + "\xE2\x82"},  // no cut: as given
  };
  for (const Cut& c : cuts) {
    PStr255 text;
    std::memcpy(text.bytes + 1, c.text.data(), c.text.size());
    text.bytes[0] = std::uint8_t(c.text.size());
    PStr255 stored;
    ItemBinding b;
    b.Init(&stored, kBindString, 0, c.max);
    b.SetFromText(text);
    EXPECT_EQ(std::string(PStrChars(stored), stored.Length()), c.stored) << c.text.size();
    // The same text given to a control, and read back from one.
    ControlSetText(name, text);
    EXPECT_EQ(host.Of(name).text, c.text.size() > 254 ? a253 : c.text) << c.text.size();
  }
  host.Of(name).text = std::string(252, 'a') + "\xE2\x82\xAC";  // a euro sign across the 253-byte read
  PStr255 read;
  ControlGetText(name, read);
  EXPECT_EQ(read.Length(), 252);
  EXPECT_EQ(read.bytes[253], 0);
}

// A window that answers a binding but gives it no variable, of every kind,
// on every kind of item: the runs, reads and writes move nothing.
TEST(KitBindingTest, ABindingWithoutAVariableMovesNothing) {
  TestHost host;
  host.Add(3, kControlEditText, 0, "12");
  host.Add(4, 2, 1);
  host.Add(5, kControlStaticText, 0, "x");
  host.Add(1, kControlPushButton);
  BoundWindow window;
  std::uint32_t kind = 0;
  window.bind = [&](std::int16_t, ItemBinding& b) {
    b.Init(nullptr, kind, 1, 10);
    return true;
  };
  for (std::uint32_t k : {kBindLong, kBindByteLimited, kBindByte, kBindDouble, kBindFloat, kBindString, kBindColour,
                          kBindFlag}) {
    kind = k;
    host.user = [&] { TW_StopDialog(host.Dialog(), 1); };
    EXPECT_TRUE(window.Run());
    window.WriteItem(4);
    window.ReadItem(3);
    EXPECT_EQ(host.Of(TW_FindControlByID(host.Dialog(), 3)).text, "12");
  }
}

TEST(KitBindingTest, ValueControlsByKind) {
  TestHost host;
  const TW_Control check = host.Add(3, 2, 1);
  const TW_Control popup = host.Add(4, kControlPopup, 0);
  const TW_Control colour = host.Add(6, 11);
  const TW_Control tabs = host.Add(7, kControlTabs);
  BoundWindow window;
  std::uint32_t flags = 0xFF;
  std::int32_t choice = 0, tab = 2;
  std::uint8_t argb[4] = {0x11, 0x22, 0x33, 0x44};
  window.bind = [&](std::int16_t id, ItemBinding& b) {
    switch (id) {
      case 3: b.BindFlag(&flags, -4); return true;
      case 4: b.BindLong(&choice, kNoLimit, kNoLimit); return true;
      case 6: b.Init(argb, kBindColour, kNoLimit, kNoLimit); return true;
      case 7: b.BindLong(&tab, kNoLimit, kNoLimit); return true;
    }
    return false;
  };

  window.ReadItem(3);  // checked: bit 2 cleared, the others kept
  EXPECT_EQ(flags, 0xFBu);
  host.Of(check).value = 0;
  window.ReadItem(3);
  EXPECT_EQ(flags, 0xFFu);
  window.WriteItem(3);
  EXPECT_EQ(host.Of(check).value, 0);
  flags = 0xFB;
  window.WriteItem(3);
  EXPECT_EQ(host.Of(check).value, 1);

  window.ReadItem(4);  // the host's popup counts from 0
  EXPECT_EQ(choice, 1);
  choice = 1;
  host.Of(popup).value = 5;
  window.WriteItem(4);
  EXPECT_EQ(host.Of(popup).value, 0);

  window.WriteItem(6);
  EXPECT_EQ(host.Of(colour).argb[0], 0x22);  // red
  EXPECT_EQ(host.Of(colour).argb[3], 0x11);  // alpha
  std::memset(argb, 0, sizeof argb);
  window.ReadItem(6);
  EXPECT_EQ(argb[0], 0x11);  // alpha first in memory
  EXPECT_EQ(argb[3], 0x44);

  // A colour bound to a control that holds none keeps its value.
  window.bind = [&](std::int16_t, ItemBinding& b) {
    b.Init(argb, kBindColour, kNoLimit, kNoLimit);
    return true;
  };
  window.ReadItem(3);
  EXPECT_EQ(argb[3], 0x44);
  window.bind = [&](std::int16_t id, ItemBinding& b) {
    if (id != 7) return false;
    b.BindLong(&tab, kNoLimit, kNoLimit);
    return true;
  };

  window.WriteItem(7);
  EXPECT_EQ(host.Of(tabs).tab, 2);
  host.Of(tabs).tab = 3;
  window.ReadItem(7);
  EXPECT_EQ(tab, 3);

  // A host value past 16 bits, and a variable past them, stop at the end.
  const TW_Control slider = host.Add(12, 8, 40000);
  std::int32_t wide = 0;
  window.bind = [&](std::int16_t, ItemBinding& b) {
    b.BindLong(&wide, kNoLimit, kNoLimit);
    return true;
  };
  window.ReadItem(12);
  EXPECT_EQ(wide, INT16_MAX);
  wide = -70000;
  window.WriteItem(12);
  EXPECT_EQ(host.Of(slider).value, INT16_MIN);

  // Bit 31 as a mask, in either sense.
  struct Flag {
    double mask;
    std::int32_t checked;
    std::uint32_t expected;
  };
  for (const Flag& f : {Flag{INT32_MIN, 1, 0x7FFFFFFFu}, Flag{INT32_MIN, 0, 0xFFFFFFFFu},
                        Flag{2147483648.0, 1, 0xFFFFFFFFu}, Flag{2147483648.0, 0, 0x7FFFFFFFu}}) {
    window.bind = [&](std::int16_t, ItemBinding& b) {
      b.Init(&flags, kBindFlag, f.mask, 0);
      return true;
    };
    flags = f.expected ^ 0x80000000u;
    host.Of(check).value = f.checked;
    window.ReadItem(3);  // bit 31 alone changes
    EXPECT_EQ(flags, f.expected) << f.mask << " " << f.checked;
    host.Of(check).value = 5;
    window.WriteItem(3);
    EXPECT_EQ(host.Of(check).value, f.checked) << f.mask;
  }
}

TEST(KitBindingTest, TextsAreWrittenOnlyWhenTheyChangeAndDrawAtOnce) {
  TestHost host;
  const TW_Control edit = host.Add(5, kControlEditText, 0, "12");
  const TW_Control label = host.Add(6, kControlStaticText, 0, "old");
  BoundWindow window;
  std::int32_t v = 12;
  double d = 0.125;
  window.bind = [&](std::int16_t id, ItemBinding& b) {
    if (id == 5) b.BindLong(&v, kNoLimit, kNoLimit);
    if (id == 6) b.Init(&d, kBindDouble, kNoLimit, kNoLimit);
    return true;
  };
  window.WriteItem(5);
  EXPECT_EQ(host.calls["SetEditTextString"], 0);
  v = -3;
  window.WriteItem(5);
  EXPECT_EQ(host.calls["SetEditTextString"], 1);
  EXPECT_EQ(host.Of(edit).text, "-3");
  EXPECT_EQ(host.Of(edit).drawImmediateAtChange, 1);
  EXPECT_EQ(host.Of(edit).drawImmediate, 0);  // switched back off

  window.WriteItem(6);
  EXPECT_EQ(host.Of(label).text, "0.125");
  EXPECT_EQ(host.calls["SetControlTitle"], 1);
  ControlSetTitleIfChanged(label, "0.125");
  EXPECT_EQ(host.calls["SetControlTitle"], 1);
  ControlSetTitleIfChanged(label, "new");
  EXPECT_EQ(host.Of(label).text, "new");

  // A long title reads back as at most 253 characters.
  host.Of(label).text.assign(300, 'x');
  PStr255 read;
  ControlGetText(label, read);
  EXPECT_EQ(read.Length(), 253);
  // Null controls are ignored.
  ControlSetText(nullptr, read);
  EXPECT_EQ(ControlGetValue(nullptr), 0);
  EXPECT_FALSE(ControlIsOneBased(nullptr));
}

// An item counting from 1 whose draws and clicks the tests count.
class CountingItem : public CTWU_Item1 {
 public:
  using CTWU_Item1::CTWU_Item1;
  bool IsOneBased() const override { return true; }
  std::int32_t Draw() override { return ++draws; }
  std::int32_t Click() override { return ++clicks; }
  std::int32_t Stored() const { return value_; }
  int draws = 0, clicks = 0;
};

TEST(KitItemTest, AOneBasedItemStoresFromZero) {
  TestHost host;
  const TW_Control view = host.Add(9, kControlUserView);
  CountingItem item(view);
  EXPECT_EQ(item.GetValue(), 1);
  EXPECT_TRUE(ControlIsOneBased(view));
  ControlSetValue(view, 5);
  EXPECT_EQ(item.Stored(), 4);
  EXPECT_EQ(ControlGetValue(view), 5);
  EXPECT_EQ(host.calls["InvalControl"], 1);
  EXPECT_EQ(host.Of(view).drawImmediateAtChange, 1);
  // A user view without an item: not one-based, value 0.
  const TW_Control bare = host.Add(10, kControlUserView);
  EXPECT_FALSE(ControlIsOneBased(bare));
  EXPECT_EQ(ControlGetValue(bare), 0);
}

TEST(KitItemTest, AnItemGoneBeforeItsDialogIsNoLongerCalled) {
  TestHost host;
  const TW_Control view = host.Add(9, kControlUserView);
  auto* item = new CountingItem(view);
  ASSERT_NE(host.Of(view).draw, nullptr);
  host.Of(view).draw(view, nullptr);
  host.Of(view).click(view, nullptr, 0, 1, 1);
  EXPECT_EQ(item->draws, 1);
  EXPECT_EQ(item->clicks, 1);
  delete item;
  // The host redraws and clicks the dialog afterwards: nothing of the item runs.
  EXPECT_EQ(host.Of(view).extra, 0);
  EXPECT_EQ(host.Of(view).draw, nullptr);
  EXPECT_EQ(host.Of(view).click, nullptr);
  EXPECT_EQ(host.Of(view).mouse, nullptr);
  EXPECT_EQ(ItemDrawCallback(view, nullptr), 0);
  EXPECT_EQ(ItemClickCallback(view, nullptr, 0, 1, 1), 0);

  // Moved to another control, an item leaves the first one; gone, neither.
  const TW_Control other = host.Add(10, kControlUserView);
  item = new CountingItem(view);
  item->Attach(other);
  EXPECT_EQ(host.Of(view).extra, 0);
  EXPECT_EQ(host.Of(view).draw, nullptr);
  EXPECT_EQ(ItemDrawCallback(view, nullptr), 0);
  host.Of(other).draw(other, nullptr);
  EXPECT_EQ(item->draws, 1);
  item->Attach(other);  // again: still its item
  EXPECT_NE(host.Of(other).extra, 0);
  delete item;
  EXPECT_EQ(host.Of(other).extra, 0);
}

TEST(KitItemTest, ClicksAndMovesReachTheWindow) {
  struct HitWindow : CTWU_Window {
    HitWindow() : CTWU_Window(100, nullptr) {}
    std::vector<int> hits, changes;
    void ItemHit(std::int16_t id) override { hits.push_back(id); }
    void ItemChanged(std::int16_t id) override { changes.push_back(id); }
  };
  TestHost host;
  const TW_Control view = host.Add(9, kControlUserView);
  HitWindow window;
  CTWU_Item1 item(view);
  EXPECT_EQ(ItemClickCallback(view, nullptr, kTW_ShiftKey, 12, 34), 1);
  EXPECT_EQ(window.hits, (std::vector<int>{9}));
  EXPECT_EQ(window.Modifiers(), kTW_ShiftKey);
  EXPECT_EQ(window.MousePoint().h, 12);
  EXPECT_EQ(window.MousePoint().v, 34);
  ItemMouseMovedCallback(view, nullptr, 0, 5, 6, 2);
  EXPECT_EQ(window.changes, (std::vector<int>{9}));
  EXPECT_EQ(window.MousePhase(), 2);
}

}  // namespace

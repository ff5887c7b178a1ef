// Popup boxes and popup menus read from menu resources, chosen from with
// injected presses on the headless backend.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/files/resource_fork.h"
#include "base/files/serial_stream.h"
#include "base/tests/resource_test_files.h"
#include "framework/controls/check_box.h"
#include "framework/controls/popup.h"
#include "framework/draw/disk_image.h"
#include "framework/menu_item_drawing.h"
#include "framework/menu_resource_text.h"
#include "framework/menu_resources.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"
#include "framework/popup_menu_levels.h"
#include "framework/controls/control_support.h"
#include "framework/resource_popup_menus.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/later_action.h"

namespace {

using Atlas::MakeFourCC;

// Runs the source text through the tokenizer and the FMNU encoder, so the tests get real resource
// bytes without a source file on disk. The name "menu.r" and the 1 only label the source. The
// encoder must be registered before Find, whose result is used unchecked.
std::vector<std::uint8_t> CompileMenu(const std::string& body) {
  Atlas::ResourceEncoderRegistry registry;
  RegisterMenuResourceEncoder(registry);
  Atlas::ResourceSourceCursor cursor(Atlas::TokenizeResourceSource(body, "menu.r"), "menu.r", 1);
  return registry.Find(MakeFourCC("FMNU"))->encode(cursor);
}

class PopupTest : public ControlsTest {
 protected:
  // Pending actions capture the fixture and use ws, so they go before the base class tears down.
  void TearDown() override {
    later.Clear();
    ControlsTest::TearDown();
  }
  // The menu is on the heap and callers pass it on with true, which hands it to the popup; a test
  // must not delete it.
  FWOpMenu* Menu(std::initializer_list<const char*> texts) {
    auto* menu = new FWOpMenu("", 0, 0);
    for (const char* t : texts) menu->AppendItem(new FWOpItem(t, 0, 0));
    return menu;
  }
  // Chooses entry `index` of a menu opened with its item `anchor` at the
  // global point: the release comes later than a quick click.
  void ChooseLater(FWPoint global, int anchor, int index) {
    // Takes all rows to be as high as a plain text item, so it suits menus without separators. The
    // anchor's top edge lies at the point: with rows 16 high, anchor 0 and index 2 the release
    // lands 2 * 16 + 8 = 40 below it. An index smaller than the anchor aims above the point.
    const FWMenuLook look = FWGetMenuLook();
    FWOpItem sample("x", 0, 0);
    const int height = PopupItemHeight(look, sample);
    const FWPixelPoint p{global.h + 20, global.v + (index - anchor) * height + height / 2};
    later.At(600, [this, p] {
      ws->InjectMouseMove(ws->MainWindow(), p);
      ws->InjectButtonUp(ws->MainWindow(), p);
    });
  }
  // The point lies outside the small menus used here, so the release closes them with nothing
  // chosen.
  void DismissLater() {
    later.At(600, [this] {
      ws->InjectMouseMove(ws->MainWindow(), {900, 900});
      ws->InjectButtonUp(ws->MainWindow(), {900, 900});
    });
  }
  Popup* MakePopup(std::initializer_list<const char*> texts, std::int32_t selected = 0) {
    auto* popup = Add(new Popup);
    // The menu is attached before Create, so the initial selection already has entries to refer
    // to.
    popup->AttachMenu(control, Menu(texts), true);
    popup->Create(control, FWRect(20, 200, 160, 210), nullptr, selected, true);
    return popup;
  }
  // Calls the popup's handler directly, without going through the window. The call returns only
  // after the opened menu has closed, so the choosing input must be scheduled before it.
  bool PressPopup(Popup* popup) {
    FWEvent e(kMouseDownEvent, control, 0);
    e.where = FWPoint(25, 60);
    return popup->DoMouseDown(&e);
  }
  // MenuPoint is in the control's coordinates, while ChooseLater aims at global ones.
  FWPoint GlobalMenuPoint(Popup* popup) {
    FWPoint p = popup->MenuPoint();
    control->LocalToGlobal(p);
    return p;
  }
  LaterActions later;
};

// The two ends differ: with three entries 99 becomes the last index, 2, but -5 becomes -1, which
// is no selection.
TEST_F(PopupTest, SelectItemKeepsTheIndexWithinTheEntries) {
  Popup* popup = MakePopup({"a", "b", "c"});
  popup->SelectItem(99);
  EXPECT_EQ(popup->GetSelectedItem(), 2);
  EXPECT_STREQ(popup->GetTitle().CString(), "c");
  popup->SelectItem(-5);
  EXPECT_EQ(popup->GetSelectedItem(), -1);
  EXPECT_EQ(FWGetPopupValue(control, popup->GetItemId()), -1);
  FWSetPopupValue(control, popup->GetItemId(), 1, nullptr);
  EXPECT_EQ(FWGetPopupValue(control, popup->GetItemId()), 1);
  // An item that is not a popup also gives -1, so the value alone does not tell it from a popup
  // without a selection.
  auto* box = Add(new CheckBox);
  EXPECT_EQ(FWGetPopupValue(control, box->GetItemId()), -1);
}

TEST_F(PopupTest, TitleModeGeometry) {
  Popup* popup = MakePopup({"a", "b", "c"}, 1);
  // MakePopup asks for a rectangle 10 high (200 to 210); the popup's own height replaces it.
  EXPECT_EQ(popup->GetFrame().Height(), 16);
  EXPECT_STREQ(popup->GetTitle().CString(), "b");
  const FWRect f = popup->GetFrame();
  EXPECT_EQ(popup->MenuPoint(), FWPoint(std::int16_t(f.top + 1), std::int16_t(f.left + popup->GetLabelWidth() + 1)));
  // The selected entry opens at the point: choosing the entry under it keeps
  // the selection and sends nothing.
  ChooseLater(GlobalMenuPoint(popup), 1, 1);
  EXPECT_TRUE(PressPopup(popup));
  EXPECT_TRUE(control->notices.empty());
  EXPECT_EQ(popup->GetSelectedItem(), 1);
}

// The notices are never cleared, so the expected counts add up over the three choices. Each anchor
// is the entry selected at that moment, because the menu opens with that entry at the point.
TEST_F(PopupTest, ChoicesNotify) {
  Popup* popup = MakePopup({"a", "b", "c"}, 0);
  ChooseLater(GlobalMenuPoint(popup), 0, 2);
  PressPopup(popup);
  EXPECT_EQ(popup->GetSelectedItem(), 2);
  EXPECT_EQ(control->notices.size(), 1u);
  // Every choice notifies when asked, also of the selected entry.
  popup->SetNotifyEveryChoice(true);
  ChooseLater(GlobalMenuPoint(popup), 2, 2);
  PressPopup(popup);
  EXPECT_EQ(control->notices.size(), 2u);
  // An entry with the keep flag notifies and keeps selection and title.
  popup->SetNotifyEveryChoice(false);
  popup->GetMenu()->GetItem(0)->flags |= Popup::kKeepSelection;
  ChooseLater(GlobalMenuPoint(popup), 2, 0);
  PressPopup(popup);
  EXPECT_EQ(control->notices.size(), 3u);
  EXPECT_EQ(popup->GetSelectedItem(), 2);
  EXPECT_STREQ(popup->GetTitle().CString(), "c");
}

TEST_F(PopupTest, APopupWithoutAMenuIgnoresClicks) {
  auto* popup = Add(new Popup);
  popup->Create(control, FWRect(20, 20, 160, 36), nullptr, -1, true);
  // No input is scheduled, since without a menu the handler returns at once and waits for nothing.
  EXPECT_FALSE(PressPopup(popup));
}

// The record of a popup with a label: stored label width, entries.
std::vector<std::uint8_t> PopupRecord(Popup* popup, std::int16_t storedLabelWidth, std::int32_t entryCount) {
  GlobalSerialStream out(nullptr, 0, SerialStream::kWriting);
  out.SetLayoutFormat(2);
  popup->WriteTo(out);
  out.FinishWriting();
  std::vector<std::uint8_t> bytes(out.Stream().Data(), out.Stream().Data() + out.Stream().GetSize());
  // Label width and entry count sit before the entry texts "a\0b\0".
  const std::size_t count = bytes.size() - 4 - 4, width = count - 2;
  // Both numbers are stored high byte first: a width of 60 becomes 00 3C.
  bytes[width] = std::uint8_t(storedLabelWidth >> 8), bytes[width + 1] = std::uint8_t(storedLabelWidth);
  for (int i = 0; i < 4; ++i) bytes[count + std::size_t(i)] = std::uint8_t(entryCount >> (24 - 8 * i));
  return bytes;
}

TEST_F(PopupTest, AVersion2RecordKeepsTheBoxWhereItWas) {
  auto* popup = Add(new Popup);
  popup->AttachMenu(control, Menu({"a", "b"}), true);
  const FWStr<31> label("Size");
  popup->Create(control, FWRect(20, 20, 200, 36), &label, 0, true);
  const std::vector<std::uint8_t> bytes = PopupRecord(popup, 60, 2);
  GlobalSerialStream in(bytes.data(), std::uint32_t(bytes.size()), SerialStream::kReading);
  Popup read;
  read.ReadFrom(in);
  const std::int32_t measured = FWControlTextWidth(label);
  // The stored label width puts the box at 20 + 60 = 80. The frame's left edge moves so that the
  // label as measured now, plus a gap of 2, ends there again: a label 24 wide gives 54, and 54 +
  // 24 + 2 is 80.
  EXPECT_EQ(read.GetFrame().left, 20 + 60 - measured - 2);
  EXPECT_EQ(read.GetItemCount(), 2);
  EXPECT_EQ(read.GetLabelOrigin().h, read.GetFrame().left);
}

TEST_F(PopupTest, AnEntryCountTheRecordCannotHoldIsADamagedLayout) {
  Popup* popup = MakePopup({"a", "b"});
  // Each entry text takes at least its closing zero, so the 4 text bytes cannot hold 5 entries.
  // The largest count must end in the same exception.
  for (std::int32_t count : {5, 0x7FFFFFFF}) {
    const std::vector<std::uint8_t> bytes = PopupRecord(popup, 0, count);
    GlobalSerialStream in(bytes.data(), std::uint32_t(bytes.size()), SerialStream::kReading);
    Popup read;
    EXPECT_THROW(read.ReadFrom(in), FWReadFailedException) << count;
  }
}

TEST_F(PopupTest, AStoredSelectionPastTheEntriesIsKeptWithinThem) {
  Popup* popup = MakePopup({"a", "b"});
  // Reading follows the same limits as SelectItem: 7 becomes the last index, 1, and -9 becomes -1
  // with an empty title. Only the first element names std::pair; the others take their type from
  // it.
  for (auto [stored, read] : {std::pair{7, 1}, {0x7FFFFFFF, 1}, {-9, -1}, {1, 1}}) {
    std::vector<std::uint8_t> bytes = PopupRecord(popup, 0, 2);
    // The selection sits before the notify flag, label width, count and "a\0b\0".
    const std::size_t at = bytes.size() - 4 - 4 - 2 - 1 - 4;
    // The cast makes the shift work on the plain bit pattern: -9 is stored as FF FF FF F7.
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(std::uint32_t(stored) >> (24 - 8 * i));
    GlobalSerialStream in(bytes.data(), std::uint32_t(bytes.size()), SerialStream::kReading);
    Popup copy;
    copy.ReadFrom(in);
    EXPECT_EQ(copy.GetSelectedItem(), read) << stored;
    EXPECT_STREQ(copy.GetTitle().CString(), read == 1 ? "b" : "") << stored;
  }
}

// --- Popup menus from resources.

class MenuFile : public resource_test::OpenScratchResources {
 public:
  MenuFile() : OpenScratchResources("popup_menus.rsrc", Blocks()) {}

 private:
  static std::vector<Atlas::ResourceBlock> Blocks() {
    // The third entry has no command on purpose: it shows what is returned for a choice without
    // one.
    return {{MakeFourCC("FMNU"), 470, 0, CompileMenu("stnd \"One\" command 11\nstnd \"Two\" command 12\nstnd \"Three\"")}};
  }
};

// Disables entry 2 (index 1) and counts its calls.
class DisableSecond : public FWMenuPopupPrep {
 public:
  void Prepare(FWPopupMenu* popup) override {
    ++calls;
    // Despite its name this records the mark of the item at index 1. It is read on entry, so it
    // shows that marks are set before Prepare runs.
    checkedFirst = popup->GetMenu()->GetItem(1)->flags & kOpChecked;
    popup->GetMenu()->SetItemEnabled(1, false);
  }
  int calls = 0;
  bool checkedFirst = false;
};

class ResourcePopupTest : public PopupTest {
 protected:
  static inline const FWPoint kAt{200, 300};
  // As a member the file is opened before SetUp and stays open until after TearDown.
  MenuFile menus;
};

TEST_F(ResourcePopupTest, TheChosenEntrysCommand) {
  ASSERT_TRUE(menus.IsOpen());
  ChooseLater(kAt, 0, 2);
  // An entry without a command gives the resource id in the high 16 bits and its number, counted
  // from 1, in the low ones: 470 * 65536 + 3 = 30801923. Entry one has a command and gives that,
  // 11.
  EXPECT_EQ(FWPopUpMenuResourceAt(470, 0, 0, &kAt), 470 * 65536 + 3);
  ChooseLater(kAt, 0, 0);
  EXPECT_EQ(FWPopUpMenuResourceAt(470, 0, 0, &kAt), 11);
  DismissLater();
  EXPECT_EQ(FWPopUpMenuResourceAt(470, 0, 0, &kAt), 0);
  DismissLater();
  EXPECT_EQ(FWPopUpMenuResourceOp(470, 0, 0, &kAt, nullptr), nullptr);
}

TEST_F(ResourcePopupTest, TheReturnedEntryOutlivesTheMenu) {
  ChooseLater(kAt, 0, 1);
  // The caller owns the returned entry and must delete it. It is read here after the call has
  // finished with its menu.
  std::unique_ptr<FWUserOp> chosen(FWPopUpMenuResourceOp(470, 0, 0, &kAt, nullptr));
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->command, 12);
  EXPECT_STREQ(chosen->text.CString(), "Two");
}

TEST_F(ResourcePopupTest, MarksAndPreparation) {
  DisableSecond prep;
  ChooseLater(kAt, 0, 1);  // the disabled entry: nothing is chosen
  // The 2 counts from 1 and marks the item at index 1; the 0 further down leaves that item
  // unmarked.
  EXPECT_EQ(FWPopUpMenuResource(470, 0, 2, &kAt, &prep), 0);
  EXPECT_EQ(prep.calls, 1);
  EXPECT_TRUE(prep.checkedFirst);
  DisableSecond unmarked;
  DismissLater();
  FWPopUpMenuResource(470, 0, 0, &kAt, &unmarked);
  EXPECT_FALSE(unmarked.checkedFirst);
}

TEST_F(ResourcePopupTest, AMissingResource) {
  DisableSecond prep;
  EXPECT_EQ(FWPopUpMenuResource(471, 0, 0, &kAt, &prep), 0);
  EXPECT_EQ(FWPopUpMenuResourceOp(471, 0, 0, &kAt, &prep), nullptr);
  EXPECT_EQ(prep.calls, 0);
  // The -7 and "keep" are marker values: a failed lookup must leave the caller's variables as they
  // were.
  std::int32_t w = -7, h = -7;
  EXPECT_FALSE(FWMeasureMenuResource(471, &w, &h));
  EXPECT_EQ(w, -7);
  FWDynamicString text("keep");
  FWGetMenuResourceText(471, 1, text);
  EXPECT_STREQ(text.CString(), "keep");
}

TEST_F(ResourcePopupTest, MeasuringAddsTheArrow) {
  std::int32_t w = 0, h = 0;
  ASSERT_TRUE(FWMeasureMenuResource(470, &w, &h));
  FWOpMenu* menu = Menu({"One", "Two", "Three"});
  FWPopupMenu plain(menu, true);
  std::int32_t pw = 0, ph = 0;
  plain.GetSize(pw, ph);
  // The reference taken here is given back by Release at the end of the test.
  DiskImage* arrow = DiskImage::Acquire(700, MakeFourCC("argb"));
  ASSERT_NE(arrow, nullptr);
  // Only the width grows, by the arrow image and 4 more; the height stays that of the same menu
  // without an arrow.
  EXPECT_EQ(w, pw + arrow->Width() + 4);
  EXPECT_EQ(h, ph);
  DiskImage::Release(arrow);
}

}  // namespace

// The find, label-name, export and movement questions, answered with keys.
#include "animator/dialogs/element_option_dialogs.h"

#include <string>

#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/scene/labels.h"
#include "framework/clipboard.h"

namespace {

using ElementOptionTest = SmallDialogTest;

// Type and Key come before each Ask call because that call returns only once the dialog is
// answered, so the keys must already be waiting. Bit 0x4 is added to the caller's word: 0x10 comes
// back as 0x14.
TEST_F(ElementOptionTest, ATypedWildcardMakesTheTextAPatternAndAnEmptyOneIsZero) {
  FWDynamicString text("Arm");
  std::uint32_t options = 0x10;
  char wildcard = '*';
  Type("Leg");
  Key(FWKey::kTab);
  Type("?");
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForFindObject(text, options, wildcard));
  EXPECT_STREQ(text.CString(), "Leg");
  EXPECT_EQ(wildcard, '?');
  EXPECT_EQ(options, 0x14u);  // other bits kept
  // Cleared so that the 4 found below can only come from this run; an empty wildcard still sets
  // the bit.
  options = 0;
  Key(FWKey::kTab);
  Key(FWKey::kBack);  // the wildcard field emptied
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForFindObject(text, options, wildcard));
  EXPECT_EQ(wildcard, 0);
  EXPECT_EQ(options, 4u);
  Type("Other");
  Key(FWKey::kEscape);
  EXPECT_FALSE(AskForFindObject(text, options, wildcard));
  EXPECT_STREQ(text.CString(), "Leg");
}

class LabelNamesTest : public SmallDialogTest {
 protected:
  void SetUp() override {
    SmallDialogTest::SetUp();
    // Label numbers run from 1 and the array from 0, hence i - 1. All 19 names are read before
    // label 1 is renamed, so TearDown can put the old ones back.
    for (std::int32_t i = 1; i <= 19; ++i) Label_GetName(i, saved_[i - 1]);
    Label_SetName(1, FWDynamicString("Red"));
  }
  void TearDown() override {
    for (std::int32_t i = 1; i <= 19; ++i) Label_SetName(i, saved_[i - 1]);
    SmallDialogTest::TearDown();
  }
  static std::string Name(std::int32_t n) {
    FWStr<255> name;
    Label_GetName(n, name);
    return name.CString();
  }
  FWStr<255> saved_[19];
};

TEST_F(LabelNamesTest, APasteLongerThan31IsRefusedWholeAndOKStoresTheNames) {
  DialogClicker clicker;
  // Nine characters past the limit of 31. A paste cut to fit would leave 31 x's in label 1; the
  // refused one leaves "Red".
  const std::string forty(40, 'x');
  FWGetClipboard()->Clear();
  FWGetClipboard()->SetData(new FWClipboardText(FWDynamicString(forty.c_str())));
  clicker.LookNext([](FWWindow* dialog) { dialog->DoPaste(); },  // the Edit menu's Paste
                   [&] { Key(FWKey::kReturn); });
  EXPECT_TRUE(AskForLabelNames());
  EXPECT_EQ(Name(1), "Red");
  const std::string thirty(30, 'z');
  FWGetClipboard()->SetData(new FWClipboardText(FWDynamicString(thirty.c_str())));
  clicker.LookNext([](FWWindow* dialog) { dialog->DoPaste(); }, [&] { Key(FWKey::kReturn); });
  EXPECT_TRUE(AskForLabelNames());
  EXPECT_EQ(Name(1), thirty);
  FWGetClipboard()->Clear();
  Type("Hot");
  Key(FWKey::kTab);
  // Exactly 31 characters, the longest name taken: it comes back whole.
  Type(std::string(31, 'y'));
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForLabelNames());
  EXPECT_EQ(Name(1), "Hot");
  EXPECT_EQ(Name(2), std::string(31, 'y'));
  Type("Cold");
  Key(FWKey::kEscape);
  EXPECT_FALSE(AskForLabelNames());
  EXPECT_EQ(Name(1), "Hot");
}

TEST_F(ElementOptionTest, TheExportOptionsShowTheExtraClearAndKeepTheOtherBits) {
  std::int32_t choice = 2, extra = 1;
  std::uint32_t options = 0x103;
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForSaveModelOptions(choice, options, extra));
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(options, 0x103u);
  EXPECT_EQ(extra, 0);  // the box starts clear whatever was passed
  // A negative extra survives Return as -1, whereas the 1 above came back as 0.
  extra = -1, choice = 1;
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForSaveModelOptions(choice, options, extra));
  EXPECT_EQ(extra, -1);
  EXPECT_EQ(choice, 1);
}

TEST_F(ElementOptionTest, AMovementWithoutTheCustomBitStartsClearAndComesBackCustom) {
  // 0x10003 lacks the custom bit 0x8000, so its low bits 0x3 are dropped, 0x10000 is kept and
  // 0x8000 is added: 0x18000. The word 0x8025 below has the bit and comes back unchanged.
  std::uint32_t word = 0x10003;
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForMovement(word));
  EXPECT_EQ(word, 0x18000u);
  word = 0x8025;
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForMovement(word));
  EXPECT_EQ(word, 0x8025u);
  Key(FWKey::kEscape);
  word = 3;
  EXPECT_FALSE(AskForMovement(word));
  EXPECT_EQ(word, 3u);
}

}  // namespace

// The slots the small dialogs fill, reached as their callers reach them.
#include "animator/dialogs/small_dialogs_install.h"

#include "animator/dialogs/ask_for_name_services.h"
#include "animator/dialogs/film_size_services.h"
#include "animator/dialogs/layout_dialog_services.h"
#include "animator/dialogs/window_size_services.h"
#include "animator/dialogs/tests/small_dialog_fixture.h"

namespace {

class SmallDialogSlotTest : public SmallDialogTest {
 protected:
  void SetUp() override {
    SmallDialogTest::SetUp();
    SmallDialogs_Install();
  }
  void TearDown() override {
    SmallDialogs_Uninstall();
    SmallDialogTest::TearDown();
  }
};

TEST_F(SmallDialogSlotTest, TheLayoutValueQuestionTakesAnExpressionOnlyWhereItSetsValues) {
  LayoutDialogServices* layout = LayoutDialogs::Get();
  ASSERT_NE(layout, nullptr);
  double value = 0;
  std::string text;
  Type("@*2");
  Key(FWKey::kReturn);
  EXPECT_EQ(layout->DFWModalSingleFloat(16, -1e9, 1e9, value, text), kSingleFloatText);
  EXPECT_EQ(text, "@*2");
  // Multiplying: an expression is applied to the value shown.
  value = 1;
  text.clear();
  Type("@*3");
  Key(FWKey::kReturn);
  EXPECT_EQ(layout->DFWModalSingleFloat(17, -1e9, 1e9, value, text), kSingleFloatNumber);
  EXPECT_EQ(value, 3);
  EXPECT_TRUE(text.empty());
  Key(FWKey::kEscape);
  EXPECT_EQ(layout->DFWModalSingleFloat(16, -1e9, 1e9, value, text), kSingleFloatCancelled);
  EXPECT_EQ(value, 3);
}

TEST_F(SmallDialogSlotTest, TheNameAndFilmSizeSlotsAskAndCopyBack) {
  std::string name = "Marker";
  Type(" Start ");
  Key(FWKey::kReturn);
  ASSERT_NE(AskForNameDialogs::Get(), nullptr);
  EXPECT_TRUE(AskForNameDialogs::Get()->AskForName(name, 255));
  EXPECT_EQ(name, "Start");
  double width = 36, height = 24;
  std::int16_t units = 1;
  Type("72");
  Key(FWKey::kReturn);
  ASSERT_NE(FilmSizeDialog::Get(), nullptr);
  EXPECT_TRUE(FilmSizeDialog::Get()->AskForFilmSize(&width, &height, &units));
  EXPECT_NEAR(width, 72, 1e-9);
  EXPECT_FALSE(FilmSizeDialog::Get()->AskForFilmSize(nullptr, &height, &units));
}

// The view window's size command: the size typed is taken, within the
// screen's limits, and Cancel keeps the old one.
TEST_F(SmallDialogSlotTest, TheWindowSizeSlotAsksWithinTheScreensLimits) {
  WindowSizeServices* sizes = WindowSizeDialog::Get();
  ASSERT_NE(sizes, nullptr);
  std::int32_t width = 400, height = 300;
  Type("640");
  Key(FWKey::kReturn);
  EXPECT_TRUE(sizes->DFWModalWindowSize(1, &width, &height));
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 300);
  // Below the smallest width: the alert's Cancel keeps the width shown.
  Type("100");
  Key(FWKey::kReturn);
  Key(FWKey::kEscape);
  EXPECT_TRUE(sizes->DFWModalWindowSize(1, &width, &height));
  EXPECT_EQ(width, 640);
  Key(FWKey::kEscape);
  width = 1;
  EXPECT_FALSE(sizes->DFWModalWindowSize(1, &width, &height));
  EXPECT_EQ(width, 1);
}

}  // namespace

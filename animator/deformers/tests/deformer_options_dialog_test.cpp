// The Taper and Bend options dialogs on the headless backend.
#include <gtest/gtest.h>

#include "animator/deformers/deformer_kinds.h"
#include "animator/deformers/deformer_options_dialog.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/tests/deformers_test_support.h"
#include "framework/controls/check_box.h"
#include "framework/controls/group.h"
#include "framework/headless/headless_window_system.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/window_system.h"

namespace {

using deformers_test::DeformersTest;

class DeformerOptionsDialogTest : public DeformersTest {
 protected:
  void Press(std::uint16_t key) {
    ws->InjectKeyDown(key);
    ws->InjectKeyUp(key);
  }
  std::uint8_t RunOptions(std::int32_t kind, DeformerRecord& record) {
    DeformerOptionsBlock b;
    b.deformer = &record;
    EXPECT_EQ(DeformerSend(kind, nullptr, DeformMessage::kOptions, b), 0);
    return b.changed;
  }
  static std::int32_t PictureOf(FWWindow& w, std::int32_t item) {
    auto* p = dynamic_cast<PictureBox*>(w.ViewMngr().FindViewById(item));
    return p ? p->GetPictureId() : -1;
  }
  static void Toggle(DeformerOptionsDialog& d, std::int32_t item) {
    FWSetCheckBoxValue(&d, item, !FWGetCheckBoxValue(&d, item), nullptr);
    d.DoControl(d.ViewMngr().FindViewById(item));
  }
};

TEST_F(DeformerOptionsDialogTest, BendOkKeepsTheBoxAndCancelNothing) {
  for (bool ok : {true, false}) {
    DeformerRecord record;
    DeformFWModalBend dialog;
    ASSERT_TRUE(dialog.Build(DeformFWModalBend::kLayout));
    dialog.Setup(record);
    EXPECT_EQ(PictureOf(dialog, 4), 8008);
    Toggle(dialog, DeformFWModalBend::kCentredBox);
    EXPECT_EQ(dialog.shownCentred(), 1);
    EXPECT_EQ(PictureOf(dialog, 4), 8009);
    Press(ok ? FWKey::kReturn : FWKey::kEscape);
    EXPECT_EQ(dialog.RunModal(), ok ? 1 : 0);
    EXPECT_EQ(record.settings.centred, ok ? 1 : 0);
  }
  // Through 'DINT': OK marks the block changed, Cancel leaves it.
  DeformerRecord record;
  record.settings.centred = 1;
  Press(FWKey::kReturn);
  EXPECT_EQ(RunOptions(4, record), 1);
  EXPECT_EQ(record.settings.centred, 1);
  Press(FWKey::kEscape);
  EXPECT_EQ(RunOptions(4, record), 0);
}

TEST_F(DeformerOptionsDialogTest, TaperPictureFollowsBothOptions) {
  DeformerRecord record;
  record.settings.taper = {0, 1};
  DeformFWModalTaper dialog;
  ASSERT_TRUE(dialog.Build(DeformFWModalTaper::kLayout));
  dialog.Setup(record);
  EXPECT_EQ(dialog.shownIcon(), 2);
  EXPECT_EQ(PictureOf(dialog, 6), 8004);
  Toggle(dialog, DeformFWModalTaper::kOptionABox);
  EXPECT_EQ(dialog.shownIcon(), 3);
  EXPECT_EQ(PictureOf(dialog, 6), 8005);
  Press(FWKey::kReturn);
  EXPECT_EQ(dialog.RunModal(), 1);
  EXPECT_EQ(record.settings.taper.smooth, 1);
  EXPECT_EQ(record.settings.taper.sine, 1);
}

TEST_F(DeformerOptionsDialogTest, AMissingLayoutChangesNothing) {
  DeformFWModalBend dialog;
  EXPECT_FALSE(dialog.Build(9999));
  CloseResourceFile(resources_);
  DeformerRecord record;
  record.settings.taper = {1, 0};
  EXPECT_EQ(RunOptions(3, record), 0);
  EXPECT_EQ(record.settings.taper.smooth, 1);
  resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
}

}  // namespace

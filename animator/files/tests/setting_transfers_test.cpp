/*
 * Each case runs the time settings through one transfer function three ways: written to a memory
 * stream, read into a fresh record, and skipped with no record at all. All three have to agree on
 * the same byte count.
 */
#include "animator/files/setting_transfers.h"

#include <gtest/gtest.h>

#include "animator/channels/curves/project_time.h"
#include "animator/files/fields/field_transfer.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

namespace {

TEST(SettingTransfersTest, TimeSettingsComeBackExceptTheTimeModeAndGrid) {
  ProjectTime t;
  t.currentFrame = 12;
  t.rangeFirst = 3;
  t.rangeLast = 40;
  t.frameCount = 41;
  t.frameStep = 2;
  t.startTime = 0.5;
  t.endTime = 8;
  t.framesPerSecond = 25;
  t.timecodeRate = 24;
  t.currentTime = 1.25;
  t.timeTolerance = 0.01;
  t.reverse = 1;
  t.currentKeyNumber = 4;
  t.fields = 1;
  t.timecodeFlag = 1;
  t.timeDisplay = 3;
  t.rangeMode = 2;
  t.stepMode = 1;
  // These two fields do not travel, so the record read back must hold the values of a default
  // ProjectTime instead of 1 and 9.
  t.timeMode = 1;
  t.gridNumber = 9;
  Atlas::Strm_MemoryStream s;
  TransferTimeSettings(s, &t, kTransferWrite);
  // The sum is 20 + 48 + 1 + 4 + 2 + 6 = 81 bytes.
  EXPECT_EQ(s.GetSize(), 5u * 4 + 6 * 8 + 1 + 4 + 2 + 3 * 2);

  s.SetPosition(0);
  ProjectTime back;
  TransferTimeSettings(s, &back, kTransferRead);
  EXPECT_EQ(s.GetPosition(), s.GetSize());
  EXPECT_EQ(back.currentFrame, 12);
  EXPECT_EQ(back.rangeLast, 40);
  EXPECT_EQ(back.frameStep, 2);
  EXPECT_EQ(back.endTime, 8);
  EXPECT_EQ(back.framesPerSecond, 25);
  EXPECT_EQ(back.currentTime, 1.25);
  EXPECT_EQ(back.reverse, 1);
  EXPECT_EQ(back.currentKeyNumber, 4);
  EXPECT_EQ(back.timecodeFlag, 1);
  EXPECT_EQ(back.rangeMode, 2);
  EXPECT_EQ(back.stepMode, 1);
  EXPECT_EQ(back.timeMode, ProjectTime{}.timeMode);
  EXPECT_EQ(back.gridNumber, ProjectTime{}.gridNumber);

  // A skip gets a null record and must still move the stream over exactly the bytes a write
  // produced.
  s.SetPosition(0);
  TransferTimeSettings(s, nullptr, kTransferSkip);
  EXPECT_EQ(s.GetPosition(), s.GetSize());
}

}  // namespace

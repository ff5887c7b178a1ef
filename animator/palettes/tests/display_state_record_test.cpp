// The per-kind channel masks: which kinds have one, where it lies, and the
// initial state.
#include "animator/palettes/display_state_record.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayStateRecordTest, InitSwitchesEveryChannelOfEveryKindOn) {
  DisplayStateRecord record;
  EXPECT_EQ(DisplayStateInit(&record), &record);
  EXPECT_EQ(record.head, 1000);
  for (int kind : {1, 4, 5, 6, 10, 13, 3, 16, 21, 22, 30}) {
    const std::uint32_t* mask = KindSettingsEntry(&record, kind);
    ASSERT_NE(mask, nullptr) << kind;
    for (int channel = 0; channel < 64; ++channel)
      EXPECT_TRUE(mask[channel / 32] >> (channel % 32) & 1) << kind << " " << channel;
  }
  EXPECT_EQ(DisplayStateInit(nullptr), nullptr);
}

TEST(DisplayStateRecordTest, KindsFindTheirOwnMaskInTheRecordsOrder) {
  DisplayStateRecord record;
  // The model file's mask follows the world's though its kind is smaller.
  EXPECT_EQ(KindSettingsEntry(&record, 3), KindSettingsEntry(&record, 13) + 2);
  EXPECT_EQ(KindSettingsEntry(&record, 1), record.masks[0]);
  EXPECT_EQ(KindSettingsEntry(&record, 30), record.masks[10]);
  for (int kind : {0, 2, 8, 7, 31, -1}) EXPECT_EQ(KindSettingsEntry(&record, kind), nullptr) << kind;
  EXPECT_EQ(KindSettingsEntry(nullptr, 1), nullptr);
}

}  // namespace

#include "animator/scene/undo_ring.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "animator/scene/change_queue.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_stream.h"

namespace {

constexpr std::uint16_t kTestKind = 99;

// A ring in a scratch Temp folder whose replay collects the 32-bit values of
// test records, newest first.
class UndoRingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/undo_ring_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    Atlas::FS_CreateFolderRegistry();
    Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator(folder_.c_str()));
    resources_ = scene_test::OpenProgramResources();
    ASSERT_NE(resources_, 0);
    ChangeQueue_Clear();
    Undo_SetStepReplayer([this](Atlas::Strm_Stream& stream, std::int32_t length) {
      Undo_WalkStep(stream, length, [&](std::uint16_t kind) {
        ASSERT_EQ(kind, kTestKind);
        replayed_.push_back(std::int32_t(Atlas::Strm_Read32Native(stream)));
      });
    });
  }
  void TearDown() override {
    Undo_DestroyRing();
    Undo_SetStepReplayer(nullptr);
    ChangeQueue_Clear();
    CloseResourceFile(resources_);
    Atlas::FS_ClearFolderRegistry();
    std::filesystem::remove_all(folder_);
  }

  static void Record(std::int32_t value) {
    UndoRecordWriter record(kTestKind);
    if (!record.Active()) return;
    Atlas::Strm_Write32Native(record.Stream(), std::uint32_t(value));
    record.Finish();
  }
  static void Step(std::vector<std::int32_t> values) {
    Undo_BeginStep();
    for (std::int32_t v : values) Record(v);
    Undo_EndStep();
  }
  std::vector<std::int32_t> Undo() {
    replayed_.clear();
    Undo_PerformStep();
    return replayed_;
  }
  static std::vector<std::int32_t> Codes() {
    std::vector<std::int32_t> codes;
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) codes.push_back(m.code);
    return codes;
  }
  static std::vector<unsigned char> FileHead(std::int32_t slot, std::size_t count) {
    std::ifstream in(Undo_SlotLocation(slot).PathString(), std::ios::binary);
    std::vector<unsigned char> bytes(count);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(count));
    bytes.resize(std::size_t(in.gcount()));
    return bytes;
  }

  std::string folder_;
  int resources_ = 0;
  std::vector<std::int32_t> replayed_;
};

TEST_F(UndoRingTest, CreatingMakesNamedEmptySlotsAndDestroyingDeletesThem) {
  Undo_CreateRing(3);
  EXPECT_EQ(Codes(), std::vector<std::int32_t>{kChangeProject});
  std::vector<std::string> paths;
  for (std::int32_t i = 0; i < 3; ++i) {
    paths.push_back(Undo_SlotLocation(i).PathString());
    EXPECT_EQ(Undo_SlotLocation(i).Leaf().CString(), "Undo Step " + std::to_string(i));
    EXPECT_EQ(FileHead(i, 8), (std::vector<unsigned char>{0, 0, 0, 0}));
  }
  EXPECT_FALSE(Undo_IsAvailable());
  Undo_DestroyRing();
  for (const std::string& p : paths) EXPECT_FALSE(std::filesystem::exists(p)) << p;
}

TEST_F(UndoRingTest, ASlotFileLeftFromAnEarlierRunIsReusedAsEmpty) {
  {
    std::ofstream old(folder_ + "/Undo Step 0", std::ios::binary);
    const char bytes[] = "\x10\x00\x00\x00stale records";
    old.write(bytes, sizeof bytes - 1);
  }
  Undo_CreateRing(2);
  std::vector<unsigned char> head = FileHead(0, 9);
  EXPECT_EQ(head, (std::vector<unsigned char>{0, 0, 0, 0, 's', 't', 'a', 'l', 'e'}));
  Undo_PerformStep();  // nothing to undo: the stale bytes are never read
  EXPECT_EQ(Undo_Depth(), 0);
}

TEST_F(UndoRingTest, NineStepsInEightLevelsGiveEightUndosNewestFirst) {
  Undo_CreateRing(8);
  for (std::int32_t i = 1; i <= 9; ++i) Step({i * 10, i * 10 + 1});
  EXPECT_EQ(Undo_Depth(), 8);
  for (std::int32_t i = 9; i >= 2; --i) {
    ASSERT_TRUE(Undo_IsAvailable()) << i;
    EXPECT_EQ(Undo(), (std::vector<std::int32_t>{i * 10 + 1, i * 10})) << i;
  }
  EXPECT_EQ(Undo_Depth(), 0);
  EXPECT_FALSE(Undo_IsAvailable());  // the Undo item is disabled before a ninth
}

TEST_F(UndoRingTest, AnEmptyStepIsDroppedButStillCounted) {
  Undo_CreateRing(2);
  Step({1});
  Codes();
  std::int32_t index = Undo_RingIndex();
  Step({});
  EXPECT_EQ(Undo_RingIndex(), index);
  EXPECT_EQ(Undo_Depth(), 1);
  EXPECT_EQ(Codes(), std::vector<std::int32_t>{kChangeUndoStepClosed});
  EXPECT_EQ(Undo(), std::vector<std::int32_t>{1});

  // Full ring: the empty step took the oldest step's slot.
  Step({1});
  Step({2});
  Step({});
  EXPECT_EQ(Undo_Depth(), 1);

  // Closing with no step open posts nothing.
  Codes();
  Undo_EndStep();
  EXPECT_TRUE(Codes().empty());
}

TEST_F(UndoRingTest, AnUndoneSlotReadsZeroAndCannotBeUndoneAgain) {
  Undo_CreateRing(4);
  Step({7, 8});
  std::int32_t slot = Undo_RingIndex();
  ASSERT_EQ(FileHead(slot, 4), (std::vector<unsigned char>{2 * 14, 0, 0, 0}));
  Codes();
  EXPECT_EQ(Undo(), (std::vector<std::int32_t>{8, 7}));
  EXPECT_EQ(FileHead(slot, 4), (std::vector<unsigned char>{0, 0, 0, 0}));
  EXPECT_EQ(Codes(), std::vector<std::int32_t>{kChangeProject});
  EXPECT_EQ(Undo_Depth(), 0);
}

TEST_F(UndoRingTest, WritersWithNoStepOpenWriteNothing) {
  Undo_CreateRing(2);
  Step({5});
  std::vector<unsigned char> before = FileHead(Undo_RingIndex(), 64);
  Record(6);
  UndoRecordWriter record(kTestKind);
  EXPECT_FALSE(record.Active());
  EXPECT_EQ(FileHead(Undo_RingIndex(), 64), before);
  EXPECT_EQ(Undo(), std::vector<std::int32_t>{5});
}

TEST_F(UndoRingTest, ContinuedStepsAndDiscardedRecordsReplayAsOneStep) {
  Undo_CreateRing(4);
  Undo_BeginStep();
  Record(1);
  Undo_SavePosition();
  Record(100);  // a bulk operation's own records
  Record(101);
  Undo_RestorePosition();
  Record(2);
  Undo_EndStep();
  Undo_ContinueStep();
  Record(3);
  Undo_EndStep();
  EXPECT_EQ(Undo_Depth(), 1);
  EXPECT_EQ(Undo(), (std::vector<std::int32_t>{3, 2, 1}));
}

TEST_F(UndoRingTest, ABeginWhileRecordingKeepsTheOpenStep) {
  Undo_CreateRing(4);
  Undo_BeginStep();
  Record(1);
  Undo_BeginStep();
  Record(2);
  Undo_EndStep();
  EXPECT_EQ(Undo_Depth(), 1);
  EXPECT_EQ(Undo(), (std::vector<std::int32_t>{2, 1}));
}

TEST_F(UndoRingTest, UndoingAStepStillOpenClosesItFirst) {
  Undo_CreateRing(1);
  Step({1, 2, 3, 4});  // leaves a longer length word in the only slot
  Undo_BeginStep();
  Record(9);
  EXPECT_EQ(Undo(), std::vector<std::int32_t>{9});
  EXPECT_EQ(Undo_Depth(), 0);

  // A preview that recorded nothing leaves the step before it alone.
  Undo_CreateRing(2);
  Step({5});
  Undo_BeginStep();
  EXPECT_TRUE(Undo().empty());
  EXPECT_EQ(Undo_Depth(), 1);
  EXPECT_EQ(Undo(), std::vector<std::int32_t>{5});
}

TEST_F(UndoRingTest, ANewProjectCannotContinueTheOldProjectsStep) {
  Undo_CreateRing(4);
  Step({1, 2});
  Undo_ResetRing();
  EXPECT_EQ(Undo_Depth(), 0);
  Undo_ContinueStep();
  Record(3);
  Undo_EndStep();
  EXPECT_EQ(Undo_Depth(), 1);
  EXPECT_EQ(Undo(), std::vector<std::int32_t>{3});

  // Nor can a step be continued once it was undone.
  Step({4});
  Undo();
  Undo_ContinueStep();
  Record(5);
  Undo_EndStep();
  EXPECT_EQ(Undo(), std::vector<std::int32_t>{5});
}

TEST_F(UndoRingTest, ARecordWhoseWriteFailedIsDropped) {
  Undo_CreateRing(2);
  Undo_BeginStep();
  Record(1);
  try {
    UndoRecordWriter record(kTestKind);
    Atlas::Strm_Write32Native(record.Stream(), 77);
    throw std::runtime_error("write failed");
  } catch (const std::runtime_error&) {
  }
  Record(2);
  Undo_EndStep();
  EXPECT_EQ(Undo(), (std::vector<std::int32_t>{2, 1}));
}

TEST_F(UndoRingTest, ABodyReadShortOrLongEndsTheReplayWithAFormatError) {
  Undo_CreateRing(2);
  for (int extra : {-2, 2}) {
    Step({1, 2});
    Undo_SetStepReplayer([extra](Atlas::Strm_Stream& stream, std::int32_t length) {
      Undo_WalkStep(stream, length, [&](std::uint16_t) {
        std::vector<char> body(std::size_t(4 + extra));
        stream.Read(body.data(), std::uint32_t(body.size()));
      });
    });
    EXPECT_THROW(Undo_PerformStep(), Atlas::Strm_FormatErrorX) << extra;
    EXPECT_EQ(Undo_Depth(), 0) << "the broken step is still discarded";
  }
}

}  // namespace

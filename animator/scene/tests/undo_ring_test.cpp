/*
 * Exercises the undo ring from outside, by recording steps, undoing them and comparing what the
 * replay hands back, the depth, the posted change messages and the bytes on disk. The fixture
 * gives each test its own scratch folder and a replayer that gathers values, while the ring, the
 * change queue and the folder registry are global state that must be set up and torn down around
 * it. A test first creates a ring, then opens a step, writes records and closes it, and an undo
 * walks that step backwards. The last test repeats this in a child process whose file size is
 * capped, so that real write failures occur.
 */
#include "animator/scene/undo_ring.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "animator/scene/change_queue.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_stream.h"

namespace {

constexpr std::uint16_t kTestKind = 99;

// A ring in a scratch Temp folder whose replay collects the 32-bit values of
// test records, newest first.
class UndoRingTest : public ::testing::Test {
 protected:
  // The folder registry must know the Temp folder before a test creates a ring, because the slot
  // files are placed there. mkdtemp rewrites the pattern in place, so it has to be a writable
  // array.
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
        // A failed assertion here returns from this callback only, not from the test, and leaves
        // the record's body unread.
        ASSERT_EQ(kind, kTestKind);
        replayed_.push_back(std::int32_t(Atlas::Strm_Read32Native(stream)));
      });
    });
  }
  // The ring goes first, while the Temp folder is still registered, and the folder itself last.
  // The replayer captures this fixture, so it must be unset before the fixture is destroyed.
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
    // With no step open the writer is inactive and the value is silently skipped, which several
    // tests rely on.
    if (!record.Active()) return;
    Atlas::Strm_Write32Native(record.Stream(), std::uint32_t(value));
    // Without Finish the record is dropped when the writer goes out of scope.
    record.Finish();
  }
  static void Step(std::vector<std::int32_t> values) {
    Undo_BeginStep();
    for (std::int32_t v : values) Record(v);
    Undo_EndStep();
  }
  // Clearing first means an empty result proves that nothing was replayed by this call.
  std::vector<std::int32_t> Undo() {
    replayed_.clear();
    Undo_PerformStep();
    return replayed_;
  }
  // Reading the codes also empties the queue, so tests call this and ignore the result to discard
  // messages from earlier steps.
  static std::vector<std::int32_t> Codes() {
    std::vector<std::int32_t> codes;
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) codes.push_back(m.code);
    return codes;
  }
  // Reads through the slot's path rather than the ring's own stream, so it sees only what has
  // reached the file. The result is cut to the bytes actually read: a short file gives fewer than
  // count, a missing one gives none.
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
    // Eight bytes are requested and four come back, so a fresh slot is exactly one zero length
    // word.
    EXPECT_EQ(FileHead(i, 8), (std::vector<unsigned char>{0, 0, 0, 0}));
  }
  EXPECT_FALSE(Undo_IsAvailable());
  Undo_DestroyRing();
  for (const std::string& p : paths) EXPECT_FALSE(std::filesystem::exists(p)) << p;
}

TEST_F(UndoRingTest, SlotFilesRemovedOrReplacedFromOutsideStillUndoAndAreNotLeftBehind) {
  Undo_CreateRing(3);
  std::vector<std::string> paths;
  for (std::int32_t i = 0; i < 3; ++i) paths.push_back(Undo_SlotLocation(i).PathString());
  Step({1});
  // Right after a step closes, the ring index names the slot holding it. Removing the file takes
  // away only its name; the open stream keeps the data.
  std::filesystem::remove(paths[std::size_t(Undo_RingIndex())]);
  Step({2});
  const std::string& replaced = paths[std::size_t(Undo_RingIndex())];
  {
    std::ofstream other(replaced + ".new", std::ios::binary);
    other << "\x7f\x7f\x7f\x7f not a step";
  }
  // The rename puts a different file under the slot's name, so the path and the ring's open stream
  // now refer to different files.
  std::filesystem::rename(replaced + ".new", replaced);
  // The slots' open streams still hold what was recorded.
  EXPECT_EQ(Undo(), std::vector<std::int32_t>{2});
  EXPECT_EQ(Undo(), std::vector<std::int32_t>{1});

  // Destroying has to tolerate the slot whose file is already gone and still delete the foreign
  // file that took the other slot's name.
  EXPECT_NO_THROW(Undo_DestroyRing());
  for (const std::string& p : paths) EXPECT_FALSE(std::filesystem::exists(p)) << p;
}

TEST_F(UndoRingTest, ASlotFileLeftFromAnEarlierRunIsReusedAsEmpty) {
  {
    std::ofstream old(folder_ + "/Undo Step 0", std::ios::binary);
    const char bytes[] = "\x10\x00\x00\x00stale records";
    // The size comes from the array because the text contains zero bytes that would end a C string
    // early; the minus one drops the terminator.
    old.write(bytes, sizeof bytes - 1);
  }
  Undo_CreateRing(2);
  std::vector<unsigned char> head = FileHead(0, 9);
  // Only the length word is cleared. The old text after it stays in the file, so the zero length
  // is what marks the slot as empty.
  EXPECT_EQ(head, (std::vector<unsigned char>{0, 0, 0, 0, 's', 't', 'a', 'l', 'e'}));
  Undo_PerformStep();  // nothing to undo: the stale bytes are never read
  EXPECT_EQ(Undo_Depth(), 0);
}

TEST_F(UndoRingTest, NineStepsInEightLevelsGiveEightUndosNewestFirst) {
  Undo_CreateRing(8);
  // Step i records 10i and 10i+1, so step 9 comes back as 91, 90. The ninth step takes the slot of
  // step 1, whose 10 and 11 are lost.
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
  // The index moves back to the slot of the step before, so the next undo finds 1 rather than an
  // empty slot.
  EXPECT_EQ(Undo_RingIndex(), index);
  EXPECT_EQ(Undo_Depth(), 1);
  EXPECT_EQ(Codes(), std::vector<std::int32_t>{kChangeUndoStepClosed});
  EXPECT_EQ(Undo(), std::vector<std::int32_t>{1});

  // Full ring: the empty step took the oldest step's slot but wrote nothing
  // over it, so it can still be undone; records discarded there did overwrite it.
  Step({1});
  Step({2});
  Step({});
  EXPECT_EQ(Undo_Depth(), 2);
  Undo_BeginStep();
  Undo_SavePosition();
  Record(100);
  Undo_RestorePosition();
  Undo_EndStep();
  // The step is empty again after the restore, but 100 was already written over the slot of the
  // oldest step. The depth therefore falls from 2 to 1 and only step 2 survives.
  EXPECT_EQ(Undo_Depth(), 1);
  EXPECT_EQ(Undo(), std::vector<std::int32_t>{2});

  // Closing with no step open posts nothing.
  Codes();
  Undo_EndStep();
  EXPECT_TRUE(Codes().empty());
}

TEST_F(UndoRingTest, AnUndoneSlotReadsZeroAndCannotBeUndoneAgain) {
  Undo_CreateRing(4);
  Step({7, 8});
  std::int32_t slot = Undo_RingIndex();
  // The length word counts 14 bytes for each record, four of them the value, so two records give
  // 28, stored low byte first.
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
  // One small record is far shorter than 64 bytes, so bytes appended after it would show up in the
  // comparison too.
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
  // Going back to the saved position discards 100 and 101, and the next record, 2, directly
  // follows 1.
  Undo_RestorePosition();
  Record(2);
  Undo_EndStep();
  // Continuing reopens the step just closed instead of taking a new slot, so 3 joins it and the
  // depth stays 1.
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
  // The second begin was ignored rather than nested, so a single end closes the step.
  Undo_EndStep();
  EXPECT_EQ(Undo_Depth(), 1);
  EXPECT_EQ(Undo(), (std::vector<std::int32_t>{2, 1}));
}

TEST_F(UndoRingTest, UndoingAStepStillOpenClosesItFirst) {
  Undo_CreateRing(1);
  Step({1, 2, 3, 4});  // leaves a longer length word in the only slot
  Undo_BeginStep();
  Record(9);
  // Reading the length word before closing the step would find the 56 bytes of the earlier four
  // records instead of the 14 of this one.
  EXPECT_EQ(Undo(), std::vector<std::int32_t>{9});
  EXPECT_EQ(Undo_Depth(), 0);

  // A preview that recorded nothing leaves the step before it alone.
  Undo_CreateRing(2);
  Step({5});
  Undo_BeginStep();
  // This undo only closes the empty step and replays nothing; step 5 needs a second call.
  EXPECT_TRUE(Undo().empty());
  EXPECT_EQ(Undo_Depth(), 1);
  EXPECT_EQ(Undo(), std::vector<std::int32_t>{5});
}

TEST_F(UndoRingTest, TheReplayCanNeitherUndoAgainNorOpenAStep) {
  Undo_CreateRing(4);
  Step({1});
  Step({2});
  bool reentered = false;
  Undo_SetStepReplayer([&](Atlas::Strm_Stream& stream, std::int32_t length) {
    Undo_WalkStep(stream, length, [&](std::uint16_t) {
      replayed_.push_back(std::int32_t(Atlas::Strm_Read32Native(stream)));
      // The replayer also runs for the second undo below, so the flag limits the nested calls to
      // the first record.
      if (reentered) return;
      reentered = true;
      Undo_PerformStep();
      Undo_BeginStep();
      Record(9);
      Undo_EndStep();
      Undo_ContinueStep();
      Record(10);
      Undo_EndStep();
    });
  });
  EXPECT_EQ(Undo(), std::vector<std::int32_t>{2});
  EXPECT_FALSE(Undo_IsRecording());
  EXPECT_EQ(Undo_Depth(), 1);
  EXPECT_EQ(Undo(), std::vector<std::int32_t>{1});
  EXPECT_EQ(Undo_Depth(), 0);
}

TEST_F(UndoRingTest, ANewProjectCannotContinueTheOldProjectsStep) {
  Undo_CreateRing(4);
  Step({1, 2});
  Undo_ResetRing();
  EXPECT_EQ(Undo_Depth(), 0);
  EXPECT_FALSE(Undo_IsAvailable()) << "nothing to offer for undo";
  // With no step left to continue, this opens a fresh one, which then holds only the 3.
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

TEST_F(UndoRingTest, AResetWhileAStepIsOpenEndsTheRecording) {
  Undo_CreateRing(4);
  Undo_BeginStep();
  Record(1);
  Undo_ResetRing();
  EXPECT_FALSE(Undo_IsRecording());
  // Left recording, this begin would be ignored and the old project's record replayed.
  Undo_BeginStep();
  Record(2);
  Undo_EndStep();
  EXPECT_EQ(Undo_Depth(), 1);
  EXPECT_EQ(Undo(), std::vector<std::int32_t>{2});
}

TEST_F(UndoRingTest, ARecordWhoseWriteFailedIsDropped) {
  Undo_CreateRing(2);
  Undo_BeginStep();
  Record(1);
  try {
    UndoRecordWriter record(kTestKind);
    Atlas::Strm_Write32Native(record.Stream(), 77);
    // The exception leaves the block before Finish, so the writer's destructor discards the partly
    // written record and the step stays open for the next one.
    throw std::runtime_error("write failed");
  } catch (const std::runtime_error&) {
  }
  Record(2);
  Undo_EndStep();
  EXPECT_EQ(Undo(), (std::vector<std::int32_t>{2, 1}));
}

TEST_F(UndoRingTest, ABodyReadShortOrLongEndsTheReplayWithAFormatError) {
  Undo_CreateRing(2);
  // Each body holds four bytes, so the callback reads two in the first pass and six in the second.
  // Neither matches the record's size.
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

// Runs `scenario` in a child whose files may not grow past `limit` bytes and
// answers its exit code: 0 when every check it made held (it tells the
// others on its error output).
template <class Scenario>
int InChildWithFileLimit(rlim_t limit, Scenario scenario) {
  const pid_t child = fork();
  if (child == 0) {
    // A scenario that hangs is killed by SIGALRM and reported as 128 plus the signal number, so
    // the parent never waits forever.
    alarm(20);
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
    rlimit small{};
    getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = limit;  // the hard limit stays, so the child can lift it again
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(90);
    try {
      // _exit ends the child without running destructors or the fixture's teardown, which would
      // delete the folder the parent is still using.
      _exit(scenario());
    } catch (...) {
      _exit(99);  // raised where the scenario expected no exception
    }
  }
  int status = 0;
  // A failed fork or wait gives -1, which no exit code can equal.
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(UndoRingTest, AStepWhoseRecordsDidNotReachTheDiskIsDroppedAndReported) {
  constexpr rlim_t kLimit = 4096;
  struct Case {
    const char* name;
    std::uint32_t bodyBytes;  // per record; a large body goes past the buffer
    int records;
  };
  // In the first case 1000 records of 14 bytes make 14000 bytes, well past the limit of 4096. In
  // the second, one body is half again as large as the stream's buffer, so the write fails while
  // the record is still being made.
  for (const Case& c : {Case{"failing when the step is closed", 4, 1000},
                        Case{"failing inside a record", 3 * Atlas::Strm_FileStream::kBufferSize / 2, 1}}) {
    SCOPED_TRACE(c.name);
    Undo_CreateRing(4);
    Step({1});  // an older step, left behind an edit that could not be recorded
    Step({2});
    const int code = InChildWithFileLimit(kLimit, [&] {
      int failures = 0;
      // Test assertions made in the child would not reach the parent's results, so failures are
      // counted here and returned as the exit code.
      auto check = [&](bool held, const char* what) {
        if (!held) {
          std::cerr << "failed: " << what << std::endl;
          ++failures;
        }
      };
      bool reported = false;
      try {
        Undo_BeginStep();
        std::vector<std::uint8_t> body(c.bodyBytes, 0x5a);
        for (int i = 0; i < c.records; ++i) {
          UndoRecordWriter record(kTestKind);
          record.Stream().Write(body.data(), std::uint32_t(body.size()));
          record.Finish();
        }
        Undo_EndStep();
      } catch (const Atlas::FS_Exception&) {
        reported = true;
      }
      check(reported, "the failed write is raised");
      // When the failure comes from inside a record, the closing call above is skipped, so the
      // ring itself must have ended the step.
      check(!Undo_IsRecording(), "no step is left open");
      // The two older steps are given up as well, since undoing them would pass over an edit that
      // was never recorded.
      check(Undo_Depth() == 0 && !Undo_IsAvailable(), "nothing is left to undo");
      // Closing again after the failure must do nothing; an exception here would end the child
      // with 99.
      Undo_EndStep();
      replayed_.clear();
      Undo_PerformStep();
      check(replayed_.empty() && Undo_Depth() == 0, "no step is replayed");
      check(FileHead(Undo_RingIndex(), 4) == std::vector<unsigned char>{0, 0, 0, 0}, "the failed slot holds no step");
      // Space again: the slot is written and undone like any other.
      rlimit lifted{};
      getrlimit(RLIMIT_FSIZE, &lifted);
      lifted.rlim_cur = lifted.rlim_max;
      setrlimit(RLIMIT_FSIZE, &lifted);
      // Four steps go once round the four slots, so the failed slot is written again. The newest
      // holds 33.
      for (int i = 0; i < 4; ++i) Step({30 + i});
      replayed_.clear();
      Undo_PerformStep();
      check(replayed_ == std::vector<std::int32_t>{33}, "later steps record and undo");
      return failures;
    });
    EXPECT_EQ(code, 0);
    // The child wrote to the same slot files while this process's ring still counts its own two
    // steps, so the ring is discarded, not undone, before the next case.
    Undo_DestroyRing();
  }
}

}  // namespace

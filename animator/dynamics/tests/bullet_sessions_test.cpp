/*
 * Tests the list of simulation sessions: its stored form, its editing rules and its undo. Most
 * storage tests write the list to bytes with Form, change single bytes at known offsets and read
 * them back with ReadForm, comparing what the list then holds. A read that fails must leave the
 * list as it was, which the damage tests check with a session named "kept". The list, its current
 * index and its backup are global, so the fixture empties the list after each test. Selection sets
 * are stored by position and become pointers again only after BulletSessionsResolveSets.
 */
#include "animator/dynamics/sessions/bullet_sessions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "animator/dynamics/tests/dynamics_test_fixture.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/undo_setting_records.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"

namespace {

using dynamics_test::DynamicsTest;

class BulletSessionsTest : public DynamicsTest {
 protected:
  void TearDown() override {
    BulletSessionsClear();
    DynamicsTest::TearDown();
  }
  static void Add(const char* name, std::int32_t count = 1) {
    for (int i = 0; i < count; ++i) BulletSessionAppend(FWStr<255>(name));
  }
  // Gives the whole form with its 12-byte head of tag, size and type. The offsets in the tests
  // count from there: the count at 12, 'brec' at 16, the current index at 20 and the first session
  // at 24.
  static std::vector<std::uint8_t> Form() {
    Atlas::Strm_MemoryStream s;
    EXPECT_TRUE(BulletSessionsWrite(s));
    return Bytes(s);
  }
  // Reads a whole FORM 'blst' as the project reader hands it over: the
  // body after the type.
  static std::int32_t ReadForm(std::vector<std::uint8_t> bytes) {
    Atlas::Strm_MemoryStream s(bytes.data(), std::uint32_t(bytes.size()));
    s.SetPosition(12);
    // The size in the head also counts the four bytes of the type, which are already passed, so
    // they are taken off: 16 becomes 12 for an empty list.
    return BulletSessionsRead(s, std::uint32_t(Word(bytes, 4)) - 4);
  }
  static std::string Name(std::int32_t i) {
    FWStr<255> n;
    BulletSessionName(i, n);
    return n.Data();
  }
};

TEST_F(BulletSessionsTest, AnEmptyListWritesCountBrecAndIndexAndReadsBackEmpty) {
  const auto bytes = Form();
  // The 12-byte head, then count, 'brec' and index of 4 bytes each.
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(Word(bytes, 4), 16);  // the type and a 12-byte body
  EXPECT_EQ(std::uint32_t(Word(bytes, 8)), Atlas::MakeFourCC("blst"));
  EXPECT_EQ(Word(bytes, 12), 0);
  EXPECT_EQ(std::uint32_t(Word(bytes, 16)), Atlas::MakeFourCC("brec"));
  EXPECT_EQ(Word(bytes, 20), -1);
  // A session is added first to show that reading an empty form replaces the list and does not add
  // to it.
  Add("old");
  EXPECT_EQ(ReadForm(bytes), 0);
  EXPECT_EQ(BulletSessionCount(), 0);
  EXPECT_EQ(BulletCurrentSessionIndex(), -1);
}

TEST_F(BulletSessionsTest, TheWrittenFormsMatchTheirReviewedFiles) {
  ExpectGolden("blst-empty.bin", Form());
  Add("Drop");
  Add("Roll");
  BulletSessionAt(1)->selectionSet = sets[1];
  BulletSessionAt(1)->stepsPerFrame = 4;
  BulletSessionAt(1)->wholeRange = 0;
  BulletSessionAt(1)->startFrame = 10;
  BulletSessionAt(1)->endFrame = 90;
  BulletSessionAt(1)->linearSleep = 5.0f;
  BulletSessionSelect(1);
  auto two = Form();
  ExpectGolden("blst-two.bin", two);
  // The older chunk: the same body under 'bses', read with the default sleep values.
  for (std::size_t at : {std::size_t(24), std::size_t(24 + 348)}) std::copy_n("bses", 4, two.begin() + long(at));
  ExpectGolden("blst-bses.bin", two);
  ASSERT_EQ(ReadForm(two), 2);
  // The 5.0 set above is still in the bytes, but under the older tag it is passed over for the
  // default.
  EXPECT_EQ(BulletSessionAt(1)->linearSleep, 0.2f);
  EXPECT_EQ(BulletSessionAt(1)->endFrame, 90);
}

TEST_F(BulletSessionsTest, TwoSessionsWriteTwoChunksOf340AndReadBackWithTheirSets) {
  Add("Drop", 2);
  BulletSessionSetName(1, FWStr<255>("Roll"));
  BulletSessionAt(1)->selectionSet = sets[2];
  BulletSessionAt(1)->gravity = -3.5;
  BulletSessionAt(1)->endFrame = 40;
  BulletSessionSelect(1);
  const auto bytes = Form();
  EXPECT_EQ(Word(bytes, 12), 2);
  EXPECT_EQ(Word(bytes, 20), 1);
  EXPECT_EQ(std::uint32_t(Word(bytes, 24)), Atlas::MakeFourCC("bse2"));
  // A chunk is 8 bytes of tag and size and 340 of body, so the second begins 348 bytes after the
  // first, at 372.
  EXPECT_EQ(Word(bytes, 28), 340);
  EXPECT_EQ(std::uint32_t(Word(bytes, 32 + 340)), Atlas::MakeFourCC("bse2"));
  EXPECT_EQ(Word(bytes, 32 + 344), 340);
  // Sets are stored counted from 1, so sets[2] is written as 3.
  EXPECT_EQ(Word(bytes, 32 + 348), 3);  // the third set's position
  ASSERT_EQ(bytes.size(), 24u + 2 * 348);

  BulletSessionsClear();
  EXPECT_EQ(ReadForm(bytes), 2);
  // The read leaves the sets as stored positions; this call looks up the pointers and must come
  // before selectionSet is compared.
  BulletSessionsResolveSets();
  EXPECT_EQ(BulletCurrentSessionIndex(), 1);
  EXPECT_EQ(Name(0), "Drop");
  EXPECT_EQ(Name(1), "Roll");
  EXPECT_EQ(BulletSessionAt(0)->selectionSet, nullptr);
  EXPECT_EQ(BulletSessionAt(1)->selectionSet, sets[2]);
  EXPECT_EQ(BulletSessionAt(1)->gravity, -3.5);
  EXPECT_EQ(BulletSessionAt(1)->endFrame, 40);
}

TEST_F(BulletSessionsTest, TheOlderChunkTakesTheDefaultSleepValues) {
  Add("s");
  BulletSessionRecord* r = BulletSessionAt(0);
  r->linearSleep = r->angularSleep = r->deactivationTime = 5.0f;
  auto bytes = Form();
  struct Case {
    const char* tag;
    float linear, angular, time;
  } cases[] = {{"bse2", 5, 5, 5}, {"bses", 0.2f, 2.0f, 1.0f}};
  // Both cases read the same bytes with only the tag exchanged. The stored 5 counts under 'bse2',
  // while 'bses' gives 0.2, 2 and 1.
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) bytes[24 + i] = std::uint8_t(c.tag[i]);
    ASSERT_EQ(ReadForm(bytes), 1);
    EXPECT_EQ(BulletSessionAt(0)->linearSleep, c.linear) << c.tag;
    EXPECT_EQ(BulletSessionAt(0)->angularSleep, c.angular) << c.tag;
    EXPECT_EQ(BulletSessionAt(0)->deactivationTime, c.time) << c.tag;
  }
}

TEST_F(BulletSessionsTest, AStoredIndexOfMinusOneMakesTheFirstSessionCurrentAndZeroStepsReadAsOne) {
  Add("s", 2);
  BulletSessionAt(1)->stepsPerFrame = 0;
  BulletSessionAt(1)->subSteps = 0;
  auto bytes = Form();
  // Four bytes of 0xFF at the index are -1, which the reader turns into 0 when there are sessions.
  for (int i = 20; i < 24; ++i) bytes[i] = 0xFF;
  ReadForm(bytes);
  EXPECT_EQ(BulletCurrentSessionIndex(), 0);
  EXPECT_EQ(BulletSessionAt(1)->stepsPerFrame, 1);
  // Zero sub-steps are a valid setting, one variable step, so only the steps per frame are raised
  // to 1.
  EXPECT_EQ(BulletSessionAt(1)->subSteps, 0);
}

// A stored value that is no number would make a run key no-numbers into
// the scene: it reads as its default, the finite ones as stored.
TEST_F(BulletSessionsTest, StoredValuesThatAreNoNumberReadAsTheirDefaults) {
  Add("s", 1);
  BulletSessionRecord* r = BulletSessionAt(0);
  r->massScale = std::nan("");
  r->worldScale = INFINITY;
  r->gravity = std::nan("");
  r->linearSleep = std::nanf("");
  r->angularSleep = 0.25f;
  r->deactivationTime = -INFINITY;
  // Infinity counts as no number too, and each field is judged by itself: the finite 0.25 between
  // the bad values survives the round trip.
  ReadForm(Form());
  const BulletSessionRecord defaults;
  r = BulletSessionAt(0);
  EXPECT_EQ(r->massScale, defaults.massScale);
  EXPECT_EQ(r->worldScale, defaults.worldScale);
  EXPECT_EQ(r->gravity, defaults.gravity);
  EXPECT_EQ(r->linearSleep, defaults.linearSleep);
  EXPECT_EQ(r->angularSleep, 0.25f);
  EXPECT_EQ(r->deactivationTime, defaults.deactivationTime);
}

// Bad data is a read error and leaves the open project's sessions as they were.
TEST_F(BulletSessionsTest, BadFormsAreReadErrorsThatKeepTheListAsItWas) {
  Add("a", 2);
  const auto good = Form();
  BulletSessionsClear();
  Add("kept");
  BulletSessionSelect(0);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  auto size336 = good;
  // Sizes are stored with the high byte first: 336 is 0x0150, so the last two bytes become 0x01
  // and 0x50.
  size336[28 + 3] = 336 & 0xFF;
  size336[28 + 2] = 336 >> 8;
  cases.push_back({"a chunk of 336", size336});
  auto past = good;
  // Turns the size 340, 0x0154, into 0x1054, which is 4180 in a form of 720 bytes.
  past[28 + 2] = 0x10;  // a size past the FORM
  cases.push_back({"a size past the end", past});
  auto unknown = good;
  unknown[24] = 'x';
  cases.push_back({"an unknown tag", unknown});
  cases.push_back({"cut in the second session", {good.begin(), good.end() - 100}});
  for (Case& c : cases) {
    // The cut form announces its shortened body, as a bounded stream would.
    const std::uint32_t body = std::uint32_t(c.bytes.size() - 8);
    // Writes the new body size, high byte first, into the head. Otherwise the cut form would still
    // claim its full length.
    for (int i = 0; i < 4; ++i) c.bytes[4 + i] = std::uint8_t(body >> (24 - 8 * i));
    EXPECT_THROW(ReadForm(c.bytes), Atlas::FS_ReadErrorX) << c.what;
    EXPECT_EQ(BulletSessionCount(), 1) << c.what;
    EXPECT_EQ(Name(0), "kept") << c.what;
    EXPECT_EQ(BulletCurrentSessionIndex(), 0) << c.what;
  }
}

// Every cut of a two-session FORM after its type is a read error that keeps
// the open project's sessions; a damaged byte anywhere is read or refused,
// never read outside the bytes (sanitizer build).
TEST_F(BulletSessionsTest, AFormCutAnywhereOrDamagedAnywhereKeepsTheListOrReadsWhole) {
  Add("a", 2);
  BulletSessionSelect(1);
  const auto good = Form();
  BulletSessionsClear();
  Add("kept");
  BulletSessionSelect(0);
  auto withBody = [](std::vector<std::uint8_t> bytes) {
    const std::uint32_t body = std::uint32_t(bytes.size() - 8);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = std::uint8_t(body >> (24 - 8 * i));
    return bytes;
  };
  // Starts at 12, where nothing follows the type, and leaves out the full length, which reads
  // well.
  for (std::size_t n = 12; n < good.size(); ++n) {
    EXPECT_THROW(ReadForm(withBody({good.begin(), good.begin() + std::ptrdiff_t(n)})), Atlas::FS_ReadErrorX) << n;
    ASSERT_EQ(BulletSessionCount(), 1) << n;
    ASSERT_EQ(Name(0), "kept") << n;
  }
  for (std::size_t at = 12; at < good.size(); ++at) {
    auto damaged = good;
    // Flipping all eight bits makes sure that the byte really changes.
    damaged[at] ^= 0xFF;
    try {
      ReadForm(damaged);
    } catch (const Atlas::FS_ReadErrorX&) {
      // A refused form must leave the list alone, so the next byte can be tried without setting it
      // up again.
      ASSERT_EQ(Name(0), "kept") << at;
      continue;
    }
    // A damage the form survives is a list of its own, of the sessions stored.
    EXPECT_LE(BulletSessionCount(), 2) << at;
    // The damaged form was accepted and replaced the list, so the known state is built again for
    // the next byte.
    BulletSessionsClear();
    Add("kept");
    BulletSessionSelect(0);
  }
}

TEST_F(BulletSessionsTest, DeletingMovesTheCurrentIndexWithItsSession) {
  Add("s", 4);
  BulletSessionSetName(3, FWStr<255>("three"));
  BulletSessionSelect(3);
  // Rows 1 and 2, the second index corrected for the first deleted.
  BulletSessionDelete(1);
  // The first deletion moved the old row 2 to row 1, so the same index is used twice.
  BulletSessionDelete(1);
  EXPECT_EQ(BulletSessionCount(), 2);
  EXPECT_EQ(BulletCurrentSessionIndex(), 1);
  EXPECT_EQ(Name(1), "three");

  // The current session itself goes, and the one before it becomes current.
  BulletSessionDelete(1);
  EXPECT_EQ(BulletCurrentSessionIndex(), 0);
  // An index past the end changes nothing.
  BulletSessionDelete(5);
  EXPECT_EQ(BulletSessionCount(), 1);
  BulletSessionDelete(0);
  EXPECT_EQ(BulletCurrentSession(), nullptr);
}

TEST_F(BulletSessionsTest, NamesAreTrimmedAndAnInvalidIndexIsNamedError) {
  struct Case {
    const char* typed;
    const char* name;
  } cases[] = {{"   ", "<unnamed>"}, {"", "<unnamed>"}, {"Fall \t ", "Fall"}, {" Lead", " Lead"}};
  for (const Case& c : cases) EXPECT_EQ(TrimSessionName(c.typed), c.name) << c.typed;
  Add("s", 3);
  EXPECT_EQ(Name(7), "Error");
  EXPECT_EQ(Name(-1), "Error");
}

TEST_F(BulletSessionsTest, AnOwnRangeOutsideTheAnimationOrBackwardsIsRefusedWithItsMessage) {
  project_test::RecordingFeedback feedback;
  UserFeedback::Install(&feedback);
  BulletSessionRecord r;
  struct Case {
    std::int32_t start, end;
    bool accepted;
    // The animation has frames 0 to 299. An end of 300 and a start of -1 lie outside, and 20 to 20
    // is refused because the end must be later than the start.
    const char* message;
  } cases[] = {{0, 299, true, nullptr},
               {0, 300, false, "from frame 0 to frame 299."},
               {-1, 20, false, "from frame 0 to frame 299."},
               {20, 20, false, "must end after it starts."}};
  for (const Case& c : cases) {
    // The alerts of the case before would spoil the count of exactly one below.
    feedback.alerts.clear();
    r.startFrame = c.start;
    r.endFrame = c.end;
    EXPECT_EQ(BulletSessionCheckRange(&r), c.accepted) << c.start << ".." << c.end;
    if (!c.message) {
      EXPECT_TRUE(feedback.alerts.empty());
      continue;
    }
    ASSERT_EQ(feedback.alerts.size(), 1u);
    EXPECT_NE(feedback.alerts[0].second.find(c.message), std::string::npos) << feedback.alerts[0].second;
  }
  // The recorder is a local, so it is taken out before it goes out of scope.
  UserFeedback::Install(nullptr);
}

TEST_F(BulletSessionsTest, ReorderTakesTheOldIndicesInTheirNewOrder) {
  Add("a");
  Add("b");
  Add("c");
  BulletSessionSelect(2);
  // Each entry is the old index of the session that moves to that place: a, b, c becomes c, a, b.
  // The current index stays 2 and so now means "b".
  BulletSessionsReorder({2, 0, 1});
  EXPECT_EQ(Name(0), "c");
  EXPECT_EQ(Name(1), "a");
  EXPECT_EQ(Name(2), "b");
  EXPECT_EQ(BulletCurrentSessionIndex(), 2);
}

TEST_F(BulletSessionsTest, AMergedSessionComesLastAndUndoGivesBackTheTwo) {
  Add("one");
  Add("two");
  BulletSessionsClear();
  Add("merged");
  const auto other = Form();
  BulletSessionsClear();
  Add("one");
  Add("two");

  // Saving the backup also empties the list, so the read sees only the merged file's sessions.
  // BulletSessionsAfterRead then puts the saved ones back in front, as one undo step.
  BulletSessionsSaveBackup();
  EXPECT_EQ(BulletSessionCount(), 0);
  ReadForm(other);
  BulletSessionsAfterRead();
  ASSERT_EQ(BulletSessionCount(), 3);
  EXPECT_EQ(Name(2), "merged");
  Undo_PerformStep();
  ASSERT_EQ(BulletSessionCount(), 2);
  EXPECT_EQ(Name(1), "two");

  // The way back when nothing was read: restoring must return both sessions.
  BulletSessionsSaveBackup();
  BulletSessionsRestoreBackup();
  EXPECT_EQ(BulletSessionCount(), 2);
}

TEST_F(BulletSessionsTest, UndoOfASessionKeepsItsSetWhenAnEarlierSetWasRemoved) {
  Add("s");
  BulletSessionAt(0)->selectionSet = sets[2];
  {
    SceneUndoStep step;
    Undo_RecordRigidBodySession(0);
  }
  // Changed after the record was made, so that the undo has something to bring back.
  BulletSessionAt(0)->selectionSet = nullptr;
  SelectionSet_RemoveFromList(sets[0]);
  SelectionSet_Free(sets[0]);
  sets.erase(sets.begin());
  Undo_PerformStep();
  // With the first set gone, the former sets[2] is sets[1]. The undo must find the set itself; its
  // old position 2 would now be wrong.
  EXPECT_EQ(BulletSessionAt(0)->selectionSet, sets[1]);
}

TEST_F(BulletSessionsTest, DeletingASetTakesItFromTheSessionsAndUndoGivesItBack) {
  Add("s", 2);
  BulletSessionAt(0)->selectionSet = sets[1];
  BulletSessionAt(1)->selectionSet = sets[0];
  {
    SceneUndoStep step;
    // Must clear the set from the session that uses it and leave the other session's set alone.
    Dynamics_ForgetSelectionSet(sets[1]);
  }
  EXPECT_EQ(BulletSessionAt(0)->selectionSet, nullptr);
  EXPECT_EQ(BulletSessionAt(1)->selectionSet, sets[0]);
  Undo_PerformStep();
  EXPECT_EQ(BulletSessionAt(0)->selectionSet, sets[1]);
}

}  // namespace

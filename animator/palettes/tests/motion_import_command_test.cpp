// The motion import command over doubles of the interchange's passes and of
// its questions: which steps run in which order, and what it does to the
// project's time settings.
#include "animator/palettes/motion_import_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/files/tests/recording_feedback.h"
#include "animator/interchange/motion_import_services.h"
#include "animator/interchange/motion_import_state.h"
#include "animator/palettes/motion_import_questions.h"
#include "animator/palettes/tests/chosen_motion_file.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"

namespace {

// The passes, each step logged; the scan gives the file's frames.
class Passes : public MotionImportServices {
 public:
  // Reset, SetFile and DetectFormat leave no entry in the log. An empty log therefore means that
  // neither the scan nor a later logged step ran, not that no pass was called.
  void MotionImport_Reset(MotionImportState& s) override { s = MotionImportState(); }
  void MotionImport_SetFile(MotionImportState& s, const Atlas::FS_Locator& file, std::int16_t kind) override {
    s.file = file;
    s.kind = kind;
  }
  std::int16_t MotionImport_DetectFormat(const Atlas::FS_Locator&) override { return kind; }
  bool MotionImport_Scan(MotionImportState& s) override {
    log.push_back("scan");
    s.firstFrame = first;
    s.frameCount = frames;
    return true;
  }
  bool MotionImport_MatchElements(MotionImportState&) override {
    log.push_back("match");
    return allMatch;
  }
  bool MotionImport_CreateElements(MotionImportState&, double, Element*& root) override {
    log.push_back("create");
    // Any non-null address will do as the new element: Read below only tests it for null and
    // nothing in these doubles dereferences it.
    root = reinterpret_cast<Element*>(&root);
    return true;
  }
  bool MotionImport_Read(MotionImportState&, Element* root) override {
    // The log entry tells whether the command handed on the element that CreateElements produced.
    log.push_back(root ? "read under root" : "read");
    return true;
  }
  void MotionImport_Release(MotionImportState&) override { log.push_back("release"); }

  // The defaults describe a known format whose tracks all match, with 120 frames from frame 1; a
  // test changes only the field it is about.
  std::int16_t kind = kMotionBVH;
  std::int32_t first = 1, frames = 120;
  bool allMatch = true;
  std::vector<std::string> log;
};

// The motion dialogs; unmatched answers as the track list does when it
// fails while it runs.
class MotionQuestions : public MotionImportQuestionServices {
 public:
  // Writes into the log of the passes, so one list shows the order of questions and passes
  // together.
  explicit MotionQuestions(std::vector<std::string>& log) : log_(log) {}
  bool AskUnmatchedMotion(const MotionImportState&) override {
    log_.push_back("unmatched");
    return unmatched;
  }
  bool AskForMotionObject(MotionImportState&) override {
    log_.push_back("object");
    return true;
  }
  // The flag is logged too, because the options are asked differently once an element was created
  // for the import.
  bool AskForMotionImportOptions(MotionImportState&, bool elementProduced) override {
    log_.push_back(elementProduced ? "options with element" : "options");
    return true;
  }
  bool unmatched = true;

 private:
  std::vector<std::string>& log_;
};

// Agrees to every yes/no question and keeps its text, so a test can tell whether the question was
// asked at all.
class YesFeedback : public RecordingFeedback {
 public:
  bool AskYesNo(const FWString& text) override {
    questions.push_back(text.CString());
    return true;
  }
  std::vector<std::string> questions;
};

class MotionImportCommandTest : public ::testing::Test {
 protected:
  // The resource file is opened once for the whole suite, which is why its number is kept in a
  // static member.
  static void SetUpTestSuite() { resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath()); }
  static void TearDownTestSuite() { CloseResourceFile(resources_); }
  void SetUp() override {
    // The project time is a global that the command changes; TearDown puts this copy back so that
    // no later test sees the change.
    saved_ = gProjectTime;
    HundredFrames();
    ImportQuestions::Install(&questions_);
    MotionImportQuestions::Install(&motionQuestions_);
    MotionImports::Install(&passes_);
    UserFeedback::Install(&feedback_);
  }
  void TearDown() override {
    // The slots hold the addresses of this fixture's members, so they are emptied before those
    // members are destroyed.
    ImportQuestions::Install(nullptr);
    MotionImportQuestions::Install(nullptr);
    MotionImports::Install(nullptr);
    UserFeedback::Install(nullptr);
    gProjectTime = saved_;
  }
  // Sets the length, the range and its mode, but not the fields setting; a test that depends on
  // fields must set it itself.
  static void HundredFrames() {
    gProjectTime.frameCount = 100;
    gProjectTime.rangeFirst = 1;
    gProjectTime.rangeLast = 100;
    gProjectTime.rangeMode = 1;
  }

  // Must be declared before motionQuestions_, whose initializer binds a reference to passes_.log.
  Passes passes_;
  // Supplies the chosen path without a dialog; the frames come from the scan double, and only the
  // name shows up in a note.
  ChosenMotionFile questions_{"/motions/walk.bvh"};
  MotionQuestions motionQuestions_{passes_.log};
  YesFeedback feedback_;
  ProjectTime saved_;
  static inline int resources_ = 0;
};

TEST_F(MotionImportCommandTest, TheCommandIsOfferedOnlyWhileTheMotionImportIsInstalled) {
  EXPECT_TRUE(ImportMotionCommand_CanRun());
  MotionImports::Install(nullptr);
  EXPECT_FALSE(ImportMotionCommand_CanRun());
  ImportMotionCommand();  // nothing to run it with: nothing happens
  EXPECT_TRUE(passes_.log.empty());
}

TEST_F(MotionImportCommandTest, MatchedTracksAskOnlyTheOptionsAndUnmatchedOnesAskInTurn) {
  ImportMotionCommand();
  EXPECT_EQ(passes_.log, (std::vector<std::string>{"scan", "match", "options", "read", "release"}));

  passes_.log.clear();
  // The second run takes the long way: the user sees the unmatched tracks, picks the object, and
  // an element is created before the options and the read.
  passes_.allMatch = false;
  ImportMotionCommand();
  EXPECT_EQ(passes_.log, (std::vector<std::string>{"scan", "match", "unmatched", "object", "create",
                                                   "options with element", "read under root", "release"}));
}

// A track list that fails answers no: no element is made for tracks the
// user never saw, nothing is read and the time settings stay.
TEST_F(MotionImportCommandTest, ANoToTheUnmatchedTracksCreatesNothing) {
  passes_.allMatch = false;
  motionQuestions_.unmatched = false;
  ImportMotionCommand();
  // The release still follows a refusal, so the import state is given back on this way out as
  // well.
  EXPECT_EQ(passes_.log, (std::vector<std::string>{"scan", "match", "unmatched", "release"}));
  EXPECT_TRUE(feedback_.questions.empty());
  EXPECT_EQ(gProjectTime.frameCount, 100);
}

TEST_F(MotionImportCommandTest, AFileOfNoKnownKindIsNamedInANote) {
  // The detection double returns this value, and 0 counts as no known format: the command stops
  // with a note before the scan.
  passes_.kind = 0;
  ImportMotionCommand();
  EXPECT_TRUE(passes_.log.empty());
  EXPECT_EQ(feedback_.alerts, std::vector<std::string>{"\"walk.bvh\" is no motion file this program reads."});
  EXPECT_EQ(feedback_.alertKinds, std::vector<std::int16_t>{kAlertNote});
}

// The first line of numbers is what the scan and the project supply, the rest is the project time
// expected afterwards.
struct FramesCase {
  const char* what;
  std::int32_t first, frames;
  std::uint8_t fields;
  std::int32_t rangeFirst, rangeLast, frameCount;
  std::int16_t rangeMode;
};

TEST_F(MotionImportCommandTest, YesTakesTheMotionsFramesAndAMotionWithoutFramesChangesNothing) {
  // The range ends at first + frames - 1, so 50 frames from 11 end at 60. The project length only
  // grows: 100 becomes 120, or 240 with fields, but stays 100 for the motion that ends at 60.
  // Taking the frames also turns rangeMode from 1 to 2, while a count of 0 or less leaves
  // everything as HundredFrames set it.
  const FramesCase cases[] = {
      {"120 frames from frame 1", 1, 120, 0, 1, 120, 120, 2},
      {"with fields the project counts two per frame", 1, 120, 1, 1, 120, 240, 2},
      {"a shorter motion keeps the project's length", 11, 50, 0, 11, 60, 100, 2},
      {"0 frames", 1, 0, 0, 1, 100, 100, 1},
      {"a negative count", 5, -3, 0, 1, 100, 100, 1},
  };
  for (const FramesCase& c : cases) {
    SCOPED_TRACE(c.what);
    HundredFrames();
    gProjectTime.fields = c.fields;
    passes_.first = c.first;
    passes_.frames = c.frames;
    ImportMotionCommand();
    // The yes/no question comes exactly once in each case, even for a motion without frames. The
    // list is emptied at the end of the loop so that this count holds for the next case.
    ASSERT_EQ(feedback_.questions.size(), 1u);
    EXPECT_EQ(gProjectTime.rangeFirst, c.rangeFirst);
    EXPECT_EQ(gProjectTime.rangeLast, c.rangeLast);
    EXPECT_EQ(gProjectTime.frameCount, c.frameCount);
    EXPECT_EQ(gProjectTime.rangeMode, c.rangeMode);
    feedback_.questions.clear();
  }
}

}  // namespace

// Whole control files and farm jobs written through the render driver, read
// back as the renderer and the render manager meet them.
#include <gtest/gtest.h>

#include "animator/handoff/control_file_writer.h"
#include "base/tests/file_size_limit.h"
#include "writer_test_support.h"

namespace {

using namespace handoff_test;
using Codes_t = std::vector<std::string>;

// Runs whole renders through the fixture, decodes the control file they leave and compares its
// commands, frame words and file table with what the settings call for. The settings live in the
// fixture's doubles for cameras, evaluation and cancelling, so a test changes them first, then
// calls Local(), RenderLocal() or RenderFarm(). Output names are checked through the file table,
// because a command holds only an index into it. Two tests skip the driver and call the naming
// functions on a bare RenderPass.
class ControlFileWriterTest : public WriterTest {
 protected:
  // With no slash, rfind gives npos, and npos + 1 wraps to 0, so a bare name comes back whole.
  static std::string Leaf(const std::string& path) { return path.substr(path.rfind('/') + 1); }
  // The output names of the 'MAIN' commands.
  static std::vector<std::string> MainOutputs(const DecodedControlFile& f) {
    std::vector<std::string> names;
    for (const CommandRecord* c : f.Of("MAIN")) names.push_back(Leaf(f.Path(c->scene.output)));
    return names;
  }
};

TEST_F(ControlFileWriterTest, LocalWritesOneJobPerEyeAsTheStereoModeAsks) {
  const struct Case {
    const char* what;
    std::int32_t stereoMode;  // -1 mono
    Codes_t codes;
    // One entry per 'INIT'. Mode 4 puts both eyes in one job, so its three frames count 3 x 2 = 6
    // images.
    std::vector<std::int32_t> imageCounts;
    std::vector<std::string> initOutputs;
    // Counts frames, not 'MAIN' commands: mode 4 has six commands but three entries, while mode 3
    // indexes three frames in each of two jobs.
    std::size_t frameIndexEntries;
  } cases[] = {
      {"mono", -1, {"INIT", "MAIN", "MAIN", "MAIN", "QUIT"}, {3}, {"Shot.img"}, 3},
      {"mode 3: one job per eye",
       3,
       {"INIT", "MAIN", "MAIN", "MAIN", "INIT", "MAIN", "MAIN", "MAIN", "QUIT"},
       {3, 3},
       {"ShotL.img", "ShotR.img"},
       6},
      {"mode 4 without fields: both eyes in every frame",
       4,
       {"INIT", "MAIN", "MAIN", "MAIN", "MAIN", "MAIN", "MAIN", "QUIT"},
       {6},
       {"Shot.img"},
       3},
      {"a mode above 5: no job", 6, {"QUIT"}, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture, so the previous stereo setting and the recorded eyes are
    // dropped before each render. A mode of -1 then sets nothing and stays mono.
    cameras.stereo.clear();
    if (c.stereoMode >= 0) Stereo(c.stereoMode);
    cameras.eyesApplied.clear();
    const DecodedControlFile f = Local();
    EXPECT_EQ(f.words[11], Atlas::MakeFourCC("TWDC"));
    EXPECT_EQ(f.Codes(), c.codes);
    std::vector<std::int32_t> counts;
    std::vector<std::string> outputs;
    for (const CommandRecord* init : f.Of("INIT")) {
      counts.push_back(init->words[1]);
      EXPECT_EQ(init->words[0], 0) << "the first frame, counted from 0";
      // The reader keeps the frame duration out of `words`, so index 6 is the second integer
      // behind that double.
      outputs.push_back(Leaf(f.Path(init->words[6])));
    }
    EXPECT_EQ(counts, c.imageCounts);
    EXPECT_EQ(outputs, c.initOutputs);
    EXPECT_EQ(f.frameIndexEntries, c.frameIndexEntries);
    // Checked even for the case that writes only 'QUIT': the project takes the table's first entry
    // whether or not there is a job.
    ASSERT_FALSE(f.table.empty());
    EXPECT_EQ(f.table[0].usage, kUsageProject);
    EXPECT_EQ(f.table[0].path, Scratch() + "Shot.prj");
    if (c.stereoMode == 4) {
      // Each frame renders the left eye, then the right.
      std::vector<std::int32_t> eyes;
      // (each command's frame-time and blur-time matrix take the eye)
      for (const auto& applied : cameras.eyesApplied)
        if (eyes.empty() || eyes.back() != applied.first) eyes.push_back(applied.first);
      // Repeats in a row were collapsed, so 1, 1, 2, 2 counts as 1, 2, and three frames leave six
      // entries.
      EXPECT_EQ(eyes, (std::vector<std::int32_t>{1, 2, 1, 2, 1, 2}));
    }
  }
}

TEST_F(ControlFileWriterTest, FramesCarryTheirNumbersAndTimes) {
  // Displayed frames 2 to 4 are stored counted from 0: the first 'MAIN' carries number 1 and time
  // 1/30, and 'INIT' starts at 1 too.
  SetRange(2, 4);
  const DecodedControlFile f = Local();
  const auto mains = f.Of("MAIN");
  ASSERT_EQ(mains.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(mains[i]->scene.frameNumber, std::int32_t(i + 1));
    EXPECT_DOUBLE_EQ(mains[i]->scene.frameTime, double(i + 1) / 30);
    EXPECT_DOUBLE_EQ(mains[i]->scene.frameDuration, 1.0 / 30);
  }
  EXPECT_EQ(f.Of("INIT")[0]->words[0], 1);
  EXPECT_EQ(f.Of("INIT")[0]->words[4], 1) << "the frame step";
}

TEST_F(ControlFileWriterTest, EyeNamesGoBeforeTheStemsNumber) {
  const struct {
    const char* base;
    std::int32_t eye;
    const char* expected;
  } cases[] = {{"Shot_0001.tif", 1, "ShotL_0001.tif"}, {"Shot_0001.tif", 2, "ShotR_0001.tif"},
               {"Shot.tif", 1, "ShotL.tif"},           {"Shot12", 2, "ShotR12"},
               {"Shot_0001.tif", 0, "Shot_0001.tif"},  {"0001.png", 1, "L0001.png"}};
  for (const auto& c : cases) {
    RenderPass pass;
    pass.locators[kPassOutput] = Loc(Scratch() + "out/" + c.base);
    SetEyeOutputName(pass, FWDynamicString(c.base), c.eye);
    EXPECT_STREQ(pass.locators[kPassOutput].Leaf().CString(), c.expected) << c.base << " eye " << c.eye;
  }
}

TEST_F(ControlFileWriterTest, SequenceNamesHaveAtLeastFourDigitsAndAsManyAsTheCountNeeds) {
  const struct {
    std::int32_t count, value;
    // The width comes from the count, the number from value + 1: a count of 12000 needs five
    // digits, so value 41 prints as 00042, while 1200 still fits in four.
    const char* expected;
  } cases[] = {{30, 0, "Shot_0001.png"}, {1200, 11, "Shot_0012.png"}, {12000, 41, "Shot_00042.png"},
               {99999, 0, "Shot_00001.png"}};
  for (const auto& c : cases) {
    RenderPass pass;
    pass.spec.formatCode = kOutputPng;
    pass.locators[kPassOutput] = Loc(Scratch() + "out/Shot.png");
    SetFrameOutputName(pass, FWDynamicString("Shot.png"), c.count, c.value);
    EXPECT_STREQ(pass.locators[kPassOutput].Leaf().CString(), c.expected) << c.count;
    EXPECT_EQ(pass.locators[kPassOutput].Kind(), Atlas::MakeFourCC("PNGf"));
  }
}

// Frames displayed as 1 to 3 print 0001 to 0003, on this machine and on the
// farm alike; one frame keeps the output's name.
TEST_F(ControlFileWriterTest, ASequenceNamesEachFrameByItsDisplayedNumber) {
  ChangeDefault([](ImageOutputSpec& s) {
    s.formatCode = kOutputPng;
    s.name = "Shot.png";
  });
  EXPECT_EQ(MainOutputs(Local()), (Codes_t{"Shot_0001.png", "Shot_0002.png", "Shot_0003.png"}));

  // The job folder's name ends in the clock's time, so a fixed clock makes the path below
  // predictable.
  Jf_SetClock([] { return LocalTime(2012, 2, 3, 14, 5, 9); });
  ASSERT_TRUE(RenderFarm("Seq"));
  const std::string controls = JobsRoot() + "Seq20120203140509/Control Files/";
  for (int frame = 1; frame <= 3; ++frame) {
    // The farm gets one control file per frame. Each holds a single 'MAIN', yet its output is
    // numbered by its place in the whole sequence.
    const DecodedControlFile f = DecodeControlFile(controls + "CameraTemp000000" + std::to_string(frame) + ".ccn");
    EXPECT_EQ(MainOutputs(f), Codes_t{"Shot_000" + std::to_string(frame) + ".png"});
  }

  SetRange(2, 2);
  EXPECT_EQ(MainOutputs(Local()), Codes_t{"Shot.png"});
}

TEST_F(ControlFileWriterTest, AFailedOrCancelledWriteLeavesTheEarlierFile) {
  std::ofstream(ControlPath()) << "the earlier job";
  {
    // The inner block confines the limit to this one render; the later ones must be able to write
    // a full file.
    FileSizeLimit limit(1000);  // the file reaches it part-way
    EXPECT_FALSE(RenderLocal());
  }
  EXPECT_EQ(ReadFile(ControlPath()), (std::vector<std::uint8_t>{'t', 'h', 'e', ' ', 'e', 'a', 'r', 'l', 'i', 'e', 'r',
                                                                ' ', 'j', 'o', 'b'}));
  ASSERT_EQ(failures.size(), 1u) << "a write error is shown";
  EXPECT_NE(failures[0].find("Could not write the render job because"), std::string::npos) << failures[0];

  cancel.cancelAt = 2;
  EXPECT_FALSE(RenderLocal());
  EXPECT_EQ(ReadFile(ControlPath()).size(), 15u);
  EXPECT_EQ(failures.size(), 1u) << "the user's cancel shows nothing";
  // Nothing but the earlier file is left in its folder.
  std::size_t entries = 0;
  // The project file is saved in the same folder, so it is left out of the count. A leftover
  // temporary file would raise the count to 2.
  for (const auto& e : std::filesystem::directory_iterator(Scratch()))
    if (e.is_regular_file() && e.path().extension() != ".prj") ++entries;
  EXPECT_EQ(entries, 1u);

  // Nothing shows under the renderer's name while the file is written.
  std::filesystem::remove(ControlPath());
  // cancelAt is still 2, so with the poll count back at zero the next render is cancelled as well.
  cancel.polls = 0;
  bool seen = false;
  // Looks for the file at every poll, and `seen` stays true once set, so the check after the last
  // render covers both the cancelled and the completed one.
  cancel.onPoll = [&] { seen = seen || std::filesystem::exists(ControlPath()); };
  EXPECT_FALSE(RenderLocal());
  EXPECT_FALSE(std::filesystem::exists(ControlPath())) << "no partial file under the renderer's name";
  cancel.cancelAt = 0;
  EXPECT_TRUE(RenderLocal());
  EXPECT_FALSE(seen);
  // The callback holds a reference to the local `seen` and must not outlive it.
  cancel.onPoll = nullptr;
}

// A failed first eye ends the write: the second eye's success does not hide it.
TEST_F(ControlFileWriterTest, AFailedFirstEyeFailsTheWrite) {
  Stereo(3);
  std::ofstream(ControlPath()) << "earlier";
  evaluation.throwAt = 1;  // the left eye's second frame
  EXPECT_FALSE(RenderLocal());
  EXPECT_EQ(ReadFile(ControlPath()).size(), 7u);
  EXPECT_EQ(failures.size(), 1u);
}

}  // namespace

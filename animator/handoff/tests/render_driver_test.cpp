// The render driver: how a request adjusts the output settings, the radiosity
// question, the alerts and what a render leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "animator/handoff/preview_view_services.h"
#include "animator/handoff/radiosity_import_services.h"
#include "writer_test_support.h"

namespace {

using namespace handoff_test;

// Plays an import that is busy while stepsLeft is above zero. It logs the calls it gets, so a test
// can tell whether a render stepped the import to its end, took the id as it stood or never got
// that far.
class RadiosityImportDouble : public RadiosityImportServices {
 public:
  bool RadiosityReaderBusy() override { return stepsLeft > 0; }
  void RadiosityReadStep() override {
    ++steps;
    // A count of 1000000 or more never runs down, so the import stays busy however often it is
    // stepped. Below that, stepsLeft = 5 takes five steps to finish.
    if (stepsLeft > 0 && stepsLeft < 1000000) --stepsLeft;
  }
  void RadiosityRefreshSolutionId() override { ++refreshed; }
  bool RadiosityLocateResult(bool preferOutput) override {
    located.push_back(preferOutput);
    return true;
  }
  int stepsLeft = 0;
  int steps = 0;
  int refreshed = 0;
  std::vector<bool> located;
};

// Views of fixed sizes: the window views 200 x 100, the camera window 400 x 300
// with its camera frame 300 x 200 at (50, 50).
class PreviewViewsDouble : public PreviewViewServices {
 public:
  bool ViewContentRect(int view, FWRect* out) override {
    *out = view == 4 ? FWRect(0, 0, 400, 300) : FWRect(0, 0, 200, 100);
    return true;
  }
  bool CameraFrameRect(FWRect* out) override {
    *out = FWRect(50, 50, 350, 250);
    return true;
  }
  // The 2 off the diagonal marks this matrix, so that a scene record built from it can be
  // recognised.
  bool ViewMatrix(int, Atlas::Matrix4* out) override {
    *out = Atlas::Matrix4{};
    out->m[0][1] = 2;
    return true;
  }
  double ViewScale(int, const FWRect&) override { return 3; }
};

class RenderDriverTest : public WriterTest {
 protected:
  // Tests install doubles that live on their own stack and are gone by now, so both services are
  // emptied here before the next test can ask them.
  void TearDown() override {
    RadiosityImport::Install(nullptr);
    PreviewViews::Install(nullptr);
    WriterTest::TearDown();
  }
};

TEST_F(RenderDriverTest, ASizeReductionShrinksTheRenderedImage) {
  ChangeDefault([](ImageOutputSpec& s) {
    s.width = 720;
    s.height = 486;
    // The reduction is a choice and not a divisor: 3 halves the image here, while 2 in
    // SizesByRequest keeps 66 % of it, where 475.2 x 320.76 is cut to 475 x 320.
    s.sizeReduction = 3;
  });
  const DecodedControlFile f = Local();
  for (const CommandRecord* c : f.Of("MAIN")) {
    EXPECT_EQ(c->scene.width, 360);
    EXPECT_EQ(c->scene.height, 243);
  }
}

TEST_F(RenderDriverTest, SizesByRequest) {
  // A request's braces hold its kind, its view, whether a rectangle is given, and the rectangle as
  // left, top, right, bottom. For kind 4 the shift is the frame's centre (200, 150) less the
  // area's: an area centred on (100, 100) gives 100, 50. An area reaching out of the frame is
  // clipped first, so (300, 200)-(350, 250) with its centre at (325, 225) gives -125, -75.
  const struct Case {
    const char* what;
    std::int32_t renderKind;
    PreviewRequest preview;
    std::int32_t width, height, shiftX, shiftY;
  } cases[] = {
      {"local, 66 %", kRenderLocal, {}, 475, 320, 0, 0},
      {"preview 1 of a window view: the view", kRenderViewPreview, {1, 2, false, {}}, 200, 100, 0, 0},
      {"preview 1 of the camera window: the frame", kRenderViewPreview, {1, 4, false, {}}, 300, 200, 0, 0},
      {"preview 2 of the camera window: the reduction only", kRenderViewPreview, {2, 4, false, {}}, 475, 320, 0, 0},
      {"preview 2 of a window view: its rectangle", kRenderViewPreview, {2, 1, true, {10, 10, 60, 40}}, 50, 30, 0, 0},
      {"preview 3 of the camera window: the size kept", kRenderViewPreview, {3, 4, false, {}}, 720, 486, 0, 0},
      // The areas are window points inside the frame (50, 50)-(350, 250).
      {"preview 4 with a rectangle: shifted to it", kRenderViewPreview, {4, 4, true, {50, 50, 150, 150}}, 300, 200,
       100, 50},
      {"preview 4, an area reaching out of the frame: its part inside", kRenderViewPreview,
       {4, 4, true, {300, 200, 400, 300}}, 300, 200, -125, -75},
      {"preview 5: the area mapped from the frame into the image", kRenderViewPreview,
       {5, 4, true, {50, 50, 200, 150}}, 720, 486, 180, 121},
  };
  for (const Case& c : cases) {
    ImageOutputSpec spec;
    spec.width = 720;
    spec.height = 486;
    spec.sizeReduction = 2;
    PreviewViewsDouble views;
    PreviewViews::Install(&views);
    // Kind 5 scales the shift from the frame to the image. The area's centre (125, 100) lies 75
    // and 50 from the frame's; times 720 / 300 and 486 / 200 that is 180 and 121.5, cut to 121.
    AdjustRenderSize(spec, c.renderKind, c.preview);
    EXPECT_EQ(spec.width, c.width) << c.what;
    EXPECT_EQ(spec.height, c.height) << c.what;
    EXPECT_EQ(spec.shiftX, c.shiftX) << c.what;
    EXPECT_EQ(spec.shiftY, c.shiftY) << c.what;
    // The double ends with this pass of the loop, so it is taken out before its pointer goes
    // stale.
    PreviewViews::Install(nullptr);
  }
}

TEST_F(RenderDriverTest, ARegionShiftsTheImageToItsCentre) {
  ImageOutputSpec spec;
  spec.width = 100;
  spec.height = 80;
  spec.outputFlags |= 1u << kOutputRegion;
  spec.regionLeft = 0.5;
  spec.regionRight = 1;
  spec.regionTop = 0;
  spec.regionBottom = 0.5;
  AdjustRenderSize(spec, kRenderLocal, {});
  // The region is given in fractions of the image: its centre is 0.75 x 100 = 75 across and 0.25 x
  // 80 = 20 down, and both are taken from the image's centre (50, 40).
  EXPECT_EQ(spec.shiftX, 50 - 75);
  EXPECT_EQ(spec.shiftY, 40 - 20);
}

TEST_F(RenderDriverTest, ImageSequencesRenderWithoutSubFrames) {
  ChangeDefault([](ImageOutputSpec& s) {
    s.formatCode = kOutputPng;
    s.name = "Shot.png";
    s.blurSubFrames = 4;
    s.outputFlags2 |= 1u << 2;
  });
  const DecodedControlFile f = Local();
  // One MAIN for each of the three frames, although four sub-frames are asked for.
  EXPECT_EQ(f.Codes(), (std::vector<std::string>{"INIT", "MAIN", "MAIN", "MAIN", "QUIT"}));
  EXPECT_DOUBLE_EQ(f.Of("INIT")[0]->scene.frameDuration, 1.0 / 30) << "not divided by sub-frames";
  EXPECT_EQ(cameras.subFrameRecords, 0);

  // The suite's own images keep the multi-pass blur.
  ChangeDefault([](ImageOutputSpec& s) {
    // Only the format and the name change. The four sub-frames and the flag set above stay in the
    // default, so it is the format that brings the blur back.
    s.formatCode = kOutputImage;
    s.name = "Shot.img";
  });
  // With a single frame the four BTMP records can only be its sub-frames, each lasting 1/30 / 4 =
  // 1/120 second.
  SetRange(1, 1);
  const DecodedControlFile blurred = Local();
  EXPECT_EQ(blurred.Of("BTMP").size(), 4u);
  EXPECT_EQ(blurred.Of("BLUR").size(), 1u);
  EXPECT_DOUBLE_EQ(blurred.Of("INIT")[0]->scene.frameDuration, 1.0 / 120);
  EXPECT_EQ(cameras.subFrameRecords, 0) << "given for the render and freed after it";
}

TEST_F(RenderDriverTest, TheRadiosityQuestion) {
  // The three answers share this double, so its counts and its list of places add up from one part
  // to the next.
  RadiosityImportDouble import;
  RadiosityImport::Install(&import);

  // Stop: no render, no message.
  import.stepsLeft = 5;
  feedback.threeWay = kAnswerSecond;
  EXPECT_FALSE(RenderLocal());
  EXPECT_TRUE(failures.empty());
  EXPECT_FALSE(std::filesystem::exists(ControlPath()));

  // Wait: the import's idle step runs until it has finished; the job then
  // reads the newest solution (the temporary one first).
  feedback.threeWay = kAnswerFirst;
  EXPECT_TRUE(RenderLocal());
  EXPECT_EQ(import.steps, 5);
  EXPECT_EQ(import.located, std::vector<bool>{false});

  // Cancel: the id is taken as it is and the solution at the output place used.
  import.stepsLeft = 5;
  feedback.threeWay = kAnswerCancel;
  EXPECT_TRUE(RenderLocal());
  EXPECT_EQ(import.refreshed, 1);
  EXPECT_EQ(import.located, (std::vector<bool>{false, true}));
  ASSERT_EQ(feedback.questions.size(), 3u);
  EXPECT_NE(feedback.questions[0].find("radiosity"), std::string::npos);
}

TEST_F(RenderDriverTest, AControlFolderThatCannotTakeTheFileIsNamed) {
  // The folder is never created, so the file cannot be opened there. The alert is expected to give
  // the folder and not the file.
  const std::string missing = Scratch() + "missing/Radeda.ccn";
  EXPECT_FALSE(RenderToRenderer(camera_, Loc(missing), kRenderLocal));
  ASSERT_EQ(feedback.alerts.size(), 1u);
  EXPECT_EQ(feedback.alerts[0], "3 The render job could not be written into \"" + Scratch() + "missing/\".");
  EXPECT_TRUE(failures.empty());
}

// Another program of this user rendering at the same moment has its own pool
// body: this render neither writes into it nor deletes it.
TEST_F(RenderDriverTest, AnotherProgramsPoolBodyIsNeitherUsedNorDeleted) {
  std::filesystem::create_directories(Scratch() + "temp");
  const std::string other = Scratch() + "temp/RecordPool.tmp";
  { std::ofstream(other, std::ios::binary) << "another render's records"; }
  EXPECT_TRUE(RenderLocal());
  // Reading the bytes back covers both cases: a deleted file would read as empty, and one written
  // into would differ.
  std::ifstream in(other, std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "another render's records");
}

TEST_F(RenderDriverTest, ARenderLeavesNoTemporaryFilesAndPostsItsChange) {
  EXPECT_TRUE(RenderLocal());
  // A reverse search starting at 0 can match only at the front of the name, so this looks for a
  // prefix and also catches pool files with a longer name.
  for (const auto& entry : std::filesystem::directory_iterator(Scratch() + "temp"))
    EXPECT_EQ(entry.path().filename().string().rfind("RecordPool", 0), std::string::npos) << entry.path();
  // These tables and pointers are shared by all renders, so anything left in them would carry over
  // into the next one.
  EXPECT_EQ(ControlFileNames().Count(), 0);
  EXPECT_TRUE(FrameIndex_Entries().empty());
  EXPECT_EQ(CurrentRecordPool(), nullptr);
  EXPECT_EQ(CurrentRenderLayerOutput(), nullptr);
  ASSERT_EQ(feedback.phases.size(), 1u);
  EXPECT_EQ(feedback.phases[0], "Writing the render job/Frame/3");
  EXPECT_EQ(feedback.status, (std::vector<std::string>{"Writing the render job", "pop"}));
}

TEST_F(RenderDriverTest, AViewPreviewOfAWindowViewLooksThroughThatView) {
  PreviewViewsDouble views;
  PreviewViews::Install(&views);
  PreviewRequest preview;
  preview.kind = 1;
  preview.view = 2;
  ASSERT_TRUE(RenderPreview(camera_, Loc(ControlPath()), preview));
  const DecodedControlFile f = DecodeControlFile(ControlPath());
  // A preview writes one frame, where a local render of the default range writes three.
  ASSERT_EQ(f.Of("MAIN").size(), 1u);
  const SceneRecord& s = f.Of("MAIN")[0]->scene;
  EXPECT_EQ(s.width, 200);
  EXPECT_EQ(s.height, 100);
  EXPECT_DOUBLE_EQ(s.m0[1], -2) << "the view's matrix with y negated";
  EXPECT_DOUBLE_EQ(s.m0[5], -1);
  EXPECT_DOUBLE_EQ(s.film1, 3) << "the view's scale";
  EXPECT_EQ(f.words[1] & (1u << 30), 1u << 30) << "a preview's host option";
}

}  // namespace

// The run as playback drives it through the plug-in's entry: frames baked
// and shown again, the start checks, the ways a run ends, the progress and
// error windows, the error texts and the "SubSteps" channel.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <limits>
#include <cfloat>
#include <vector>

#include "base/files/fs_folders.h"
#include "base/ticks.h"
#include "plugins/cloth/baked_file.h"
#include "plugins/cloth/baked_frames.h"
#include "plugins/cloth/model_transform_state.h"
#include "plugins/cloth/data_folder.h"
#include "plugins/cloth/modeless_window.h"
#include "plugins/cloth/progress_window.h"
#include "plugins/cloth/run_errors.h"
#include "plugins/cloth/run_messages.h"
#include "plugins/cloth/simulation_hook.h"
#include "plugins/cloth/substeps_channel.h"
#include "plugins/cloth/tests/cloth_test_dialogs.h"
#include "plugins/cloth/tests/cloth_test_host.h"
#include "plugins/cloth/veltrix_tag.h"
#include "plugins/kit/library_services.h"
#include "plugins/kit/matrix_utils.h"

namespace {

constexpr std::uint32_t kGroup = Atlas::MakeFourCC("GRUP"), kPlug = Atlas::MakeFourCC("PLUG");

// Time that moves only when a test moves it.
std::uint64_t gNow = 1000000000000ull;
std::uint64_t Now() { return gNow; }
void Sleep(std::uint64_t ns) { gNow += ns; }
struct DrivenClock {
  FWTickSource saved = FWSetTickSource({Now, Sleep});
  ~DrivenClock() { FWSetTickSource(saved); }
};

std::string Text(const TestDialog* d, std::int32_t id) {
  const TestDialogControl* c = d ? const_cast<TestDialog*>(d)->Control(id) : nullptr;
  return c ? c->text : "<none>";
}

// The complete top-level 'FRAM' chunks of the test host's file (outside a
// call, so read here: id, size of what follows).
std::int32_t StoredFrames(const char* name) {
  if (!TestFiles().count(name)) return 0;
  const std::vector<std::uint8_t>& b = TestFiles()[name];
  const auto be32 = [&](std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
  };
  std::int32_t frames = 0;
  for (std::size_t at = 0; at + 8 <= b.size();) {
    const std::size_t end = at + 8 + be32(at + 4);
    if (end > b.size()) break;
    frames += be32(at) == Atlas::MakeFourCC("FRAM");
    at = end;
  }
  return frames;
}

// ---------------------------------------------------------------- texts

TEST(RunMessagesTest, EveryCodeHasItsTextWithTheObjectOrTheFile) {
  SetMessageObjectName(PStrFrom("Cloth"));
  SetMessageFileName("1.gnm");
  const struct {
    std::int32_t code;
    const char* text;
  } cases[] = {
      {-1, "Integrity loss occurred\nIncreasing the substeps may help"},
      {-2, "User Cancelled"},
      {-3, "Could not prevent intersection\nIncreasing the substeps may help"},
      {-4, "System exception"},
      {-5, "Unknown Veltrix Engine Error"},
      {-1077, "Group's topology has been changed during animation (Cloth)"},
      {-1005, "Plug-in error (5)"},
      {-1999, "Plug-in error (999)"},
      {-2000, "Unrecognized error (0)"},
      {-12002, "Unrecognized error (-12002)"},
      {-2100, "Error opening file for reading (1.gnm)"},
      {-2101, "Error opening file for writing (1.gnm)"},
      {-2102, "Invalid Gnome file (1.gnm)"},
      {-2103, "Corrupted Gnome file (1.gnm)"},
      {-2150, "Unrecognized error (-150)"},
      {-2200, "Invalid Gnome file (1.gnm)"},
      {-2201, "Requested frame is out of saved range (file 1.gnm)"},
      {-2202, "Requested time is out of saved range (file 1.gnm)"},
      {-2203, "Requested frame is not saved in file 1.gnm"},
      {-3001, "Missed Mesh (Cloth)"},
      {-3002, "Error creating file (1.gnm)"},
      {-3003, "Error opening file (1.gnm)"},
      {-3004, "Error creating folder"},
      {-3005, "Animation Range is too small"},
      {-3006, "No cloth children - nothing to do"},
      {-3007, "NAN error: float value is out of range"},
      {-3008, "Invalid preview mode: 'Drop Frames' should be OFF"},
      {-3009, "Unrecognized error (-3009)"},
  };
  for (const auto& c : cases) {
    PStr255 text;
    ErrorText(text, c.code);
    EXPECT_STREQ(PStrChars(text), c.text) << c.code;
  }
  // A name is an argument, never a format.
  SetMessageObjectName(PStrFrom("%s%n%s"));
  PStr255 text;
  ErrorText(text, -3001);
  EXPECT_STREQ(PStrChars(text), "Missed Mesh (%s%n%s)");
}

TEST(RunMessagesTest, HostErrorsAreAlwaysNegativeRunStates) {
  for (const auto& [e, state] : {std::pair{-77, -1077}, {5, -1005}, {-5, -1005}, {11002, -12002}})
    EXPECT_EQ(HostErrorToRunState(e), state) << e;
}

TEST(RunMessagesTest, TimesShowAtLeastOneSecond) {
  const struct {
    std::uint32_t ticks;
    const char* text;
  } cases[] = {{0, "00:00:01"}, {30, "00:00:01"}, {119, "00:00:01"}, {120, "00:00:02"},
               {60 * 3661, "01:01:01"}, {60 * 36000, "10:00:00"},
               // A remaining time past 19 hours, up to the longest the window hands over.
               {60u * 3600u * 30u, "30:00:00"}, {0xFFFFFFFFu, "19884:06:28"}};
  for (const auto& c : cases) {
    PStr255 text;
    TimeText(text, c.ticks);
    EXPECT_STREQ(PStrChars(text), c.text) << c.ticks;
  }
}

// ---------------------------------------------------------------- windows

TEST(ModelessWindowTest, FindTakesTheFirstAndShownOnlySkipsAHiddenOne) {
  TestHost host;
  TestDialogs dialogs;
  RunInCall(host, [&] {
    CModelessOwner owner;
    auto* first = new CTWU_ModelessWin(9000, "one", &owner);
    auto* second = new CTWU_ModelessWin(9000, "two", &owner);
    owner.Add(first);
    owner.Add(second);
    EXPECT_TRUE(dialogs.Find(9000)->shown);
    EXPECT_EQ(owner.Find(9000), first);
    first->Hide();
    EXPECT_FALSE(first->IsShown());
    EXPECT_EQ(owner.Find(9000), first);
    EXPECT_EQ(owner.Find(9000, true), second);
    // A push button goes to the owner, which hides the window.
    TestDialog* shown = dialogs.live[1];
    shown->Click(1);
    EXPECT_FALSE(second->IsShown());
    EXPECT_FALSE(shown->shown);
    owner.DeleteHidden();
    EXPECT_EQ(owner.WindowCount(), 0);
    EXPECT_TRUE(dialogs.live.empty());
  });
}

TEST(ModelessWindowTest, AWindowWithoutADialogIsKeptNeverShownAndDeletedNext) {
  TestHost host;
  TestDialogs dialogs;
  RunInCall(host, [&] {
    CModelessOwner owner;
    auto* window = new CTWU_ModelessWin(4321, "none", &owner);
    owner.Add(window);
    EXPECT_EQ(owner.WindowCount(), 1);
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(owner.Find(4321, true), nullptr);
    owner.DeleteHidden();
    EXPECT_EQ(owner.WindowCount(), 0);
  });
}

TEST(IndicatorTest, TheBarFillsItsFractionAndAnEmptyRangePaintsNothing) {
  TestHost host;
  TestDialogs dialogs;
  RunInCall(host, [&] {
    CTWU_ModelessWin window(kProgressWindowId, "bar", nullptr);
    TestDialog& d = *dialogs.Find(kProgressWindowId);
    std::fill(d.face.begin(), d.face.end(), 0x123456u);
    CTWU_Indicator bar(window.FindControl(4));  // 10, 30 to 210, 42
    bar.SetRange(5, 5);
    bar.SetValue(5);
    EXPECT_EQ(std::count(d.face.begin(), d.face.end(), 0x123456u), std::ptrdiff_t(d.face.size()));
    bar.SetRange(0, 100);
    bar.SetValue(25);
    EXPECT_EQ(d.At(10, 30), 0x404080u);
    EXPECT_EQ(d.At(59, 41), 0x404080u);
    EXPECT_EQ(d.At(60, 30), 0xFFFFFFu);
    EXPECT_EQ(d.At(209, 41), 0xFFFFFFu);
    EXPECT_EQ(d.At(210, 30), 0x123456u);
    EXPECT_EQ(d.At(10, 42), 0x123456u);
    // The value moves to the nearer end of a new range.
    bar.SetValue(150);
    bar.SetRange(0, 100);
    EXPECT_EQ(bar.GetValue(), 100);
    bar.SetRange(120, 130);
    EXPECT_EQ(bar.GetValue(), 120);
    // A colour of its own: bytes 1 to 3 are red, green and blue.
    const std::uint8_t red[4] = {0, 0xFF, 0, 0};
    CTWU_Indicator other(window.FindControl(6), red);
    other.SetValue(100);
    EXPECT_EQ(d.At(10, 70), 0xFF0000u);
  });
}

TEST(ProgressWindowTest, TextsTimesAndTheButtonUnderAWaitingPress) {
  // 0x2 makes the ball an animated branch, whose vertices are read anew
  // every frame.
  std::uint32_t ballFlags = 0;
  TestHost host;
  TestDialogs dialogs;
  DrivenClock clock;
  RunInCall(host, [&] {
    CProgressWindow window(nullptr);
    TestDialog& d = *dialogs.Find(kProgressWindowId);
    EXPECT_EQ(d.title, "Veltrix Progress");
    EXPECT_EQ(d.h, 120);  // 20 and 40 from the monitor's corner
    EXPECT_EQ(d.v, 90);
    window.SetTotalRange(0, 23);
    EXPECT_EQ(Text(&d, 7), "Total simulation (frame 1 of 24)");
    // The label's centre over the bar's.
    EXPECT_EQ(d.Control(7)->bounds.left, 40);
    EXPECT_EQ(d.Control(7)->bounds.right, 180);
    window.SetFrame(1);
    EXPECT_EQ(Text(&d, 7), "Total simulation (frame 2 of 24)            ");
    window.SetFrameRange(1, 10);
    window.SetSubstep(3);
    EXPECT_EQ(Text(&d, 8), "Current frame (substep 3 of 10)            ");
    window.SetCollisionCount(12);
    window.SetIterationCount(40);
    EXPECT_EQ(Text(&d, 19), "12");
    EXPECT_EQ(Text(&d, 20), "40");
    // Right after the first frame the fraction is 0: it counts as 0.0001.
    window.SetFrame(0);
    const std::uint32_t now = TickCount60();
    window.UpdateTimes(now - 30, now - 30);
    EXPECT_EQ(Text(&d, 13), "00:00:01");
    EXPECT_EQ(Text(&d, 14), "00:00:01");
    EXPECT_EQ(Text(&d, 15), "01:23:19");  // 30 / 0.0001 - 30 ticks

    EXPECT_EQ(window.Poll(), 0);
    dialogs.pressDialog = window.Dialog();
    for (const auto& [h, v, answer] : {std::tuple{310, 170, 23}, {230, 165, 22}, {100, 100, 0}}) {
      dialogs.pressH = h, dialogs.pressV = v;
      EXPECT_EQ(window.Poll(), answer) << h << " " << v;
    }
    d.Control(22)->enabled = false;
    dialogs.pressH = 230;
    EXPECT_EQ(window.Poll(), 0);
    dialogs.escapeDown = true;
    EXPECT_EQ(window.Poll(), kProgressClosed);
    dialogs.escapeDown = false;
  });
}

// ---------------------------------------------------------------- the run

// A deflector mesh as a host can give it, moved before each frame when the
// ball is animated; refused: a position that is no number or out of range.
struct DeflectorCase {
  const char* name;
  std::function<TestGroup(TestGroup)> make;
  std::function<void(TestGroup&, std::int32_t frame)> move;
  bool refused = false;
};

// A cloth sheet (child 1) over a ball (child 2) under the plug-in's element,
// played frame by frame over the range 0 to 23.
class SimulationHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestFiles().clear();
    host.objects = {{1000, kPlug, "Cloth", 0, 0}, {2001, kGroup, "Sheet", 1000, 0x2}, {2002, kGroup, "Ball", 1000, ballFlags}};
    host.children = {GridGroup(2001, 5), CubeGroup(2002)};
    range.framesPerSecond = 24;
    range.renderFirst = 0;
    range.renderLast = 23;
    host.answers[kHost_TINF] = [this](void* block) {
      if (refuseTimeInfo) return refuseTimeInfo;
      auto* b = static_cast<HostTimeInfoBlock*>(block);
      void* refcon = b->refcon;
      *b = range;
      b->refcon = refcon;
      return 0;
    };
    instance = &host.NewInstance();
    ASSERT_EQ(host.Call(*instance, kPlugIn_INIT), 0);
    Notice(0);
    host.onReset = [this] { tag = GetClothTag(*PlugInShell_Current()); };
    host.Call(*instance, kPlugIn_INTF);
    ASSERT_NE(tag, nullptr);
    Role(2001, kRoleCloth);
    Role(2002, kRoleDeflector);
  }
  void TearDown() override { host.Call(*instance, kPlugIn_FINI); }

  void Role(PlugInObjectId id, std::int32_t role) {
    const std::int32_t at = FindByObjectId(tag->Objects, id);
    ASSERT_GE(at, 0);
    tag->Objects.At(at).Role = role;
  }
  void Notice(std::int32_t mode) {
    PlugInNoticeRecord notice{};
    notice.mode = mode;
    host.CallRecord(*instance, kPlugIn_PINF, &notice, sizeof notice);
  }
  // 'SETM', the notice of the mode, then 'GENM' of the frame.
  std::int32_t Evaluate(std::int32_t frame, std::int32_t mode = 2) {
    PlugInSetModelRecord setm{};
    setm.frame = frame;
    setm.time = frame / 24.0;
    setm.frameDuration = 1 / 24.0;
    for (auto& m : setm.matrix) SetIdentity(m);
    host.CallRecord(*instance, kPlugIn_SETM, &setm, sizeof setm);
    Notice(mode);
    PlugInGenerateModelRecord genm{};
    genm.groupCount = 2;
    return host.CallRecord(*instance, kPlugIn_GENM, &genm, sizeof genm);
  }
  TestDialog* ShownWindow(std::int32_t layout) {
    for (TestDialog* d : dialogs.live)
      if (d->layout == layout && d->shown) return d;
    return nullptr;
  }
  std::string ErrorShown() { return ShownWindow(kErrorWindowId) ? Text(ShownWindow(kErrorWindowId), 3) : ""; }
  // Each case plays frames 0 to 3: a refused one stops the run with its
  // message (at set-up or in the frame the fault appears), any other steps
  // to the end; no position written is ever a NaN.
  void RunDeflectorCases(const std::vector<DeflectorCase>& cases) {
    const TestGroup ball = host.children[1];
    for (const DeflectorCase& c : cases) {
      SCOPED_TRACE(c.name);
      TestFiles().clear();
      host.addedVertices.clear();
      host.children[1] = c.make(ball);
      for (std::int32_t f = 0; f <= 3; ++f) {
        if (c.move) c.move(host.children[1], f);
        Evaluate(f);
      }
      Evaluate(4, 0);
      if (c.refused) {
        EXPECT_LT(StoredFrames("1.gnm"), 4);
        EXPECT_NE(ErrorShown().find("NAN error"), std::string::npos) << ErrorShown();
      } else {
        EXPECT_EQ(StoredFrames("1.gnm"), 4);
        EXPECT_EQ(ErrorShown(), "");
      }
      for (const HostAddVertexBlock& v : host.addedVertices)
        for (double x : v.position) ASSERT_TRUE(std::isfinite(x));
      if (TestDialog* error = ShownWindow(kErrorWindowId)) error->Click(1);
      tag->DataMode = 1;
    }
    host.children[1] = ball;
  }

  // 0x2 makes the ball an animated branch, whose vertices are read anew
  // every frame.
  std::uint32_t ballFlags = 0;
  TestHost host;
  TestDialogs dialogs;
  DrivenClock clock;
  HostTimeInfoBlock range{};
  std::int32_t refuseTimeInfo = 0;
  TestHost::Instance* instance = nullptr;
  CVeltrixTag* tag = nullptr;
};

TEST_F(SimulationHookTest, PlayingTheRangeBakesEveryFrameAndThenShowsThem) {
  Evaluate(0);
  EXPECT_EQ(tag->Bridge.runState, 1);
  TestDialog* progress = ShownWindow(kProgressWindowId);
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(Text(progress, 7), "Total simulation (frame 1 of 24)");
  for (std::int32_t f = 1; f <= 23; ++f) Evaluate(f);
  EXPECT_EQ(StoredFrames("1.gnm"), 24);
  EXPECT_EQ(StoredFrames("2.gnm"), 0);  // the ball takes no part
  EXPECT_EQ(tag->DataMode, 2);
  EXPECT_EQ(tag->Bridge.runState, 0);
  EXPECT_EQ(ErrorShown(), "");
  EXPECT_EQ(ShownWindow(kProgressWindowId), nullptr);

  // Playing again shows the stored frames: the sheet's group goes, the
  // stored one comes, the engine is not started.
  const int deleted = host.calls[kHost_DELG];
  host.addedVertices.clear();
  Evaluate(0);
  Evaluate(1);
  EXPECT_EQ(host.calls[kHost_DELG], deleted + 2);
  EXPECT_EQ(host.addedVertices.size(), 2u * 25u);
  EXPECT_TRUE(tag->Bridge.objects.empty());
  EXPECT_EQ(StoredFrames("1.gnm"), 24);
  EXPECT_TRUE(dialogs.Find(kProgressWindowId) == nullptr) << "the hidden window went at the next evaluation";
}

// One line of the walker's tree: depth, id, offset of the id, the rest.
struct WalkedChunk {
  int depth;
  std::string id;
  long offset;
  std::string line;
};

std::vector<WalkedChunk> WalkFile(const std::vector<std::uint8_t>& bytes) {
  const std::string path = std::string(std::getenv("HOME")) + "/walked.gnm";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const std::string command = "python3 '" CLOTH_TESTS_DIR "/gnm_walk.py' '" + path + "'";
  std::vector<WalkedChunk> out;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    const std::size_t text = line.find_first_not_of(' ');
    const std::size_t at = line.find('@');
    if (text == std::string::npos || at == std::string::npos) continue;
    out.push_back({int(text / 2), line.substr(text, 4), std::strtol(line.c_str() + at + 1, nullptr, 10), line});
  }
  ::pclose(pipe);
  return out;
}

// The file as the format's own walker reads it: a 'HEAD' of size 20, then
// one 'FRAM' per frame; from the second frame on the group's unchanging
// chunks are references to the first frame's, its vertices and matrices its own.
TEST_F(SimulationHookTest, TheBakedFileWalksAsTheFormatSays) {
  Evaluate(0);
  Evaluate(1);
  Evaluate(2);
  const std::vector<WalkedChunk> chunks = WalkFile(TestFiles()["1.gnm"]);
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(chunks[0].line, "HEAD @0 size 20 parent 0 version 0x00010000 duration 0.0416666667 flag 1");
  std::vector<std::vector<const WalkedChunk*>> groups;  // each frame's group children
  std::vector<std::string> frameIds;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const WalkedChunk& c = chunks[i];
    EXPECT_EQ(c.id == "cut", false) << c.line;
    if (c.depth == 0 && c.id == "FRAM") groups.emplace_back();
    if (c.depth == 1 && groups.size() == 1) frameIds.push_back(c.id);
    if (c.depth == 2 && !groups.empty()) groups.back().push_back(&c);
  }
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(frameIds, (std::vector<std::string>{"FTIM", "MATC", "MATG", "MATB", "GRUP"}));
  std::vector<std::string> firstIds;
  for (const WalkedChunk* c : groups[0]) firstIds.push_back(c->id);
  ASSERT_GE(firstIds.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(firstIds.begin(), firstIds.begin() + 6),
            (std::vector<std::string>{"MATG", "MATB", "MATP", "VERT", "FACE", "FCOL"}));
  for (std::size_t f = 1; f < 3; ++f) {
    ASSERT_EQ(groups[f].size(), groups[0].size());
    for (std::size_t k = 0; k < groups[0].size(); ++k) {
      const WalkedChunk& first = *groups[0][k];
      const WalkedChunk& later = *groups[f][k];
      if (first.id == "MATG" || first.id == "MATB" || first.id == "VERT") {
        EXPECT_EQ(later.id, first.id);
      } else {
        EXPECT_EQ(later.id, "REFR") << first.id;
        EXPECT_NE(later.line.find("-> @" + std::to_string(first.offset)), std::string::npos) << later.line;
      }
    }
  }
  for (const WalkedChunk* c : groups[0]) EXPECT_NE(c->id, "REFR");
}

TEST_F(SimulationHookTest, ASkippedFrameEndsTheRunWithOneErrorWindowUntilItsOk) {
  Evaluate(0);
  Evaluate(1);
  Evaluate(3);
  EXPECT_EQ(tag->Bridge.runState, -3008);
  EXPECT_EQ(ErrorShown(), "Invalid preview mode: 'Drop Frames' should be OFF");
  EXPECT_EQ(ShownWindow(kErrorWindowId)->title, "Veltrix Error");
  EXPECT_EQ(tag->DataMode, 1);
  // A second error while the window is up opens no second one.
  RunInCall(host, [&] { EndRun(*tag, -3005); });
  EXPECT_EQ(tag->Bridge.runState, -3005);
  int errorWindows = 0;
  for (TestDialog* d : dialogs.live) errorWindows += d->layout == kErrorWindowId;
  EXPECT_EQ(errorWindows, 1);
  // Evaluations change nothing until the window's OK.
  Evaluate(0);
  EXPECT_EQ(tag->Bridge.runState, -3005);
  ShownWindow(kErrorWindowId)->Click(1);
  EXPECT_EQ(tag->Bridge.runState, 0);
  EXPECT_EQ(ShownWindow(kErrorWindowId), nullptr);
}

TEST_F(SimulationHookTest, OnlyTheFirstFrameStartsARunAndTheLastIsTooLate) {
  Evaluate(5);
  Evaluate(6);
  EXPECT_EQ(tag->Bridge.runState, 0);
  EXPECT_EQ(StoredFrames("1.gnm"), 0);
  Evaluate(23);
  EXPECT_EQ(ErrorShown(), "Animation Range is too small");
  ShownWindow(kErrorWindowId)->Click(1);
  Evaluate(0);
  EXPECT_EQ(tag->Bridge.runState, 1);
  EXPECT_EQ(StoredFrames("1.gnm"), 1);
}

// Ranges a host may answer: the widest one a whole number holds counts its
// frames without overflowing, and a last frame before the first is too
// small a range rather than a run with no end.
TEST_F(SimulationHookTest, HugeAndBackwardRangesAreCountedOrRefused) {
  range.renderFirst = -2147483647;
  range.renderLast = 2147483647;
  Evaluate(range.renderFirst);
  ASSERT_EQ(tag->Bridge.runState, 1);
  TestDialog* progress = ShownWindow(kProgressWindowId);
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(Text(progress, 7), "Total simulation (frame 1 of 4294967295)");
  Evaluate(range.renderFirst + 1);
  EXPECT_EQ(tag->Bridge.runState, 1);
  Evaluate(0, 0);
  ASSERT_EQ(tag->Bridge.runState, 0);

  range.renderFirst = 10;
  range.renderLast = 3;
  Evaluate(10);
  EXPECT_EQ(ErrorShown(), "Animation Range is too small");
  EXPECT_EQ(tag->Bridge.objects.size(), 0u);
}

// Settings no dialog gives but a stored project or a host may: each run
// of a few frames ends (or goes on) without a fault, and what it stores is
// finite.
TEST_F(SimulationHookTest, HostileSettingsRunWithoutAFault) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(CVeltrixTag&, CVXItem&)> set;
  } cases[] = {
      {"gravity NaN", [&](CVeltrixTag& t, CVXItem&) { t.Gravity = nan; }},
      {"gravity infinite", [&](CVeltrixTag& t, CVXItem&) { t.Gravity = inf; }},
      {"gravity the largest float", [&](CVeltrixTag& t, CVXItem&) { t.Gravity = FLT_MAX; }},
      {"collision distance NaN and tolerance negative", [&](CVeltrixTag& t, CVXItem&) {
         t.WorldValue1 = nan;
         t.WorldValue2 = -1;
       }},
      {"counts at their ends", [&](CVeltrixTag& t, CVXItem&) {
         t.WorldCount1 = INT32_MIN;
         t.WorldCount2 = INT32_MAX;
         t.SubSteps = INT32_MIN;
       }},
      {"scale NaN", [&](CVeltrixTag& t, CVXItem&) { t.WorldValue3 = nan; }},
      {"mass negative", [&](CVeltrixTag&, CVXItem& o) { o.Param1 = -5; }},
      {"mass NaN, drag infinite", [&](CVeltrixTag&, CVXItem& o) {
         o.Param1 = nan;
         o.Param3 = inf;
       }},
      {"stiffness negative, damping NaN", [&](CVeltrixTag&, CVXItem& o) {
         o.Model3Stiffness = -1e30f;
         o.Model3Damping = nan;
         o.SecondModelValues[2][0] = FLT_MAX;
       }},
      {"models outside their lists", [&](CVeltrixTag&, CVXItem& o) {
         o.Model = 99;
         o.SecondModel = -3;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestFiles().clear();
    // The run takes the object list anew: the row is found again after it.
    const auto sheet = [&]() -> CVXItem& { return tag->Objects.At(FindByObjectId(tag->Objects, 2001)); };
    const CVXItem keptSheet = sheet();
    const auto world = [&] {
      return std::make_tuple(tag->Gravity, tag->WorldValue1, tag->WorldValue2, tag->WorldValue3, tag->WorldCount1,
                             tag->WorldCount2, tag->SubSteps);
    };
    const auto kept = world();
    c.set(*tag, sheet());
    for (std::int32_t f = 0; f <= 3; ++f) Evaluate(f);
    Evaluate(4, 0);
    // Stepped to the end of the pass, or stopped with a message.
    EXPECT_TRUE(StoredFrames("1.gnm") == 4 || !ErrorShown().empty()) << StoredFrames("1.gnm");
    EXPECT_NE(tag->Bridge.runState, 1);
    for (const HostAddVertexBlock& v : host.addedVertices)
      for (double x : v.position) ASSERT_TRUE(std::isfinite(x));
    sheet() = keptSheet;
    std::tie(tag->Gravity, tag->WorldValue1, tag->WorldValue2, tag->WorldValue3, tag->WorldCount1, tag->WorldCount2,
             tag->SubSteps) = kept;
    if (TestDialog* error = ShownWindow(kErrorWindowId)) error->Click(1);
    tag->DataMode = 1;
  }
}

TestGroup Triangles(TestGroup g, const std::vector<std::array<std::int32_t, 3>>& faces) {
  g.faces.clear();
  for (const auto& t : faces) {
    TestFace f;
    f.count = 3;
    for (int k = 0; k < 3; ++k) f.index[k] = t[std::size_t(k)];
    g.faces.push_back(f);
  }
  return g;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(SimulationHookTest, DamagedDeflectorMeshesRunOrStopWithAMessage) {
  RunDeflectorCases({
      {"a vertex that is no number", [](TestGroup g) { g.vertices[3].position[1] = kNaN; return g; }, nullptr, true},
      {"a vertex at 1e300", [](TestGroup g) { g.vertices[5].position[0] = 1e300; return g; }, nullptr, true},
      {"faces naming vertex 0, -1 and one past the count",
       [](TestGroup g) { return Triangles(g, {{0, 1, 2}, {-1, 2, 3}, {1, 2, 25}, {1, 2, 3}}); }, nullptr},
      {"every vertex at one point",
       [](TestGroup g) {
         for (TestVertex& v : g.vertices) v.position[0] = v.position[1] = v.position[2] = 0.5;
         return g;
       },
       nullptr},
      {"zero-area and repeated triangles",
       [](TestGroup g) { return Triangles(g, {{1, 1, 1}, {1, 2, 2}, {1, 2, 3}, {1, 2, 3}, {3, 2, 1}}); }, nullptr},
      {"one vertex", [](TestGroup g) { g.vertices.resize(1); g.faces.clear(); return g; }, nullptr},
      {"no vertex", [](TestGroup g) { g.vertices.clear(); g.faces.clear(); return g; }, nullptr},
      {"around the whole sheet",
       [](TestGroup g) {
         for (TestVertex& v : g.vertices)
           for (double& x : v.position) x = x * 10 - 3;
         return g;
       },
       nullptr},
  });
}

class AnimatedBallTest : public SimulationHookTest {
 protected:
  AnimatedBallTest() { ballFlags = 0x2; }
};

TEST_F(AnimatedBallTest, AMovingDeflectorRunsAndOneTurningToNoNumberStopsTheRun) {
  const auto same = [](TestGroup g) { return g; };
  RunDeflectorCases({
      {"jumping through the sheet every frame", same,
       [](TestGroup& g, std::int32_t f) {
         for (TestVertex& v : g.vertices) v.position[1] += f % 2 ? 50 : -50;
       }},
      {"a vertex turning to no number in frame 2", same,
       [](TestGroup& g, std::int32_t f) {
         // Every copy of a welded corner, whichever the mesh reads.
         if (f == 2)
           for (TestVertex& v : g.vertices)
             if (v.position[0] == 0 && v.position[1] == 0 && v.position[2] == 0) v.position[2] = kNaN;
       },
       true},
  });
}

TEST_F(SimulationHookTest, AnEditBetweenFramesEndsTheRunSilently) {
  Evaluate(0);
  Evaluate(1);
  Evaluate(2, 0);
  EXPECT_EQ(tag->Bridge.runState, 0);
  EXPECT_EQ(tag->DataMode, 1);
  EXPECT_EQ(ErrorShown(), "");
  EXPECT_EQ(StoredFrames("1.gnm"), 2);
}

TEST_F(SimulationHookTest, StopKeepsTheFramesAndCloseOrEscapeDoNot) {
  const struct {
    const char* how;
    std::int32_t button;  // 0: Escape
    std::int32_t dataMode;
  } cases[] = {{"stop", 23, 2}, {"close", 22, 1}, {"escape", 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    tag->DataMode = 1;
    Evaluate(0);
    ASSERT_EQ(tag->Bridge.runState, 1);
    TestDialog* progress = ShownWindow(kProgressWindowId);
    ASSERT_NE(progress, nullptr);
    if (c.button) {
      const TW_Rect r = progress->Control(c.button)->bounds;
      dialogs.pressDialog = reinterpret_cast<TW_Dialog>(progress);
      dialogs.pressH = r.left + 2, dialogs.pressV = r.top + 2;
    } else {
      dialogs.escapeDown = true;
    }
    Evaluate(1);
    dialogs.pressDialog = nullptr;
    dialogs.escapeDown = false;
    EXPECT_EQ(tag->Bridge.runState, 0);
    EXPECT_EQ(tag->DataMode, c.dataMode);
    EXPECT_EQ(ErrorShown(), "");
    EXPECT_EQ(dialogs.Find(kProgressWindowId), nullptr) << "the poll destroys the window";
  }
}

TEST_F(SimulationHookTest, WhileAGroupWasRebuiltEscapeDoesNotStop) {
  Evaluate(0);
  dialogs.escapeDown = true;
  RunInCall(host, [&] {
    tag->GroupsRebuilt = 1;
    EXPECT_FALSE(tag->Bridge.IsStopRequested());
    tag->GroupsRebuilt = 0;
    EXPECT_TRUE(tag->Bridge.IsStopRequested());
  });
  dialogs.escapeDown = false;
}

TEST_F(SimulationHookTest, AButtonHitBetweenFramesOnlyHidesTheProgressWindow) {
  Evaluate(0);
  ShownWindow(kProgressWindowId)->Click(23);
  EXPECT_EQ(ShownWindow(kProgressWindowId), nullptr);
  Evaluate(1);
  Evaluate(2);
  EXPECT_EQ(tag->Bridge.runState, 1);
  EXPECT_EQ(StoredFrames("1.gnm"), 3);
}

TEST_F(SimulationHookTest, StartFailuresShowTheirTexts) {
  // No dynamic child.
  Role(2001, kRoleNone);
  Evaluate(0);
  EXPECT_EQ(ErrorShown(), "No cloth children - nothing to do");
  ShownWindow(kErrorWindowId)->Click(1);
  Role(2001, kRoleCloth);

  // The host refuses the time information.
  refuseTimeInfo = 5;
  Evaluate(0);
  EXPECT_EQ(tag->Bridge.runState, -1005);
  EXPECT_EQ(ErrorShown(), "Plug-in error (5)");
  ShownWindow(kErrorWindowId)->Click(1);
  refuseTimeInfo = 0;

  // The data folder cannot be made: a file stands where its parent goes.
  Atlas::FS_Locator root;
  Atlas::FS_RendererFolder(root);
  const std::string sockets = root.PathString() + "/TW Sockets";
  ::mkdir(sockets.c_str(), 0755);
  std::ofstream(sockets + "/Veltrix Files") << "not a folder";
  Evaluate(0);
  EXPECT_EQ(ErrorShown(), "Error creating folder");
  std::remove((sockets + "/Veltrix Files").c_str());
}

// A symbolic link put where the data folder goes is not followed: the run
// does not empty the folder it names nor write into it, and deleting the
// data files leaves that folder's files alone.
TEST_F(SimulationHookTest, ALinkInPlaceOfTheDataFolderIsNeverFollowed) {
  Atlas::FS_Locator root;
  Atlas::FS_RendererFolder(root);
  const std::string files = root.PathString() + "/TW Sockets/Veltrix Files";
  const std::string elsewhere = root.PathString() + "/elsewhere";
  ASSERT_EQ(std::system(("mkdir -p '" + files + "' '" + elsewhere + "'").c_str()), 0);
  std::ofstream(elsewhere + "/notes.txt") << "the user's";
  const std::string link = files + "/" + PStrChars(tag->FolderName);
  ASSERT_EQ(::symlink(elsewhere.c_str(), link.c_str()), 0);
  Evaluate(0);
  EXPECT_EQ(ErrorShown(), "Error creating folder");
  RunInCall(host, [&] {
    const TW_DirectoryRef folder = GetDataFolder(*tag);
    TVector<PStr255> names;
    EXPECT_FALSE(ListFolder(folder, "*.*", names));
    EXPECT_FALSE(DeleteFolder(folder));
    TW_DestroyDirectoryRef(folder);
  });
  struct stat st {};
  EXPECT_EQ(::stat((elsewhere + "/notes.txt").c_str(), &st), 0) << "the linked folder's file is kept";
  EXPECT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// The scene changed under a run, between frames 1 and 2: every frame
// stored stands with its whole mesh, and the run does not go on over the
// changed scene.
class SceneChangedUnderARunTest : public SimulationHookTest {
 protected:
  void PlayAround(const std::function<void()>& change) {
    Evaluate(0);
    Evaluate(1);
    ASSERT_EQ(tag->Bridge.runState, 1);
    change();
    for (std::int32_t f = 2; f <= 5; ++f) Evaluate(f);
    EXPECT_NE(tag->Bridge.runState, 1);
    EXPECT_EQ(tag->DataMode, 1);
    const std::int32_t stored = StoredFrames("1.gnm");
    EXPECT_GE(stored, 2);
    RunInCall(host, [&] {
      for (std::int32_t f = 0; f < stored; ++f) {
        SCOPED_TRACE(f);
        PlugInSetModelRecord setm{};
        setm.frame = f;
        for (auto& m : setm.matrix) SetIdentity(m);
        ModelTransformState::Get().Set(setm);
        host.addedVertices.clear();
        TW_FileRef file = TW_MakeFileRef(TW_GetHomeDirectory(), "1.gnm", 0, "gnm");
        EXPECT_EQ(ReadBakedFrame(TW_OpenFileStream(file, 0), 0, 0), 0);
        TW_DestroyFileRef(file);
        EXPECT_EQ(host.addedVertices.size(), 25u);
      }
    });
  }
};

// The settings take the object list and meshes anew: the run ends as an
// edit ends it, without a message.
TEST_F(SceneChangedUnderARunTest, TheSettingsOpenedEndTheRunSilently) {
  PlayAround([&] { host.Call(*instance, kPlugIn_INTF); });
  EXPECT_EQ(ErrorShown(), "");
  EXPECT_TRUE(tag->Bridge.objects.empty());
}

TEST_F(SceneChangedUnderARunTest, TheSheetDeletedEndsTheRunWithAnError) {
  PlayAround([&] {
    host.children.erase(host.children.begin());
    host.objects.erase(host.objects.begin() + 1);
  });
  EXPECT_NE(ErrorShown(), "");
}

// The disk fills during a run: the failed append ends the run with its
// message, the frames before it stand, and once there is room again the
// next playback bakes the whole range.
TEST_F(SimulationHookTest, ADiskFullDuringARunEndsItAndKeepsTheFramesBefore) {
  Evaluate(0);
  Evaluate(1);
  SetTestFileWriteBudget(200);
  Evaluate(2);
  SetTestFileWriteBudget(-1);
  EXPECT_LT(tag->Bridge.runState, 0);
  EXPECT_EQ(ErrorShown().rfind("Unrecognized error (-2)", 0), 0u) << ErrorShown();
  // As the reader finds them: the broken append is a tail it stops at.
  const auto readable = [&] {
    std::int32_t count = -1;
    RunInCall(host, [&] {
      TW_FileRef file = TW_MakeFileRef(TW_GetHomeDirectory(), "1.gnm", 0, "gnm");
      BakeIndex index;
      if (ScanBakedFile(TW_OpenFileStream(file, 0), index, nullptr) == 0) count = index.frames.Count();
      TW_DestroyFileRef(file);
    });
    return count;
  };
  EXPECT_EQ(readable(), 2);
  const std::size_t size = TestFiles()["1.gnm"].size();
  Evaluate(3);
  EXPECT_EQ(TestFiles()["1.gnm"].size(), size) << "nothing goes on after the failure";
  ShownWindow(kErrorWindowId)->Click(1);
  for (std::int32_t f = 0; f <= 23; ++f) Evaluate(f);
  EXPECT_EQ(readable(), 24);
  EXPECT_EQ(tag->DataMode, 2);
}

// A host that claims more children than the object list holds is asked
// for no more groups than it has files for.
TEST_F(SimulationHookTest, AnEnormousGroupCountAsksForTheListedChildrenOnly) {
  for (std::int32_t f = 0; f <= 23; ++f) Evaluate(f);
  ASSERT_EQ(tag->DataMode, 2);
  const int asked = host.calls[kHost_GETG];
  PlugInGenerateModelRecord genm{};
  genm.groupCount = 2147483647;
  host.CallRecord(*instance, kPlugIn_GENM, &genm, sizeof genm);
  EXPECT_LE(host.calls[kHost_GETG] - asked, 2);
  EXPECT_GE(host.calls[kHost_GETG] - asked, 1);
}

// Each callback a run makes answered with an error in turn, through a
// whole played range: the run ends (with its message) or goes on as it
// can, never faults, and once the host answers again the next playback
// bakes the range.
TEST_F(SimulationHookTest, EveryCallbackRefusedInTurnEndsCleanly) {
  for (std::int32_t f = 0; f <= 23; ++f) Evaluate(f);
  ASSERT_EQ(tag->DataMode, 2);
  std::vector<std::uint32_t> used;
  for (const auto& [selector, count] : host.calls)
    if (selector != kHost_MMAL && selector != kHost_MFRE && !host.answers.count(selector)) used.push_back(selector);
  ASSERT_GT(used.size(), 4u);
  for (std::uint32_t selector : used) {
    SCOPED_TRACE((std::string{char(selector >> 24), char(selector >> 16), char(selector >> 8), char(selector)}));
    TestFiles().clear();
    tag->DataMode = 1;
    host.answers[selector] = [](void*) { return 5; };
    for (std::int32_t f = 0; f <= 23; ++f) Evaluate(f);
    host.answers.erase(selector);
    EXPECT_NE(tag->Bridge.runState, 1);
    if (TestDialog* error = ShownWindow(kErrorWindowId)) error->Click(1);
    EXPECT_EQ(tag->Bridge.runState, 0);
    TestFiles().clear();
    tag->DataMode = 1;
    for (std::int32_t f = 0; f <= 23; ++f) Evaluate(f);
    EXPECT_EQ(StoredFrames("1.gnm"), 24);
    EXPECT_EQ(tag->DataMode, 2);
  }
}

// A host error during a step: the host's positive 11002 is a negative run
// state, so the failed run is not taken for a running or an idle one.
TEST_F(SimulationHookTest, AHostFailureInAStepEndsTheRunAndStartsNothingNew) {
  Evaluate(0);
  host.answers[kHost_ADDF] = [](void*) { return 11002; };
  Evaluate(1);
  EXPECT_EQ(tag->Bridge.runState, -12002);
  EXPECT_EQ(ErrorShown(), "Unrecognized error (-12002)");
  host.answers.erase(kHost_ADDF);
  Evaluate(2);
  EXPECT_EQ(tag->Bridge.runState, -12002);
  EXPECT_TRUE(tag->Bridge.objects.empty());
  EXPECT_EQ(StoredFrames("1.gnm"), 1);
}

TEST_F(SimulationHookTest, TheDataFolderIsThePerUserPlugInFolder) {
  Atlas::FS_Locator root;
  Atlas::FS_RendererFolder(root);
  RunInCall(host, [&] {
    const TW_DirectoryRef folder = GetDataFolder(*tag);
    std::string path;
    ASSERT_TRUE(GetFolderPath(folder, path));
    EXPECT_EQ(path, root.PathString() + "/TW Sockets/Veltrix Files/" + PStrChars(tag->FolderName));
    TW_DestroyDirectoryRef(folder);
  });
  Evaluate(0);
  EXPECT_EQ(TestLiveDirectories(), 0) << "every reference made is destroyed";
}

// The renderer always shows the stored frames, never opens the resource
// file, and with blur asked for takes the previous stored frame's vertices
// as the blur positions.  The host kind is asked once per process: the
// renderer gets a process of its own; its answer is a mask of what failed.
int RenderStoredFrames() {
  TestFiles().clear();
  TestHost host;
  host.kind = kHostKindRenderer;
  host.objects = {{1000, kPlug, "Cloth", 0, 0}, {2001, kGroup, "Sheet", 1000, 0x2}, {2002, kGroup, "Ball", 1000, 0}};
  host.children = {GridGroup(2001, 5), CubeGroup(2002)};
  host.children[0].flags |= kGenerateBlur;
  TestHost::Instance& instance = host.NewInstance();
  if (host.Call(instance, kPlugIn_INIT) != 0) return 1;
  PlugInNoticeRecord notice{};
  host.CallRecord(instance, kPlugIn_PINF, &notice, sizeof notice);
  // Two stored frames of the sheet, the second moved up by 2.
  host.onReset = [&] {
    CVeltrixTag& tag = *GetClothTag(*PlugInShell_Current());
    tag.Objects.At(FindByObjectId(tag.Objects, 2001)).Role = kRoleCloth;
    CMeshTW& entry = *LookupClothObject(tag, 2001);
    ImportClothObjectMesh(entry);
    ModelTransformState::Get().frame = 0;
    WriteObjectFrame(tag, entry, true);
    for (std::int32_t i = 0; i < entry.mesh.vertices.Count(); ++i) entry.mesh.vertices.At(i).y += 2;
    ModelTransformState::Get().frame = 1;
    WriteObjectFrame(tag, entry, false);
  };
  host.Call(instance, kPlugIn_INTF);  // answers the refused 'TOBJ' of the writes
  if (TestFiles()["1.gnm"].empty()) return 2;
  HostGeometryFlagsBlock added{};
  host.answers[kHost_ADDG] = [&](void* block) {
    added = *static_cast<HostGeometryFlagsBlock*>(block);
    return 0;
  };
  std::vector<std::vector<HostAddVertexBlock>> frames;
  int failed = 0;
  const int opens = TestResourceOpens();
  for (std::int32_t f : {0, 1}) {
    PlugInSetModelRecord setm{};
    setm.frame = f;
    for (auto& m : setm.matrix) SetIdentity(m);
    host.CallRecord(instance, kPlugIn_SETM, &setm, sizeof setm);
    host.addedVertices.clear();
    PlugInGenerateModelRecord genm{};
    genm.groupCount = 2;
    genm.flags = kGenerateBlur;
    if (host.CallRecord(instance, kPlugIn_GENM, &genm, sizeof genm) != 0) failed |= 4;
    frames.push_back(host.addedVertices);
  }
  if (added.group != 2001 || !(added.flags & kGenerateBlur)) failed |= 8;
  if (host.calls[kHost_DELG] != 2) failed |= 16;
  if (TestResourceOpens() != opens) failed |= 32;
  host.Call(instance, kPlugIn_FINI);
  if (frames[0].size() != 25 || frames[1].size() != 25) return failed | 64;
  for (std::size_t i = 0; i < 25; ++i) {
    if (frames[0][i].positionAgain[1] != 0) failed |= 128;  // the first frame has no earlier one
    if (std::abs(frames[1][i].positionAgain[1] - frames[0][i].position[1]) > 1e-5 ||
        std::abs(frames[1][i].position[1] - frames[0][i].position[1] - 2) > 1e-5)
      failed |= 256;
  }
  return failed;
}

TEST(RendererFramesTest, TheRendererShowsStoredFramesWithThePreviousAsBlur) {
  EXPECT_EXIT(std::exit(RenderStoredFrames()), testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- channel

TEST_F(SimulationHookTest, TheSubStepsChannelCarriesTheCountAndTheEngineGetsItClamped) {
  std::string name;
  std::int32_t initial = 0;
  std::uint32_t kind = 0;
  host.answers[kHost_ACHN] = [&](void* block) {
    auto* b = static_cast<HostAddChannelBlock*>(block);
    name.assign(reinterpret_cast<const char*>(b->name + 1), b->name[0]);
    initial = *static_cast<const std::int32_t*>(b->defaultValue);
    kind = b->type;
    b->newId = 77;
    return 0;
  };
  std::uint32_t channelValue = 0;
  host.answers[kHost_GCHN] = [&](void* block) {
    auto* b = static_cast<HostChannelValueBlock*>(block);
    if (b->channel != 77) return 1;
    b->value = &channelValue;
    return 0;
  };
  EXPECT_EQ(host.Call(*instance, kPlugIn_ICHN), 0);
  EXPECT_EQ(name, "SubSteps");
  EXPECT_EQ(initial, 10);
  EXPECT_EQ(kind, Atlas::MakeFourCC("UINT"));
  EXPECT_EQ(tag->SubStepsChannelId, 77);

  const struct {
    std::uint32_t value;
    std::int32_t engine;
  } cases[] = {{0, 1}, {1000000000, kMaxSubSteps}, {25, 25}};
  for (const auto& c : cases) {
    channelValue = c.value;
    const std::vector<std::uint8_t> before = instance->data;
    EXPECT_EQ(host.Call(*instance, kPlugIn_LCHN), 0);
    EXPECT_EQ(tag->SubSteps, std::int32_t(c.value)) << "kept as set";
    SimSettings s;
    EXPECT_EQ(tag->Bridge.GetSettings(&s)->substeps, c.engine);
    EXPECT_NE(instance->data, before) << "the tag is stored";
  }
}

TEST_F(SimulationHookTest, AHostWithoutTheChannelKeepsTheCountAndStillHearsTheStore) {
  host.answers[kHost_ACHN] = [](void*) { return 5; };
  std::int32_t stored = -1, storedChannel = -1;
  host.answers[kHost_SCHN] = [&](void* block) {
    auto* b = static_cast<HostChannelValueBlock*>(block);
    storedChannel = b->channel;
    stored = *static_cast<const std::int32_t*>(b->value);
    return 5;
  };
  tag->SubSteps = 12;
  EXPECT_EQ(host.Call(*instance, kPlugIn_ICHN), 0) << "a refusing host is never reported";
  EXPECT_EQ(tag->SubStepsChannelId, 0);
  EXPECT_EQ(host.Call(*instance, kPlugIn_LCHN), 0);
  EXPECT_EQ(host.calls[kHost_GCHN], 0);
  EXPECT_EQ(tag->SubSteps, 12);
  RunInCall(host, [&] { StoreSubStepsChannel(*tag); });
  EXPECT_EQ(storedChannel, 0);
  EXPECT_EQ(stored, 12);
}

}  // namespace

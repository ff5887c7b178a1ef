// Image-based lighting as a user reaches it on the test display: Render >
// Environment... opens the environment dialog, its Preset Folder button
// shows the IBL palette on the standard preset folder, a double click on a
// preset's cell opens the load dialog, and Return loads the preset's
// lights into the project that Ctrl+S saves.  Save Preset... writes the
// scene's lighting with the clipboard's picture as its icon, and later runs
// load that preset from the palette, through its companion and through its
// text.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "animator/materials/ibl/environment_ui/ibl_palette.h"
#include "animator/materials/ibl/ibl_records.h"
#include "animator/media/vid_write_png.h"
#include "animator/program/tests/x11/program_process.h"
#include "animator/program/tests/x11/saved_project.h"
#include "framework/draw/image_buffer.h"

namespace {

using namespace program_test;

// The Render menu of the main frame and its third item, Environment...
constexpr int kRenderMenu[] = {629, 10}, kEnvironmentItem[] = {640, 55};
// Layout 436: the Preset Folder button (item 12).
// Dialog contents start 3 pixels in and below the 25-pixel title strip.
constexpr int kPresetFolderButton[] = {3 + 109, 25 + 404};
// The palette's field of 128-unit cells inside its title strip and border:
// cell 1 is the first subfolder's.
constexpr int kFirstFolderCell[] = {3 + 128 + 64, 25 + 64};

const std::string kPresets = ".local/share/Radeda/TW Presets/Environment/TW IBL Presets/";
// Layout 436: the Save Preset... button (item 13).
constexpr int kSavePresetButton[] = {3 + 311, 25 + 404};

// A PNG of the size in one colour, as bytes.
std::string PngBytes(int width, int height, std::uint32_t argb) {
  ImageBuffer image(FWRect{0, 0, width, height});
  image.Fill(FWColor::FromWord(argb));
  const fs::path file = fs::temp_directory_path() / ("env-png-" + std::to_string(::getpid()) + ".png");
  Atlas::FS_Locator locator(file.c_str());
  if (!VideoImage::WritePNG(image, locator, nullptr)) return {};
  std::string bytes = FileBytes(file);
  fs::remove(file);
  return bytes;
}

// The width and height a PNG's header gives.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
  return {Big32(bytes, 16), Big32(bytes, 20)};
}

// The images of the Sunset preset, each of its own colour.
const std::vector<std::pair<std::string, std::uint32_t>> kSunsetImages = {
    {"bg.png", 0xFF804020}, {"bg2.png", 0xFF802040}, {"fg.png", 0xFF208040}, {"env.png", 0xFF4080C0},
    {"ref.png", 0xFFC08040}};
const char kSunsetText[] =
    "[Header]\r\nName = \"Sunset\"\r\nNorth = 0\r\n"
    "[Background]\r\nBGfile = \"bg.png\"\r\nBGmap = 1\r\n"
    "[Background2]\r\nBGfile = \"bg2.png\"\r\nBGmap = 1\r\n"
    "[TW Foreground]\r\nFGfile = \"fg.png\"\r\nFGmap = 1\r\n"
    "[Enviroment]\r\nEVfile = \"env.png\"\r\nEVmap = 1\r\n"
    "[Reflection]\r\nREFfile = \"ref.png\"\r\nREFmap = 1\r\n"
    "[Sun]\r\nSUNcolor = 255,200,100\r\nSUNmulti = 2\r\nSUNu = 0.25\r\nSUNv = 0.25\r\n"
    "[Light1]\r\nLIGHTname = \"Fill\"\r\nLIGHTu = 0.75\r\nLIGHTv = 0.4\r\n";

// Render > Environment... until the dialog (made hidden at start-up)
// shows; its window, or empty after a failure.
std::string ShowEnvironmentDialog(ProgramProcess& program, const std::string& frame) {
  const std::string dialog = program.Window("^Environment$");
  EXPECT_FALSE(dialog.empty()) << "made hidden at start-up: " << program.State();
  if (dialog.empty()) return {};
  EXPECT_TRUE(ShowFromMenuBar(program, frame, kRenderMenu, kEnvironmentItem, dialog)) << program.State();
  return dialog;
}

// A new project `leaf` (the main frame in `frame`) and its environment
// dialog; the dialog's window, or empty after a failure.
std::string EnvironmentDialogOfNewProject(ProgramProcess& program, const std::string& leaf, std::string& frame) {
  StartNewProject(program, leaf, frame);
  if (::testing::Test::HasFatalFailure()) return {};
  return ShowEnvironmentDialog(program, frame);
}

// The dialog's Preset Folder until the palette shows the standard preset
// folder; its window, or empty after a failure.
std::string ShowPresetFolder(ProgramProcess& program, const std::string& dialog) {
  std::string palette;
  EXPECT_TRUE(Eventually([&] {
    palette = ShownWindowNamed("^TW IBL Presets$");
    if (palette.empty()) ClickAt(dialog, kPresetFolderButton[0], kPresetFolderButton[1]);
    return !palette.empty();
  })) << program.State();
  return palette;
}

// Ctrl+S until the project is written anew with the loaded preset's light
// set; false after a failure.
bool SaveLoadedPreset(ProgramProcess& program, const std::string& frame, const fs::path& project) {
  const FileStamp before = Stamp(project);
  const bool saved = SendKeysUntil(frame, "ctrl+s", [&] {
    return Rewritten(project, before) && FileBytes(project).find("IBL Lights Set") != std::string::npos;
  });
  EXPECT_TRUE(saved) << program.State();
  return saved;
}

// In a started program: a new project `leaf`, Render > Environment...,
// Preset Folder, a double click on the palette's first preset cell, whose
// load dialog is titled `load`, Return, and Ctrl+S; the environment
// dialog's window, or empty after a failure.
std::string LoadFirstPresetIntoNewProject(ProgramProcess& program, const std::string& leaf, const std::string& load) {
  std::string frame;
  const std::string dialog = EnvironmentDialogOfNewProject(program, leaf, frame);
  if (dialog.empty()) return {};
  const std::string palette = ShowPresetFolder(program, dialog);
  if (palette.empty()) return {};
  std::string shown;
  const bool opened = Eventually([&] {
    shown = ShownWindowNamed(load);
    if (!shown.empty()) return true;
    DoubleClickAt(palette, kFirstFolderCell[0], kFirstFolderCell[1]);
    ::usleep(300000);
    return false;
  });
  EXPECT_TRUE(opened) << program.State();
  if (!opened) return {};
  EXPECT_TRUE(SendKeysUntil(shown, "Return", [&] { return ShownWindowNamed(load).empty(); }));
  SaveLoadedPreset(program, frame, program.Home() / leaf);
  return dialog;
}

std::map<std::string, saved_project::SavedLight> LightsByName(const fs::path& project) {
  std::vector<saved_project::SavedLight> lights;
  std::string why;
  EXPECT_TRUE(saved_project::LightsOf(project, &lights, &why)) << why;
  std::map<std::string, saved_project::SavedLight> out;
  for (const auto& light : lights) out[light.name] = light;
  return out;
}

TEST(EnvironmentOnDisplay, RenderEnvironmentLoadsAPresetFromThePaletteIntoTheSavedProject) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program({}, {{kPresets + "Sunset/Sunset.ibl",
                               "[Header]\r\nName = \"Sunset\"\r\nNorth = 0\r\n"
                               "[Sun]\r\nSUNcolor = 255,200,100\r\nSUNmulti = 2\r\nSUNu = 0.25\r\nSUNv = 0.25\r\n"
                               "[Light1]\r\nLIGHTname = \"Fill\"\r\nLIGHTu = 0.75\r\nLIGHTv = 0.4\r\n"}});
  ASSERT_TRUE(program.Started());
  LoadFirstPresetIntoNewProject(program, "lit.prj", "^Load Sunset\\.ibl$");
  if (HasFailure()) return;
  EXPECT_NE(FileBytes(program.Home() / "lit.prj").find("Fill"), std::string::npos);
  EXPECT_TRUE(program.Running()) << program.State();
}

// The scene's lighting saved as a preset with the clipboard's picture as
// its icon: the text, the companion, the icon and a copy of every image.
// A second run loads it from the palette with the lights aimed exactly as
// the first run aimed them; with the companion gone, a third run loads the
// text to within its ten digits.
TEST(EnvironmentOnDisplay, SavePresetWritesTheLightingThatALaterRunLoadsFromThePalette) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  std::vector<std::pair<std::string, std::string>> files = {{kPresets + "Sunset/Sunset.ibl", kSunsetText},
                                                            {"clip.png", PngBytes(300, 200, 0xFF3060A0)}};
  for (const auto& [name, colour] : kSunsetImages) files.emplace_back(kPresets + "Sunset/" + name, PngBytes(64, 32, colour));
  auto first = std::make_unique<ProgramProcess>(std::vector<std::string>{}, files);
  ASSERT_TRUE(first->Started());
  const fs::path presets = first->Home() / kPresets;
  const std::string dialog = LoadFirstPresetIntoNewProject(*first, "lit.prj", "^Load Sunset\\.ibl$");
  if (HasFailure()) return;

  auto lit = LightsByName(first->Home() / "lit.prj");
  ASSERT_EQ(lit.count("Sun"), 1u);
  ASSERT_EQ(lit.count("Fill"), 1u);
  const struct {
    const char* name;
    double u, v;
    std::array<int, 3> colour;
    double intensity;
  } expected[] = {{"Sun", 0.25, 0.25, {255, 200, 100}, 2}, {"Fill", 0.75, 0.4, {255, 255, 255}, 1}};
  for (const auto& e : expected) {
    const auto& light = lit[e.name];
    EXPECT_EQ(light.type, 2) << e.name;
    EXPECT_EQ(light.colour, e.colour) << e.name;
    EXPECT_DOUBLE_EQ(light.intensity, e.intensity) << e.name;
    const Atlas::Vector3 d = UVToDirection(e.u, e.v);
    EXPECT_NEAR(light.direction[0], d.x, 1e-6) << e.name;
    EXPECT_NEAR(light.direction[1], d.y, 1e-6) << e.name;
    EXPECT_NEAR(light.direction[2], d.z, 1e-6) << e.name;
  }

  // The camera's background and foreground maps and the world's
  // environment and reflection maps name the preset's images.
  const std::multiset<std::pair<int, std::string>> cameraMaps{{21, "bg.png"}, {21, "bg2.png"}, {22, "fg.png"}},
      worldMaps{{18, "env.png"}, {20, "ref.png"}};
  for (const auto& [kind, wanted] : {std::pair{1, cameraMaps}, std::pair{13, worldMaps}}) {
    std::vector<saved_project::SavedMap> maps;
    std::string why;
    ASSERT_TRUE(saved_project::MapsOf(first->Home() / "lit.prj", kind, &maps, &why)) << why;
    std::multiset<std::pair<int, std::string>> named;
    for (const auto& map : maps) named.emplace(map.mapType, map.file);
    EXPECT_EQ(named, wanted) << "element kind " << kind;
  }

  // The picture on the CLIPBOARD, served until the test ends it.
  const std::string display = std::string("DISPLAY=") + TestDisplay();
  const std::string clip = (first->Home() / "clip.png").string();
  const std::string pid = CommandOutput("sh -c '" + display + " timeout 120 xclip -quiet -selection clipboard -t image/png -i \"" +
                                        clip + "\" >/dev/null 2>&1 & echo $!'");
  struct EndClipboard {
    pid_t pid;
    ~EndClipboard() {
      if (pid > 0) ::kill(pid, SIGTERM);
    }
  } serving{pid_t(std::atoi(pid.c_str()))};
  ASSERT_GT(serving.pid, 0);
  ASSERT_TRUE(Eventually([&] {
    return CommandOutput(display + " timeout 5 xclip -o -selection clipboard -t TARGETS 2>/dev/null").find("image/png") !=
           std::string::npos;
  }));

  // The palette came up over the dialog's lower buttons: aside with it.
  const std::string palette = ShownWindowNamed("^TW IBL Presets$");
  ASSERT_FALSE(palette.empty());
  ASSERT_EQ(std::system((display + " xdotool windowmove " + palette + " 840 300 2>/dev/null").c_str()), 0);
  ASSERT_TRUE(Eventually([&] { return PlacedWindow(palette).x >= 800; }));
  std::string folderDialog;
  ASSERT_TRUE(Eventually([&] {
    folderDialog = ShownWindowNamed("^Specify a new folder to save IBL Preset files$");
    if (folderDialog.empty()) ClickAt(dialog, kSavePresetButton[0], kSavePresetButton[1]);
    return !folderDialog.empty();
  })) << first->State();
  ASSERT_TRUE(SendKeysUntil(folderDialog, "Return", [&] {
    return ShownWindowNamed("^Specify a new folder to save IBL Preset files$").empty();
  }));
  const std::string saveDialog = first->Window("^Save IBL Preset lit$");
  ASSERT_FALSE(saveDialog.empty()) << first->State();
  ASSERT_TRUE(SendKeysUntil(saveDialog, "Return", [&] { return ShownWindowNamed("^Save IBL Preset lit$").empty(); }));

  const fs::path saved = presets / "lit";
  ASSERT_TRUE(Eventually([&] { return fs::exists(saved / "lit.ibl"); })) << FilesNamed(presets, "");
  for (const char* name : {"lit.twl", "lit_Icon.png"}) EXPECT_TRUE(fs::exists(saved / name)) << name;
  EXPECT_EQ(PngSize(FileBytes(saved / "lit_Icon.png")), std::make_pair(128u, 128u));
  for (const auto& [name, colour] : kSunsetImages)
    EXPECT_EQ(FileBytes(saved / name), FileBytes(presets / "Sunset" / name)) << name;
  EXPECT_TRUE(first->Running()) << first->State();

  // A later run finds only the saved preset in the folder.
  fs::remove_all(presets / "Sunset");
  // Each run shares the home of the one before, which ends first: a run
  // started while another holds the home's instance lock hands its work to
  // that one and quits.
  auto later = [&](const std::string& leaf) {
    first->EndNow();
    auto again = std::make_unique<ProgramProcess>();
    first = std::move(again);
    EXPECT_TRUE(first->Started());
    LoadFirstPresetIntoNewProject(*first, leaf, "^Load lit\\.ibl$");
    EXPECT_TRUE(first->Running()) << first->State();
    return LightsByName(first->Home() / leaf);
  };
  auto viaCompanion = later("companion.prj");
  if (HasFailure()) return;
  for (const auto& e : expected) {
    ASSERT_EQ(viaCompanion.count(e.name), 1u) << e.name;
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(viaCompanion[e.name].direction[std::size_t(i)], lit[e.name].direction[std::size_t(i)], 1e-12)
          << e.name << " through the companion, component " << i;
  }
  fs::remove(saved / "lit.twl");
  auto viaText = later("text.prj");
  if (HasFailure()) return;
  for (const auto& e : expected) {
    ASSERT_EQ(viaText.count(e.name), 1u) << e.name;
    EXPECT_EQ(viaText[e.name].colour, e.colour) << e.name;
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(viaText[e.name].direction[std::size_t(i)], lit[e.name].direction[std::size_t(i)], 1e-5)
          << e.name << " through the text, component " << i;
  }
}

// Layout 436: the Load Preset... button (item 10).
constexpr int kLoadPresetButton[] = {3 + 109, 25 + 376};

// Load Preset... on the file, typed into the open dialog.
void OpenThroughLoadPreset(ProgramProcess& program, const std::string& dialog, const fs::path& file) {
  std::string open;
  ASSERT_TRUE(Eventually([&] {
    open = ShownWindowNamed("^Select ibl file to open$");
    if (open.empty()) ClickAt(dialog, kLoadPresetButton[0], kLoadPresetButton[1]);
    return !open.empty();
  })) << program.State();
  ASSERT_TRUE(TypeAndReturnWhile(open, file.string(), 64, [&] { return PlacedWindow(open).viewable; }))
      << program.State();
}

// A shown question (an untitled alert) besides those in `before` and
// `answered`, or empty: not a tip, which is a strip of one line.
std::string QuestionAddedSince(const std::vector<unsigned long>& before, const std::string& frame,
                               const std::vector<unsigned long>& answered = {}) {
  for (unsigned long w : UntitledWindowsAddedSince(before, frame))
    if (const Placed p = PlacedWindow(std::to_string(w));
        std::find(answered.begin(), answered.end(), w) == answered.end() && p.viewable && p.height > 40)
      return std::to_string(w);
  return {};
}

// Clicks the question's All button until the question goes.
bool AnswerAll(const std::string& question) {
  // Layout 3013 (360 x 100): All is at (14, 66)-(84, 90) inside the frame.
  const Placed alert = PlacedWindow(question);
  const int inset = std::max(0, (alert.width - 360) / 2), below = std::max(0, alert.height - 100 - inset);
  return Eventually([&] {
    if (PlacedWindow(question).viewable) ClickAt(question, inset + 49, below + 78);
    return !PlacedWindow(question).viewable;
  });
}

// Answers each question (an untitled alert) with `key` until `shown` says
// the road went on, or nothing more is asked; the number of questions,
// whose messages go to `said` when given.  The first question may be slow
// to come; a later one comes within 5 s of the answer before it, or not at
// all.
template <class Shown>
int AnswerQuestions(const std::string& frame, const std::vector<unsigned long>& before, const std::string& key,
                    Shown shown, std::vector<std::string>* said = nullptr) {
  int asked = 0;
  std::vector<unsigned long> answered;
  for (;;) {
    std::string question;
    const auto look = [&] {
      if (shown()) return true;
      question = QuestionAddedSince(before, frame, answered);
      return !question.empty();
    };
    bool came = false;
    if (asked == 0) {
      came = Eventually(look);
    } else {
      for (int i = 0; i < 50 && !came; ++i, ::usleep(100000)) came = look();
    }
    if (!came || question.empty()) return asked;
    ++asked;
    if (said) said->push_back(DescriptionOf(question));
    EXPECT_TRUE(SendKeysUntil(question, key, [&] { return !PlacedWindow(question).viewable; }));
    answered.push_back(std::stoul(question));
  }
}

// Bad presets through Load Preset...: a file over 1 MiB is refused with the
// alert, a damaged one asks once per problem and Cancel stops it; the files
// stay as they were, no load dialog comes, the program goes on and still
// loads a good preset afterwards.
TEST(EnvironmentOnDisplay, LoadPresetRefusesOversizedAndCancelledPresetsAndGoesOn) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  std::string big = "[Header]\r\nName = \"Big\"\r\n";
  while (big.size() < 2u << 20) big += "Comment = \"" + std::string(100, 'x') + "\"\r\n";
  // A key line before the first section and a real that is not finite.
  const std::string damaged = "Orphan = 1\r\n[Header]\r\nName = \"Damaged\"\r\n[Sun]\r\nSUNu = nan\r\nSUNv = 0.25\r\n";
  const std::string good = "[Header]\r\nName = \"Good\"\r\n[Sun]\r\nSUNu = 0.25\r\nSUNv = 0.25\r\n";
  ProgramProcess program({}, {{"big.ibl", big}, {"damaged.ibl", damaged}, {"Good/Good.ibl", good}});
  ASSERT_TRUE(program.Started());
  std::string frame;
  const std::string dialog = EnvironmentDialogOfNewProject(program, "bad.prj", frame);
  if (HasFailure()) return;
  const auto loadDialogShown = [] { return !ShownWindowNamed("^Load ").empty(); };

  // Over 1 MiB: the too-large alert, and nothing read.
  std::vector<unsigned long> before = UntitledWindows(frame);
  OpenThroughLoadPreset(program, dialog, program.Home() / "big.ibl");
  if (HasFatalFailure()) return;
  EXPECT_EQ(AnswerQuestions(frame, before, "Return", loadDialogShown), 1) << "the too-large alert";
  EXPECT_FALSE(loadDialogShown());

  // Damaged: the first question's Cancel stops the read.
  before = UntitledWindows(frame);
  OpenThroughLoadPreset(program, dialog, program.Home() / "damaged.ibl");
  if (HasFatalFailure()) return;
  EXPECT_EQ(AnswerQuestions(frame, before, "Escape", loadDialogShown), 1) << "Cancel asks nothing more";
  EXPECT_FALSE(loadDialogShown());

  // OK on each goes on: one question per problem, then the load dialog.
  before = UntitledWindows(frame);
  OpenThroughLoadPreset(program, dialog, program.Home() / "damaged.ibl");
  if (HasFatalFailure()) return;
  EXPECT_EQ(AnswerQuestions(frame, before, "Return", loadDialogShown), 2) << "the orphan key and the nan";
  std::string load = ShownWindowNamed("^Load damaged\\.ibl$");
  ASSERT_FALSE(load.empty()) << program.State();
  ASSERT_TRUE(SendKeysUntil(load, "Escape", [&] { return ShownWindowNamed("^Load damaged\\.ibl$").empty(); }));

  EXPECT_EQ(FileBytes(program.Home() / "big.ibl"), big);
  EXPECT_EQ(FileBytes(program.Home() / "damaged.ibl"), damaged);
  ASSERT_TRUE(program.Running()) << program.State();

  // The program goes on: a good preset still loads.
  before = UntitledWindows(frame);
  OpenThroughLoadPreset(program, dialog, program.Home() / "Good" / "Good.ibl");
  if (HasFatalFailure()) return;
  EXPECT_TRUE(Eventually([&] { return !(load = ShownWindowNamed("^Load Good\\.ibl$")).empty(); }))
      << program.State();
  EXPECT_TRUE(program.Running()) << program.State();
}

// A preset with five problems through Load Preset..., beside a good one:
// each is asked in its own words with its line; Cancel stops the read and
// the saved project stays byte for byte as it was; All reads on without
// asking more, and the preset's lights load.
TEST(EnvironmentOnDisplay, LoadPresetAsksEachProblemWithItsLine) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  const std::string problems =
      "Orphan = 1\r\n"                                              // 1
      "[Header]\r\nName = \"Problems\"\r\n"                         // 2-3
      "[Sun]\r\nSUNu = nan\r\nSUNv = 0.25\r\n"                      // 4-6
      "[Light1]\r\nLIGHTname = \"Fill\"\r\nLIGHTmulti = 1e999\r\n"  // 7-9
      "[Sun]\r\nSUNu = 0.5\r\n"                                     // 10-11
      "[Light2]\r\nLIGHTname = \"Rim\"\r\nLIGHTu = 0.5\r\nLIGHTmu";  // 12-15, cut
  const std::string good = "[Header]\r\nName = \"Good\"\r\n[Sun]\r\nSUNu = 0.25\r\nSUNv = 0.25\r\n";
  const std::vector<std::string> expected = {
      "Line 1 of the preset holds a setting before any section.",
      "The value on line 5 of the preset does not fit its setting.",
      "The value on line 9 of the preset does not fit its setting.",
      "Line 10 of the preset starts a section that was already read; its settings replace the earlier ones.",
      "Line 15 of the preset is neither a section nor a setting (it has no \"=\").",
  };
  ProgramProcess program({}, {{"Presets/problems.ibl", problems}, {"Presets/Good/Good.ibl", good}});
  ASSERT_TRUE(program.Started());
  std::string frame;
  const std::string dialog = EnvironmentDialogOfNewProject(program, "asks.prj", frame);
  if (HasFailure()) return;
  const fs::path project = program.Home() / "asks.prj";
  ASSERT_TRUE(Eventually([&] { return fs::exists(project); })) << program.State();
  const std::string saved = FileBytes(project);
  const fs::path file = program.Home() / "Presets" / "problems.ibl";
  const std::string loadTitle = "^Load problems\\.ibl$";
  const auto loadDialogShown = [&] { return !ShownWindowNamed(loadTitle).empty(); };

  // OK on each: every problem in its words, then the load dialog, declined.
  std::vector<unsigned long> before = UntitledWindows(frame);
  OpenThroughLoadPreset(program, dialog, file);
  if (HasFatalFailure()) return;
  std::vector<std::string> said;
  AnswerQuestions(frame, before, "Return", loadDialogShown, &said);
  EXPECT_EQ(said, expected);
  std::string load = ShownWindowNamed(loadTitle);
  ASSERT_FALSE(load.empty()) << program.State();
  ASSERT_TRUE(SendKeysUntil(load, "Escape", [&] { return !loadDialogShown(); }));

  // Cancel on the first: nothing more asked, nothing loaded or written.
  before = UntitledWindows(frame);
  OpenThroughLoadPreset(program, dialog, file);
  if (HasFatalFailure()) return;
  said.clear();
  EXPECT_EQ(AnswerQuestions(frame, before, "Escape", loadDialogShown, &said), 1);
  EXPECT_EQ(said, std::vector<std::string>(expected.begin(), expected.begin() + 1));
  EXPECT_FALSE(loadDialogShown());
  EXPECT_EQ(FileBytes(project), saved);

  // All on the first: read on without asking, and the lights load.
  before = UntitledWindows(frame);
  OpenThroughLoadPreset(program, dialog, file);
  if (HasFatalFailure()) return;
  std::string question;
  ASSERT_TRUE(Eventually([&] { return !(question = QuestionAddedSince(before, frame)).empty(); })) << program.State();
  EXPECT_EQ(DescriptionOf(question), expected.front());
  ASSERT_TRUE(AnswerAll(question));
  before = UntitledWindows(frame);
  EXPECT_EQ(AnswerQuestions(frame, before, "Return", loadDialogShown), 0) << "All asks nothing more";
  load = ShownWindowNamed(loadTitle);
  ASSERT_FALSE(load.empty()) << program.State();
  ASSERT_TRUE(SendKeysUntil(load, "Return", [&] { return !loadDialogShown(); }));
  ASSERT_TRUE(SaveLoadedPreset(program, frame, project));
  const auto lights = LightsByName(project);
  EXPECT_EQ(lights.count("Fill"), 1u);
  EXPECT_EQ(lights.count("Rim"), 1u) << "the settings after the problems are read";
  EXPECT_EQ(FileBytes(file), problems);
  EXPECT_TRUE(program.Running()) << program.State();
}

// A PNG whose header claims a picture of the size (its header's check sum
// right) over the data of a single pixel: what a hostile icon can say.
std::string PngClaiming(std::uint32_t width, std::uint32_t height) {
  std::string bytes = PngBytes(1, 1, 0xFF000000);
  if (PngSize(bytes).first != 1) return {};
  const auto store = [&](std::size_t at, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char(word >> (24 - 8 * i));
  };
  store(16, width);
  store(20, height);
  // The check sum covers the chunk's type and its 13 bytes.
  store(29, std::uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17)));
  return bytes;
}

// What the process has read so far through its reads of files and sockets
// ("rchar"); 0 when it cannot be told.
std::uint64_t BytesRead(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  std::uint64_t value = 0;
  while (in >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

void MovePointer(const std::string& window, int h, int v) {
  std::system(("DISPLAY=" + std::string(TestDisplay()) + " xdotool mousemove --window " + window + " " +
               std::to_string(h) + " " + std::to_string(v) + " 2>/dev/null")
                  .c_str());
}

// The words of the tip the display shows (an untitled strip of one line),
// or empty while none shows.
std::string ShownTip(const std::string& frame) {
  for (unsigned long w : UntitledWindows(frame)) {
    const std::string id = std::to_string(w);
    if (const Placed p = PlacedWindow(id); p.viewable && p.height <= 40)
      if (std::string said = DescriptionOf(id); !said.empty()) return said;
  }
  return {};
}

// The palette's field: the large cells and field rows of the palette's own
// geometry, from the window's content origin inside the title strip and
// the border.
constexpr int kContentLeft = 3, kContentTop = 25, kFrameRight = 3, kFrameBottom = 3;
constexpr int kCellWidth = kIBLPaletteGeometry.largeCell, kRowHeight = kIBLPaletteGeometry.fieldLargeRow;
constexpr int kFieldColumns = 4, kFieldRows = 3;
int CellLeft(int index) { return kContentLeft + kCellWidth * (index % kFieldColumns); }
int CellTop(int index) { return kContentTop + kRowHeight * (index / kFieldColumns); }

// The width and height of the test display's screen; zeros when unknown.
std::pair<int, int> ScreenSize() {
  std::istringstream in(CommandOutput("DISPLAY=" + std::string(TestDisplay()) + " xdotool getdisplaygeometry"));
  int width = 0, height = 0;
  in >> width >> height;
  return {width, height};
}

// The palette made four columns of three rows wide and high, wholly on the
// screen in its right-hand corner, off the dialog's buttons (the pointer
// cannot reach a cell off the screen, nor a read its pixels); false when
// it did not come to be so.
bool ArrangeField(const std::string& palette, const std::string& dialog) {
  const std::string display = std::string("DISPLAY=") + TestDisplay();
  const int width = kContentLeft + kFrameRight + kFieldColumns * kCellWidth;
  const int height = kContentTop + kFrameBottom + kFieldRows * kRowHeight;
  const auto [screenWidth, screenHeight] = ScreenSize();
  const int x = screenWidth - width, y = std::min(300, screenHeight - height);
  // The buttons reach at most this far right of and below their centres.
  constexpr int kButtonReach[] = {40, 12};
  const Placed buttons = PlacedWindow(dialog);
  const int buttonsRight = buttons.x + std::max(kSavePresetButton[0], kPresetFolderButton[0]) + kButtonReach[0];
  const int buttonsBottom = buttons.y + std::max(kSavePresetButton[1], kPresetFolderButton[1]) + kButtonReach[1];
  EXPECT_TRUE(x >= buttonsRight || y >= buttonsBottom)
      << "a " << screenWidth << " x " << screenHeight << " screen leaves no room for the palette beside the dialog";
  if (x < 0 || y < 0) return false;
  return Eventually([&] {
    std::system((display + " xdotool windowsize " + palette + " " + std::to_string(width) + " " +
                 std::to_string(height) + " windowmove " + palette + " " + std::to_string(x) + " " +
                 std::to_string(y) + " 2>/dev/null")
                    .c_str());
    const Placed p = PlacedWindow(palette);
    return p.width == width && p.height == height && p.x == x && p.y == y;
  });
}

// Rests the pointer on the palette's title strip, where no tip shows,
// until none does; false when one stays.
bool RestOnTitle(const std::string& frame, const std::string& palette) {
  MovePointer(palette, 60, 10);
  return Eventually([&] { return ShownTip(frame).empty(); });
}

// The tip of the palette's cell once the pointer rests on it: it rests on
// the title strip first, so that the words read are this cell's.  The
// pointer is moved once: each move starts the tip's wait again.
std::string CellTip(const std::string& frame, const std::string& palette, int index) {
  std::string tip;
  EXPECT_TRUE(RestOnTitle(frame, palette)) << "a tip over the title strip: " << ShownTip(frame);
  MovePointer(palette, CellLeft(index) + kCellWidth / 2, CellTop(index) + kCellWidth / 2);
  EXPECT_TRUE(Eventually([&] { return !(tip = ShownTip(frame)).empty(); })) << "no tip over cell " << index;
  return tip;
}

// Bad presets beside a good one in the preset folder the palette shows:
// a file whose "Header" reads is a preset cell (an icon that claims a huge
// picture gives the cell the placeholder picture), the random bytes and the
// 2 MiB file are folder cells, and no file beyond 1 MiB is read.  The
// preset with the wrong numbers loads from the palette without a question;
// through Load Preset... it asks only of the two values it cannot read, and
// after All it loads "TW_ID = -1", "EVmap = 999" (projection 3) and
// "BGheight = -5" as they are.  The files stay as they were.
TEST(EnvironmentOnDisplay, ThePaletteShowsBadPresetsByTheirHeaderAndLoadsTheirNumbersAsTheyAre) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  const std::string good = "[Header]\r\nName = \"Good\"\r\n[Sun]\r\nSUNu = 0.25\r\nSUNv = 0.25\r\n";
  std::string random(200, '\0');
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = char((i * 7919 + 13) % 251);
  std::string large = "[Header]\r\nName = \"Large\"\r\n";
  while (large.size() < 2u << 20) large += "Comment = \"" + std::string(100, 'x') + "\"\r\n";
  const std::string numbers =
      "[Header]\r\nName = \"Numbers\"\r\n"                                         // 1-2
      "[Background]\r\nBGfile = \"bg.png\"\r\nBGmap = 4\r\nBGheight = -5\r\nTW_ID = -1\r\n"  // 3-7
      "[Enviroment]\r\nEVfile = \"env.png\"\r\nEVmap = 999\r\n"                    // 8-10
      "[Sun]\r\nSUNu = nan\r\nSUNv = 0.25\r\n"                                    // 11-13
      "[Light1]\r\nLIGHTname = \"Fill\"\r\nLIGHTmulti = 1e999\r\n";               // 14-16
  std::string companion = "FORM";
  companion += std::string("\xff\xff\xff\xf0", 4) + "TWBL" + "town" + std::string("\0\0\0\4\0\0\0\1", 8);
  const std::vector<std::pair<std::string, std::string>> presets = {
      {"Good", good},
      {"Cut", "[Header]\r\nName = \"Cut\"\r\n[Sun]\r\nSUNu = 0.25\r\nSUNv"},
      {"KeyFirst", "Stray = 1\r\n[Header]\r\nName = \"KeyFirst\"\r\n"},
      {"Twice", "[Header]\r\nName = \"Twice\"\r\n[Sun]\r\nSUNu = 0.25\r\n[Sun]\r\nSUNu = 0.5\r\n"},
      {"Nul", "[Header]\r\nName = \"Nul\"\r\nAuthor = \"a" + std::string(1, '\0') + "b\"\r\nNorth = 0\r\n"},
      {"Random", random},
      {"Large", large},
      {"Sparse", "[Header]\r\nName = \"Sparse\"\r\n[Sun]\r\nSUNu = 0.25\r\nTW_ID = 1\r\n"},
      {"Huge", "[Header]\r\nName = \"Huge\"\r\nICOfile = \"big.png\"\r\n"},
      {"Numbers", numbers},
  };
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [name, text] : presets) files.emplace_back(kPresets + name + "/" + name + ".ibl", text);
  files.emplace_back(kPresets + "Sparse/Sparse.twl", companion);
  files.emplace_back(kPresets + "Huge/big.png", PngClaiming(30000, 30000));
  files.emplace_back(kPresets + "Numbers/bg.png", PngBytes(64, 32, 0xFF804020));
  files.emplace_back(kPresets + "Numbers/env.png", PngBytes(64, 32, 0xFF4080C0));
  ProgramProcess program({}, files);
  ASSERT_TRUE(program.Started());
  const fs::path folder = program.Home() / kPresets;
  // The companion claims 4 GB and holds them, as a hole (checked by its
  // size and time: a sum would read it all).
  const fs::path sparse = folder / "Sparse" / "Sparse.twl";
  fs::resize_file(sparse, 4ull << 30);
  const auto sparseTime = fs::last_write_time(sparse);
  std::map<std::string, std::string> sums;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path() != sparse)
      sums[entry.path().string()] = CommandOutput("md5sum '" + entry.path().string() + "'");
  std::string frame;
  const std::string dialog = EnvironmentDialogOfNewProject(program, "numbers.prj", frame);
  if (HasFailure()) return;

  const std::uint64_t readBefore = BytesRead(program.Pid());
  const std::string palette = ShowPresetFolder(program, dialog);
  ASSERT_FALSE(palette.empty());
  ASSERT_TRUE(ArrangeField(palette, dialog));

  // Folder cells first, then preset cells, each by name.
  const std::vector<std::string> expected = {
      "Move Up",           "Large (Move Down)",   "Random (Move Down)", "Cut (Cut)",
      "Good (Good)",       "Huge (Huge)",         "KeyFirst (KeyFirst)", "Nul (Nul)",
      "Numbers (Numbers)", "Sparse (Sparse)",     "Twice (Twice)"};
  std::vector<std::string> tips;
  for (int i = 0; i < int(expected.size()) && !HasFailure(); ++i) tips.push_back(CellTip(frame, palette, i));
  EXPECT_EQ(tips, expected);
  const std::uint64_t readAfter = BytesRead(program.Pid());
  ASSERT_GT(readBefore, 0u);
  EXPECT_LT(readAfter - readBefore, 1u << 20) << "bytes read while the palette listed the folder";

  // The pictures across the middle of the cells: the placeholder for the
  // huge icon as for the good preset without one, the folder picture for
  // the two files that did not read.
  ASSERT_TRUE(RestOnTitle(frame, palette));
  const auto picture = [&](int index) {
    return PixelsOfRow(palette, CellLeft(index) + 8, CellTop(index) + kCellWidth / 2, kCellWidth - 16);
  };
  const auto largeRow = picture(1), randomRow = picture(2), goodRow = picture(4), hugeRow = picture(5);
  ASSERT_EQ(goodRow.size(), std::size_t(kCellWidth - 16));
  EXPECT_EQ(hugeRow, goodRow) << "the huge icon's cell shows the placeholder";
  EXPECT_EQ(randomRow, largeRow);
  EXPECT_NE(largeRow, goodRow) << "the folder picture is not the placeholder";
  ASSERT_TRUE(program.Running()) << program.State();

  // A double click on the Numbers cell loads it without a question: the
  // palette's read asks nothing.
  const int numbersCell = 8;
  const std::string loadTitle = "^Load Numbers\\.ibl$";
  const auto loadDialogShown = [&] { return !ShownWindowNamed(loadTitle).empty(); };
  std::vector<unsigned long> before = UntitledWindows(frame);
  ASSERT_TRUE(Eventually([&] {
    if (loadDialogShown() || !QuestionAddedSince(before, frame).empty()) return true;
    DoubleClickAt(palette, CellLeft(numbersCell) + kCellWidth / 2, CellTop(numbersCell) + kCellWidth / 2);
    ::usleep(300000);
    return false;
  })) << program.State();
  EXPECT_TRUE(QuestionAddedSince(before, frame).empty());
  std::string load = ShownWindowNamed(loadTitle);
  ASSERT_FALSE(load.empty()) << program.State();
  ASSERT_TRUE(SendKeysUntil(load, "Escape", [&] { return !loadDialogShown(); }));

  // Through Load Preset... it asks of the two values that cannot be read,
  // and of nothing else.
  const fs::path file = folder / "Numbers" / "Numbers.ibl";
  before = UntitledWindows(frame);
  OpenThroughLoadPreset(program, dialog, file);
  if (HasFatalFailure()) return;
  std::vector<std::string> said;
  AnswerQuestions(frame, before, "Return", loadDialogShown, &said);
  EXPECT_EQ(said, (std::vector<std::string>{"The value on line 12 of the preset does not fit its setting.",
                                            "The value on line 16 of the preset does not fit its setting."}));
  load = ShownWindowNamed(loadTitle);
  ASSERT_FALSE(load.empty()) << program.State();
  ASSERT_TRUE(SendKeysUntil(load, "Escape", [&] { return !loadDialogShown(); }));

  // All on the first, and the load takes the numbers as they are.
  before = UntitledWindows(frame);
  OpenThroughLoadPreset(program, dialog, file);
  if (HasFatalFailure()) return;
  std::string question;
  ASSERT_TRUE(Eventually([&] { return !(question = QuestionAddedSince(before, frame)).empty(); })) << program.State();
  ASSERT_TRUE(AnswerAll(question));
  ASSERT_TRUE(Eventually([&] { return !(load = ShownWindowNamed(loadTitle)).empty(); })) << program.State();
  ASSERT_TRUE(SendKeysUntil(load, "Return", [&] { return !loadDialogShown(); }));
  const fs::path project = program.Home() / "numbers.prj";
  ASSERT_TRUE(SaveLoadedPreset(program, frame, project));

  // The background on its own map code (4, projection 1) whatever its
  // "TW_ID" and "BGheight"; the environment map on code 999, projection 3.
  const struct {
    int kind;
    std::vector<std::tuple<int, int, std::string>> maps;
  } owners[] = {{1, {{21, 1, "bg.png"}}}, {13, {{18, 3, "env.png"}}}};
  for (const auto& owner : owners) {
    std::vector<saved_project::SavedMap> maps;
    std::string why;
    ASSERT_TRUE(saved_project::MapsOf(project, owner.kind, &maps, &why)) << why;
    std::vector<std::tuple<int, int, std::string>> found;
    for (const auto& map : maps) found.emplace_back(map.mapType, map.projection, map.file);
    EXPECT_EQ(found, owner.maps) << "element kind " << owner.kind;
  }
  const auto lights = LightsByName(project);
  EXPECT_EQ(lights.count("Sun"), 1u);
  ASSERT_EQ(lights.count("Fill"), 1u);
  EXPECT_DOUBLE_EQ(lights.at("Fill").intensity, 1) << "1e999 is not read: the light keeps the default";

  for (const auto& [file, sum] : sums) EXPECT_EQ(CommandOutput("md5sum '" + file + "'"), sum) << file;
  EXPECT_EQ(fs::file_size(sparse), 4ull << 30);
  EXPECT_EQ(fs::last_write_time(sparse), sparseTime);
  EXPECT_TRUE(program.Running()) << program.State();
}

// Presets the disk changes under the palette and the load dialog, and
// names with blanks, quotes and bytes that are no UTF-8: a preset whose
// folder went loads what the palette read; a preset rewritten while its
// load dialog is open loads what the dialog showed; an icon that is a
// folder leaves the placeholder; the program goes on.
TEST(EnvironmentOnDisplay, PresetsTheDiskChangesUnderThePaletteLoadWhatItShowed) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  const std::string odd = "Dusk \"blue\" \xe9t\xe9";
  const std::string dusk = "[Header]\r\nName = \"Dusk\"\r\nICOfile = \"icon.png\"\r\n"
                           "[Light1]\r\nLIGHTname = \"Rim\"\r\nLIGHTu = 0.5\r\nLIGHTv = 0.3\r\n";
  const std::string gone = "[Header]\r\nName = \"Gone\"\r\n[Light1]\r\nLIGHTname = \"Lost\"\r\nLIGHTu = 0.5\r\n";
  ProgramProcess program({}, {{kPresets + odd + "/" + odd + ".ibl", dusk}, {kPresets + "Gone/Gone.ibl", gone}});
  ASSERT_TRUE(program.Started());
  const fs::path folder = program.Home() / kPresets;
  fs::create_directories(folder / odd / "icon.png");
  std::string frame;
  const std::string dialog = EnvironmentDialogOfNewProject(program, "odd.prj", frame);
  if (HasFailure()) return;
  const std::string palette = ShowPresetFolder(program, dialog);
  ASSERT_FALSE(palette.empty());
  ASSERT_TRUE(ArrangeField(palette, dialog));
  const std::string duskTip = CellTip(frame, palette, 1);
  EXPECT_EQ(duskTip.rfind("Dusk \"blue\" ", 0), 0u) << duskTip;
  EXPECT_EQ(duskTip.substr(duskTip.size() - 7), " (Dusk)") << duskTip;
  EXPECT_EQ(CellTip(frame, palette, 2), "Gone (Gone)");
  ASSERT_TRUE(RestOnTitle(frame, palette));
  const auto picture = [&](int index) {
    return PixelsOfRow(palette, CellLeft(index) + 8, CellTop(index) + kCellWidth / 2, kCellWidth - 16);
  };
  EXPECT_EQ(picture(1), picture(2)) << "the icon that is a folder leaves the placeholder";

  // Double clicks on a cell until the load dialog of that title shows; its window.
  const auto openCell = [&](int index, const std::string& title) {
    std::string load;
    EXPECT_TRUE(Eventually([&] {
      if (!(load = ShownWindowNamed(title)).empty()) return true;
      DoubleClickAt(palette, CellLeft(index) + kCellWidth / 2, CellTop(index) + kCellWidth / 2);
      ::usleep(300000);
      return false;
    })) << program.State();
    return load;
  };
  const fs::path project = program.Home() / "odd.prj";

  // The folder went: the preset the palette read still loads.
  fs::remove_all(folder / "Gone");
  std::string load = openCell(2, "^Load Gone\\.ibl$");
  ASSERT_FALSE(load.empty());
  ASSERT_TRUE(SendKeysUntil(load, "Return", [&] { return ShownWindowNamed("^Load Gone\\.ibl$").empty(); }));
  ASSERT_TRUE(SaveLoadedPreset(program, frame, project));
  EXPECT_EQ(LightsByName(project).count("Lost"), 1u);

  // Rewritten to bytes that read as nothing, with a cut companion beside
  // it, while the dialog is open: the dialog's preset loads.
  load = openCell(1, "^Load Dusk \"blue\" ");
  ASSERT_FALSE(load.empty());
  const fs::path text = folder / odd / (odd + ".ibl");
  std::ofstream(text, std::ios::binary | std::ios::trunc) << std::string(300, '\x01');
  std::ofstream(folder / odd / (odd + ".twl"), std::ios::binary) << std::string("FORM\0\0\1\0TWBLtown", 16);
  ASSERT_TRUE(SendKeysUntil(load, "Return", [&] { return ShownWindowNamed("^Load Dusk \"blue\" ").empty(); }));
  ASSERT_TRUE(SaveLoadedPreset(program, frame, project));
  const auto lights = LightsByName(project);
  ASSERT_EQ(lights.count("Rim"), 1u);
  const Atlas::Vector3 d = UVToDirection(0.5, 0.3);
  EXPECT_NEAR(lights.at("Rim").direction[0], d.x, 1e-6);
  EXPECT_NEAR(lights.at("Rim").direction[1], d.y, 1e-6);
  EXPECT_NEAR(lights.at("Rim").direction[2], d.z, 1e-6);
  EXPECT_TRUE(program.Running()) << program.State();
}

// Save Preset... into a folder the user may not write: the save says so
// and leaves neither the preset's folder nor a half-written one behind, and
// the program goes on.
TEST(EnvironmentOnDisplay, ASavePresetThatCannotWriteSaysSoAndLeavesNothing) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program({}, {{kPresets + "keep.txt", "kept"}});
  ASSERT_TRUE(program.Started());
  std::string frame;
  const std::string dialog = EnvironmentDialogOfNewProject(program, "ro.prj", frame);
  if (HasFailure()) return;
  const fs::path presets = program.Home() / kPresets;
  fs::permissions(presets, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  std::string folderDialog;
  ASSERT_TRUE(Eventually([&] {
    folderDialog = ShownWindowNamed("^Specify a new folder to save IBL Preset files$");
    if (folderDialog.empty()) ClickAt(dialog, kSavePresetButton[0], kSavePresetButton[1]);
    return !folderDialog.empty();
  })) << program.State();
  ASSERT_TRUE(SendKeysUntil(folderDialog, "Return", [&] {
    return ShownWindowNamed("^Specify a new folder to save IBL Preset files$").empty();
  }));
  const std::vector<unsigned long> before = UntitledWindows(frame);
  const std::string saveDialog = program.Window("^Save IBL Preset ro$");
  ASSERT_FALSE(saveDialog.empty()) << program.State();
  ASSERT_TRUE(SendKeysUntil(saveDialog, "Return", [&] { return ShownWindowNamed("^Save IBL Preset ro$").empty(); }));
  EXPECT_EQ(AnswerQuestions(frame, before, "Return", [] { return false; }), 1) << "the write error";
  fs::permissions(presets, fs::perms::owner_all, fs::perm_options::replace);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(presets)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"keep.txt"});
  EXPECT_TRUE(program.Running()) << program.State();
}

// A folder cell whose folder went while the palette showed it: the double
// click says the folder is not there and the palette shows the folder
// above, read again, instead of an empty folder of that name.
TEST(EnvironmentOnDisplay, AFolderCellWhoseFolderWentSaysSoAndShowsTheFolderAbove) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program({}, {{kPresets + "Gone/notes.txt", "x"}, {kPresets + "Kept/notes.txt", "x"}});
  ASSERT_TRUE(program.Started());
  std::string frame;
  const std::string dialog = EnvironmentDialogOfNewProject(program, "gone.prj", frame);
  if (HasFailure()) return;
  const std::string palette = ShowPresetFolder(program, dialog);
  ASSERT_FALSE(palette.empty());
  ASSERT_TRUE(ArrangeField(palette, dialog));
  ASSERT_EQ(CellTip(frame, palette, 1), "Gone (Move Down)");
  fs::remove_all(program.Home() / kPresets / "Gone");

  const std::vector<unsigned long> before = UntitledWindows(frame);
  std::string alert;
  EXPECT_TRUE(Eventually([&] {
    if (!(alert = QuestionAddedSince(before, frame)).empty() || !ShownWindowNamed("^Gone$").empty()) return true;
    DoubleClickAt(palette, CellLeft(1) + kCellWidth / 2, CellTop(1) + kCellWidth / 2);
    ::usleep(300000);
    return false;
  })) << program.State();
  EXPECT_TRUE(ShownWindowNamed("^Gone$").empty()) << "the palette went into the folder that is not there";
  ASSERT_FALSE(alert.empty()) << "nothing said the folder went";
  const std::string said = DescriptionOf(alert);
  EXPECT_NE(said.find("\"Gone\""), std::string::npos) << said;
  ASSERT_TRUE(SendKeysUntil(alert, "Return", [&] { return !PlacedWindow(alert).viewable; }));
  EXPECT_FALSE(ShownWindowNamed("^TW IBL Presets$").empty());
  EXPECT_EQ(CellTip(frame, palette, 1), "Kept (Move Down)") << "the folder above, read again";
  EXPECT_TRUE(program.Running()) << program.State();
}

}  // namespace

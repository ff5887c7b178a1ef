// The animation program on the test display: its main frame appears under
// the program's title and the window manager's close ends it with status 0.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "animator/program/tests/x11/program_process.h"
#include "framework/tests/x11/window_manager_messages.h"

namespace {

using namespace program_test;

const std::string kOpenDialog = "^Open a project or scene:$";

// Control+Q, then the program ends by itself with status 0.
bool QuitEndsWithStatusZero(ProgramProcess& program, const std::string& window) {
  if (!SendKeys(window, "ctrl+q")) return false;
  const int status = program.WaitForEnd();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ProgramOnDisplay, TheMainFrameCarriesTheTitleAndItsCloseQuits) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << "main frame: " << program.State();
  ASSERT_TRUE(SendDeleteWindow(TestDisplay(), std::stoul(window)));
  const int status = program.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(fs::is_directory(program.Home() / ".local/share/Radeda/TW Sockets"));
}

// The menu strip, made during start-up, is part of the main frame: with
// nothing to say the program shows no untitled window, so a list of them
// taken before the strip came stays true after.
TEST(ProgramOnDisplay, AStartedProgramWithNothingToSayShowsNoUntitledWindow) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << "main frame: " << program.State();
  // The first start's last step writes the preferences, after the menus.
  const fs::path preferences = program.Home() / ".config/Orvane_Animator/Preferences/Animator Preferences 6.prf";
  ASSERT_TRUE(Eventually([&] { return fs::exists(preferences); }));
  EXPECT_EQ(UntitledWindows(window), std::vector<unsigned long>{});
  EXPECT_TRUE(QuitEndsWithStatusZero(program, window));
}

TEST(ProgramOnDisplay, WithNoProjectSaveWritesNothingAndQuitEndsTheProgram) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << "main frame: " << program.State();
  ASSERT_TRUE(SendKeys(window, "ctrl+s"));
  EXPECT_TRUE(QuitEndsWithStatusZero(program, window));
  for (const auto& entry : fs::recursive_directory_iterator(program.Home()))
    EXPECT_NE(entry.path().extension(), ".prj") << entry.path();
}

}  // namespace

namespace {


// The bytes of a project New wrote in a program of its own; empty when that failed.

std::string ProjectMadeByNew() {
  ProgramProcess program;
  std::string window;
  StartNewProject(program, "first.prj", window);
  const fs::path file = program.Home() / "first.prj";
  if (::testing::Test::HasFatalFailure()) return {};
  if (!Eventually([&] { return fs::exists(file); })) {
    ADD_FAILURE() << "New wrote no project: " << program.State();
    return {};
  }
  SendKeys(window, "ctrl+q");
  if (program.WaitForEnd() == -1) {
    ADD_FAILURE() << "Quit after New did not end the program";
    return {};
  }
  return FileBytes(file);
}

// The untitled windows (alerts and questions) there now that were not in `before`.
std::vector<unsigned long> UntitledSince(const std::string& window, const std::vector<unsigned long>& before) {
  std::vector<unsigned long> added;
  for (unsigned long w : UntitledWindows(window))
    if (std::find(before.begin(), before.end(), w) == before.end()) added.push_back(w);
  return added;
}

// Saves until the file is written: the program opens a project handed to it
// a moment after its window appears, and saves before that write nothing.
// Save goes again only after two seconds without a write (a key sent while
// an alert goes may be lost), so that few extra saves queue up behind the
// one that writes.  Alerts that came since `answered`, an extra save's
// failure, are answered with Return.
bool SavedOnceOpen(const std::string& window, const fs::path& file,
                   const std::vector<unsigned long>* answered = nullptr) {
  const FileStamp before = Stamp(file);
  return SendKeysUntil(window, "ctrl+s", [&] {
    if (answered)
      for (unsigned long w : UntitledSince(window, *answered)) SendKeys(std::to_string(w), "Return");
    return Rewritten(file, before);
  });
}

// The untitled windows that came after `before`; empty when none came.
std::vector<unsigned long> NewUntitled(const std::string& window, const std::vector<unsigned long>& before) {
  std::vector<unsigned long> added;
  Eventually([&] { return !(added = UntitledSince(window, before)).empty(); });
  return added;
}

// The untitled windows that came after `before` once `keys` were sent, again
// until one comes.
std::vector<unsigned long> NewUntitledAfterKeys(const std::string& window, const std::vector<unsigned long>& before,
                                                const std::string& keys) {
  std::vector<unsigned long> added;
  SendKeysUntil(window, keys, [&] { return !(added = UntitledSince(window, before)).empty(); });
  return added;
}

// Answers the windows that came after `before` (an alert or a question)
// with `key` (Return: OK, Escape: Cancel), again while they stay, for a key
// sent before the dialog took it is lost; true once they are all gone.
bool Answer(const std::string& window, const std::vector<unsigned long>& before, const std::string& key) {
  int polls = 0;
  return Eventually([&] {
    const std::vector<unsigned long> added = UntitledSince(window, before);
    if (added.empty()) return true;
    if (polls++ % 10 == 0)
      for (unsigned long w : added) SendKeys(std::to_string(w), key);
    return false;
  });
}

// Chooses a file through Control+O: a click on its row of the open dialog's
// list (folders first, then files, by name) and Return, again until the
// dialog has gone (a click before the list is filled chooses nothing).
void OpenThroughDialog(ProgramProcess& program, const std::string& window, int row) {
  ASSERT_TRUE(SendKeys(window, "ctrl+o"));
  const std::string dialog = program.Window(kOpenDialog);
  ASSERT_FALSE(dialog.empty()) << "no open dialog";
  int polls = 0;
  ASSERT_TRUE(Eventually([&] {
    if (FirstWindowNamed(TestDisplay(), kOpenDialog).empty()) return true;
    if (polls++ % 10 == 0) {
      ClickAt(dialog, 57, 75 + 18 * (row - 1));
      SendKeys(dialog, "Return");
    }
    return false;
  })) << "the open dialog stayed";
}

// The names of the plain files in a folder.
std::vector<std::string> PlainFiles(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Sets the program's file-size limit, as a disk that fills up would stop its
// writes; the previous limit goes into `previous`.
bool LimitFileSize(ProgramProcess& program, rlim_t bytes, rlimit& previous) {
  if (::prlimit(program.Pid(), RLIMIT_FSIZE, nullptr, &previous) != 0) return false;
  rlimit limit = previous;
  limit.rlim_cur = bytes;
  return ::prlimit(program.Pid(), RLIMIT_FSIZE, &limit, nullptr) == 0;
}


// New makes the default scene (a world, a light and a camera) and writes it
// to the named file at once.
TEST(ProgramOnDisplay, NewWritesTheNamedProjectSaveRewritesItAndQuitEndsWithoutAsking) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string window;
  StartNewProject(program, "first.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  const fs::path file = program.Home() / "first.prj";
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(file); })) << program.State();
  const FileStamp before = Stamp(file);
  const std::string bytes = FileBytes(file);
  ASSERT_GE(bytes.size(), 10u);
  // 'vrsn', its size 2 and the version 4500 (0x1194).
  EXPECT_EQ(bytes.substr(0, 10), std::string("vrsn\0\0\0\x02\x11\x94", 10));
  std::vector<std::string> ids;
  for (const TopChunk& chunk : TopChunks(bytes)) ids.push_back(chunk.id);
  for (const char* wanted : {"caml", "litl", "wrll"})
    EXPECT_NE(std::find(ids.begin(), ids.end(), wanted), ids.end()) << wanted;

  ASSERT_TRUE(SendKeys(window, "ctrl+s"));
  EXPECT_TRUE(Eventually([&] { return Rewritten(file, before); }));
  EXPECT_TRUE(QuitEndsWithStatusZero(program, window));
}

// A new project shows the four view windows, titled with its name, in the
// quarters of the main frame: kind 1 top left, 4 top right, 3 bottom left,
// 2 bottom right.  Placing them is no edit: quit asks nothing.
TEST(ProgramOnDisplay, NewShowsTheFourViewWindowsInTheirQuartersAndQuitAsksNothing) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string window;
  StartNewProject(program, "views.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(Eventually([&] { return fs::exists(program.Home() / "views.prj"); }));
  Placed top, camera, side, front;
  ASSERT_TRUE(Eventually([&] {
    top = PlacedWindow(program.Window("^Top \\(views.prj\\)$"));
    // The camera window is titled with the camera it looks through.
    camera = PlacedWindow(program.Window("^Camera 1 \\(views.prj\\)$"));
    side = PlacedWindow(program.Window("^Side \\(views.prj\\)$"));
    front = PlacedWindow(program.Window("^Front \\(views.prj\\)$"));
    return top.viewable && camera.viewable && side.viewable && front.viewable;
  }));
  EXPECT_EQ(top.x, side.x);
  EXPECT_EQ(camera.x, front.x);
  EXPECT_EQ(top.y, camera.y);
  EXPECT_EQ(side.y, front.y);
  EXPECT_GE(camera.x, top.x + top.width - 1) << "kind 4 right of kind 1";
  EXPECT_GE(side.y, top.y + top.height) << "kind 3 below kind 1";
  EXPECT_GT(top.width, 300) << "a quarter of the frame, not the made size";
  EXPECT_TRUE(QuitEndsWithStatusZero(program, window)) << program.State();
}

// The default scene New writes reads back whole: opened from the command
// line and saved, the file gets a new time and the same bytes.
TEST(ProgramOnDisplay, AProjectMadeByNewOpensFromTheCommandLineAndSavesToTheSameBytes) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  const std::string made = ProjectMadeByNew();
  ASSERT_GT(made.size(), 10u);
  ProgramProcess program({"scene.prj"}, {{"scene.prj", made}});
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << "main frame: " << program.State();
  const fs::path file = program.Home() / "scene.prj";
  // Opening takes a moment; saves before it are refused and write nothing.
  const FileStamp before = Stamp(file);
  ASSERT_TRUE(Eventually([&] {
    SendKeys(window, "ctrl+s");
    return Rewritten(file, before);
  }));
  EXPECT_EQ(FileBytes(file), made);
  EXPECT_TRUE(QuitEndsWithStatusZero(program, window));
}

}  // namespace

namespace {

// A project cut inside its camera list: the version, then a 'caml' FORM whose
// stated size runs past the end of the file.
const std::string kCutProject = std::string("vrsn\0\0\0\x02\x04\xAA", 10) +
                                std::string("FORM\0\0\0\x40" "camlCAMR\0\0\0\x30" "abc", 23);

TEST(ProgramOnDisplay, AProjectCutShortOnTheCommandLineOrThroughOpenIsAlertedOpensNothingAndKeepsItsBytes) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program({"cut.prj"}, {{"cut.prj", kCutProject}});
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << "main frame: " << program.State();
  // The read error comes as an alert over the main frame; Return dismisses it.
  std::vector<unsigned long> withAlert;
  ASSERT_TRUE(Eventually([&] { return !(withAlert = UntitledWindows(window)).empty(); }));
  for (unsigned long alert : withAlert) ASSERT_TRUE(SendKeys(std::to_string(alert), "Return"));
  EXPECT_TRUE(Eventually([&] { return UntitledWindows(window).size() < withAlert.size(); }));
  const FileStamp stamp = Stamp(program.Home() / "cut.prj");
  ASSERT_TRUE(SendKeys(window, "ctrl+s"));

  // Chosen through Open, the same file is alerted again.
  const std::vector<unsigned long> before = UntitledWindows(window);
  OpenThroughDialog(program, window, 2);  // after "run/"
  const std::vector<unsigned long> alert = NewUntitled(window, before);
  ASSERT_FALSE(alert.empty()) << "no read-error alert";
  ASSERT_TRUE(Answer(window, before, "Return"));
  // No project is open: Save writes nothing, and Quit does not ask.
  ASSERT_TRUE(SendKeys(window, "ctrl+s"));
  EXPECT_TRUE(QuitEndsWithStatusZero(program, window));
  EXPECT_FALSE(Rewritten(program.Home() / "cut.prj", stamp));
  EXPECT_EQ(FileBytes(program.Home() / "cut.prj"), kCutProject);
  for (const auto& entry : fs::directory_iterator(program.Home()))
    if (entry.path().extension() == ".prj") {
      EXPECT_EQ(entry.path().filename(), "cut.prj");
    }
}

// A name typed into the open dialog is the file opened: a damaged one is
// alerted and nothing opens.
TEST(ProgramOnDisplay, ANameTypedIntoTheOpenDialogIsTheFileOpened) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program({}, {{"cut.prj", kCutProject}});
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << "main frame: " << program.State();
  ASSERT_TRUE(SendKeys(window, "ctrl+o"));
  const std::string dialog = program.Window(kOpenDialog);
  const std::vector<unsigned long> before = UntitledWindows(window);
  NewProjectNamed(dialog, "cut.prj");
  EXPECT_FALSE(NewUntitled(window, before).empty()) << "the typed name opened nothing";
  ASSERT_TRUE(Answer(window, before, "Return"));
  EXPECT_TRUE(QuitEndsWithStatusZero(program, window));
  EXPECT_EQ(FileBytes(program.Home() / "cut.prj"), kCutProject);
}

// A save cut short by the disk filling up (the file-size limit lowered while
// the program runs): the program goes on, shows the failure, keeps the old
// file whole and leaves no temporary file; the project stays open, and a
// later Save writes it.
TEST(ProgramOnDisplay, ASaveOntoAFullDiskIsAlertedKeepsTheOldFileAndSavesOnceThereIsRoom) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  const std::string made = ProjectMadeByNew();
  ASSERT_GT(made.size(), 10u);
  ProgramProcess program({"scene.prj"}, {{"scene.prj", made}});
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << "main frame: " << program.State();
  const fs::path file = program.Home() / "scene.prj";
  ASSERT_TRUE(SavedOnceOpen(window, file));
  const std::vector<std::string> files = PlainFiles(program.Home());

  rlimit previous{};
  ASSERT_TRUE(LimitFileSize(program, 16, previous));
  const std::vector<unsigned long> before = UntitledWindows(window);
  const std::vector<unsigned long> alert = NewUntitledAfterKeys(window, before, "ctrl+s");
  ASSERT_TRUE(program.Running()) << "the program ended at the failed write";
  ASSERT_FALSE(alert.empty()) << "the failed save was not shown";
  ASSERT_TRUE(Answer(window, before, "Return"));
  EXPECT_EQ(FileBytes(file), made);
  EXPECT_EQ(PlainFiles(program.Home()), files);

  ASSERT_EQ(::prlimit(program.Pid(), RLIMIT_FSIZE, &previous, nullptr), 0);
  // (A key sent while the alert goes may be lost: Save is sent until it writes.)
  EXPECT_TRUE(SavedOnceOpen(window, file, &before)) << "the project did not stay open: " << program.State();
  EXPECT_EQ(FileBytes(file), made);
  EXPECT_TRUE(QuitEndsWithStatusZero(program, window));
}

// Saving into a folder made read-only is shown and keeps the file; the
// project stays open and saves once the folder is writable again.
TEST(ProgramOnDisplay, ASaveIntoAReadOnlyFolderIsAlertedKeepsTheFileAndSavesOnceItIsWritable) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  const std::string made = ProjectMadeByNew();
  ASSERT_GT(made.size(), 10u);
  ProgramProcess program({"work/scene.prj"}, {{"work/scene.prj", made}});
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << "main frame: " << program.State();
  const fs::path folder = program.Home() / "work";
  const fs::path file = folder / "scene.prj";
  ASSERT_TRUE(SavedOnceOpen(window, file));

  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  const std::vector<unsigned long> before = UntitledWindows(window);
  const std::vector<unsigned long> alert = NewUntitledAfterKeys(window, before, "ctrl+s");
  ASSERT_FALSE(alert.empty()) << "the failed save was not shown";
  ASSERT_TRUE(Answer(window, before, "Return"));
  EXPECT_EQ(FileBytes(file), made);
  EXPECT_EQ(PlainFiles(folder), std::vector<std::string>{"scene.prj"});

  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  // (A key sent while the alert goes may be lost: Save is sent until it writes.)
  EXPECT_TRUE(SavedOnceOpen(window, file, &before)) << "the project did not stay open: " << program.State();
  EXPECT_EQ(FileBytes(file), made);
  EXPECT_TRUE(QuitEndsWithStatusZero(program, window));
}

}  // namespace

namespace {

// The camera window resized again and again and the frames stepped, with
// each engine kind: every resize makes the window's engine and image frame
// anew, every step moves the rotoscope and the camera.  Quit then ends with
// status 0, which under the sanitizers means no error and no leak was
// reported.
TEST(ProgramOnDisplay, ResizingTheCameraWindowAndSteppingFramesEndsWithStatusZero) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  const std::string first = FirstStartPreferences();
  ASSERT_FALSE(first.empty());
  for (const int engineKind : {1, 2}) {
    SCOPED_TRACE(engineKind);
    const std::string preferences = WithViewDisplay(first, 8, engineKind);
    ASSERT_FALSE(preferences.empty());
    ProgramProcess program({}, {{kPreferencesFile, preferences}});
    std::string window;
    StartNewProject(program, "steps.prj", window);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(Eventually([&] { return fs::exists(program.Home() / "steps.prj"); })) << program.State();
    const std::string camera = program.Window("^Camera 1 \\(steps.prj\\)$");
    ASSERT_FALSE(camera.empty()) << program.State();
    // A user resizes a view by its grow box: the program lays its own windows
    // out, so a size set on the display from outside never reaches it.
    for (int i = 0; i < 20; ++i) {
      const int width = 260 + (i % 2) * 200 + 2 * i, height = 180 + (i % 2) * 150 + i;
      ASSERT_TRUE(ResizeByGrowBox(camera, width, height)) << width << " x " << height << ": " << program.State();
    }
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(SendKeys(window, "ctrl+Right")) << program.State();
    ASSERT_TRUE(program.Running()) << program.State();
    // The new layout and time are changes to the project: saved, Quit asks nothing.
    ASSERT_TRUE(SavedOnceOpen(window, program.Home() / "steps.prj")) << program.State();
    EXPECT_TRUE(QuitEndsWithStatusZero(program, window)) << program.State();
  }
}

// The window's picture as `import` takes it: its width and height, or 0 0.
std::pair<int, int> CaptureSize(const std::string& window, const fs::path& folder) {
  const fs::path png = folder / "capture.png";
  const std::string take = "DISPLAY=" + std::string(TestDisplay()) + " import -window " + window + " " +
                           png.string() + " 2>/dev/null";
  if (std::system(take.c_str()) != 0) return {0, 0};
  std::istringstream size(CommandOutput("identify -format '%w %h' " + png.string() + " 2>/dev/null"));
  std::pair<int, int> wh{0, 0};
  size >> wh.first >> wh.second;
  return wh;
}

// The camera window dragged by its grow box through 20 sizes: each drag gives the window its new size, the window's
// picture has that size, no alert shows, and the program saves and quits
// cleanly (in the sanitizer build a report would end it with another
// status).
TEST(ProgramOnDisplay, TheCameraWindowDraggedThroughTwentySizesTakesEachAndQuitsCleanly) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string window;
  StartNewProject(program, "drag.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  std::string camera;
  Placed at;
  ASSERT_TRUE(Eventually([&] {
    camera = program.Window("^Camera 1 \\(drag.prj\\)$");
    at = PlacedWindow(camera);
    return !camera.empty() && at.viewable;
  })) << program.State();
  const std::vector<unsigned long> before = UntitledWindows(window);
  for (int i = 0; i < 20; ++i) {
    // Smaller first, then by turns larger and smaller, never past the first
    // size: the grow box stays inside the main frame, where the pointer can
    // reach it.
    const int sign = i % 2 ? 1 : -1;
    const int dh = i == 0 ? -100 : sign * (10 + i), dv = i == 0 ? -80 : sign * (8 + i);
    const Placed from = at;
    const bool resized = ResizeByGrowBox(camera, from.width + dh, from.height + dv);
    at = PlacedWindow(camera);
    ASSERT_TRUE(resized) << "size " << i << ": " << from.width << " x " << from.height << " by " << dh << ", " << dv
                         << " gave " << at.width << " x " << at.height << "; " << program.State();
    EXPECT_EQ(CaptureSize(camera, program.Home()), std::make_pair(at.width, at.height)) << "size " << i;
  }
  // The camera window's drawing child is made again at each size; an alert
  // would come as a window of the main frame's.
  std::vector<unsigned long> alerts = UntitledSince(window, before);
  const std::string children = CommandOutput("DISPLAY=" + std::string(TestDisplay()) + " xwininfo -children -id " +
                                             camera + " 2>/dev/null");
  std::erase_if(alerts, [&](unsigned long w) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx ", w);
    return children.find(hex) != std::string::npos;
  });
  EXPECT_EQ(alerts, std::vector<unsigned long>{}) << "no alert";
  // Resizing is an edit: Quit asks whether to save, and Return saves.
  const std::vector<unsigned long> asked = UntitledWindows(window);
  ASSERT_FALSE(NewUntitledAfterKeys(window, asked, "ctrl+q").empty()) << program.State();
  const FileStamp saved = Stamp(program.Home() / "drag.prj");
  EXPECT_TRUE(Answer(window, asked, "Return"));
  const int status = program.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(Rewritten(program.Home() / "drag.prj", saved));
}

}  // namespace

// The number of colours in the middle of a window as the server shows it
// (import -window), 0 when it cannot be read.
int ColoursInTheMiddle(const std::string& window) {
  const Placed p = PlacedWindow(window);
  if (!p.viewable || p.width < 200 || p.height < 200) return 0;
  const std::string crop = "200x150+" + std::to_string(p.width / 2 - 100) + "+" + std::to_string(p.height / 2 - 75);
  const std::string command = "DISPLAY=" + std::string(TestDisplay()) + " import -window " + window + " -crop " +
                              crop + " -format %k info: 2>/dev/null";
  return std::atoi(CommandOutput(command).c_str());
}

// The 3-D windows of a new project draw its scene: the top view shows the
// light's and camera's icons over its background, not a bare window.
TEST(ProgramOnDisplay, TheViewWindowsOfANewProjectShowItsScene) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string window;
  StartNewProject(program, "shown.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  std::string top;
  ASSERT_TRUE(Eventually([&] { return PlacedWindow(top = program.Window("^Top \\(shown.prj\\)$")).viewable; }));
  EXPECT_TRUE(Eventually([&] { return ColoursInTheMiddle(top) > 1; })) << "a bare window: " << ColoursInTheMiddle(top);
}

// The user's plug-in folder holds the kit's flare and model plug-ins, a
// damaged plug-in and a link to one that is gone: the program starts, lists
// what it can, makes a project and ends with status zero, everything it
// made released (the sanitizer build's leak check sees the end).
TEST(ProgramOnDisplay, APlugInFolderWithDamagedAndMissingPlugInsStartsMakesAProjectAndQuitsCleanly) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  const std::string sockets = ".local/share/Radeda/TW Sockets/";
  const fs::path kit(PLUGIN_MODULE_DIR);
  const fs::path home = fs::temp_directory_path() / ("px" + std::to_string(::getpid()));
  fs::create_directories(home / sockets);
  fs::create_symlink(home / sockets / "gone.so", home / sockets / "gone.plm");
  ProgramProcess program({}, {{sockets + "flare.plf", FileBytes(kit / "flare.plf")},
                              {sockets + "cube.plm", FileBytes(kit / "cube.plm")},
                              {sockets + "damaged.plf", "not a shared object"}});
  std::string window;
  StartNewProject(program, "plugins.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  std::string top;
  EXPECT_TRUE(Eventually([&] { return PlacedWindow(top = program.Window("^Top \\(plugins.prj\\)$")).viewable; }));
  EXPECT_TRUE(QuitEndsWithStatusZero(program, window)) << program.State();
}

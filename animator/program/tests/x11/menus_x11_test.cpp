// The Render, Edit, Select and Element menus as a user reaches them on the
// test display: the Render item's key renders the new project's frame
// through the renderer, Select All and Open Editors open the editors of the
// new project's elements, and the menus' items do nothing harmful without a
// project.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "animator/program/tests/x11/group_object_file.h"
#include "animator/program/tests/x11/program_process.h"
#include "animator/program/tests/x11/saved_project.h"
#include "animator/scene/element_kind.h"

namespace {

using namespace program_test;

bool QuitEndsWithStatusZero(ProgramProcess& program, const std::string& window) {
  if (!SendKeys(window, "ctrl+q")) return false;
  const int status = program.WaitForEnd();
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool HoldsBytes(const fs::path& file) {
  std::error_code error;
  return fs::file_size(file, error) > 0 && !error;
}

// A new project saved, then the Render key with `output` typed into the
// output dialog; `window` is the main frame.
void RenderNewProjectInto(ProgramProcess& program, const std::string& output, std::string& window) {
  StartNewProject(program, "render.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(program.Home() / "render.prj"); })) << program.State();
  std::string dialog;
  // Looked for at once, not waited for: the key is sent again only between
  // looks.
  ASSERT_TRUE(SendKeysUntil(window, "ctrl+r", [&] {
    return !program.Running() ||
           !(dialog = FirstWindowNamed(TestDisplay(), "^Save the rendered (image|frames) as:$")).empty();
  })) << program.State();
  ASSERT_FALSE(dialog.empty()) << program.State();
  NewProjectNamed(dialog, output);
}

TEST(MenusOnDisplay, TheRenderKeyWritesThePictureOfTheFrameNamedInTheOutputDialog) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  PlaceRenderer(program.Home());
  std::string window;
  RenderNewProjectInto(program, "frame", window);
  if (::testing::Test::HasFatalFailure()) return;
  // The renderer runs on its own; the picture comes once it has finished,
  // in a fresh start's output format, the suite's own image file.
  const fs::path picture = program.Home() / "frame.img";
  EXPECT_TRUE(Eventually([&] { return HoldsBytes(picture); }))
      << "no picture at " << picture << "; written: " << FilesNamed(program.Home(), "frame");
  EXPECT_TRUE(QuitEndsWithStatusZero(program, window));
}

// The real front end renders the job; an output folder it may not write
// into fails the render, and the front end holds its message box with the
// renderer's error (it also writes the text to its standard error, which it
// has from the program).
TEST(MenusOnDisplay, TheRenderKeyIntoAFolderThatCannotBeWrittenShowsTheRenderersError) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  const fs::path errors = fs::temp_directory_path() / ("radeda-errors-" + std::to_string(::getpid()));
  const int saved = ::dup(2);
  const int file = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  ::dup2(file, 2);
  ::close(file);
  ProgramProcess program;
  ::dup2(saved, 2);
  ::close(saved);
  const fs::path programs = program.Home() / kProgramsFolder;
  fs::create_directories(programs);
  fs::create_symlink(RADEDA_PATH, programs / "Radeda");
  // The program runs without the superuser's override: a read-only folder holds.
  const fs::path locked = program.Home() / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  std::string window;
  RenderNewProjectInto(program, "locked/frame", window);
  if (::testing::Test::HasFatalFailure()) return;
  const std::string expected = "Radeda Error: A system API function has returned an unexpected error number.  "
                               "Library: ANIO  Error ID: 9  Error number: 13  File: " +
                               (locked / "frame.img").string();
  std::string written;
  EXPECT_TRUE(Eventually([&] { return (written = FileBytes(errors)).find(expected) != std::string::npos; }))
      << written;
  // Shown, the message keeps the front end (and its window) until it is
  // answered; a front end that only wrote the text has quit at once.
  std::string frontEnd;
  ASSERT_TRUE(Eventually([&] { return !(frontEnd = FirstWindowNamed(TestDisplay(), "^Orvane Radeda$")).empty(); }));
  const std::string pid = CommandOutput("DISPLAY=" + std::string(TestDisplay()) + " xdotool getwindowpid " + frontEnd);
  ASSERT_FALSE(pid.empty());
  ::usleep(500000);
  EXPECT_FALSE(FirstWindowNamed(TestDisplay(), "^Orvane Radeda$").empty()) << "no message held the front end";
  EXPECT_FALSE(fs::exists(locked / "frame.img"));
  ::kill(std::stoi(pid), SIGTERM);
  fs::permissions(locked, fs::perms::owner_all);
  fs::remove(errors);
}

// Select > Select All (Control+A) then Element > Open Editors (Control+E):
// the new project's camera and light are selected and each opens its
// editor.
TEST(MenusOnDisplay, SelectAllThenOpenEditorsShowsTheCameraAndLightEditors) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string window;
  StartNewProject(program, "editors.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(program.Home() / "editors.prj"); })) << program.State();
  // The dialogs are made hidden at start-up: shown is what counts.
  const auto shown = [](const char* title) { return PlacedWindow(FirstWindowNamed(TestDisplay(), title)).viewable; };
  EXPECT_TRUE(SendKeysUntil(window, "ctrl+a ctrl+e", [&] {
    return !program.Running() || (shown("^Camera 1$") && shown("^Light 1$"));
  })) << program.State();
  EXPECT_TRUE(program.Running()) << program.State();
}

// Select All then Delete (Edit > Clear) with a view in front: the light
// goes, the only camera stays; Undo brings the light back.
TEST(MenusOnDisplay, ClearDeletesTheSelectedLightAndUndoBringsItBack) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string window;
  StartNewProject(program, "clear.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(program.Home() / "clear.prj"); })) << program.State();
  const auto shown = [](const char* title) { return PlacedWindow(FirstWindowNamed(TestDisplay(), title)).viewable; };
  // A click in the top view brings it to the front, as a user would.
  const std::string top = program.Window("^Top \\(clear.prj\\)$");
  ASSERT_FALSE(top.empty()) << program.State();
  ASSERT_TRUE(ClickAt(top, 200, 150));
  // Saved after the delete, the project names its light no more: a key lost
  // on a busy machine sends the three again instead of opening the editors
  // of a scene that still holds the light.
  const fs::path project = program.Home() / "clear.prj";
  ASSERT_TRUE(SendKeysUntil(top, "ctrl+a Delete ctrl+s", [&] {
    return !program.Running() ||
           (HoldsWholeChunks(project) && FileBytes(project).find("Light 1") == std::string::npos);
  })) << program.State();
  ASSERT_TRUE(SendKeysUntil(top, "ctrl+a ctrl+e", [&] { return !program.Running() || shown("^Camera 1$"); }))
      << program.State();
  EXPECT_FALSE(shown("^Light 1$")) << "the light was deleted";
  EXPECT_TRUE(SendKeysUntil(top, "ctrl+z ctrl+a ctrl+e", [&] { return !program.Running() || shown("^Light 1$"); }))
      << program.State();
  EXPECT_TRUE(program.Running()) << program.State();
}

// Animation > Convert to Form 2 and Convert to Form 1 chosen from the menu
// bar with every element selected: the saved project grows by the split
// position channels, shrinks when they are joined again, and split once
// more it is as long as the first time.  A lost click is made again: each
// choice changes nothing a second time.
TEST(MenusOnDisplay, ConvertFormsFromTheAnimationMenuSplitAndJoinThePositionChannels) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string window;
  StartNewProject(program, "forms.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  const fs::path project = program.Home() / "forms.prj";
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(project); })) << program.State();
  const std::string top = program.Window("^Top \\(forms.prj\\)$");
  ASSERT_FALSE(top.empty()) << program.State();
  ASSERT_TRUE(ClickAt(top, 200, 150));
  ASSERT_TRUE(SendKeys(top, "ctrl+a"));
  // The Animation menu on the main frame; its items 14 pixels apart, the
  // separators 5.
  constexpr int kAnimationMenu[] = {440, 10};
  constexpr int kToForm2[] = {470, 162};
  // Chosen once the drop-down shows (a late click on the item could choose
  // another), then saved again until the saved project is as `wanted` says.
  const auto chosenAndSaved = [&](int item, auto wanted) {
    const int at[] = {kToForm2[0], kToForm2[1] + 14 * (item - 13)};
    EXPECT_TRUE(ChooseFromMenuBar(program, window, kAnimationMenu, at)) << item << ": " << program.State();
    int round = 0;
    std::size_t size = 0;
    EXPECT_TRUE(Eventually([&] {
      if (round++ % 40 == 0) SendKeys(top, "ctrl+s");
      if (!program.Running()) return true;
      if (!HoldsWholeChunks(project)) return false;
      size = FileBytes(project).size();
      return wanted(size);
    })) << item << ": " << program.State();
    return size;
  };
  const std::size_t fresh = FileBytes(project).size();
  const std::size_t split = chosenAndSaved(13, [&](std::size_t size) { return size > fresh; });
  const std::size_t joined = chosenAndSaved(14, [&](std::size_t size) { return size < split; });
  EXPECT_GT(split, joined) << "channels 1030, 1040 and 1050 in place of 1010";
  EXPECT_EQ(chosenAndSaved(13, [&](std::size_t size) { return size > joined; }), split);
  EXPECT_TRUE(program.Running()) << program.State();
}

// Select > Select All, Edit > Copy, Clear and Paste chosen from the menu
// bar with the top view in front: Copy offers the selection on the system
// clipboard under the program's own target; after Clear, Paste brings the
// elements back, the imported square with the model file it follows, as
// the saved project shows.  Text another program put on the clipboard
// since is refused with an alert, pastes nothing and leaves the clipboard
// as it was.
TEST(MenusOnDisplay, CopiedElementsComeBackWithPasteThroughTheSystemClipboard) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program({"square.fac"}, {{"square.fac", group_file::SquareObjectFileBytes(100)}});
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << program.State();
  NewProjectNamed(program.Window(kSaveDialog), "paste.prj");
  if (::testing::Test::HasFatalFailure()) return;
  const fs::path project = program.Home() / "paste.prj";
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(project); })) << program.State();
  const std::string top = program.Window("^Top \\(paste.prj\\)$");
  ASSERT_TRUE(Eventually([&] { return PlacedWindow(top).viewable; })) << program.State();
  // Control+S until the project is written anew, then what it holds.
  const auto saved = [&] {
    const FileStamp before = Stamp(project);
    EXPECT_TRUE(SendKeysUntil(window, "ctrl+s", [&] { return !program.Running() || Rewritten(project, before); }))
        << program.State();
    saved_project::Contents contents;
    std::string why;
    EXPECT_TRUE(saved_project::ReadContents(project, &contents, &why)) << why;
    return contents;
  };
  // As New wrote it.
  saved_project::Contents start;
  std::string why;
  ASSERT_TRUE(saved_project::ReadContents(project, &start, &why)) << why;
  ASSERT_EQ(start.groupFiles, std::vector<std::string>{"square.fac"});
  ASSERT_EQ(start.kinds.at(kKindLight), 1);

  // The menus on the main frame; their items 14 pixels apart, separators 5.
  constexpr int kSelectMenu[] = {97, 10}, kSelectAll[] = {113, 89};
  constexpr int kEditMenu[] = {57, 10}, kCopy[] = {70, 61}, kPaste[] = {70, 75}, kClear[] = {70, 89};
  const auto choose = [&](const int title[2], const int item[2]) {
    return ChooseFromMenuBar(program, window, title, item);
  };
  // Reading gives up after a while.
  const std::string display = "DISPLAY=" + std::string(TestDisplay());
  const std::string xclip = display + " timeout 5 xclip -selection clipboard ";
  const std::string xclipIn = display + " xclip -selection clipboard ";
  const auto offered = [&] {
    return CommandOutput(xclip + "-o -t TARGETS 2>/dev/null").find("application/x-orvane-elements") != std::string::npos;
  };
  // The edit commands go to the view in front: a click off the elements
  // brings it there (and selects nothing).
  ASSERT_TRUE(ClickAt(top, 40, 80));
  ASSERT_TRUE(choose(kSelectMenu, kSelectAll)) << program.State();
  ASSERT_TRUE(choose(kEditMenu, kCopy)) << program.State();
  ASSERT_TRUE(Eventually([&] { return !program.Running() || offered(); })) << program.State();
  ASSERT_TRUE(choose(kEditMenu, kClear)) << program.State();
  const saved_project::Contents cleared = saved();
  EXPECT_TRUE(cleared.groupFiles.empty()) << "the square went";
  EXPECT_FALSE(cleared.kinds.count(kKindLight)) << "the light went";
  EXPECT_FALSE(cleared.kinds.count(kKindModelFile)) << "the model file left with no group went";

  ASSERT_TRUE(ClickAt(top, 40, 80));
  ASSERT_TRUE(choose(kEditMenu, kPaste)) << program.State();
  const saved_project::Contents pasted = saved();
  EXPECT_EQ(pasted.groupFiles, std::vector<std::string>{"square.fac"}) << "the group follows its model file again";
  EXPECT_EQ(pasted.kinds.count(kKindModelFile) ? pasted.kinds.at(kKindModelFile) : 0, 1);
  EXPECT_EQ(pasted.kinds.count(kKindLight) ? pasted.kinds.at(kKindLight) : 0, 1);

  // Text another program put on the clipboard since: the paste reads it as
  // outside input, finds no elements in it and says so in an alert, which
  // the user closes.  xclip serves the paste's request and the read below,
  // then ends.
  ASSERT_EQ(std::system(("printf 'from another program' | " + xclipIn + "-loops 2 2>/dev/null").c_str()), 0);
  const std::vector<unsigned long> shown = UntitledWindows(window);
  ASSERT_TRUE(choose(kEditMenu, kPaste)) << program.State();
  std::string alert;
  ASSERT_TRUE(Eventually([&] {
    for (unsigned long w : UntitledWindows(window))
      if (std::find(shown.begin(), shown.end(), w) == shown.end()) alert = std::to_string(w);
    return !program.Running() || !alert.empty();
  })) << program.State();
  EXPECT_TRUE(SendKeysUntil(alert, "Return", [&] { return !program.Running() || !PlacedWindow(alert).viewable; }))
      << program.State();
  EXPECT_EQ(CommandOutput(xclip + "-o -t UTF8_STRING 2>/dev/null"), "from another program");
  EXPECT_TRUE(program.Running()) << program.State();
  EXPECT_EQ(saved().groupFiles.size(), 1u) << "nothing more was pasted";
}

// Select > Find (Control+F) with a view in front: the name typed into the
// find question selects that element alone, so Open Editors shows only its
// editor.
TEST(MenusOnDisplay, FindSelectsTheElementOfTheTypedNameAlone) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string window;
  StartNewProject(program, "find.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(program.Home() / "find.prj"); })) << program.State();
  const auto shown = [](const char* title) { return PlacedWindow(FirstWindowNamed(TestDisplay(), title)).viewable; };
  const std::string top = program.Window("^Top \\(find.prj\\)$");
  ASSERT_FALSE(top.empty()) << program.State();
  ASSERT_TRUE(ClickAt(top, 200, 150));
  // Keys typed into a question that has only just come may be lost in part,
  // and the name left then finds nothing: while Open Editors shows no editor
  // Find is asked again, three times at most.
  bool found = false;
  for (int round = 0; round < 3 && !found && program.Running(); ++round) {
    // The question has no title: it is the untitled window that comes,
    // shown and taller than a menu strip.
    const std::vector<unsigned long> before = UntitledWindows(window);
    std::string question;
    ASSERT_TRUE(SendKeysUntil(top, "ctrl+f", [&] {
      for (unsigned long w : UntitledWindows(window)) {
        if (std::find(before.begin(), before.end(), w) != before.end()) continue;
        const Placed placed = PlacedWindow(std::to_string(w));
        if (placed.viewable && placed.height > 60) question = std::to_string(w);
      }
      return !program.Running() || !question.empty();
    })) << program.State();
    ASSERT_FALSE(question.empty()) << program.State();
    ASSERT_TRUE(TypeAndReturnWhile(question, "Light 1", 16, [&] { return PlacedWindow(question).viewable; }))
        << "the question stays";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int polls = 0; !(found = shown("^Light 1$")) && std::chrono::steady_clock::now() < deadline; ++polls) {
      if (polls % 40 == 0) SendKeys(top, "ctrl+e");
      ::usleep(50000);
    }
  }
  EXPECT_TRUE(found) << program.State();
  EXPECT_FALSE(shown("^Camera 1$")) << "only the element found is selected";
  EXPECT_TRUE(program.Running()) << program.State();
}

// Window > Close Window (Control+W) with the top view in front hides that
// view and only that one.
TEST(MenusOnDisplay, CloseWindowHidesTheViewInFront) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string window;
  StartNewProject(program, "close.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(program.Home() / "close.prj"); })) << program.State();
  const std::string top = program.Window("^Top \\(close.prj\\)$");
  const std::string side = program.Window("^Side \\(close.prj\\)$");
  ASSERT_FALSE(top.empty()) << program.State();
  ASSERT_FALSE(side.empty()) << program.State();
  ASSERT_TRUE(ClickAt(top, 200, 150));
  EXPECT_TRUE(SendKeysUntil(top, "ctrl+w", [&] { return !program.Running() || !PlacedWindow(top).viewable; }))
      << program.State();
  EXPECT_TRUE(PlacedWindow(side).viewable) << "only the front view";
  EXPECT_TRUE(program.Running()) << program.State();
}

TEST(MenusOnDisplay, WithoutAProjectTheRenderAndEditKeysDoNothingAndTheProgramQuitsCleanly) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  PlaceRenderer(program.Home());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << program.State();
  // Twice quickly, each.
  for (const char* keys : {"ctrl+r ctrl+r", "ctrl+c ctrl+c", "ctrl+x ctrl+v", "ctrl+z ctrl+z"})
    ASSERT_TRUE(SendKeys(window, keys)) << keys;
  // The quit comes after those keys: an output dialog or an alert they had
  // brought would hold it up.
  EXPECT_TRUE(QuitEndsWithStatusZero(program, window));
  EXPECT_FALSE(fs::exists(program.Home() / kProgramsFolder / "Radeda.ccn")) << "no job";
}

}  // namespace

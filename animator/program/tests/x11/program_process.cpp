/*
 * Runs the program under test as a child process in a scratch home folder and works it from
 * outside, through command line tools on the test display and through the files it writes.
 * ProgramProcess starts, watches, reaps and kills the child. The free functions find windows, send
 * keys and clicks, and read back window geometry, pixels and chunks of saved files. Input sent to
 * a busy program may be lost, so the larger helpers repeat it and poll for a visible result,
 * mostly with Eventually. Window ids travel between them as decimal strings, and an empty string
 * stands for no window.
 */
#include "animator/program/tests/x11/program_process.h"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

extern char** environ;

namespace program_test {

namespace {

// Starts the program with capabilities taken away (util-linux).
constexpr const char* kSetPriv = "/usr/bin/setpriv";

// Scratch folders by the number of processes using them.
std::map<fs::path, int>& Users() {
  // Programs started by one test process share one home path, so the folder may go only with the
  // last of them: with two alive the count is 2, and the first destructor, leaving 1, deletes
  // nothing.
  static std::map<fs::path, int> users;
  return users;
}

}  // namespace

// Gives what the command prints on its standard output, at most `limit` bytes. The exit status is
// dropped, and a command that cannot be started looks like one that printed nothing.
std::string CommandOutput(const std::string& command, std::size_t limit) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char chunk[4096];
  std::size_t n = 0;
  // Read to the end, so that the command never waits on a full pipe.
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
    if (out.size() < limit) out.append(chunk, n);
  ::pclose(pipe);
  // The last chunk may have carried the text past the limit, by up to a chunk's length, so the
  // excess is cut here.
  return out.substr(0, limit);
}

// `name` is a regular expression and stands between single quotes in a shell command, so it must
// not hold one itself. Hidden windows are found too; ShownWindowNamed leaves them out. Of several
// matches the first line is taken.
std::string FirstWindowNamed(const std::string& display, const std::string& name) {
  std::istringstream lines(CommandOutput("DISPLAY=" + display + " xdotool search --name '" + name + "' 2>/dev/null"));
  std::string id;
  std::getline(lines, id);
  while (!id.empty() && id.back() == ' ') id.pop_back();
  return id;
}

namespace {

// Caps Lock or Num Lock left on by an earlier test on the display would turn
// the typed names and shortcuts into others: every program starts with both
// off.
void UnlockKeyboard() {
  Display* display = XOpenDisplay(TestDisplay());
  if (!display) return;
  // Caps Lock has a fixed modifier bit, but the one for Num Lock depends on the keyboard map and
  // is asked for. The next call changes just these bits and sets them to 0, so other modifiers
  // keep their state.
  const unsigned locks = LockMask | XkbKeysymToModifiers(display, XK_Num_Lock);
  XkbLockModifiers(display, XkbUseCoreKbd, locks, 0);
  XSync(display, False);
  XCloseDisplay(display);
}

}  // namespace

// Writes `files`, whose paths are relative to the home folder, and starts the program there. It
// needs a test display, so tests check TestDisplay() and skip before they make one. A failed start
// does not throw; it shows in `started_`.
ProgramProcess::ProgramProcess(const std::vector<std::string>& arguments,
                               const std::vector<std::pair<std::string, std::string>>& files)
    : home_(fs::temp_directory_path() / ("px" + std::to_string(::getpid()))) {
  UnlockKeyboard();
  ++Users()[home_];
  for (const char* sub : {".config", ".local/share", ".cache", "run"}) fs::create_directories(home_ / sub);
  for (const auto& [path, bytes] : files) {
    fs::create_directories((home_ / path).parent_path());
    std::ofstream(home_ / path, std::ios::binary) << bytes;
  }
  // The runtime folder has to be accessible to its owner alone, so the permissions are replaced,
  // not added to.
  fs::permissions(home_ / "run", fs::perms::owner_all, fs::perm_options::replace);
  // This list is the child's whole environment. A variable of the test process reaches the program
  // only if it is copied in below, which keeps the user's own settings and folders out of the
  // tests.
  std::vector<std::string> env = {"HOME=" + home_.string(),
                                  "XDG_CONFIG_HOME=" + (home_ / ".config").string(),
                                  "XDG_DATA_HOME=" + (home_ / ".local/share").string(),
                                  "XDG_CACHE_HOME=" + (home_ / ".cache").string(),
                                  "XDG_RUNTIME_DIR=" + (home_ / "run").string(),
                                  std::string("DISPLAY=") + TestDisplay()};
  // The sanitizers' settings reach the program (the system libraries' own
  // leaks at exit are suppressed there).
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  // A test's choice of the null sound devices (SUITE_AUDIO=null) too.
  if (const char* audio = std::getenv("SUITE_AUDIO")) env.push_back(std::string("SUITE_AUDIO=") + audio);
  // The pointers lead into the strings of `env`, so nothing may be added to it from here on. The
  // closing null marks the end of the list, as it does for `argv` below.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = PROGRAM_PATH;
  std::vector<std::string> args{program};
  // The superuser passes over file permissions, so tests with read-only folders would mean
  // nothing. Without these two capabilities the permissions count. The arguments {P} become
  // {setpriv, the option, "--", P}, followed by the test's own; setpriv replaces itself with P, so
  // `pid_` is still the program's.
  if (::geteuid() == 0 && ::access(kSetPriv, X_OK) == 0) {
    program = kSetPriv;
    args.insert(args.begin(), {program, "--bounding-set=-dac_override,-dac_read_search", "--"});
  }
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child starts in its home folder, so an argument such as "scene.prj" names the file written
  // there above.
  posix_spawn_file_actions_addchdir_np(&actions, home_.c_str());
  // posix_spawn returns 0 on success and an error number otherwise.
  started_ = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
}

// The program is ended first, so that it no longer writes into the folder being deleted. Tests may
// have taken permissions away, and a folder's entries can be removed only with write access to it,
// so the owner's rights are added again. The walk enters a folder on its next step, after that
// folder's rights are back.
ProgramProcess::~ProgramProcess() {
  EndNow();
  if (--Users()[home_] == 0) {
    std::error_code ignored;
    fs::permissions(home_ / ".config", fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(home_, ignored))
      if (entry.is_directory(ignored)) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(home_, ignored);
  }
}

// `title` is a regular expression. The window may still be hidden, so callers that need it on
// screen also look at PlacedWindow. Empty when the program ended or the wait ran out.
std::string ProgramProcess::Window(const std::string& title) {
  std::string window;
  // A program that has ended shows no more windows: stop at once, so that
  // the test reports how it ended instead of waiting out the rounds.
  Eventually([&] { return !Running() || !(window = FirstWindowNamed(TestDisplay(), title)).empty(); });
  return window;
}

// Meant for the message of a failed check. The text after an assertion is evaluated only on
// failure, so the slow debugger call does not burden a passing test. Running() comes first because
// it also collects the status that the last lines decode.
std::string ProgramProcess::State() {
  if (!started_) return "not started";
  if (Running()) {
    // A program that stops answering: what it shows and where its threads wait.
    const std::string pid = std::to_string(pid_);
    const std::string display = "DISPLAY=" + std::string(TestDisplay() ? TestDisplay() : "");
    return "running; the display's windows (alerts have no name):\n" +
           CommandOutput(display + " xwininfo -root -tree 2>/dev/null | grep '^ *0x'", 8192) +
           "its threads:\n" +
           CommandOutput("timeout 60 gdb -p " + pid + " -batch -nx -ex 'thread apply 1 bt 40' -ex 'thread apply all bt 6' 2>/dev/null | grep -v '^\\[New LWP'",
                         24000);
  }
  if (WIFSIGNALED(status_)) return "ended by signal " + std::to_string(WTERMSIG(status_));
  return "ended with status " + std::to_string(WEXITSTATUS(status_));
}

// The result is a raw wait status, to be read with WIFEXITED and its relatives, or -1 if the
// program is still running when the wait runs out.
int ProgramProcess::WaitForEnd() {
  // The leak check at exit of a sanitizer build takes a while under load.
  return Eventually([&] { return !Running(); }) ? status_ : -1;
}

int ProgramProcess::EndNow() {
  if (!Running()) return status_;
  ::kill(pid_, SIGKILL);
  // Waits without a time limit, which SIGKILL allows since a program cannot catch it. A wait
  // interrupted by a signal is begun again.
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(pid_, &status, 0)) == -1 && errno == EINTR) {
  }
  // Not ours to wait for (reaped elsewhere): it is gone all the same.
  status_ = ended == pid_ ? status : SIGKILL;
  return status_;
}

// A child can be reaped only once, so the status is kept and a value other than -1 answers later
// calls without asking the system. While the child runs, waitpid gives 0 at once and this returns
// true.
bool ProgramProcess::Running() {
  if (!started_ || status_ != -1) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
  status_ = status;
  return false;
}

// `keys` is a list of xdotool key names parted by spaces, pressed in order, such as "End
// BackSpace". True means that xdotool succeeded, not that the program acted on the keys; callers
// look for the effect themselves.
bool SendKeys(const std::string& window, const std::string& keys) {
  const std::string command =
      "DISPLAY=" + std::string(TestDisplay()) + " xdotool key --window " + window + " " + keys + " 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

// Goes to the end of the field, deletes `erase` characters backwards, then types and confirms. The
// text stands between single quotes in a shell command and must not hold one. A step that fails
// stops the rest, so Return is not sent after a failed typing.
bool TypeAndReturn(const std::string& window, const std::string& text, int erase) {
  std::string keys = "End";
  for (int i = 0; i < erase; ++i) keys += " BackSpace";
  const std::string type = "DISPLAY=" + std::string(TestDisplay()) + " xdotool type --window " + window + " '" +
                           text + "' 2>/dev/null";
  return SendKeys(window, keys) && std::system(type.c_str()) == 0 && SendKeys(window, "Return");
}

// `h` and `v` count from the window's top left corner. The real pointer is moved, so a window
// lying over that spot gets the click.
bool ClickAt(const std::string& window, int h, int v) {
  const std::string command = "DISPLAY=" + std::string(TestDisplay()) + " xdotool mousemove --window " + window +
                              " " + std::to_string(h) + " " + std::to_string(v) + " click 1 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

// The short sleep lets the pointer's move arrive before the first press; the two clicks come 80
// milliseconds apart.
bool DoubleClickAt(const std::string& window, int h, int v) {
  const std::string command = "DISPLAY=" + std::string(TestDisplay()) + " xdotool mousemove --window " + window +
                              " " + std::to_string(h) + " " + std::to_string(v) +
                              " sleep 0.1 click --repeat 2 --delay 80 1 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

bool DragUntil(const std::string& window, const std::vector<DragPoint>& path, double pause,
               const std::function<bool()>& reached) {
  // A path needs a first point to press at. With one point alone the button is pressed and held
  // there until `reached` holds.
  if (path.empty()) return false;
  const std::string xdotool = "DISPLAY=" + std::string(TestDisplay()) + " xdotool";
  const std::string wait = " sleep " + std::to_string(pause);
  const auto at = [&](const DragPoint& p) {
    return " mousemove --window " + (p.window.empty() ? window : p.window) + " " + std::to_string(p.h) + " " +
           std::to_string(p.v);
  };
  // The button goes down at the first point and the others follow with a pause before each, all in
  // one xdotool run. Three points give: move, pause, press, pause, move, pause, move.
  std::string press = xdotool + at(path.front()) + wait + " mousedown 1";
  for (std::size_t i = 1; i < path.size(); ++i) press += wait + at(path[i]);
  const bool pressed = std::system((press + " 2>/dev/null").c_str()) == 0;
  const bool shown = pressed && Eventually(reached);
  // Released whether or not the press and the wait succeeded: a button left down on the display
  // would disturb every later click.
  const bool released = std::system((xdotool + " mouseup 1 2>/dev/null").c_str()) == 0;
  return shown && released;
}

// A missing file gives an empty string, just as an empty one does; polls rely on this while a file
// is not there yet.
std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void PlaceRenderer(const fs::path& home) {
  const fs::path folder = home / kProgramsFolder;
  fs::create_directories(folder);
  // Overwriting lets a second call with the same home folder succeed instead of throwing because
  // the file exists.
  fs::copy_file(TEST_HOST_PATH, folder / "Radeda", fs::copy_options::overwrite_existing);
  fs::copy_file(REZARO_PATH, folder / "Rezaro_64", fs::copy_options::overwrite_existing);
}

// `leaf` is compared with the start of the name: "Undo" finds "Undo Step 3" too. Folders are
// searched at every depth, and each path found is followed by a space. An error ends the search
// with what was found so far.
std::string FilesNamed(const fs::path& folder, const std::string& leaf) {
  std::string found;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    if (it->path().filename().string().rfind(leaf, 0) == 0) found += it->path().string() + " ";
  return found;
}

namespace {

// New offers the model import once the project's file is named; these tests
// import nothing, so the offer is cancelled.  The project's windows take its
// name only after the offer, so one already named means it is past.
void CancelModelImportOffer(const std::string& leaf) {
  const std::string title = "^Import models:$";
  // Matches a window title ending in the project's name in brackets. The optional part covers a
  // leaf given without its ending: "movie" matches "(movie.prj)".
  const std::string named = "\\(" + leaf + "(\\.prj)?\\)$";
  std::string offer;
  for (int poll = 0; poll < 400; ++poll) {
    if (!(offer = FirstWindowNamed(TestDisplay(), title)).empty()) break;
    if (!FirstWindowNamed(TestDisplay(), named).empty()) return;
    ::usleep(50000);
  }
  // Escape goes out on every 20th poll, about once a second, since one sent too early may be lost.
  // The id is looked up anew each time, and an empty one ends the loop.
  for (int poll = 0; !offer.empty() && poll < 400; ++poll) {
    if (poll % 20 == 0) SendKeys(offer, "Escape");
    ::usleep(50000);
    offer = FirstWindowNamed(TestDisplay(), title);
  }
}

}  // namespace

// An assertion can only leave a void function, so the caller has to ask HasFatalFailure. Only a
// missing dialog fails here; if the name is not taken after the last round, the function just
// returns and StartNewProject finds out from the file.
void NewProjectNamed(const std::string& dialog, const std::string& leaf) {
  ASSERT_FALSE(dialog.empty()) << "no file dialog";
  std::string erase = "End";
  for (int i = 0; i < 64; ++i) erase += " BackSpace";
  const std::string type = "DISPLAY=" + std::string(TestDisplay()) + " xdotool type --window " + dialog + " '" +
                           leaf + "' 2>/dev/null";
  // Used only for its exit status: asking for the name of a window that no longer exists fails,
  // which shows that the dialog has closed.
  const std::string name = "DISPLAY=" + std::string(TestDisplay()) + " xdotool getwindowname " + dialog +
                           " >/dev/null 2>&1";
  // Keys that reach a dialog still setting itself up may be lost: the name is
  // typed again while the dialog stays.
  for (int round = 0; round < 3; ++round) {
    if (!SendKeys(dialog, erase) || std::system(type.c_str()) != 0 || !SendKeys(dialog, "Return")) return;
    for (int poll = 0; poll < 200; ++poll) {
      if (std::system(name.c_str()) != 0) {
        CancelModelImportOffer(leaf);
        return;
      }
      ::usleep(50000);
    }
  }
}

std::string SaveDialogAfterNew(ProgramProcess& program, const std::string& window) {
  std::string dialog;
  // The end of the program also stops the repeated Control+N, so an empty result can mean either a
  // dialog that did not come or a program that is gone.
  SendKeysUntil(window, "ctrl+n", [&] {
    return !program.Running() || !(dialog = FirstWindowNamed(TestDisplay(), kSaveDialog)).empty();
  });
  return dialog;
}

// Hands the main frame back in `window`. A round is over when the file exists, the program has
// ended, or the attempt has to be repeated. After three rounds it returns without a failure of its
// own, so callers wait for the file themselves.
void StartNewProject(ProgramProcess& program, const std::string& leaf, std::string& window) {
  ASSERT_TRUE(program.Started());
  window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << "main frame: " << program.State();
  const fs::path file = program.Home() / leaf;
  for (int round = 0; round < 3; ++round) {
    const std::string dialog = SaveDialogAfterNew(program, window);
    NewProjectNamed(dialog, leaf);
    if (::testing::Test::HasFatalFailure()) return;
    // A save dialog still up would keep the next Control+N from the main frame, so it is dismissed
    // with Escape, repeated every 20 polls, before a new round.
    if (!FirstWindowNamed(TestDisplay(), kSaveDialog).empty()) {
      int polls = 0;
      Eventually([&] {
        if (FirstWindowNamed(TestDisplay(), kSaveDialog).empty()) return true;
        if (polls++ % 20 == 0) SendKeys(dialog, "Escape");
        return false;
      });
      continue;
    }
    // Counts polls in a row that show neither the save dialog nor a window with the project's
    // name. One that shows either sets it back to 0, so a slow program is not interrupted; 200
    // quiet ones mean the attempt was lost.
    int quiet = 0;
    Eventually([&] {
      if (fs::exists(file) || !program.Running()) return true;
      const bool shown = !FirstWindowNamed(TestDisplay(), kSaveDialog).empty() ||
                         !FirstWindowNamed(TestDisplay(), "\\(" + leaf + "\\)$").empty();
      quiet = shown ? 0 : quiet + 1;
      return quiet >= 200;
    });
    if (fs::exists(file) || !program.Running()) return;
  }
}

// ImageMagick's text form gives one line for each pixel after a header line starting with '#'.
// From "0,0: (255,0,0)  #FF0000  red" the part in brackets, "255,0,0", is kept. Empty when no
// picture could be taken.
std::vector<std::string> PixelsOfRow(const std::string& window, int h, int v, int width) {
  const std::string command = "DISPLAY=" + std::string(TestDisplay()) + " import -window " + window + " -crop " +
                              std::to_string(width) + "x1+" + std::to_string(h) + "+" + std::to_string(v) +
                              " -depth 8 txt:- 2>/dev/null";
  std::vector<std::string> pixels;
  std::istringstream lines(CommandOutput(command));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto open = line.find('('), close = line.find(')');
    if (open != std::string::npos && close != std::string::npos) pixels.push_back(line.substr(open + 1, close - open - 1));
  }
  return pixels;
}

std::string PixelAt(const std::string& window, int h, int v) {
  const std::vector<std::string> pixels = PixelsOfRow(window, h, v, 1);
  return pixels.empty() ? std::string() : pixels.front();
}

std::string PaletteWindowRecord(const std::string& bytes, const std::string& formType) {
  // The type of a FORM, not the same four letters anywhere (a size's last
  // byte and the next type's first three can spell them).
  std::size_t form = bytes.find(formType);
  // A FORM has its name, 4 bytes of size, then its type, so "FORM" must stand 8 bytes before the
  // match. The test for `form` < 8 comes first, because the subtraction would wrap around.
  while (form != std::string::npos && (form < 8 || bytes.compare(form - 8, 4, "FORM") != 0))
    form = bytes.find(formType, form + 1);
  if (form == std::string::npos) return {};
  const std::size_t chunk = bytes.find("wndw", form);
  // The length is tested before Big32 reads the size, so the read stays within the string. Only a
  // record of exactly 14 bytes is accepted.
  if (chunk == std::string::npos || chunk + 8 + 14 > bytes.size() || Big32(bytes, chunk + 4) != 14) return {};
  return bytes.substr(chunk + 8, 14);
}

// `item` counts from 1 and takes separators as absent: item 3 is clicked at 27 + 14 * 2 = 55. The
// palette's id is returned after a failure too, so callers have to ask HasFatalFailure.
std::string ShowPaletteFromWindowMenu(ProgramProcess& program, const std::string& frame, const std::string& title,
                                      int item) {
  // The Window menu on the main frame; its items 14 pixels apart.
  constexpr int kWindowMenu[] = {682, 10};
  constexpr int kFirstItem[] = {708, 27};
  const std::string palette = program.Window(title);
  // Assertions return without a value, which this function cannot do; inside a void lambda they
  // can.
  [&] {
    ASSERT_FALSE(palette.empty()) << program.State();
    ASSERT_FALSE(PlacedWindow(palette).viewable) << "palettes start hidden";
    bool shown = false;
    // Each attempt looks for the palette for up to 10 seconds, 40 times 250 milliseconds, before
    // the menu is opened again, since choosing the item twice could hide the palette.
    for (int attempt = 0; attempt < 10 && !shown; ++attempt) {
      ClickAt(frame, kWindowMenu[0], kWindowMenu[1]);
      ::usleep(300000);
      ClickAt(frame, kFirstItem[0], kFirstItem[1] + 14 * (item - 1));
      for (int i = 0; i < 40 && !(shown = PlacedWindow(palette).viewable); ++i) ::usleep(250000);
    }
    ASSERT_TRUE(shown) << program.State();
  }();
  return palette;
}

// Reads the text of xwininfo. For a window that no longer exists nothing is printed and the
// defaults of Placed are returned, so polls can use a window that may vanish.
Placed PlacedWindow(const std::string& window) {
  Placed p;
  const std::string command = "DISPLAY=" + std::string(TestDisplay()) + " xwininfo -id " + window + " 2>/dev/null";
  std::istringstream lines(CommandOutput(command));
  for (std::string text; std::getline(lines, text);) {
    auto number = [&](const char* label, int& out) {
      // The labels are matched with their case, so "Width:" does not pick up the line "Border
      // width:". The spaces before the number are skipped by atoi.
      if (const auto at = text.find(label); at != std::string::npos) out = std::atoi(text.c_str() + at + std::strlen(label));
    };
    number("Relative upper-left X:", p.x);
    number("Relative upper-left Y:", p.y);
    number("Width:", p.width);
    number("Height:", p.height);
    if (text.find("Map State: IsViewable") != std::string::npos) p.viewable = true;
  }
  return p;
}

// `at` + 4 must lie within `bytes`. The cast to an unsigned byte matters: a char of 0xFF could
// otherwise widen to a negative number and set all the higher bits.
std::uint32_t Big32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | std::uint8_t(bytes[at + i]);
  return value;
}

// Steps from header to header, 8 bytes plus the size each time: a chunk at 32 with size 10 is
// followed by one at 50. Fewer than 8 bytes at the end are ignored. The last chunk is listed even
// if its size reaches past the end, which HoldsWholeChunks uses.
std::vector<TopChunk> TopChunks(const std::string& bytes, std::size_t from) {
  std::vector<TopChunk> chunks;
  for (std::size_t at = from; at + 8 <= bytes.size();) {
    TopChunk chunk{bytes.substr(at, 4), at, Big32(bytes, at + 4)};
    // A FORM is listed under its type, while `position` still points at its header.
    if (chunk.id == "FORM" && at + 12 <= bytes.size()) chunk.id = bytes.substr(at + 8, 4);
    chunks.push_back(chunk);
    at += 8 + std::size_t(chunk.size);
  }
  return chunks;
}

bool HoldsWholeChunks(const fs::path& file) {
  const std::string bytes = FileBytes(file);
  if (bytes.empty()) return false;
  std::size_t end = 0;
  for (const TopChunk& chunk : TopChunks(bytes)) end = chunk.position + 8 + std::size_t(chunk.size);
  // Only a file whose last chunk ends exactly at its end passes. One cut short ends before the
  // size it promises, and stray bytes after the last chunk fail as well, so a file still being
  // written is not taken for a finished one.
  return end == bytes.size();
}

FileStamp Stamp(const fs::path& file) {
  struct stat st {};
  // A missing file gives an empty stamp, so its first appearance counts as a rewrite.
  if (::stat(file.c_str(), &st) != 0) return {};
  return {st.st_ino, st.st_mtim};
}

bool Rewritten(const fs::path& file, const FileStamp& before) {
  const FileStamp now = Stamp(file);
  // The inode is compared as well as the time: a save that puts a new file in the old one's place
  // is noticed even when both times are equal.
  return now.inode != before.inode || now.modified.tv_sec != before.modified.tv_sec ||
         now.modified.tv_nsec != before.modified.tv_nsec;
}

namespace {

// The main frame's menu strip: a child at its top left corner, where no
// alert (centred, a child too) lies; as `xwininfo -children` lists them
// ("0x... (has no name): ()  WxH+X+Y  +X+Y").
std::vector<unsigned long> MenuStrips(const std::string& mainFrame) {
  const std::string command =
      "DISPLAY=" + std::string(TestDisplay()) + " xwininfo -children -id " + mainFrame + " 2>/dev/null";
  std::vector<unsigned long> strips;
  std::istringstream lines(CommandOutput(command));
  for (std::string text; std::getline(lines, text);) {
    const char* line = text.c_str();
    const char* hex = std::strstr(line, "0x");
    // A child's line starts with its id; the header lines name the frame, its parent and the root.
    if (!hex || hex == line || std::strspn(line, " ") != std::size_t(hex - line)) continue;
    const char* geometry = std::strstr(hex, ": ()");
    unsigned w = 0, h = 0;
    int x = -1, y = -1;
    // From "0x2200012 (has no name): ()  640x18+0+0  +10+20" this reads 640, 18, 0 and 0. The
    // first pair of offsets is relative to the frame and is the one tested; the starting values of
    // -1 cannot pass for the corner.
    if (geometry && std::sscanf(geometry + 4, " %ux%u%d%d", &w, &h, &x, &y) == 4 && x == 0 && y == 0)
      strips.push_back(std::strtoul(hex, nullptr, 16));
  }
  return strips;
}

}  // namespace

std::vector<unsigned long> UntitledWindows(const std::string& mainFrame) {
  const std::string command =
      "DISPLAY=" + std::string(TestDisplay()) + " xdotool search --onlyvisible --name '^$' 2>/dev/null";
  std::vector<unsigned long> windows;
  // The X server gives each client a range of ids, and the low 21 bits number the windows within
  // it: 0x2200012 belongs to 0x2200000. This leaves out other programs' untitled windows.
  // `mainFrame` must hold a number, as stoul throws on an empty string.
  const unsigned long client = std::stoul(mainFrame) & ~0x1FFFFFul;  // the program's resource base
  std::istringstream lines(CommandOutput(command));
  for (std::string line; std::getline(lines, line);)
    if (const unsigned long id = std::strtoul(line.c_str(), nullptr, 10); (id & ~0x1FFFFFul) == client)
      windows.push_back(id);
  // Looked up after the search: a strip the search found is there by now.
  const std::vector<unsigned long> strips = MenuStrips(mainFrame);
  std::erase_if(windows, [&](unsigned long w) { return std::find(strips.begin(), strips.end(), w) != strips.end(); });
  std::sort(windows.begin(), windows.end());
  return windows;
}

std::string DescriptionOf(const std::string& window) {
  const std::string out = CommandOutput("DISPLAY=" + std::string(TestDisplay()) + " xprop -id " + window +
                                        " WM_ICON_NAME 2>/dev/null");
  // WM_ICON_NAME(STRING) = "text"
  const std::size_t open = out.find(" = \"");
  const std::size_t close = out.rfind('"');
  // The opening quote is the fourth character of the pattern. If it is also the last quote in the
  // output, the text has no end and counts as empty, as does a text of no characters.
  if (open == std::string::npos || close <= open + 3) return {};
  std::string text;
  for (std::size_t i = open + 4; i < close; ++i) {
    // xprop puts a backslash before a quote within the text; it is dropped and the character after
    // it kept.
    if (out[i] == '\\' && i + 1 < close) ++i;
    text += out[i];
  }
  return text;
}

// Compares ids only: windows closed since `before` are not reported, and the result stays in
// rising order.
std::vector<unsigned long> UntitledWindowsAddedSince(const std::vector<unsigned long>& before,
                                                     const std::string& mainFrame) {
  std::vector<unsigned long> out;
  for (unsigned long w : UntitledWindows(mainFrame))
    if (std::find(before.begin(), before.end(), w) == before.end()) out.push_back(w);
  return out;
}

std::vector<unsigned long> UntitledWindowsOfWidth(const std::string& mainFrame, int width) {
  // The width measured may include a frame, so a dialog of 420 is found at 420 up to 440.
  constexpr int kFrameAllowance = 20;
  std::vector<unsigned long> found;
  for (unsigned long w : UntitledWindows(mainFrame))
    if (const int shown = WindowSize(std::to_string(w)).first; shown >= width && shown <= width + kFrameAllowance)
      found.push_back(w);
  return found;
}

bool ChooseFromMenuBar(ProgramProcess& program, const std::string& frame, const int title[2], const int item[2]) {
  return ChooseFromMenu(program, frame, frame, title, item);
}

bool ShowFromMenuBar(ProgramProcess& program, const std::string& frame, const int title[2], const int item[2],
                     const std::string& window) {
  // The clock's zero lies far enough back that the first poll chooses at once. Later choices wait
  // 10 seconds from the end of the last one, so that a slow window is not asked for twice. Whether
  // the choice succeeded is not looked at; the window being viewable decides.
  auto last = std::chrono::steady_clock::time_point{};
  return Eventually([&] {
    if (PlacedWindow(window).viewable) return true;
    if (std::chrono::steady_clock::now() - last >= std::chrono::seconds(10)) {
      ChooseFromMenuBar(program, frame, title, item);
      last = std::chrono::steady_clock::now();
    }
    return false;
  });
}

// Opens the drop-down with one click and chooses with a second, both given relative to `window`. A
// drop-down has no title, so it is recognised as an untitled window that was not there before, and
// the choice as taken once it is gone. False when the program ended on the way.
bool ChooseFromMenu(ProgramProcess& program, const std::string& frame, const std::string& window, const int title[2],
                    const int item[2]) {
  const std::vector<unsigned long> before = UntitledWindows(frame);
  std::vector<unsigned long> dropDown;
  int round = 0;
  // A click on the title while the program is busy may be lost; one taken
  // late would close the drop-down again, so the next waits a while.
  const bool shown = Eventually([&] {
    if (!program.Running()) return true;
    if (round++ % 40 == 0) ClickAt(window, title[0], title[1]);
    dropDown.clear();
    for (unsigned long w : UntitledWindows(frame))
      if (std::find(before.begin(), before.end(), w) == before.end()) dropDown.push_back(w);
    return !dropDown.empty();
  });
  // The poll above also stops when the program has ended, so that has to be told apart from a
  // drop-down that appeared.
  if (!shown || !program.Running()) return false;
  round = 0;
  return Eventually([&] {
    if (!program.Running()) return true;
    if (round++ % 40 == 0) ClickAt(window, item[0], item[1]);
    // A window that has been destroyed is not viewable either, so hiding and destroying the
    // drop-down both count.
    return std::none_of(dropDown.begin(), dropDown.end(),
                        [](unsigned long w) { return PlacedWindow(std::to_string(w)).viewable; });
  }) && program.Running();
}

// Gives the first visible window of the same program, other than the frame itself, that is at
// least this large in both directions; the search goes by size because such a window may have no
// useful title.
std::string WindowAtLeast(const std::string& frame, int width, int height) {
  const unsigned long client = std::stoul(frame) & ~0x1FFFFFul;
  std::istringstream lines(CommandOutput("DISPLAY=" + std::string(TestDisplay()) +
                                         " xdotool search --onlyvisible --name '.*' 2>/dev/null"));
  for (std::string line; std::getline(lines, line);) {
    const unsigned long id = std::strtoul(line.c_str(), nullptr, 10);
    if ((id & ~0x1FFFFFul) != client || std::to_string(id) == frame) continue;
    const Placed p = PlacedWindow(std::to_string(id));
    if (p.viewable && p.width >= width && p.height >= height) return std::to_string(id);
  }
  return {};
}

std::string ShownWindowNamed(const std::string& title) {
  std::istringstream lines(CommandOutput("DISPLAY=" + std::string(TestDisplay()) +
                                         " xdotool search --onlyvisible --name '" + title + "' 2>/dev/null"));
  std::string id;
  std::getline(lines, id);
  while (!id.empty() && id.back() == ' ') id.pop_back();
  return id;
}

// The window is looked for after each pair of clicks, 20 times at intervals of 100 milliseconds,
// and the menu is tried again if it has not come. Empty after 20 attempts.
std::string OpenLayoutWindow(const std::string& frame, const std::string& title) {
  // Where the Window menu and its Layout Window item are on the main frame.
  constexpr int kWindowMenu[] = {682, 10};
  constexpr int kLayoutWindowItem[] = {708, 137};
  for (int attempt = 0; attempt < 20; ++attempt) {
    ClickAt(frame, kWindowMenu[0], kWindowMenu[1]);
    ::usleep(300000);
    ClickAt(frame, kLayoutWindowItem[0], kLayoutWindowItem[1]);
    for (int i = 0; i < 20; ++i) {
      const std::string window = ShownWindowNamed(title);
      if (!window.empty()) return window;
      ::usleep(100000);
    }
  }
  return {};
}

// Needs a home folder without preferences, so no other ProgramProcess may be alive in the test.
// The bytes are read before `program` goes out of scope and takes the folder with it.
std::string FirstStartPreferences() {
  ProgramProcess program;
  const std::string window = program.MainFrame();
  const fs::path file = program.Home() / kPreferencesFile;
  if (window.empty() || !Eventually([&] { return fs::exists(file); })) {
    ADD_FAILURE() << "the first start wrote no preferences: " << program.State();
    return {};
  }
  SendKeys(window, "ctrl+q");
  program.WaitForEnd();
  return FileBytes(file);
}

std::string OpenPreferences(const std::string& frame) {
  constexpr int kEditMenu[] = {57, 10};
  constexpr int kPreferencesItem[] = {91, 129};
  for (int attempt = 0; attempt < 20; ++attempt) {
    ClickAt(frame, kEditMenu[0], kEditMenu[1]);
    ::usleep(300000);
    ClickAt(frame, kPreferencesItem[0], kPreferencesItem[1]);
    for (int i = 0; i < 20; ++i) {
      const std::string dialog = FirstWindowNamed(TestDisplay(), "^Preferences$");
      if (!dialog.empty()) return dialog;
      ::usleep(100000);
    }
  }
  return {};
}

std::pair<int, int> WindowSize(const std::string& window) {
  const std::string out =
      CommandOutput("DISPLAY=" + std::string(TestDisplay()) + " xdotool getwindowgeometry " + window + " 2>/dev/null");
  int width = 0, height = 0;
  const auto at = out.find("Geometry: ");
  // A window that is gone or a line that does not parse gives 0 by 0, which ResizeByGrowBox treats
  // as a failure.
  if (at == std::string::npos || std::sscanf(out.c_str() + at, "Geometry: %dx%d", &width, &height) != 2) return {0, 0};
  return {width, height};
}

// Looks for the outline's top and left lines, windows one pixel thick. For 260 by 180 at 3, 40
// they are " 262x1+3+40 " and " 1x182+3+40 "; the spaces around them keep longer numbers from
// matching.
bool OutlineShows(int x, int y, int width, int height) {
  const std::string tree = CommandOutput("DISPLAY=" + std::string(TestDisplay()) + " xwininfo -root -tree 2>/dev/null");
  const std::string corner = "+" + std::to_string(x) + "+" + std::to_string(y) + " ";
  return tree.find(" " + std::to_string(width + 2) + "x1" + corner) != std::string::npos &&
         tree.find(" 1x" + std::to_string(height + 2) + corner) != std::string::npos;
}

bool ResizeByGrowBox(const std::string& window, int width, int height) {
  const Placed p = PlacedWindow(window);
  const auto [w, h] = WindowSize(window);
  if (w <= 0) return false;
  if (w == width && h == height) return true;
  // Grabs the box 6 pixels in from the corner and passes a midpoint. From 400 by 300 to 260 by 180
  // the points are 394, 294, then 324, 234, then 254, 174. The button is held until the outline
  // shows the new size, and the window must then take it.
  return DragUntil(window, {{w - 6, h - 6}, {(w + width) / 2 - 6, (h + height) / 2 - 6}, {width - 6, height - 6}}, 0.1,
                   [&] { return OutlineShows(p.x, p.y, width, height); }) &&
         Eventually([&] { return WindowSize(window) == std::make_pair(width, height); });
}

std::string WithViewDisplay(const std::string& preferences, int displayMode, int engineKind) {
  const std::vector<TopChunk> blocks = TopChunks(preferences, 32);
  const auto at = std::find_if(blocks.begin(), blocks.end(), [](const TopChunk& b) { return b.id == "dtad"; });
  if (at == blocks.end()) {
    ADD_FAILURE() << "the preferences hold no view display block";
    return {};
  }
  // The body: its version byte, the view minimum (a double), then the
  // display mode and quality, 16 bits each.
  std::string p = preferences;
  // 8 bytes of header, 1 of version and 8 of the double put the mode 17 bytes after the block's
  // start. Both numbers go in high byte first, mode 6 as 00 06, and the length of the file does
  // not change.
  const std::size_t mode = at->position + 8 + 1 + 8;
  p[mode] = char(displayMode >> 8), p[mode + 1] = char(displayMode);
  p[mode + 2] = char(engineKind >> 8), p[mode + 3] = char(engineKind);
  return p;
}

// Tries the first three rows, up to three times over, because the camera's row is not known
// beforehand. With a first row at 40, a pitch of 20 and a band height of 16 the clicks fall at 48,
// 68 and 88. Empty when no viewable "Camera 1" window came.
std::string OpenCameraEditor(const std::string& layout, int firstRowTop, int pitch, int bandHeight, int namesLeft) {
  const std::string xdotool = "DISPLAY=" + std::string(TestDisplay()) + " xdotool";
  std::string camera;
  for (int attempt = 0; attempt < 3 && camera.empty(); ++attempt)
    for (int band = 0; band < 3 && camera.empty(); ++band) {
      const int v = firstRowTop + band * pitch + bandHeight / 2;
      // The menu's first item starts at the pointer: a click a little right
      // of and below it chooses that item.
      const std::string clicks = xdotool + " mousemove --window " + layout + " " + std::to_string(namesLeft + 40) +
                                 " " + std::to_string(v) + " sleep 0.3 click 3 sleep 0.6 mousemove_relative 20 8" +
                                 " sleep 0.3 click 1 2>/dev/null";
      if (std::system(clicks.c_str()) != 0) return {};
      // Another row's editor may come instead: a short look, then the next row.
      for (int i = 0; i < 30 && camera.empty(); ++i) {
        const std::string found = FirstWindowNamed(TestDisplay(), "^Camera 1$");
        if (!found.empty() && PlacedWindow(found).viewable) camera = found;
        else ::usleep(100000);
      }
    }
  return camera;
}

// ImageMagick's %k is the number of different colours in the cropped area: 1 means a plain
// surface. When no picture can be taken the output is empty and the result is 0.
int ColoursIn(const std::string& window, int h, int v, int width, int height) {
  const std::string crop =
      std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(h) + "+" + std::to_string(v);
  return std::atoi(CommandOutput("DISPLAY=" + std::string(TestDisplay()) + " import -window " + window + " -crop " +
                                 crop + " -format %k info: 2>/dev/null")
                       .c_str());
}

}  // namespace program_test

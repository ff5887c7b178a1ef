#pragma once
// The animation program started on the test display (an X server of the
// test program's own, when SUITE_TEST_DISPLAY is set) with HOME and XDG_*
// in a scratch folder, and what the tests read of it: its windows, keys
// sent to them and the files it writes.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace program_test {

namespace fs = std::filesystem;

// The display of this test program's own X server (test_display.cpp), null
// when SUITE_TEST_DISPLAY says no display can be had.
const char* TestDisplay();
// What a shell command writes to standard output, at most limit bytes.
std::string CommandOutput(const std::string& command, std::size_t limit = 1 << 20);

std::string FirstWindowNamed(const std::string& display, const std::string& name);

// The program's preferences, below its home.
inline const std::string kPreferencesFolder = ".config/Orvane_Animator/Preferences";
inline const std::string kPreferencesFile = kPreferencesFolder + "/Animator Preferences 6.prf";

// Ends the program (EndNow) when a test leaves it running.  Two processes
// made one after the other in a test share the scratch folder; it goes when
// the last of them goes.  Run by the superuser, the program loses the
// override of file permissions, so that read-only folders hold for it as
// they do for a user.
class ProgramProcess {
 public:
  // `arguments` follow the program's path; the program runs in the scratch
  // folder, where the file dialogs start.  `files` (path below the scratch
  // folder, bytes) are placed there first, their folders made.
  explicit ProgramProcess(const std::vector<std::string>& arguments = {},
                          const std::vector<std::pair<std::string, std::string>>& files = {});
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;
  bool Started() const { return started_; }
  const fs::path& Home() const { return home_; }
  // The main frame's window id, or empty when it did not appear.
  std::string MainFrame() { return Window("^Tarnwell Animation System$"); }
  // The id of the first window whose title matches, or empty when none appeared.
  std::string Window(const std::string& title);
  // The exit status once the program ended by itself, or -1.
  int WaitForEnd();
  // Ends the program now, by force, and returns once it has ended, with its
  // status (that of its own end when it had ended already; -1 when it never
  // started).  Its instance lock is free then: a program started next on
  // the same home runs on its own instead of handing its work to this one.
  int EndNow();
  // False once the program has ended (its status is then kept for WaitForEnd).
  bool Running();
  // "running", or how the program ended, for failure messages.
  std::string State();
  pid_t Pid() const { return pid_; }

 private:
  fs::path home_;
  pid_t pid_ = 0;
  bool started_ = false;
  int status_ = -1;  // once ended
};

bool SendKeys(const std::string& window, const std::string& keys);
// A click at a place of the window (window coordinates).
bool ClickAt(const std::string& window, int h, int v);
// Two presses there within the double-click time.
bool DoubleClickAt(const std::string& window, int h, int v);
std::string FileBytes(const fs::path& file);

// A point of a drag, in `window`'s coordinates (the drag's own window when
// empty).
struct DragPoint {
  DragPoint(int h, int v, std::string window = {}) : h(h), v(v), window(std::move(window)) {}
  int h, v;
  std::string window;
};
// Presses the left button at the first point, moves through the others
// `pause` seconds apart, and holds the button until `reached` holds, then
// lets go.  The program's drag loops read the button as it is now, not as
// queued: a press the busy program takes only after the release would end
// its drag where it began.  False when `reached` never held (the button is
// let go all the same) or xdotool failed.
bool DragUntil(const std::string& window, const std::vector<DragPoint>& path, double pause,
               const std::function<bool()>& reached);

// The renderer the program starts, as the render command finds it in its
// programs folder: the renderer's test host with the renderer beside it.
inline const std::string kProgramsFolder = ".local/share/Radeda";
void PlaceRenderer(const fs::path& home);
// The files below the folder whose names start with `leaf`, space-separated.
std::string FilesNamed(const fs::path& folder, const std::string& leaf);

// Polls until `done` holds (the program runs on its own; nothing to drive).
// Generous: a sanitizer build with its view windows starts and answers
// slowly on a loaded machine; only a failing wait takes that long.  The
// bound is wall time, not a count of polls: a `done` that runs commands
// (xwininfo, import) takes a while itself, and a count would let a failing
// wait outlast the test's own time limit.
template <typename Done>
bool Eventually(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    ::usleep(50000);
  }
  return done();
}

// In a file dialog: `leaf` typed over the dialog's name and Return, again
// while the dialog stays; then the model import New offers is cancelled.
void NewProjectNamed(const std::string& dialog, const std::string& leaf);

// The title of the dialog New asks the project's file with.
inline const std::string kSaveDialog = "^Save the new project as:$";

// Control+N until the save dialog shows; empty when it never did.
std::string SaveDialogAfterNew(ProgramProcess& program, const std::string& window);

// Ctrl+N in the started program, with `leaf` typed into the save dialog;
// `window` is the main frame.
// Again while, for 10 seconds, the program shows neither the save dialog nor
// a window of the project and has written no file: under load, keys typed
// into a save dialog that has only just come are lost in part, and the
// dialog may then end without New making the project.  A dialog that took
// none of the names typed into it is cancelled and New chosen again, so
// that a fresh dialog takes the name.
void StartNewProject(ProgramProcess& program, const std::string& leaf, std::string& window);

// Sends `keys` to `window` again every 40 polls until `done` holds: a key
// sent while the program is busy (still starting up, or saving) may be lost.
// `done` answers at once (FirstWindowNamed, not ProgramProcess::Window,
// which waits): the keys are sent only between its answers.
template <class Done>
bool SendKeysUntil(const std::string& window, const std::string& keys, Done done) {
  int polls = 0;
  return Eventually([&] {
    if (done()) return true;
    if (polls++ % 40 == 0) SendKeys(window, keys);
    return false;
  });
}

// Types `text` into the window's focused field over what it holds (`erase`
// backspaces from its end), then Return, again every 5 seconds while
// `shown` holds: keys that reach a dialog still setting itself up may be
// lost.  Each try after the first also erases what the tries before may
// have left in the field.  False when the window stayed.
bool TypeAndReturn(const std::string& window, const std::string& text, int erase);
template <class Shown>
bool TypeAndReturnWhile(const std::string& window, const std::string& text, int erase, Shown shown) {
  int round = 0;
  return Eventually([&] {
    if (!shown()) return true;
    if (round % 100 == 0) TypeAndReturn(window, text, round == 0 ? erase : erase + int(text.size()) + 8);
    ++round;
    return false;
  });
}

// The colours the display shows along a row of the window, "R,G,B" each,
// from h for `width` pixels; PixelAt the one at a point (empty when none).
std::vector<std::string> PixelsOfRow(const std::string& window, int h, int v, int width);
std::string PixelAt(const std::string& window, int h, int v);
// The number of colours the display shows in a rectangle of the window; 0
// when it cannot be read.
int ColoursIn(const std::string& window, int h, int v, int width, int height);

// The 14 bytes of the 'wndw' chunk of a palette's record (its form type),
// empty when the file holds none.
std::string PaletteWindowRecord(const std::string& bytes, const std::string& formType);

// Chooses item n of the Window menu until the palette of that title shows
// (the program may still be busy with a new project); its window.  A fatal
// failure when it stays hidden, or was shown before.
std::string ShowPaletteFromWindowMenu(ProgramProcess& program, const std::string& frame, const std::string& title,
                                      int item);

struct Placed {
  bool viewable = false;
  int x = 0, y = 0, width = 0, height = 0;
};

// A window's map state and its place within its parent, from xwininfo.
Placed PlacedWindow(const std::string& window);

std::uint32_t Big32(const std::string& bytes, std::size_t at);

struct TopChunk {
  std::string id;  // a FORM's type for a FORM
  std::size_t position = 0;
  std::uint32_t size = 0;
};
// The chunks one after the other from `from`.
std::vector<TopChunk> TopChunks(const std::string& bytes, std::size_t from = 0);
// The preferences file a first start writes; empty, with a failure, when it
// wrote none.
std::string FirstStartPreferences();
// The file is there and holds whole top-level chunks up to its end: a new
// project is written in place, so a test reads it only once complete.
bool HoldsWholeChunks(const fs::path& file);

struct FileStamp {
  ino_t inode = 0;
  timespec modified{};
};
FileStamp Stamp(const fs::path& file);
// A new file renamed over it (the safe save) or a new modification time.
bool Rewritten(const fs::path& file, const FileStamp& before);

// The program's visible windows without a title (its alerts, among others),
// leaving out the main frame's menu strip: it comes a moment after the
// frame, so a list taken before it came would gain it later.
std::vector<unsigned long> UntitledWindows(const std::string& mainFrame);
// What an untitled window says (an alert's message), or empty.
std::string DescriptionOf(const std::string& window);
// Those besides the ones in `before`.
std::vector<unsigned long> UntitledWindowsAddedSince(const std::vector<unsigned long>& before,
                                                     const std::string& mainFrame);
// Those of them whose width is the layout's `width` up to a frame of 20
// pixels more: a dialog without a title, found by its layout.
std::vector<unsigned long> UntitledWindowsOfWidth(const std::string& mainFrame, int width);

// Chooses an item of a menu of the main frame's menu bar with the mouse, as
// a user does, waiting on the program rather than the clock: the menu's
// title is clicked until its drop-down shows, then the item (points in the
// frame's coordinates) until the drop-down has gone.  False when the
// drop-down never showed or never went (a disabled item leaves it open).
bool ChooseFromMenuBar(ProgramProcess& program, const std::string& frame, const int title[2], const int item[2]);
// Chooses a menu bar item that shows and hides `window` until the window is
// viewable, again only after the last choice has had 10 seconds to show
// it: on a loaded machine a second choice taken before the first would
// hide it again.
bool ShowFromMenuBar(ProgramProcess& program, const std::string& frame, const int title[2], const int item[2],
                     const std::string& window);
// The same for a pop-up menu of another window of the program: `title` and
// `item` are points in `window`'s coordinates.
bool ChooseFromMenu(ProgramProcess& program, const std::string& frame, const std::string& window, const int title[2],
                    const int item[2]);

// The program's first visible window of at least the size besides the
// main frame, titled or not; empty when none.
std::string WindowAtLeast(const std::string& frame, int width, int height);

// The first shown window whose title matches; empty when none.
std::string ShownWindowNamed(const std::string& title);
// Window > Layout Window until a window of that title shows (the clicks are
// tried again while the program may still be busy with the new project);
// empty when none did.
std::string OpenLayoutWindow(const std::string& frame, const std::string& title);

// A right click on each of a new project's three layout rows (band tops
// from `firstRowTop`, `pitch` apart, the name pane from `namesLeft`) and the
// first item of its menu, until the camera's editor "Camera 1" shows; its
// window, or empty.
std::string OpenCameraEditor(const std::string& layout, int firstRowTop, int pitch, int bandHeight, int namesLeft);

// Edit > Preferences on the main frame until the dialog shows (the clicks are
// tried again while the program may still be starting); the dialog's
// window, or empty.
std::string OpenPreferences(const std::string& frame);

// The window's size on the display; {0, 0} when it has none.
std::pair<int, int> WindowSize(const std::string& window);
// The outline the program draws while a window of its main frame is moved
// or resized shows it at (x, y) of the frame and of that size: its sides
// are windows a pixel thin from that corner, two pixels longer than the
// window's width and height.
bool OutlineShows(int x, int y, int width, int height);
// Drags the view's grow box (its bottom right corner), holding the button
// until the outline shows that size, and waits until the program has made
// the window that size.
bool ResizeByGrowBox(const std::string& window, int width, int height);
// The preferences with the views' display mode and display quality (the
// engine kind) set; empty, with a failure, when they hold no 'dtad' block.
std::string WithViewDisplay(const std::string& preferences, int displayMode, int engineKind);

}  // namespace program_test

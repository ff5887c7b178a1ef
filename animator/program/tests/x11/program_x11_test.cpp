// The animation program on the test display (scripts/test.sh starts Xvfb
// and exports SUITE_TEST_DISPLAY): its main frame appears under the
// program's title and the window manager's close ends it with status 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "framework/tests/x11/window_manager_messages.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* TestDisplay() { return std::getenv("SUITE_TEST_DISPLAY"); }

std::string FirstWindowNamed(const std::string& display, const std::string& name) {
  const std::string command = "DISPLAY=" + display + " xdotool search --name '" + name + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  char line[64] = {};
  std::string id;
  if (std::fgets(line, sizeof line, pipe)) id = line;
  ::pclose(pipe);
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

// The program started on the test display with HOME and XDG_* in a scratch
// folder; ends it by force when a test leaves it running.
class ProgramProcess {
 public:
  // `arguments` follow the program's path; the program runs in the scratch
  // folder, where the file dialogs start.
  // `files` (leaf name, bytes) are placed in the scratch folder first.
  explicit ProgramProcess(const std::vector<std::string>& arguments = {},
                          const std::vector<std::pair<std::string, std::string>>& files = {})
      : home_(fs::temp_directory_path() / ("px" + std::to_string(::getpid()))) {
    for (const char* sub : {".config", ".local/share", ".cache", "run"}) fs::create_directories(home_ / sub);
    for (const auto& [leaf, bytes] : files) std::ofstream(home_ / leaf, std::ios::binary) << bytes;
    fs::permissions(home_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    std::vector<std::string> env = {"HOME=" + home_.string(),
                                    "XDG_CONFIG_HOME=" + (home_ / ".config").string(),
                                    "XDG_DATA_HOME=" + (home_ / ".local/share").string(),
                                    "XDG_CACHE_HOME=" + (home_ / ".cache").string(),
                                    "XDG_RUNTIME_DIR=" + (home_ / "run").string(),
                                    std::string("DISPLAY=") + TestDisplay(),
                                    // System libraries' own leaks at exit do not fail the program.
                                    std::string("LSAN_OPTIONS=suppressions=") + LSAN_SUPPRESSIONS};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = PROGRAM_PATH;
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, home_.c_str());
    started_ = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ProgramProcess() {
    if (started_ && ::kill(pid_, 0) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(home_);
  }
  bool Started() const { return started_; }
  const fs::path& Home() const { return home_; }
  // The main frame's window id, or empty when it did not appear.
  std::string MainFrame() { return Window("^Tarnwell Animation System$"); }
  // The id of the first window whose title matches, or empty when none appeared.
  std::string Window(const std::string& title) {
    std::string window;
    // Generous: a sanitizer build starts slowly on a loaded machine.
    for (int i = 0; i < 2400 && window.empty(); ++i) {
      window = FirstWindowNamed(TestDisplay(), title);
      if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return window;
  }
  // The exit status once the program ended by itself, or -1.
  int WaitForEnd() {
    int status = -1;
    for (int i = 0; i < 600; ++i) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) return status;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

 private:
  fs::path home_;
  pid_t pid_ = 0;
  bool started_ = false;
};

bool SendKeys(const std::string& window, const std::string& keys) {
  const std::string command =
      "DISPLAY=" + std::string(TestDisplay()) + " xdotool key --window " + window + " " + keys + " 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Polls until `done` holds (the program runs on its own; nothing to drive).
template <typename Done>
bool Eventually(Done done) {
  for (int i = 0; i < 600; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

std::uint32_t Big32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | std::uint8_t(bytes[at + i]);
  return value;
}

struct TopChunk {
  std::string id;  // a FORM's type for a FORM
  std::size_t position = 0;
  std::uint32_t size = 0;
};

std::vector<TopChunk> TopChunks(const std::string& bytes) {
  std::vector<TopChunk> chunks;
  for (std::size_t at = 0; at + 8 <= bytes.size();) {
    TopChunk chunk{bytes.substr(at, 4), at, Big32(bytes, at + 4)};
    if (chunk.id == "FORM" && at + 12 <= bytes.size()) chunk.id = bytes.substr(at + 8, 4);
    chunks.push_back(chunk);
    at += 8 + std::size_t(chunk.size);
  }
  return chunks;
}

struct FileStamp {
  ino_t inode = 0;
  timespec modified{};
};

FileStamp Stamp(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  return {st.st_ino, st.st_mtim};
}

// A new file renamed over it (the safe save) or a new modification time.
bool Rewritten(const fs::path& file, const FileStamp& before) {
  const FileStamp now = Stamp(file);
  return now.inode != before.inode || now.modified.tv_sec != before.modified.tv_sec ||
         now.modified.tv_nsec != before.modified.tv_nsec;
}

// The program's visible windows without a title (its alerts, among others).
std::vector<unsigned long> UntitledWindows(const std::string& mainFrame) {
  const std::string command =
      "DISPLAY=" + std::string(TestDisplay()) + " xdotool search --onlyvisible --name '^$' 2>/dev/null";
  std::vector<unsigned long> windows;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return windows;
  const unsigned long client = std::stoul(mainFrame) & ~0x1FFFFFul;  // the program's resource base
  char line[64] = {};
  while (std::fgets(line, sizeof line, pipe))
    if (const unsigned long id = std::strtoul(line, nullptr, 10); (id & ~0x1FFFFFul) == client) windows.push_back(id);
  ::pclose(pipe);
  std::sort(windows.begin(), windows.end());
  return windows;
}

const std::string kSaveDialog = "^Save the new project as:$";

// In the save dialog Control+N opened: `leaf` typed over the save dialog's name and Return.
void NewProjectNamed(const std::string& dialog, const std::string& leaf) {
  ASSERT_FALSE(dialog.empty()) << "no save dialog";
  std::string erase = "End";
  for (int i = 0; i < 64; ++i) erase += " BackSpace";
  ASSERT_TRUE(SendKeys(dialog, erase));
  const std::string type = "DISPLAY=" + std::string(TestDisplay()) + " xdotool type --window " + dialog + " '" +
                           leaf + "' 2>/dev/null";
  ASSERT_EQ(std::system(type.c_str()), 0);
  ASSERT_TRUE(SendKeys(dialog, "Return"));
}

TEST(ProgramOnDisplay, TheMainFrameCarriesTheTitleAndItsCloseQuits) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(SendDeleteWindow(TestDisplay(), std::stoul(window)));
  const int status = program.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(fs::is_directory(program.Home() / ".local/share/Radeda/TW Sockets"));
}

TEST(ProgramOnDisplay, WithNoProjectSaveWritesNothingAndQuitEndsTheProgram) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(SendKeys(window, "ctrl+s"));
  ASSERT_TRUE(SendKeys(window, "ctrl+q"));
  const int status = program.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (const auto& entry : fs::recursive_directory_iterator(program.Home()))
    EXPECT_NE(entry.path().extension(), ".prj") << entry.path();
}

}  // namespace

namespace {

// New makes the default scene (a world, a light and a camera) and writes it
// to the named file at once.
TEST(ProgramOnDisplay, NewWritesTheNamedProjectSaveRewritesItAndQuitEndsWithoutAsking) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(SendKeys(window, "ctrl+n"));
  NewProjectNamed(program.Window(kSaveDialog), "first.prj");
  const fs::path file = program.Home() / "first.prj";
  ASSERT_TRUE(Eventually([&] { return fs::exists(file); }));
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
  ASSERT_TRUE(SendKeys(window, "ctrl+q"));
  const int status = program.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The default scene New writes reads back whole: opened from the command
// line and saved, the file gets a new time and the same bytes.
TEST(ProgramOnDisplay, AProjectMadeByNewOpensFromTheCommandLineAndSavesToTheSameBytes) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  std::string made;
  {
    ProgramProcess program;
    ASSERT_TRUE(program.Started());
    const std::string window = program.MainFrame();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(SendKeys(window, "ctrl+n"));
    NewProjectNamed(program.Window(kSaveDialog), "first.prj");
    const fs::path file = program.Home() / "first.prj";
    ASSERT_TRUE(Eventually([&] { return fs::exists(file); }));
    ASSERT_TRUE(SendKeys(window, "ctrl+q"));
    ASSERT_NE(program.WaitForEnd(), -1);
    made = FileBytes(file);
  }
  ASSERT_GT(made.size(), 10u);
  ProgramProcess program({"scene.prj"}, {{"scene.prj", made}});
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty());
  const fs::path file = program.Home() / "scene.prj";
  // Opening takes a moment; saves before it are refused and write nothing.
  const FileStamp before = Stamp(file);
  ASSERT_TRUE(Eventually([&] {
    SendKeys(window, "ctrl+s");
    return Rewritten(file, before);
  }));
  EXPECT_EQ(FileBytes(file), made);
  ASSERT_TRUE(SendKeys(window, "ctrl+q"));
  const int status = program.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace

namespace {

// A project cut inside its camera list: the version, then a 'caml' FORM whose
// stated size runs past the end of the file.
const std::string kCutProject = std::string("vrsn\0\0\0\x02\x04\xAA", 10) +
                                std::string("FORM\0\0\0\x40" "camlCAMR\0\0\0\x30" "abc", 23);

TEST(ProgramOnDisplay, AProjectCutShortOnTheCommandLineIsAlertedOpensNothingAndKeepsItsBytes) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program({"cut.prj"}, {{"cut.prj", kCutProject}});
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty());
  // The read error comes as an alert over the main frame; Return dismisses it.
  std::vector<unsigned long> withAlert;
  ASSERT_TRUE(Eventually([&] { return (withAlert = UntitledWindows(window)).size() >= 2; }));
  for (unsigned long alert : withAlert) ASSERT_TRUE(SendKeys(std::to_string(alert), "Return"));
  EXPECT_TRUE(Eventually([&] { return UntitledWindows(window).size() < withAlert.size(); }));
  // No project is open: Save writes nothing, and Quit does not ask.
  ASSERT_TRUE(SendKeys(window, "ctrl+s"));
  ASSERT_TRUE(SendKeys(window, "ctrl+q"));
  const int status = program.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(FileBytes(program.Home() / "cut.prj"), kCutProject);
  for (const auto& entry : fs::directory_iterator(program.Home()))
    if (entry.path().extension() == ".prj") EXPECT_EQ(entry.path().filename(), "cut.prj");
}

}  // namespace

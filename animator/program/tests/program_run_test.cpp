// Runs the animation program as a process, headless, with HOME and XDG_* in
// a scratch folder of the test and a copy of the program and its resource
// file in another, so that nothing may appear beside the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short: the instance socket's path must fit a socket address.
    scratch_ = fs::temp_directory_path() / ("pr" + std::to_string(::getpid()));
    fs::remove_all(scratch_);
    home_ = scratch_ / "home";
    bin_ = scratch_ / "bin";
    for (const char* sub : {".config", ".local/share", ".cache", "run", "tmp"}) fs::create_directories(home_ / sub);
    fs::permissions(home_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(bin_);
    fs::copy_file(PROGRAM_PATH, bin_ / "Orvane_Animator");
    fs::copy_file(std::string(PROGRAM_PATH) + ".rsrc", bin_ / "Orvane_Animator.rsrc");
    // The icon models the start-up checks sit beside the program too.
    fs::copy(fs::path(PROGRAM_PATH).parent_path() / "View Icons", bin_ / "View Icons");
  }
  void TearDown() override { fs::remove_all(scratch_); }

  pid_t Start(const std::vector<std::string>& files = {}) {
    errors_.push_back(scratch_ / ("errors-" + std::to_string(errors_.size()) + ".txt"));
    std::vector<std::string> env = {"HOME=" + home_.string(),
                                    "XDG_CONFIG_HOME=" + (home_ / ".config").string(),
                                    "XDG_DATA_HOME=" + (home_ / ".local/share").string(),
                                    "XDG_CACHE_HOME=" + (home_ / ".cache").string(),
                                    "XDG_RUNTIME_DIR=" + (home_ / "run").string(),
                                    "TMPDIR=" + (home_ / "tmp").string(),
                                    "PATH=/usr/bin:/bin"};
    for (char** e = environ; *e; ++e)
      for (const char* sanitizer : {"ASAN_OPTIONS=", "LSAN_OPTIONS=", "UBSAN_OPTIONS="})
        if (std::string(*e).rfind(sanitizer, 0) == 0) env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string program = (bin_ / "Orvane_Animator").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& f : files) argv.push_back(const_cast<char*>(f.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors_.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  // The exit status, or -1 (the process is then killed) when it did not end
  // within the time.
  static int Wait(pid_t pid, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }
  static bool WaitFor(const fs::path& p, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (fs::exists(p)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  std::string Errors(std::size_t run) {
    std::ifstream in(errors_.at(run));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // What the program said besides the line that says it runs without a window.
  std::string ErrorsBesideTheHeadlessLine(std::size_t run) {
    std::istringstream lines(Errors(run));
    std::string line, rest;
    while (std::getline(lines, line))
      if (line.rfind("Orvane_Animator: no display is reachable", 0) != 0) rest += line + "\n";
    return rest;
  }
  // A file to open, so that a start without a display has work and starts.
  static std::string SomeFile() { return (fs::path(SAMPLE_DIR) / "sample.prj").string(); }
  std::vector<std::string> BinFiles() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(bin_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path scratch_, home_, bin_;
  std::vector<fs::path> errors_;
};

// The strings of a file of bytes, as `strings` finds them.
bool FileHoldsText(const fs::path& file, const std::string& text) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes.find(text) != std::string::npos;
}

TEST_F(ProgramRun, StartsHeadlessHandsASecondStartOverAndQuitsOnTerminate) {
  const std::vector<std::string> before = BinFiles();
  // A copy of the sample: the headless quit saves what the handed model
  // changed, and the build's sample is other tests' input.
  const fs::path samples = scratch_ / "sample";
  fs::copy(SAMPLE_DIR, samples, fs::copy_options::recursive);
  ASSERT_FALSE(FileHoldsText(samples / "sample.prj", "ball.fac"));
  const pid_t first = Start({(samples / "sample.prj").string()});
  const fs::path renderer = home_ / ".local/share/Radeda";
  ASSERT_TRUE(WaitFor(renderer / "TW Shaders", 30)) << Errors(0);
  EXPECT_TRUE(fs::is_directory(renderer / "TW Sockets"));

  const pid_t second = Start({(samples / "models" / "ball.fac").string()});
  EXPECT_EQ(Wait(second, 30), 0) << Errors(1);
  EXPECT_EQ(Errors(1), "") << "the running program answered";

  // The signal may come before the first has read the model, or cancel its
  // read: the project is then as it was; a model taken is saved with it.
  const auto saved = fs::last_write_time(samples / "sample.prj");
  ::kill(first, SIGTERM);
  EXPECT_EQ(Wait(first, 30), 0) << Errors(0);
  if (fs::last_write_time(samples / "sample.prj") != saved) {
    EXPECT_TRUE(FileHoldsText(samples / "sample.prj", "ball.fac")) << "saved without the model: " << Errors(0);
  }
  EXPECT_EQ(BinFiles(), before);
  // Without a display it says so once, with how to end it.
  const std::string said = Errors(0);
  const std::string line = "Orvane_Animator: no display is reachable";
  ASSERT_NE(said.find(line), std::string::npos) << said;
  EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << said;
  EXPECT_NE(said.find("SIGTERM (kill " + std::to_string(first) + ")"), std::string::npos) << said;
}

// The render commands look for the front end beside the program (or ask
// where it is): the build puts it there, with what it needs to run.
TEST(ProgramFolder, TheFrontEndStandsBesideTheProgramAndRunsFromThere) {
  const fs::path folder = fs::path(PROGRAM_PATH).parent_path();
  for (const char* name : {"Radeda", "Radeda.rsrc", "libOptrel.so", "Rezaro_64"})
    EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;
  const std::string run = "'" + (folder / "Radeda").string() + "' --version > /dev/null 2>&1";
  EXPECT_EQ(std::system(run.c_str()), 0);
}

TEST_F(ProgramRun, WithoutADisplayOrAFileItSaysThereIsNothingToDoInOneLineAndExitsWithStatusThree) {
  const std::vector<std::string> before = BinFiles();
  const pid_t run = Start();
  EXPECT_EQ(Wait(run, 30), 3) << Errors(0);
  const std::string said = Errors(0);
  EXPECT_EQ(said.rfind("Orvane_Animator: no display is reachable (DISPLAY unset or refused) and no file was given, so "
                       "there is nothing to do without a window: it exits with status 3;", 0),
            0u)
      << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  // It started nothing: no renderer folder, nothing beside the program.
  EXPECT_FALSE(fs::exists(home_ / ".local/share/Radeda"));
  EXPECT_EQ(BinFiles(), before);
}

// Models without a project need the project's name from the user; without a
// display nobody can give it: the question is cancelled and said, and the
// program still ends on SIGTERM.
TEST_F(ProgramRun, AModelWithoutAProjectIsLeftWithAWordAndTerminateStillEndsTheProgram) {
  const fs::path model = scratch_ / "ball.fac";
  fs::copy_file(fs::path(SAMPLE_DIR) / "models" / "ball.fac", model);
  const pid_t run = Start({model.string()});
  const std::string word = "needs an answer and no display is open: cancelled";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Errors(0).find(word) == std::string::npos && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_NE(Errors(0).find(word), std::string::npos) << Errors(0);
  ::kill(run, SIGTERM);
  EXPECT_EQ(Wait(run, 30), 0) << Errors(0);
}

TEST_F(ProgramRun, TerminateEndsTheProgramWhileItReadsAHugeFileHandedToIt) {
  // A gigabyte of nothing that calls itself a project takes minutes to
  // walk; the quit must not wait for it.
  const fs::path huge = scratch_ / "huge.prj";
  std::ofstream(huge).close();
  fs::resize_file(huge, std::uintmax_t(1) << 30);
  const pid_t run = Start({huge.string()});
  ASSERT_TRUE(WaitFor(home_ / ".local/share/Radeda/TW Shaders", 30)) << Errors(0);
  ::kill(run, SIGTERM);
  EXPECT_EQ(Wait(run, 30), 0) << Errors(0);
}

TEST_F(ProgramRun, AResourceFileWithoutACursorStopsTheStartWithItsAlertAndStatusOne) {
  // The resource file as source, less cursor 3062, compiled again.
  const fs::path source = scratch_ / "source";
  fs::create_directories(source);
  const std::string dump = std::string(RSRC_TOOL_PATH) + " dump " + (bin_ / "Orvane_Animator.rsrc").string() + " " +
                           (scratch_ / "all.r").string();
  ASSERT_EQ(std::system(dump.c_str()), 0);
  std::ifstream in(scratch_ / "all.r");
  std::ofstream out(source / "all.r");
  std::string line;
  bool skipping = false, dropped = false;
  while (std::getline(in, line)) {
    if (line.rfind("resource 'crsr' 3062 ", 0) == 0) skipping = dropped = true;
    if (!skipping) out << line << "\n";
    if (skipping && line == "}") skipping = false;
  }
  out.close();
  ASSERT_TRUE(dropped);
  const std::string compile = std::string(RSRC_TOOL_PATH) + " compile " + source.string() + " " +
                              (bin_ / "Orvane_Animator.rsrc").string();
  ASSERT_EQ(std::system(compile.c_str()), 0);

  const pid_t run = Start({SomeFile()});
  EXPECT_EQ(Wait(run, 60), 1) << Errors(0);
  const std::string errors = Errors(0);
  EXPECT_NE(errors.find("3062"), std::string::npos) << errors;
}

TEST_F(ProgramRun, ADamagedResourceFileEndsTheProgramWithStatusOneAndAWord) {
  const fs::path file = bin_ / "Orvane_Animator.rsrc";
  std::vector<char> whole(std::size_t(fs::file_size(file)));
  std::ifstream(file, std::ios::binary).read(whole.data(), std::streamsize(whole.size()));
  const std::vector<std::vector<char>> damaged = {
      {},                                                  // empty
      {whole.begin(), whole.begin() + whole.size() / 2},   // cut in half
      std::vector<char>(4096, '\x5a'),                     // not a resource file
  };
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(damaged[i].data(), std::streamsize(damaged[i].size()));
    const pid_t run = Start({SomeFile()});
    EXPECT_EQ(Wait(run, 30), 1) << i << Errors(i);
    EXPECT_FALSE(ErrorsBesideTheHeadlessLine(i).empty()) << i;
  }
}

TEST_F(ProgramRun, WithoutItsResourceFileTheProgramEndsWithStatusOne) {
  fs::remove(bin_ / "Orvane_Animator.rsrc");
  const pid_t run = Start({SomeFile()});
  EXPECT_EQ(Wait(run, 30), 1) << Errors(0);
}

}  // namespace

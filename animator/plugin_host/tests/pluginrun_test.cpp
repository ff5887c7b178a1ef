// pluginrun, run as a user runs it on the kit's build folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string RunPluginRun(const std::string& arguments, int* status) {
  const std::string command = std::string(PLUGINRUN_PATH) + " " + arguments + " 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  *status = pipe ? ::pclose(pipe) : -1;
  return output;
}

TEST(PluginRunTest, AFailedStartIsPrintedAndTheRunEndsWell) {
  int status = -1;
  const std::string output =
      RunPluginRun(std::string("'") + PLUGIN_MODULE_DIR + "' probe.plm --element Box --script 'answer INIT 1' INIT", &status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(output.find("INIT 48"), std::string::npos) << output;  // the probe's log
  EXPECT_NE(output.find("alert 1: Element \"Box\", plug-in \"probe.plm\" | The plug-in could not be started. | "
                        "Plug-in could not allocate needed memory | The memory limit of this kind of plug-in is "
                        "268435456 bytes."),
            std::string::npos)
      << output;
}

}  // namespace

namespace {

TEST(PluginRunTest, TheInstanceCallsOfTheCubeAreSentAndJudged) {
  int status = -1;
  const std::string output =
      RunPluginRun(std::string("'") + PLUGIN_MODULE_DIR + "' cube.plm INIT INFO ICHN SETM LCHN FINI", &status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  for (const char* line : {"INIT -> true", "INFO CUBE 1 \"Cube\" flags 0x1f", "INFO -> true",
                           "ACHN CORD Offset id ", "ACHN LEND  id 0 -> 0", "ICHN -> true",
                           "SETM frame -1 time 0 duration ", "SETM -> true", "LCHN -> true", "FINI -> true"})
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
  EXPECT_EQ(output.find("alert"), std::string::npos) << output;
}

}  // namespace

namespace {

TEST(PluginRunTest, AFlareIsSetUpAndPaintsItsArea) {
  int status = -1;
  const std::string output =
      RunPluginRun(std::string("'") + PLUGIN_MODULE_DIR + "' flare.plf INIT LCHN SETF GENF FINI", &status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  for (const char* line : {"SETF frame -1 time 0 duration ", " rect 0 0 480 640 ", "SETF position 0 0 10 ",
                           " projected 320 240 10 ", "SETF -> true",
                           "GENF rowbytes 256 area 16 16 48 48 depth 32 maximum 255 first 0", "GENF painted 1024",
                           "GENF -> true", "FINI -> true"})
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
  EXPECT_EQ(output.find("alert"), std::string::npos) << output;
}

}  // namespace

namespace {

// A screen size that is no size is refused before anything runs (the kit
// UI's placement test runs on a size given).
TEST(PluginRunTest, AScreenSizeThatIsNoSizeIsRefused) {
  for (const char* bad : {"0x768", "1024", "40000x100", "x", "800x600junk", "99999999999x100"}) {
    int status = -1;
    const std::string output =
        RunPluginRun(std::string("'") + PLUGIN_MODULE_DIR + "' probe.plm --screen " + bad + " INIT", &status);
    ASSERT_TRUE(WIFEXITED(status)) << bad;
    EXPECT_EQ(WEXITSTATUS(status), 2) << bad;
    EXPECT_EQ(output.find("INIT"), std::string::npos) << bad << "\n" << output;
  }
}

// A display that cannot be opened and a data file that cannot be read end
// the run with status 1 and a message, not an abort.
TEST(PluginRunTest, ADisplayOrDataThatCannotBeHadEndsTheRunPlainly) {
  // A file past a data block's 32-bit size, sparse: refused before it is read.
  const std::string huge = testing::TempDir() + "pluginrun_huge_data";
  if (std::FILE* f = std::fopen(huge.c_str(), "w")) std::fclose(f);
  std::filesystem::resize_file(huge, std::uintmax_t(1) << 32);
  for (const std::string& bad : std::vector<std::string>{"--display :4093", "--data /", "--data /nonexistent/data", "--data " + huge}) {
    int status = -1;
    const std::string output = RunPluginRun(std::string("'") + PLUGIN_MODULE_DIR + "' probe.plm " + bad + " INIT", &status);
    ASSERT_TRUE(WIFEXITED(status)) << bad;
    EXPECT_EQ(WEXITSTATUS(status), 1) << bad;
    EXPECT_EQ(output.find("INIT"), std::string::npos) << bad << "\n" << output;
  }
  std::filesystem::remove(huge);
}

}  // namespace

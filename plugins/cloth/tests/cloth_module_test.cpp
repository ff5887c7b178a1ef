// The Veltrix module as the animation program loads it, driven by pluginrun.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

#if defined(PLUGINRUN_PATH) && defined(VELTRIX_DIR)
std::string RunPluginRun(const std::string& arguments, int* status) {
  const std::string command = std::string(PLUGINRUN_PATH) + " '" + VELTRIX_DIR + "' " + arguments + " 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  *status = pipe ? ::pclose(pipe) : -1;
  return output;
}

TEST(ClothModuleTest, TheProgramLoadsTheModuleAndRunsAnInstanceThrough) {
  int status = -1;
  // 'INIT' needs "Veltrix.rsc" beside the module: true means it was found
  // and opened.
  const std::string output = RunPluginRun("Veltrix.plm --element Cloth INIT INFO SETM GENM FINI", &status);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  for (const char* line : {"INIT -> true", "INFO VLTX 1 \"Veltrix\" flags 0x6000000f", "INFO -> true", "SETM -> true",
                           "GENM -> true", "FINI -> true"})
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
  EXPECT_EQ(output.find("alert"), std::string::npos) << output;
}

// The settings command opens the dialog from the module's resource file
// with its title, whichever way it ends, and the instance goes on.
TEST(ClothModuleTest, TheSettingsCommandShowsTheDialogThroughTheProgram) {
  for (const char* answer : {"ok", "cancel"}) {
    int status = -1;
    const std::string output =
        RunPluginRun(std::string("Veltrix.plm --element Cloth --answer ") + answer + " INIT INTF INTF FINI", &status);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    std::size_t at = 0, shown = 0;
    while ((at = output.find("dialog Veltrix 1.0:", at)) != std::string::npos) ++shown, ++at;
    EXPECT_EQ(shown, 2u) << answer << "\n" << output;
    EXPECT_NE(output.find("INTF -> true"), std::string::npos) << output;
    EXPECT_NE(output.find("FINI -> true"), std::string::npos) << output;
    EXPECT_EQ(output.find("alert"), std::string::npos) << output;
  }
}
#endif

}  // namespace

// The manager and slave programs with the farm key: a manager holding the
// key renders a job on a slave that asks for it; without a key each says at
// start that the farm must run on a trusted network; a key file others may
// read keeps the manager from starting.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "base/fourcc.h"
#include "farm/manager/control/tests/farm_process_support.h"

namespace {

using namespace control_test;

using FarmKeyProgramsTest = FarmProcessTest;

// Writes the key and a newline to the program's FarmKey file, then sets the file's mode by chmod,
// so the bits a test asks for hold whatever the umask is.
void PutKey(const FarmMachine& m, const std::string& program, const std::string& key, mode_t mode = 0600) {
  const std::string folder = m.root + "config/" + program + "/Preferences/";
  fs::create_directories(folder);
  // The temporary stream is destroyed at the end of this statement, so the key is flushed and the
  // file closed before the mode changes.
  std::ofstream(folder + "FarmKey") << key << "\n";
  ::chmod((folder + "FarmKey").c_str(), mode);
}

// The manager's preferences with the local slave off: every frame goes over the wire.
void NoLocalSlave(const FarmMachine& m) {
  const std::string folder = m.root + "config/Kestrova/Preferences/";
  fs::create_directories(folder);
  // The length is passed because the bytes start with a zero: inserted as a C string they would
  // write nothing.
  std::ofstream(folder + "KestrovaPrefs", std::ios::binary).write("\0\0\0\2\0\0\0", 7);
}

// Both programs hold the same key and the manager has no local slave, so the two images can come
// from s1 alone.
TEST_F(FarmKeyProgramsTest, AManagerWithTheKeyRendersAJobOnASlaveThatAsksForIt) {
  Machine manager = MakeMachine("manager", "Kestrova", KESTROVA_PATH);
  Machine s1 = MakeMachine("slave1", "Kestrova Slave", SLAVE_PROGRAM_PATH);
  const std::string key = "the farm key of this test, shared by both";
  PutKey(manager, "Kestrova", key);
  PutKey(s1, "Kestrova Slave", key);
  NoLocalSlave(manager);
  ::setenv("XDG_DATA_HOME", (manager.root + "data").c_str(), 1);
  // Publish runs in the test's own process, so the variable set above must already point at the
  // manager's data folder.
  Publish("Shot", 2, Atlas::MakeFourCC("PNGf"), "Shot.png");

  Process slave(s1.program, {"--headless"}, s1.env, scratch + "slave.err");
  // The slave must be up before the manager starts and tries to reach it.
  ASSERT_TRUE(slave.WaitForLine("Status:  Waiting"));
  const std::string a1 = "127.0.0.1:" + std::to_string(s1.port);
  Process kestrova(manager.program, {"--headless", "--add-slave", a1}, manager.env, scratch + "manager.err");
  ASSERT_TRUE(kestrova.WaitForLine("Finished stitching job Shot")) << ReadText(scratch + "manager.err");
  kestrova.Signal(SIGTERM);
  EXPECT_EQ(kestrova.Wait(), 0);
  // The exact list shows that the slave rendered frames 1 and 2 once each, in that order.
  EXPECT_EQ(Counted(s1), (std::vector<std::string>{"1", "2"}));
  for (int n = 1; n <= 2; ++n)
    EXPECT_EQ(ReadText(scratch + "out/Shot_000" + std::to_string(n) + ".png"), "STUB IMAGE frame " + std::to_string(n));
  slave.Signal(SIGTERM);
  EXPECT_EQ(slave.Wait(), 0);
  // Both programs have ended by now, so their error files are complete and a missing notice is
  // really missing.
  EXPECT_EQ(ReadText(scratch + "manager.err").find("trusted network"), std::string::npos);
  EXPECT_EQ(ReadText(scratch + "slave.err").find("trusted network"), std::string::npos);
}

// No PutKey here: both machines start with fresh folders and no key file.
TEST_F(FarmKeyProgramsTest, WithoutAKeyBothSayTheFarmNeedsATrustedNetwork) {
  Machine manager = MakeMachine("manager", "Kestrova", KESTROVA_PATH);
  Machine s1 = MakeMachine("slave1", "Kestrova Slave", SLAVE_PROGRAM_PATH);
  Process slave(s1.program, {"--headless"}, s1.env, scratch + "slave.err");
  ASSERT_TRUE(slave.WaitForLine("Status:  Waiting"));
  Process kestrova(manager.program, {"--headless"}, manager.env, scratch + "manager.err");
  // The manager writes its notice before it starts its session.
  for (int i = 0; i < 500 && ReadText(scratch + "manager.err").find("trusted network") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The loop above gives up after about 500 x 20 ms, or 10 seconds. A notice that never came then
  // fails the comparison below instead of hanging the test.
  kestrova.Signal(SIGTERM);
  kestrova.Wait();
  slave.Signal(SIGTERM);
  slave.Wait();
  // The whole file is compared, so a second notice or any other line on stderr fails the test too.
  EXPECT_EQ(ReadText(scratch + "manager.err"),
            "Kestrova: no farm key is set: any host that reaches the farm can command it; run the farm on a trusted "
            "network only.\n");
  EXPECT_EQ(ReadText(scratch + "slave.err"),
            "Kestrova Slave: no farm key is set: any host that reaches the farm can command it; run the farm on a "
            "trusted network only.\n");
}

TEST_F(FarmKeyProgramsTest, AKeyFileOthersCanReadKeepsTheManagerFromStarting) {
  Machine manager = MakeMachine("manager", "Kestrova", KESTROVA_PATH);
  // Mode 0640 adds read permission for the group alone, which must be enough for a refusal.
  PutKey(manager, "Kestrova", "the farm key of this test, shared by both", 0640);
  Process kestrova(manager.program, {"--headless"}, manager.env, scratch + "manager.err");
  // No signal is sent: the manager has to end by itself, with exit code 1.
  EXPECT_EQ(kestrova.Wait(), 1);
  const std::string errors = ReadText(scratch + "manager.err");
  EXPECT_NE(errors.find("Kestrova/Preferences/FarmKey can be read or changed by other users (mode 640)"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("chmod 600"), std::string::npos);
}

TEST_F(FarmKeyProgramsTest, ANewKeyIsWrittenForItsOwnerOnly) {
  Machine manager = MakeMachine("manager", "Kestrova", KESTROVA_PATH);
  Process kestrova(manager.program, {"--new-farm-key"}, manager.env, scratch + "manager.err");
  EXPECT_EQ(kestrova.Wait(), 0);
  struct stat st {};
  ASSERT_EQ(::stat((manager.root + "config/Kestrova/Preferences/FarmKey").c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A second run must refuse, so that an existing key is not replaced. Its messages go to a file
  // of their own.
  Process again(manager.program, {"--new-farm-key"}, manager.env, scratch + "again.err");
  EXPECT_EQ(again.Wait(), 1);
  EXPECT_NE(ReadText(scratch + "again.err").find("exists already"), std::string::npos);
}

}  // namespace

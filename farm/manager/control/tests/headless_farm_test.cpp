// The manager program run without a window against two slave programs, each
// process in folders, environment and ports of its own, with the stand-in
// front end counting the frames it renders.
#include "base/fourcc.h"
#include "farm/manager/control/tests/farm_process_support.h"

namespace {

using namespace control_test;

using HeadlessFarmTest = FarmProcessTest;

// Three programs run as processes of their own: two slaves, then a manager that is given their
// addresses. The checks leave open which renderer takes which frame, since that depends on timing;
// they fix only the sum of the work, the pictures and the log lines.
TEST_F(HeadlessFarmTest, ThreeFramesOnTheLocalSlaveAndTwoSlavesBecomeNumberedCopies) {
  Machine manager = MakeMachine("manager", "Kestrova", KESTROVA_PATH);
  Machine s1 = MakeMachine("slave1", "Kestrova Slave", SLAVE_PROGRAM_PATH);
  Machine s2 = MakeMachine("slave2", "Kestrova Slave", SLAVE_PROGRAM_PATH);
  // The job goes into the manager's job folder.
  ::setenv("XDG_DATA_HOME", (manager.root + "data").c_str(), 1);
  // The variable is set in the test's own process because Publish runs here, while the programs
  // get their environment from the machine's env. The returned name is the job's folder, looked
  // for again at the end.
  const std::string job = Publish("Shot", 3, Atlas::MakeFourCC("PNGf"), "Shot.png");

  Process slave1(s1.program, {"--headless"}, s1.env);
  Process slave2(s2.program, {"--headless"}, s2.env);
  // Both slaves must be waiting before the manager starts, as it gets their addresses on its
  // command line.
  ASSERT_TRUE(slave1.WaitForLine("Status:  Waiting"));
  ASSERT_TRUE(slave2.WaitForLine("Status:  Waiting"));
  const std::string a1 = "127.0.0.1:" + std::to_string(s1.port), a2 = "127.0.0.1:" + std::to_string(s2.port);
  Process kestrova(manager.program, {"--headless", "--add-slave", a1, "--add-slave", a2}, manager.env);
  ASSERT_TRUE(kestrova.WaitForLine("Finished stitching job Shot"));
  kestrova.Signal(SIGTERM);
  EXPECT_EQ(kestrova.Wait(), 0);

  EXPECT_TRUE(kestrova.Saw("Started stitching job Shot"));
  std::vector<std::string> finished;
  for (const std::string& line : kestrova.lines)
    if (line.find(" finished rendering frame ") != std::string::npos) finished.push_back(line);
  EXPECT_EQ(finished.size(), 3u);
  // A line must start with one of the three renderers. The space after the address belongs to the
  // match: without it, a port 1617 would also match a port 16170.
  for (const std::string& line : finished) {
    const bool known = line.rfind("Slave local ", 0) == 0 || line.rfind("Slave " + a1 + " ", 0) == 0 ||
                       line.rfind("Slave " + a2 + " ", 0) == 0;
    EXPECT_TRUE(known) << line;
    EXPECT_NE(line.find(" of job Shot"), std::string::npos);
  }
  // The fixed "000" before the number gives four digits only for frames 1 to 9; frame 2 is
  // Shot_0002.png holding "STUB IMAGE frame 2".
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(ReadText(scratch + "out/Shot_000" + std::to_string(n) + ".png"), "STUB IMAGE frame " + std::to_string(n));
  EXPECT_FALSE(fs::exists(manager.root + "data/Orvane/Kestrova Jobs/" + job));
  // Every frame was rendered once, somewhere.
  std::vector<std::string> all;
  for (const Machine* m : {&manager, &s1, &s2}) {
    const std::vector<std::string> c = Counted(*m);
    all.insert(all.end(), c.begin(), c.end());
  }
  // The three counts arrive machine by machine, so they are sorted before comparing. A frame
  // rendered twice would show as 1, 2, 2, 3 and fail.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{"1", "2", "3"}));
  slave1.Signal(SIGTERM);
  slave2.Signal(SIGTERM);
  EXPECT_EQ(slave1.Wait(), 0);
  EXPECT_EQ(slave2.Wait(), 0);
}

TEST_F(HeadlessFarmTest, AJobWithAMissingInputStopsWhileBothSlavesFinishTheNextJob) {
  Machine manager = MakeMachine("manager", "Kestrova", KESTROVA_PATH);
  Machine s1 = MakeMachine("slave1", "Kestrova Slave", SLAVE_PROGRAM_PATH);
  Machine s2 = MakeMachine("slave2", "Kestrova Slave", SLAVE_PROGRAM_PATH);
  ::setenv("XDG_DATA_HOME", (manager.root + "data").c_str(), 1);
  const std::uint32_t png = Atlas::MakeFourCC("PNGf");
  const std::string broken = Publish("Broken", 2, png, "Broken.png", false, false, 2);
  Publish("Shot", 4, png, "Shot.png");
  // The local slave is disabled in the manager's preferences: only the two slaves render.
  const std::string prefs = manager.root + "config/Kestrova/Preferences/";
  fs::create_directories(prefs);
  // Seven bytes: version 2 in four bytes, high byte first, then 0 for a disabled local slave, then
  // a two-byte slave count of 0. The length is given because the text holds zero bytes, at which a
  // plain << would stop.
  std::ofstream(prefs + "KestrovaPrefs", std::ios::binary).write("\0\0\0\2\0\0\0", 7);

  Process slave1(s1.program, {"--headless"}, s1.env);
  Process slave2(s2.program, {"--headless"}, s2.env);
  ASSERT_TRUE(slave1.WaitForLine("Status:  Waiting"));
  ASSERT_TRUE(slave2.WaitForLine("Status:  Waiting"));
  const std::string a1 = "127.0.0.1:" + std::to_string(s1.port), a2 = "127.0.0.1:" + std::to_string(s2.port);
  Process kestrova(manager.program, {"--headless", "--add-slave", a1, "--add-slave", a2}, manager.env);
  // The result is kept and asserted only after the manager has been stopped, so its exit status is
  // checked even when the job did not finish.
  const bool finished = kestrova.WaitForLine("Finished stitching job Shot");
  kestrova.Signal(SIGINT);
  EXPECT_EQ(kestrova.Wait(), 0);
  ASSERT_TRUE(finished);

  EXPECT_TRUE(kestrova.Saw("An error was encountered in job Broken: The input file " + scratch + "gone.prj is missing"));
  // The missing file must be reported against the job, not blamed on a slave.
  for (const std::string& line : kestrova.lines) EXPECT_EQ(line.find("error was encountered at slave"), std::string::npos) << line;
  // One finished frame of Shot from each address is enough; how the four frames are shared out is
  // left open.
  for (const std::string& address : {a1, a2}) {
    bool finishedShot = false;
    for (const std::string& line : kestrova.lines)
      finishedShot = finishedShot || (line.rfind("Slave " + address + " finished rendering frame ", 0) == 0 &&
                                      line.find(" of job Shot") != std::string::npos);
    EXPECT_TRUE(finishedShot) << address;
  }
  EXPECT_FALSE(kestrova.Saw("Started stitching job Broken"));
  // The stopped job keeps its folder, unlike the finished job in the test above.
  EXPECT_TRUE(fs::exists(manager.root + "data/Orvane/Kestrova Jobs/" + broken));
  EXPECT_TRUE(Counted(manager).empty());
  // The preferences were saved at the end: the local slave stays disabled, the slaves are listed.
  const std::string saved = ReadText(prefs + "KestrovaPrefs");
  // The last of these bytes went from 0 to 2: the slaves added on the command line are now in the
  // file.
  EXPECT_EQ(saved.substr(0, 7), std::string("\0\0\0\2\0\0\2", 7));
  EXPECT_NE(saved.find(a1), std::string::npos);
  slave1.Signal(SIGTERM);
  slave2.Signal(SIGTERM);
}

}  // namespace

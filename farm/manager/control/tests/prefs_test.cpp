// The manager's preferences: the bytes written, what a restart restores,
// older and shorter files, addresses that cannot be added again.
#include <filesystem>
#include <fstream>

#include "base/fourcc.h"
#include "farm/manager/control/fwg_prefs.h"
#include "farm/manager/control/tests/control_test_support.h"

namespace {

using namespace control_test;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const std::uint32_t kPng = Atlas::MakeFourCC("PNGf");

// Each StartWithPrefs call acts as a restart: it builds a new controller, so what a test finds
// afterwards came from the preference file and the published jobs. Tests either let
// WriteManagerPrefs produce the file or lay down its bytes by hand.
class PrefsTest : public ControlTest {
 protected:
  // The controller as start-up makes it: the saved job order, then the slaves.
  void StartWithPrefs() {
    // The old controller goes first because it was given a pointer to display, which is replaced
    // two lines below.
    control.reset();
    drivers.clear();
    display = Fwg_DisplayState();
    Rm_ControlSetup setup;
    setup.display = &display;
    setup.target = &target;
    // Both factories hand out the fixture's drivers and ignore the address and port, so names such
    // as "server" need no real machine.
    setup.makeLocal = [this](Comm_EventQueue&) { return NewDriver(); };
    setup.makeRemote = [this](Comm_EventQueue&, const std::string&, std::uint16_t) { return NewDriver(); };
    setup.media = NoMedia();
    setup.applySavedOrder = [this](std::vector<std::string>& names, std::vector<bool>& marks) {
      return ApplySavedJobOrder(File(), names, marks);
    };
    control = std::make_unique<Rm_KestrovaControl>(std::move(setup));
    // The slaves are added to a finished controller, so this follows its construction, whereas the
    // job order is asked for through the callback above. The text is empty when there is nothing
    // to report.
    message = RestoreSlaves(File(), *control);
  }
  Atlas::FS_Locator File() { return Atlas::FS_Locator((scratch + "prefs/KestrovaPrefs").c_str()); }
  void WriteBytes(const Bytes& b) {
    fs::create_directories(scratch + "prefs");
    std::ofstream(scratch + "prefs/KestrovaPrefs", std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  Bytes ReadBytes() {
    const std::string text = ReadText(scratch + "prefs/KestrovaPrefs");
    return Bytes(text.begin(), text.end());
  }
  // A text as the file stores it: a two-byte length, high byte first, then the characters without
  // a closing zero. "server:1616" becomes 0, 11 and its 11 characters.
  static Bytes Counted(const std::string& s) {
    Bytes b{std::uint8_t(s.size() >> 8), std::uint8_t(s.size())};
    b.insert(b.end(), s.begin(), s.end());
    return b;
  }
  // Keeps the file's sections apart in the tests, one brace group each, and joins them into one
  // run of bytes.
  static Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }
  std::string message;
};

TEST_F(PrefsTest, TheFileHoldsTheSlavesAndTheJobOrderAndARestartRestoresThem) {
  const std::string a = Publish("A", 1, kPng, "A.png");
  clock += 10;
  const std::string b = Publish("B", 1, kPng, "B.png");
  fs::create_directories(scratch + "prefs");
  StartWithPrefs();
  EXPECT_EQ(message, "");
  // An address without a port is given 1616, as the bytes below show.
  ASSERT_TRUE(control->AddSlave("server"));
  ASSERT_TRUE(control->AddSlave("server:2000"));
  // Index 0 is the local slave; added slaves count from 1.
  control->SetSlaveEnable(0, false);
  ASSERT_TRUE(control->ReorderJobs({1, 0}));
  WriteManagerPrefs(File(), PrefsOf(*control));
  // The second write meets an existing file and must replace it with the same bytes.
  WriteManagerPrefs(File(), PrefsOf(*control));
  // In order: version 2, local slave off, two slaves, their addresses, one mark for each, then two
  // jobs, their folder names and marks. A mark of 1 means enabled, and the marks follow all the
  // texts of their section.
  EXPECT_EQ(ReadBytes(), Join({{0, 0, 0, 2}, {0}, {0, 2}, Counted("server:1616"), Counted("server:2000"), {1, 1},
                               {0, 2}, Counted(b), Counted(a), {1, 1}}));
  // Written twice: one file, no backup, no leftover.
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch + "prefs"), fs::directory_iterator()), 1);

  control->SetSlaveEnable(2, false);
  // After the reordering, job 1 is A.
  control->SetJobEnable(1, false);
  WriteManagerPrefs(File(), PrefsOf(*control));
  StartWithPrefs();
  ASSERT_EQ(control->SlaveCount(), 3);
  EXPECT_TRUE(control->Slave(0).Disabled());
  EXPECT_EQ(control->Slave(1).Address(), "server:1616");
  EXPECT_FALSE(control->Slave(1).Disabled());
  EXPECT_EQ(control->Slave(2).Address(), "server:2000");
  EXPECT_TRUE(control->Slave(2).Disabled());
  ASSERT_EQ(control->JobCount(), 2);
  EXPECT_EQ(control->Job(0).FolderName(), b);
  EXPECT_EQ(control->Job(1).FolderName(), a);
  EXPECT_TRUE(control->Job(1).Disabled());
  EXPECT_FALSE(display.JobMark(1));
}

TEST_F(PrefsTest, OlderShorterAndDamagedFiles) {
  const std::string a = Publish("A", 1, kPng, "A.png");
  clock += 10;
  const std::string b = Publish("B", 1, kPng, "B.png");
  clock += 10;
  const std::string c = Publish("C", 1, kPng, "C.png");

  // Version 1: no local byte, the local slave stays enabled; the file ends
  // after the slaves: the jobs are sorted by name.
  WriteBytes(Join({{0, 0, 0, 1}, {0, 1}, Counted("server"), {0}}));
  StartWithPrefs();
  EXPECT_FALSE(control->Slave(0).Disabled());
  ASSERT_EQ(control->SlaveCount(), 2);
  // The single mark after the address is 0, so the slave comes back disabled.
  EXPECT_TRUE(control->Slave(1).Disabled());
  EXPECT_EQ(control->Job(0).Name(), "A");
  EXPECT_EQ(control->Job(2).Name(), "C");

  // A saved order B, A: C, new, follows them, enabled.
  WriteBytes(Join({{0, 0, 0, 2}, {1}, {0, 0}, {0, 2}, Counted(b), Counted(a), {0, 1}}));
  StartWithPrefs();
  ASSERT_EQ(control->JobCount(), 3);
  EXPECT_EQ(control->Job(0).Name(), "B");
  // The marks {0, 1} go with the saved order: B is off, A is on.
  EXPECT_TRUE(control->Job(0).Disabled());
  EXPECT_EQ(control->Job(1).Name(), "A");
  EXPECT_EQ(control->Job(2).Name(), "C");
  EXPECT_FALSE(control->Job(2).Disabled());

  // One address that cannot be added: the later ones keep their marks.
  WriteBytes(Join({{0, 0, 0, 2}, {1}, {0, 3}, Counted("bad:port"), Counted("s1"), Counted("s2"), {1, 0, 1}}));
  StartWithPrefs();
  EXPECT_EQ(message,
            "One of the slave IP addresses couldn't be read from the preference file and must be entered again.");
  ASSERT_EQ(control->SlaveCount(), 3);
  // Marks belong to positions in the file, not in the resulting list. Of {1, 0, 1} the refused
  // address uses up the first, leaving s1 off and s2 on; without that, s1 would take the 1 and s2
  // the 0.
  EXPECT_TRUE(control->Slave(1).Disabled());
  EXPECT_FALSE(control->Slave(2).Disabled());

  WriteBytes(Join({{0, 0, 0, 2}, {1}, {0, 2}, Counted("x:1"), Counted("y:"), {1, 1}}));
  StartWithPrefs();
  // "x:1" is accepted and "y:" refused for its empty port, so the message speaks of one address.
  // With both refused, as in the next file, the wording changes to "Some".
  EXPECT_EQ(message, "One of the slave IP addresses couldn't be read from the preference file and must be entered again.");
  WriteBytes(Join({{0, 0, 0, 2}, {1}, {0, 2}, Counted("x:"), Counted("y:"), {1, 1}}));
  StartWithPrefs();
  EXPECT_EQ(message, "Some slave IP addresses couldn't be read from the preference file and must be entered again.");

  // Cut short inside a text.
  WriteBytes(Join({{0, 0, 0, 2}, {1}, {0, 1}, {0, 40}, {'s'}}));
  StartWithPrefs();
  // The length promises 40 characters but only one follows. Reading gives up with a message of its
  // own, and the controller still starts with the local slave and the jobs sorted by name.
  EXPECT_EQ(message, "Sorry, the preferences couldn't be read. The slave IP addresses will have to be entered again.");
  EXPECT_EQ(control->SlaveCount(), 1);
  EXPECT_EQ(control->Job(0).Name(), "A");
}

}  // namespace

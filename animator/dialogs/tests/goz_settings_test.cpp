// The program's GoZ registration on a bridge root in a scratch home: what
// the status reads from the files, what the install writes, and the dialog.
#include "animator/dialogs/goz_settings.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/shell/dialog_helpers.h"
#include "base/files/fs_folders.h"
#include "base/tests/scratch_folder.h"
#include "framework/alerts.h"
#include "framework/controls/control_access.h"
#include "framework/controls/static_text.h"

namespace fs = std::filesystem;

namespace {

// The path SetUp registers as the program file. The tests expect it in the path file and in the
// config file's first line, and the table of hand-written files cuts the config text by this
// string's length.
constexpr const char* kExe = "/opt/Orvane/bin/Orvane_Animator";

class GoZTest : public SmallDialogTest {
 protected:
  // The environment and user-dirs.dirs are written before the folder registry is created, so that
  // what it looks up through HOME or XDG_CONFIG_HOME lands in the scratch home and not in the real
  // one.
  void SetUp() override {
    SmallDialogTest::SetUp();
    ::setenv("HOME", home.Path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.Path(".config").c_str(), 1);
    fs::create_directories(home.Path(".config"));
    // The file holds the literal text $HOME, which its reader has to expand. Shared is not the
    // usual name of the public folder, so a root found under it shows that this setting was read.
    home.WriteFile(".config/user-dirs.dirs", "XDG_PUBLICSHARE_DIR=\"$HOME/Shared\"\n");
    Atlas::FS_CreateFolderRegistry();
    Atlas::FS_RegisterFolder(Atlas::kFolderProgramFile, Atlas::FS_Locator(kExe));
  }
  // Undoes SetUp in reverse order: the registry goes before the base fixture's teardown.
  void TearDown() override {
    Atlas::FS_ClearFolderRegistry();
    SmallDialogTest::TearDown();
  }
  // Spelled out here and not asked of GoZ_BridgeRoot, so a wrong root in the program shows as a
  // mismatch. It makes no folder; each test creates what it needs.
  std::string Root() const { return home.Path("Shared/Pixologic"); }
  // Without a name this is the folder itself with no slash at its end; a name is joined with one.
  std::string App(const std::string& name = "") const { return Root() + "/GoZApps/Orvane" + (name.empty() ? "" : "/" + name); }
  // A root whose ZBrush folder names an existing project folder.
  void FreshRoot() {
    // create_directories accepts folders that exist, so FreshRoot may be called again within a
    // test. It does not clear an earlier install under App().
    fs::create_directories(Root() + "/GoZBrush");
    fs::create_directories(home.Path("Projects"));
    // The line ends in CR and LF. The status has to strip both, as the first test compares the
    // project folder with the bare path.
    home.WriteFile("Shared/Pixologic/GoZBrush/GoZ_ProjectPath.txt", home.Path("Projects") + "\r\n");
  }
  // Binary mode keeps each CR and LF as given. The temporary stream closes at the end of the
  // statement, so a Status() after it sees all the bytes.
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // A file that cannot be opened reads as an empty string, not as an error; a comparison with the
  // expected text then fails.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  GoZBridgeStatus Status() {
    std::string project;
    return GoZ_GetStatus(project);
  }
  // Install, then the alert that follows: its message, and Return.
  void ClickInstallAndReadAlert(DialogClicker& clicker, std::string& alert) {
    // Call this before the dialog opens. The look at the alert is queued from the click's
    // callback, so it is meant for the window after the settings dialog. Both arguments are held
    // by reference and must outlive the dialog; alert keeps its old text if the window is no
    // FWStandardAlert.
    clicker.ClickNext(kGoZInstallButton, [&] {
      clicker.LookNext(
          [&](FWWindow* a) {
            if (auto* w = dynamic_cast<FWStandardAlert*>(a)) alert = w->GetMessage().CString();
          },
          [this] { Key(FWKey::kReturn); });
    });
  }
  std::string Locate() const { return Read(App(kGoZLocateProgram)); }

  ScratchFolder home;
};

// Builds the bridge up one piece at a time: no root, a root without a path file, a path file
// naming a missing folder, then a usable project folder. Each status thus has one new cause.
TEST_F(GoZTest, TheStatusTellsAMissingRootAProjectPathAndAnInstall) {
  EXPECT_EQ(Status(), kGoZNoBridge);
  fs::create_directories(Root());
  EXPECT_EQ(Status(), kGoZNoProjectPath);
  fs::create_directories(Root() + "/GoZBrush");
  home.WriteFile("Shared/Pixologic/GoZBrush/GoZ_ProjectPath.txt", home.Path("gone") + "\r\n");
  EXPECT_EQ(Status(), kGoZNoProjectPath);
  FreshRoot();
  std::string project;
  EXPECT_EQ(GoZ_GetStatus(project), kGoZNotInstalled);
  EXPECT_EQ(project, home.Path("Projects"));

  // The application folder does not exist yet; the install has to make it.
  ASSERT_TRUE(GoZ_Install(GoZ_ApplicationFolder(GoZ_BridgeRoot())));
  EXPECT_EQ(Status(), kGoZInstalled);
  EXPECT_EQ(Read(App(kGoZPathFile)), std::string(kExe) + "\r\n");
  // The comparison is byte for byte, tabs and line ends included. The key TAMPLATE is spelled the
  // same way in the table below, whose first row must count as installed, so the spelling is part
  // of the format.
  EXPECT_EQ(Read(App(kGoZInfoFile)),
            "NAME\t\t\t=\t\"Orvane\"\r\nGOZ_VERSION\t=\t1\r\nEXTENSION\t\t=\t\".GoZ\"\r\n"
            "TAMPLATE\t\t=\t\"GoZ Complete Binary.GoZ\"\r\nLOCATE_COMMAND\t=\t\"GoZLocateOrvane.exe\"\r\n");
  const std::string config = Read(App(kGoZConfigFile));
  // rfind with start position 0 can match at index 0 and nowhere else, which makes this a test for
  // the beginning of the text.
  EXPECT_EQ(config.rfind(std::string("PATH = \"") + kExe + "\"\r\n", 0), 0u) << config;
  EXPECT_EQ(config, GoZ_ConfigFileText());
  struct stat st;
  ASSERT_EQ(::stat(App(kGoZLocateProgram).c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions, which must let everyone run the
  // program.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // The locate program is a shell script, although LOCATE_COMMAND above names an .exe.
  EXPECT_EQ(Locate().substr(0, 9), "#!/bin/sh");
}

// Each row changes one file of a fresh install and says what the status is then.
TEST_F(GoZTest, HandWrittenFilesCountByKeyValueAndExactPath) {
  FreshRoot();
  struct Case {
    const char* what;
    std::string file, text;
    GoZBridgeStatus status;
  };
  const std::string exe = kExe;
  // "COMMENT = " is 10 characters, and 290 more make 300 before the line end. The row puts this
  // line before a valid info text and still expects no install, so nothing after the long line may
  // count.
  const std::string longLine = "COMMENT = " + std::string(290, 'x') + "\r\n";
  // The first config line is PATH = " (8 characters), the path, then a quote, CR and LF (3). With
  // the 31 characters of kExe, substr drops 42, and the row puts its own first line there. The
  // rows also show that the info file's values need their quotes while the config's path does not.
  const Case cases[] = {
      {"lower-case keys, single blanks", kGoZInfoFile,
       "name = \"Orvane\"\r\ngoz_version = 1\r\nextension = \".GoZ\"\r\ntamplate = \"GoZ Complete Binary.GoZ\"\r\n"
       "locate_command = \"GoZLocateOrvane.exe\"\r\n",
       kGoZInstalled},
      {"values without quotes", kGoZInfoFile,
       "NAME=Orvane\nGOZ_VERSION=1\nEXTENSION=.GoZ\nTAMPLATE=GoZ Complete Binary.GoZ\nLOCATE_COMMAND=GoZLocateOrvane.exe\n",
       kGoZNotInstalled},
      {"a repeated key: its first value counts", kGoZInfoFile, GoZ_InfoFileText() + "NAME = \"Other\"\r\n",
       kGoZInstalled},
      {"a repeated key: a wrong first value", kGoZInfoFile, "NAME = \"Other\"\r\n" + GoZ_InfoFileText(),
       kGoZNotInstalled},
      {"a 300-character line ends the reading", kGoZInfoFile, longLine + GoZ_InfoFileText(), kGoZNotInstalled},
      {"a path without quotes", kGoZConfigFile, "PATH = " + exe + "\r\n" + GoZ_ConfigFileText().substr(exe.size() + 11),
       kGoZInstalled},
      {"a path in another letter case", kGoZConfigFile,
       "PATH = \"/opt/orvane/bin/Orvane_Animator\"\r\n" + GoZ_ConfigFileText().substr(exe.size() + 11),
       kGoZNotInstalled},
      {"another copy of the program", kGoZPathFile, "/usr/bin/Orvane_Animator\r\n", kGoZNotInstalled},
      {"the path file in another letter case", kGoZPathFile, "/opt/Orvane/bin/orvane_animator\r\n",
       kGoZNotInstalled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Installing again in each round undoes the file changed by the round before, so one file
    // differs from a good install at a time.
    ASSERT_TRUE(GoZ_Install(GoZ_ApplicationFolder(GoZ_BridgeRoot())));
    Write(App(c.file), c.text);
    EXPECT_EQ(Status(), c.status);
  }
}

TEST_F(GoZTest, ALocateProgramWithOneByteChangedIsOutOfDateAndInstallMendsIt) {
  FreshRoot();
  ASSERT_TRUE(GoZ_Install(GoZ_ApplicationFolder(GoZ_BridgeRoot())));
  std::string bytes = Locate();
  // Flipping the lowest bit of the middle byte keeps the length, so comparing sizes, or the
  // beginning of the file, would not notice it.
  bytes[bytes.size() / 2] ^= 1;
  Write(App(kGoZLocateProgram), bytes);
  EXPECT_EQ(Status(), kGoZNotInstalled);
  // Locate() has read the whole file before Write opens and truncates it, because arguments are
  // evaluated before the call.
  Write(App(kGoZLocateProgram), Locate() + "x");
  EXPECT_EQ(Status(), kGoZNotInstalled);
  ASSERT_TRUE(GoZ_Install(GoZ_ApplicationFolder(GoZ_BridgeRoot())));
  EXPECT_EQ(Status(), kGoZInstalled);
}

// Names that are no regular files are not read: a pipe would wait forever.
TEST_F(GoZTest, APipeOrAFolderAtAFilesNameReadsAsMissing) {
  FreshRoot();
  ASSERT_TRUE(GoZ_Install(GoZ_ApplicationFolder(GoZ_BridgeRoot())));
  // mkfifo fails when the name is taken, so the installed file has to go first.
  fs::remove(App(kGoZInfoFile));
  ASSERT_EQ(::mkfifo(App(kGoZInfoFile).c_str(), 0600), 0);
  EXPECT_EQ(Status(), kGoZNotInstalled);
  fs::remove(Root() + "/GoZBrush/GoZ_ProjectPath.txt");
  ASSERT_EQ(::mkfifo((Root() + "/GoZBrush/GoZ_ProjectPath.txt").c_str(), 0600), 0);
  // The info file is still a pipe, so this also shows that the project path is judged before the
  // application's files.
  EXPECT_EQ(Status(), kGoZNoProjectPath);
  // A folder in the way of a file: the install fails and leaves it.
  fs::remove(App(kGoZInfoFile));
  fs::create_directories(App(kGoZInfoFile));
  EXPECT_FALSE(GoZ_Install(GoZ_ApplicationFolder(GoZ_BridgeRoot())));
  EXPECT_TRUE(fs::is_directory(App(kGoZInfoFile)));
}

TEST_F(GoZTest, TheSplitUpperCasesTrimsAndKeepsALineWithoutEquals) {
  std::string key, value;
  // Blanks and the tab around the key go, and so do the blanks and the CR around the value, but
  // the quotes stay. The value is upper-cased too, so an exact path check, as the table above
  // expects, cannot rest on this result.
  GoZ_SplitSetting(" path \t=  \"/a/B\" \r", key, value);
  EXPECT_EQ(key, "PATH");
  EXPECT_EQ(value, "\"/A/B\"");
  // key and value still hold the last result, so the empty value shows that the split clears it.
  GoZ_SplitSetting("no equals here", key, value);
  EXPECT_EQ(key, "NO EQUALS HERE");
  EXPECT_EQ(value, "");
  // The first equals sign splits; later ones belong to the value.
  GoZ_SplitSetting("a=b=c", key, value);
  EXPECT_EQ(key, "A");
  EXPECT_EQ(value, "B=C");
}

// A link at a file's name is replaced by the file, and what it pointed at
// keeps its bytes.
TEST_F(GoZTest, TheInstallReplacesALinkAndLeavesItsTarget) {
  FreshRoot();
  fs::create_directories(App());
  home.WriteFile("elsewhere.txt", "keep me");
  // Writing through this link would overwrite elsewhere.txt. The install has to put a new file at
  // the link's own name.
  fs::create_symlink(home.Path("elsewhere.txt"), App(kGoZPathFile));
  ASSERT_TRUE(GoZ_Install(GoZ_ApplicationFolder(GoZ_BridgeRoot())));
  EXPECT_FALSE(fs::is_symlink(App(kGoZPathFile)));
  EXPECT_EQ(Read(App(kGoZPathFile)), std::string(kExe) + "\r\n");
  EXPECT_EQ(home.ReadFile("elsewhere.txt"), "keep me");
  // A link to nowhere makes no file where it points.
  fs::remove(App(kGoZInfoFile));
  // Opening a dangling link for writing would create its target, which is why nowhere.txt is
  // looked for after the install.
  fs::create_symlink(home.Path("nowhere.txt"), App(kGoZInfoFile));
  ASSERT_TRUE(GoZ_Install(GoZ_ApplicationFolder(GoZ_BridgeRoot())));
  EXPECT_FALSE(home.Exists("nowhere.txt"));
  EXPECT_EQ(Status(), kGoZInstalled);
}

TEST_F(GoZTest, StatusTwoOffersTheInstallWhichWritesAndReportsTheFolder) {
  FreshRoot();
  DialogClicker clicker;
  bool shown = false;
  std::string status, detail, alert;
  // The callbacks are queued before DoGoZSettings runs the dialog. The first reads the controls
  // while the dialog is up, the second clicks. A control that is not found leaves its string
  // empty, and the comparisons below fail.
  clicker.LookNext(
      [&](FWWindow* d) {
        shown = Dialog_IsControlShown(d, kGoZInstallButton);
        if (auto* t = FWFindControl<StaticText>(d, kGoZStatusText)) status = t->GetLabelText().CString();
        if (auto* t = FWFindControl<StaticText>(d, kGoZDetailText)) detail = t->GetLabelText().CString();
      },
      [&] { ClickInstallAndReadAlert(clicker, alert); });
  DoGoZSettings();
  EXPECT_TRUE(shown);
  // The expected texts come from the same string list as the dialog's, so a new wording does not
  // break the test; the choice of entry and the folder put into it are what is checked.
  FWStr<255> expected;
  expected.SetFromStringList(kGoZTextList, kGoZStatusEntry);
  expected.SubstituteParam(FWDynamicString(home.Path("Projects").c_str()), 0);
  EXPECT_EQ(status, expected.CString());
  expected.SetFromStringList(kGoZTextList, kGoZNotInstalledEntry);
  EXPECT_EQ(detail, expected.CString());
  expected.SetFromStringList(kGoZTextList, kGoZDoneEntry);
  expected.SubstituteParam(FWDynamicString((App() + "/").c_str()), 0);
  EXPECT_EQ(alert, expected.CString());
  EXPECT_EQ(Status(), kGoZInstalled);

  // Installed now: no install button, and OK writes nothing.
  fs::remove(App(kGoZConfigFile));
  Write(App(kGoZConfigFile), GoZ_ConfigFileText());
  // The time is taken after the file was written anew, so a rewrite by OK would show as a later
  // time.
  const auto written = fs::last_write_time(App(kGoZConfigFile));
  // shown is still true from the first dialog, so a false below proves that this callback ran and
  // found the button hidden.
  clicker.LookNext([&](FWWindow* d) { shown = Dialog_IsControlShown(d, kGoZInstallButton); },
                   [&] { Key(FWKey::kReturn); });
  DoGoZSettings();
  EXPECT_FALSE(shown);
  EXPECT_EQ(fs::last_write_time(App(kGoZConfigFile)), written);
}

TEST_F(GoZTest, NoBridgeOnlyInformsAndNamesTheRoot) {
  DialogClicker clicker;
  // Starts as true, so that the false expected below has to come from the dialog.
  bool shown = true;
  std::string status;
  clicker.LookNext(
      [&](FWWindow* d) {
        shown = Dialog_IsControlShown(d, kGoZInstallButton);
        if (auto* t = FWFindControl<StaticText>(d, kGoZStatusText)) status = t->GetLabelText().CString();
      },
      [&] { Key(FWKey::kReturn); });
  DoGoZSettings();
  EXPECT_FALSE(shown);
  EXPECT_NE(status.find(Root() + "/"), std::string::npos) << status;
  // Looking at the status and closing the dialog must not create the bridge root.
  EXPECT_FALSE(fs::exists(Root()));
}

// The user may not write the path file: the install fails with the error
// alert and the file keeps its bytes.  The superuser writes anything, so the
// command runs in a child as nobody.
TEST_F(GoZTest, AReadOnlyPathFileFailsTheInstallAndKeepsItsBytes) {
  FreshRoot();
  fs::create_directories(App());
  // The old path differs from kExe, so the status is not installed and the dialog offers its
  // button.
  home.WriteFile("Shared/Pixologic/GoZApps/Orvane/Orvane_Path.txt", "/old/copy\r\n");
  ::chmod(App(kGoZPathFile).c_str(), 0444);
  // Nobody walks and writes the folders; only the path file is closed to it.
  for (std::string p = App(); p.size() >= home.Path().size(); p = fs::path(p).parent_path().string())
    ::chmod(p.c_str(), 0777);
  // The change of user cannot be taken back, so it happens in a child; the parent keeps its rights
  // for the checks and the clean-up.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    if (::geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      // The group is changed first: once setuid has given up root, setgid would no longer be
      // allowed.
      if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(2);
    }
    DialogClicker clicker;
    std::string alert;
    ClickInstallAndReadAlert(clicker, alert);
    DoGoZSettings();
    FWStr<255> failed;
    failed.SetFromStringList(kGoZTextList, kGoZFailedEntry);
    // _exit ends the child without destructors or exit handlers, so the copied fixture does not
    // clean up files the parent still has to check, and the child does not go on to run other
    // tests.
    _exit(alert == failed.CString() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit code means something only if the child ended by itself; a crash or a signal stops the
  // test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no failure alert; 2: could not become nobody";
  EXPECT_EQ(Read(App(kGoZPathFile)), "/old/copy\r\n");
  EXPECT_FALSE(fs::exists(App(kGoZInfoFile)));
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(App())) files += entry.is_regular_file() ? 1 : 0;
  // The old path file is the one regular file left: the failed install leaves no finished file and
  // no temporary one.
  EXPECT_EQ(files, 1u);
}

// A folder or a pipe where the install writes a file: what cannot take the
// file fails the install, and a fresh install after it mends all.
TEST_F(GoZTest, AFolderAtAFilesNameFailsTheInstall) {
  for (const char* name : {kGoZPathFile, kGoZInfoFile, kGoZConfigFile, kGoZLocateProgram}) {
    SCOPED_TRACE(name);
    FreshRoot();
    // Clears the install from the round before, so each round begins with one blocked name and
    // nothing else.
    fs::remove_all(App());
    fs::create_directories(App(name));
    // A file inside keeps a plain remove from taking the folder away, and its text shows that the
    // folder was not emptied either.
    home.WriteFile(std::string("Shared/Pixologic/GoZApps/Orvane/") + name + "/keep.txt", "kept");
    EXPECT_FALSE(GoZ_Install(GoZ_ApplicationFolder(GoZ_BridgeRoot())));
    EXPECT_EQ(home.ReadFile(std::string("Shared/Pixologic/GoZApps/Orvane/") + name + "/keep.txt"), "kept");
    EXPECT_EQ(Status(), kGoZNotInstalled);
    fs::remove_all(App(name));
    // Unlike a folder, a pipe is replaced. Opening it for writing would wait for a reader, so the
    // install has to succeed without doing that.
    ASSERT_EQ(::mkfifo(App(name).c_str(), 0600), 0);
    EXPECT_TRUE(GoZ_Install(GoZ_ApplicationFolder(GoZ_BridgeRoot())));
    EXPECT_EQ(Status(), kGoZInstalled);
  }
}

}  // namespace

// Documents reaching the framework's test program from outside, on the test
// display: its command line, open commands written to its socket, a second
// start, and files dropped on its main frame by another program (XDND).
// The program prints "open <path>" for each document it opens.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/tests/scratch_folder.h"
#include "framework/single_instance.h"
#include "framework/tests/x11/child_program.h"
#include "framework/tests/x11/xdnd_source.h"

namespace {

namespace fs = std::filesystem;
using x11_test::Child;
using x11_test::TestDisplay;
using x11_test::WaitForWindow;
using x11_test::XdndOutcome;
using x11_test::XdndSource;

constexpr const char* kLongName = "Framework Demo: fwdemo";

// Writes one command to the running program's socket and closes, as
// `printf '...' | socat - UNIX-CONNECT:<socket>` does.
bool WriteToSocket(const std::string& text) {
  const std::string path = FWInstanceFolder() + "/" + FWInstanceName(kLongName) + ".sock";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  bool sent = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              write(fd, text.data(), text.size()) == ssize_t(text.size());
  close(fd);
  return sent;
}

class FWDemoDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(TestDisplay(), nullptr) << "SUITE_TEST_DISPLAY is not set: the X11 tests need the display that "
                                         "scripts/test.sh starts (Xvfb)";
  }
  // SCRATCH/name, an absolute path.
  std::string In(const std::string& name) const { return fs::absolute(fs::path(scratch_.Path()) / name).string(); }

  // The program's lines up to and with `last`; what came before it.
  static std::vector<std::string> LinesUntil(Child& program, const std::string& last) {
    std::vector<std::string> lines;
    while (std::optional<std::string> line = program.ReadLine()) {
      if (*line == last) return lines;
      lines.push_back(*line);
    }
    ADD_FAILURE() << "no line \"" << last << "\" after " << lines.size() << " lines";
    return lines;
  }
  static std::vector<std::string> Opened(const std::vector<std::string>& lines) {
    std::vector<std::string> opened;
    for (const std::string& l : lines)
      if (l.rfind("open ", 0) == 0) opened.push_back(l.substr(5));
    return opened;
  }

  ScratchFolder scratch_;
};

TEST_F(FWDemoDocuments, TheCommandLineOpenCommandsAndASecondStartOpenTheirDocuments) {
  Child program({FWDEMO_PROGRAM, In("a b.prj"), In("c.prj")});
  ASSERT_EQ(program.ReadLine().value_or(""), "started");
  EXPECT_EQ(program.ReadLine().value_or(""), "open " + In("a b.prj"));
  EXPECT_EQ(program.ReadLine().value_or(""), "open " + In("c.prj"));

  ASSERT_TRUE(WriteToSocket("[open(" + In("d.prj") + ")]"));
  EXPECT_EQ(Opened(LinesUntil(program, "open " + In("d.prj"))), std::vector<std::string>{});
  // Malformed commands and other document types open nothing: the next
  // document opened is the one sent after them.
  for (const std::string& bad : {std::string("[OPEN()]"), "open(" + In("x.prj") + ")", "[Open(" + In("e.txt") + ")]"})
    ASSERT_TRUE(WriteToSocket(bad)) << bad;
  ASSERT_TRUE(WriteToSocket("[Open(" + In("g.prj") + ")]"));
  EXPECT_EQ(Opened(LinesUntil(program, "open " + In("g.prj"))), std::vector<std::string>{});

  Child second({FWDEMO_PROGRAM, In("f.prj")});
  ASSERT_TRUE(second.EndsWithin(x11_test::kPatienceMs)) << "the second start did not end";
  EXPECT_EQ(second.EndedStatus(), 0);
  std::vector<std::string> lines = LinesUntil(program, "activated");
  if (Opened(lines).empty()) lines = LinesUntil(program, "open " + In("f.prj"));
  else EXPECT_EQ(Opened(lines), std::vector<std::string>{In("f.prj")});

  // The first pump registered the document type with the desktop, its icon
  // among the user's icons.
  const fs::path data = std::getenv("XDG_DATA_HOME");
  std::ifstream package(data / "mime" / "packages" / "fwdemo.xml");
  const std::string xml((std::istreambuf_iterator<char>(package)), std::istreambuf_iterator<char>());
  EXPECT_NE(xml.find("<glob pattern=\"*.prj\"/>"), std::string::npos) << xml;
  EXPECT_TRUE(fs::exists(data / "applications" / "fwdemo.desktop"));
  EXPECT_TRUE(fs::exists(data / "icons" / "hicolor" / "32x32" / "mimetypes" / "fwdemo-1.png"));
}

TEST_F(FWDemoDocuments, FilesDroppedByAnotherProgramOpenInTheOrderListed) {
  Child program({FWDEMO_PROGRAM});
  ASSERT_EQ(program.ReadLine().value_or(""), "started");
  const std::string window = WaitForWindow("^Framework Demo: fwdemo$");
  ASSERT_FALSE(window.empty());
  XdndSource source(TestDisplay());
  ASSERT_TRUE(source.Connected());
  const unsigned long target = std::stoul(window);

  // Text alone is refused, and nothing is fetched.
  const XdndOutcome text = source.Drop(target, {"text/plain", "UTF8_STRING"}, "file:///etc/passwd");
  ASSERT_TRUE(text.aware) << "the main frame is not marked XdndAware";
  EXPECT_TRUE(text.statusSeen);
  EXPECT_FALSE(text.accepted);
  EXPECT_EQ(text.statusAction, "None");
  EXPECT_TRUE(text.finished);
  EXPECT_FALSE(text.finishedAccepted);
  EXPECT_TRUE(text.asked.empty());

  // A list past the size taken is refused after it was fetched.
  const std::string big = "file://" + In("big.prj") + "\r\n#" + std::string(1 << 20, 'x') + "\r\n";
  const XdndOutcome tooLarge = source.Drop(target, {"text/uri-list"}, big);
  EXPECT_TRUE(tooLarge.accepted);
  EXPECT_EQ(tooLarge.asked, std::vector<std::string>{"text/uri-list"});
  EXPECT_TRUE(tooLarge.finished);
  EXPECT_FALSE(tooLarge.finishedAccepted);

  // A source that never gives the list it dropped holds nothing up: the
  // next drag is taken.
  XdndSource quiet(TestDisplay());
  ASSERT_TRUE(quiet.Connected());
  EXPECT_TRUE(quiet.Drop(target, {"text/uri-list"}, "file://" + In("quiet.prj") + "\r\n", false).accepted);

  // Damaged and stray messages are not answered and hold nothing up: an
  // enter naming a window that does not exist with its types in a list,
  // moves and a drop from a source that did not enter, a leave of another.
  XdndSource stray(TestDisplay());
  ASSERT_TRUE(stray.Connected());
  stray.Message(target, "XdndEnter", (5L << 24) | 1, 0, 0, 0, 0x7FFFFFF0L);
  stray.Message(target, "XdndPosition", 0, 0, CurrentTime, 0);
  stray.Message(target, "XdndDrop", 0, CurrentTime, 0, 0);
  stray.Message(target, "XdndEnter", (9L << 24), 0, 0, 0);  // a newer protocol than the window's
  stray.Message(target, "XdndPosition", 0, 0, CurrentTime, 0);
  stray.Message(target, "XdndLeave", 0, 0, 0, 0, 0x7FFFFFF0L);

  // A list of files, offered among more than three types, is copied: its
  // local files open in order, the other machine's file does not.
  const std::string list = "file://" + In("a%20b.prj") + "\r\nfile://elsewhere" + In("z.prj") + "\r\nfile://" +
                           In("c.prj") + "\r\n";
  const XdndOutcome files =
      source.Drop(target, {"text/x-moz-url", "UTF8_STRING", "text/plain", "text/uri-list"}, list);
  EXPECT_TRUE(files.accepted);
  EXPECT_EQ(files.statusAction, "XdndActionCopy");
  EXPECT_EQ(files.asked, std::vector<std::string>{"text/uri-list"});
  EXPECT_TRUE(files.finished);
  EXPECT_TRUE(files.finishedAccepted);
  EXPECT_EQ(files.finishedAction, "XdndActionCopy");
  EXPECT_EQ(stray.Answers(), std::vector<std::string>{});
  // The first document opened is the first of this list: nothing else was.
  EXPECT_EQ(program.ReadLine().value_or(""), "open " + In("a b.prj"));
  EXPECT_EQ(program.ReadLine().value_or(""), "open " + In("c.prj"));
}

}  // namespace

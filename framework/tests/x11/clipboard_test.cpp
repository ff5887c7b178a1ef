// The clipboard on the test display: the gallery's edit texts copy to and
// paste from the CLIPBOARD selection that xclip reads and fills.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "framework/tests/x11/child_program.h"

namespace {

using x11_test::Child;
using x11_test::TestDisplay;

bool RunProgram(std::vector<std::string> args, std::string* output = nullptr) {
  Child child(std::move(args));
  std::string rest;
  const bool ok = child.Started() && child.Finish(rest);
  if (output) *output = rest;
  return ok;
}

bool Key(const std::string& key) { return RunProgram({"xdotool", "key", key}); }

// Reads the program's lines up to the one wanted; the lines passed go to `seen`.
bool WaitForLine(Child& program, const std::string& wanted, std::string& seen) {
  while (std::optional<std::string> line = program.ReadLine()) {
    seen += *line + "\n";
    if (*line == wanted) return true;
  }
  return false;
}

// Puts text on the clipboard as another program; xclip serves one request.
bool Offer(const std::string& text) {
  const std::string path = std::string(TEST_BINARY_DIR) + "/clipboard_offer.txt";
  std::ofstream(path, std::ios::binary) << text;
  // Not through a pipe: the xclip that stays to serve would hold it open.
  const std::string command = std::string("DISPLAY=") + TestDisplay() + " xclip -selection clipboard -loops 1 -i '" +
                              path + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST(ClipboardOnX11, EditTextsCopyToAndPasteFromOtherPrograms) {
  ASSERT_NE(TestDisplay(), nullptr) << "SUITE_TEST_DISPLAY is not set: the X11 tests need the display that "
                                       "scripts/test.sh starts (Xvfb)";
  Child program({CONTROLS_GALLERY_PROGRAM});
  ASSERT_TRUE(program.Started());
  std::string seen;
  ASSERT_TRUE(WaitForLine(program, "shown", seen)) << seen;

  // Tab selects the name field's text; Control+C copies it.  The letter
  // typed after replaces the text, and its notice shows the copy was made.
  ASSERT_TRUE(Key("Tab"));
  ASSERT_TRUE(WaitForLine(program, "notice 30 Gr\xC3\xBC\xC3\x9F" "e", seen)) << seen;
  ASSERT_TRUE(Key("ctrl+c"));
  ASSERT_TRUE(Key("x"));
  ASSERT_TRUE(WaitForLine(program, "notice 30 x", seen)) << seen;
  std::string copied;
  // xclip prints no line end of its own.
  ASSERT_TRUE(RunProgram({"sh", "-c", "xclip -o -selection clipboard; echo"}, &copied));
  EXPECT_EQ(copied, "Gr\xC3\xBC\xC3\x9F" "e\n");

  // A number pastes into the real field.
  ASSERT_TRUE(Offer("12.5"));
  ASSERT_TRUE(Key("Tab"));
  ASSERT_TRUE(WaitForLine(program, "notice 31 1.5", seen)) << seen;
  ASSERT_TRUE(Key("ctrl+v"));
  EXPECT_TRUE(WaitForLine(program, "notice 31 12.5", seen)) << seen;

  // Letters do not paste into the integer field: the digit typed after
  // replaces its selected text.
  ASSERT_TRUE(Offer("abc"));
  ASSERT_TRUE(Key("Tab"));
  ASSERT_TRUE(WaitForLine(program, "notice 32 7", seen)) << seen;
  ASSERT_TRUE(Key("ctrl+v"));
  ASSERT_TRUE(Key("5"));
  EXPECT_TRUE(WaitForLine(program, "notice 32 5", seen)) << seen;
  EXPECT_EQ(seen.find("abc"), std::string::npos) << seen;

  ASSERT_TRUE(Key("Escape"));
  std::string rest;
  EXPECT_TRUE(program.Finish(rest)) << rest;
}

}  // namespace

// File > Open Images for Analysis as a user reaches it on the test display:
// the chosen picture opens in an analysis window titled with its name and
// zoom, which shows the picture's colour, and the Window menu lists it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// Where the File menu and its Open Images item are on the main frame.
constexpr int kFileMenu[] = {20, 10};
constexpr int kOpenImagesItem[] = {60, 105};
const std::string kOpenDialog = "^Open an image:$";
const std::string kDisplay = "^shown\\.png \\(1:1\\)$";

// A 100 x 100 PNG of one colour (written by the PNG encoder of python3's
// zlib), at the path.
bool WriteGreenPng(const fs::path& file) {
  const std::string script =
      "import zlib,struct\n"
      "def c(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)\n"
      "raw=b''.join(b'\\x00'+b'\\x20\\xc0\\x40'*100 for _ in range(100))\n"
      "open('" + file.string() + "','wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+c(b'IHDR',struct.pack('>IIBBBBB',100,100,8,2,0,0,0))"
      "+c(b'IDAT',zlib.compress(raw))+c(b'IEND',b''))\n";
  const std::string command = "python3 -c \"" + script + "\"";
  return std::system(command.c_str()) == 0 && fs::exists(file);
}

TEST(ImageDisplayOnDisplay, OpenImagesShowsThePictureInAnAnalysisWindow) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << "main frame: " << program.State();
  const fs::path picture = program.Home() / "shown.png";
  ASSERT_TRUE(WriteGreenPng(picture));

  std::string dialog;
  for (int attempt = 0; attempt < 20 && dialog.empty(); ++attempt) {
    ClickAt(window, kFileMenu[0], kFileMenu[1]);
    ::usleep(300000);
    ClickAt(window, kOpenImagesItem[0], kOpenImagesItem[1]);
    for (int i = 0; i < 20 && (dialog = FirstWindowNamed(TestDisplay(), kOpenDialog)).empty(); ++i) ::usleep(100000);
  }
  ASSERT_FALSE(dialog.empty()) << program.State();
  ASSERT_TRUE(TypeAndReturnWhile(dialog, picture.string(), 64, [&] { return PlacedWindow(dialog).viewable; }))
      << program.State();
  const std::string shown = program.Window(kDisplay);
  ASSERT_FALSE(shown.empty()) << program.State();
  ASSERT_TRUE(Eventually([&] { return PlacedWindow(shown).viewable; })) << program.State();
  // The picture's green fills the middle of the window's image area.
  const auto [width, height] = WindowSize(shown);
  EXPECT_TRUE(Eventually([&] { return PixelAt(shown, width / 2 + 8, height / 2) == "32,192,64"; }))
      << PixelAt(shown, width / 2 + 8, height / 2);

  // Window menu item 20, the first after its fixed items, names the display:
  // chosen while the main frame has the focus, it gives the display the focus.
  const std::string x = "DISPLAY=" + std::string(TestDisplay()) + " xdotool ";
  auto focused = [&] {
    std::string id = CommandOutput(x + "getwindowfocus 2>/dev/null");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
  };
  ASSERT_EQ(std::system((x + "windowfocus " + window + " 2>/dev/null").c_str()), 0);
  ASSERT_TRUE(Eventually([&] { return focused() == window; })) << focused();
  // Below the 19 fixed items and separators: the menu's first display.
  constexpr int kWindowMenu[] = {682, 10}, kDisplayItem[] = {708, 238};
  EXPECT_TRUE(ChooseFromMenuBar(program, window, kWindowMenu, kDisplayItem)) << program.State();
  EXPECT_TRUE(Eventually([&] { return focused() == shown; })) << focused() << " is not the display " << shown;
  if (const char* keep = std::getenv("SUITE_SCREENSHOT_DIR")) {
    const std::string grab = "DISPLAY=" + std::string(TestDisplay()) + " import -window root png24:" +
                             (fs::path(keep) / "image_display.png").string() + " 2>/dev/null";
    std::system(grab.c_str());
  }
  EXPECT_TRUE(SendKeys(window, "ctrl+q"));
  program.WaitForEnd();
}

}  // namespace

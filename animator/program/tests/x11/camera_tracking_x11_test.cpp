// The camera dialog's tracking page as a user reaches it on the test
// display: Images... takes a numbered sequence, the page's preview shows
// its first picture, and a double click on the preview opens the tracker
// display on it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// Three 40 x 30 PNG frames of one colour, plate0001.png to plate0003.png.
bool WritePlates(const fs::path& folder) {
  const std::string script =
      "import zlib,struct\n"
      "def c(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)\n"
      "raw=b''.join(b'\\x00'+b'\\x20\\xc0\\x40'*40 for _ in range(30))\n"
      "for n in (1,2,3):\n"
      "  open('" + folder.string() + "/plate%04d.png'%n,'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+c(b'IHDR',struct.pack('>IIBBBBB',40,30,8,2,0,0,0))"
      "+c(b'IDAT',zlib.compress(raw))+c(b'IEND',b''))\n";
  const std::string command = "python3 -c \"" + script + "\"";
  return std::system(command.c_str()) == 0 && fs::exists(folder / "plate0003.png");
}

TEST(CameraTrackingOnDisplay, ADoubleClickOnTheFootagesPreviewOpensTheTracker) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string window;
  StartNewProject(program, "tracking.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(WritePlates(program.Home()));
  const auto shown = [](const char* title) { return PlacedWindow(FirstWindowNamed(TestDisplay(), title)).viewable; };
  ASSERT_TRUE(SendKeysUntil(window, "ctrl+a ctrl+e", [&] { return !program.Running() || shown("^Camera 1$"); }))
      << program.State();
  const std::string dialog = FirstWindowNamed(TestDisplay(), "^Camera 1$");
  ASSERT_FALSE(dialog.empty()) << program.State();
  // The light's editor opened over it: the camera's title bar brings it up.
  ClickAt(dialog, 300, 10);
  ::usleep(300000);
  // Items in the dialog's layout, inside its frame (3) and title bar (25).
  constexpr int kImagesButton[] = {3 + 298, 25 + 467}, kPreview[] = {3 + 170, 25 + 489};
  std::string open;
  for (int attempt = 0; attempt < 10 && open.empty(); ++attempt) {
    ClickAt(dialog, kImagesButton[0], kImagesButton[1]);
    for (int i = 0; i < 20 && (open = FirstWindowNamed(TestDisplay(), "^Open an image:$")).empty(); ++i)
      ::usleep(100000);
  }
  ASSERT_FALSE(open.empty()) << program.State();
  ASSERT_TRUE(TypeAndReturnWhile(open, (program.Home() / "plate0001.png").string(), 64,
                                 [&] { return PlacedWindow(open).viewable; }))
      << program.State();
  EXPECT_TRUE(Eventually([&] { return PixelAt(dialog, kPreview[0], kPreview[1]) == "32,192,64"; }))
      << "the preview shows the footage: " << PixelAt(dialog, kPreview[0], kPreview[1]);
  const std::string twice = "DISPLAY=" + std::string(TestDisplay()) + " xdotool mousemove --window " + dialog + " " +
                            std::to_string(kPreview[0]) + " " + std::to_string(kPreview[1]) +
                            " click --repeat 2 --delay 60 1 2>/dev/null";
  ASSERT_EQ(std::system(twice.c_str()), 0);
  std::string tracker;
  // The tracker display is titled with the footage's name and zoom.
  EXPECT_TRUE(Eventually([&] {
    return !(tracker = FirstWindowNamed(TestDisplay(), "^plate0001\\.png \\(1:1\\)$")).empty();
  })) << program.State();
  EXPECT_TRUE(PlacedWindow(tracker).viewable) << program.State();
  if (const char* keep = std::getenv("SUITE_SCREENSHOT_DIR")) {
    const std::string grab = "DISPLAY=" + std::string(TestDisplay()) + " import -window root png24:" +
                             (fs::path(keep) / "camera_tracking.png").string() + " 2>/dev/null";
    std::system(grab.c_str());
  }
  // The project changed: the program stays to ask about saving, and ends with the test.
}

}  // namespace

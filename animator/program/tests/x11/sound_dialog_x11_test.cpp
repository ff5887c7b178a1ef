// A sound as a user brings it in on the test display: Element > Add
// Sound... takes a WAVE file through the file dialog, the sound's row
// shows in the layout window, and a double click on the row opens the sound
// dialog titled with the sound's name.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// The layout grid's rows in its window: bands of 17 pixels from 60 down,
// the names from 48 across.
constexpr int kFirstRowTop = 60, kRowPitch = 17, kNamesLeft = 48;

// A mono 16-bit WAVE file of a second of square wave.
void WriteTone(const fs::path& path) {
  std::vector<std::uint8_t> b = {'R', 'I', 'F', 'F'};
  auto le = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
  };
  const std::uint32_t frames = 44100;
  le(36 + frames * 2, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  le(16, 4), le(1, 2), le(1, 2), le(44100, 4), le(88200, 4), le(2, 2), le(16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  le(frames * 2, 4);
  for (std::uint32_t i = 0; i < frames; ++i) le((i / 50) % 2 ? 0xC000 : 0x4000, 2);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

TEST(SoundOnDisplay, ADoubleClickOnAnAddedSoundsRowOpensItsDialog) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ::setenv("SUITE_AUDIO", "null", 1);
  ProgramProcess program;
  std::string frame;
  StartNewProject(program, "sound.prj", frame);
  if (::testing::Test::HasFatalFailure()) return;
  const fs::path tone = program.Home() / "tone.wav";
  WriteTone(tone);

  // Element > Add Sound... (item 13: items 14 pixels apart, separators 5).
  constexpr int kElementMenu[] = {148, 10}, kAddSound[] = {167, 179};
  const std::string chooser = "^Open a sound file:$";
  std::string dialog;
  int round = 0;
  ASSERT_TRUE(Eventually([&] {
    if (round++ % 60 == 0) ChooseFromMenuBar(program, frame, kElementMenu, kAddSound);
    return !program.Running() || !(dialog = ShownWindowNamed(chooser)).empty();
  })) << program.State();
  ASSERT_TRUE(TypeAndReturnWhile(dialog, tone.string(), 0, [&] { return !ShownWindowNamed(chooser).empty(); }))
      << program.State();

  // The layout's rows: the world, then the sound, the light and the camera.
  const std::string layout = OpenLayoutWindow(frame, "^sound.prj$");
  ASSERT_FALSE(layout.empty()) << program.State();
  const int v = kFirstRowTop + kRowPitch + 8;
  const std::string clicks = "DISPLAY=" + std::string(TestDisplay()) + " xdotool mousemove --window " + layout + " " +
                             std::to_string(kNamesLeft + 40) + " " + std::to_string(v) +
                             " sleep 0.3 click --repeat 2 --delay 80 1 2>/dev/null";
  std::string sound;
  round = 0;
  EXPECT_TRUE(Eventually([&] {
    if (round++ % 60 == 0 && std::system(clicks.c_str()) != 0) return true;
    return !program.Running() || PlacedWindow(sound = FirstWindowNamed(TestDisplay(), "^tone\\.wav$")).viewable;
  })) << program.State();
  EXPECT_TRUE(PlacedWindow(sound).viewable) << "the sound dialog titled with the sound's name";
  EXPECT_TRUE(program.Running()) << program.State();
}

}  // namespace

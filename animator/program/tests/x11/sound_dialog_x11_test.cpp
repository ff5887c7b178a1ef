// A sound as a user brings it in on the test display: Element > Add
// Sound... takes a WAVE file through the file dialog, the sound's row
// shows in the layout window, a double click on the row opens the sound
// dialog titled with the sound's name, Control with the double click plays
// the sound instead, and the saved project opens again with the same rows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "animator/program/tests/x11/program_process.h"
#include "base/files/fs_locator.h"
#include "base/movie/mov_sound_file.h"

namespace {

using namespace program_test;

// The layout grid's rows in its window: bands of 17 pixels from 60 down,
// the names from 48 across.
constexpr int kFirstRowTop = 60, kRowPitch = 17, kNamesLeft = 48;
// The sound's band (the second row) in the time pane, which a new project
// shows from time 0 at 178 across with 100 pixels a second.
constexpr int kSoundBandTop = kFirstRowTop + kRowPitch, kSoundBandHeight = 16;
constexpr int kTimeZero = 178, kPixelsPerSecond = 100;

// A mono 16-bit WAVE file of square wave, a second by default.
void WriteTone(const fs::path& path, std::uint32_t seconds = 1) {
  std::vector<std::uint8_t> b = {'R', 'I', 'F', 'F'};
  auto le = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
  };
  const std::uint32_t frames = 44100 * seconds;
  le(36 + frames * 2, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  le(16, 4), le(1, 2), le(1, 2), le(44100, 4), le(88200, 4), le(2, 2), le(16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  le(frames * 2, 4);
  for (std::uint32_t i = 0; i < frames; ++i) le((i / 50) % 2 ? 0xC000 : 0x4000, 2);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A new project "sound.prj" with the tone added through Element > Add
// Sound... (item 13: items 14 pixels apart, separators 5); its layout
// window, or empty (with a failure).
std::string ProjectWithSound(ProgramProcess& program, std::string& frame, std::uint32_t seconds = 1) {
  StartNewProject(program, "sound.prj", frame);
  if (::testing::Test::HasFatalFailure()) return {};
  const fs::path tone = program.Home() / "tone.wav";
  WriteTone(tone, seconds);
  constexpr int kElementMenu[] = {148, 10}, kAddSound[] = {167, 179};
  const std::string chooser = "^Open a sound file:$";
  std::string dialog;
  int round = 0;
  const bool asked = Eventually([&] {
    if (round++ % 60 == 0) ChooseFromMenuBar(program, frame, kElementMenu, kAddSound);
    return !program.Running() || !(dialog = ShownWindowNamed(chooser)).empty();
  });
  if (!asked || dialog.empty()) {
    ADD_FAILURE() << "no file dialog: " << program.State();
    return {};
  }
  if (!TypeAndReturnWhile(dialog, tone.string(), 0, [&] { return !ShownWindowNamed(chooser).empty(); })) {
    ADD_FAILURE() << "the file dialog stayed: " << program.State();
    return {};
  }
  // The layout's rows: the world, then the sound, the light and the camera.
  const std::string layout = OpenLayoutWindow(frame, "^sound.prj$");
  if (layout.empty()) ADD_FAILURE() << "no layout window: " << program.State();
  return layout;
}

// The window's pixels as the display shows them (8-bit RGB, row after
// row), or a part of them; empty when it cannot be read.
std::string Pixels(const std::string& window, const std::string& crop = {}) {
  return CommandOutput("DISPLAY=" + std::string(TestDisplay()) + " import -window " + window +
                           (crop.empty() ? "" : " -crop " + crop) + " -depth 8 rgb:- 2>/dev/null",
                       16 << 20);
}

// The window's pixels (or a part's) once two looks in a row find them the
// same.
std::string SettledPixels(const std::string& window, const std::string& crop = {}) {
  std::string last, now;
  Eventually([&] {
    now = Pixels(window, crop);
    const bool same = !now.empty() && now == last;
    last = now;
    if (!same) ::usleep(300000);
    return same;
  });
  return now;
}

// The layout's four rows across its panes, inside the panes' frames (which
// show the pane that has the keys).
const std::string kRows = "520x" + std::to_string(4 * kRowPitch) + "+5+" + std::to_string(kFirstRowTop);

// The sound's band in the time pane, from time 0 to the pane's end.
constexpr int kBandWidth = 350;
std::string SoundBand(const std::string& layout) {
  return Pixels(layout, std::to_string(kBandWidth) + "x" + std::to_string(kSoundBandHeight) + "+" +
                            std::to_string(kTimeZero) + "+" + std::to_string(kSoundBandTop));
}

// The columns (from time 0) where two pictures of the band differ.
std::vector<int> ColumnsDiffering(const std::string& a, const std::string& b) {
  std::vector<int> columns;
  if (a.size() != b.size() || a.size() != std::size_t(kBandWidth * kSoundBandHeight * 3)) return columns;
  for (int x = 0; x < kBandWidth; ++x)
    for (int y = 0; y < kSoundBandHeight; ++y) {
      const std::size_t at = (std::size_t(y) * kBandWidth + std::size_t(x)) * 3;
      if (a.compare(at, 3, b, at, 3) != 0) {
        columns.push_back(x);
        break;
      }
    }
  return columns;
}

// Two clicks on the sound's name in the layout, with Control held when asked.
std::string DoubleClickOnTheSound(const std::string& layout, bool control) {
  return "DISPLAY=" + std::string(TestDisplay()) + " xdotool mousemove --window " + layout + " " +
         std::to_string(kNamesLeft + 40) + " " + std::to_string(kSoundBandTop + 8) + " sleep 0.3 " +
         (control ? "keydown ctrl click --repeat 2 --delay 80 1 keyup ctrl" : "click --repeat 2 --delay 80 1") +
         " 2>/dev/null";
}

TEST(SoundOnDisplay, ADoubleClickOnAnAddedSoundsRowOpensItsDialog) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ::setenv("SUITE_AUDIO", "null", 1);
  ProgramProcess program;
  std::string frame;
  const std::string layout = ProjectWithSound(program, frame);
  if (layout.empty()) return;
  const std::string clicks = DoubleClickOnTheSound(layout, false);
  std::string sound;
  int round = 0;
  EXPECT_TRUE(Eventually([&] {
    if (round++ % 60 == 0 && std::system(clicks.c_str()) != 0) return true;
    return !program.Running() || PlacedWindow(sound = FirstWindowNamed(TestDisplay(), "^tone\\.wav$")).viewable;
  })) << program.State();
  EXPECT_TRUE(PlacedWindow(sound).viewable) << "the sound dialog titled with the sound's name";
  EXPECT_TRUE(program.Running()) << program.State();
}

TEST(SoundOnDisplay, ASavedSoundShowsTheSameRowsWhenItsProjectIsOpenedAgain) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ::setenv("SUITE_AUDIO", "null", 1);
  auto first = std::make_unique<ProgramProcess>();
  std::string frame;
  const std::string layout = ProjectWithSound(*first, frame);
  if (layout.empty()) return;
  // Looked at as after the opening below: the pointer over its title, the
  // window in front.
  ASSERT_TRUE(ClickAt(layout, 300, 10));
  const std::string before = SettledPixels(layout, kRows);
  ASSERT_FALSE(before.empty());
  // The waveform of the square wave: a dark band over the sound's second,
  // none past its end.
  const std::string band = SoundBand(layout);
  auto darkIn = [&](int column) {
    int dark = 0;
    for (int y = 0; y < kSoundBandHeight; ++y) {
      const std::size_t at = (std::size_t(y) * kBandWidth + std::size_t(column)) * 3;
      dark += at + 3 <= band.size() && band[at] == 0 && band[at + 1] == 0 && band[at + 2] == 0;
    }
    return dark;
  };
  EXPECT_GT(darkIn(kPixelsPerSecond / 2), 2) << "the waveform in the sound's row";
  EXPECT_EQ(darkIn(kPixelsPerSecond * 2), 0) << "nothing past the sound's end";

  const fs::path project = first->Home() / "sound.prj";
  const FileStamp stamp = Stamp(project);
  ASSERT_TRUE(SendKeysUntil(frame, "ctrl+s", [&] {
    return !first->Running() || (Rewritten(project, stamp) && HoldsWholeChunks(project));
  })) << first->State();
  ASSERT_TRUE(first->Running()) << first->State();

  // The first run ends before the next starts in its home: a run started
  // while another holds the home's instance lock hands it the project
  // and quits.
  first->EndNow();
  ProgramProcess again({"sound.prj"});
  first.reset();
  ASSERT_TRUE(again.Started());
  const std::string frameAgain = again.MainFrame();
  ASSERT_FALSE(frameAgain.empty()) << again.State();
  // The project opens its layout window among its views, which may come
  // over it while they are still being made: a click on its title brings
  // it to the front, as a user would, until it shows whole.
  const std::string layoutAgain = OpenLayoutWindow(frameAgain, "^sound.prj$");
  ASSERT_FALSE(layoutAgain.empty()) << again.State();
  std::string after;
  Eventually([&] {
    ClickAt(layoutAgain, 300, 10);
    return (after = SettledPixels(layoutAgain, kRows)) == before || !again.Running();
  });
  ASSERT_EQ(after.size(), before.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < after.size(); i += 3) differing += after.compare(i, 3, before, i, 3) != 0;
  EXPECT_EQ(differing, 0u) << "pixels of the layout's rows changed by the save and the opening";
  EXPECT_TRUE(again.Running()) << again.State();
}

// Control with the double click plays the sound (the player's road, not the
// dialog's): the null sink plays it on the clock, its ticks move the play
// cursor over the sound's row and its end takes the cursor away.
TEST(SoundOnDisplay, ControlWithADoubleClickPlaysTheSoundWithoutItsDialog) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ::setenv("SUITE_AUDIO", "null", 1);
  ProgramProcess program;
  std::string frame;
  constexpr int kSeconds = 3;
  const std::string layout = ProjectWithSound(program, frame, kSeconds);
  if (layout.empty()) return;
  ASSERT_FALSE(SettledPixels(layout).empty());
  const std::string rest = SoundBand(layout);
  const auto clicked = std::chrono::steady_clock::now();
  ASSERT_EQ(std::system(DoubleClickOnTheSound(layout, true).c_str()), 0);

  bool dialogShown = false;
  std::vector<int> cursor;  // where each look found it, from time 0
  int wide = 0, restingLooks = 0;
  std::chrono::steady_clock::time_point ended;
  EXPECT_TRUE(Eventually([&] {
    dialogShown = dialogShown || PlacedWindow(FirstWindowNamed(TestDisplay(), "^tone\\.wav$")).viewable;
    const std::string now = SoundBand(layout);
    const std::vector<int> columns = ColumnsDiffering(rest, now);
    if (!columns.empty() || now != rest) {
      restingLooks = 0;
      if (columns.size() != 1) ++wide;
      if (!columns.empty()) cursor.push_back(columns.front());
    } else if (!cursor.empty() && restingLooks++ == 0) {
      ended = std::chrono::steady_clock::now();
    }
    // Three looks in a row without it: gone, not between an erase and a draw.
    return !program.Running() || (!cursor.empty() && restingLooks >= 3);
  })) << program.State();
  EXPECT_FALSE(dialogShown) << "Control plays the sound without opening its dialog";
  ASSERT_GE(cursor.size(), 2u) << "the play cursor moved over the sound's row";
  EXPECT_EQ(wide, 0) << "the cursor is one line of pixels";
  for (std::size_t i = 1; i < cursor.size(); ++i) EXPECT_GE(cursor[i], cursor[i - 1]) << "look " << i;
  EXPECT_LT(cursor.front(), kPixelsPerSecond) << "the playback starts at the sound's start";
  EXPECT_GE(cursor.back(), kPixelsPerSecond * kSeconds * 2 / 3) << "the playback went on towards the sound's end";
  EXPECT_LE(cursor.back(), kPixelsPerSecond * kSeconds);
  // The stop callback comes once the sink played the sound's length, no sooner.
  EXPECT_GE(std::chrono::duration<double>(ended - clicked).count(), kSeconds - 0.05);
  EXPECT_EQ(SoundBand(layout), rest) << "the stop erased the cursor";
  EXPECT_TRUE(program.Running()) << program.State();
}

// Element > Record Sound...: the recorder records the null device's tone,
// Stop, Save... names the file, and the take is a new sound of the project
// whose waveform shows in its layout row; the file is the WAVE file of the
// take.
TEST(SoundOnDisplay, ARecordedTakeSavedFromTheRecorderBecomesASound) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ::setenv("SUITE_AUDIO", "null", 1);
  ProgramProcess program;
  std::string frame;
  StartNewProject(program, "sound.prj", frame);
  if (::testing::Test::HasFatalFailure()) return;
  constexpr int kElementMenu[] = {148, 10}, kRecordSound[] = {167, 193};
  const std::string title = "^Tarnwell Sound Recorder$";
  std::string recorder;
  int round = 0;
  ASSERT_TRUE(Eventually([&] {
    if (round++ % 60 == 0) ChooseFromMenuBar(program, frame, kElementMenu, kRecordSound);
    return !program.Running() || !(recorder = ShownWindowNamed(title)).empty();
  })) << program.State();
  ASSERT_FALSE(recorder.empty()) << program.State();

  // The buttons' middles in the framed dialog (content 3 across, 25 down):
  // Record, Stop and Save... (the dialog's OK button).
  constexpr int kRecord[] = {3 + 35, 25 + 40}, kStop[] = {3 + 95, 25 + 40}, kSave[] = {3 + 310, 25 + 25};
  const std::string askTitle = "^Save Sound As File$";
  ASSERT_TRUE(ClickAt(recorder, kRecord[0], kRecord[1]));
  ::sleep(2);  // the null device records on the program's clock
  ASSERT_TRUE(ClickAt(recorder, kStop[0], kStop[1]));
  std::string ask;
  round = 0;
  ASSERT_TRUE(Eventually([&] {
    if (round++ % 40 == 0) ClickAt(recorder, kSave[0], kSave[1]);
    return !program.Running() || !(ask = ShownWindowNamed(askTitle)).empty();
  })) << program.State();
  ASSERT_FALSE(ask.empty()) << "Save... asks for the file";
  const fs::path take = program.Home() / "take.wav";
  ASSERT_TRUE(TypeAndReturnWhile(ask, take.string(), 0, [&] { return !ShownWindowNamed(askTitle).empty(); }))
      << program.State();
  EXPECT_TRUE(Eventually([&] { return ShownWindowNamed(title).empty(); })) << "the recorder ends with the save";

  // The take: 8-bit mono at 8000 Hz, of about the two seconds recorded.
  ASSERT_TRUE(Eventually([&] { return fs::exists(take); }));
  const std::string bytes = FileBytes(take);
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 4), "WAVE");
  const Atlas::Mov_SoundSource read = Atlas::Mov_ReadSoundFile(Atlas::FS_Locator(take.string().c_str()));
  EXPECT_EQ(read.track.timeScale, 8000u);
  EXPECT_EQ(bytes[22], 1) << "mono";
  EXPECT_EQ(bytes[34], 8) << "8-bit";
  EXPECT_GE(read.track.sampleCount, 8000u) << "at least a second";
  EXPECT_LE(read.track.sampleCount, 8000u * 60);

  // The new sound's row in the layout window, with the tone's waveform.
  const std::string layout = OpenLayoutWindow(frame, "^sound.prj$");
  ASSERT_FALSE(layout.empty()) << program.State();
  ASSERT_FALSE(SettledPixels(layout).empty());
  const std::string band = SoundBand(layout);
  int dark = 0;
  for (int y = 0; y < kSoundBandHeight; ++y) {
    const std::size_t at = (std::size_t(y) * kBandWidth + std::size_t(kPixelsPerSecond / 2)) * 3;
    dark += at + 3 <= band.size() && band[at] == 0 && band[at + 1] == 0 && band[at + 2] == 0;
  }
  EXPECT_GT(dark, 2) << "the take's waveform in its row";
  EXPECT_TRUE(program.Running()) << program.State();
}

}  // namespace

// A sound brought in from the Objects menu's "Add Sound...": the chosen
// file becomes a sound element of the scene named after it, its strip in
// the layout window's time bar shows its waveform, and Undo takes it away.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <vector>

#include "animator/elements/sound_dialog.h"
#include "animator/elements/sound_element.h"
#include "animator/program/element_editor_door.h"
#include "animator/files/project_state.h"
#include "animator/layout/layout_sound_strip.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/edit_commands.h"
#include "animator/shell/element_menu.h"
#include "framework/draw/image_buffer.h"
#include "framework/event.h"

namespace {

namespace fs = std::filesystem;

// A mono 44.1 kHz 16-bit WAVE file of a square wave at half scale, `seconds` long.
void WriteSquareWave(const fs::path& path, double seconds) {
  const auto frames = std::uint32_t(seconds * 44100);
  std::vector<std::uint8_t> b = {'R', 'I', 'F', 'F'};
  auto le = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
  };
  le(36 + frames * 2, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  le(16, 4), le(1, 2), le(1, 2), le(44100, 4), le(88200, 4), le(2, 2), le(16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  le(frames * 2, 4);
  for (std::uint32_t i = 0; i < frames; ++i) le((i / 50) % 2 ? 0xC000 : 0x4000, 2);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

class SoundElementInProgram : public started_program::StartedProgram {
 protected:
  void SetUp() override {
    ::setenv("SUITE_AUDIO", "null", 1);
    StartedProgram::SetUp();
  }
};

TEST_F(SoundElementInProgram, AddSoundPutsTheChosenFileOnTheTimeLineWithItsWaveform) {
  TWApp* app = Start();
  ASSERT_TRUE(app->Started());
  files_.next = (scratch_ / "scene.prj").string();
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  WriteSquareWave(scratch_ / "tone.wav", 2);
  files_.next = (scratch_ / "tone.wav").string();
  const std::int32_t depth = Undo_Depth();
  ElementMenu_Command(kMenuElement, 13);
  EXPECT_EQ(Undo_Depth(), depth + 1) << "one undo step";
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_EQ(Element_CountOfKind(kKindSound), 1);
  Element* sound = Element_FirstOfKind(kKindSound);
  FWDynamicString name;
  Element_GetName(sound, name);
  EXPECT_STREQ(name.CString(), "tone.wav");
  ASSERT_NE(SoundElementFacade(sound), nullptr);
  EXPECT_DOUBLE_EQ(SoundElementDuration(sound), 2.0);

  // The strip over two seconds at 100 pixels a second: the half-scale
  // square wave reaches a quarter of the strip's height above and below
  // its middle in every column.
  ImageBuffer image(FWRect(0, 0, 200, 40), 32);
  image.Allocate();
  image.Fill(FWColor::RGB(255, 255, 255));
  std::optional<SoundStripCache> cache;
  TimeBar_DrawSoundStrip(cache, sound, *image.GetDrawContext(), 0, false, FWRect(0, 0, 200, 40),
                         TimeBarView{0, 100}, false);
  int columns = 0;
  for (int x = 0; x < 200; ++x) {
    int dark = 0;
    for (int y = 0; y < 40; ++y) dark += (image.Row32(y)[x] & 0xFFFFFF) == 0;
    columns += dark >= 8;
  }
  EXPECT_GT(columns, 150) << "the waveform fills the strip";

  // Undo takes the new sound away again.
  UndoSceneStep();
  EXPECT_EQ(Element_FirstOfKind(kKindSound), nullptr);
  // Cancelled or missing: nothing is added.
  files_.next = (scratch_ / "missing.wav").string();
  ElementMenu_Command(kMenuElement, 13);
  EXPECT_EQ(Element_FirstOfKind(kKindSound), nullptr);
}

}  // namespace

namespace {

// The sound with a cue and a later start is kept by the project: after a
// save and an open it is back with its file, timing and cue.
TEST_F(SoundElementInProgram, ASoundAndItsCueAreSavedAndOpenedAgain) {
  TWApp* app = Start();
  ASSERT_TRUE(app->Started());
  const std::string project = (scratch_ / "sounds.prj").string();
  files_.next = project;
  Menu(1);
  WriteSquareWave(scratch_ / "tone.wav", 1);
  files_.next = (scratch_ / "tone.wav").string();
  ElementMenu_Command(kMenuElement, 13);
  ASSERT_EQ(Element_CountOfKind(kKindSound), 1);
  Element* sound = Element_FirstOfKind(kKindSound);
  SoundElementSetStartTime(sound, 0.5);
  SoundElementAddCue(sound, 0, 0.25, 0.5);
  SoundElementSetCueName(sound, 1, "Beat");
  Menu(9);  // Save
  Menu(5);  // Close
  ASSERT_EQ(Element_CountOfKind(kKindSound), 0);
  files_.next = project;
  Menu(2);  // Open
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_EQ(Element_CountOfKind(kKindSound), 1);
  Element* opened = Element_FirstOfKind(kKindSound);
  FWDynamicString name;
  Element_GetName(opened, name);
  EXPECT_STREQ(name.CString(), "tone.wav");
  EXPECT_STREQ(SoundElementFileLocator(opened).Leaf().CString(), "tone.wav");
  EXPECT_DOUBLE_EQ(SoundElementStartTime(opened), 0.5);
  ASSERT_EQ(SoundElementCueCount(opened), 1);
  EXPECT_DOUBLE_EQ(SoundElementCueStart(opened, 1), 0.25);
  FWDynamicString cue;
  SoundElementCueName(opened, 1, cue);
  EXPECT_STREQ(cue.CString(), "Beat");
  Menu(5);
}

}  // namespace

namespace {

// The element door (a double click on the sound's row) opens the sound
// dialog titled with the sound's name; with Control it plays the sound
// without the dialog; closing the project hides the dialog.
TEST_F(SoundElementInProgram, TheDoorOpensTheSoundDialogOrWithControlPlaysTheSound) {
  TWApp* app = Start();
  ASSERT_TRUE(app->Started());
  files_.next = (scratch_ / "scene.prj").string();
  Menu(1);
  WriteSquareWave(scratch_ / "tone.wav", 1);
  files_.next = (scratch_ / "tone.wav").string();
  ElementMenu_Command(kMenuElement, 13);
  Element* sound = Element_FirstOfKind(kKindSound);
  ASSERT_NE(sound, nullptr);
  ASSERT_NE(SoundDialog(), nullptr) << "made at start-up";
  EXPECT_FALSE(SoundDialog()->IsVisible());
  ASSERT_TRUE(Element_OpenEditor(sound, kControlModifier));
  EXPECT_FALSE(SoundElementFacade(sound)->IsStopped());
  EXPECT_FALSE(SoundDialog()->IsVisible());
  ASSERT_TRUE(Element_OpenEditor(sound, kControlModifier));
  EXPECT_TRUE(SoundElementFacade(sound)->IsStopped());
  ASSERT_TRUE(Element_OpenEditor(sound, 0));
  EXPECT_TRUE(SoundDialog()->IsVisible());
  EXPECT_EQ(SoundDialogElement(), sound);
  EXPECT_NE(std::string(SoundDialog()->GetTitle().CString()).find("tone.wav"), std::string::npos);
  Menu(5);  // Close
  EXPECT_FALSE(SoundDialog()->IsVisible());
  EXPECT_EQ(SoundDialogElement(), nullptr);
}

}  // namespace

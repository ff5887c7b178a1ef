// Sound elements: the new record and its name, the accessors and their
// defaults, cues, opening, copying and loading the sound, and the slots the
// layout window reads.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "animator/elements/element_editors.h"
#include "animator/elements/sound_dialog.h"
#include "animator/elements/sound_element.h"
#include "animator/elements/sound_file.h"
#include "animator/elements/sound_movie.h"
#include "animator/media/movie_sound_services.h"
#include "animator/elements/tests/camera_test_support.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/dialog_notices.h"
#include "animator/scene/undo_services.h"
#include "base/files/strm_file_stream.h"
#include "base/fw_string.h"
#include "base/movie/mov_append.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_reader.h"
#include "base/ticks.h"
#include "framework/application.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/outline_view.h"
#include "framework/controls/push_button.h"
#include "framework/controls/scroller.h"
#include "framework/controls/static_text.h"
#include "framework/idle.h"
#include "framework/view_manager.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint64_t gNow = 0;
std::uint64_t Now() { return gNow; }
void Sleep(std::uint64_t ns) { gNow += ns; }

void PutLE(Bytes& b, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// A 16-bit PCM WAVE file; sample i of channel c is (i + 1000 c) % 30000.
std::string WriteWave(const std::string& path, std::uint16_t channels, std::uint32_t frames) {
  Bytes b = {'R', 'I', 'F', 'F'};
  PutLE(b, 36 + frames * channels * 2, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLE(b, 16, 4);
  PutLE(b, 1, 2);
  PutLE(b, channels, 2);
  PutLE(b, 44100, 4);
  PutLE(b, 44100 * channels * 2, 4);
  PutLE(b, channels * 2u, 2);
  PutLE(b, 16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  PutLE(b, frames * channels * 2, 4);
  for (std::uint32_t i = 0; i < frames; ++i)
    for (std::uint32_t c = 0; c < channels; ++c) PutLE(b, (i + 1000 * c) % 30000, 2);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  return path;
}

class SoundElementTest : public camera_test::CameraTest {
 protected:
  void SetUp() override {
    ::setenv("SUITE_AUDIO", "null", 1);
    CameraTest::SetUp();
    Sounds_Install();
  }
  void TearDown() override {
    CameraTest::TearDown();  // frees the scene's sounds through the kind
    Sounds_Uninstall();
  }
  Atlas::FS_Locator Wave(const char* name, std::uint16_t channels = 1, std::uint32_t frames = 44100) {
    return Atlas::FS_Locator(WriteWave(folder_ + "/" + name, channels, frames).c_str());
  }
  static std::string Name(const Element* e) {
    FWDynamicString n;
    SoundElementName(e, n);
    return n.CString();
  }
};

TEST_F(SoundElementTest, ANewElementIsNumberedAfterTheSoundsThereAreWithUnitVolumeAndRate) {
  Element* first = Add(kKindSound);
  Element* second = Add(kKindSound);
  EXPECT_NE(Name(first), Name(second));
  EXPECT_EQ(Name(second).back(), '2');
  EXPECT_EQ(SoundElementVolume(first), 10000);
  EXPECT_EQ(SoundElementRate(first), 10000);
  EXPECT_EQ(SoundElementFacade(first), nullptr);
  // A null element gives the defaults.
  EXPECT_EQ(SoundElementVolume(nullptr), 10000);
  EXPECT_EQ(SoundElementStartTime(nullptr), 0);
  EXPECT_EQ(SoundElementCueCount(nullptr), 0);
  EXPECT_EQ(Name(nullptr), "");
}

TEST_F(SoundElementTest, CuesAreNumberedFromOneAndNumbersPastTheCountChangeNothing) {
  Element* s = Add(kKindSound);
  SoundElementAddCue(s, 7, 0.5, 0.25);
  SoundElementAddCue(s, 0, 1.0, 0);
  ASSERT_EQ(SoundElementCueCount(s), 2);
  EXPECT_EQ(SoundElementCueObject(s, 1), 7);
  EXPECT_EQ(SoundElementCueStart(s, 2), 1.0);
  for (std::int32_t n : {0, 3, -1}) {
    SoundElementSetCueStart(s, n, 9);
    EXPECT_EQ(SoundElementCueStart(s, n), 0);
  }
  // A name past 255 bytes is cut between characters ("é" is two bytes).
  std::string longName(254, 'a');
  longName += "\xC3\xA9\xC3\xA9";
  SoundElementSetCueName(s, 1, longName.c_str());
  FWDynamicString got;
  SoundElementCueName(s, 1, got);
  EXPECT_EQ(std::string(got.CString()), std::string(254, 'a'));
  SoundElementDeleteCue(s, 0);
  SoundElementDeleteCue(s, 3);
  EXPECT_EQ(SoundElementCueCount(s), 2);
  SoundElementDeleteCue(s, 1);
  ASSERT_EQ(SoundElementCueCount(s), 1);
  EXPECT_EQ(SoundElementCueStart(s, 1), 1.0);
}

TEST_F(SoundElementTest, ASoundFromAFileOpensWithTheElementsVolumeRateAndLoop) {
  EXPECT_EQ(NewSoundElement(kSoundFromFile, Atlas::FS_Locator((folder_ + "/missing.wav").c_str())), nullptr);
  Element* s = NewSoundElement(kSoundFromFile, Wave("voice.wav"));
  ASSERT_NE(s, nullptr);
  Element_AddToScene(s);
  EXPECT_EQ(Name(s), "voice.wav");
  TW_Sound* sound = SoundElementFacade(s);
  ASSERT_NE(sound, nullptr);
  EXPECT_DOUBLE_EQ(SoundElementDuration(s), 1.0);
  SoundElementSetVolume(s, 5000);
  EXPECT_FLOAT_EQ(sound->Volume(), 0.5f);
  SoundElementSetRateFraction(s, 0.25f);
  EXPECT_EQ(SoundElementRate(s), 2500);
  EXPECT_FLOAT_EQ(sound->Rate(), 0.25f);
  SoundElementSetSoundFlags(s, 1);
  SoundElementSetStartTime(s, 2);
  SoundElementSetPlayRange(s, 2.25, 2.75);
  double in = 0, out = 0;
  SoundElementPlayRange(s, in, out);
  EXPECT_DOUBLE_EQ(in, 2.25);
  EXPECT_DOUBLE_EQ(out, 2.75);

  // Loading opens the file again with the element's values; the segment is
  // the whole sound again.
  ASSERT_TRUE(SoundElementLoad(s));
  sound = SoundElementFacade(s);
  EXPECT_FLOAT_EQ(sound->Volume(), 0.5f);
  EXPECT_FLOAT_EQ(sound->Rate(), 0.25f);
  EXPECT_TRUE(sound->IsLooping());
  SoundElementPlayRange(s, in, out);
  EXPECT_DOUBLE_EQ(in, 2.0);
  EXPECT_DOUBLE_EQ(out, 3.0);

  // A copy opens its own sound of the same file.
  Element* copy = Add(kKindSound);
  Element_Copy(s, copy);
  ASSERT_NE(SoundElementFacade(copy), nullptr);
  EXPECT_NE(SoundElementFacade(copy), SoundElementFacade(s));
  EXPECT_EQ(SoundElementVolume(copy), 5000);
  EXPECT_TRUE(SoundElementFacade(copy)->IsLooping());
  EXPECT_EQ(SoundElementStartTime(copy), 2);

  // A file gone since: loading fails and leaves no sound.
  std::remove((folder_ + "/voice.wav").c_str());
  EXPECT_FALSE(SoundElementLoad(s));
  EXPECT_EQ(SoundElementFacade(s), nullptr);
  EXPECT_TRUE(ReloadAllSounds());
}

TEST_F(SoundElementTest, TheLayoutSlotsSeeTheChannelsAndAMonoSoundHasOneImage) {
  SoundElementServices* slots = SoundElements::Get();
  ASSERT_NE(slots, nullptr);
  Element* mono = NewSoundElement(kSoundFromFile, Wave("mono.wav", 1));
  Element* stereo = NewSoundElement(kSoundFromFile, Wave("stereo.wav", 2));
  ASSERT_TRUE(mono && stereo);
  Element_AddToScene(mono);
  Element_AddToScene(stereo);
  EXPECT_EQ(slots->SoundElement_ChannelLayout(mono), 1);
  EXPECT_EQ(slots->SoundElement_ChannelLayout(stereo), 2);
  TW_Sound* m = slots->SoundElementFacade(mono);
  m->ResetSlotImage(3, FWRect(0, 0, 50, 20), 0, 1);
  EXPECT_EQ(m->SlotImage(0), m->SlotImage(3)) << "a mono sound has slot 0 only";
  TW_Sound* st = slots->SoundElementFacade(stereo);
  st->ResetSlotImage(2, FWRect(0, 0, 50, 20), 0, 1);
  ASSERT_NE(st->SlotImage(2), nullptr);
  EXPECT_EQ(st->SlotImage(1), nullptr);
  EXPECT_EQ(st->SlotImage(3), nullptr) << "no third channel";
  // The right channel's waveform: a ramp from 1000, drawn over the image.
  st->DrawWaveform(2, 0, 1);
  ImageBuffer* image = st->SlotImage(2);
  int dark = 0;
  for (int y = 0; y < 20; ++y) dark += (image->Row32(y)[10] & 0xFFFFFF) == 0;
  EXPECT_GT(dark, 1);
  // Active is playing.
  slots->SoundFacade_SetActive(mono, true);
  EXPECT_TRUE(slots->SoundFacade_IsActive(mono));
  slots->SoundFacade_SetActive(mono, false);
  EXPECT_FALSE(slots->SoundFacade_IsActive(mono));
}

// The play cursor's line over a row: at its time in the pane's scale, and
// nowhere for a sound whose time lies far off the row (a column past the
// 16 bits of the pen, or past an int, wrapped into the row).
TEST_F(SoundElementTest, ThePlayCursorIsDrawnOnlyWhereItsTimeFallsInTheRow) {
  TW_SoundFile sound(Wave("cursor.wav"));
  sound.ResetCursor();  // at the sound's time 0
  struct Case {
    double elementStart;
    int column;  // -1 for none
  };
  const Case cases[] = {{1.0, 100},   {0, 0},       {3.99, 399},  {4.0, -1},        {-0.01, -1},
                        {656.36, -1}, {1e10, -1},   {-1e10, -1},  {std::nan(""), -1}};
  const FWRect row(0, 0, 400, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elementStart);
    ImageBuffer image(row, 32);
    image.Allocate();
    image.Fill(FWColor::RGB(204, 204, 204));
    sound.DrawCursor(*image.GetDrawContext(), row, row, 0, 100, c.elementStart);
    // The columns where any pixel changed, and how many did.
    std::vector<int> columns;
    int changed = 0;
    for (int x = 0; x < 400; ++x) {
      int here = 0;
      for (int y = 0; y < 20; ++y) here += (image.Row32(y)[x] & 0xFFFFFF) != (image.Row32(19)[0] & 0xFFFFFF);
      if (here) columns.push_back(x);
      changed += here;
    }
    EXPECT_EQ(columns, c.column < 0 ? std::vector<int>{} : std::vector<int>{c.column});
    EXPECT_EQ(changed, c.column < 0 ? 0 : 18) << "a line from below the row's top to above its bottom";
  }
}

// The sound dialog's undo steps: each field's old value, recorded as the
// dialog records it, comes back through the sound with the element.
TEST_F(SoundElementTest, UndoBringsBackEachFieldTheSoundDialogRecords) {
  Element* s = NewSoundElement(kSoundFromFile, Wave("steps.wav", 1, 88200));
  ASSERT_NE(s, nullptr);
  Element_AddToScene(s);
  TW_Sound* sound = SoundElementFacade(s);
  ASSERT_NE(sound, nullptr);
  SoundElementSetStartTime(s, 1);
  SoundElementSetPlayRange(s, 1.25, 2.5);
  SoundElementSetVolume(s, 5000);
  SoundElementSetRate(s, 7500);
  auto range = [&](int end) {
    double in = 0, out = 0;
    SoundElementPlayRange(s, in, out);
    return end ? out : in;
  };
  struct Case {
    std::int32_t field;
    double oldTime;            // fields 20, 24, 25
    std::int32_t oldFlags;     // field 21
    float oldFraction;         // fields 26, 27
    std::function<void()> change;
    std::function<void()> check;
  };
  const Case cases[] = {
      {20, 1, 0, 0, [&] { SoundElementSetStartTime(s, 3); },
       [&] { EXPECT_EQ(SoundElementStartTime(s), 1); }},
      // One end comes back and the other stays.
      {24, 1.25, 0, 0, [&] { SoundElementSetPlayRange(s, 1.75, 2.25); },
       [&] {
         EXPECT_DOUBLE_EQ(range(0), 1.25);
         EXPECT_DOUBLE_EQ(range(1), 2.25);
       }},
      {25, 2.5, 0, 0, [&] { SoundElementSetPlayRange(s, 1.25, 2.0); },
       [&] {
         EXPECT_DOUBLE_EQ(range(0), 1.25);
         EXPECT_DOUBLE_EQ(range(1), 2.5);
       }},
      // The open sound's looping follows the flags back.
      {21, 0, 0, 0,
       [&] {
         SoundElementSetSoundFlags(s, 1);
         sound->SetLooping(true);
       },
       [&] {
         EXPECT_EQ(SoundElementSoundFlags(s), 0);
         EXPECT_FALSE(sound->IsLooping());
       }},
      {26, 0, 0, 0.5f, [&] { SoundElementSetVolumeFraction(s, 0.25f); },
       [&] {
         EXPECT_EQ(SoundElementVolume(s), 5000);
         EXPECT_FLOAT_EQ(sound->Volume(), 0.5f);
       }},
      {27, 0, 0, 0.75f, [&] { SoundElementSetRateFraction(s, 0.1f); },
       [&] {
         EXPECT_EQ(SoundElementRate(s), 7500);
         EXPECT_FLOAT_EQ(sound->Rate(), 0.75f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Undo_BeginStep();
    if (c.field == 21)
      Undo::Get()->Undo_RecordObject(s, c.field, 4, &c.oldFlags);
    else if (c.field >= 26)
      Undo::Get()->Undo_RecordObject(s, c.field, 4, &c.oldFraction);
    else
      Undo::Get()->Undo_RecordObject(s, c.field, 8, &c.oldTime);
    c.change();
    Undo_EndStep();
    Undo_PerformStep();
    c.check();
  }
}

// The status lines and progress phases, in the order they are shown.
class FeedbackLog : public UserFeedbackServices {
 public:
  std::vector<std::string> log;
  std::int16_t ShowAlert(std::int16_t, const FWString& text) override {
    log.push_back(std::string("alert ") + text.CString());
    return 1;
  }
  ThreeWayAnswer AskThreeWay(const FWString&) override { return ThreeWayAnswer{}; }
  bool AskYesNo(const FWString&) override { return false; }
  void StatusStackPush(const FWString& text) override { log.push_back(std::string("status ") + text.CString()); }
  void User_PopStatus() override { log.push_back("pop status"); }
  void User_PushProgressPhase(const FWString& a, const FWString& b, std::int32_t min, std::int32_t max,
                              std::int32_t) override {
    log.push_back(std::string("phase ") + a.CString() + " | " + b.CString() + " | " + std::to_string(min) + "-" +
                  std::to_string(max));
  }
  void User_SetProgress(std::int32_t value) override { log.push_back("at " + std::to_string(value)); }
  void User_PopProgressPhase() override { log.push_back("pop phase"); }
};

// Every sound of a project is opened under one phase counting the sounds,
// each under its own status line and phase, popped when it cannot be opened
// too.
TEST_F(SoundElementTest, LoadingShowsAPhaseASoundAndEachSoundsFileAndPopsThemAll) {
  FeedbackLog feedback;
  UserFeedback::Install(&feedback);
  EXPECT_FALSE(ReloadAllSounds());
  EXPECT_TRUE(feedback.log.empty()) << "no sounds, no phase";
  Element* a = NewSoundElement(kSoundFromFile, Wave("a.wav"));
  Element* b = NewSoundElement(kSoundFromFile, Wave("b.wav"));
  ASSERT_TRUE(a && b);
  Element_AddToScene(a);
  Element_AddToScene(b);
  const std::vector<std::string> made = {"status Reading files", "phase Loading sounds | Sound file | 0-1",
                                         "pop phase", "pop status"};
  EXPECT_EQ(feedback.log, (std::vector<std::string>{made[0], made[1], made[2], made[3], made[0], made[1], made[2],
                                                    made[3]}));
  feedback.log.clear();
  std::remove((folder_ + "/b.wav").c_str());
  EXPECT_TRUE(ReloadAllSounds());
  EXPECT_EQ(feedback.log, (std::vector<std::string>{
                              "phase Loading sounds | Sound | 0-2",
                              "at 1",
                              "status Reading files",
                              "phase Reading \"a.wav\" | Sound file | 0-1",
                              "pop phase",
                              "pop status",
                              "at 2",
                              "status Reading files",
                              "phase Reading \"b.wav\" | Sound file | 0-1",
                              "pop phase",
                              "pop status",
                              "pop phase",
                          }));
  EXPECT_NE(SoundElementFacade(a), nullptr);
  EXPECT_EQ(SoundElementFacade(b), nullptr);
  UserFeedback::Install(nullptr);
}

// The editor door's Control selector plays the sound over its play range,
// the whole sound when the range is empty, and a second use stops it.
TEST_F(SoundElementTest, ThePlayerPlaysTheRangeOrTheWholeSoundAndStopsOnASecondUse) {
  const FWTickSource previous = FWSetTickSource({Now, Sleep});
  auto pass = [](double seconds) {
    for (int i = 0; i < int(std::lround(seconds * 100)); ++i) {
      gNow += 10000000;
      FWRunIdleProcesses();
    }
  };
  ASSERT_NE(SoundPlayer::Get(), nullptr);
  Element* silent = Add(kKindSound);
  EXPECT_FALSE(OpenInEditorSlot<SoundPlayerTag>(silent)) << "no sound to play";
  Element* s = NewSoundElement(kSoundFromFile, Wave("play.wav", 1, 88200));
  ASSERT_NE(s, nullptr);
  Element_AddToScene(s);
  SoundElementSetStartTime(s, 3);
  TW_Sound* sound = SoundElementFacade(s);
  double in = 0, out = 0;
  struct Case {
    double rangeIn, rangeOut;  // absolute; equal for an empty range
    double playsIn, playsOut;
  };
  for (const Case& c : {Case{3.5, 4.0, 3.5, 4.0}, Case{4.0, 4.0, 3.0, 5.0}}) {
    SCOPED_TRACE(c.rangeIn);
    SoundElementSetPlayRange(s, c.rangeIn, c.rangeOut);
    ASSERT_TRUE(OpenInEditorSlot<SoundPlayerTag>(s));
    EXPECT_FALSE(sound->IsStopped());
    SoundElementPlayRange(s, in, out);
    EXPECT_DOUBLE_EQ(in, c.playsIn);
    EXPECT_DOUBLE_EQ(out, c.playsOut);
    // It plays to the range's end and no further.
    pass(c.playsOut - c.playsIn - 0.1);
    EXPECT_FALSE(sound->IsStopped());
    pass(0.2);
    EXPECT_TRUE(sound->IsStopped());
  }
  ASSERT_TRUE(OpenInEditorSlot<SoundPlayerTag>(s));
  EXPECT_FALSE(sound->IsStopped());
  ASSERT_TRUE(OpenInEditorSlot<SoundPlayerTag>(s));
  EXPECT_TRUE(sound->IsStopped());
  // A start time or range that is no number (a damaged project's) plays
  // the whole sound, to its end.
  for (const Case& c : {Case{4.0, 4.0, 0, 0}, Case{std::nan(""), 4.0, 0, 0}, Case{3.5, std::nan(""), 0, 0}}) {
    SCOPED_TRACE(c.rangeIn);
    SoundElementSetStartTime(s, 3);
    SoundElementSetPlayRange(s, c.rangeIn, c.rangeOut);
    SoundElementSetStartTime(s, std::nan(""));
    ASSERT_TRUE(OpenInEditorSlot<SoundPlayerTag>(s));
    pass(1.9);
    EXPECT_FALSE(sound->IsStopped());
    pass(0.2);
    EXPECT_TRUE(sound->IsStopped());
    if (!sound->IsStopped()) sound->Stop();
  }
  FWSetTickSource(previous);
}

// A ten-frame run-length movie of a third of a second.
void WriteMovie(const std::string& path) {
  Atlas::Mov_MovieAppend movie{Atlas::FS_Locator(path.c_str())};
  movie.StartNew(3000, 16, 8);
  const Atlas::Mov_SampleDescription d = Atlas::Mov_DescriptionFor(Atlas::kMov_Rle, 24, 16, 8);
  for (int i = 0; i < 10; ++i) {
    Atlas::Mov_Frame f;
    f.Allocate(16, 8);
    for (auto& p : f.pixels) p = 0xFF000000u | std::uint32_t(i * 0x080402);
    movie.AddSample(d, Atlas::Mov_EncodeSample(d, f, 90), 100);
  }
  movie.Commit(0);
}

Bytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A preview movie gets the part of the sound it covers as a 'soun' track of
// big-endian samples, silent up to where the sound starts in the movie.
TEST_F(SoundElementTest, APreviewMovieGetsThePartOfTheSoundItCovers) {
  MovieSoundServices* movieSound = MovieSound::Get();
  ASSERT_NE(movieSound, nullptr);
  Element* s = NewSoundElement(kSoundFromFile, Wave("two.wav", 2, 44100));
  ASSERT_NE(s, nullptr);
  Element_AddToScene(s);
  EXPECT_EQ(movieSound->SoundElement_SampleCount(s), 44100);
  EXPECT_EQ(movieSound->SoundElement_SampleCount(nullptr), 0);
  const std::string path = folder_ + "/preview.mov";
  WriteMovie(path);
  movieSound->Vid_AddSoundToMovie(Atlas::FS_Locator(path.c_str()), s, 1000, 23050, 0.25);

  Atlas::Strm_FileStream in(Atlas::FS_Locator(path.c_str()), Atlas::kStrmRead);
  Atlas::Mov_Reader movie(in);
  ASSERT_NE(movie.VideoTrack(), nullptr);
  EXPECT_EQ(movie.VideoTrack()->ReachableSamples(), 10u);
  const Atlas::Mov_Track* sound = nullptr;
  for (const Atlas::Mov_Track& t : movie.Tracks())
    if (t.mediaType == Atlas::kMov_Sound) sound = &t;
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->timeScale, 44100u);
  const std::uint32_t silence = 11025, frames = 22050;
  EXPECT_EQ(sound->sampleCount, silence + frames);
  Bytes got, chunk;
  for (std::size_t c = 0; c < sound->chunkOffsets.size(); ++c) {
    movie.ReadChunk(*sound, c, chunk);
    got.insert(got.end(), chunk.begin(), chunk.end());
  }
  Bytes want(std::size_t(silence) * 4, 0);
  for (std::uint32_t i = 1000; i < 1000 + frames; ++i)
    for (std::uint32_t c = 0; c < 2; ++c) {
      const std::uint32_t v = (i + 1000 * c) % 30000;
      want.push_back(std::uint8_t(v >> 8));
      want.push_back(std::uint8_t(v));
    }
  EXPECT_TRUE(got == want) << got.size() << " bytes against " << want.size();

  // A file that is no movie is refused and left as it was.
  const std::string text = folder_ + "/notes.mov";
  std::ofstream(text) << "not a movie";
  EXPECT_ANY_THROW(movieSound->Vid_AddSoundToMovie(Atlas::FS_Locator(text.c_str()), s, 0, 100, 0));
  EXPECT_EQ(FileBytes(text), (Bytes{'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e'}));
  // Nothing of the sound left: no track.
  const Bytes before = FileBytes(path);
  EXPECT_THROW(movieSound->Vid_AddSoundToMovie(Atlas::FS_Locator(path.c_str()), s, 44100, 50000, 0), Atlas::Mov_FormatX);
  EXPECT_EQ(FileBytes(path), before);
}


// The sound dialog over a sound element of a two-second file, with the
// framework's clock driven by the test.
class SoundDialogTest : public SoundElementTest {
 protected:
  // The list's own notices, as a click or a double click gives them.
  struct NoticeList : ListBox {
    using ListBox::Notify;
  };
  void SetUp() override {
    SoundElementTest::SetUp();
    app_ = new FWApp;
    previous_ = FWSetTickSource({Now, Sleep});
    SoundDialog_Install();
    ASSERT_TRUE(ShowSoundDialog());
    ASSERT_NE(SoundDialog(), nullptr);
    sound_ = NewSoundElement(kSoundFromFile, Wave("two.wav", 1, 88200));
    ASSERT_NE(sound_, nullptr);
    Element_AddToScene(sound_);
  }
  void TearDown() override {
    DestroySoundDialog();
    SoundDialog_Uninstall();
    FWSetTickSource(previous_);
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
    SoundElementTest::TearDown();
  }
  DFWDialogSound* D() { return SoundDialog(); }
  FWView* View(std::int32_t id) { return D()->ViewMngr().FindViewById(id); }
  void Type(std::int32_t id, const char* text) {
    FWSetEditTextString(D(), id, FWStr<63>(text), nullptr);
    D()->HandleControl(View(id));
  }
  void Click(std::int32_t id) { D()->DoControl(View(id)); }
  std::string Text(std::int32_t id) {
    FWDynamicString t;
    if (auto* field = FWFindControl<EditText>(D(), id)) field->GetText(t);
    if (auto* label = FWFindControl<StaticText>(D(), id)) t = label->GetLabelText();
    if (auto* button = FWFindControl<PushButton>(D(), id)) t = button->GetTitle();
    return t.CString();
  }
  std::string Title() { return D()->GetTitle().CString(); }
  // The program's change loop: the posted notices reach the dialogs.
  static void DeliverChanges() {
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) DialogNotice_Dispatch(m.code, m.object);
  }
  // Only the rows given (from 1) selected, then the list's notice.
  void SelectRows(std::initializer_list<int> rows, std::int32_t notice = kOutlineSelectionChanged) {
    ListBox* list = D()->Cues();
    int row = 1;
    for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next, ++row)
      n->item->SetSelected(std::find(rows.begin(), rows.end(), row) != rows.end());
    static_cast<NoticeList*>(list)->Notify(notice, nullptr);
  }
  // A slider dragged from where it is to the position, as the framework
  // reports it: press, moves, release.
  void Drag(std::int32_t id, std::initializer_list<std::int32_t> positions) {
    Scroller* slider = D()->Slider(id);
    std::int32_t phase = 0;
    D()->DoControlTracking(slider, reinterpret_cast<FWEvent*>(&phase));
    phase = 1;
    for (std::int32_t p : positions) {
      slider->value = p;
      D()->DoControlTracking(slider, reinterpret_cast<FWEvent*>(&phase));
    }
    phase = 2;
    D()->DoControlTracking(slider, reinterpret_cast<FWEvent*>(&phase));
  }
  static void Passes(double seconds) {
    for (int i = 0; i < int(std::lround(seconds * 100)); ++i) {
      gNow += 10000000;
      FWRunIdleProcesses();
    }
  }

  FWApp* app_ = nullptr;
  FWTickSource previous_{};
  Element* sound_ = nullptr;
};

TEST_F(SoundDialogTest, TheEditorSlotOpensItOnTheSoundWithItsNameVolumeAndRate) {
  SoundElementSetVolume(sound_, 5000);
  SoundElementSetRate(sound_, 7500);
  ASSERT_TRUE(OpenInEditorSlot<SoundEditorTag>(sound_));
  EXPECT_TRUE(D()->IsVisible());
  EXPECT_TRUE(SoundDialogIsShowing(sound_));
  EXPECT_NE(Title().find("two.wav"), std::string::npos) << Title();
  EXPECT_EQ(Text(6), "50");
  EXPECT_EQ(Text(7), "75");
  Scroller* volume = D()->Slider(1008);
  ASSERT_GT(volume->maximum, 0);
  EXPECT_EQ(volume->value, volume->maximum / 2);
  EXPECT_NE(Text(19).find("two.wav"), std::string::npos);
  EXPECT_EQ(Text(20), "2.00");
  // Only sounds open it; a sound whose file is missing shows no length.
  EXPECT_FALSE(OpenInEditorSlot<SoundEditorTag>(Add(kKindCamera)));
  Element* missing = Add(kKindSound);
  ASSERT_TRUE(OpenInEditorSlot<SoundEditorTag>(missing));
  DeliverChanges();
  EXPECT_EQ(SoundDialogElement(), missing);
  EXPECT_EQ(Text(20), "0.00");
  Click(11);
  Type(6, "30");
  EXPECT_EQ(SoundElementVolume(missing), 3000);
  SoundDialogHide();
  EXPECT_FALSE(D()->IsVisible());
  EXPECT_EQ(SoundDialogElement(), nullptr);
}

TEST_F(SoundDialogTest, TypedVolumeAndRateAreHeldToTheirRangesInOneUndoStepEach) {
  OpenSoundDialog(sound_);
  const std::int32_t depth = Undo_Depth();
  Type(6, "150");
  EXPECT_EQ(Text(6), "100");
  EXPECT_EQ(SoundElementVolume(sound_), 10000) << "already 100";
  EXPECT_EQ(Undo_Depth(), depth);
  Type(6, "40");
  EXPECT_EQ(SoundElementVolume(sound_), 4000);
  EXPECT_NEAR(SoundElementFacade(sound_)->Volume(), 0.4f, 1.0 / 256);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Type(7, "0");
  EXPECT_EQ(Text(7), "1");
  EXPECT_EQ(SoundElementRate(sound_), 100);
  EXPECT_EQ(Undo_Depth(), depth + 2);
  // Text that is no number changes nothing and records nothing.
  Type(7, "abc");
  EXPECT_EQ(SoundElementRate(sound_), 100);
  EXPECT_EQ(Undo_Depth(), depth + 2);
  // An emptied field gets its number back.
  Type(6, "");
  EXPECT_EQ(Text(6), "40");
  Undo_PerformStep();
  EXPECT_EQ(SoundElementRate(sound_), 10000);
  Undo_PerformStep();
  EXPECT_EQ(SoundElementVolume(sound_), 10000);
}

TEST_F(SoundDialogTest, ASliderDragIsOneUndoStepThatGivesTheValueBack) {
  SoundElementSetVolume(sound_, 8000);
  OpenSoundDialog(sound_);
  Scroller* volume = D()->Slider(1008);
  const std::int32_t depth = Undo_Depth();
  Drag(1008, {volume->maximum / 4, volume->maximum / 2});
  EXPECT_EQ(SoundElementVolume(sound_), 5000);
  EXPECT_EQ(Text(6), "50");
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Drag(1009, {volume->maximum});
  EXPECT_EQ(SoundElementRate(sound_), 0);
  EXPECT_EQ(Undo_Depth(), depth + 2);
  Undo_PerformStep();
  EXPECT_EQ(SoundElementRate(sound_), 10000);
  Undo_PerformStep();
  EXPECT_EQ(SoundElementVolume(sound_), 8000);
}

TEST_F(SoundDialogTest, CuesAreAddedChosenAsThePlayRangeAndDeletedKeepingTheFirstRow) {
  SoundElementSetStartTime(sound_, 1);
  OpenSoundDialog(sound_);
  // Cues from the play range; a range of no length gives a cue of length 0.
  Type(23, "1.5");
  Type(24, "2");
  Click(26);
  Type(24, "1.5");
  Click(26);
  Type(23, "2.5");
  Type(24, "2.75");
  Click(26);
  ASSERT_EQ(SoundElementCueCount(sound_), 3);
  EXPECT_DOUBLE_EQ(SoundElementCueStart(sound_, 1), 0.5);
  EXPECT_DOUBLE_EQ(SoundElementCueLength(sound_, 1), 0.5);
  EXPECT_DOUBLE_EQ(SoundElementCueLength(sound_, 2), 0);
  ASSERT_EQ(D()->Cues()->Items().Count(), 4);
  // Row 3 (cue 2, length 0) plays from its start to the sound's end.
  SelectRows({3});
  EXPECT_EQ(Text(27), "1.5");
  SelectRows({3}, kOutlineActivated);
  double in = 0, out = 0;
  SoundElementPlayRange(sound_, in, out);
  EXPECT_DOUBLE_EQ(in, 1.5);
  EXPECT_DOUBLE_EQ(out, 3.0);
  // The first row empties the range, which plays the whole sound.
  SelectRows({1}, kOutlineActivated);
  SoundElementPlayRange(sound_, in, out);
  EXPECT_DOUBLE_EQ(in, 1.0);
  EXPECT_DOUBLE_EQ(out, 1.0);
  Click(11);
  SoundElementPlayRange(sound_, in, out);
  EXPECT_DOUBLE_EQ(out, 3.0);
  Click(11);
  // A cue's name and start typed with its row chosen.
  SelectRows({2});
  Type(28, "Door");
  Type(27, "1.25");
  FWDynamicString name;
  SoundElementCueName(sound_, 1, name);
  EXPECT_STREQ(name.CString(), "Door");
  EXPECT_DOUBLE_EQ(SoundElementCueStart(sound_, 1), 0.25);
  // Deleting with the first row and cues 2 and 3 chosen keeps cue 1.
  SelectRows({1, 3, 4});
  Click(30);
  ASSERT_EQ(SoundElementCueCount(sound_), 1);
  SoundElementCueName(sound_, 1, name);
  EXPECT_STREQ(name.CString(), "Door");
  EXPECT_EQ(D()->Cues()->Items().Count(), 2);
  Undo_PerformStep();
  EXPECT_EQ(SoundElementCueCount(sound_), 3);
}

TEST_F(SoundDialogTest, PlayShowsTheTimeAsItGoesAndTheStopPutsTheButtonsBack) {
  SoundElementSetStartTime(sound_, 10);
  OpenSoundDialog(sound_);
  TW_Sound* sound = SoundElementFacade(sound_);
  Click(11);
  EXPECT_FALSE(sound->IsStopped());
  EXPECT_EQ(Text(11), "Stop");
  EXPECT_FALSE(View(12)->IsDisabled());
  Passes(1.0);
  EXPECT_NEAR(std::stod(Text(15)), 11.0, 0.02);
  EXPECT_EQ(Text(16).substr(0, 3), "0:1");
  Click(12);
  EXPECT_TRUE(sound->IsPaused());
  EXPECT_EQ(Text(12), "Resume");
  Click(12);
  EXPECT_FALSE(sound->IsPaused());
  Passes(1.2);
  EXPECT_TRUE(sound->IsStopped());
  EXPECT_EQ(Text(11), "Play");
  EXPECT_TRUE(View(12)->IsDisabled());
  EXPECT_EQ(Text(15), "0.00");
  // Looping plays on past the end until Stop.
  FWSetCheckBoxValue(D(), 13, true, nullptr);
  Click(13);
  EXPECT_EQ(SoundElementSoundFlags(sound_) & 1, 1);
  Click(11);
  Passes(4.5);
  EXPECT_FALSE(sound->IsStopped());
  Click(11);
  EXPECT_TRUE(sound->IsStopped());
  EXPECT_EQ(Text(11), "Play");
}

TEST_F(SoundDialogTest, AnUndoneStartTimeShowsInTheOpenDialog) {
  OpenSoundDialog(sound_);
  Type(22, "4");
  EXPECT_DOUBLE_EQ(SoundElementStartTime(sound_), 4);
  Undo_PerformStep();
  EXPECT_DOUBLE_EQ(SoundElementStartTime(sound_), 0);
  DeliverChanges();
  EXPECT_EQ(Text(22), "0");
}

// Range ends typed or chosen far past the sound (past what the sound's float
// segment holds) are kept within the sound: the playback still ends.
TEST_F(SoundDialogTest, HugeTypedRangeEndsStayWithinTheSoundAndThePlaybackEnds) {
  SoundElementSetStartTime(sound_, 10);
  OpenSoundDialog(sound_);
  TW_Sound* sound = SoundElementFacade(sound_);
  struct Case {
    const char *in, *out;
  };
  for (const Case& c : {Case{"1e39", "11"}, Case{"10", "1e300"}, Case{"1e300", "1e301"}}) {
    SCOPED_TRACE(c.in);
    Type(23, c.in);
    Type(24, c.out);
    double in = 0, out = 0;
    SoundElementPlayRange(sound_, in, out);
    EXPECT_GE(in, 10);
    EXPECT_LE(out, 12);
    Click(11);
    Passes(2.5);
    EXPECT_TRUE(sound->IsStopped());
    if (!sound->IsStopped()) Click(11);
  }
  // A cue at an absurd time, of no length, chosen as the range.
  Click(26);
  SelectRows({2});
  Type(27, "1e39");
  Type(29, "0");
  SelectRows({2}, kOutlineActivated);
  Click(11);
  Passes(2.5);
  EXPECT_TRUE(sound->IsStopped());
  if (!sound->IsStopped()) Click(11);
}

// A cue's start is kept from the sound's start: a typed time whose distance
// from it is past what a double holds is refused and records nothing.
TEST_F(SoundDialogTest, ACueStartTooFarFromTheSoundsStartIsRefused) {
  OpenSoundDialog(sound_);
  Click(26);
  SelectRows({2});
  struct Case {
    double soundStart;
    const char* typed;
    double stored;  // the cue's start kept
  };
  for (const Case& c : {Case{0, "-1e308", -1e308}, Case{1e306, "-1.797e308", -1e308}, Case{-1e306, "1.797e308", -1e308},
                        Case{0, "2.5", 2.5}}) {
    SCOPED_TRACE(c.typed);
    SoundElementSetStartTime(sound_, c.soundStart);
    const std::int32_t depth = Undo_Depth();
    Type(27, c.typed);
    EXPECT_DOUBLE_EQ(SoundElementCueStart(sound_, 1), c.stored);
    EXPECT_TRUE(std::isfinite(std::stod(Text(27)))) << Text(27);
    EXPECT_EQ(Undo_Depth(), depth + (c.stored == std::stod(c.typed) ? 1 : 0));
  }
}

}  // namespace

// A preview into a file: the frames written and read back, and the chosen
// file kept as it was when the preview writes nothing or fails.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/handoff/preview_settings.h"
#include "animator/media/movie_sound_services.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_load_image.h"
#include "animator/media/vid_registry.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/sound_element_services.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/shell/snapshot_services.h"
#include "animator/views/cursor_idlers.h"
#include "animator/views/preview_renderer.h"
#include "animator/views/tests/preview_frame_hook.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_preview.h"
#include "base/files/fs_exceptions.h"
#include "framework/draw/image_buffer.h"
#include "framework/file_dialog_services.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the save dialog: it answers with path and keeps what it was offered. The first
// type of the first filter tells which kind of file the preview asked for.
class ScriptedSaveDialog : public FileDialogServices {
 public:
  bool RunOpenDialog(const std::string&, const std::vector<FWFileFilter>&, const std::string&, std::int32_t&,
                     std::string&) override {
    return false;
  }
  bool RunSaveDialog(const std::string&, const std::string& defaultName, const std::vector<FWFileFilter>& filters,
                     std::string& out) override {
    // The run and the offered name are recorded before the cancel check, so a cancelled dialog can
    // still be examined.
    ++runs;
    offered = defaultName;
    if (!filters.empty() && !filters[0].types.empty()) type = filters[0].types[0];
    if (path.empty()) return false;
    out = path;
    return true;
  }
  std::string path;  // empty: cancelled
  std::string offered;
  Atlas::FourCC type = 0;
  int runs = 0;
};

// A missing file reads as an empty string, so comparing with "old bytes" also fails when the file
// has vanished.
std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PreviewFileTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    // The engines stay registered for the whole process, so a later test finds them there and
    // doesn't register them twice.
    if (VideoImage::Vid_InventoryCount() == 0) VideoImage::Vid_RegisterEngines();
    // mkdtemp writes the final name into this array, so it can't be a string literal. A folder of
    // its own lets Others see any file that a preview leaves behind.
    char pattern[] = "/tmp/preview_file_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    w = MakeShownView(kind, 10, 10, 200, 150);
    Time_ResetDefaults();
    gProjectTime.rangeMode = 2;
    gProjectTime.rangeFirst = 1;
    gProjectTime.rangeLast = 5;
    InitPreviewSettings();
    GetPreviewRendererSettings() = PreviewRendererSettings{};
    GetPreviewSettings().fileOption = 1;  // the z-buffer engine draws the frames
    FileDialogs::Install(&dialog);
    w->GetShadeRec().SetOverlayProc(&hook);
    Pump();
    TakeChanges();
  }
  void TearDown() override {
    EndPreviewInAllViews();
    // The hook and the dialog are members of the fixture, so the pointers to them are taken out
    // before they go.
    w->GetShadeRec().SetOverlayProc(nullptr);
    FileDialogs::Install(nullptr);
    Time_ResetDefaults();
    // With an error code, a failed removal is passed over instead of throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    ViewsTest::TearDown();
  }
  // The files in the folder besides the chosen one.
  std::vector<std::string> Others(const fs::path& chosen) {
    // Looks one level deep and returns bare names, so callers put folder in front before they
    // touch a file.
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path() != chosen) out.push_back(entry.path().filename().string());
    return out;
  }
  bool AlertNames(const std::string& part) {
    for (const std::string& a : alerts.alerts)
      if (a.find(part) != std::string::npos) return true;
    return false;
  }
  std::int32_t kind = 4;
  fs::path folder;
  TWWindowView* w = nullptr;
  ScriptedSaveDialog dialog;
  FrameHook hook;
};

TEST_F(PreviewFileTest, TheFramesReadBackInOrderEachWithItsTimeLabels) {
  const fs::path chosen = folder / "preview.twdi";
  dialog.path = chosen.string();
  // A key release while the file is made is ignored.
  hook.at = 2;
  // A key press would stop the preview, as the tests below rely on; the release must not, or fewer
  // than five frames would be read back.
  hook.action = [this] { ws->InjectKeyUp('A'); };
  // The last argument picks the kind of file: 1 gives the TWDI image sequence, 3 the MooV movie.
  ASSERT_TRUE(w->MakePreviewFile(8, 1, 1, 1));
  EXPECT_EQ(dialog.type, Atlas::MakeFourCC("TWDI"));
  EXPECT_EQ(Preview_Window(), nullptr);
  // The text after << is evaluated just when the expectation fails, so front() isn't called on an
  // empty list.
  EXPECT_TRUE(alerts.alerts.empty()) << alerts.alerts.front();
  EXPECT_TRUE(Others(chosen).empty()) << "no file is left beside the chosen one";

  Atlas::FS_Locator file(chosen.string().c_str());
  file.SetKind(Atlas::MakeFourCC("TWDI"));
  VideoImage::Vid_Input input(file);
  ASSERT_EQ(input.FrameCount(), 5);
  const FWRect area = w->GetDrawArea();
  EXPECT_EQ(input.Width(), area.Width());
  EXPECT_EQ(input.Height(), area.Height());
  // The frame number label differs frame by frame; the scene does not.
  std::vector<std::unique_ptr<ImageBuffer>> frames(5);
  for (int i = 0; i < 5; ++i) {
    // Frames in the file are numbered from 1, so index i loads frame i + 1. The area has the size
    // of the drawn image.
    ASSERT_TRUE(VideoImage::Vid_LoadImageBuffer(file, i + 1, FWRect(0, 0, area.Width(), area.Height()), nullptr,
                                                frames[i]));
  }
  // Compares the low 24 bits of each pixel; the mask drops the top byte, so a difference there
  // doesn't make two frames unequal.
  auto same = [&](int a, int b) {
    for (int y = 0; y < area.Height(); ++y)
      for (int x = 0; x < area.Width(); ++x)
        if ((frames[a]->Row32(y)[x] & 0xFFFFFFu) != (frames[b]->Row32(y)[x] & 0xFFFFFFu)) return false;
    return true;
  };
  for (int i = 1; i < 5; ++i) EXPECT_FALSE(same(0, i)) << "frame " << i + 1 << " carries its own label";
}

TEST_F(PreviewFileTest, AKeyBeforeTheFirstFrameLeavesTheChosenFileAsItWas) {
  const fs::path chosen = folder / "kept.twdi";
  std::ofstream(chosen, std::ios::binary) << "old bytes";
  dialog.path = chosen.string();
  // The press is already waiting when the preview starts, so it ends before a frame is drawn. With
  // no frame to keep, the call returns false and the old file stays.
  ws->InjectKeyDown('A');
  EXPECT_FALSE(w->MakePreviewFile(8, 1, 1, 1));
  EXPECT_TRUE(hook.frames.empty());
  EXPECT_EQ(Contents(chosen), "old bytes");
  EXPECT_TRUE(Others(chosen).empty());
  EXPECT_EQ(Preview_Window(), nullptr);

  // An empty path makes the dialog answer as cancelled. It is still run, which brings runs to 2
  // and shows the name remembered from the first call.
  dialog.path.clear();  // cancelled: nothing starts
  EXPECT_FALSE(w->MakePreviewFile(8, 1, 1, 1));
  EXPECT_EQ(dialog.runs, 2);
  EXPECT_EQ(dialog.offered, "kept.twdi") << "the dialog offers the last name";
  EXPECT_EQ(Contents(chosen), "old bytes");
}

TEST_F(PreviewFileTest, AWriteErrorLeavesTheChosenFileAndTheMessageNamesItsPath) {
  const fs::path chosen = folder / "kept.twdi";
  std::ofstream(chosen, std::ios::binary) << "old bytes";
  dialog.path = chosen.string();
  // After the first frame the file being written turns into a folder, so the
  // second frame cannot be written.
  hook.at = 2;
  // The preview writes beside the chosen file under another name, and Others finds that file
  // without the test having to know the name.
  hook.action = [&] {
    for (const std::string& other : Others(chosen)) {
      // The file has to go first: create_directory can't put a folder where a file of that name
      // stands.
      fs::remove(folder / other);
      fs::create_directory(folder / other);
    }
  };
  EXPECT_FALSE(w->MakePreviewFile(8, 1, 1, 1));
  EXPECT_EQ(Contents(chosen), "old bytes");
  EXPECT_TRUE(AlertNames("Couldn't create the preview " + chosen.string() + " because a file error occured."))
      << (alerts.alerts.empty() ? "no alert" : alerts.alerts.front());
  EXPECT_EQ(Preview_Window(), nullptr);
  // The folder put in the way is the test's own, so the test clears it and doesn't expect the
  // preview to have done so.
  for (const std::string& other : Others(chosen)) fs::remove_all(folder / other);
}

TEST_F(PreviewFileTest, AFrameThatThrowsKeepsTheChosenFileAndSaysSo) {
  const fs::path chosen = folder / "kept.twdi";
  std::ofstream(chosen, std::ios::binary) << "old bytes";
  dialog.path = chosen.string();
  hook.at = 3;
  // By the third frame the new file already holds two, so this checks that a part-written file is
  // removed and not moved over the chosen one. An exception that isn't a file error gives the
  // "unknown error" message.
  hook.action = [] { throw std::runtime_error("a frame failed"); };
  EXPECT_FALSE(w->MakePreviewFile(8, 1, 1, 1));
  EXPECT_EQ(Contents(chosen), "old bytes") << "two frames were written, then the third failed";
  EXPECT_TRUE(Others(chosen).empty());
  EXPECT_TRUE(AlertNames("because an unknown error occured."));
  EXPECT_EQ(Preview_Window(), nullptr);
  EXPECT_FALSE(PreviewRunning());
}

TEST_F(PreviewFileTest, AChosenPathThatCannotTakeTheFileIsAFileErrorNamingIt) {
  // A folder that does not exist, and a name that is a folder.
  fs::create_directory(folder / "taken");
  // The first path fails because its parent folder is missing, the second because a folder already
  // has the name. Both must end in the same message with their own path in it.
  for (const fs::path chosen : {folder / "missing" / "preview.twdi", folder / "taken"}) {
    alerts.alerts.clear();
    dialog.path = chosen.string();
    EXPECT_FALSE(w->MakePreviewFile(8, 1, 1, 1)) << chosen;
    EXPECT_TRUE(AlertNames("Couldn't create the preview " + chosen.string() + " because a file error occured."))
        << chosen << ": " << (alerts.alerts.empty() ? "no alert" : alerts.alerts.front());
    EXPECT_EQ(Preview_Window(), nullptr);
    EXPECT_FALSE(PreviewRunning());
  }
  // The folder in the way must survive: the preview may not replace or remove it.
  EXPECT_TRUE(fs::is_directory(folder / "taken"));
  // Others lists the test's folder, not the inside of "taken". An empty list means that no
  // "missing" folder was made and that no new file stands beside "taken".
  EXPECT_EQ(Others(folder / "taken"), std::vector<std::string>{}) << "no file is left behind";
}

TEST_F(PreviewFileTest, AWindowWithoutADrawAreaWritesNoFileAndSaysSo) {
  TWWindowView* tiny = MakeShownView(3, 600, 10, 40, 10);
  Pump();
  // The test rests on this: a window 10 high leaves no height for drawing. Were the layout to
  // change, it would stop here instead of passing for another reason.
  ASSERT_LE(tiny->GetDrawArea().Height(), 0);
  const fs::path chosen = folder / "kept.twdi";
  std::ofstream(chosen, std::ios::binary) << "old bytes";
  dialog.path = chosen.string();
  EXPECT_FALSE(tiny->MakePreviewFile(8, 1, 1, 1));
  EXPECT_FALSE(alerts.alerts.empty());
  EXPECT_EQ(Contents(chosen), "old bytes");
  EXPECT_TRUE(Others(chosen).empty());
  EXPECT_EQ(Preview_Window(), nullptr);
  delete tiny;
}

class AnalysisDouble : public SnapshotServices {
 public:
  void SnapshotListClear() override {}
  void SnapshotOfRender(FWString&, const Element*) override {}
  // Keeps the path it was asked to open and reports success, so no window is needed.
  bool ImageShowAnalysisWindow(const Atlas::FS_Locator& file) override {
    opened.push_back(file.PathString());
    return true;
  }
  std::vector<std::string> opened;
};

TEST_F(PreviewFileTest, AFinishedFileOpensForAnalysisWhenTheSettingsSaySo) {
  AnalysisDouble analysis;
  // The double is a local, so Install(nullptr) at the end has to take its pointer out before the
  // test returns.
  Snapshots::Install(&analysis);
  const fs::path chosen = folder / "opened.twdi";
  dialog.path = chosen.string();
  GetPreviewSettings().openResult = false;
  ASSERT_TRUE(w->MakePreviewFile(8, 1, 1, 1));
  EXPECT_TRUE(analysis.opened.empty());
  // Drops the changes posted by the first run, so those looked for below come from the run that
  // opens its result.
  TakeChanges();
  GetPreviewSettings().openResult = true;
  ASSERT_TRUE(w->MakePreviewFile(8, 1, 1, 1));
  EXPECT_EQ(analysis.opened, std::vector<std::string>{chosen.string()});
  const std::vector<PostedChange> changes = TakeChanges();
  EXPECT_NE(std::find(changes.begin(), changes.end(), PostedChange{47, 131, 0x7fffffff}), changes.end());
  EXPECT_NE(std::find(changes.begin(), changes.end(), PostedChange{42, 0, 0x7fffffff}), changes.end());
  // Nothing written, nothing opened.
  analysis.opened.clear();
  // The press stops the third run before its first frame. openResult is still on, so an empty list
  // shows that opening depends on a written file too.
  ws->InjectKeyDown('A');
  EXPECT_FALSE(w->MakePreviewFile(8, 1, 1, 1));
  EXPECT_TRUE(analysis.opened.empty());
  Snapshots::Install(nullptr);
}

TEST_F(PreviewFileTest, ATenFrameMovieHoldsTenFramesOneFrameOfTheProjectApart) {
  gProjectTime.rangeLast = 10;
  // 25 frames a second makes the period 0.04 s. The tolerance of 0.0001 is tight enough to tell it
  // from 24 a second (0.0417) or 30 (0.0333).
  gProjectTime.framesPerSecond = 25;
  const fs::path chosen = folder / "preview.mov";
  dialog.path = chosen.string();
  ASSERT_TRUE(w->MakePreviewFile(8, 1, 1, 3));
  EXPECT_EQ(dialog.type, Atlas::MakeFourCC("MooV"));
  EXPECT_TRUE(Others(chosen).empty());
  Atlas::FS_Locator file(chosen.string().c_str());
  file.SetKind(Atlas::MakeFourCC("MooV"));
  VideoImage::Vid_Input input(file);
  EXPECT_EQ(input.FrameCount(), 10);
  EXPECT_NEAR(input.FrameTime(), 1.0 / 25, 1e-4);
}

// Sounds of given starts and lengths, 100 samples a second, and the parts a
// movie was given.
class SoundsDouble : public SoundElementServices, public MovieSoundServices {
 public:
  struct Sound {
    double start, length;
  };
  // Filled by the test before the preview runs. The lookups use [], so an element without an entry
  // reads as start 0 and length 0.
  std::map<const Element*, Sound> sounds;
  struct Added {
    const Element* sound;
    std::int64_t first, end;
    double movieTime;
    bool intoChosen;
    bool operator==(const Added&) const = default;
  };
  std::vector<Added> added;
  // Compared with the path each sound is added to, which shows whether the movie already had its
  // final name at that moment.
  std::string chosen;
  bool fail = false;

  std::int32_t SoundElement_ChannelLayout(const Element*) override { return 1; }
  double SoundElementStartTime(const Element* e) override { return sounds[e].start; }
  double SoundElement_Length(const Element* e) override { return sounds[e].length; }
  void SoundElement_GetSelection(const Element*, double&, double&) override {}
  std::int32_t SoundElementCueCount(const Element*) override { return 0; }
  double SoundElementCueStart(const Element*, std::int32_t) override { return 0; }
  double SoundElementCueLength(const Element*, std::int32_t) override { return 0; }
  TW_Sound* SoundElementFacade(const Element*) override { return nullptr; }
  void SoundElementSetStartTime(Element*, double) override {}
  void SoundElement_SetSelection(Element*, double, double) override {}
  void SoundElementSetSoundFlags(Element*, std::int32_t) override {}
  void SoundElementSetVolumeFraction(Element*, float) override {}
  void SoundElementSetRateFraction(Element*, float) override {}
  bool SoundFacade_IsActive(const Element*) override { return false; }
  void SoundFacade_SetActive(Element*, bool) override {}
  // At 100 samples a second a length of 2.0 gives 200 samples; a fraction of a sample is cut off.
  std::int64_t SoundElement_SampleCount(const Element* e) override { return std::int64_t(sounds[e].length * 100); }
  void Vid_AddSoundToMovie(const Atlas::FS_Locator& movie, const Element* sound, std::int64_t first,
                           std::int64_t end, double movieTime) override {
    // Throws before anything is recorded, like a movie file that can't be written, so added stays
    // empty on a failed run.
    if (fail) throw Atlas::FS_WriteErrorX();
    added.push_back({sound, first, end, movieTime, movie.PathString() == chosen});
  }
};

TEST_F(PreviewFileTest, AMovieGetsThePartsOfTheVisibleSoundsInsideThePreviewBeforeItReplacesTheChosenFile) {
  gProjectTime.rangeLast = 10;  // times 0 to 0.3 at 30 frames a second
  // Sound elements as plain records of their kind.
  Element_RegisterKind(kKindSound);
  // The routines must outlast the elements of this kind, so the clean-up deletes the elements
  // first and then unsets the pointer to this local.
  scene_test::TestKindRoutines soundKind(kKindSound);
  Element_SetKindRoutines(kKindSound, &soundKind);
  SoundsDouble sounds;
  SoundElements::Install(&sounds);
  MovieSound::Install(&sounds);
  struct Case {
    double start, length;
    bool visible;
  } cases[] = {{-1.0, 2.0, true},     // starts before, ends after: from sample 100
               {0.1, 1.0, true},      // starts inside: from sample 0 at 0.1 s
               {0.1, 1.0, false},     // hidden
               {0.5, 1.0, true}};     // after the preview
  std::vector<Element*> made;
  for (const Case& c : cases) {
    Element* e = Element_Create(kKindSound);
    ASSERT_NE(e, nullptr);
    Element_AddToScene(e);
    Element_SetVisible(e, c.visible);
    // The elements carry no sound data themselves; the preview learns start and length by asking
    // the double, which looks them up by pointer.
    sounds.sounds[e] = {c.start, c.length};
    made.push_back(e);
  }
  const fs::path chosen = folder / "sound.mov";
  sounds.chosen = chosen.string();
  dialog.path = chosen.string();
  const bool written = w->MakePreviewFile(8, 1, 1, 3);
  const double last = Time_OutputFrameInfo(10).time;
  EXPECT_TRUE(written);
  // Two of the four sounds remain: the third is hidden and the fourth starts at 0.5 s, after the
  // last frame at 0.3 s.
  ASSERT_EQ(sounds.added.size(), 2u);
  EXPECT_EQ(sounds.added[0].sound, made[0]);
  // The first sound began one second before the movie, so at movie time 0 it is 1.0 * 100 = 100
  // samples in. It is cut at the last frame: (0.3 + 1.0) * 100 = 130, give or take one sample.
  EXPECT_EQ(sounds.added[0].first, 100);
  EXPECT_NEAR(double(sounds.added[0].end), (last + 1.0) * 100, 1.0);
  EXPECT_EQ(sounds.added[1].sound, made[1]);
  EXPECT_EQ(sounds.added[1].first, 0);
  EXPECT_NEAR(sounds.added[1].movieTime, 0.1, 1e-9);
  EXPECT_FALSE(sounds.added[0].intoChosen) << "the sound goes into the new file before it takes the name";

  // A sound that cannot be added leaves the chosen file as it was.
  const std::string before = Contents(chosen);
  // The second run draws its frames as the first did and fails when the sound is added. The chosen
  // file now holds the first run's movie, which must stay byte for byte.
  sounds.fail = true;
  sounds.added.clear();
  EXPECT_FALSE(w->MakePreviewFile(8, 1, 1, 3));
  EXPECT_EQ(Contents(chosen), before);
  EXPECT_TRUE(Others(chosen).empty());
  EXPECT_TRUE(AlertNames("because a file error occured."));

  for (Element* e : made) {
    ElementList_Remove(e);
    Element_Delete(e);
  }
  SoundElements::Install(nullptr);
  MovieSound::Install(nullptr);
  Element_SetKindRoutines(kKindSound, nullptr);
}

// The process may write only so many bytes into any one file, as on a disk
// that fills up: the frames written before the limit must not replace the
// chosen file, and nothing is left beside it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
    // preview can report.
    previous_ = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    rlimit limited = saved_;
    // Lowers the soft limit and leaves the hard one, so the destructor can raise it again without
    // special rights.
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  // The old limit comes back before the old signal handling, so no write can meet the low limit
  // with the signal active again.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
};

TEST_F(PreviewFileTest, AFileThatOutgrowsTheDiskLeavesTheChosenFileAsItWas) {
  gProjectTime.rangeLast = 10;
  for (const std::int32_t fileKind : {1, 3}) {
    SCOPED_TRACE(fileKind == 1 ? "image sequence" : "movie");
    const fs::path whole = folder / "whole";
    dialog.path = whole.string();
    ASSERT_TRUE(w->MakePreviewFile(8, 1, 1, fileKind));
    // A full run is measured first, so that half its size is sure to stop the second run part way,
    // whatever the image size: a file of 1,000,000 bytes would be cut off at 500,000.
    const auto size = fs::file_size(whole);
    fs::remove(whole);

    const fs::path chosen = folder / "kept";
    std::ofstream(chosen, std::ios::binary) << "old bytes";
    dialog.path = chosen.string();
    alerts.alerts.clear();
    // Starts as true, so the expectation below fails unless the limited run really returned false.
    bool made = true;
    {
      // The limit holds for the whole process, so it is kept to this block; the checks and any
      // output of the test itself come after it is lifted.
      FileSizeLimit limit(size / 2);
      made = w->MakePreviewFile(8, 1, 1, fileKind);
    }
    EXPECT_FALSE(made);
    EXPECT_EQ(Contents(chosen), "old bytes");
    EXPECT_TRUE(Others(chosen).empty()) << Others(chosen).front();
    // Stops at "because": the path must be named, while the reason may differ between the two
    // kinds of file.
    EXPECT_TRUE(AlertNames("Couldn't create the preview " + chosen.string() + " because"))
        << (alerts.alerts.empty() ? "no alert" : alerts.alerts.front());
    EXPECT_EQ(Preview_Window(), nullptr);
    // Clears the folder for the next kind, whose Others check counts any file besides the chosen
    // one.
    fs::remove(chosen);
  }
}

TEST_F(PreviewFileTest, ALongPathIsWrittenAndNamedWholeInItsError) {
  // Folders nest to a path far longer than one line of text, still one the
  // system takes.
  fs::path deep = folder;
  // Six names of 200 characters, each with a slash, add 1206 to the test folder's path. The leaf
  // of 245 brings it to more than 1300, while each name stays under the usual limit of 255.
  for (int i = 0; i < 6; ++i) deep /= std::string(200, char('a' + i));
  fs::create_directories(deep);
  const fs::path chosen = deep / (std::string(240, 'p') + ".twdi");
  ASSERT_GT(chosen.string().size(), 1300u);
  dialog.path = chosen.string();
  EXPECT_TRUE(w->MakePreviewFile(8, 1, 1, 1));
  EXPECT_TRUE(alerts.alerts.empty()) << alerts.alerts.front();
  EXPECT_TRUE(fs::file_size(chosen) > 0);

  // A leaf the file system refuses: the whole path and the reason are told.
  const fs::path refused = deep / std::string(300, 'q');
  dialog.path = refused.string();
  EXPECT_FALSE(w->MakePreviewFile(8, 1, 1, 1));
  EXPECT_TRUE(AlertNames("Couldn't create the preview " + refused.string() + " because a file error occured."))
      << (alerts.alerts.empty() ? "no alert" : alerts.alerts.front().substr(0, 80) + "..." +
                                                   alerts.alerts.front().substr(alerts.alerts.front().size() - 40));
  EXPECT_EQ(Preview_Window(), nullptr);
}

// Ranges and rates a damaged project may hold: the preview writes the frames
// of the range it can walk, stopped by a key after three, or says why not;
// the chosen file is replaced only by a whole, readable file.
TEST_F(PreviewFileTest, DamagedRangesAndRatesWriteAReadableFileOrKeepTheChosenOne) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::int32_t first, last, frameCount;
    double fps;
    std::int32_t fileKind;
  } cases[] = {
      {1, 1, 30, 30, 1},                   // one frame
      {5, 1, 30, 30, 1},                   // backwards
      {INT32_MAX, INT32_MAX, 30, 30, 1},   // beyond the project
      {INT32_MIN, INT32_MIN, 30, 30, 1},
      {1, INT32_MAX, INT32_MAX, 30, 1},    // endless: a key stops it
      {INT32_MIN, INT32_MAX, INT32_MAX, 30, 3},
      {1, 5, 30, 0, 3},                    // rates of no period
      {1, 5, 30, nan, 3},
      {1, 5, 30, -25, 3},
      {1, 5, 30, 1e-12, 3},
      {1, 5, 30, 1e12, 3},
  };
  // Each case may end either way. If the preview says no, the old bytes must still be there; if it
  // says yes, the file must open, hold one to three frames and give a finite frame time.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << "-" << c.last << " of " << c.frameCount << " at " << c.fps);
    // Puts back the defaults first, so a damaged value from one case doesn't carry over into the
    // next.
    Time_ResetDefaults();
    gProjectTime.frameCount = c.frameCount;
    gProjectTime.rangeMode = 2;
    gProjectTime.rangeFirst = c.first;
    gProjectTime.rangeLast = c.last;
    gProjectTime.framesPerSecond = c.fps;
    const fs::path chosen = folder / "kept";
    // The stream is a temporary and closes at the end of this statement, so the bytes are on file
    // before the preview starts. It also overwrites what a refused case left.
    std::ofstream(chosen, std::ios::binary) << "old bytes";
    dialog.path = chosen.string();
    alerts.alerts.clear();
    hook.frames.clear();
    // The key at the third frame ends the ranges that would otherwise run for billions of frames.
    // A range of one frame ends before the key is sent.
    hook.at = 3;
    hook.action = [this] { ws->InjectKeyDown('A'); };
    const bool made = w->MakePreviewFile(8, 1, 1, c.fileKind);
    // Releases the key and lets waiting events run out, so that a press from this case can't stop
    // the next one before its first frame.
    ws->InjectKeyUp('A');
    Pump();
    EXPECT_EQ(Preview_Window(), nullptr);
    EXPECT_TRUE(Others(chosen).empty());
    if (!made) {
      EXPECT_EQ(Contents(chosen), "old bytes");
      continue;
    }
    Atlas::FS_Locator file(chosen.string().c_str());
    file.SetKind(Atlas::MakeFourCC(c.fileKind == 3 ? "MooV" : "TWDI"));
    VideoImage::Vid_Input input(file);
    EXPECT_GE(input.FrameCount(), 1);
    EXPECT_LE(input.FrameCount(), 3);
    // A rate of 0 would give an infinite period and a NaN rate a NaN one if simply divided into 1;
    // neither may reach the file.
    EXPECT_TRUE(std::isfinite(input.FrameTime()));
    fs::remove(chosen);
  }
}

}  // namespace

// The render dialog on the headless window system: what its fields store in
// the default output settings and the project's timing, its layer-set lists,
// and its Render button, which writes the job and starts the (stand-in)
// renderer or asks for the farm job's name first.
#include "animator/handoff/render_dialog.h"

#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/ask_for_name_services.h"
#include "animator/dialogs/film_size_services.h"
#include "animator/files/render_settings_chunks.h"
#include "animator/handoff/film_formats.h"
#include "animator/files/undo_transfers.h"
#include "animator/handoff/layer_sets.h"
#include "animator/handoff/network_render_settings.h"
#include "animator/handoff/output_queries.h"
#include "animator/handoff/render_dialog_rules.h"
#include "animator/media/vid_compression_dialog.h"
#include "animator/media/vid_compressor_qtv.h"
#include "animator/media/vid_exceptions.h"
#include "animator/plugin_host/shader_dialog_interface.h"
#include "animator/plugin_host/shader_dialog_services.h"
#include "animator/rigging/render_settings_services.h"
#include "handoff_test_support.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/project_time_ops.h"
#include "animator/scene/selection_set_services.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_setting_records.h"
#include "animator/shell/dialog_notices.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/presets/resolution_presets.h"
#include "base/files/fs_folders.h"
#include "framework/application.h"
#include "framework/drag_drop.h"
#include "animator/scene/selection_set.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/dependable.h"
#include "framework/headless/headless_window_system.h"
#include "framework/view_manager.h"
#include "animator/shell/file_menu.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/menu_state_services.h"
#include "animator/shell/preferences_commands.h"
#include "animator/shell/tests/menu_test_support.h"
#include "framework/op_menu.h"
#include "framework/clipboard_services.h"
#include "framework/program_clipboard.h"
#include "project_chunks_double.h"
#include "render_command_fixture.h"

namespace {

using namespace handoff_test;
namespace fs = std::filesystem;

class NameDouble : public AskForNameServices {
 public:
  bool AskForName(std::string& name, std::int32_t maximum) override {
    asked.push_back(maximum);
    if (!answer) return false;
    name = answer;
    return true;
  }
  const char* answer = nullptr;
  std::vector<std::int32_t> asked;
};

// Answers the film size question with its sizes and units, or cancels it.
class FilmSizeDouble : public FilmSizeServices {
 public:
  bool AskForFilmSize(double* filmWidth, double* filmHeight, std::int16_t* units) override {
    askedWith = {*filmWidth, *filmHeight};
    if (!ok) return false;
    *filmWidth = width, *filmHeight = height, *units = unitsAnswer;
    return true;
  }
  bool ok = false;
  double width = 0, height = 0;
  std::int16_t unitsAnswer = 1;
  std::pair<double, double> askedWith{-1, -1};
};

// The compressor's settings dialog: records which settings it was asked
// for, then cancels or chooses JPEG.
class CompressionDialogDouble : public VideoImage::Vid_CompressionDialog {
 public:
  void Run(bool stillImage, const ImageBuffer&, VideoImage::Vid_CompressorQTV& settings) override {
    asked.push_back(stillImage);
    if (!ok) throw VideoImage::Vid_QuickTimeCancelX();
    settings.codecType = Atlas::MakeFourCC("jpeg");
  }
  bool ok = false;
  std::vector<bool> asked;
};

class EffectSwitchDouble : public RenderSettingsDouble {
 public:
  void EffectSettingsSetEnabled(bool on) override { switched.push_back(on); }
  std::vector<bool> switched;
};

// Selection sets 7 "Trees" and 9 "Rocks".
class SetsDouble : public SelectionSetServices {
 public:
  std::int32_t SelectionSet_IdAt(std::int32_t position) override { return position == 1 ? 7 : 9; }
  std::int32_t SelectionSet_PositionOf(std::int32_t id) override { return id == 7 ? 1 : 2; }
  bool SelectionSet_GetName(std::int32_t id, FWString& out) override {
    out = id == 7 ? "Trees" : "Rocks";
    return id == 7 || id == 9;
  }
  bool SelectionSet_Holds(std::int32_t, const Element*) override { return false; }
};

class RenderDialogTest : public RenderCommandsTest {
 protected:
  void SetUp() override {
    auto system = std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 800));
    ws = system.get();
    FWSetWindowSystem(std::move(system));
    RenderCommandsTest::SetUp();
    Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Loc(Scratch() + "temp"));
    Files_InstallUndoTransfers();
    Undo_InstallStore();
    Undo_CreateRing(8);
    app_ = new FWApp;
    AskForNameDialogs::Install(&names);
    SelectionSets::Install(&selectionSets);
    ProjectChunks::Install(&chunks);
    FilmSizeDialog::Install(&filmSizes);
    NetworkRenderSettings_Install();
    ASSERT_TRUE(CreateRenderDialog());
    ASSERT_NE(RenderDialog(), nullptr);
    RenderDialogShow();
  }
  void TearDown() override {
    DestroyRenderDialog();
    RenderSettingsOwner::Install(nullptr);
    Undo_SetLayerSets(nullptr);
    FilmSizeDialog::Install(nullptr);
    ProjectChunks::Install(nullptr);
    SelectionSets::Install(nullptr);
    AskForNameDialogs::Install(nullptr);
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
    Undo_DestroyRing();
    RenderCommandsTest::TearDown();
  }

  DFWDialogRender* D() { return RenderDialog(); }
  void Click(std::int32_t id) { D()->DoControl(D()->ViewMngr().FindViewById(id)); }
  void Check(std::int32_t id, bool on) {
    FWSetCheckBoxValue(D(), id, on, nullptr);
    Click(id);
  }
  void Choose(std::int32_t id, std::int32_t entry) {
    FWSetPopupValue(D(), id, entry, nullptr);
    Click(id);
  }
  void Type(std::int32_t id, const char* text) {
    FWSetEditTextString(D(), id, FWStr<255>(text), nullptr);
    D()->HandleControl(D()->ViewMngr().FindViewById(id));
  }
  std::string Field(std::int32_t id) {
    FWDynamicString text;
    FWFindControl<EditText>(D(), id)->GetText(text);
    return text.CString();
  }
  // The change notices waiting, handed to the dialogs as the program does.
  static void DeliverNotices() {
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) DialogNotice_Dispatch(m.code, m.object);
  }
  bool Dimmed(std::int32_t id) { return D()->ViewMngr().FindViewById(id)->IsDisabled(); }
  // The range alert that comes up next: Escape cancels it.
  void CancelNextAlert() { Key(FWKey::kEscape); }
  // Keys and text for the question that comes up next, whose first field
  // has the focus and its text selected.
  void Key(std::uint16_t vk) {
    ws->SetFocus(0);
    ws->InjectKeyDown(vk);
    ws->InjectKeyUp(vk);
  }
  void TypeNext(const std::string& text) {
    ws->SetFocus(0);
    ws->InjectText(text);
  }
  static std::vector<std::string> Rows(ListBox* list) {
    std::vector<std::string> out;
    for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next) out.push_back(n->item->GetText().CString());
    return out;
  }
  // Selects the set rows given, as a click in the list would, and tells the
  // dialog.
  void SelectSetRows(const std::vector<std::int32_t>& rows) {
    std::int32_t i = 0;
    for (ListNode<ListBoxItem>* n = D()->SetList()->Items().Head(); n; n = n->next, ++i)
      n->item->SetSelected(std::find(rows.begin(), rows.end(), i) != rows.end());
    Click(1091);
  }
  // The default set, "Trees" with two shaders, and "Rocks".
  void ThreeSets() {
    LayerSetList& list = ProjectLayerSets();
    list.AddForSelectionSets({7, 9});
    for (const char* file : {"/lib/Edges.shl", "/lib/Ink.shl"}) {
      LayerShader shader;
      shader.file = Loc(file);
      list.sets[1].shaders.push_back(shader);
    }
    RenderDialogRefresh();
  }
  // The three sets, "Trees" current with its shader "Ink.shl" selected.
  void ThreeSetsWithInkCurrent() {
    ThreeSets();
    SelectSetRows({1});
    std::int32_t row = 0;
    for (ListNode<ListBoxItem>* n = D()->ShaderList()->Items().Head(); n; n = n->next, ++row)
      n->item->SetSelected(row == 1);
    Click(1096);
  }

  FWHeadlessWindowSystem* ws = nullptr;
  FWApp* app_ = nullptr;
  NameDouble names;
  SetsDouble selectionSets;
  ProjectChunksDouble chunks;
  FilmSizeDouble filmSizes;
};

// Every field draws where its label leaves room (a field laid out without
// its box sits in the dialog's corner, 13 pixels wide), and the popups show
// the entry chosen, not a fixed title.
TEST_F(RenderDialogTest, TheFieldsStandBesideTheirLabelsAndThePopupsShowTheirChoice) {
  for (std::int32_t id : {35, 36, 37, 31, 40, 41, 42, 43, 73, 74, 75, 76, 85, 83}) {
    auto* field = FWFindControl<EditText>(D(), id);
    ASSERT_NE(field, nullptr) << id;
    EXPECT_GT(field->GetBoxRect().left, 40) << id;
    EXPECT_GT(field->GetBoxRect().Width(), 13) << id;
  }
  for (std::int32_t id : {7, 8, 33, 34, 44, 78, 79}) {
    auto* popup = FWFindControl<Popup>(D(), id);
    ASSERT_NE(popup, nullptr) << id;
    EXPECT_TRUE(popup->IsTitleMode()) << id;
  }
}

TEST_F(RenderDialogTest, AWidthTypedFollowsTheLayoutAndTheFilmFormat) {
  const struct Case {
    std::int32_t layoutMode, filmFormat;
    const char* typed;
    std::int32_t width, height;
  } cases[] = {
      {1, 1, "1000", 960, 48},  // a panorama: a multiple of 96, the height kept
      {1, 1, "30", 96, 48},
      {1, 1, "99999", 32736, 48},
      {0, 1, "400", 400, 300},  // format 1 is 4:3 whatever 'Cine' 1 holds
      {0, 1, "0", 1, 1},        // at least one pixel each way
      {0, 1, "99999", 32766, 24574},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ChangeDefault([&](ImageOutputSpec& s) {
      s.width = 64, s.height = 48, s.layoutMode = c.layoutMode, s.filmFormat = std::int16_t(c.filmFormat);
    });
    RenderDialogRefresh();
    Type(35, c.typed);
    EXPECT_EQ(Default().width, c.width);
    EXPECT_EQ(Default().height, c.height);
    EXPECT_EQ(Field(35), std::to_string(c.width));
  }
  // A resolution preset brings its size and pixel aspect, and film format 1.
  ChangeDefault([](ImageOutputSpec& s) { s.layoutMode = 0, s.filmFormat = 3; });
  std::int32_t w = 0, h = 0;
  double aspect = 0;
  ASSERT_TRUE(ResolutionPreset_Size(2, &w, &h));
  ASSERT_TRUE(ResolutionPreset_Aspect(2, &aspect));
  Choose(33, 1);
  EXPECT_EQ(Default().width, w);
  EXPECT_EQ(Default().height, h);
  EXPECT_FLOAT_EQ(Default().pixelAspect, float(aspect));
  EXPECT_EQ(Default().filmFormat, 1);
  EXPECT_EQ(Field(35), std::to_string(w));
  ImageOutputSpec spec;
  spec.filmFormat = 1;
  EXPECT_EQ(RenderFilmAspect(spec), 0.75);
  spec.layoutMode = 1;
  EXPECT_EQ(RenderHeightEntered(spec, 32766), 32764) << "a multiple of 4 that fits";
}

// A standard chosen is asked about first; refused, it changes nothing and
// the popup goes back.
TEST_F(RenderDialogTest, AFrameRateStandardRetimesTheProjectWhenTheUserAgrees) {
  ASSERT_EQ(FWGetPopupValue(D(), 78), Time_FrameRatePreset());
  const double fps = gProjectTime.framesPerSecond;
  const std::int32_t before = FWGetPopupValue(D(), 78);
  feedback.yes = false;
  Choose(78, 3);
  EXPECT_EQ(gProjectTime.framesPerSecond, fps);
  EXPECT_EQ(FWGetPopupValue(D(), 78), before);
  EXPECT_EQ(feedback.questions.size(), 1u);
  feedback.yes = true;
  Choose(78, 3);
  EXPECT_EQ(gProjectTime.framesPerSecond, 25);
  EXPECT_EQ(FWGetPopupValue(D(), 78), 3);
  EXPECT_EQ(VideoImage::Vid_CompressorQTV::Instance().frameRate, 25 << 16);
  EXPECT_EQ(Field(75), std::to_string(RenderFrameCount(gProjectTime.startTime, gProjectTime.endTime, 25)));
  Undo_PerformStep();
  EXPECT_EQ(gProjectTime.framesPerSecond, fps);
  EXPECT_EQ(Time_FrameRatePreset(), before) << "Undo gives back the standard with the rate";
  RenderDialogRefreshTiming();
  EXPECT_EQ(FWGetPopupValue(D(), 78), before);
  Time_RestoreFrameRatePreset(before);
  VideoImage::Vid_CompressorQTV::Instance().Init();
}

// Entry 0 asks for the rate first: a cancelled rate asks nothing more, a
// rate refused at the re-timing question changes nothing, and one confirmed
// is standard 0, one undo step.
TEST_F(RenderDialogTest, ARateOfTheUsersOwnIsAskedForThenConfirmedAndUndone) {
  const double fps = gProjectTime.framesPerSecond;
  const std::int32_t before = FWGetPopupValue(D(), 78);
  ASSERT_NE(before, 0);
  feedback.yes = true;
  Key(FWKey::kEscape);
  Choose(78, 0);
  EXPECT_TRUE(feedback.questions.empty());
  EXPECT_EQ(FWGetPopupValue(D(), 78), before);
  feedback.yes = false;
  TypeNext("12");
  Key(FWKey::kReturn);
  Choose(78, 0);
  EXPECT_EQ(feedback.questions.size(), 1u);
  EXPECT_EQ(gProjectTime.framesPerSecond, fps);
  EXPECT_EQ(FWGetPopupValue(D(), 78), before);
  feedback.yes = true;
  const std::int32_t depth = Undo_Depth();
  TypeNext("12");
  Key(FWKey::kReturn);
  Choose(78, 0);
  EXPECT_EQ(gProjectTime.framesPerSecond, 12);
  EXPECT_EQ(Time_FrameRatePreset(), 0);
  EXPECT_EQ(FWGetPopupValue(D(), 78), 0);
  EXPECT_EQ(VideoImage::Vid_CompressorQTV::Instance().frameRate, 12 << 16);
  EXPECT_EQ(Field(75), std::to_string(RenderFrameCount(gProjectTime.startTime, gProjectTime.endTime, 12)));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(gProjectTime.framesPerSecond, fps);
  EXPECT_EQ(Time_FrameRatePreset(), before) << "Undo gives back the standard with the rate";
  RenderDialogRefreshTiming();
  EXPECT_EQ(FWGetPopupValue(D(), 78), before);
  Time_RestoreFrameRatePreset(before);
  VideoImage::Vid_CompressorQTV::Instance().Init();
}

// The range is asked for, its order too; the step is asked for and keeps
// the mode.  Each answer is one undo step; a cancelled question or the line
// between the choices changes nothing.
TEST_F(RenderDialogTest, TheFrameRangeAndTheStepAreAskedForEachOneUndoStep) {
  Time_ResetDefaults();
  RenderDialogRefresh();
  const std::int32_t depth = Undo_Depth();
  Key(FWKey::kEscape);
  Choose(79, 1);
  Choose(79, 3);
  EXPECT_EQ(gProjectTime.rangeMode, 1);
  EXPECT_EQ(Undo_Depth(), depth);
  EXPECT_EQ(FWGetPopupValue(D(), 79), 0) << "the popup shows the mode again";
  TypeNext("20");  // typed last frame first
  Key(FWKey::kTab);
  TypeNext("5");
  Key(FWKey::kReturn);
  Choose(79, 1);
  EXPECT_EQ(gProjectTime.rangeMode, 2);
  EXPECT_EQ(gProjectTime.rangeFirst, 5);
  EXPECT_EQ(gProjectTime.rangeLast, 20);
  EXPECT_EQ(gProjectTime.reverse, 1);
  EXPECT_EQ(FWGetPopupValue(D(), 79), 1);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  TypeNext("3");
  Key(FWKey::kReturn);
  Choose(79, 4);
  EXPECT_EQ(gProjectTime.frameStep, 3);
  EXPECT_EQ(gProjectTime.stepMode, 1);
  EXPECT_EQ(gProjectTime.rangeMode, 2);
  EXPECT_EQ(FWGetPopupValue(D(), 79), 1);
  EXPECT_EQ(Field(76), "3");
  EXPECT_TRUE(FWGetCheckBoxValue(D(), 77));
  Undo_PerformStep();
  EXPECT_EQ(gProjectTime.frameStep, 1);
  EXPECT_EQ(gProjectTime.stepMode, 0);
  Undo_PerformStep();
  EXPECT_EQ(gProjectTime.rangeMode, 1);
  EXPECT_EQ(gProjectTime.reverse, 0);
  // All frames clears the order.
  gProjectTime.reverse = 1;
  Choose(79, 0);
  EXPECT_EQ(gProjectTime.reverse, 0);
}

// The custom film asks for its size from the sizes of the format shown;
// Cancel puts the popup back, OK takes the sizes and units and the height
// follows the new aspect.
TEST_F(RenderDialogTest, TheCustomFilmAsksForItsSizeAndTheHeightFollows) {
  ChangeDefault([](ImageOutputSpec& s) {
    s.width = 400, s.height = 300, s.layoutMode = 0, s.pixelAspect = 1;
    SetFilmFormat(&s, 3, 1);
  });
  RenderDialogRefresh();
  double w = 0, h = 0;
  ReadCineResource(3, &w, &h);
  ASSERT_GT(w, 0);
  Choose(34, 0);
  EXPECT_EQ(filmSizes.askedWith, std::make_pair(w, h));
  EXPECT_EQ(Default().filmFormat, 3);
  EXPECT_EQ(FWGetPopupValue(D(), 34), 3);
  filmSizes.ok = true;
  filmSizes.width = 36, filmSizes.height = 18, filmSizes.unitsAnswer = 2;
  Choose(34, 0);
  EXPECT_EQ(Default().filmFormat, 0);
  EXPECT_EQ(Default().filmWidth, 36);
  EXPECT_EQ(Default().filmHeight, 18);
  EXPECT_EQ(Default().filmFormatValue, 2);
  EXPECT_EQ(Default().height, 200);
  EXPECT_EQ(Field(36), "200");
  // Asked again, the custom sizes are the ones shown.
  filmSizes.ok = false;
  Choose(34, 0);
  EXPECT_EQ(filmSizes.askedWith, std::make_pair(36.0, 18.0));
}

// The screen's preset takes the screen's size (the headless screen is 1280
// x 800); a panorama movie takes four widths in a multiple of 96.
TEST_F(RenderDialogTest, APresetBringsItsSizeTheScreensOrAPanoramasForm) {
  const struct Case {
    std::int32_t layoutMode;
    std::int16_t format, film;
    std::int32_t preset, width, height;
    float aspect;
    std::int16_t filmAfter;
  } cases[] = {
      {0, kOutputImage, 1, 8, 1280, 800, 1.0f, 1},
      {0, kOutputImage, 3, 2, 720, 480, 0.9f, 1},
      {1, kOutputMovie, 1, 2, 2880, 480, 1.0f, 1},
      {1, kOutputMovie, 1, 8, 5088, 800, 1.0f, 1},  // 4 x 1280 = 5120 is 53.3 x 96
      {1, kOutputImage, 1, 2, 720, 480, 0.9f, 1},   // a panorama of still images: as any output
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.layoutMode << " " << c.format << " preset " << c.preset);
    ChangeDefault([&](ImageOutputSpec& s) {
      s.width = 64, s.height = 48, s.layoutMode = c.layoutMode, s.formatCode = c.format, s.filmFormat = c.film;
      s.pixelAspect = 2;
    });
    RenderDialogRefresh();
    Choose(33, c.preset - 1);
    EXPECT_EQ(Default().width, c.width);
    EXPECT_EQ(Default().height, c.height);
    EXPECT_FLOAT_EQ(Default().pixelAspect, c.aspect);
    EXPECT_EQ(Default().filmFormat, c.filmAfter);
    EXPECT_EQ(Default().resolutionPreset, c.preset);
    EXPECT_EQ(Field(35), std::to_string(c.width));
  }
}

// A reset output has the screen's size; the popup names the screen even
// when the stored preset number is an older one.
TEST_F(RenderDialogTest, TheResolutionPopupNamesThePresetOfTheOutputsSize) {
  ImageOutputSpec reset;
  ResetImageOutputSpec(&reset);
  reset.resolutionPreset = 1;
  SetDefaultImageOutputSpec(reset);
  RenderDialogRefresh();
  EXPECT_EQ(FWGetPopupValue(D(), 33), kScreenPreset - 1);
  // A size no preset has shows the stored preset.
  ChangeDefault([](ImageOutputSpec& s) { s.width = 64, s.height = 48, s.resolutionPreset = 3; });
  RenderDialogRefresh();
  EXPECT_EQ(FWGetPopupValue(D(), 33), 2);
}

// Every edit of the output settings is one undo step, and an unchanged
// choice none; Undo puts each back, last first, and the dialog shows it.
// The farm switch is stored without undo and an Undo leaves it.
TEST_F(RenderDialogTest, EachOutputSettingEditIsOneUndoStep) {
  ChangeDefault([](ImageOutputSpec& s) { s.width = 400, s.height = 300, s.filmFormat = 1, s.layoutMode = 0; });
  RenderDialogRefresh();
  const ImageOutputSpec start = Default();
  const std::int32_t depth = Undo_Depth();
  Type(31, "20");
  Check(19, !FWGetCheckBoxValue(D(), 19));
  Type(35, "800");
  Choose(7, 3);
  Choose(7, 3);
  filmSizes.ok = true, filmSizes.width = 10, filmSizes.height = 5;
  Choose(34, 0);
  EXPECT_EQ(Undo_Depth(), depth + 5) << "the same quality again stores nothing";
  Check(82, true);
  EXPECT_EQ(Undo_Depth(), depth + 5);
  const struct Step {
    const char* what;
    std::function<bool(const ImageOutputSpec&)> back;
    std::function<bool()> shown;
  } steps[] = {
      {"film", [&](const ImageOutputSpec& s) { return s.filmFormat == 1 && s.height == 600; },
       [&] { return FWGetPopupValue(D(), 34) == 1 && Field(36) == "600"; }},
      {"quality", [&](const ImageOutputSpec& s) { return s.qualityLevel == start.qualityLevel; },
       [&] { return FWGetPopupValue(D(), 7) == start.qualityLevel; }},
      {"width", [&](const ImageOutputSpec& s) { return s.width == 400 && s.height == 300; },
       [&] { return Field(35) == "400"; }},
      {"shadows", [&](const ImageOutputSpec& s) { return s.outputFlags == start.outputFlags; },
       [&] { return FWGetCheckBoxValue(D(), 19) == ((start.outputFlags & 1u) != 0); }},
      {"reflections", [&](const ImageOutputSpec& s) { return s.recursionLimit == start.recursionLimit; },
       [&] { return Field(31) == std::to_string(start.recursionLimit); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_FALSE(step.back(Default()));
    Undo_PerformStep();
    DeliverNotices();
    EXPECT_TRUE(step.back(Default()));
    EXPECT_TRUE(step.shown());
    EXPECT_TRUE(NetworkRendering().on);
  }
  EXPECT_EQ(Undo_Depth(), depth);
}

// The movie formats ask for the compressor's settings first: Cancel keeps
// the format and the compressor, OK takes both.  The video-effect formats
// switch the effect settings on, the others off.  Without a settings
// dialog the compressor is taken as it is.
TEST_F(RenderDialogTest, TheMovieFormatsAskForTheCompressorAndTheEffectsFollowTheFormat) {
  CompressionDialogDouble compression;
  EffectSwitchDouble effects;
  RenderSettings::Install(&effects);
  VideoImage::Vid_CompressionDialogSlot::Install(&compression);
  VideoImage::Vid_CompressorQTV& compressor = VideoImage::Vid_CompressorQTV::Instance();
  const std::uint32_t codec = compressor.codecType;
  ASSERT_NE(codec, Atlas::MakeFourCC("jpeg"));
  ASSERT_EQ(Default().formatCode, kOutputImage);
  Choose(8, RenderEntryOfFormat(kOutputMovie));
  EXPECT_EQ(compression.asked, (std::vector<bool>{false})) << "the sequence settings";
  EXPECT_EQ(Default().formatCode, kOutputImage);
  EXPECT_EQ(FWGetPopupValue(D(), 8), RenderEntryOfFormat(kOutputImage));
  EXPECT_EQ(compressor.codecType, codec);
  EXPECT_TRUE(effects.switched.empty());
  compression.ok = true;
  ChangeDefault([](ImageOutputSpec& s) { s.compressorMode = 1; });
  Choose(8, RenderEntryOfFormat(kOutputPict));
  EXPECT_EQ(compression.asked, (std::vector<bool>{false, true})) << "compressor mode 1: the image settings";
  EXPECT_EQ(Default().formatCode, kOutputPict);
  EXPECT_EQ(compressor.codecType, Atlas::MakeFourCC("jpeg"));
  Key(FWKey::kEscape);  // the effect settings the effect output asks for
  Choose(8, RenderEntryOfFormat(kOutputEffect1));
  Choose(8, RenderEntryOfFormat(kOutputPng));
  EXPECT_EQ(effects.switched, (std::vector<bool>{false, true, false}));
  VideoImage::Vid_CompressionDialogSlot::Install(nullptr);
  Choose(8, RenderEntryOfFormat(kOutputMovie));
  EXPECT_EQ(Default().formatCode, kOutputMovie);
  EXPECT_EQ(compression.asked.size(), 2u);
  RenderSettings::Install(nullptr);
  compressor.Init();
}

TEST_F(RenderDialogTest, ARangedFieldOutOfRangeAsksAndItsCancelKeepsTheValue) {
  CancelNextAlert();
  Type(31, "300");
  EXPECT_EQ(Default().recursionLimit, 10);
  EXPECT_EQ(Field(31), "10");
  Type(31, "20");
  EXPECT_EQ(Default().recursionLimit, 20);
  CancelNextAlert();
  Type(37, "31");
  EXPECT_FLOAT_EQ(Default().pixelAspect, 1.0f);
  Type(37, "abc");
  EXPECT_FLOAT_EQ(Default().pixelAspect, 1.0f);
  CancelNextAlert();
  Type(40, "2");  // the left edge past the right one
  EXPECT_EQ(Default().regionLeft, 0);
}

TEST_F(RenderDialogTest, TheTimingFieldsShowAndSetTheFrameCountAsOneUndoStep) {
  Time_ResetDefaults();
  RenderDialogRefresh();
  EXPECT_EQ(Field(75), "300") << "30 fps from 0 to 9.9666666666";
  const std::int32_t depth = Undo_Depth();
  Type(75, "60");
  EXPECT_NEAR(gProjectTime.endTime, 59.0 / 30, 1e-9);
  EXPECT_EQ(gProjectTime.frameCount, 60);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_NEAR(gProjectTime.endTime, 9.9666666666, 1e-9);
  // A start after the end is refused with the alert.
  feedback.alerts.clear();
  Type(73, "20");
  EXPECT_EQ(gProjectTime.startTime, 0);
  EXPECT_EQ(feedback.alerts, (std::vector<std::string>{"3 The start time cannot be after the end time."}));
  EXPECT_EQ(Field(73), "0.000");
  EXPECT_EQ(RenderFrameCount(5, 5, 30), 1);
  EXPECT_EQ(RenderFrameCount(0, 1e12, 30), 2147483647);
}

TEST_F(RenderDialogTest, TheRangeModeDimsTheStripsUnlessTheCurrentFrameIsRendered) {
  EXPECT_TRUE(Dimmed(85));
  Choose(79, 2);
  EXPECT_EQ(gProjectTime.rangeMode, 3);
  EXPECT_FALSE(Dimmed(85));
  Choose(79, 0);
  EXPECT_EQ(gProjectTime.rangeMode, 1);
  EXPECT_EQ(gProjectTime.rangeFirst, 1);
  EXPECT_EQ(gProjectTime.rangeLast, Time_FrameCount());
  EXPECT_TRUE(Dimmed(85));
}

TEST_F(RenderDialogTest, TheJobNameTakesOnlyFileNames) {
  Type(83, "Night shot");
  EXPECT_STREQ(NetworkRendering().jobName.CString(), "Night shot");
  for (const char* refused : {"a/b", "con", "what?", "x|y"}) {
    SCOPED_TRACE(refused);
    Type(83, refused);
    EXPECT_STREQ(NetworkRendering().jobName.CString(), "Night shot");
    EXPECT_EQ(Field(83), "Night shot");
  }
  Type(83, "");
  EXPECT_STREQ(NetworkRendering().jobName.CString(), "");
  EXPECT_TRUE(JobNameTextFilter(""));
  EXPECT_TRUE(JobNameTextFilter("CON")) << "the comparison is case-sensitive";
  EXPECT_FALSE(JobNameTextFilter(std::string(256, 'a')));
}

TEST_F(RenderDialogTest, OnlyTheDeletableSetsCanBeDeletedAndTwoSetsShowNoShaders) {
  ThreeSets();
  EXPECT_EQ(Rows(D()->SetList()), (std::vector<std::string>{"All Objects", "Trees", "Rocks"}));
  SelectSetRows({0});
  EXPECT_TRUE(Dimmed(89)) << "the set of all objects stays";
  SelectSetRows({1});
  EXPECT_FALSE(Dimmed(89));
  EXPECT_EQ(Rows(D()->ShaderList()), (std::vector<std::string>{"Edges.shl", "Ink.shl"}));
  SelectSetRows({1, 2});
  EXPECT_TRUE(Rows(D()->ShaderList()).empty());
  const std::int32_t depth = Undo_Depth();
  Click(89);
  EXPECT_EQ(Rows(D()->SetList()), (std::vector<std::string>{"All Objects"}));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  DeliverNotices();
  EXPECT_EQ(Rows(D()->SetList()), (std::vector<std::string>{"All Objects", "Trees", "Rocks"}));
  EXPECT_EQ(ProjectLayerSets().sets[1].shaders.size(), 2u);
  Click(89);
  Check(97, false);
  EXPECT_FALSE(ProjectLayerSets().RenderingOn());
}

#ifdef TEST_SHADER_DIR
// The add-shader button asks for a file, the first time in the folder of
// the layer library under the shader folder, then where the last shader
// was.  A layer shader library joins the current set as one undo step; a
// shader without layers, a file that is no library and a device are refused
// with the note and add nothing.
TEST_F(RenderDialogTest, OnlyALayerShaderLibraryJoinsTheCurrentSet) {
  ThreeSets();
  SelectSetRows({1, 2});
  EXPECT_TRUE(Dimmed(93)) << "two sets have no current one";
  SelectSetRows({1});
  EXPECT_FALSE(Dimmed(93));
  const std::string shaderFolder = Scratch() + "shaders/";
  fs::create_directories(shaderFolder + "toon/layers");
  std::ofstream(shaderFolder + "toon/layers/TW_Layers.shl") << "not a library";
  Atlas::FS_RegisterFolder(1001, Loc(shaderFolder));
  const std::string built = TEST_SHADER_DIR;
  const std::int32_t depth = Undo_Depth();
  for (const std::string& refused :
       {built + "/probe_64.so", shaderFolder + "toon/layers/TW_Layers.shl", std::string("/dev/zero")}) {
    SCOPED_TRACE(refused);
    feedback.alerts.clear();
    dialogs_.answer = refused;
    Click(93);
    EXPECT_EQ(feedback.alerts, (std::vector<std::string>{"1 \"" + fs::path(refused).filename().string() +
                                                         "\" is not a layer shader library."}));
    EXPECT_EQ(ProjectLayerSets().sets[1].shaders.size(), 2u);
    EXPECT_EQ(dialogs_.startFolders.back(), shaderFolder + "toon/layers");
  }
  EXPECT_EQ(Undo_Depth(), depth);
  EXPECT_EQ(dialogs_.titles.back(), "Choose a layer shader:");
  dialogs_.answer = built + "/layer_test_64.so";
  Click(93);
  EXPECT_EQ(Rows(D()->ShaderList()), (std::vector<std::string>{"Edges.shl", "Ink.shl", "layer_test_64.so"}));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  dialogs_.answer.clear();
  Click(93);
  EXPECT_EQ(dialogs_.startFolders.back(), built);
  Undo_PerformStep();
  DeliverNotices();
  EXPECT_EQ(Rows(D()->ShaderList()), (std::vector<std::string>{"Edges.shl", "Ink.shl"}));
}
#endif

// The shader dialog, answering as the user would: OK with the parameters
// it is given changed as `edit` says, or Cancel.
class ShaderDialogDouble : public ShaderDialogServices {
 public:
  bool EditShaderParameters(const Atlas::FS_Locator& file, ShaderParameterSet& edited) override {
    files.push_back(file.PathString());
    if (!ok) return false;
    edit(edited);
    return true;
  }
  std::int32_t EditShaderMapValues(ShaderValueSet&, ShaderMapChannels&,
                                   std::unique_ptr<ShadePreviewInterface>) override {
    return -1;
  }
  bool ok = false;
  std::function<void(ShaderParameterSet&)> edit = [](ShaderParameterSet&) {};
  std::vector<std::string> files;
};

// A double click on a shader row edits the current shader's parameters in
// its dialog: OK with a change is one undo step that Undo takes back;
// Cancel, or OK without a change, makes none.
TEST_F(RenderDialogTest, AShaderRowsDoubleClickEditsTheCurrentShadersParametersInOneUndoStep) {
  ShaderDialogDouble dialog;
  ShaderDialogs::Install(&dialog);
  ThreeSetsWithInkCurrent();
  const auto ink = [] { return ProjectLayerSets().sets[1].shaders[1].parameters; };
  const std::int32_t depth = Undo_Depth();

  D()->EditCurrentShaderParameters();
  EXPECT_EQ(dialog.files, (std::vector<std::string>{"/lib/Ink.shl"})) << "the current shader's";
  dialog.ok = true;
  D()->EditCurrentShaderParameters();
  EXPECT_EQ(Undo_Depth(), depth) << "Cancel, and OK without a change";

  dialog.edit = [](ShaderParameterSet& set) {
    set.header1 = 5;
    set.entries.push_back(ShaderParameterOf(Atlas::MakeFourCC("BOOL"), "Inked", 2));
    set.entries.back().whole[0] = 1;
  };
  D()->EditCurrentShaderParameters();
  ASSERT_EQ(ink().entries.size(), 1u);
  EXPECT_EQ(ink().header1, 5u);
  EXPECT_TRUE(ProjectLayerSets().sets[1].shaders[0].parameters.entries.empty()) << "only the current shader";
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  DeliverNotices();
  EXPECT_TRUE(ink().entries.empty());
  ShaderDialogs::Install(nullptr);
}

// Rows dragged into another order take the sets, and the current set's
// shaders, along in one undo step each; a drag that leaves the order
// makes none.
TEST_F(RenderDialogTest, DraggedRowsReorderTheSetsAndShadersEachOneUndoStep) {
  ThreeSets();
  const auto reorder = [](ListBox* list, std::vector<int> order) {
    std::vector<std::pair<std::int32_t, std::string>> rows;
    for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next)
      rows.emplace_back(n->item->GetId(), n->item->GetText().CString());
    list->RemoveAllItems();
    for (int i : order) list->AddItem(FWDynamicString(rows[std::size_t(i)].second.c_str()), rows[std::size_t(i)].first, nullptr);
  };
  const std::int32_t depth = Undo_Depth();
  const std::vector<std::string> before = Rows(D()->SetList());
  reorder(D()->SetList(), {0, 1, 2});
  D()->SetRowsMoved();
  EXPECT_EQ(Undo_Depth(), depth);
  reorder(D()->SetList(), {2, 0, 1});
  D()->SetRowsMoved();
  EXPECT_EQ(ProjectLayerSets().sets[0].selectionSet, 9);
  EXPECT_EQ(ProjectLayerSets().sets[2].shaders.size(), 2u) << "a set moves with its shaders";
  EXPECT_EQ(Undo_Depth(), depth + 1);

  SelectSetRows({2});
  reorder(D()->ShaderList(), {1, 0});
  D()->ShaderRowsMoved();
  EXPECT_EQ(Rows(D()->ShaderList()), (std::vector<std::string>{"Ink.shl", "Edges.shl"}));
  EXPECT_EQ(Undo_Depth(), depth + 2);
  Undo_PerformStep();
  Undo_PerformStep();
  RenderDialogRefresh();
  EXPECT_EQ(ProjectLayerSets().sets[0].selectionSet, 0);
  EXPECT_EQ(Rows(D()->SetList()), before);
  EXPECT_EQ(ProjectLayerSets().sets[1].shaders[0].file.Leaf(), FWDynamicString("Edges.shl"));
}

// Selection sets dropped on the set list become sets in one undo step; an
// item that names no selection set or is not one id long adds nothing.
TEST_F(RenderDialogTest, SelectionSetsDroppedOnTheSetListBecomeSets) {
  class Scrap : public FWDragScrap {
   public:
    Scrap(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    Atlas::FourCC GetType() const override { return Atlas::MakeFourCC("SETS"); }
    void GetData(const void** bytes, std::uint32_t* length) const override {
      *bytes = bytes_.data();
      *length = std::uint32_t(bytes_.size());
    }

   private:
    std::vector<std::uint8_t> bytes_;
  };
  FWDynamicString name("Trees");
  SelectionSet* trees = SelectionSet_Create(&name);
  SelectionSet_AddToList(nullptr, trees);
  const auto idBytes = [](std::int32_t id) {
    std::vector<std::uint8_t> b(4);
    std::memcpy(b.data(), &id, 4);
    return b;
  };
  const std::size_t sets = ProjectLayerSets().sets.size();
  const std::int32_t depth = Undo_Depth();
  FWDragBundle bad;
  bad.AddScrap(new Scrap(idBytes(trees->id - 1)));  // no set of the list
  EXPECT_TRUE(RenderDialogSetsDrop().CanAccept(&bad));
  EXPECT_FALSE(D()->DropSelectionSets(&bad));
  FWDragBundle cut;
  cut.AddScrap(new Scrap({1, 2}));
  EXPECT_FALSE(D()->DropSelectionSets(&cut));
  EXPECT_EQ(ProjectLayerSets().sets.size(), sets);
  EXPECT_EQ(Undo_Depth(), depth);

  FWDragBundle good;
  good.AddScrap(new Scrap(idBytes(trees->id)));
  RenderDialogSetsDrop().Drop(&good, D()->SetList());
  ASSERT_EQ(ProjectLayerSets().sets.size(), sets + 1);
  EXPECT_EQ(ProjectLayerSets().sets.back().selectionSet, trees->id);
  EXPECT_EQ(Rows(D()->SetList()).size(), sets + 1);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  SelectionSet_RemoveFromList(trees);
  SelectionSet_Free(trees);
}

TEST_F(RenderDialogTest, ThousandsOfSetsListAndDelete) {
  std::vector<std::int32_t> ids(5000, 7);
  ProjectLayerSets().AddForSelectionSets(ids);
  RenderDialogRefresh();
  EXPECT_EQ(Rows(D()->SetList()).size(), 5001u);
  std::vector<std::int32_t> all;
  for (std::int32_t i = 0; i <= 5000; ++i) all.push_back(i);
  SelectSetRows(all);
  EXPECT_FALSE(Dimmed(89));
  Click(89);
  EXPECT_EQ(Rows(D()->SetList()), (std::vector<std::string>{"All Objects"}));
}

TEST_F(RenderDialogTest, TheRenderButtonWritesTheJobAndStartsTheRenderer) {
  Click(3);
  const std::string started = AwaitStart();
  EXPECT_EQ(started.substr(0, 7), "Radeda ") << started;
  EXPECT_EQ(DecodeControlFile(Control()).Codes().front(), "INIT");
}

// A context click on Render asks for a program and renders with it; no
// program chosen renders nothing.
TEST_F(RenderDialogTest, AContextClickOnRenderRendersWithAProgramTheUserChooses) {
  PlaceStandIn(Scratch() + "Other");
  FWEvent context{};
  context.modifiers = kContextModifier;
  dialogs_.answer.clear();
  D()->HandleControlHit(D()->ViewMngr().FindViewById(3), &context);
  EXPECT_FALSE(std::filesystem::exists(Log())) << "nothing started";
  dialogs_.answer = Scratch() + "Other";
  D()->HandleControlHit(D()->ViewMngr().FindViewById(3), &context);
  const std::string started = AwaitStart();
  EXPECT_EQ(started.substr(0, 6), "Other ") << started;
  EXPECT_NE(std::find(dialogs_.titles.begin(), dialogs_.titles.end(), "Where is the program?"), dialogs_.titles.end());
}

TEST_F(RenderDialogTest, AFarmRenderWithoutAJobNameAsksForOneFirst) {
  Check(82, true);
  EXPECT_TRUE(NetworkRendering().on);
  Click(3);  // the name dialog cancelled
  EXPECT_EQ(names.asked, (std::vector<std::int32_t>{16}));
  EXPECT_EQ(feedback.alerts, (std::vector<std::string>{"1 The farm job has no name. Name it before it is rendered."}));
  EXPECT_TRUE(JobFolders().empty());
  names.answer = "Turntable";
  Click(3);
  EXPECT_STREQ(NetworkRendering().jobName.CString(), "Turntable");
  EXPECT_EQ(Field(83), "Turntable");
  const std::vector<std::string> jobs = JobFolders();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].substr(0, 9), "Turntable");
  EXPECT_FALSE(fs::exists(Log())) << "no program started";
}

TEST_F(RenderDialogTest, PanoramasRenderOnlyTheCurrentFrameAsAMovieHere) {
  const struct Case {
    std::int16_t format, rangeMode;
    bool farm;
    const char* alert;
  } cases[] = {
      {kOutputImage, 3, false, "3 Panorama and object movies render one frame as a movie on this machine: "
                               "choose the movie format and the current frame."},
      {kOutputMovie, 1, false,
       "3 A panorama or object movie renders only the current frame: choose the current frame as the render range."},
      {kOutputMovie, 3, true, "3 A panorama or object movie cannot be rendered on the farm."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alert);
    ChangeDefault([&](ImageOutputSpec& s) { s.layoutMode = 1, s.formatCode = c.format; });
    gProjectTime.rangeMode = c.rangeMode;
    NetworkRendering().on = c.farm;
    NetworkRendering().jobName = "Pano";
    feedback.alerts.clear();
    Click(3);
    EXPECT_EQ(feedback.alerts, (std::vector<std::string>{c.alert}));
    EXPECT_FALSE(fs::exists(Control()));
    EXPECT_TRUE(JobFolders().empty());
  }
}

// The program's menu bar over the dialog while it lives, with an empty
// clipboard; Text is an Edit item's updated text.
struct EditMenu {
  EditMenu() {
    MenuState::Install(&state);
    FileMenu_Install();
    EXPECT_TRUE(App_InstallMenus());
    PreferencesMenu_Install();
    ClearClipboard();
  }
  ~EditMenu() {
    ClearClipboard();
    MenuState::Install(nullptr);
    App_ResetMenuDispatch();
  }
  static std::string Text(std::int16_t item) {
    FWUserOp* op = shell_test::UpdatedItem(kMenuEdit, item);
    return op ? std::string(op->Text().CString()) : "(no item)";
  }
  shell_test::MenuStateDouble state;
};

// The Edit menu with the dialog in front: its focused field takes Cut and
// Copy, and Paste takes text over layer shaders, which need the shader list.
TEST_F(RenderDialogTest, TheEditMenuReachesTheFocusedField) {
  EditMenu menus;
  if (HasFatalFailure()) return;
  const auto text = EditMenu::Text;
  D()->Show();
  D()->BringToFront();
  auto* field = FWFindControl<EditText>(D(), 35);
  ASSERT_NE(field, nullptr);
  D()->ViewMngr().SetFocusView(field);
  field->SetTextC("800");
  field->SetSelection(0, 3);
  EXPECT_EQ(text(4), "Copy Text");
  EXPECT_EQ(text(3), "Cut");
  ASSERT_TRUE(shell_test::RunIfEnabled(kMenuEdit, 3));
  FWDynamicString left;
  field->GetText(left);
  EXPECT_STREQ(left.CString(), "");
  const std::uint8_t bytes[4] = {1, 2, 3, 4};
  PutClipboardData(Atlas::MakeFourCC("LSHD"), bytes, sizeof bytes);
  EXPECT_EQ(text(5), "Paste Text");  // the cut text, not the layer shaders

}

// With its shader list focused the dialog copies the current set's selected
// shaders and pastes them into the current set, one undo step.
TEST_F(RenderDialogTest, TheEditMenuCopiesAndPastesLayerShadersWhileTheShaderListHasTheFocus) {
  FWInstallProgramClipboard();
  EditMenu menus;
  if (HasFatalFailure()) return;
  const auto text = EditMenu::Text;
  D()->Show();
  D()->BringToFront();
  ThreeSetsWithInkCurrent();
  D()->ViewMngr().SetFocusView(D()->ShaderList());
  EXPECT_EQ(text(4), "Copy Layer Shaders");
  ASSERT_TRUE(shell_test::RunIfEnabled(kMenuEdit, 4));
  ASSERT_TRUE(ClipboardHasType(Atlas::MakeFourCC("LSHD")));

  SelectSetRows({2});
  D()->ViewMngr().SetFocusView(D()->ShaderList());
  EXPECT_FALSE(shell_test::ItemEnabled(kMenuEdit, 4)) << "Rocks has no selected shader";
  EXPECT_EQ(text(5), "Paste Layer Shaders");
  const std::int32_t depth = Undo_Depth();
  ASSERT_TRUE(shell_test::RunIfEnabled(kMenuEdit, 5));
  EXPECT_EQ(Rows(D()->ShaderList()), (std::vector<std::string>{"Ink.shl"}));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  DeliverNotices();
  EXPECT_TRUE(ProjectLayerSets().sets[2].shaders.empty());

  Clipboard::Install(nullptr);
}

}  // namespace


// The morph dialog headless, on an imported model of two groups and target
// files written by the program's own writer: adding targets up to the
// set's limit, deleting sets, selecting rows, a row slider's preview and
// channel, and playback.
#include "animator/deformers/morph_dialog/morph_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/deformers/morph_sets.h"
#include "animator/deformers/morph_target_loading.h"
#include "animator/dialogs/object_file_chooser_services.h"
#include "animator/display/preview/dialog_preview.h"
#include "animator/display/preview/preview_subjects.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/files/object_file_import.h"
#include "animator/files/object_file_writer.h"
#include "animator/files/object_group_forms.h"
#include "animator/files/tests/morph_file_fixture.h"
#include "animator/files/tests/object_file_test_support.h"
#include "animator/palettes/modifier_key_services.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/transform_access.h"
#include "animator/views/TriD/trid_zdepth.h"
#include "animator/views/view_colours.h"
#include "base/object_list.h"
#include "base/string_lists.h"
#include "framework/application.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/jog_controller.h"
#include "framework/controls/popup.h"
#include "framework/controls/slider.h"
#include "framework/draw/image_buffer.h"
#include "framework/event.h"
#include "framework/headless/headless_window_system.h"
#include "framework/view_manager.h"
#include "framework/window_system.h"

namespace {

using namespace object_file_test;

class ChosenFiles : public ObjectFileChooserServices {
 public:
  bool ObjectFileChooser(Atlas::FS_Locator*) override { return false; }
  bool ObjectFilesChooser(std::vector<Atlas::FS_Locator>& chosen) override {
    chosen = files;
    return !files.empty();
  }
  std::vector<Atlas::FS_Locator> files;
};

class HeldKeys : public ModifierKeyServices {
 public:
  std::uint32_t GetModifierKeyState() override { return bits; }
  std::uint32_t bits = 0;
};

std::string ListString(std::int16_t list, std::int16_t item) {
  FWDynamicString text;
  text.SetFromStringList(list, item);
  return text.CString();
}

class MorphDialogTest : public MorphFileFixture {
 protected:
  static void SetUpTestSuite() {
    ObjectFileFixture::SetUpTestSuite();
    Scene_Start();
  }
  void SetUp() override {
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(800, 600)));
    MorphFileFixture::SetUp();
    app_ = new FWApp;
    ObjectFileChoosers::Install(&chooser_);
    ModifierKeys::Install(&keys_);
    MorphMatchMode() = kMatchOrder;
    // Five frames.
    gProjectTime.endTime = gProjectTime.startTime + 4 / gProjectTime.framesPerSecond;
    gProjectTime.frameCount = 5;

    const fs::path cube = Path("model");
    WriteBytes(cube, ObjectFile({CubeGroup(), CubeGroup()}));
    model_ = ImportObjectFile(kImportSilent, Atlas::FS_Locator(cube.c_str()), Atlas::FS_Locator());
    ASSERT_NE(model_, nullptr);
    groups_ = OfKind(kKindGroup);
    ASSERT_EQ(groups_.size(), 2u);
    // The target: both groups moved 10 along x, written in world space.
    for (Element* g : groups_) Move(g, 10);
    target_ = Write("target", groups_);
    for (Element* g : groups_) Move(g, 0);
    // The groups' points as the model file has them: the cube's corners.
    for (Element* g : groups_) {
      GroupDisplayMesh* mesh = Group_Record(g)->mesh;
      ASSERT_NE(mesh, nullptr);
      if (!mesh->vertices) {
        auto points = std::make_unique<CVertexListVec<Fxyz>>();
        for (int i = 0; i < 8; ++i) {
          const double p[3] = {(i & 1) ? 1.0 : -1.0, (i & 2) ? 1.0 : -1.0, (i & 4) ? 1.0 : -1.0};
          points->PushBack(p);
        }
        mesh->vertices = std::move(points);
      }
    }
    ASSERT_TRUE(MorphDialogInit());
    ASSERT_NE(MorphDialog(), nullptr);
  }
  void TearDown() override {
    MorphDialogShutdown();
    Time_ResetDefaults();
    ModifierKeys::Install(nullptr);
    ObjectFileChoosers::Install(nullptr);
    MorphFileFixture::TearDown();
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
    FWSetWindowSystem(nullptr);
  }

  static void Move(Element* group, double x) {
    TransformRecord moved;
    Element_CopyMatrixCache(group, &moved);
    moved.m[kWorldMatrixIndex].m[3][0] = x;
    Element_SetMatrixCache(group, moved);
  }
  Atlas::FS_Locator Write(const std::string& name, const std::vector<Element*>& elements) {
    const fs::path p = Path(name);
    EXPECT_TRUE(WriteObjectFile(Atlas::FS_Locator(p.c_str()), elements, kObjectListGiven, kExportWorldSpace));
    return Atlas::FS_Locator(p.c_str());
  }
  // Copies of the target under other names: distinct files to add.
  std::vector<Atlas::FS_Locator> Copies(int n) {
    std::vector<Atlas::FS_Locator> out;
    for (int i = 0; i < n; ++i) {
      const fs::path p = Path("copy" + std::to_string(i));
      fs::copy_file(target_.PathString(), p, fs::copy_options::overwrite_existing);
      out.emplace_back(p.c_str());
    }
    return out;
  }
  MorphSet* AddSet(const char* name) {
    FWDynamicString text(name);
    MorphSet* set = NewMorphSet(&text, model_, true);
    Element_SetDeformations(model_, Atlas::ListAppendAfterTail(Element_GetDeformations(model_), set, nullptr));
    return set;
  }

  DFWDialogMorph* D() { return MorphDialog(); }
  FWView* View(std::int32_t id) { return D()->ViewMngr().FindViewById(id); }
  void Click(std::int32_t id) { D()->DoControl(View(id)); }
  void Track(std::int32_t id, std::int32_t phase) {
    D()->DoControlTracking(View(id), reinterpret_cast<FWEvent*>(&phase));
  }
  // The x of the first point the preview shows of the first group.
  double PreviewX() {
    PreviewListRecord* r = D()->Preview()->ListRecord(1);
    if (!r || !r->vertices || r->vertices->Count() == 0) return -999;
    double v[4];
    r->vertices->Get(0, v);
    return v[0];
  }
  // What the dialog's preview puts on the window for a whole frame in the
  // draw style, from the z-buffer engine's picture: the pixels unlike its
  // corner (the background) and the first and last column holding any.
  // The fixture's faces are wound at random: none is culled.
  struct Picture {
    int pixels = 0, left = -1, right = -1, width = 0;
  };
  Picture Drawn(std::int32_t style = 8) {
    DialogDrawEngine3D* p = D()->Preview();
    p->drawStyle = style;
    p->SetOption(0, false);
    auto* z = dynamic_cast<Engine3D::TriD_ZDepth*>(p->GetEngine());
    ImageBuffer* image = z ? z->GetFrameImage() : nullptr;
    if (!image) {
      ADD_FAILURE() << "no z-buffer picture";
      return {};
    }
    p->interactionMode = 0;
    p->RestartDrawing();
    D()->DrawUserView(nullptr, View(3));
    EXPECT_TRUE(p->IsDrawingComplete());
    Picture out;
    out.width = image->GetRect().Width();
    const auto pixel = [&](int x, int y) {
      return reinterpret_cast<const std::uint32_t*>(image->GetPixels() + y * image->GetRowBytes())[x];
    };
    const std::uint32_t background = pixel(0, 0);
    for (int y = 0; y < image->GetRect().Height(); ++y)
      for (int x = 0; x < out.width; ++x)
        if (pixel(x, y) != background) {
          ++out.pixels;
          out.left = out.left < 0 ? x : std::min(out.left, x);
          out.right = std::max(out.right, x);
        }
    return out;
  }
  double ChannelValue(const MorphRecord* record) {
    Channel* c = Channel_FindById(Element_GetChannels(model_), record->amountChannel);
    if (!c) return -999;
    ChannelTiming request;
    ChannelTiming_Init(&request, 2, TimingNoStoreBit, 0, gProjectTime.currentTime, 0);
    double v[3] = {0, 0, 0};
    Channel_Evaluate(c, &request, ValueTypeDouble, v);
    return v[0];
  }

  FWApp* app_ = nullptr;
  ChosenFiles chooser_;
  HeldKeys keys_;
  Element* model_ = nullptr;
  std::vector<Element*> groups_;
  Atlas::FS_Locator target_;
};

TEST_F(MorphDialogTest, AddingTwelveFilesToAnEmptySetAddsTenAndAlertsTwice) {
  MorphSet* set = AddSet("Faces");
  OpenMorphDialogFor(model_);
  ASSERT_TRUE(D()->IsVisible());
  ASSERT_EQ(D()->CurrentSetPosition(), 1) << "the element's first set becomes current";
  EXPECT_EQ(D()->RowCount(), 0);
  chooser_.files = Copies(12);
  Click(11);
  EXPECT_EQ(MorphSetRecordCount(set), 10);
  EXPECT_EQ(D()->RowCount(), 10);
  ASSERT_EQ(feedback_.alerts.size(), 2u);
  for (const std::string& alert : feedback_.alerts) EXPECT_EQ(alert, ListString(25102, 134));
  // Every record has its amount channel and its row its name.
  for (std::int32_t n = 1; n <= 10; ++n) {
    MorphRecord* r = MorphSetRecordAt(set, n);
    EXPECT_NE(Channel_FindById(Element_GetChannels(model_), r->amountChannel), nullptr);
    EXPECT_NE(View(kMorphRowBase + kMorphRowStride * (n - 1) + 3), nullptr);
  }
  EXPECT_EQ(View(kMorphRowBase + kMorphRowStride * 10 + 3), nullptr);
  // The rows stand one under the other inside the rows area, each control
  // where its template is, moved down by the rows above it.
  const FWRect area = View(5)->GetFrame();
  for (std::int32_t part = 0; part <= 4; ++part) {
    const FWRect first = View(kMorphRowBase + part)->GetFrame(), model = View(6 + part)->GetFrame();
    EXPECT_EQ(first.left - model.left, area.left + 2 - View(6)->GetFrame().left) << part;
    for (std::int32_t n = 2; n <= 10; ++n) {
      const FWRect r = View(kMorphRowBase + kMorphRowStride * (n - 1) + part)->GetFrame();
      EXPECT_EQ(r.left, first.left) << n << "/" << part;
      EXPECT_EQ(r.top, first.top + View(6)->GetFrame().Height() * (n - 1)) << n << "/" << part;
    }
  }
  EXPECT_LE(View(kMorphRowBase + kMorphRowStride * 9)->GetFrame().bottom, area.bottom);

  // A file that is no object file is refused with its own note; the others go on.
  MorphSetRemoveRecord(set, MorphSetRecordAt(set, 10), false);
  const fs::path text = Path("notes");
  std::ofstream(text) << "not a model";
  feedback_.alerts.clear();
  chooser_.files = {Atlas::FS_Locator(text.c_str()), Copies(12).back()};
  Click(11);
  EXPECT_EQ(MorphSetRecordCount(set), 10);
  EXPECT_EQ(feedback_.alerts, std::vector<std::string>{ListString(25102, 138)});
}

TEST_F(MorphDialogTest, WithoutASetTheSetButtonsAreDimmedAndAddingDoesNothing) {
  OpenMorphDialogFor(model_);
  EXPECT_EQ(D()->CurrentSetPosition(), 0);
  for (std::int32_t id : {11, 12, 13, 18, 20}) EXPECT_FALSE(View(id)->IsLive()) << id;
  chooser_.files = Copies(1);
  Click(11);
  EXPECT_EQ(Element_GetDeformations(model_), nullptr);
  EXPECT_TRUE(feedback_.alerts.empty());
}

TEST_F(MorphDialogTest, DeletingTheFirstOfTwoSetsLeavesTheSecondCurrent) {
  AddSet("First");
  MorphSet* second = AddSet("Second");
  OpenMorphDialogFor(model_);
  ASSERT_EQ(D()->CurrentSetPosition(), 1);
  Click(18);
  EXPECT_EQ(Element_GetDeformations(model_), second);
  EXPECT_EQ(D()->CurrentSetPosition(), 1);
  EXPECT_EQ(D()->CurrentSet(), second);
  EXPECT_EQ(FWGetPopupValue(D(), 19), 1);
  // Deleting the last one leaves none current and the buttons dimmed.
  Click(18);
  EXPECT_EQ(Element_GetDeformations(model_), nullptr);
  EXPECT_EQ(D()->CurrentSetPosition(), 0);
  EXPECT_FALSE(View(18)->IsLive());
}

TEST_F(MorphDialogTest, ANameClickSelectsOnlyItsRecordAndWithShiftAddsIt) {
  MorphSet* set = AddSet("Faces");
  OpenMorphDialogFor(model_);
  chooser_.files = Copies(3);
  Click(11);
  ASSERT_EQ(D()->RowCount(), 3);
  auto selected = [&] {
    std::vector<int> out;
    for (std::int32_t n = 1; n <= 3; ++n) {
      MorphRecord* r = MorphSetRecordAt(set, n);
      Channel* c = Channel_FindById(Element_GetChannels(model_), r->amountChannel);
      const bool on = (r->flags & kMorphSelected) != 0;
      // The layout window shows the record's channel selected with it.
      EXPECT_EQ(on, c && (c->flags & (1u << 2)) != 0) << n;
      if (on) out.push_back(n);
    }
    return out;
  };
  Click(kMorphRowBase + 2);
  EXPECT_EQ(selected(), std::vector<int>{1});
  Click(kMorphRowBase + kMorphRowStride * 2 + 2);
  EXPECT_EQ(selected(), std::vector<int>{3});
  keys_.bits = 2;  // Shift
  Click(kMorphRowBase + 2);
  EXPECT_EQ(selected(), (std::vector<int>{1, 3}));
  keys_.bits = 0;
  // Remove takes the selected ones.
  Click(12);
  EXPECT_EQ(MorphSetRecordCount(set), 1);
  EXPECT_EQ(D()->RowCount(), 1);
  // A click in the rows area clears the selection.
  Click(kMorphRowBase + 2);
  Click(5);
  EXPECT_EQ(MorphSetRecordAt(set, 1)->flags & kMorphSelected, 0u);
}

TEST_F(MorphDialogTest, ARowSliderMovesThePreviewAtOnceAndSetsTheChannelOnRelease) {
  MorphSet* set = AddSet("Faces");
  OpenMorphDialogFor(model_);
  chooser_.files = {target_};
  Click(11);
  MorphRecord* record = MorphSetRecordAt(set, 1);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(D()->Preview()->ListCount(), 2) << "both groups of the model are previewed";
  EXPECT_NEAR(PreviewX(), -1, 1e-6);

  const std::int32_t slider = kMorphRowBase + 3;
  auto* s = FWFindControl<Slider>(D(), slider);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetMinimum(), -1);
  EXPECT_EQ(s->GetMaximum(), 1);
  Track(slider, 0);
  s->SetValue(0.5f);
  Track(slider, 1);
  EXPECT_NEAR(PreviewX(), 4, 1e-5) << "half way to the target's -1 + 10";
  EXPECT_NEAR(FWGetEditTextFloat(D(), slider + 1), 0.5, 1e-6);
  EXPECT_NEAR(ChannelValue(record), 0, 1e-9) << "the channel waits for the release";
  Track(slider, 2);
  Click(slider);
  EXPECT_NEAR(ChannelValue(record), 0.5, 1e-6);
  EXPECT_NEAR(record->weight, 0.5, 1e-6);

  // A typed weight sets the channel and the slider.
  FWSetEditTextString(D(), slider + 1, FWStr<255>("1"), nullptr);
  D()->HandleControl(View(slider + 1));
  EXPECT_NEAR(ChannelValue(record), 1, 1e-6);
  EXPECT_NEAR(s->GetValue(), 1, 1e-6);
  EXPECT_NEAR(PreviewX(), 9, 1e-5);

  // Switched off, the record no longer moves the preview.
  FWSetCheckBoxValue(D(), kMorphRowBase + 1, false, nullptr);
  Click(kMorphRowBase + 1);
  EXPECT_EQ(record->flags & kMorphEnabled, 0u);
  EXPECT_NEAR(PreviewX(), -1, 1e-5);
}

TEST_F(MorphDialogTest, PlayingInIdleTimeStopsAtTheLastFrame) {
  MorphSet* set = AddSet("Faces");
  OpenMorphDialogFor(model_);
  chooser_.files = {target_};
  Click(11);
  // The amount rises from 0 at frame 1 to 1 at frame 5.
  MorphRecord* record = MorphSetRecordAt(set, 1);
  Channel* c = Channel_FindById(Element_GetChannels(model_), record->amountChannel);
  ASSERT_NE(c, nullptr);
  for (auto [frame, value] : {std::pair{1, 0.0}, {5, 1.0}}) {
    gProjectTime.currentFrame = frame;
    gProjectTime.currentTime = Time_FrameToTime(frame);
    FWSetEditTextString(D(), kMorphRowBase + 4, FWStr<255>(value ? "1" : "0"), nullptr);
    D()->HandleControl(View(kMorphRowBase + 4));
  }
  gProjectTime.currentFrame = 1;
  gProjectTime.currentTime = Time_FrameToTime(1);
  Click(1023);
  EXPECT_EQ(D()->PreviewFrame(), 1);
  Click(1025);
  ASSERT_TRUE(D()->Playing());
  for (int i = 0; i < 10 && D()->Playing(); ++i) D()->DoIdle();
  EXPECT_FALSE(D()->Playing());
  EXPECT_EQ(D()->PreviewFrame(), 5);
  EXPECT_NEAR(PreviewX(), 9, 1e-4) << "the preview shows the last frame's amount";
  EXPECT_EQ(gProjectTime.currentFrame, 1) << "playing leaves the scene's frame";

  // Steps made during a preview drag wrap round instead.
  Click(1025);
  D()->PlayStep();
  EXPECT_EQ(D()->PreviewFrame(), 1);
  // Backward from the first frame in idle time stops at once.
  Click(1024);
  D()->DoIdle();
  EXPECT_EQ(D()->PreviewFrame(), 1);
  EXPECT_FALSE(D()->Playing());
}

TEST_F(MorphDialogTest, ClosingOrRemovingTheModelLetsTheDialogForgetIt) {
  AddSet("Faces");
  OpenMorphDialogFor(model_);
  EXPECT_TRUE(IsMorphDialogElement(model_));
  EXPECT_TRUE(MorphDialogIsGroupOfElement(groups_[0]));
  EXPECT_FALSE(MorphDialogIsGroupOfElement(model_));
  CloseMorphDialog();
  EXPECT_FALSE(D()->IsVisible());
  EXPECT_EQ(MorphDialogElement(), nullptr);
  EXPECT_EQ(D()->Preview()->ListCount(), 0);
  // A group is shown with itself as the preview's one group.
  OpenMorphDialogFor(groups_[1]);
  EXPECT_EQ(D()->Preview()->ListCount(), 1);
  EXPECT_FALSE(MorphDialogIsGroupOfElement(groups_[0]));
}

TEST_F(MorphDialogTest, ThePreviewDrawsTheGroupsFittedAndTheSliderMovesThemInIt) {
  InitViewColors();  // the box's colour apart from the background
  MorphSet* set = AddSet("Faces");
  OpenMorphDialogFor(model_);
  chooser_.files = {target_};
  Click(11);
  ASSERT_EQ(MorphSetRecordCount(set), 1);
  // The cube, framed with room on either side of it, as a box, in wires
  // and lit.
  for (std::int32_t style : {0, 3, 8}) {
    const Picture drawn = Drawn(style);
    EXPECT_GT(drawn.pixels, style == 8 ? 5000 : 300) << style << ": not only the cleared frame";
    EXPECT_GT(drawn.left, 10) << style;
    EXPECT_LT(drawn.right, drawn.width - 10) << style;
  }
  const Picture at0 = Drawn();

  // A tenth of the way to the target, 1 unit along x: the view stays, the
  // cube moves right.
  const std::int32_t slider = kMorphRowBase + 3;
  Track(slider, 0);
  FWFindControl<Slider>(D(), slider)->SetValue(0.1f);
  Track(slider, 1);
  const Picture moved = Drawn();
  EXPECT_GT(moved.left, at0.left + 20);
  Track(slider, 2);
  Click(slider);
  EXPECT_EQ(Drawn().left, moved.left) << "the released weight draws as the dragged one";
}

TEST_F(MorphDialogTest, AGroupsOwnMatrixPlacesItOnceInThePreview) {
  // The second group 4 units along x: the two cubes span -1 to 5.
  TransformRecord moved;
  Element_CopyMatrixCache(groups_[1], &moved);
  moved.m[0].m[3][0] = 4;
  Element_SetMatrixCache(groups_[1], moved);
  OpenMorphDialogFor(model_);
  DialogDrawEngine3D* p = D()->Preview();
  p->viewKind = 5;  // the front view, x across
  p->ViewKindChanged();
  const Picture both = Drawn();
  // Fitted to the list's bounds, both cubes lie inside the frame, centred.
  ASSERT_GT(both.pixels, 0);
  EXPECT_GT(both.left, 10);
  EXPECT_LT(both.right, both.width - 10);
  EXPECT_NEAR(both.left, both.width - 1 - both.right, 4);
}

TEST_F(MorphDialogTest, TheTitleNamesTheElementAndAnUnnamedOneAsTheProgramNamesIt) {
  const auto title = [&](Element* e) {
    CloseMorphDialog();
    OpenMorphDialogFor(e);
    return std::string(D()->GetTitle().CString());
  };
  Element_SetName(groups_[0], FWStr<255>("Lid"));
  EXPECT_EQ(title(groups_[0]), "Morph: Lid");
  // An import names the model file after its object file.
  const std::string leaf = Element_NameString(model_).CString();
  ASSERT_EQ(leaf.rfind("model", 0), 0u) << leaf;
  EXPECT_EQ(title(model_), "Morph: " + leaf);
  // Read from a file whose names are empty.
  Element_SetName(groups_[0], FWStr<255>(""));
  Element_SetName(model_, FWStr<255>(""));
  EXPECT_EQ(title(groups_[0]), "Morph: Group") << "the name new groups take";
  EXPECT_EQ(title(model_), "Morph: " + leaf) << "the object file's name, as the dialog's file line shows it";
}

// A record whose amount rises from 0 at frame 1 to 1 at frame 5 by a
// quarter a frame; the scene at frame 1.
class MorphDialogPlayTest : public MorphDialogTest {
 protected:
  void SetUp() override {
    MorphDialogTest::SetUp();
    if (HasFatalFailure()) return;
    set_ = AddSet("Faces");
    OpenMorphDialogFor(model_);
    chooser_.files = {target_};
    Click(11);
    ASSERT_EQ(MorphSetRecordCount(set_), 1);
    Channel* amount = Channel_FindById(Element_GetChannels(model_), MorphSetRecordAt(set_, 1)->amountChannel);
    ASSERT_NE(amount, nullptr);
    for (std::int32_t f = 1; f <= 5; ++f) {
      const double v = (f - 1) / 4.0;
      ASSERT_TRUE(Channel_InsertKey(amount, Time_FrameToTime(f), ValueTypeDouble, &v));
    }
    SceneFrame(1);
    D()->UpdatePlayControls(true);
  }
  static void SceneFrame(std::int32_t frame) {
    gProjectTime.currentFrame = frame;
    gProjectTime.currentTime = Time_FrameToTime(frame);
  }
  // The jog dragged to the frame (as the scene numbers it) and released.
  void Jog(std::int32_t frame, bool release) {
    Track(1022, 0);
    FWSetJogControllerValue(D(), 1022, frame + gProjectTime.frameNumberOffset, nullptr);
    Track(1022, 1);
    if (release) Track(1022, 2);
  }
  std::int32_t JogValue() { return FWFindControl<FWJogController>(D(), 1022)->GetValue(); }
  MorphSet* set_ = nullptr;
};

TEST_F(MorphDialogPlayTest, TheJogShowsItsFrameWhileDraggedAndMovesTheSceneThereOnReleaseWhenFollowing) {
  gProjectTime.frameNumberOffset = 100;  // frames shown as 101 to 105
  D()->UpdatePlayControls(true);
  EXPECT_EQ(JogValue(), 101);
  Jog(3, false);
  EXPECT_EQ(D()->PreviewFrame(), 3);
  EXPECT_NEAR(FWGetEditTextFloat(D(), kMorphRowBase + 4), 0.5, 1e-3) << "the amount at the jog's frame";
  EXPECT_NEAR(PreviewX(), 4, 1e-4);
  EXPECT_EQ(gProjectTime.currentFrame, 1) << "not before the release";
  Track(1022, 2);
  EXPECT_EQ(gProjectTime.currentFrame, 3) << "following the scene's time, the release moves it";
  EXPECT_EQ(D()->PreviewFrame(), 3);

  // Not following: the preview shows the jog's frame while dragged, then
  // the jog and preview go back to the scene's frame.
  FWSetCheckBoxValue(D(), 28, false, nullptr);
  Click(28);
  Jog(5, false);
  EXPECT_NEAR(PreviewX(), 9, 1e-4);
  Track(1022, 2);
  EXPECT_EQ(gProjectTime.currentFrame, 3);
  EXPECT_EQ(D()->PreviewFrame(), 3);
  EXPECT_EQ(JogValue(), 103);
  EXPECT_NEAR(PreviewX(), 4, 1e-4);
  EXPECT_NEAR(FWGetEditTextFloat(D(), kMorphRowBase + 4), 0.5, 1e-3);
  // A frame past the scene's last is the last.
  Jog(9, true);
  EXPECT_EQ(D()->PreviewFrame(), 3);
  FWSetCheckBoxValue(D(), 28, true, nullptr);
  Click(28);
  Jog(9, true);
  EXPECT_EQ(gProjectTime.currentFrame, 5);
  gProjectTime.frameNumberOffset = 0;
}

TEST_F(MorphDialogPlayTest, TheFitKeysAndTheFitGestureFrameThePreviewAgain) {
  ViewRecord* view = D()->Preview()->GetViewRecord();
  ASSERT_NE(view, nullptr);
  const float fitted = view->GetScale();
  const auto zoomedIn = [&] {
    view->SetScale(fitted * 3);
    return view->GetScale();
  };
  const auto key = [&](int c, bool control) {
    FWEvent event;
    event.message = std::uint32_t(c);
    if (control) event.modifiers |= kControlModifier;
    return D()->DoWindowKey(&event);
  };
  for (int c : {1, int('='), int('['), int(']')}) {
    zoomedIn();
    EXPECT_TRUE(key(c, false)) << c;
    EXPECT_NEAR(view->GetScale(), fitted, fitted * 1e-4) << c;
  }
  for (auto [c, control] : {std::pair{'=', true}, {'a', false}, {'0', false}}) {
    const float zoomed = zoomedIn();
    EXPECT_FALSE(key(c, control)) << char(c) << control;
    EXPECT_EQ(view->GetScale(), zoomed) << char(c);
  }
  // A press on the preview with the fit keys held frames it; with none, in
  // the orbit view with no tool, nothing changes.
  const float zoomed = zoomedIn();
  Click(3);
  EXPECT_EQ(view->GetScale(), zoomed);
  keys_.bits = 128;
  Click(3);
  EXPECT_NEAR(view->GetScale(), fitted, fitted * 1e-4);
  keys_.bits = 0;
  // The zoom button with Alt fits as well.
  zoomedIn();
  keys_.bits = 1;
  Click(1034);
  keys_.bits = 0;
  EXPECT_NEAR(view->GetScale(), fitted, fitted * 1e-4);
}

}  // namespace

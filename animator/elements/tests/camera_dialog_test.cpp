// The camera dialog on the headless window system: its number fields, check
// boxes and popups, the film format, the copy to other cameras, and the map
// lists' tables.
#include <cmath>

#include "animator/deformers/apply_to_others_services.h"
#include "animator/dialogs/film_size_services.h"
#include "animator/elements/camera_dialog.h"
#include "animator/elements/camera_film_edits.h"
#include "animator/elements/camera_lens.h"
#include "animator/elements/dialog_live_values.h"
#include "animator/elements/tests/camera_dialog_test_support.h"
#include "animator/handoff/film_formats.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/map_record.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/drag_routines.h"
#include "framework/application.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/dependable.h"
#include "framework/view_manager.h"
#include "framework/window_system.h"

namespace {

using camera_test::CameraDialogTest;
using camera_test::CameraTest;

// Every field draws in its place (a field laid out without its box sits in
// the dialog's corner, 13 pixels wide), and every popup shows the entry
// chosen, not a fixed title.
TEST_F(CameraDialogTest, TheFieldsStandInTheirPlacesAndThePopupsShowTheirChoice) {
  Shown();
  for (std::int32_t id : {9, 10, 11, 16, 17, 18, 21, 22, 23, 26, 29, 30, 31, 34, 35, 39, 40, 42, 45, 47, 48, 53, 54, 55,
                          76, 84, 91, 92, 110, 122, 123, 133, 134, 135, 140, 141, 146}) {
    auto* field = FWFindControl<EditText>(CameraDialog(), id);
    ASSERT_NE(field, nullptr) << id;
    EXPECT_GT(field->GetBoxRect().left, 0) << id;
    EXPECT_GT(field->GetBoxRect().Width(), 13) << id;
  }
  for (std::int32_t id : {12, 19, 36, 41, 51, 52, 88, 93, 94, 102, 103, 115, 139, 145}) {
    auto* popup = FWFindControl<Popup>(CameraDialog(), id);
    ASSERT_NE(popup, nullptr) << id;
    EXPECT_TRUE(popup->IsTitleMode()) << id;
  }
}

TEST_F(CameraDialogTest, ALensOfZeroStoresTheSmallestLensAndUndoBringsItBack) {
  CameraElement* c = Shown();
  EXPECT_NEAR(FieldValue(34), 2.0 * CameraFilmShortSide(c), 1e-4);
  const std::int32_t depth = Undo_Depth();
  Type(34, "0");
  EXPECT_EQ(Scalar(c, 2000), 1e-10);
  EXPECT_GT(FieldValue(35), 179.99);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(Channel_ScalarPart(ChannelById(c, 2000))->valueCurve.constant, 2.0);
}

// A lens too long for the film's short side would be stored as infinity:
// the entry is refused and the fields show the lens the camera keeps.
TEST_F(CameraDialogTest, ALensPastTheNumberRangeOfItsFilmIsRefused) {
  CameraElement* c = Shown();
  c->ownFilmFormat = 1;
  c->filmFormat.filmPreset = 0;
  c->filmFormat.filmWidth = c->filmFormat.filmHeight = 0.001;
  const std::int32_t depth = Undo_Depth();
  Type(34, "1e308");
  EXPECT_EQ(Scalar(c, 2000), 2.0);
  EXPECT_EQ(Undo_Depth(), depth);
  EXPECT_NEAR(FieldValue(34), 0.002, 1e-9);
  Type(34, "1e300");
  EXPECT_NEAR(Scalar(c, 2000), 1e303, 1e290);
}

TEST_F(CameraDialogTest, AFieldOfViewStoresTheLensThatGivesIt) {
  CameraElement* c = Shown();
  Type(35, "60");
  EXPECT_NEAR(CameraFieldOfView(c, CameraLensToDisplay(c, Scalar(c, 2000))), 60, 1e-6);
  EXPECT_NEAR(FieldValue(35), 60, 1e-3);
}

TEST_F(CameraDialogTest, AFieldOfViewOutOfRangeAsksAndItsCancelChangesNothing) {
  CameraElement* c = Shown();
  const double before = Scalar(c, 2000);
  const std::int32_t depth = Undo_Depth();
  ws_->SetFocus(0);  // the keys go to the alert that comes to the front
  ws_->InjectKeyDown(FWKey::kEscape);  // the range alert's cancel
  ws_->InjectKeyUp(FWKey::kEscape);
  Type(35, "200");
  EXPECT_EQ(Scalar(c, 2000), before);
  EXPECT_EQ(Undo_Depth(), depth);
  EXPECT_NEAR(FieldValue(35), CameraFieldOfView(c, CameraLensToDisplay(c, before)), 1e-3);
  // Accepting the alert takes the value it proposes: the entry read as a lens.
  ws_->InjectKeyDown(FWKey::kReturn);
  ws_->InjectKeyUp(FWKey::kReturn);
  Type(35, "200");
  const double proposed = CameraFieldOfView(c, CameraLensToDisplay(c, 200));
  EXPECT_NEAR(CameraFieldOfView(c, CameraLensToDisplay(c, Scalar(c, 2000))), proposed, 1e-4);
  EXPECT_EQ(Undo_Depth(), depth + 1);
}

TEST_F(CameraDialogTest, ADistanceOfZeroLeavesTheTargetJustOffThePosition) {
  CameraElement* c = Shown();
  const double p[3] = {1, 2, 3}, t[3] = {1, 2, 13};
  Element_SetPosition(c, p, 7, 0);
  Element_SetRotation(c, t, 7, 0);
  Type(26, "0");
  double aim[3];
  Element_GetRotation(c, nullptr, aim);
  EXPECT_NEAR(aim[2] - 3, 0.00001, 1e-12);
  EXPECT_EQ(aim[0], 1);
  Element_SetRotation(c, p, 7, 0);
  Type(26, "5");
  Element_GetRotation(c, nullptr, aim);
  EXPECT_EQ((std::vector<double>(aim, aim + 3)), (std::vector<double>(p, p + 3)));
}

TEST_F(CameraDialogTest, InThe360DegreeLayoutSidesKeepTheirMultiples) {
  ImageOutputSpec spec;
  spec.layoutMode = 1;
  SetDefaultImageOutputSpec(spec);
  CameraElement* c = Shown();
  const struct {
    std::int32_t field;
    const char* text;
    std::int32_t width, height;
  } cases[] = {{53, "500", 480, 480}, {53, "1", 96, 480}, {54, "301", 96, 300}};
  for (const auto& k : cases) {
    Type(k.field, k.text);
    EXPECT_EQ(c->filmFormat.width, k.width) << k.text;
    EXPECT_EQ(c->filmFormat.height, k.height) << k.text;
  }
  // Lens and field of view take no entries in this layout.
  Type(34, "5");
  EXPECT_EQ(Scalar(c, 2000), 2.0);
}

TEST_F(CameraDialogTest, WidthsFollowTheFilmPresetsAspect) {
  CameraElement* c = Shown();
  c->filmFormat.filmPreset = 1;
  Type(53, "640");
  EXPECT_EQ(c->filmFormat.height, 480);
  Type(53, "1000");
  EXPECT_EQ(c->filmFormat.height, 750);
  // A portrait aspect near the limit brings the width down with the height.
  c->filmFormat.filmPreset = 0;
  c->filmFormat.filmWidth = 1;
  c->filmFormat.filmHeight = 4;
  const CameraFilmSize size = CameraFilmWidthEntered(c->filmFormat, false, 9000);
  EXPECT_EQ(size.width, 8191);
  EXPECT_EQ(size.height, 32760);  // floor(4 x 8191) kept in the 16-bit range
}

TEST_F(CameraDialogTest, ResolutionPresetsTakeTheirSizesAndTheScreen) {
  CameraElement* c = Shown();
  Choose(52, 0);  // preset 1
  EXPECT_EQ(c->filmFormat.filmPreset, 1);
  EXPECT_EQ(c->filmFormat.width, 720);
  EXPECT_EQ(c->filmFormat.height, 486);
  EXPECT_FLOAT_EQ(c->filmFormat.pixelAspect, 0.9f);
  c->filmFormat.filmPreset = 5;
  Choose(52, 7);  // preset 8: the screen, whatever it stores
  EXPECT_EQ(c->filmFormat.width, 640);
  EXPECT_EQ(c->filmFormat.height, std::int32_t(std::floor(GetCineAspect(5) * 640 + 0.5)));
  EXPECT_EQ(c->filmFormat.filmPreset, 5);
}

TEST_F(CameraDialogTest, ACancelledCustomFilmSizeRestoresThePopup) {
  CameraElement* c = Shown();
  const CameraFilmFormat before = c->filmFormat;
  Choose(51, 0);
  EXPECT_EQ(filmSizes_.asked, 1);
  EXPECT_EQ(FWGetPopupValue(CameraDialog(), 51), before.filmPreset);
  EXPECT_EQ(c->filmFormat.height, before.height);
  // Choosing the present preset again does nothing; another keeps the width.
  Choose(51, 5);
  EXPECT_EQ(c->filmFormat.height, before.height);
  Choose(51, 1);
  EXPECT_EQ(c->filmFormat.filmPreset, 1);
  EXPECT_EQ(c->filmFormat.width, before.width);
  EXPECT_EQ(c->filmFormat.height, std::int32_t(0.75 * before.width + 0.5));
}

TEST_F(CameraDialogTest, AContextClickCopiesOneSettingInOneUndoStep) {
  CameraElement* c = Shown();
  CameraElement* other = NewCamera();
  CameraElement* third = NewCamera();
  c->stereoOn = 1;
  const std::int32_t depth = Undo_Depth();
  DFWDialogCamera* d = CameraDialog();
  d->DoControlContextClick(d->ViewMngr().FindViewById(90));
  EXPECT_EQ(other->stereoOn, 1);
  EXPECT_EQ(third->stereoOn, 1);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(other->stereoOn, 0);
  EXPECT_EQ(third->stereoOn, 0);
  d->DoControlContextClick(d->ViewMngr().FindViewById(50));
  EXPECT_EQ(others_.calls, 1);
}

TEST_F(CameraDialogTest, TheViewCamerasVerticalOffsetPostsTheProjectionFirst) {
  CameraElement* c = Shown();
  ON_CALL(views_, GetViewElement()).WillByDefault(::testing::Return(c));
  Type(47, "0.25");
  EXPECT_EQ(Scalar(c, 2060), 0.25);
  std::vector<std::int32_t> codes = Codes(Drain());
  const auto at = [&](std::int32_t code) { return std::find(codes.begin(), codes.end(), code) - codes.begin(); };
  ASSERT_LT(at(7), std::ptrdiff_t(codes.size()));
  EXPECT_LT(at(7), at(1));
  EXPECT_LT(at(1), at(9));
  ON_CALL(views_, GetViewElement()).WillByDefault(::testing::Return(nullptr));
  Type(48, "0.5");
  codes = Codes(Drain());
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 7), 0);
}

TEST_F(CameraDialogTest, CheckBoxesRecordTheirFieldsForUndo) {
  CameraElement* c = Shown();
  FWSetCheckBoxValue(CameraDialog(), 4, true, nullptr);
  Click(4);
  EXPECT_EQ(c->cameraFlags, 2u);
  FWSetCheckBoxValue(CameraDialog(), 38, true, nullptr);
  Click(38);
  EXPECT_EQ(c->dofOn, 1);
  Undo_PerformStep();
  EXPECT_EQ(c->dofOn, 0);
  Undo_PerformStep();
  EXPECT_EQ(c->cameraFlags, 0u);
}

TEST_F(CameraDialogTest, TheDialogFollowsItsCamera) {
  CameraElement* c = Shown();
  EXPECT_TRUE(IsCameraDialogElement(c));
  FWDynamicString title;
  GetIndStringToFWString(title, 25500, 1);
  title.SubstituteParam(Element_NameString(c), 0);
  EXPECT_EQ(CameraDialog()->GetTitle(), title);
  c->stereoOn = 1;
  CameraDialogRebuild();
  EXPECT_TRUE(FWGetCheckBoxValue(CameraDialog(), 90));
  CameraDialogShowLiveValue(c, 40, 1.0, 0, 0);
  EXPECT_NEAR(FieldValue(34), CameraFilmShortSide(c), 1e-4);
  CloseCameraDialog();
  EXPECT_EQ(CameraDialogElement(), nullptr);
  Type(34, "9");  // no shown camera: nothing happens
}

// A drag's live values reach the dialog of the dragged camera only.
TEST_F(CameraDialogTest, ADragsLiveValuesShowInTheCamerasDialog) {
  ElementDialogs_InstallLiveValues();
  CameraElement* c = Shown();
  const double zoom[3] = {1, 0, 0}, position[3] = {7, 8, 9};
  Drag_ApplyElementStep(c, 40, zoom);
  EXPECT_NEAR(FieldValue(34), CameraFilmShortSide(c), 1e-4);
  Drag_ApplyElementStep(c, 1, position);
  EXPECT_EQ(FieldValue(9), 7);
  EXPECT_EQ(FieldValue(11), 9);
  DragLiveValues::Install(nullptr);
  Drag_ApplyElementStep(c, 1, zoom);
  EXPECT_EQ(FieldValue(9), 7) << "without the slot nothing is shown";
}

TEST(CameraMapLists, MapsBelongToTheListOfTheirType) {
  EXPECT_EQ(CameraDialogListLookup(kListMapType, 9, kListId), 1100);
  EXPECT_EQ(CameraDialogListLookup(kListMapType, 5, kListId), 0);
  EXPECT_EQ(CameraDialogListLookup(kListMapType, 0, kListId), 0);
  EXPECT_EQ(CameraDialogListLookup(kListDelete, 66, kListFrame), 67);
  MapRecord map;
  Atlas::ObjectNodeInit(&map, kObjectTextureMap, 0);
  for (auto [type, list] : {std::pair{21, 1062}, {22, 1068}, {9, 1100}, {11, 1100}}) {
    map.mapType = std::int16_t(type);
    EXPECT_EQ(CameraMapListOf(&map), list) << type;
  }
  std::int16_t mode = 0, type = 0;
  ASSERT_TRUE(CameraProjectionOfEntry(5, &mode, &type));
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(type, 11);
  EXPECT_EQ(CameraProjectionEntry(2, 99), 5);
  EXPECT_EQ(CameraProjectionEntry(1, 12), 6);
  EXPECT_EQ(CameraProjectionEntry(1, 99), 2);
  EXPECT_EQ(CameraProjectionEntry(3, 1), 2);
  EXPECT_FALSE(CameraProjectionOfEntry(11, &mode, &type));
}

TEST_F(CameraTest, AMapTargetWhoseSetIsGoneShowsNoObjects) {
  CameraElement* c = NewCamera();
  SelectionSet* kept = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(nullptr, kept);
  SelectionSet* gone = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(kept, gone);
  CameraChooseMapTarget(c, 3);
  EXPECT_EQ(c->mapTarget, gone);
  EXPECT_EQ(CameraMapTargetEntry(c), 3);
  SelectionSet_RemoveFromList(gone);
  EXPECT_EQ(CameraMapTargetEntry(c), 0);
  CameraChooseMapTarget(c, 1);
  EXPECT_EQ(CameraMapTargetEntry(c), 1);
  SelectionSet_Free(gone);
  SelectionSet_FreeAll();
}

}  // namespace

namespace {

// A camera removed while its dialog is open with an entry not yet
// delivered: the dialog lets go of it, and undoing the removal gives back the
// camera and leaves the other one alone, however often it is done again.
TEST_F(CameraDialogTest, ACameraRemovedWithAnEntryPendingComesBackAndTheOtherIsUntouched) {
  CameraElement* other = NewCamera();
  CameraElement* c = Shown();
  const std::int32_t id = c->id;
  DFWDialogCamera* d = CameraDialog();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    FWSetEditTextString(d, 42, FWStr<63>("0.5"), nullptr);
    d->PostControl(d->ViewMngr().FindViewById(42));
    Undo_BeginStep();
    ASSERT_TRUE(Element_RemoveFromScene(c, true));
    Undo_EndStep();
    EXPECT_EQ(CameraDialogElement(), nullptr);
    EXPECT_FALSE(d->IsVisible());
    ASSERT_EQ(Element_FindById(id), nullptr);
    Undo_PerformStep();
    c = Camera_Record(Element_FindById(id));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(other->jitterAmount, 0.75);
    EXPECT_EQ(c->jitterAmount, 0.75);
    EXPECT_EQ(Element_CountOfKind(kKindCamera), 2);
    OpenCameraDialogFor(c);
    Drain();
  }
}

// A pan or tilt entered for a camera whose target is far off (the squared
// distance past the number range) turns the target about the position; it
// must not leave it at infinity or NaN.
TEST_F(CameraDialogTest, APanOrTiltOfAFarTargetKeepsItFinite) {
  CameraElement* c = Shown();
  Type(9, "1e200");
  Type(16, "-1e200");
  for (auto [field, text] : {std::pair{21, "30"}, {22, "-20"}}) {
    SCOPED_TRACE(field);
    Type(field, text);
    double p[3] = {}, t[3] = {};
    Element_GetPosition(c, nullptr, p);
    Element_GetRotation(c, nullptr, t);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(t[i])) << i << " " << t[i];
    EXPECT_NEAR(std::hypot(t[0] - p[0], t[1] - p[1], t[2] - p[2]), 2e200, 1e188);
    EXPECT_NEAR(FieldValue(field), std::atof(text), 1e-3);
  }
}

// Under a portrait aspect a width of 0 or less, or an aspect too tall for
// any width, must still give a width of at least 1 (heights saturate at
// 32760).
TEST_F(CameraDialogTest, AWidthUnderATallAspectKeepsBothSidesInRange) {
  CameraElement* c = Shown();
  c->filmFormat.filmPreset = 0;
  c->filmFormat.filmWidth = 1;
  struct Case {
    double filmHeight;
    const char* width;
    std::int32_t w, h;
  } cases[] = {{4, "0", 1, 4}, {4, "-5", 1, 4}, {1e6, "1", 1, 32760}, {1e6, "500", 1, 32760}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.width);
    c->filmFormat.filmHeight = k.filmHeight;
    c->filmFormat.width = 320;
    Type(53, k.width);
    EXPECT_EQ(c->filmFormat.width, k.w);
    EXPECT_EQ(c->filmFormat.height, k.h);
    EXPECT_EQ(FieldValue(53), k.w);
  }
}

// The largest numbers the fields take, in every number field: what the
// camera stores, the fields of view it gives and its matrix stay finite.
TEST_F(CameraDialogTest, TheLargestNumbersInEveryFieldLeaveTheCameraFinite) {
  // Field 35 is the field of view: its range alert is tested above.
  const std::int32_t fields[] = {9, 10, 11, 16, 17, 18, 21, 22, 23, 26, 34, 39, 40, 42, 45, 47, 48, 76, 84, 91, 92};
  for (const char* text : {"1.7e308", "-1.7e308"}) {
    for (std::int32_t field : fields) {
      SCOPED_TRACE(std::string(text) + " in " + std::to_string(field));
      CameraElement* c = Shown();
      Type(field, text);
      Drain();
      double p[3] = {}, t[3] = {};
      Element_GetPosition(c, nullptr, p);
      Element_GetRotation(c, nullptr, t);
      for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(p[i]) && std::isfinite(t[i])) << i;
      for (std::int32_t id : {1110, 2000, 2010, 2020, 2030, 2040, 2050, 2060, 2070, 4000, 4030})
        EXPECT_TRUE(std::isfinite(Scalar(c, id))) << id;
      EXPECT_TRUE(std::isfinite(c->jitterAmount));
      const double lens = CameraLensToDisplay(c, Scalar(c, 2000));
      EXPECT_TRUE(std::isfinite(CameraFieldOfView(c, lens))) << lens;
      double position[3] = {}, second[3] = {}, roll = 0;
      CameraGetTransformChannels(c, position, second, &roll);
      for (const auto& row : CameraBuildMatrix(c, position, second, roll).m)
        for (double v : row) EXPECT_FALSE(std::isnan(v));
      Element_RemoveFromScene(c, false);
    }
  }
}

}  // namespace

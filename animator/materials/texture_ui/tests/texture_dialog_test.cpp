// The texture dialog, headless: what it shows of a map (and that showing
// changes nothing), the pages and items that follow the map's kind, and
// the edits with their undo steps, range alerts, the projection change
// rolled back as a whole and the alignment a user declines.
#include "animator/materials/texture_ui/texture_dialog.h"

#include "animator/materials/texture_ui/tests/map_dialog_fixture.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/custom_channels.h"
#include "animator/dialogs/image_preview.h"
#include "animator/dialogs/image_window_services.h"
#include "animator/materials/gi_dialog_services.h"
#include "animator/materials/texture_ui/texture_dialog_drags.h"
#include "animator/materials/texture_ui/texture_gizmo_preview.h"
#include "animator/dialogs/image_preview.h"
#include "animator/materials/texture_ui/texture_scrap.h"
#include "animator/handoff/map_list_provider.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/material_files.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/materials/texture_ui/texture_dialog_support.h"
#include "animator/materials/maps/map_record_slots.h"
#include "animator/materials/texture_ui/texture_gizmos.h"
#include "animator/materials/placement/texture_placement.h"
#include "animator/materials/tests/camera_output_double.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/display/preview/dialog_preview.h"
#include "animator/display/drawing/view_record.h"
#include "animator/materials/maps/map_owner_settings.h"
#include "animator/palettes/modifier_key_services.h"
#include "animator/display/preview/texel_filter.h"
#include "animator/display/preview/tests/preview_cube.h"
#include "animator/display/preview/preview_subjects.h"
#include "animator/views/TriD/trid_texture.h"
#include "animator/views/view_set.h"
#include "framework/menu_resources.h"
#include "framework/popup_menu.h"
#include "animator/display/preview/dialog_preview_interaction.h"
#include "animator/display/drawing/region.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/undo_transfers.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/materials/tests/answering_user_double.h"
#include "animator/media/image_file_dialog_services.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_registry.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/undo_transfer_services.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/tool_modes.h"
#include "framework/event.h"
#include "framework/color_picker_services.h"
#include "framework/draw/image_buffer.h"
#include "framework/tests/golden_image.h"
#include "animator/views/TriD/trid_zdepth.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_actions.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "base/movie/mov_frame.h"
#include "base/movie/mov_jpeg.h"
#include "base/string_lists.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/application.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/slider.h"
#include "framework/headless/headless_window_system.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/view_containers.h"
#include "framework/tests/later_action.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

class ChosenImage : public ImageFileDialogServices {
 public:
  bool AskForImageFile(VideoImage::Vid_FileLocator& source) override {
    if (!file) return false;
    source = *file;
    return true;
  }
  const VideoImage::Vid_FileLocator* file = nullptr;
};

// A builder that fails on the first channel it is asked to make.
class FailingBuilder : public MapChannelBuilder {
 public:
  void Begin(Element*, std::int16_t, std::int16_t, std::int32_t, std::int16_t) override {}
  std::int32_t Add(std::int32_t, const char*, bool, const void*, std::int32_t, std::int32_t) override {
    throw std::runtime_error("no channel");
  }
  void EndFolder() override {}
  void End() override {}
};

// The map's own sub-records, which the whole-map undo record carries.
class EmptyRecord : public OwnTransferRecord {
 public:
  void Transfer(Atlas::Strm_Stream&, int) override {}
};
class MapPartsDouble : public MapPartServices {
 public:
  std::unique_ptr<OwnTransferRecord> NewPrimitive() override { return std::make_unique<EmptyRecord>(); }
  std::unique_ptr<OwnTransferRecord> NewSecondRecord() override { return std::make_unique<EmptyRecord>(); }
  std::unique_ptr<OwnTransferRecord> NewCustomData() override { return std::make_unique<EmptyRecord>(); }
};

void WritePng(const std::string& path, int width, int height, bool alpha) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(width);
  png.height = png_uint_32(height);
  png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const std::string pixels(std::size_t(PNG_IMAGE_SIZE(png)), '\x60');
  ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr)) << path;
}

class TextureDialogTest : public MapDialogTest {
 protected:
  void SetUp() override {
    MapDialogTest::SetUp();
    VideoImage::Vid_RegisterEngines();
    ImageFileDialog::Install(&chooser);
    MapPartSlot::Install(&parts);
    plain = Image("plain.png", 256, 128, false);
    map = MapRecordCreate(&group, 1, 1, 5, 3, nullptr);
    map->imageFile = plain;
    map->imageRect = map->cropRect = FWRect(0, 0, 256, 128);
    map->params.doubles[0] = 2.5, map->params.doubles[1] = 1.25, map->params.doubles[2] = 0.123456;
    map->offset[0] = 1, map->offset[1] = 2, map->offset[2] = 3;
    map->rotation[2] = 30;
    map->repeatH = 1, map->repeatV = 2;
    map->opacity = 0.75;
    Element_SetTextureMaps(&group, map);
    // The dialog makes its image preview when it is made.
    ImagePreview_Install();
    ASSERT_TRUE(TextureDialog_Create());
    ASSERT_NE(TextureDialog(), nullptr);
  }
  void TearDown() override {
    TextureDialog_Close();
    ImagePreviews::Install(nullptr);
    Element_SetTextureMaps(&group, nullptr);
    MapRecordListFree(map);
    MapChannelBuilders::Install(nullptr);
    ImageFileDialog::Install(nullptr);
    MapPartSlot::Install(nullptr);
    VideoImage::Vid_DisposeInventories();
    MapDialogTest::TearDown();
  }

  VideoImage::Vid_FileLocator Image(const char* name, int width, int height, bool alpha) {
    const std::string path = temp + "/" + name;
    WritePng(path, width, height, alpha);
    Atlas::FS_Locator png(path.c_str());
    png.SetKind(Atlas::MakeFourCC("PNGf"));
    return VideoImage::Vid_FileLocator(png, false);
  }
  DFWDialogTexture& D() { return *TextureDialog(); }
  // Idle passes until the image preview has read the map's image (a scan
  // takes 200 rows a pass); the dialog's texture is cut from its picture.
  void ReadPreview() {
    for (int pass = 0; pass < 20; ++pass) D().DoIdle();
  }
  std::string Field(std::int32_t id) { return MapDialogTest::Field(&D(), id); }
  double Number(std::int32_t id) { return std::stod(Field(id)); }
  std::int32_t Page(std::int32_t id) {
    auto* g = dynamic_cast<FWBranchingControl*>(D().ViewMngr().FindViewById(id));
    return g ? g->GetCurrentBranch() : -1;
  }
  bool Shown(std::int32_t id) { return Dialog_IsControlShown(&D(), id); }
  bool Active(std::int32_t id) { return !D().ViewMngr().FindViewById(id)->IsDisabled(); }
  Popup* PopupOf(std::int32_t id) { return dynamic_cast<Popup*>(D().ViewMngr().FindViewById(id)); }
  void Type(std::int32_t id, const char* text) { MapDialogTest::Type(&D(), id, text); }
  void Choose(std::int32_t id, std::int32_t item) {
    FWView* v = D().ViewMngr().FindViewById(id);
    if (auto* p = dynamic_cast<Popup*>(v)) p->SelectItem(item);
    if (auto* r = dynamic_cast<RadioButtonSet*>(v)) r->SetValue(item);
    D().DoControl(v);
  }
  // The map's channels, with two keys on its first size.
  void AnimateSizes() {
    ASSERT_TRUE(MapRecordCreateChannels(*map, false));
    Channel* size = Channel_FindById(Element_GetChannels(&group), map->projectionChannels[0]);
    ASSERT_NE(size, nullptr);
    double at0 = 2.5, at1 = 6;
    Channel_InsertKey(size, 0.0, ValueTypeDouble, &at0);
    Channel_InsertKey(size, 1.0, ValueTypeDouble, &at1);
  }
  std::int32_t KeysOn(std::int32_t id) {
    Channel* c = Channel_FindById(Element_GetChannels(&group), id);
    return c ? Channel_MainKeyCount(c) : -1;
  }

  ChosenImage chooser;
  MapPartsDouble parts;
  MapRecord* map = nullptr;
  VideoImage::Vid_FileLocator plain;
};

// A camera of a 16:9 output with a frame map (type 21) cropped to 160 x 90.
struct CameraWithFrameMap {
  CameraWithFrameMap() {
    CameraLights::Install(&output);
    Element_RegisterKind(kKindCamera);
    Element_InitFull(&camera, kKindCamera);
    map = MapRecordCreate(&camera, 1, 1, 21, 3, nullptr);
    map->cropRect = map->imageRect = FWRect(0, 0, 160, 90);
  }
  ~CameraWithFrameMap() {
    MapRecordFree(map);
    ChannelList_FreeAll(Element_GetChannels(&camera));
    CameraLights::Install(nullptr);
  }
  CameraOutputDouble output{1600, 900};
  Element camera;
  MapRecord* map = nullptr;
};

// The map's settings as they are kept, for "showing changes nothing".
struct Kept {
  explicit Kept(const MapRecord& m)
      : options(m.options), flags(m.mapFlags), use(m.channelUse), frames(m.frameCountOverride),
        opacity(m.opacity), crop(m.cropRect), image(m.imageRect), multiply(m.multiplyLevel),
        alignTarget(m.alignTarget), alignment(m.alignment) {
    std::memcpy(params, m.params.doubles, sizeof params);
    std::memcpy(offset, m.offset, sizeof offset);
  }
  bool operator==(const Kept& o) const {
    return options == o.options && flags == o.flags && use == o.use && frames == o.frames && opacity == o.opacity &&
           crop == o.crop && image == o.image && multiply == o.multiply && alignTarget == o.alignTarget &&
           alignment == o.alignment && !std::memcmp(params, o.params, sizeof params) &&
           !std::memcmp(offset, o.offset, sizeof offset);
  }
  std::uint32_t options, flags;
  std::int16_t use;
  std::int32_t frames;
  double opacity;
  FWRect crop, image;
  std::int32_t multiply, alignTarget, alignment;
  double params[9];
  double offset[3];
};

TEST_F(TextureDialogTest, OpeningAFlatGroupMapFillsItsFieldsAndLeavesTheMapAsItWas) {
  map->frameCountOverride = 7;  // the user's own count
  const Kept before(*map);
  TextureDialog_OpenForMap(map);
  ASSERT_TRUE(D().IsVisible());
  EXPECT_TRUE(TextureDialog_IsCurrentMap(map));
  EXPECT_TRUE(TextureDialog_IsCurrentElement(&group));
  EXPECT_EQ(Number(5), 1);
  EXPECT_EQ(Number(6), 2);
  EXPECT_EQ(Number(7), 3);
  EXPECT_EQ(Number(4), 30);
  EXPECT_EQ(Page(94), 1) << "a flat unaligned map shows the flat sizes";
  EXPECT_EQ(Field(15), "0.123456") << "flat sizes keep at least 6 decimals";
  EXPECT_EQ(Number(13), 2.5);
  EXPECT_EQ(FWGetPopupValue(&D(), 12), 1);
  EXPECT_EQ(FWGetPopupValue(&D(), 11), 2);
  EXPECT_EQ(Number(48), 0.75);
  EXPECT_FLOAT_EQ(Dialog_GetSliderValue(&D(), 128), 0.75f);
  EXPECT_EQ(Number(36), 256) << "crop right";
  ASSERT_TRUE(D().ImageInfo().valid);
  EXPECT_EQ(D().ImageInfo().width, 256);
  EXPECT_EQ(D().ImageInfo().alphaDepth, 0);
  // An image without alpha takes effect with the colour alone: shown so,
  // the popup hidden, the record keeping its channel use and frame count.
  EXPECT_EQ(D().EffectiveChannelUse(*map), 1);
  EXPECT_FALSE(Shown(72));
  EXPECT_EQ(Page(101), 1);
  EXPECT_TRUE(Kept(*map) == before) << "showing a map changes nothing";
  EXPECT_EQ(map->channelUse, 3);
  EXPECT_EQ(map->frameCountOverride, 7);
  EXPECT_EQ(Undo_Depth(), 0);
}

TEST_F(TextureDialogTest, PagesAndItemsFollowTheKindOfMap) {
  Element camera, material;
  Element_InitFull(&camera, kKindCamera);
  Element_InitFull(&material, kKindMaterial);
  struct Case {
    const char* what;
    Element* owner;
    std::int16_t role, projection, mapType;
    std::int32_t alignment;
    std::int32_t sizePage, colourPage;
    bool field24, reference;
  } cases[] = {
      {"flat group map", &group, 1, 1, 5, 0, 1, 0, false, true},
      {"unaligned sphere", &group, 1, 3, 5, 0, 3, 0, true, true},
      {"aligned sphere", &group, 1, 3, 5, 2, 3, 0, false, true},
      {"cubic reflection", &group, 2, 4, 5, 0, 5, 0, false, false},
      {"shader map", &group, 1, 1000, 5, 0, 6, 2, false, true},
      {"camera map", &camera, 1, 1, 5, 0, 1, 0, false, false},
      {"material map", &material, 1, 1, 5, 0, 1, 0, false, true},
  };
  for (const Case& c : cases) {
    MapRecord* m = MapRecordCreate(c.owner, c.role, c.projection, c.mapType, 3, nullptr);
    m->alignment = c.alignment;
    m->cropRect = FWRect(10, 0, 74, 40);
    TextureDialog_OpenForMap(m);
    EXPECT_EQ(Page(94), c.sizePage) << c.what;
    EXPECT_EQ(Page(100), c.colourPage) << c.what;
    if (c.sizePage == 3) {
      EXPECT_EQ(Shown(24), c.field24) << c.what;
    }
    EXPECT_EQ(Shown(92), c.reference) << c.what << ": the reference popup is for group and material maps";
    if (c.role == 2) {
      EXPECT_EQ(Field(29), "64") << "the crop width";
    }
    if (c.projection == 1000) {
      for (std::int32_t id : {73, 52, 46, 47}) EXPECT_FALSE(Active(id)) << c.what << " " << id;
      EXPECT_FALSE(Shown(46));
    } else {
      EXPECT_TRUE(Active(73)) << c.what;
    }
    TextureDialog_Hide();
    MapRecordFree(m);
  }
}

TEST_F(TextureDialogTest, FrameMapsGetTheTwoAlphaModesOnceAndOtherMapsLoseThem) {
  TextureDialog_OpenForMap(map);
  const std::int32_t base = PopupOf(55)->GetItemCount();
  MapRecord* frame = MapRecordCreate(&group, 1, 1, 21, 3, nullptr);
  TextureDialog_OpenForMap(frame);
  TextureDialog_Refresh();
  for (std::int32_t id : {55, 59, 61, 64, 66, 70}) {
    ASSERT_EQ(PopupOf(id)->GetItemCount(), base + 3) << id;
    FWUserOp* last = PopupOf(id)->GetMenu()->GetItem(base + 2);
    const FWString& text = last->Text();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.Data()), text.Length()), "Alpha Layer");
  }
  TextureDialog_OpenForMap(map);
  for (std::int32_t id : {55, 59, 61, 64, 66, 70}) EXPECT_EQ(PopupOf(id)->GetItemCount(), base) << id;
  MapRecordFree(frame);
}

TEST_F(TextureDialogTest, ClosingHidesAndForgetsTheMapAndAHiddenDialogIsNotRefreshed) {
  EXPECT_TRUE(TextureDialog_IsCurrentElement(nullptr)) << "no map: only no element is current";
  EXPECT_FALSE(TextureDialog_IsCurrentElement(&group));
  TextureDialog_OpenForMap(map);
  EXPECT_FALSE(TextureDialog_IsCurrentElement(nullptr));
  EXPECT_FALSE(D().CanClose()) << "closing only hides";
  EXPECT_FALSE(D().IsVisible());
  EXPECT_EQ(TextureDialog_CurrentMap(), nullptr);
  ASSERT_NE(TextureDialog(), nullptr);

  TextureDialog_OpenForMap(map);
  TextureDialog_Hide();
  TextureDialog_SelectMap(map);  // current again, still hidden
  map->offset[0] = 9;
  TextureDialog_Refresh();
  EXPECT_EQ(Number(5), 1) << "a hidden dialog is not refilled";
}

TEST_F(TextureDialogTest, SelectingAnElementTakesItsMapOfTheSameTypeElseTheFirstImageMap) {
  GroupElement other;
  Element_InitFull(&other, kKindGroup);
  MapRecord* noImage = MapRecordCreate(&other, 3, 1, 7, 3, nullptr);
  TextureDialog_OpenForMap(map);
  Element_SetTextureMaps(&other, noImage);
  TextureDialog_SelectMap(&other);
  EXPECT_EQ(TextureDialog_CurrentMap(), map) << "nothing fits: the map stays";
  MapRecord* image = MapRecordCreate(&other, 1, 1, 8, 3, nullptr);
  MapRecord* typed = MapRecordCreate(&other, 1, 1, 5, 3, nullptr);
  noImage->next = image, image->next = typed;
  TextureDialog_SelectMap(&other);
  EXPECT_EQ(TextureDialog_CurrentMap(), typed) << "the map of the same type comes first";
  image->next = nullptr;
  TextureDialog_SelectMap(&other);
  EXPECT_EQ(TextureDialog_CurrentMap(), image) << "else the first map that carries an image";
  image->next = typed;
  Element_SetTextureMaps(&other, nullptr);
  MapRecordListFree(noImage);
  ChannelList_FreeAll(Element_GetChannels(&other));
  Element_SetChannels(&other, nullptr);
}

TEST_F(TextureDialogTest, SizeFieldsFollowTheLockAndEachEditIsOneUndoStep) {
  TextureDialog_OpenForMap(map);
  map->mapFlags |= 1u << 14;
  Type(13, "2");
  EXPECT_EQ(map->params.doubles[0], 2);
  EXPECT_EQ(map->params.doubles[1], 2) << "the lock carries size 1 to size 2";
  EXPECT_EQ(map->params.doubles[2], 0.123456);
  EXPECT_EQ(Undo_Depth(), 1);
  Type(15, "4");
  EXPECT_EQ(map->params.doubles[2], 4);
  EXPECT_EQ(map->params.doubles[0], 2) << "field 15 changes size 3 only";
  Undo_PerformStep();
  EXPECT_EQ(map->params.doubles[2], 0.123456);
  Undo_PerformStep();
  EXPECT_EQ(map->params.doubles[0], 2.5);
  EXPECT_EQ(map->params.doubles[1], 1.25);
}

TEST_F(TextureDialogTest, FieldsWithoutARangeAlwaysMakeAStepRangedOnesOnlyForANewValue) {
  TextureDialog_OpenForMap(map);
  struct Case {
    const char* what;
    std::int32_t field;
    const char* text;
    std::int32_t steps;
  } cases[] = {
      {"the same rotation", 4, "30", 1},
      {"the same crop", 36, "256", 0},
      {"the same mip count", 47, "5", 0},
      {"no finite number", 5, "1e999", 0},
  };
  for (const Case& c : cases) {
    const std::int32_t depth = Undo_Depth();
    Type(c.field, c.text);
    EXPECT_EQ(Undo_Depth() - depth, c.steps) << c.what;
  }
  EXPECT_EQ(map->rotation[2], 30);
  EXPECT_EQ(map->offset[0], 1);
  EXPECT_EQ(Number(5), 1) << "refused text gives way to the value";
}

TEST_F(TextureDialogTest, ACropOutsideTheImageGoesThroughTheRangeAlert) {
  TextureDialog_OpenForMap(map);
  Keys({FWKey::kEscape});  // the range alert refused
  Type(36, "900");
  EXPECT_EQ(map->cropRect.right, 256);
  EXPECT_EQ(Undo_Depth(), 0);
  // A value inside the image typed into the alert instead.
  ws->SetFocus(0);
  for (int i = 0; i < 3; ++i) ws->InjectKeyDown(FWKey::kBack), ws->InjectKeyUp(FWKey::kBack);
  ws->InjectText("200");
  Keys({FWKey::kReturn});
  Type(36, "900");
  EXPECT_EQ(map->cropRect.right, 200);
  EXPECT_EQ(Number(36), 200);
  EXPECT_EQ(Undo_Depth(), 1);
  Undo_PerformStep();
  EXPECT_EQ(map->cropRect.right, 256);
}

TEST_F(TextureDialogTest, TheDisplacementOffsetTakesTypedValuesOnlyWhenAnimated) {
  TextureDialog_OpenForMap(map);
  Type(80, "3");
  EXPECT_EQ(map->displaceOffset, 0);
  EXPECT_EQ(Number(80), 0) << "the field shows the value again";
  EXPECT_EQ(Undo_Depth(), 0);

  // Undo of the fields that have no channel: new codes of the undo store.
  Type(79, "0.5");
  Type(81, "0.25");
  EXPECT_EQ(map->displaceScale, 0.5);
  EXPECT_EQ(map->colorScale, 0.25);
  Undo_PerformStep();
  Undo_PerformStep();
  EXPECT_EQ(map->displaceScale, 0);
  EXPECT_EQ(map->colorScale, 0.5);
}

TEST_F(TextureDialogTest, AnAnimatedValueIsKeyedThroughItsChannelAndItsFieldIsLeftAlone) {
  AnimateSizes();
  TextureDialog_OpenForMap(map);
  const std::int32_t id = map->projectionChannels[0];
  ASSERT_EQ(KeysOn(id), 2);
  map->params.doubles[0] = 99;  // what the record holds besides the channel
  Type(13, "3");
  EXPECT_EQ(map->params.doubles[0], 99) << "the field is the channel's";
  double now = 0;
  ASSERT_TRUE(MapChannelScalar(*map, id, MapTime(), &now));
  EXPECT_EQ(now, 3);
  Undo_PerformStep();
  ASSERT_TRUE(MapChannelScalar(*map, id, MapTime(0.0), &now));
  EXPECT_EQ(now, 2.5);
}

TEST_F(TextureDialogTest, AProjectionChangeIsOneStepAndAFailedOneLeavesTheMapAsItWas) {
  AnimateSizes();
  TextureDialog_OpenForMap(map);
  const std::int32_t sizeId = map->projectionChannels[0];
  Choose(9, 2);  // sphere
  EXPECT_EQ(map->projection, 3);
  EXPECT_EQ(Page(94), 3);
  EXPECT_NE(map->projectionChannels[3], 0) << "the sphere's four channels came";
  EXPECT_EQ(Undo_Depth(), 1);
  Undo_PerformStep();
  EXPECT_EQ(map->projection, 1);
  EXPECT_EQ(map->projectionChannels[0], sizeId);
  EXPECT_EQ(KeysOn(sizeId), 2) << "undo brings the flat sizes back with their keys";
  EXPECT_EQ(map->projectionChannels[3], 0);

  FailingBuilder failing;
  MapChannelBuilders::Install(&failing);
  TextureDialog_Refresh();
  Choose(9, 1);  // cylinder: its channels cannot be made
  MapChannelBuilders::Install(nullptr);
  EXPECT_EQ(map->projection, 1);
  EXPECT_EQ(map->projectionChannels[0], sizeId);
  EXPECT_EQ(KeysOn(sizeId), 2);
  EXPECT_EQ(user.alerts.size(), 1u);
  EXPECT_EQ(FWGetPopupValue(&D(), 9), 0) << "the popup shows the map's projection again";
}

TEST_F(TextureDialogTest, DecliningTheKeysQuestionOfAnAlignmentLeavesTheMapAsItWas) {
  AnimateSizes();
  TextureDialog_OpenForMap(map);
  const Kept before(*map);
  user.answer = kAnswerSecond;  // leave the map as it is
  Choose(126, 3);
  EXPECT_EQ(user.asked, 1);
  EXPECT_TRUE(Kept(*map) == before);
  EXPECT_EQ(map->alignTarget, 0);
  EXPECT_EQ(FWGetRadioButtonSetValue(&D(), 126), 0);

  user.answer = kAnswerFirst;
  Choose(126, 3);
  EXPECT_EQ(map->alignTarget, 3);
}

TEST_F(TextureDialogTest, ARotatedFlatMapKeepsItsAlignment) {
  MapRecord* frame = MapRecordCreate(&group, 1, 1, 21, 3, nullptr);
  frame->alignTarget = 2;
  TextureDialog_OpenForMap(frame);
  Choose(126, 5);
  EXPECT_EQ(frame->alignTarget, 2);
  EXPECT_EQ(FWGetRadioButtonSetValue(&D(), 126), 2) << "the radio set snaps back";
  EXPECT_FALSE(Active(2)) << "a rotated flat map's rotation is not edited";
  MapRecordFree(frame);
}

TEST_F(TextureDialogTest, ANewImageThatMissesTheCropResetsTheCropToTheWholeImage) {
  TextureDialog_OpenForMap(map);
  map->cropRect = FWRect(200, 100, 250, 120);
  const VideoImage::Vid_FileLocator small = Image("small.png", 64, 32, true);
  chooser.file = &small;
  Choose(127, 0);
  EXPECT_TRUE(map->imageFile == small);
  EXPECT_EQ(map->imageRect, FWRect(0, 0, 64, 32));
  EXPECT_EQ(map->cropRect, FWRect(0, 0, 64, 32));
  EXPECT_EQ(D().ImageInfo().alphaDepth, 8);
  EXPECT_TRUE(Shown(72)) << "an image with alpha offers the channel use";
  Undo_PerformStep();
  EXPECT_TRUE(map->imageFile == plain);
  EXPECT_EQ(map->cropRect, FWRect(200, 100, 250, 120));
}

}  // namespace

namespace {

// Its box starts unticked: confirming the warning alone does not silence it.
TEST_F(TextureDialogTest, TheReferenceWarningConfirmedWithItsBoxUntickedStaysOn) {
  ASSERT_TRUE(TextureDialog_ShowsReferenceWarning()) << "set when the program starts";
  map->mapFlags |= 1u << 9;  // the reference geometry
  TextureDialog_OpenForMap(map);
  ASSERT_TRUE(Shown(92));
  EXPECT_EQ(FWGetPopupValue(&D(), 92), 1);
  Keys({FWKey::kReturn});
  Choose(92, 0);
  EXPECT_EQ(map->mapFlags >> 9 & 1u, 0u);
  EXPECT_EQ(FWGetPopupValue(&D(), 92), 1) << "a group without a second source shows the reference item";
  EXPECT_EQ(Undo_Depth(), 1);
  EXPECT_TRUE(TextureDialog_ShowsReferenceWarning());
}

}  // namespace

namespace {

// The HDR options as a user leaves them: a new low level on OK, or the
// block put back on Cancel.
class HdrOptions : public GIDialogOpenerServices {
 public:
  bool RunGIGlossyDialog(Element*) override { return false; }
  bool RunHDRIDialog(MapRecord* map, HDRIDialogOwner*) override {
    ++runs;
    shownLow = map->hdr.low.value;
    map->hdr.high.value = 99;  // edited, then cancelled or confirmed
    if (!confirm) return false;
    map->hdr.low.value = 5;
    return true;
  }
  bool confirm = true;
  int runs = 0;
  float shownLow = 0;
};

TEST_F(TextureDialogTest, TheSequenceIsEditedWithinTheImagesFramesInOneStepEach) {
  map->imageFile = VideoImage::Vid_FileLocator();  // no file: the count kept in the map limits
  map->frameCountOverride = 10;
  map->sequence.words[0] = 1;
  map->sequence.rate = 0;
  TextureDialog_OpenForMap(map);
  struct Case {
    const char* what;
    std::int32_t field;
    const char* text;
    std::int32_t first, limit;
    double rate;
    std::int32_t steps;
  } cases[] = {
      {"a first frame inside", 41, "4", 4, 0, 0, 1},
      {"the same first frame", 41, "4", 4, 0, 0, 0},
      {"a limit at the last frame", 42, "10", 4, 10, 0, 1},
      {"a rate", 43, "2.5", 4, 10, 2.5, 1},
      {"a negative rate is 0", 43, "-3", 4, 10, 0, 1},
  };
  for (const Case& c : cases) {
    const std::int32_t depth = Undo_Depth();
    Type(c.field, c.text);
    EXPECT_EQ(map->sequence.words[0], c.first) << c.what;
    EXPECT_EQ(map->sequence.words[1], c.limit) << c.what;
    EXPECT_EQ(map->sequence.rate, c.rate) << c.what;
    EXPECT_EQ(Undo_Depth() - depth, c.steps) << c.what;
  }
  Keys({FWKey::kEscape});  // the range alert refused
  Type(41, "11");
  EXPECT_EQ(map->sequence.words[0], 4) << "past the last frame";
  Choose(40, 2);
  EXPECT_EQ(map->sequence.last, 2) << "the loop mode";
  for (int i = 0; i < 6; ++i) Undo_PerformStep();
  EXPECT_EQ(map->sequence.words[0], 1);
  EXPECT_EQ(map->sequence.words[1], 0);
  EXPECT_EQ(map->sequence.rate, 0);
  EXPECT_EQ(map->sequence.last, 0);
}

TEST_F(TextureDialogTest, TheRenderedImagesSwitchesAreStepsAndTheFirstEnablesItsFields) {
  map->projection = 6;
  TextureDialog_OpenForMap(map);
  EXPECT_FALSE(Active(84));
  FWSetCheckBoxValue(&D(), 85, true, nullptr);
  Choose(85, 0);
  EXPECT_EQ(map->params.truths[0], 1);
  EXPECT_TRUE(Active(84)) << "the pixel size counts once the image is rendered";
  EXPECT_TRUE(Active(86));
  FWSetCheckBoxValue(&D(), 86, true, nullptr);
  Choose(86, 0);
  EXPECT_EQ(map->params.truths[1], 1);
  EXPECT_EQ(Undo_Depth(), 2);
  Undo_PerformStep();
  Undo_PerformStep();
  EXPECT_EQ(map->params.truths[0], 0);
  EXPECT_EQ(map->params.truths[1], 0);
}

TEST_F(TextureDialogTest, ThreePositionChannelsMergeIntoOneKeepingEveryKey) {
  CustomChannels_BeginAtEnd(&group, 100, 1, 0, 0, 1000);
  const double zero = 0;
  std::int32_t ids[3];
  for (int i = 0; i < 3; ++i)
    ids[i] = Channel_AddCustom(CustomReal, nullptr, "axis", CurveLinear, false, true, &zero, 0, 0);
  CustomChannels_End();
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(ids[i], 0);
    map->placementChannels[MapChannels::kOffsetX + i] = ids[i];
  }
  auto key = [&](int axis, double t, double v) {
    Channel_InsertKey(Channel_FindById(Element_GetChannels(&group), ids[axis]), t, ValueTypeDouble, &v);
  };
  key(0, 0, 1), key(0, 1, 3);
  key(2, 2, 7);
  key(1, 0, 2);
  TextureDialog_OpenForMap(map);
  ASSERT_EQ(FWGetPopupValue(&D(), 8), 1) << "three channels are shown so";
  Choose(8, 0);
  const std::int32_t merged = map->placementChannels[MapChannels::kOffset];
  ASSERT_NE(merged, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(map->placementChannels[MapChannels::kOffsetX + i], 0);
    EXPECT_EQ(Channel_FindById(Element_GetChannels(&group), ids[i]), nullptr) << "axis " << i << " is gone";
  }
  EXPECT_EQ(KeysOn(merged), 3) << "a key at each time any axis had one";
  double at[3];
  ASSERT_TRUE(MapChannelVector(*map, merged, MapTime(1.0), at));
  EXPECT_DOUBLE_EQ(at[0], 3);
  EXPECT_DOUBLE_EQ(at[1], 2);
  EXPECT_DOUBLE_EQ(at[2], 3.5) << "z halfway to its key at 2";
  ASSERT_TRUE(MapChannelVector(*map, merged, MapTime(2.0), at));
  EXPECT_DOUBLE_EQ(at[2], 7);
  EXPECT_EQ(FWGetPopupValue(&D(), 8), 0);
}

TEST_F(TextureDialogTest, ConfirmedHdrOptionsAreOneStepThatUndoesToTheBlockBefore) {
  HdrOptions options;
  GIDialogOpeners::Install(&options);
  TextureDialog_OpenForMap(map);
  const float low = map->hdr.low.value;
  options.confirm = false;
  Choose(132, 0);
  EXPECT_EQ(Undo_Depth(), 0) << "cancelled";
  options.confirm = true;
  Choose(132, 0);
  EXPECT_EQ(options.runs, 2);
  EXPECT_EQ(map->hdr.low.value, 5);
  EXPECT_EQ(Undo_Depth(), 1);
  Undo_PerformStep();
  EXPECT_EQ(map->hdr.low.value, low) << "undo gives the block as it was before the dialog";
  GIDialogOpeners::Install(nullptr);
}

// An animated range value reaches the HDR settings as it is now; showing
// the map and a cancelled dialog leave the block as it was.
TEST_F(TextureDialogTest, TheHdrSettingsShowTheAnimatedRangeAsItIsNow) {
  HdrOptions options;
  GIDialogOpeners::Install(&options);
  ASSERT_TRUE(MapRecordCreateChannels(*map, false));
  ASSERT_NE(map->hdr.low.channel, 0);
  map->hdr.low.value = 0.5f;
  const double keyed = 7;
  Channel_StoreCurrent(Channel_FindById(Element_GetChannels(&group), map->hdr.low.channel), ValueTypeDouble, &keyed);
  auto values = [&] {
    const MapHDRSettings& h = map->hdr;
    return std::vector<float>{h.low.value, h.high.value, float(h.tone.enabled), h.tone.values[0],
                              h.tone.values[1], h.tone.values[2]};
  };
  const std::vector<float> before = values();
  TextureDialog_OpenForMap(map);
  EXPECT_EQ(values(), before) << "showing changes nothing";
  options.confirm = false;
  Choose(132, 0);
  EXPECT_EQ(options.shownLow, 7) << "the keyed value, not the field";
  EXPECT_EQ(values(), before) << "cancelled";
  EXPECT_EQ(Undo_Depth(), 0);
  GIDialogOpeners::Install(nullptr);
}

// A user's click on the warning's box silences it until the program quits.
TEST_F(TextureDialogTest, TickingTheReferenceWarningsBoxSilencesIt) {
  map->mapFlags |= 1u << 9;
  TextureDialog_OpenForMap(map);
  LaterActions later;
  bool clicked = false;
  later.At(10, [&] {
    FWWindow* alert = FWGetFrontWindow();
    FWView* box = alert ? alert->ViewMngr().FindViewById(2) : nullptr;
    if (!box || alert == &D()) return;
    const FWRect f = box->GetFrame();
    const FWPoint origin = box->GetContentOrigin();
    const FWPixelPoint where{(f.left + f.right) / 2 + origin.h + alert->GetOriginH(),
                             (f.top + f.bottom) / 2 + origin.v + alert->GetOriginV()};
    ws->InjectButtonDown(alert->GetNativeWindow(), where);
    ws->InjectButtonUp(alert->GetNativeWindow(), where);
    clicked = true;
  });
  later.At(30, [&] { Keys({FWKey::kReturn}); });
  later.At(60000, [&] { Keys({FWKey::kEscape}); });  // a warning left open ends
  Choose(92, 0);
  EXPECT_TRUE(clicked);
  EXPECT_FALSE(TextureDialog_ShowsReferenceWarning());
  map->mapFlags |= 1u << 9;
  TextureDialog_Refresh();
  Keys({FWKey::kReturn});  // would confirm a warning shown again
  Choose(92, 0);
  EXPECT_FALSE(TextureDialog_ShowsReferenceWarning());
  EXPECT_EQ(map->mapFlags >> 9 & 1u, 0u);
}

}  // namespace

namespace {

class HeldKeys : public ModifierKeyServices {
 public:
  std::uint32_t GetModifierKeyState() override { return held; }
  std::uint32_t held = 0;
};

class MapSettingOne : public MapOwnerServices {
 public:
  MapOwnerSettings Group_GetMapSettings(const Element*) override {
    MapOwnerSettings s;
    s.mapSetting = 1;
    return s;
  }
};

std::string Text(const FWString& s) { return std::string(reinterpret_cast<const char*>(s.Data()), s.Length()); }

TEST_F(TextureDialogTest, TheToolBarsCellsAndTipsFollowTheMapsRole) {
  HeldKeys keys;
  ModifierKeys::Install(&keys);
  TextureDialog_OpenForMap(map);
  const FWRect bar = D().ViewMngr().FindViewById(104)->GetFrame();
  auto at = [&](int h) { return FWPoint(std::int16_t((bar.top + bar.bottom) / 2), std::int16_t(bar.left + h)); };
  struct Case {
    int h;
    std::int32_t tool;
    const char* tip;
  } cases[] = {
      {16, 1, "Drag the map's handles"},
      {48, 3, "Select faces; with Alt, choose the background colour"},
      {80, 10, "Fit the map to the selected faces; with Alt, choose how"},
      {112, 2, "Place the map on a face"},
      {144, 11, "Show another map of the owner; with Alt, the owner's dialog"},
      {32, 0, nullptr},  // on the line between two cells
      {170, 0, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(D().ToolAt(at(c.h)), c.tool) << c.h;
    FWDynamicString tip;
    EXPECT_EQ(D().GetToolTip(at(c.h), tip), c.tip != nullptr) << c.h;
    if (c.tip) {
      EXPECT_EQ(Text(tip), c.tip);
    }
  }
  keys.held = 1;  // Alt
  FWDynamicString tip;
  ASSERT_TRUE(D().GetToolTip(at(144), tip));
  EXPECT_EQ(Text(tip), "Open the owner's dialog");
  ASSERT_TRUE(D().GetToolTip(D().ViewMngr().FindViewById(1105)->GetFrame().Center(), tip));
  EXPECT_EQ(Text(tip), "Choose the view");

  MapRecord* strength = MapRecordCreate(&group, 4, 1, 5, 3, nullptr);
  TextureDialog_OpenForMap(strength);
  EXPECT_EQ(D().ToolAt(at(112)), 2);
  EXPECT_EQ(D().ToolAt(at(144)), 0) << "a role-4 map has no map menu";
  EXPECT_FALSE(D().GetToolTip(at(144), tip));
  MapRecordFree(strength);
  ModifierKeys::Install(nullptr);
}

TEST_F(TextureDialogTest, ToolsAreChosenAndEverySelectionStartsWithTheFirst) {
  TextureDialog_OpenForMap(map);
  D().ToolBarClick(2, 0);
  EXPECT_EQ(D().ToolMode(), 2);
  ws->InjectButtonUp(D().GetNativeWindow(), {1200, 790});  // the map menu left without a choice
  D().ToolBarClick(11, 0);
  EXPECT_EQ(D().ToolMode(), 11);
  TextureDialog_SelectMap(map);
  EXPECT_EQ(D().ToolMode(), 1);
}

// R and T in a 3-D view hand the tools palette back the tool before the
// current one or none; in an image view, or with Control, the keys are not
// the dialog's.
TEST_F(TextureDialogTest, RAndTGiveTheToolsPaletteItsToolBackInA3DView) {
  TextureDialog_OpenForMap(map);
  struct Case {
    std::int32_t viewKind;
    char key;
    std::uint16_t modifiers;
    std::int16_t current, previous;
    bool handled;
    std::int16_t after;
  } cases[] = {
      {1, 'r', 0, kToolPalette110, kToolNone, true, kToolNone},
      {7, 'R', 0, kToolPalette150, kToolPalette110, true, kToolPalette110},
      {1, 't', 0, kToolPalette110, kToolPalette150, true, kToolNone},
      {5, 'T', 0, kToolPalette150, kToolNone, true, kToolNone},
      {9, 'r', 0, kToolPalette110, kToolNone, false, kToolPalette110},
      {1, 'r', kControlModifier, kToolPalette110, kToolNone, false, kToolPalette110},
  };
  for (const Case& c : cases) {
    if (c.viewKind == 9) D().SetPreviewKind(9);
    else D().ChooseViewKind(c.viewKind);
    ToolState& tool = App_ToolState();
    tool.current = c.current, tool.previous = c.previous, tool.oneShot = 1;
    FWEvent key(kKeyDownEvent, &D(), 0);
    key.message = std::uint32_t(c.key);
    key.modifiers = c.modifiers;
    EXPECT_EQ(D().DoWindowKey(&key), c.handled) << c.key << " in view " << c.viewKind;
    EXPECT_EQ(tool.current, c.after) << c.key << " in view " << c.viewKind;
    EXPECT_EQ(tool.oneShot, c.handled ? 0 : 1) << c.key << ": the one-shot flag goes with the key";
  }
  App_ResetToolState();
}

class PickerDouble : public ColorPickerServices {
 public:
  bool FWRunColorPicker(FWPickerColor& color, const FWString* prompt, bool) override {
    shown = color;
    if (prompt) this->prompt.assign(reinterpret_cast<const char*>(prompt->Data()), prompt->Length());
    if (!accept) return false;
    color = chosen;
    return true;
  }
  bool accept = false;
  FWPickerColor chosen{0, 0, 1, 1};  // red
  FWPickerColor shown;
  std::string prompt;
};

// Tool 3 with Alt picks the preview's background, which the next picture is
// cleared with; a cancelled pick changes nothing, and without Alt the tool
// is face selection.
TEST_F(TextureDialogTest, AltWithTheFaceToolPicksThePreviewsBackground) {
  PickerDouble picker;
  ColorPicker::Install(&picker);
  TextureDialog_OpenForMap(map);
  D().ChooseViewKind(1);
  DialogDrawEngine3D* preview = D().PreviewEngine();
  ASSERT_NE(preview, nullptr);
  D().ToolBarClick(3, 1);
  EXPECT_EQ(picker.prompt, "Background colour of the preview:");
  EXPECT_FALSE(preview->customBackground) << "cancelled";
  EXPECT_EQ(D().ToolMode(), 1);
  picker.accept = true;
  D().ToolBarClick(3, 1);
  ASSERT_TRUE(preview->customBackground);
  EXPECT_EQ(std::vector<int>(preview->background, preview->background + 4), (std::vector<int>{255, 255, 0, 0}));
  EXPECT_EQ(D().ToolMode(), 1) << "the tool stays";
  picker.chosen = FWPickerColor{1, 0, 0, 1};  // asked again: the chosen colour is offered
  D().ToolBarClick(3, 1);
  EXPECT_EQ(picker.shown.red, 1.0f);
  EXPECT_EQ(picker.shown.blue, 0.0f);
  auto* zbuffer = dynamic_cast<Engine3D::TriD_ZDepth*>(preview->GetEngine());
  ASSERT_NE(zbuffer, nullptr);
  preview->RestartDrawing();
  preview->interactionMode = 0;
  preview->Draw(map->mapFlags);
  preview->EndScene();
  ImageBuffer* frame = zbuffer->GetFrameImage();
  ASSERT_TRUE(frame && frame->GetPixels());
  EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(frame->Row(0))[0] & 0xFFFFFFu, 0x0000FFu) << "cleared blue";
  D().ToolBarClick(3, 0);
  EXPECT_EQ(D().ToolMode(), 3);
  ColorPicker::Install(nullptr);
}

// A camera's frame map drawn in a shaded style shows the frame's edges in
// the overlay colour; in the plainer styles, or for a group's map, not.
TEST_F(TextureDialogTest, ACamerasFrameMapShowsTheFramesEdgesWhenShaded) {
  CameraWithFrameMap camera;
  MapRecord* frame = camera.map;
  auto overlayPixels = [&](MapRecord* m, std::int32_t style) {
    TextureDialog_OpenForMap(m);
    DialogDrawEngine3D* preview = D().PreviewEngine();
    auto* zbuffer = preview ? dynamic_cast<Engine3D::TriD_ZDepth*>(preview->GetEngine()) : nullptr;
    if (!zbuffer) return -1;
    preview->viewKind = 5;
    preview->viewsNeedResetting = true;
    preview->FrameViews(kPreviewModelMask);
    preview->drawStyle = style;
    preview->RestartDrawing();
    preview->interactionMode = 0;
    preview->Draw(m->mapFlags);
    preview->EndScene();
    ImageBuffer* image = zbuffer->GetFrameImage();
    if (!image || !image->GetPixels()) return -1;
    int n = 0;
    for (int y = 0; y < image->GetRect().Height(); ++y)
      for (int x = 0; x < image->GetRect().Width(); ++x)
        n += (reinterpret_cast<const std::uint32_t*>(image->Row(y))[x] & 0xFFFFFFu) == 0x00FF00u;
    return n;
  };
  const int shaded = overlayPixels(frame, 7);
  EXPECT_GT(shaded, 100) << "the frame's four edges";
  EXPECT_EQ(overlayPixels(frame, 5), 0);
  EXPECT_EQ(overlayPixels(map, 7), 0) << "a group's map";
  TextureDialog_OpenForMap(frame);
  EXPECT_NEAR(D().PreviewEngine()->GetHandleScale(&camera.camera, frame->mapFlags), std::hypot(16.0 / 9, 1) / 20, 1e-6)
      << "the normals of a frame map are a tenth of the 16:9 frame's radius";
  TextureDialog_OpenForMap(map);
}

// A 64 x 64 checker of 8-pixel squares, black and white.
void WriteChecker(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png.height = 64;
  png.format = PNG_FORMAT_RGB;
  std::string pixels(std::size_t(PNG_IMAGE_SIZE(png)), '\0');
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if ((x / 8 + y / 8) % 2) std::fill_n(pixels.begin() + (y * 64 + x) * 3, 3, '\xff');
  ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr)) << path;
}

// The preview as the dialog draws it through the z-buffer engine: the
// group's cube with the checker projected flat on it and the map's gizmo
// over it, against a picture kept with the tests.
TEST_F(TextureDialogTest, TheCheckerMapsPreviewMatchesItsPicture) {
  GroupDisplayMesh mesh;
  preview_test::MakeCube(&group, &mesh);
  const std::string checker = temp + "/checker.png";
  WriteChecker(checker);
  Atlas::FS_Locator png(checker.c_str());
  png.SetKind(Atlas::MakeFourCC("PNGf"));
  map->imageFile = VideoImage::Vid_FileLocator(png, false);
  map->imageRect = map->cropRect = FWRect(0, 0, 64, 64);
  map->params.doubles[0] = map->params.doubles[1] = map->params.doubles[2] = 1.0 / 64;
  map->offset[0] = map->offset[1] = map->offset[2] = 0;
  map->rotation[2] = 0;
  map->opacity = 1;
  map->mapFlags |= kPreviewModelMask;  // projected on the model's own mesh
  TextureDialog_OpenForMap(map);
  ReadPreview();
  DialogDrawEngine3D* preview = D().PreviewEngine();
  ASSERT_NE(preview, nullptr);
  auto* zbuffer = dynamic_cast<Engine3D::TriD_ZDepth*>(preview->GetEngine());
  ASSERT_NE(zbuffer, nullptr);
  D().ChooseViewKind(7);
  preview->angles[0] = 25, preview->angles[1] = 35;
  preview->drawStyle = 8;
  D().UpdatePreviewView();
  preview->viewsNeedResetting = true;
  preview->FrameViews(kPreviewModelMask);
  ASSERT_NE(preview->GetTexel(), nullptr) << "the checker is the preview's texture";
  preview->RestartDrawing();
  preview->interactionMode = 0;
  // As the window draws its views: the frame goes onto the window.
  D().ViewMngr().FindViewById(106)->Draw(nullptr);
  ImageBuffer* image = zbuffer->GetFrameImage();
  ASSERT_TRUE(image && image->GetPixels());
  const int w = image->GetRect().Width(), h = image->GetRect().Height();
  const FWSurface surface = ws->GetSurface(D().GetNativeWindow());
  ASSERT_NE(surface.pixels, nullptr);
  const FWRect port = preview->GetPort()->GetBounds();
  int shown = 0, looked = 0;
  for (int y = 0; y < h; y += 7)
    for (int x = 0; x < w; x += 7) {
      const int sx = port.left + x + D().GetOriginH(), sy = port.top + y + D().GetOriginV();
      if (sx < 0 || sy < 0 || sx >= surface.width || sy >= surface.height) continue;
      ++looked;
      const std::uint32_t on = *reinterpret_cast<const std::uint32_t*>(surface.pixels + sy * surface.rowBytes + sx * 4);
      shown += (on & 0xFFFFFFu) == (reinterpret_cast<const std::uint32_t*>(image->Row(y))[x] & 0xFFFFFFu);
    }
  EXPECT_GT(looked, 500);
  EXPECT_GT(shown, looked * 9 / 10) << "the window shows the preview's frame";
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels.push_back(reinterpret_cast<const std::uint32_t*>(image->Row(y))[x]);
  EXPECT_TRUE(MostlyMatchesGolden("texture_dialog_checker_preview", pixels, w, h, 6, 0.99));
  group.mesh = nullptr;
}

TEST_F(TextureDialogTest, AThumbnailAskedTwiceGoesBackToTheLast3DView) {
  TextureDialog_OpenForMap(map);
  D().ChooseViewKind(3);
  ASSERT_EQ(D().PreviewViewKind(), 3);
  EXPECT_TRUE(D().SetPreviewKind(9));
  EXPECT_EQ(D().PreviewViewKind(), 9);
  EXPECT_TRUE(D().SetPreviewKind(10)) << "from one image to the other";
  EXPECT_TRUE(D().SetPreviewKind(10));
  EXPECT_EQ(D().PreviewViewKind(), 3) << "the 3-D view left for the images";
}

// The projection button's menu names each view as the view windows name
// the view that looks the same way: its "Top" looks down on the ground.
TEST_F(TextureDialogTest, TheViewMenuNamesEachViewAsTheViewWindowsDo) {
  TextureDialog_OpenForMap(map);
  const ViewSet windows(false);
  auto lower = [](const FWString& s) {
    std::string t = s.CString();
    for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  for (std::int32_t kind = 1; kind <= 6; ++kind) {
    D().ChooseViewKind(kind);
    ASSERT_EQ(D().PreviewViewKind(), kind);
    const std::int32_t looks = D().PreviewEngine()->GetViewRecord()->kind;
    std::int32_t window = 0;
    for (std::int32_t n = 1; n <= 6; ++n)
      if (const_cast<ViewSet&>(windows).Record(n).kind == looks) window = n;
    ASSERT_NE(window, 0) << "no view window looks along record kind " << looks;
    FWStr<255> item, name;
    ASSERT_TRUE(FWGetMenuResourceText(kPreviewProjectionMenu, kind, item));
    GetIndStringToFWString(name, 25104, window);
    EXPECT_EQ(lower(item), lower(name)) << "view kind " << kind;
  }
}

TEST_F(TextureDialogTest, ARotatedFlatMapIsSeenFromTheFrontOrAsItsImage) {
  MapRecord* frame = MapRecordCreate(&group, 1, 1, 21, 3, nullptr);
  TextureDialog_OpenForMap(map);
  D().ChooseViewKind(7);
  TextureDialog_OpenForMap(frame);
  EXPECT_EQ(D().PreviewViewKind(), 5) << "showing it turns the view to the front";
  struct Case {
    std::int32_t chosen, shown;
  } cases[] = {{1, 5}, {7, 5}, {9, 9}, {10, 10}, {5, 5}};
  for (const Case& c : cases) {
    D().ChooseViewKind(c.chosen);
    EXPECT_EQ(D().PreviewViewKind(), c.shown) << c.chosen;
  }
  TextureDialog_OpenForMap(map);
  D().ChooseViewKind(1);
  EXPECT_EQ(D().PreviewViewKind(), 1) << "other maps take any view";
  MapRecordFree(frame);
}

TEST_F(TextureDialogTest, ThePreviewTextureIsCutByTheCropAndNeverOutsideTheImage) {
  TextureDialog_OpenForMap(map);
  ReadPreview();
  ASSERT_TRUE(D().BuildPreviewTexture(*map));
  Engine3D::TriD_Texture* texture = D().PreviewTexel()->GetTexture();
  ASSERT_TRUE(texture->HasImage());
  EXPECT_EQ(texture->GetImageBounds(), FWRect(0, 0, 256, 128)) << "a crop of the whole image takes it whole";
  map->cropRect = FWRect(64, 32, 192, 96);
  ASSERT_TRUE(D().BuildPreviewTexture(*map));
  EXPECT_EQ(texture->GetImageBounds(), FWRect(0, 0, 128, 64));
  struct Case {
    const char* what;
    FWRect image, crop;
  } refused[] = {
      {"an empty image", FWRect(0, 0, 0, 0), FWRect(0, 0, 10, 10)},
      {"a crop beside the image", FWRect(0, 0, 256, 128), FWRect(300, 0, 400, 128)},
      {"a crop above the image", FWRect(0, 0, 256, 128), FWRect(0, -90, 256, -10)},
  };
  for (const Case& c : refused) {
    map->imageRect = c.image, map->cropRect = c.crop;
    D().ReloadPreviewTexture();
    EXPECT_FALSE(D().BuildPreviewTexture(*map)) << c.what;
  }
  // Partly outside: only what lies inside the image is taken.
  map->imageRect = FWRect(0, 0, 256, 128), map->cropRect = FWRect(-50, -20, 100, 200);
  D().ReloadPreviewTexture();
  ASSERT_TRUE(D().BuildPreviewTexture(*map));
  EXPECT_EQ(texture->GetImageBounds(), FWRect(0, 0, 100, 128));
}

// The 3-D preview's texture is the image preview's finished picture: none
// while the preview still reads the image, then the picture of at most 1024
// pixels a side, cut by the crop.
TEST_F(TextureDialogTest, ThePreviewTextureIsTheImagePreviewsFinishedPicture) {
  map->imageFile = Image("wide.png", 2048, 1024, false);
  map->imageRect = FWRect(0, 0, 2048, 1024);
  map->cropRect = FWRect(0, 0, 1024, 1024);
  TextureDialog_OpenForMap(map);
  Engine3D::TriD_Texture* texture = D().PreviewTexel()->GetTexture();
  EXPECT_FALSE(texture->HasImage()) << "not read yet";
  D().DoIdle();
  EXPECT_FALSE(texture->HasImage()) << "200 of 1024 rows read";
  ReadPreview();
  ASSERT_TRUE(texture->HasImage());
  EXPECT_EQ(texture->GetImageBounds(), FWRect(0, 0, 512, 512)) << "the left half of the 1024 x 512 picture";
}

TEST_F(TextureDialogTest, AColourMapOfAnOwnerInMode1ShowsTheTypedPanel) {
  map->mapType = 9;
  TextureDialog_OpenForMap(map);
  EXPECT_EQ(Page(100), 0);
  MapSettingOne settings;
  MapOwners::Install(&settings);
  TextureDialog_Refresh();
  EXPECT_EQ(Page(100), 1);
  MapOwners::Install(nullptr);
}

#ifdef TEST_SHADER_DIR
TEST_F(TextureDialogTest, AShaderPlugInChosenAsTheImageIsRefusedWithTheNote) {
  TextureDialog_OpenForMap(map);
  Atlas::FS_Locator library((std::string(TEST_SHADER_DIR) + "/probe_dialog_64.so").c_str());
  ASSERT_TRUE(Atlas::FS_IsRegularFile(library));
  const VideoImage::Vid_FileLocator shader(library, false);
  chooser.file = &shader;
  const Kept before(*map);
  Choose(127, 0);
  ASSERT_EQ(user.alerts.size(), 1u);
  FWStr<255> note;
  GetIndStringToFWString(note, 25103, 18);
  EXPECT_EQ(user.alerts[0], Text(note));
  EXPECT_TRUE(map->imageFile == plain);
  EXPECT_TRUE(Kept(*map) == before);
  EXPECT_EQ(Undo_Depth(), 0);
}
#endif

// A drag of the crop frame in the image view, the pointer scripted: the
// press inside the frame, moved right and down, released.
TEST_F(TextureDialogTest, DraggingTheCropFrameIsOneStepThatUndoesTheFields) {
  map->cropRect = FWRect(64, 32, 128, 96);
  TextureDialog_OpenForMap(map);
  ASSERT_TRUE(D().SetPreviewKind(9));
  const FWRect frame = D().PreviewCropRect();
  const FWRect image = D().PreviewImageRect();
  ASSERT_GT(image.Width(), 0);
  auto screen = [&](int h, int v) {
    return ws->MapPoint(D().GetNativeWindow(), 0, {h + D().GetOriginH(), v + D().GetOriginV()});
  };
  const FWPoint c = frame.Center();
  const int dh = image.Width() / 8;  // a 32-pixel move in the image
  ws->ScriptPointer({{screen(c.h, c.v), true}, {screen(c.h, c.v), true}, {screen(c.h + dh / 2, c.v), true},
                     {screen(c.h + dh, c.v), true}, {screen(c.h + dh, c.v), false}});
  D().DoControl(D().ViewMngr().FindViewById(106));
  ws->EndPointerScript();
  EXPECT_EQ(Undo_Depth(), 1);
  EXPECT_EQ(map->cropRect.Width(), 64) << "the whole frame moved";
  EXPECT_NEAR(map->cropRect.left, 96, 2);
  EXPECT_EQ(Number(35), map->cropRect.left);
  EXPECT_EQ(Number(36), map->cropRect.right);
  Undo_PerformStep();
  EXPECT_EQ(map->cropRect, FWRect(64, 32, 128, 96));
  TextureDialog_Refresh();
  EXPECT_EQ(Number(35), 64);
  EXPECT_EQ(Number(36), 128);
}

// The image display window, as the image views reach it.
class ImageWindowDouble : public ImageWindowServices {
 public:
  bool OpenImageWindow(const VideoImage::Vid_FileLocator& file) override {
    opened.push_back(file.Locator().PathString());
    return true;
  }
  std::vector<std::string> opened;
};

// In an image view one press is a crop drag; the second of two quick ones
// opens the image and crops nothing.
TEST_F(TextureDialogTest, ADoubleClickOnTheImageViewOpensTheImageInItsWindow) {
  ImageWindowDouble windows;
  ImageWindows::Install(&windows);
  map->cropRect = FWRect(64, 32, 128, 96);
  TextureDialog_OpenForMap(map);
  ASSERT_TRUE(D().SetPreviewKind(9));
  const FWPoint c = D().PreviewCropRect().Center();
  const auto at = ws->MapPoint(D().GetNativeWindow(), 0, {c.h + D().GetOriginH(), c.v + D().GetOriginV()});
  auto click = [&] {
    ws->ScriptPointer({{at, true}, {at, false}});
    D().DoControl(D().ViewMngr().FindViewById(106));
    ws->EndPointerScript();
  };
  click();
  EXPECT_TRUE(windows.opened.empty()) << "a single press drags the crop frame";
  ws->AdvanceMs(100);
  click();
  EXPECT_EQ(windows.opened, std::vector<std::string>{plain.Locator().PathString()});
  ws->AdvanceMs(2000);
  click();
  EXPECT_EQ(windows.opened.size(), 1u) << "a press long after is a press again";
  EXPECT_EQ(map->cropRect, FWRect(64, 32, 128, 96));
  EXPECT_EQ(Undo_Depth(), 0);
  ImageWindows::Install(nullptr);
}

// A 2 x 1 Radiance picture of the values 0.5 and 4 (grey).
// A flat Radiance picture of the size and its pixels (four bytes each).
VideoImage::Vid_FileLocator WriteRadiance(const std::string& path, const char* size, const std::string& pixels) {
  const std::string bytes = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n" + std::string(size) + "\n" + pixels;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  Atlas::FS_Locator file(path.c_str());
  file.SetKind(Atlas::MakeFourCC("HDR "));
  return VideoImage::Vid_FileLocator(file, false);
}

VideoImage::Vid_FileLocator TwoLevelRadianceImage(const std::string& path) {
  // 128 / 256, then 128 / 32.
  return WriteRadiance(path, "-Y 1 +X 2", std::string("\x80\x80\x80\x80\x80\x80\x80\x83", 8));
}

// The HDR settings a user raises the high end in, with the range they show.
class HdrWindowOptions : public GIDialogOpenerServices {
 public:
  bool RunGIGlossyDialog(Element*) override { return false; }
  bool RunHDRIDialog(MapRecord* map, HDRIDialogOwner* owner) override {
    shownLow = map->hdr.low.measured, shownHigh = map->hdr.high.measured;
    map->hdr.high.value = 8;
    if (owner) owner->HDRIOptionsChanged();
    return true;
  }
  float shownLow = 0, shownHigh = 0;
};

// The previewer reads a high-dynamic-range image through a cache that marks
// what lies beyond the map's window; the preview's texture is that picture,
// the measured range reaches the HDR settings (not the map, merely shown),
// and a window the settings change is read again.
TEST_F(TextureDialogTest, AHighDynamicRangeImageShowsItsWindowAndItsMeasuredRange) {
  TextureDialog_Close();
  ImagePreview_Install();
  ASSERT_TRUE(TextureDialog_Create());
  HdrWindowOptions options;
  GIDialogOpeners::Install(&options);
  map->imageFile = TwoLevelRadianceImage(temp + "/levels.hdr");
  map->imageRect = map->cropRect = FWRect(0, 0, 2, 1);
  map->hdr.high.value = 2;
  const std::uint8_t magenta[4] = {255, 255, 0, 255};
  std::copy(magenta, magenta + 4, map->hdr.high.colour);
  const Kept before(*map);
  const MapHDRSettings hdrBefore = map->hdr;
  TextureDialog_OpenForMap(map);
  D().DoIdle();
  auto texturePixel = [&](int x) -> std::uint32_t {
    const Engine3D::TriD_Texture* t = D().PreviewTexel()->GetTexture();
    const ImageBuffer* image = t ? t->GetImage() : nullptr;
    return image && image->Width() == 2 && image->Height() == 1 ? image->Row32(0)[x] : 0;
  };
  constexpr std::uint32_t kMagenta = 0xFFFF00FFu;
  EXPECT_NE(texturePixel(0), kMagenta);
  EXPECT_NE(texturePixel(0), 0u) << "the previewer's picture is the texture";
  EXPECT_EQ(texturePixel(1), kMagenta) << "4 is beyond the window's high end of 2";
  float low = 0, high = 0;
  ASSERT_TRUE(D().MeasuredRange(&low, &high));
  EXPECT_NEAR(low, 0.5, 0.01);
  EXPECT_NEAR(high, 4, 0.05);
  EXPECT_TRUE(Kept(*map) == before);
  EXPECT_EQ(map->hdr.low.measured, hdrBefore.low.measured) << "showing changes nothing";
  EXPECT_EQ(map->hdr.high.measured, hdrBefore.high.measured);

  Choose(132, 0);
  EXPECT_NEAR(options.shownLow, 0.5, 0.01) << "the settings open with the measured range";
  EXPECT_NEAR(options.shownHigh, 4, 0.05);
  ASSERT_EQ(Undo_Depth(), 1);
  D().DoIdle();
  EXPECT_NE(texturePixel(1), kMagenta) << "read again with the high end at 8";
  EXPECT_NE(texturePixel(1), 0u);
  Undo_PerformStep();
  EXPECT_EQ(map->hdr.high.value, 2);
  EXPECT_EQ(map->hdr.high.measured, hdrBefore.high.measured) << "undo gives the block as it was";
  TextureDialog_Close();
  GIDialogOpeners::Install(nullptr);
  ImagePreviews::Install(nullptr);
}

// Two cameras in the scene, each with an environment map (type 18).
struct TwoCamerasEnvironmentMaps {
  TwoCamerasEnvironmentMaps() {
    Element_RegisterKind(kKindCamera);
    for (Element* e : {&first, &second}) {
      Element_InitFull(e, kKindCamera);
      Element_AddToScene(e);
    }
    own = MapRecordCreate(&first, 1, 1, 18, 3, nullptr);
    other = MapRecordCreate(&second, 1, 1, 18, 3, nullptr);
    Element_SetTextureMaps(&first, own);
    Element_SetTextureMaps(&second, other);
  }
  ~TwoCamerasEnvironmentMaps() {
    TextureDialog_Hide();
    for (Element* e : {&first, &second}) {
      MapRecordListFree(Element_GetTextureMaps(e));
      Element_SetTextureMaps(e, nullptr);
      ChannelList_FreeAll(Element_GetChannels(e));
      Element_SetChannels(e, nullptr);
      ElementList_Remove(e);
    }
  }
  Element first, second;
  MapRecord* own = nullptr;
  MapRecord* other = nullptr;
};

// Two cameras' environment maps, both linked: an angle typed into one turns
// the other with it, in the same step.
TEST_F(TextureDialogTest, ALinkedEnvironmentMapsAngleGoesToTheOtherLinkedMaps) {
  TwoCamerasEnvironmentMaps cameras;
  MapRecord* own = cameras.own;
  MapRecord* other = cameras.other;
  MapRecord* unlinked = MapRecordCreate(&cameras.second, 1, 1, 19, 3, nullptr);
  own->mapFlags |= 1u << 15, other->mapFlags |= 1u << 15;
  other->next = unlinked;
  TextureDialog_OpenForMap(own);
  Type(3, "45");
  EXPECT_EQ(own->rotation[1], 45);
  EXPECT_EQ(other->rotation[1], 45) << "the linked map turns along";
  EXPECT_EQ(unlinked->rotation[1], 0) << "a map without the link keeps its angle";
  EXPECT_EQ(Undo_Depth(), 1);
  Undo_PerformStep();
  EXPECT_EQ(own->rotation[1], 0);
  EXPECT_EQ(other->rotation[1], 0);
}

// Linking a map with check box 87 gives it the angles of the other linked
// map when either keeps them without channels: its channel or its field
// takes them, and one Undo puts back its own.
TEST_F(TextureDialogTest, ALinkedMapWithoutChannelsSharesTheOtherMapsAngles) {
  TwoCamerasEnvironmentMaps cameras;
  MapRecord* own = cameras.own;
  MapRecord* other = cameras.other;
  other->mapFlags |= 1u << 15;
  auto turn = [](MapRecord* m, int axis) {
    double v = m->rotation[axis];
    MapChannelScalar(*m, m->placementChannels[MapChannels::kRotationX + axis], MapTime(), &v);
    return v;
  };
  struct Case {
    const char* what;
    bool ownChannels, otherChannels;
  } cases[] = {{"neither has channels", false, false},
               {"only the other has channels", false, true},
               {"only this one has channels", true, false}};
  for (const Case& c : cases) {
    if (c.ownChannels) {
      ASSERT_TRUE(MapRecordCreateChannels(*own, false));
    }
    if (c.otherChannels) {
      ASSERT_TRUE(MapRecordCreateChannels(*other, false));
    }
    own->rotation[0] = 5, own->rotation[1] = 6, own->rotation[2] = 7;
    other->rotation[0] = 10, other->rotation[1] = 20, other->rotation[2] = 30;
    if (c.otherChannels) {
      const double at = 25;
      Channel_StoreCurrent(Channel_FindById(Element_GetChannels(&cameras.second), other->placementChannels[MapChannels::kRotationY]),
                           ValueTypeDouble, &at);
    }
    const double before[3] = {turn(own, 0), turn(own, 1), turn(own, 2)};
    own->mapFlags &= ~(1u << 15);
    TextureDialog_OpenForMap(own);
    texture_dialog::SetCheck(&D(), 87, true);
    D().DoControl(D().ViewMngr().FindViewById(87));
    EXPECT_TRUE(own->mapFlags >> 15 & 1u) << c.what;
    EXPECT_EQ(turn(own, 0), 10) << c.what;
    EXPECT_EQ(turn(own, 1), c.otherChannels ? 25 : 20) << c.what;
    EXPECT_EQ(turn(own, 2), 30) << c.what;
    Undo_PerformStep();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(turn(own, i), before[i]) << c.what << " " << i;
    EXPECT_FALSE(own->mapFlags >> 15 & 1u) << c.what;
    TextureDialog_Hide();
    for (MapRecord* m : {own, other})
      if (m->channelFolder) MapRecordDeleteChannels(*m, false);
  }
}

// A 2 x 2 Radiance picture: a high-dynamic-range image.
VideoImage::Vid_FileLocator RadianceImage(const std::string& path) {
  std::string pixels;
  for (int i = 0; i < 4; ++i) pixels += std::string("\x80\x80\x80\x81", 4);
  return WriteRadiance(path, "-Y 2 +X 2", pixels);
}

TEST_F(TextureDialogTest, OnlyAHighDynamicRangeImageOffersItsHdrSettings) {
  TextureDialog_OpenForMap(map);
  EXPECT_FALSE(Shown(132)) << "a PNG image";
  EXPECT_TRUE(Active(53));
  const VideoImage::Vid_FileLocator hdr = RadianceImage(temp + "/sky.hdr");
  map->imageFile = hdr;
  map->imageRect = map->cropRect = FWRect(0, 0, 2, 2);
  TextureDialog_Refresh();
  ASSERT_TRUE(D().ImageInfo().valid);
  EXPECT_TRUE(Shown(132));
  EXPECT_FALSE(Active(53)) << "the colour multiply of a HDR image is its settings'";
  EXPECT_EQ(map->hdr.highRange, 1);
  map->imageFile = plain;
  TextureDialog_Refresh();
  EXPECT_FALSE(Shown(132));
}

// The image previewer the program installs, as the dialog uses it.
class PreviewerDouble : public ImagePreviewServices, public TWDialogImagePreview {
 public:
  std::unique_ptr<TWDialogImagePreview> NewImagePreview(PreviewImageOwner& o) override {
    owner = &o;
    return std::unique_ptr<TWDialogImagePreview>(new Forwarder(*this));
  }
  void SetSource(const VideoImage::Vid_FileLocator* file) override {
    shown.push_back(file ? file->Locator().PathString() : "");
  }
  bool SetSourceIfChanged(const VideoImage::Vid_FileLocator* file) override {
    SetSource(file);
    return true;
  }
  void Clear() override { shown.push_back(""); }
  void Idle() override {}
  void DrawArea(FWDrawContext*, const FWRect&, std::int32_t area) override { areas.push_back(area); }
  const ImageBuffer* GetImage() const override { return nullptr; }

  PreviewImageOwner* owner = nullptr;
  std::vector<std::string> shown;
  std::vector<std::int32_t> areas;

 private:
  class Forwarder : public TWDialogImagePreview {
   public:
    explicit Forwarder(PreviewerDouble& to) : to_(to) {}
    void SetSource(const VideoImage::Vid_FileLocator* f) override { to_.SetSource(f); }
    bool SetSourceIfChanged(const VideoImage::Vid_FileLocator* f) override { return to_.SetSourceIfChanged(f); }
    void Clear() override { to_.Clear(); }
    void Idle() override { to_.Idle(); }
    void DrawArea(FWDrawContext* c, const FWRect& r, std::int32_t a) override { to_.DrawArea(c, r, a); }
    const ImageBuffer* GetImage() const override { return to_.GetImage(); }

   private:
    PreviewerDouble& to_;
  };
};

TEST_F(TextureDialogTest, TheThumbnailsShowTheMapsImagesThroughThePreviewer) {
  TextureDialog_Close();
  PreviewerDouble previewer;
  ImagePreviews::Install(&previewer);
  ASSERT_TRUE(TextureDialog_Create());
  ASSERT_EQ(previewer.owner, &D());
  TextureDialog_OpenForMap(map);
  ASSERT_FALSE(previewer.shown.empty());
  EXPECT_EQ(previewer.shown.back(), plain.Locator().PathString()) << "the map's image is loaded";
  // As the window draws its views.
  for (std::int32_t id : {96, 97}) D().ViewMngr().FindViewById(id)->Draw(nullptr);
  EXPECT_EQ(previewer.areas, (std::vector<std::int32_t>{1, 2})) << "the image, and as the second the image again";
  FWRect r;
  FWWindow* w = nullptr;
  EXPECT_TRUE(D().NextArea(w, r, 0, 0));
  EXPECT_EQ(w, &D());
  EXPECT_FALSE(D().NextArea(w, r, 1, 0)) << "the preview is no image view yet";
  D().SetPreviewKind(9);
  EXPECT_TRUE(D().NextArea(w, r, 1, 0));
  EXPECT_FALSE(D().NextArea(w, r, 1, 1));
  EXPECT_FALSE(D().NextArea(w, r, 2, 0)) << "the preview asks on until it gets false";
  EXPECT_FALSE(D().NextArea(w, r, 0, 2));

  MapRecord* none = MapRecordCreate(&group, 1, 1, 5, 3, nullptr);
  TextureDialog_OpenForMap(none);
  EXPECT_EQ(previewer.shown.back(), "") << "a map without image clears the previewer";
  EXPECT_EQ(D().ThumbnailArea(9), 0);
  TextureDialog_Close();
  ImagePreviews::Install(nullptr);
  MapRecordFree(none);
}

TEST_F(TextureDialogTest, TheOpacitySliderShowsItsValueWhileMovingAndWritesItOnce) {
  TextureDialog_OpenForMap(map);
  ReadPreview();
  ASSERT_TRUE(D().BuildPreviewTexture(*map));
  FWView* slider = D().ViewMngr().FindViewById(128);
  Dialog_SetSliderValue(&D(), 128, 0.25f, false);
  for (std::int32_t phase : {0, 1, 1}) D().DoControlTracking(slider, reinterpret_cast<FWEvent*>(&phase));
  EXPECT_EQ(Number(48), 0.25);
  EXPECT_EQ(map->opacity, 0.75) << "moving shows the value only";
  EXPECT_EQ(Undo_Depth(), 0);
  std::int32_t end = 2;
  D().DoControlTracking(slider, reinterpret_cast<FWEvent*>(&end));
  D().DoControl(slider);
  EXPECT_EQ(map->opacity, 0.25);
  EXPECT_EQ(Undo_Depth(), 1);
}

std::int32_t ChooseTheDisplayMenusOwnItem(std::int32_t, FWPoint, FWMenuPopupPrep*) { return 0xFFFF; }

TEST_F(TextureDialogTest, TheDisplayMenusOwnItemFlipsTheFaceNormals) {
  TextureDialog_OpenForMap(map);
  const PreviewMenuShower before = SetPreviewMenuShower(ChooseTheDisplayMenusOwnItem);
  const std::uint32_t flags = D().PreviewDisplayFlags();
  D().DoControl(D().ViewMngr().FindViewById(1108));
  EXPECT_EQ(D().PreviewDisplayFlags(), flags ^ 4u);
  D().DoControl(D().ViewMngr().FindViewById(1108));
  EXPECT_EQ(D().PreviewDisplayFlags(), flags);
  SetPreviewMenuShower(before);
}

// A menu holding the resource's one placeholder item.
std::unique_ptr<FWPopupMenu> MenuWithPlaceholder(std::int32_t id, std::int32_t items) {
  auto* menu = new FWOpMenu("", id, 0);
  for (std::int32_t i = 0; i < items; ++i) menu->AppendItem(new FWOpItem("item", i + 1, 2));
  return std::make_unique<FWPopupMenu>(menu, true);
}

// Maps dragged as texture data: a map of role 4 keeps no record, so it is
// left out rather than carried as channels without a map.
TEST_F(TextureDialogTest, ATextureScrapLeavesOutMapsThatKeepNoRecord) {
  MapPartSlot::Install(nullptr);  // the maps' own sub-records as the program writes them
  MapMaterialsSlot materials;     // the map records the reader makes
  Materials::Install(&materials);
  ASSERT_TRUE(MapRecordCreateChannels(*map, false));
  MapRecord* unstored = MapRecordCreate(&group, 4, 1, 1, 3, nullptr);
  ASSERT_TRUE(MapRecordCreateChannels(*unstored, false));
  auto read = [](const TextureScrap& scrap, int* maps, int* folders) {
    const void* data = nullptr;
    std::uint32_t size = 0;
    scrap.GetData(&data, &size);
    Atlas::ObjectNode* got = nullptr;
    Channel* channels = nullptr;
    ASSERT_TRUE(TextureScrapReader(data, size).Read(&got, &channels));
    *maps = *folders = 0;
    for (Atlas::ObjectNode* n = got; n; n = n->next) ++*maps;
    for (Atlas::ObjectNode* n = channels; n; n = n->next) ++*folders;
    MapRecordListFree(got);
    ChannelList_FreeAll(channels);
  };
  TextureScrap alone;
  ASSERT_TRUE(alone.AddMap(*map, Element_GetChannels(&group)));
  int maps = 0, folders = 0;
  read(alone, &maps, &folders);
  ASSERT_EQ(maps, 1);
  const int ownFolders = folders;
  TextureScrap both;
  EXPECT_FALSE(both.AddMap(*unstored, Element_GetChannels(&group)));
  EXPECT_TRUE(both.AddMap(*map, Element_GetChannels(&group)));
  EXPECT_EQ(both.Count(), 1);
  read(both, &maps, &folders);
  EXPECT_EQ(maps, 1);
  EXPECT_EQ(folders, ownFolders) << "no channels without their map";
  MapRecordFree(unstored);
  Materials::Install(nullptr);
}

// Copying a list's maps carries their channels as self-describing FORMs,
// whose 32-bit key counts hold a curve longer than a project file's 16-bit
// count: such a map copies, and no failure is reported (the reading back of
// such curves is the channel FORMs' own test).
TEST_F(TextureDialogTest, AMapWhoseCurveIsLongerThanAProjectCountCopiesWhole) {
  ASSERT_TRUE(MapRecordCreateChannels(*map, false));
  CMapRecordMarker1Texture marker(Atlas::ObjectNodeID(map));
  Channel* turn = Channel_FindById(Element_GetChannels(&group), map->placementChannels[MapChannels::kRotationX]);
  ASSERT_NE(turn, nullptr);
  CurveBlock* curve = Channel_GetCurve(turn, 0);
  ASSERT_NE(curve, nullptr);
  for (std::int32_t i = 0; i <= kMaxStoredKeys; ++i) Curve_AppendKey(curve, Key_Create(0.5 * i, i, curve->type));
  EXPECT_TRUE(MapRecordListCopyMarked(&group, marker));
  EXPECT_TRUE(user.alerts.empty());
  EXPECT_FALSE(map->listMarks & kMapListMark) << "the marks are cleared";
}

TEST_F(TextureDialogTest, TheAlignmentMenuMarksTheModeAndModeZeroNothing) {
  for (std::int32_t mode = 0; mode <= 4; ++mode) {
    auto popup = MenuWithPlaceholder(213, 4);
    TextureAlignPopupModify marks(mode);
    marks.Prepare(popup.get());
    for (std::int32_t i = 0; i < 4; ++i)
      EXPECT_EQ(bool(popup->GetMenu()->GetItem(i)->flags & kOpChecked), i == mode - 1) << mode << " " << i;
  }
}

TEST_F(TextureDialogTest, TheMapMenuHasASubMenuForEachRunOfOneType) {
  MapRecord* second = MapRecordCreate(&group, 1, 1, 8, 3, nullptr);
  MapRecord* third = MapRecordCreate(&group, 1, 1, 5, 3, nullptr);
  MapRecord* noImage = MapRecordCreate(&group, 3, 1, 7, 3, nullptr);
  second->imageFile = third->imageFile = plain;
  map->next = second, second->next = noImage, noImage->next = third;
  TextureDialog_OpenForMap(second);
  auto popup = MenuWithPlaceholder(215, 1);
  TextureActionPopupModify maps;
  maps.Prepare(popup.get());
  FWOpMenu* menu = popup->GetMenu();
  ASSERT_EQ(menu->CountItems(), 3) << "types 5, 8, 5: the placeholder gone, a map without image left out";
  const MapRecord* expected[] = {map, second, third};
  for (std::int32_t i = 0; i < 3; ++i) {
    auto* sub = dynamic_cast<FWOpMenu*>(menu->GetItem(i));
    ASSERT_NE(sub, nullptr) << i;
    ASSERT_EQ(sub->CountItems(), 1) << i;
    FWUserOp* item = sub->GetItem(0);
    EXPECT_EQ(item->command, Atlas::ObjectNodeID(expected[i])) << i;
    EXPECT_EQ(bool(item->flags & kOpChecked), expected[i] == second) << "the current map is marked";
  }
  map->next = nullptr;
  MapRecordListFree(second);
}

}  // namespace

namespace {

// The gizmo's part under every press.
class PartProbe : public TexturePrimitive {
 public:
  PartProbe(MapRecord* map, std::int32_t part) : TexturePrimitive(map), part_(part) {}
  std::int32_t HitTest(ViewRecord*, GeometryDrawer*, const Atlas::Matrix4&, FWPoint) override { return part_; }

 private:
  std::int32_t part_;
};

// Gizmo drags in the front view of a preview on the dialog, the pointer
// scripted from the press through the given moves to the release.
class GizmoDragTest : public TextureDialogTest {
 protected:
  void SetUp() override {
    TextureDialogTest::SetUp();
    TextureDialog_OpenForMap(map);
    view = std::make_unique<DialogDrawEngine3D>(&D(), D().ViewMngr().FindViewById(106)->GetFrame());
    view->viewKind = 1;
    RegionBox box;
    RegionSetBox(&box, -4, -4, -4, 4, 4, 4);
    view->SetBounds(box);
    press = FWPoint(std::int16_t(view->frame.top + 100), std::int16_t(view->frame.left + 100));
  }
  void TearDown() override {
    view.reset();
    Manipulator_SetMode(kManipulateMove);
    TextureDialogTest::TearDown();
  }
  FWPixelPoint Screen(FWPoint p) {
    return ws->MapPoint(D().GetNativeWindow(), 0, {p.h + D().GetOriginH(), p.v + D().GetOriginV()});
  }
  // Moves are (dh, dv) from the press; answers what the track answered.
  bool Drag(std::int32_t part, std::uint32_t keys, std::initializer_list<std::pair<int, int>> moves,
            MapRecord* on = nullptr) {
    std::vector<FWPointerState> states{{Screen(press), true}};
    FWPoint last = press;
    for (const auto& [dh, dv] : moves) {
      last = FWPoint(std::int16_t(press.v + dv), std::int16_t(press.h + dh));
      states.push_back({Screen(last), true});
    }
    states.push_back({Screen(last), false});
    ws->ScriptPointer(states);
    PartProbe gizmo(on ? on : map, part);
    bool ran = false;
    {
      SceneUndoStep step;
      ran = TexturePrimitiveTrack(view.get(), &gizmo, press, keys);
    }
    ws->EndPointerScript();
    return ran;
  }
  double Pixel() { return 1 / view->GetViewRecord()->GetScale(); }

  std::unique_ptr<DialogDrawEngine3D> view;
  FWPoint press;
};

TEST_F(GizmoDragTest, AnAxisLineMovesTheMapAlongItsAxisWhateverTheKeys) {
  for (std::uint32_t keys : {0u, 9u}) {  // none, and F1 with Alt (a turn elsewhere on the gizmo)
    const double before[3] = {map->offset[0], map->offset[1], map->offset[2]};
    const double rotation = map->rotation[0];
    ASSERT_TRUE(Drag(14, keys, {{10, 0}, {20, 15}})) << keys;
    EXPECT_NEAR(map->offset[0] - before[0], 20 * Pixel(), Pixel()) << keys;
    EXPECT_EQ(map->offset[1], before[1]) << keys;
    EXPECT_EQ(map->offset[2], before[2]) << "the vertical move is off the axis";
    EXPECT_EQ(map->rotation[0], rotation);
  }
  EXPECT_EQ(Undo_Depth(), 2) << "one step a drag";
  Undo_PerformStep();
  Undo_PerformStep();
  EXPECT_EQ(map->offset[0], 1);
}

TEST_F(GizmoDragTest, NinetyPixelsOfAnAxisTurnAreNinetyDegrees) {
  struct Case {
    std::uint32_t keys;
    int axis;
  } cases[] = {{8 | 1, 0}, {8 | 4, 1}, {8 | 1 | 4, 2}};
  for (const Case& c : cases) {
    const double before = map->rotation[c.axis];
    ASSERT_TRUE(Drag(1, c.keys, {{45, 3}, {90, 7}})) << c.keys;
    EXPECT_EQ(map->rotation[c.axis], before + 90) << c.keys;
  }
  Undo_PerformStep();
  EXPECT_EQ(map->rotation[2], 30);
}

TEST_F(GizmoDragTest, F1AloneTurnsTheMapFreelyAndUndoTurnsItBack) {
  const double before[3] = {map->rotation[0], map->rotation[1], map->rotation[2]};
  const double offset = map->offset[0];
  ASSERT_TRUE(Drag(1, 8, {{10, 0}, {30, 20}}));
  EXPECT_TRUE(map->rotation[0] != before[0] || map->rotation[1] != before[1] || map->rotation[2] != before[2]);
  EXPECT_EQ(map->offset[0], offset) << "a turn moves nothing";
  Undo_PerformStep();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(map->rotation[i], before[i]) << i;
}

TEST_F(GizmoDragTest, FortyPixelsDoubleOrHalveTheSizesAndTheWayBackRestoresThem) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<int, int>> moves;
    double factor;
  } cases[] = {
      {"right", {{20, 0}, {40, 0}}, 2},
      {"left", {{-20, 0}, {-40, 0}}, 0.5},
      {"out and back", {{40, 0}, {0, 0}}, 1},
  };
  for (const Case& c : cases) {
    const double start[3] = {map->params.doubles[0], map->params.doubles[1], map->params.doubles[2]};
    ASSERT_TRUE(Drag(11, 0, c.moves)) << c.what;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(map->params.doubles[i], start[i] * c.factor, 1e-6) << c.what << " " << i;
  }
  Undo_PerformStep();
  Undo_PerformStep();
  Undo_PerformStep();
  EXPECT_EQ(map->params.doubles[0], 2.5);
  EXPECT_EQ(map->params.doubles[2], 0.123456);
}

// A size drag of an animated size goes through its channel once, at the
// release, as the key mode has it, in one step; Undo gives the channel
// back the value from before the drag, which the live drag had overwritten.
TEST_F(GizmoDragTest, ASizeDragOfAnAnimatedSizeIsUndoneToTheValueBeforeIt) {
  AnimateSizes();
  TextureDialog_OpenForMap(map);
  const std::int32_t id = map->projectionChannels[0];
  double before = 0;
  ASSERT_TRUE(MapChannelScalar(*map, id, MapTime(), &before));
  map->params.doubles[0] = 99;  // what the record holds besides the channel
  const std::int32_t depth = Undo_Depth();
  ASSERT_TRUE(Drag(11, 0, {{20, 0}, {40, 0}}));
  EXPECT_EQ(Undo_Depth(), depth + 1) << "one step for the whole drag";
  double now = 0;
  ASSERT_TRUE(MapChannelScalar(*map, id, MapTime(), &now));
  EXPECT_NEAR(now, before * 2, 1e-6) << "the channel took the doubled size";
  EXPECT_EQ(map->params.doubles[0], 99) << "the field is the channel's";
  Undo_PerformStep();
  ASSERT_TRUE(MapChannelScalar(*map, id, MapTime(), &now));
  EXPECT_NEAR(now, before, 1e-6) << "the value from before the drag";
  ASSERT_TRUE(MapChannelScalar(*map, id, MapTime(1.0), &now));
  EXPECT_EQ(now, 6) << "the other key stays";
}

TEST_F(GizmoDragTest, APressBesideTheGizmoOrAReleaseWithoutAMoveChangesAndRecordsNothing) {
  const Kept before(*map);
  EXPECT_FALSE(Drag(0, 0, {{30, 30}}));
  EXPECT_FALSE(Drag(14, 0, {}));
  EXPECT_TRUE(Kept(*map) == before);
  EXPECT_EQ(Undo_Depth(), 0);
}

// Which sizes a drag changes, by projection, tool mode and the part pressed:
// a cylinder's size tool drags its second parameter with the horizontal
// distance and its third with the vertical; a flat map's y handle follows
// the vertical distance, a box's the horizontal; a reflection cube has no
// size to drag.
TEST_F(GizmoDragTest, SizeDragsFollowTheProjectionThePartAndTheDirection) {
  struct Case {
    const char* what;
    std::int16_t projection, role;
    ManipulatorMode mode;
    std::int32_t part;
    std::pair<int, int> move;
    double factor[3];
  } cases[] = {
      {"cylinder, right", 2, 1, kManipulateScale, 1, {40, 0}, {1, 2, 1}},
      {"cylinder, down", 2, 1, kManipulateScale, 1, {0, 40}, {1, 1, 2}},
      {"cylinder, up and left", 2, 1, kManipulateScale, 1, {-40, -40}, {1, 0.5, 0.5}},
      {"flat y handle, down", 1, 1, kManipulateMove, 13, {0, 40}, {1, 2, 1}},
      {"flat y handle, right", 1, 1, kManipulateMove, 13, {40, 0}, {1, 1, 1}},
      {"box y handle, right", 4, 1, kManipulateMove, 13, {40, 0}, {1, 2, 1}},
      {"box y handle, down", 4, 1, kManipulateMove, 13, {0, 40}, {1, 1, 1}},
      {"reflection cube, size tool", 4, 2, kManipulateScale, 11, {40, 40}, {1, 1, 1}},
      {"reflection cube, corner", 4, 2, kManipulateMove, 11, {40, 40}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    map->projection = c.projection, map->role = c.role;
    Manipulator_SetMode(c.mode);
    const double start[3] = {map->params.doubles[0], map->params.doubles[1], map->params.doubles[2]};
    const int depth = Undo_Depth();
    ASSERT_TRUE(Drag(c.part, 0, {{c.move.first / 2, c.move.second / 2}, c.move})) << c.what;
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(map->params.doubles[i], start[i] * c.factor[i], 1e-9) << c.what << ", parameter " << i + 1;
    EXPECT_EQ(Undo_Depth(), depth + 1) << c.what;
  }
}

// Offsets dragged in the view's plane or along an axis end on round values:
// multiples of the pixel size's power of ten, within half a pixel of the
// mouse.
TEST_F(GizmoDragTest, DraggedOffsetsEndOnRoundValuesOfThePixelSize) {
  view->views[0].SetScale(17.3f);  // a pixel that is no power of ten
  const double step = std::pow(10.0, std::floor(std::log10(Pixel())));
  struct Case {
    std::int32_t part;
    std::pair<int, int> move;
    double pixels[3];  // expected travel in pixels along x, y, z
  } cases[] = {{1, {13, -7}, {13, 7, 0}}, {14, {21, 5}, {21, 0, 0}}, {15, {3, -17}, {0, 17, 0}}};
  for (const Case& c : cases) {
    map->offset[0] = 1.23456789, map->offset[1] = -2.3456789, map->offset[2] = 0.00987654;
    const double start[3] = {map->offset[0], map->offset[1], map->offset[2]};
    ASSERT_TRUE(Drag(c.part, 0, {{c.move.first / 2, c.move.second / 2}, c.move})) << c.part;
    for (int i = 0; i < 3; ++i) {
      const double v = map->offset[i];
      EXPECT_NEAR(v / step, std::round(v / step), 1e-6) << c.part << " " << i << ": " << v;
      EXPECT_NEAR(v, start[i] + c.pixels[i] * Pixel(), Pixel() / 2 + 1e-12) << c.part << " " << i;
    }
  }
}

// While an offset drag runs the texture on the owner and the preview's
// framing follow the gizmo; a camera's frame map has its texture moved in
// the frame's proportions.
TEST_F(GizmoDragTest, TheTextureAndTheFramingFollowAnOffsetDrag) {
  CameraWithFrameMap camera;
  MapRecord* frame = camera.map;
  struct Case {
    const char* what;
    MapRecord* m;
    double widen;
  } const cases[] = {{"group map", map, 1}, {"camera frame map", frame, 16.0 / 9}};
  for (const Case& c : cases) {
    DialogDrawTexel texel;
    view->SetTexel(&texel);
    RegionBox box;
    RegionSetBox(&box, -4, -4, -4, 4, 4, 4);
    view->SetBounds(box);
    RegionBox framed;
    view->ComputeBounds(&framed, c.m->mapFlags);
    PartProbe sizing(c.m, 14);
    TexturePrimitiveAccumulateExtent(view.get(), &sizing, &framed);
    const double before = c.m->offset[0];
    ASSERT_TRUE(Drag(14, 0, {{30, 0}, {60, 0}}, c.m)) << c.what;
    const double moved = c.m->offset[0] - before;
    ASSERT_GT(moved, 0) << c.what;
    Atlas::Matrix4 space;
    TextureSpaceTransform(nullptr, *c.m, MapTime(), nullptr, nullptr, &space, nullptr, nullptr, false);
    EXPECT_NEAR(texel.matrix.m[3][0], space.m[3][0] * c.widen, 1e-9) << c.what;
    EXPECT_NEAR(texel.matrix.m[3][1], space.m[3][1], 1e-9) << c.what;
    RegionBox expected;
    view->ComputeBounds(&expected, c.m->mapFlags);
    TexturePrimitiveAccumulateExtent(view.get(), &sizing, &expected);
    double was[3], now[3], wanted[3];
    RegionGetCenter(framed, was);
    RegionGetCenter(view->bounds, now);
    RegionGetCenter(expected, wanted);
    ASSERT_GT(std::fabs(wanted[0] - was[0]), 1) << c.what << ": the gizmo's extent moved";
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(now[i], wanted[i], 1e-3) << c.what << ": framed around the moved gizmo";
    EXPECT_NEAR(RegionGetRadius(view->bounds), RegionGetRadius(expected), 1e-3) << c.what;
    view->SetTexel(nullptr);
  }
}

// The placement tool dragged across three faces of the group's cube in the
// dialog's preview: the map is placed on each, and one Undo puts back the
// placement of before the press, with and without channels.
TEST_F(TextureDialogTest, APlacementDragAcrossThreeFacesIsUndoneInOneStep) {
  GroupDisplayMesh mesh;
  preview_test::MakeCube(&group, &mesh);
  // A gizmo about the cube's size, so that the preview frames the cube.
  map->params.doubles[0] = 1.0 / 256, map->params.doubles[1] = 1.0 / 128, map->params.doubles[2] = 1.0 / 256;
  for (bool animated : {false, true}) {
    if (animated) {
      ASSERT_TRUE(MapRecordCreateChannels(*map, false));
    }
    TextureDialog_OpenForMap(map);
    D().ChooseViewKind(7);
    DialogDrawEngine3D* preview = D().PreviewEngine();
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->GetEngine(), nullptr);
    preview->angles[0] = 30, preview->angles[1] = 40;
    // Framed as when the dialog is first drawn.
    D().UpdatePreviewView();
    preview->viewsNeedResetting = true;
    preview->FrameViews(kPreviewModelMask);
    D().ToolBarClick(2, 0);
    ASSERT_EQ(D().ToolMode(), 2);
    // A point on each of three faces, found across the port.
    std::vector<FWPoint> points;
    std::vector<std::int32_t> faces;
    const FWRect port = preview->frame;
    for (int v = 2; v < port.Height() && points.size() < 3; v += 2)
      for (int h = 2; h < port.Width() && points.size() < 3; h += 2) {
        double hit[3];
        const std::int32_t face = preview->PickFace(h, v, hit);
        if (face > 0 && std::find(faces.begin(), faces.end(), face) == faces.end()) {
          faces.push_back(face);
          points.push_back(FWPoint(std::int16_t(port.top + v), std::int16_t(port.left + h)));
        }
      }
    ASSERT_EQ(points.size(), 3u) << "three faces in view";
    const double offset[3] = {map->offset[0], map->offset[1], map->offset[2]};
    const double rotation[3] = {map->rotation[0], map->rotation[1], map->rotation[2]};
    double channelOffset[3] = {0, 0, 0}, channelTurn = 0;
    if (animated) {
      ASSERT_TRUE(MapChannelVector(*map, map->placementChannels[MapChannels::kOffset], MapTime(), channelOffset));
      ASSERT_TRUE(MapChannelScalar(*map, map->placementChannels[MapChannels::kRotationX], MapTime(), &channelTurn));
    }
    auto screen = [&](FWPoint p) {
      return ws->MapPoint(D().GetNativeWindow(), 0, {p.h + D().GetOriginH(), p.v + D().GetOriginV()});
    };
    ws->ScriptPointer({{screen(points[0]), true},
                       {screen(points[0]), true},
                       {screen(points[1]), true},
                       {screen(points[2]), true},
                       {screen(points[2]), false}});
    const int depth = Undo_Depth();
    D().DoControl(D().ViewMngr().FindViewById(106));
    ws->EndPointerScript();
    EXPECT_EQ(Undo_Depth(), depth + 1) << animated;
    double placed[3] = {map->offset[0], map->offset[1], map->offset[2]};
    if (animated) MapChannelVector(*map, map->placementChannels[MapChannels::kOffset], MapTime(), placed);
    EXPECT_TRUE(placed[0] != offset[0] || placed[1] != offset[1] || placed[2] != offset[2]) << "placed on the cube";
    Undo_PerformStep();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(map->offset[i], offset[i]) << animated << " " << i;
      EXPECT_EQ(map->rotation[i], rotation[i]) << animated << " " << i;
    }
    if (animated) {
      double v[3] = {0, 0, 0}, turn = 0;
      ASSERT_TRUE(MapChannelVector(*map, map->placementChannels[MapChannels::kOffset], MapTime(), v));
      MapChannelScalar(*map, map->placementChannels[MapChannels::kRotationX], MapTime(), &turn);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i], channelOffset[i]) << i;
      EXPECT_EQ(turn, channelTurn);
    }
  }
  group.mesh = nullptr;
}

TEST(TextureDragDecisions, ModifiersAndPartsChooseTheDrag) {
  struct Mode {
    std::uint32_t keys;
    std::int32_t mode;
  } modes[] = {{8 | 1, 1}, {8 | 4, 2}, {8 | 1 | 4, 3}, {8, 4}, {8 | 2 | 16, 4}, {1, 0}, {1 | 4, 0}, {0, 0}};
  for (const Mode& m : modes) EXPECT_EQ(TextureDragModifierMode(m.keys), m.mode) << m.keys;
  const std::pair<std::int32_t, std::int32_t> axes[] = {{11, 1}, {12, 2}, {13, 3}, {10, 4}, {14, 0}, {1, 0}};
  for (const auto& [part, axis] : axes) EXPECT_EQ(TextureDragHandleAxis(part), axis) << part;
}

}  // namespace

namespace {

// A group without texture positions of its own shows its model in the
// preview, whether or not the map is projected on the model.
TEST_F(TextureDialogTest, TheOwnerIsDrawnInThePreviewWithoutTexturePositions) {
  GroupDisplayMesh mesh;
  preview_test::MakeCube(&group, &mesh);
  for (std::uint32_t flags : {0u, kPreviewModelMask}) {
    map->mapFlags = flags;
    TextureDialog_Hide();
    TextureDialog_OpenForMap(map);
    DialogDrawEngine3D* preview = D().PreviewEngine();
    auto* zbuffer = dynamic_cast<Engine3D::TriD_ZDepth*>(preview->GetEngine());
    ASSERT_NE(zbuffer, nullptr);
    D().ViewMngr().FindViewById(106)->Draw(nullptr);
    ImageBuffer* image = zbuffer->GetFrameImage();
    ASSERT_TRUE(image && image->GetPixels());
    const int w = image->GetRect().Width(), h = image->GetRect().Height();
    const std::uint32_t corner = reinterpret_cast<const std::uint32_t*>(image->Row(0))[0];
    int covered = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) covered += reinterpret_cast<const std::uint32_t*>(image->Row(y))[x] != corner;
    EXPECT_GT(covered, w * h / 10) << "the cube, not the gizmo alone, with map flags " << flags;
  }
  group.mesh = nullptr;
}

}  // namespace

namespace {

// The map as a material file holds it, with its channels.
std::vector<std::uint8_t> MapBytes(MapRecord& m) {
  ChunkResetStack();
  Atlas::Strm_MemoryStream s;
  WriteMapForm(s, m, Element_GetChannels(m.owner));
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void PutBig32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
}

// Every field of the dialog, whatever page shows it: text that is no
// finite number gives way to the value and records nothing, with the map's
// values in channels or not.
TEST_F(TextureDialogTest, NoFieldTakesTextThatIsNoFiniteNumber) {
  constexpr std::int32_t kFields[] = {2,  3,  4,  5,  6,  7,  13, 14, 15, 18, 19, 20, 21, 22, 23, 24,
                                      25, 26, 27, 29, 30, 31, 32, 34, 35, 36, 37, 38, 41, 42, 43, 44,
                                      45, 46, 47, 48, 74, 75, 76, 77, 79, 80, 81, 82, 83, 84};
  for (const bool animated : {false, true}) {
    SCOPED_TRACE(animated ? "with channels" : "without channels");
    if (animated) {
      ASSERT_TRUE(MapRecordCreateChannels(*map, false));
    }
    TextureDialog_OpenForMap(map);
    const std::vector<std::uint8_t> before = MapBytes(*map);
    for (std::int32_t id : kFields)
      for (const char* text : {"nan", "inf", "-inf", "1e999", "-1e999"}) {
        Type(id, text);
        EXPECT_NE(Field(id), text) << "field " << id;
      }
    EXPECT_EQ(Undo_Depth(), 0);
    EXPECT_TRUE(MapBytes(*map) == before);
    TextureDialog_Hide();
  }
}

// The frame fields hold 32-bit whole numbers: a larger one typed, or one
// that the project's frame-number offset takes past 32 bits, is refused as
// text that is no number is.
TEST_F(TextureDialogTest, FrameNumbersPastWhat32BitsHoldAreRefused) {
  map->startFrame = 4;
  map->channelFrame = 2;
  TextureDialog_OpenForMap(map);
  const std::vector<std::uint8_t> before = MapBytes(*map);
  for (const auto& [id, kept] : {std::pair{44, "5"}, std::pair{45, "2"}})
    for (const char* text : {"3e9", "-3e9", "1e300", "-1e300"}) {
      Type(id, text);
      EXPECT_EQ(Field(id), kept) << "field " << id << " given " << text;
    }
  // Frames counted from -10: the largest whole number shown is a start
  // frame past 32 bits.
  gProjectTime.frameNumberOffset = -10;
  TextureDialog_Refresh();
  EXPECT_EQ(Field(44), "-5");
  Type(44, "2147483647");
  EXPECT_EQ(Field(44), "-5");
  EXPECT_EQ(Undo_Depth(), 0);
  EXPECT_TRUE(MapBytes(*map) == before);
  // Within 32 bits the frame is taken.
  Type(44, "2147483600");
  EXPECT_EQ(map->startFrame, 2147483600 + 10 - 1);
  EXPECT_EQ(Undo_Depth(), 1);
  gProjectTime.frameNumberOffset = 0;
}

// Files that are no image the engines read: a folder, a PNG and a JPEG cut
// short, a PNG header claiming 30000 x 30000 pixels, a file that is not
// there.  Shown as the map's image they give no picture and change nothing;
// chosen with the image button they are refused with a note.
TEST_F(TextureDialogTest, AnImageFileThatCannotBeReadChangesNothingAndIsRefusedWithANote) {
  std::filesystem::create_directory(temp + "/folder.png");
  Image("whole.png", 256, 128, false);
  const std::vector<std::uint8_t> png = FileBytes(temp + "/whole.png");
  WriteFile(temp + "/cut.png", {png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2)});
  Atlas::Mov_Frame frame;
  frame.Allocate(64, 32);
  const std::vector<std::uint8_t> jpeg = Atlas::Mov_EncodeJpeg(frame, 80, false);
  WriteFile(temp + "/cut.jpg", {jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2)});
  // The header's size and its checksum, the rest of the file as it was.
  std::vector<std::uint8_t> huge = png;
  PutBig32(huge, 16, 30000);
  PutBig32(huge, 20, 30000);
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 12; i < 29; ++i) {
    crc ^= huge[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  PutBig32(huge, 29, ~crc);
  WriteFile(temp + "/huge.png", huge);
  auto file = [&](const char* leaf, const char (&kind)[5]) {
    Atlas::FS_Locator locator((temp + "/" + leaf).c_str());
    locator.SetKind(Atlas::MakeFourCC(kind));
    return VideoImage::Vid_FileLocator(locator, false);
  };
  const std::pair<const char*, VideoImage::Vid_FileLocator> cases[] = {
      {"a folder", file("folder.png", "PNGf")}, {"a cut PNG", file("cut.png", "PNGf")},
      {"a cut JPEG", file("cut.jpg", "JPEG")},  {"a 30000 x 30000 header", file("huge.png", "PNGf")},
      {"no file", file("none.png", "PNGf")},
  };
  FWStr<255> note;
  GetIndStringToFWString(note, 25103, 46);
  for (const auto& [what, source] : cases) {
    SCOPED_TRACE(what);
    map->imageFile = source;
    const std::vector<std::uint8_t> shownMap = MapBytes(*map);
    TextureDialog_OpenForMap(map);
    ReadPreview();
    TextureDialog_RequestImageReload();
    TextureDialog_Refresh();
    ReadPreview();
    EXPECT_FALSE(D().ImageInfo().valid);
    EXPECT_EQ(D().PreviewEngine()->GetTexel(), nullptr) << "no picture on the preview";
    EXPECT_TRUE(MapBytes(*map) == shownMap) << "showing changes nothing";
    TextureDialog_Hide();

    map->imageFile = plain;
    TextureDialog_OpenForMap(map);
    const std::vector<std::uint8_t> before = MapBytes(*map);
    user.alerts.clear();
    chooser.file = &source;
    Choose(127, 0);
    ASSERT_EQ(user.alerts.size(), 1u);
    EXPECT_EQ(user.alerts[0], Text(note));
    EXPECT_TRUE(MapBytes(*map) == before);
    EXPECT_EQ(Undo_Depth(), 0);
    TextureDialog_Hide();
  }
}

// The map's image deleted while the dialog shows it: a reload finds none,
// and the map keeps naming the file.
TEST_F(TextureDialogTest, AnImageDeletedWhileShownLeavesThePreviewWithoutItAndTheMapAsItWas) {
  map->imageFile = Image("gone.png", 256, 128, false);
  TextureDialog_OpenForMap(map);
  ReadPreview();
  ASSERT_NE(D().PreviewEngine()->GetTexel(), nullptr);
  const std::vector<std::uint8_t> before = MapBytes(*map);
  std::filesystem::remove(temp + "/gone.png");
  TextureDialog_RequestImageReload();
  TextureDialog_Refresh();
  ReadPreview();
  EXPECT_FALSE(D().ImageInfo().valid);
  EXPECT_EQ(D().PreviewEngine()->GetTexel(), nullptr) << "the preview keeps no picture of the file";
  EXPECT_TRUE(MapBytes(*map) == before);
  EXPECT_EQ(Undo_Depth(), 0);
}

}  // namespace

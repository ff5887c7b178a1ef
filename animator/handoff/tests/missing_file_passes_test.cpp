// The missing-file passes beyond model files, sounds and plug-ins: maps in
// the folders of their kind taking the found image's bounds, a file of the
// wrong kind asked for again, morph targets, the cameras' layers and
// backgrounds, lighting stages, photon maps, and a material's own maps.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/handoff/missing_files.h"
#include "animator/scene/map_record.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/media/image_output_spec.h"
#include "animator/media/vid_engines.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/group_map_entry.h"
#include "base/object_list.h"
#include "framework/image_codec/png_file.h"
#include "missing_files_fixture.h"

namespace {

using namespace missing_files_test;

// Builds a small scene whose records name files missing from the folder gone, runs
// CheckProjectFiles or ResolveMapImages, and then looks at what the records, the dialog and the
// alerts hold. Search folders let a file be found by its name; a file still missing goes to
// dialog_, which answers from its script first and then with its standing answer. Elements made
// through Add are kept in owned_, and TearDown takes them out of the scene and frees them.
class MissingFilePassesTest : public MissingFilesTest {
 protected:
  void SetUp() override {
    MissingFilesTest::SetUp();
    VideoImage::Vid_RegisterEngines();  // as the program's start does
    for (const char* f : {"textures", "reflections", "gone"}) fs::create_directories(Scratch() + f);
    Folder(kSearchTextureMaps, "textures");
    Folder(kSearchReflectionMaps, "reflections");
    // The installed pointer refers to a member of this fixture, so TearDown must withdraw it
    // before the fixture goes.
    UserFeedback::Install(&feedback_);
  }
  void TearDown() override {
    UserFeedback::Install(nullptr);
    // An element leaves the scene list before it is freed, and its maps are freed while the
    // element can still be asked for them. It is then deleted through the record type that its
    // lookup returns, with the plain Element as the last resort.
    for (Element* e : owned_) {
      ElementList_Remove(e);
      MapRecordListFree(Element_GetTextureMaps(e));
      Element_SetTextureMaps(e, nullptr);
      if (CameraElement* c = Camera_Record(e)) {
        // The layers hang on the camera as a separate list, so they go before the record that
        // leads to them.
        RotoscopeLayerFreeList(c->rotoscopeLayers);
        delete c;
      } else if (StageElement* s = LightingStage_Record(e)) {
        delete s;
      } else if (LightElement* l = Light_Record(e)) {
        delete l;
      } else if (GroupElement* g = Group_Record(e)) {
        delete g;
      } else {
        delete e;
      }
    }
    MissingFilesTest::TearDown();
  }

  void Folder(std::int32_t kind, const std::string& name) {
    SearchPathEntry entry;
    entry.folder = Loc(Scratch() + name);
    SearchPaths_Global().Entries(kind) = {entry};
  }
  // A 128 x 64 picture.
  void Png(const std::string& relative) {
    std::vector<std::uint8_t> pixels(128 * 64 * 4, 200);
    std::string error;
    // ASSERT leaves only this helper; the test that called it goes on, though marked as failed.
    // Rows are 128 * 4 = 512 bytes apart.
    ASSERT_TRUE(FWWritePngBGRA(Scratch() + relative, pixels.data(), 128, 64, 128 * 4, error)) << error;
  }
  template <class Record>
  Record* Add(std::int32_t kind) {
    auto* e = new Record;
    // The kind is set before the element joins the scene, and the entry in owned_ then makes
    // TearDown responsible for freeing it.
    Element_InitFull(e, kind);
    Element_AddToScene(e);
    owned_.push_back(e);
    return e;
  }
  // A map of the role on the element's list, its crop wider than any
  // picture here.
  MapRecord* Map(Element* owner, std::int16_t role, const std::string& file) {
    MapRecord* map = MapRecordCreate(owner, role, 1, 1, 3, nullptr);
    map->imageFile = Loc(Scratch() + file);
    map->cropRect = FWRect{-5, -5, 500, 500};
    // The first map becomes the head and later ones are appended, so the list keeps the order of
    // the calls.
    Atlas::ObjectNode* head = Element_GetTextureMaps(owner);
    if (!head) Element_SetTextureMaps(owner, map);
    else Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeLast(head), map);
    return map;
  }
  static std::string FileOf(const MapRecord* map) {
    return const_cast<MapRecord*>(map)->imageFile.Locator().PathString();
  }

  handoff_test::FeedbackDouble feedback_;
  std::vector<Element*> owned_;
};

TEST_F(MissingFilePassesTest, MapsAreFoundInTheFoldersOfTheirKindAndTakeTheImagesBounds) {
  Png("textures/wood.png");
  Png("reflections/sky.png");
  Png("textures/sky.png");  // not where reflections are looked for
  Element* group = Add<GroupElement>(kKindGroup);
  MapRecord* wood = Map(group, 1, "gone/wood.png");
  MapRecord* sky = Map(group, 2, "gone/sky.png");
  Map(group, 1, "gone/lost.png");
  Map(group, 1, "gone/lost.png");
  // Maps are counted, not files: lost.png counts twice here although it is asked for once below.
  ASSERT_EQ(CountProjectFileReferences(), 4);
  dialog_.answer = kVerifyRemove;

  EXPECT_TRUE(CheckProjectFiles(Atlas::FS_Locator()));
  EXPECT_EQ(FileOf(wood), Scratch() + "textures/wood.png");
  // sky.png lies in both folders; the map's role, 2, selects the reflection folder.
  EXPECT_EQ(FileOf(sky), Scratch() + "reflections/sky.png");
  const FWRect bounds = wood->imageRect, crop = wood->cropRect;
  EXPECT_EQ((std::vector<int>{bounds.left, bounds.top, bounds.right, bounds.bottom}),
            (std::vector<int>{0, 0, 128, 64}));
  EXPECT_EQ((std::vector<int>{crop.left, crop.top, crop.right, crop.bottom}), (std::vector<int>{0, 0, 128, 64}))
      << "the crop is clipped to the new picture";
  EXPECT_EQ(wood->sequence.words[2], 1);
  // The two maps of the lost file: asked once, both removed.
  EXPECT_EQ(dialog_.asked, (std::vector<std::string>{"lost.png"}));
  EXPECT_EQ(dialog_.prompts, (std::vector<std::string>{"An image map of the scene is missing.|"}));
  EXPECT_EQ(dialog_.modes, (std::vector<std::int32_t>{4}));
  EXPECT_EQ(Atlas::ObjectNodeCount(Element_GetTextureMaps(group)), 2);
}

TEST_F(MissingFilePassesTest, AMapFileThatIsNeitherPictureNorShaderIsAskedForAgain) {
  Touch("textures/fake.png");  // found by name, but no picture
  // A pipe at a map's name is no picture either, and is never opened.
  ASSERT_EQ(::mkfifo((Scratch() + "textures/pipe.png").c_str(), 0600), 0);
  Touch("gone/notes.txt");
  Png("gone/real.png");
  Element* group = Add<GroupElement>(kKindGroup);
  MapRecord* map = Map(group, 1, "gone/fake.png");
  MapRecord* piped = Map(group, 1, "gone/pipe.png");
  // The two wrong files are offered first, and real.png from then on. For the first map the search
  // finds fake.png, which is no picture, and the user is asked; notes.txt and pipe.png are each
  // refused with an alert, and the third question brings real.png. The second map finds pipe.png
  // by name and needs one question, so four are asked and two alerts shown.
  dialog_.script = {{kVerifyLocated, Loc(Scratch() + "gone/notes.txt")},
                    {kVerifyLocated, Loc(Scratch() + "textures/pipe.png")}};
  dialog_.answer = kVerifyLocated;
  dialog_.located = Loc(Scratch() + "gone/real.png");

  EXPECT_TRUE(CheckProjectFiles(Atlas::FS_Locator()));
  EXPECT_EQ(dialog_.asked, (std::vector<std::string>{"fake.png", "fake.png", "fake.png", "pipe.png"}));
  EXPECT_EQ(feedback_.alerts.size(), 2u);
  EXPECT_EQ(FileOf(map), Scratch() + "gone/real.png");
  EXPECT_EQ(FileOf(piped), Scratch() + "gone/real.png");
}

#ifdef TEST_SHADER_DIR
// A shader map's file is a shader library that shades: one in its place is
// kept without a question; a located library that only fills layers is
// refused and the user asked again.
TEST_F(MissingFilePassesTest, AShaderMapsLibraryIsAShaderThatShades) {
  fs::create_directories(Scratch() + "shaders");
  fs::copy_file(std::string(TEST_SHADER_DIR) + "/probe_64.so", Scratch() + "shaders/Probe.so");
  fs::copy_file(std::string(TEST_SHADER_DIR) + "/layer_test_64.so", Scratch() + "shaders/Layers.so");
  Element* group = Add<GroupElement>(kKindGroup);
  const auto shaderMap = [&](const std::string& file) {
    MapRecord* map = MapRecordCreate(group, 1, kProjectionShaderMap, 5, 3, nullptr);
    map->imageFile = Loc(Scratch() + file);
    Atlas::ObjectNode* head = Element_GetTextureMaps(group);
    if (!head) Element_SetTextureMaps(group, map);
    else Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeLast(head), map);
    return map;
  };
  MapRecord* inPlace = shaderMap("shaders/Probe.so");
  MapRecord* moved = shaderMap("gone/Flat.so");
  dialog_.script = {{kVerifyLocated, Loc(Scratch() + "shaders/Layers.so")},
                    {kVerifyLocated, Loc(Scratch() + "shaders/Probe.so")}};
  // Probe.so, already in place, raises no question. For Flat.so the first answer is refused and
  // the second taken, so the standing Cancel is not reached.
  dialog_.answer = kVerifyCancel;

  EXPECT_TRUE(CheckProjectFiles(Atlas::FS_Locator()));
  EXPECT_EQ(dialog_.asked, (std::vector<std::string>{"Flat.so", "Flat.so"}));
  EXPECT_EQ(feedback_.alerts.size(), 1u) << "the layer library is refused";
  EXPECT_EQ(FileOf(inPlace), Scratch() + "shaders/Probe.so");
  EXPECT_EQ(FileOf(moved), Scratch() + "shaders/Probe.so");
  // The replacement's locator carries this type code as well as the new path.
  EXPECT_EQ(moved->imageFile.Locator().Kind(), Atlas::MakeFourCC("TWPS"));
}
#endif

TEST_F(MissingFilePassesTest, MorphTargetsCameraImagesAndStagesTakeTheirFilesOrLeave) {
  fs::create_directories(Scratch() + "search");
  // smile.fact can be found by its name; frown.fact exists nowhere, so it must be asked for.
  Touch("search/smile.fact");
  Png("textures/plate.png");
  Png("textures/stage.png");
  // Morph targets: one found by name, one removed.
  Element* face = Add<GroupElement>(kKindGroup);
  MorphSet* deformation = MorphSet_New();
  MorphRecord* smile = MorphRecord_New();
  MorphRecord* frown = MorphRecord_New();
  smile->file = Loc(Scratch() + "gone/smile.fact");
  frown->file = Loc(Scratch() + "gone/frown.fact");
  deformation->records = smile;
  Atlas::ObjectNodeInsertAfter(smile, frown);
  Element_SetDeformations(face, deformation);
  // A camera: a rotoscope layer found by name, one removed, and its
  // background map removed.
  auto* camera = Add<CameraElement>(kKindCamera);
  RotoscopeLayer* plate = RotoscopeLayerCreate(camera, 2);
  plate->source = Loc(Scratch() + "gone/plate.png");
  RotoscopeLayer* lost = RotoscopeLayerCreate(camera, 2);
  lost->source = Loc(Scratch() + "gone/lost.png");
  camera->rotoscopeLayers = RotoscopeLayerInsert(RotoscopeLayerInsert(nullptr, plate, nullptr), lost, plate);
  // Map also puts back.png on the camera's own map list, so the one record is reached in two ways
  // and its removal has to clear both.
  camera->pictureSource = Map(camera, 2, "gone/back.png");
  auto* stage = Add<StageElement>(kKindLightingStage);
  stage->mapp.on = 1;
  stage->mapp.image = Loc(Scratch() + "gone/stage.png");
  stage->mapp.rects[1] = FWRect{0, 0, 900, 900};
  // A pipe of the stage's image name is not read (it would wait for ever):
  // asked for, and removed.
  ASSERT_EQ(::mkfifo((Scratch() + "textures/pipe.png").c_str(), 0600), 0);
  auto* piped = Add<StageElement>(kKindLightingStage);
  piped->mapp.on = 1;
  piped->mapp.image = Loc(Scratch() + "gone/pipe.png");
  // Eight references for seven file names: back.png is held by the camera's map list and by its
  // pictureSource.
  ASSERT_EQ(CountProjectFileReferences(), 2 + 1 + 3 + 2);
  dialog_.answer = kVerifyRemove;

  EXPECT_TRUE(CheckProjectFiles(Atlas::FS_Locator()));
  // The questions come in the order morph target, element map, camera layer, lighting stage. The
  // files smile, plate and stage are found by name and raise none.
  EXPECT_EQ(dialog_.asked, (std::vector<std::string>{"frown.fact", "back.png", "lost.png", "pipe.png"}));
  // One mode for each question above: 1 for the morph target, 4 for the image map, 2 for the layer
  // and the stage image alike.
  EXPECT_EQ(dialog_.modes, (std::vector<std::int32_t>{1, 4, 2, 2}));
  EXPECT_FALSE(LightingStageHasImage(piped));
  EXPECT_EQ(deformation->records, smile);
  EXPECT_EQ(smile->next, nullptr);
  EXPECT_EQ(smile->file.PathString(), Scratch() + "search/smile.fact");
  EXPECT_NE(smile->flags & (1 << 30), 0) << "a moved target reads its lists again";
  EXPECT_EQ(camera->rotoscopeLayers, plate);
  EXPECT_EQ(plate->Next(), nullptr);
  EXPECT_EQ(plate->source.Locator().PathString(), Scratch() + "textures/plate.png");
  EXPECT_EQ(camera->pictureSource, nullptr) << "the removed map leaves the camera's background";
  EXPECT_EQ(Element_GetTextureMaps(camera), nullptr);
  EXPECT_EQ(stage->mapp.image.Locator().PathString(), Scratch() + "textures/stage.png");
  EXPECT_EQ(stage->mapp.rects[1].right, 128) << "the stage takes the found image as its own";
  // The deformation is detached before it is deleted, so the group freed in TearDown holds no
  // pointer to it. frown has already left the list.
  Element_SetDeformations(face, nullptr);
  delete smile;
  delete deformation;
}

TEST_F(MissingFilePassesTest, APhotonMapOfAGoneFolderIsPlacedInTheOutputsPhotonFolder) {
  ImageOutputSpec kept, spec;
  // The default output spec outlives the test, so the original is kept here and put back at the
  // end.
  GetDefaultImageOutputSpec(&kept);
  spec = kept;
  spec.outputFolder = Loc(Scratch() + "out");
  SetDefaultImageOutputSpec(spec);
  auto* light = Add<LightElement>(kKindLight);
  light->photonMapSettings.SetFileMode(1);
  light->photonMapSettings.file = Loc(Scratch() + "gone/deep/key.phm");
  Posted(0);
  EXPECT_TRUE(CheckProjectFiles(Atlas::FS_Locator()));
  // key.phm is nowhere to be found, yet no question follows: its name alone is joined to the
  // output's photon folder, and that folder is made if missing.
  EXPECT_EQ(light->photonMapSettings.file.PathString(), Scratch() + "out/Photon Maps/key.phm");
  EXPECT_TRUE(fs::is_directory(Scratch() + "out/Photon Maps"));
  EXPECT_TRUE(Posted(kChangeUndoStepClosed)) << "the light's new file is an edit to save";
  EXPECT_TRUE(dialog_.asked.empty());

  auto* climber = Add<LightElement>(kKindLight);
  climber->photonMapSettings.SetFileMode(1);
  // The stored path ends in .. where a file name belongs; joined to the photon folder it would
  // lead out of it.
  Atlas::FS_LocatorFromStored({"", "gone", "deep", ".."}, climber->photonMapSettings.file);
  dialog_.answer = kVerifyRemove;
  EXPECT_TRUE(CheckProjectFiles(Atlas::FS_Locator()));
  // A stored name that is no file name is not placed anywhere: asked.
  EXPECT_EQ(dialog_.modes, (std::vector<std::int32_t>{8}));
  EXPECT_TRUE(climber->photonMapSettings.file.IsEmpty());

  // Where no folder can be made, a located file is refused until the user
  // skips or removes.
  spec.outputFolder = Loc(Scratch() + "gone/key.phm");  // a file where the folder would be
  // This file plays two parts: it stands where the output folder should be, so no folder can be
  // made, and it is the file the user locates below.
  Touch("gone/key.phm");
  SetDefaultImageOutputSpec(spec);
  light->photonMapSettings.file = Loc(Scratch() + "gone/deep/key.phm");
  dialog_.script = {{kVerifyLocated, Loc(Scratch() + "gone/key.phm")}};
  dialog_.answer = kVerifySkip;
  EXPECT_TRUE(CheckProjectFiles(Atlas::FS_Locator()));
  EXPECT_EQ(feedback_.alerts.size(), 1u);
  // Skip keeps the stored path and still lets the check report success.
  EXPECT_EQ(light->photonMapSettings.file.PathString(), Scratch() + "gone/deep/key.phm");
  SetDefaultImageOutputSpec(kept);
}

TEST_F(MissingFilePassesTest, AMaterialsMapsAreCheckedAndCancelKeepsWhatChanged) {
  Png("textures/wood.png");
  Element* owner = Add<GroupElement>(kKindGroup);
  MapRecord* lost = Map(owner, 1, "gone/lost.png");
  MapRecord* wood = Map(owner, 1, "gone/wood.png");
  Atlas::ObjectNode* maps = Element_GetTextureMaps(owner);
  // The list is taken off the owner so that it stands alone like a material's. TearDown can then
  // no longer reach it, which is why the test frees it in its last line.
  Element_SetTextureMaps(owner, nullptr);
  dialog_.answer = kVerifyRemove;
  // The call updates maps itself, which matters here because the head of the list is removed.
  EXPECT_TRUE(ResolveMapImages(maps, Atlas::FS_Locator()));
  EXPECT_EQ(maps, wood) << "the removed first map leaves the list";
  EXPECT_EQ(FileOf(wood), Scratch() + "textures/wood.png");
  (void)lost;

  MapRecord* other = MapRecordCreate(owner, 1, 1, 1, 3, nullptr);
  other->imageFile = Loc(Scratch() + "gone/other.png");
  Atlas::ObjectNodeInsertAfter(wood, other);
  // wood.png is already in place, so only other.png is still missing. Cancel makes the call return
  // false, and neither map is removed.
  dialog_.answer = kVerifyCancel;
  EXPECT_FALSE(ResolveMapImages(maps, Atlas::FS_Locator()));
  EXPECT_EQ(Atlas::ObjectNodeCount(maps), 2);
  MapRecordListFree(maps);
}

}  // namespace

// Image-based-lighting presets under the program.  Loading: maps on the
// environment camera and the world, lights under the IBL light set, all one
// undo step, and the companion file, used only when it reads whole.
// Saving: the text, the companion and the image copies, written whole or
// not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <map>
#include <string>
#include <vector>

#include "rendered_scene_fixture.h"
#include "animator/elements/effector_element.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/light_chunks.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/map_record_rules.h"
#include "animator/files/project_operations.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ibl_lights.h"
#include "animator/materials/ibl/ibl_load_dialog.h"
#include "animator/materials/ibl/ibl_preset_folders.h"
#include "animator/materials/ibl/ibl_preset_load.h"
#include "animator/materials/ibl/ibl_preset_save.h"
#include "animator/materials/ibl/ibl_save_dialog.h"
#include "animator/materials/ibl/ibl_preset_services.h"
#include "animator/materials/ibl/ibl_project_state.h"
#include "animator/materials/ibl/ibl_records.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/program/tests/ibl_companion_fuzz_driver.h"
#include "animator/media/vid_write_png.h"
#include "animator/channels/channel.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/materials_services.h"
#include "animator/scene/ibl_light_set.h"
#include "animator/scene/map_record.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_ring.h"
#include "base/byte_order.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"
#include "base/object_list.h"
#include "framework/clipboard.h"
#include "framework/controls/check_box.h"
#include "framework/controls/popup.h"
#include "framework/draw/image_buffer.h"

namespace {

namespace fs = std::filesystem;

// Copies the owner's linked map list into a vector in list order; a null element gives an empty
// vector. The pointers are borrowed, so a result taken before a load or an undo that replaces maps
// must not be used after it.
std::vector<MapRecord*> MapsOf(Element* e) {
  std::vector<MapRecord*> out;
  for (Atlas::ObjectNode* n = e ? Element_GetTextureMaps(e) : nullptr; n; n = Atlas::ObjectNodeNext(n))
    out.push_back(static_cast<MapRecord*>(n));
  return out;
}

// The owner's map types, sorted: the map lists keep their own order.
std::vector<int> TypesOf(Element* e) {
  std::vector<int> out;
  for (MapRecord* m : MapsOf(e)) out.push_back(m->mapType);
  std::sort(out.begin(), out.end());
  return out;
}

// Copies the name out of the framework string, so the result stays valid after the element is
// freed or renamed.
std::string NameOf(const Element* e) {
  FWDynamicString name;
  Element_GetName(e, name);
  return name.CString();
}

// Every light of the scene, and those of the IBL light set.
std::vector<std::string> LightNames() {
  // Duplicates are kept: the size counts the lights of the scene, and a light loaded twice shows
  // up as a repeated name. Sorting makes two results comparable whatever order the scene keeps its
  // lights in.
  std::vector<std::string> out;
  for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e)) out.push_back(NameOf(e));
  std::sort(out.begin(), out.end());
  return out;
}

// Asks for the lights of the current IBL light set only, where the function above walks the whole
// scene. Comparing the two tells a preset's lights from the project's own. The parent that
// CollectIBLLights reports is not needed here.
std::vector<std::string> IBLLightNames() {
  Element* parent = nullptr;
  std::vector<Element*> lights;
  CollectIBLLights(IBLLightSet(), lights, &parent);
  std::vector<std::string> out;
  for (Element* l : lights) out.push_back(NameOf(l));
  std::sort(out.begin(), out.end());
  return out;
}

// Binary mode keeps the "\r\n" of the presets and the bytes of images unchanged. A file that
// cannot be opened gives an empty string, not an error.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test a new project with a camera, a world, an undo ring and a preset folder holding
// the five images that Text() names. Tests write Sunset.ibl, and where wanted Sunset.twl beside
// it, then load them and compare the scene with ExpectWholePreset.
class IBLPresetLoadTest : public rendered_scene::RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    Effectors_Install();
    Undo_CreateRing(16);
    // IBLState() refers to state that outlives a test, so the value found here is kept and
    // TearDown puts it back; otherwise a preset loaded by one test would show in the next.
    keptState_ = IBLState();
    ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ibl.prj").c_str()))) << LastAlert();
    camera_ = Element_FirstOfKind(kKindCamera);
    world_ = Element_FirstOfKind(kKindWorld);
    ASSERT_NE(camera_, nullptr);
    ASSERT_NE(world_, nullptr);
    // The preset's background and foreground images go to this camera. With none set they are left
    // out of the load, so it must be set before a test loads anything.
    SetEnvironmentDialogCamera(camera_);
    // Counted before any preset is loaded: the tests then expect this number plus two, whatever
    // lights a new project brings along.
    lightsBefore_ = LightNames().size();
    preset_ = folder_ / "Sunset";
    fs::create_directories(preset_);
    for (const char* name : {"bg.png", "bg2.png", "fg.png", "env.png", "ref.png"}) PutPNG(preset_ / name);
  }
  void TearDown() override {
    // The dialog camera and the light set refer to elements of the scene, so both are cleared
    // before FreeScene frees what they point to.
    SetEnvironmentDialogCamera(nullptr);
    SetIBLLightSet(nullptr);
    FreeScene();
    SelectionSet_FreeAll();
    Undo_DestroyRing();
    IBLState() = keptState_;
    Effectors_Uninstall();
    RenderedSceneTest::TearDown();
  }
  // Writes a 64 by 32 image. The ASSERT leaves only this helper: a failed write marks the test as
  // failed, but the caller runs on.
  static void PutPNG(const fs::path& path) {
    ImageBuffer image(FWRect{0, 0, 64, 32});
    Atlas::FS_Locator file(path.c_str());
    ASSERT_TRUE(VideoImage::WritePNG(image, file, nullptr));
  }
  // The preset's text with the sections given "TW_ID"s when `ids`.
  std::string Text(bool ids, bool secondBackgroundId = true) const {
    // Map sections are numbered in the order of the image kinds: the two backgrounds 1 and 2,
    // foreground 3, reflection 4, environment 5. Lights have a numbering of their own, Sun 1 and
    // Fill 2. These numbers tie a section to its group in the companion, which is why the two
    // sequences may overlap. Without `secondBackgroundId` the second background looks like a
    // section added to the text by hand.
    auto id = [&](int n) { return ids ? "TW_ID = " + std::to_string(n) + "\r\n" : std::string(); };
    return "[Header]\r\nName = \"Sunset\"\r\nNorth = 0\r\n"
           "[Background]\r\nBGfile = \"bg.png\"\r\nBGmap = 1\r\n" + id(1) +
           "[Background2]\r\nBGfile = \"bg2.png\"\r\nBGmap = 1\r\n" + (secondBackgroundId ? id(2) : "") +
           "[TW Foreground]\r\nFGfile = \"fg.png\"\r\nFGmap = 1\r\n" + id(3) +
           "[Reflection]\r\nREFfile = \"ref.png\"\r\nREFmap = 1\r\nREFu = 0.25\r\n" + id(4) +
           "[Enviroment]\r\nEVfile = \"env.png\"\r\nEVmap = 1\r\n" + id(5) +
           "[Sun]\r\nSUNcolor = 255,200,100\r\nSUNmulti = 2\r\nSUNu = 0.25\r\nSUNv = 0.25\r\n" + id(1) +
           "[Light1]\r\nLIGHTname = \"Fill\"\r\nLIGHTu = 0.75\r\nLIGHTv = 0.4\r\n" + id(2);
  }
  // Reads the preset and applies every part of it.
  bool Load(const std::string& text, IBLLoadOptions& options, CFileIBL& ibl) {
    const fs::path file = preset_ / "Sunset.ibl";
    // The stream is a temporary: it is closed at the end of this statement, so the whole text is
    // on disk before LoadFile reads it.
    std::ofstream(file, std::ios::binary) << text;
    return LoadFile(file, options, ibl);
  }
  // Reads the preset file and applies every part of it.
  // With `gi`, every entry of the GI sections is chosen too.
  bool LoadFile(const fs::path& file, IBLLoadOptions& options, CFileIBL& ibl, bool gi = false) {
    // The location and the declared sections must be in place before Read, and PrepareMapEntries
    // works on what Read found. The entries collected in `options` point into the sections of
    // `ibl`, so they are usable only as long as `ibl` lives; that is why both come from the
    // caller.
    ibl.SetLocation(Atlas::FS_Locator(file.c_str()));
    ibl.DeclareSections();
    ibl.errorLimit = -1;
    if (!ibl.Read()) return false;
    options.loadMaps = true;
    options.loadLights = true;
    if (!ibl.PrepareMapEntries(options.mapEntries)) return false;
    // DeclareSections makes sections exist even when the file lacks them, so IsSectionRead filters
    // out those that were merely declared. Of the rest, "Sun" and the names beginning with "Light"
    // are lights; rfind with position 0 is a prefix test, so "Light1" passes and "TW Foreground"
    // does not.
    for (CINISection& section : ibl.Sections()) {
      if (!ibl.IsSectionRead(section.Name()) ||
          (section.Name() != "Sun" && section.Name().rfind("Light", 0) != 0))
        continue;
      IBLLightEntry entry;
      entry.section = &section;
      options.lightEntries.push_back(entry);
    }
    // Takes single keys, not sections: each key with a value in a section whose name begins with
    // "TW_GI" becomes a chosen entry. Without `gi` the list stays empty and the load is asked for
    // no GI values.
    for (CINISection& section : ibl.Sections())
      if (gi && ibl.IsSectionRead(section.Name()) && section.Name().rfind("TW_GI", 0) == 0)
        for (CINIEntry& entry : section.Entries())
          if (entry.HasValue()) options.giEntries.push_back(&entry);
    return ibl.ApplyLoadOptions(options);
  }
  bool Load(const std::string& text) {
    IBLLoadOptions options;
    CFileIBL ibl;
    return Load(text, options, ibl);
  }
  // A companion as the saver writes it, from the scene's environment maps
  // (camera first) and IBL lights.
  void WriteCompanion(const fs::path& file, std::size_t mapCount = 99) {
    // Builds one FORM of type TWBL. Each map is a pair: a 'town' chunk with the owner's kind in
    // four bytes, then the map's own FORM. The lights follow after the last map. A 'town' speaks
    // for the map right after it, so the pair must stay together.
    Atlas::Strm_FileStream s(Atlas::FS_Locator(file.c_str()), Atlas::kStrmWrite);
    ChunkBeginForm(s, Atlas::MakeFourCC("TWBL"));
    // In the order of the image kinds, as the sections' "TW_ID"s count.
    std::vector<MapRecord*> maps;
    // Maps with a negative image index belong to no image section of a preset and are left out;
    // writing them would shift the count that the "TW_ID"s rely on.
    for (Element* owner : {camera_, world_})
      for (MapRecord* map : MapsOf(owner))
        if (MapRecordImageIndex(map) >= 0) maps.push_back(map);
    // The sort must be stable: maps of equal index keep their list order, so the first background
    // stays ahead of the second.
    std::stable_sort(maps.begin(), maps.end(),
                     [](MapRecord* a, MapRecord* b) { return MapRecordImageIndex(a) < MapRecordImageIndex(b); });
    // Cutting after the sort keeps the groups with the lowest ids: with a count of 1 only the
    // first background remains. The default of 99 is more than the five maps of the preset, so it
    // keeps them all.
    if (maps.size() > mapCount) maps.resize(mapCount);
    for (MapRecord* map : maps) {
      ChunkBegin(s, Atlas::MakeFourCC("town"));
      Atlas::Strm_Write32(s, Atlas::ObjectNodeKind(map->owner));
      ChunkEnd(s);
      WriteMapRecord(s, ElementMapFormType(2), *map);
    }
    Element* parent = nullptr;
    std::vector<Element*> lights;
    CollectIBLLights(IBLLightSet(), lights, &parent);
    for (Element* light : lights) WriteLightElement(s, light);
    ChunkEnd(s);
    s.Flush();
  }
  void ExpectWholePreset(const std::string& context) {
    // The camera holds the two backgrounds (type 21) and the foreground (22), the world the
    // environment (18) and the reflection (20). A load that took a map from both the companion and
    // the text would add a third 21, and one that kept the old maps would show each type twice.
    EXPECT_EQ(TypesOf(camera_), (std::vector<int>{21, 21, 22})) << context;
    EXPECT_EQ(TypesOf(world_), (std::vector<int>{18, 20})) << context;
    EXPECT_EQ(IBLLightNames(), (std::vector<std::string>{"Fill", "Sun"})) << context;
    // Counts the lights of the whole scene too: a light left behind outside the IBL light set
    // would not show in IBLLightNames.
    EXPECT_EQ(LightNames().size(), lightsBefore_ + 2) << context << ": no light twice";
  }

  // Tells which source a light came from: the text makes "Fill" an infinite light, while the
  // companion test stores it as a radial one. Gives -1 when no light has that name, which matches
  // neither.
  static std::int16_t FillType() {
    for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e))
      if (NameOf(e) == "Fill") return Light_Record(e)->type;
    return -1;
  }
  // Each load is an undo step; a long run of them starts afresh.
  static void FreshUndo() {
    // Destroying the ring drops the steps of earlier loads, so the next load is the only step in a
    // ring of 16.
    Undo_DestroyRing();
    Undo_CreateRing(16);
  }

  Element* camera_ = nullptr;
  Element* world_ = nullptr;
  std::size_t lightsBefore_ = 0;
  fs::path preset_;
  IBLProjectState keptState_;
};

TEST_F(IBLPresetLoadTest, APresetsSectionsBecomeMapsAndLightsInOneUndoStep) {
  // Taken before the load, since a new project may already have maps and lights of its own; Undo
  // must give back exactly these.
  const std::vector<int> cameraBefore = TypesOf(camera_), worldBefore = TypesOf(world_);
  const std::vector<std::string> lightsBefore = LightNames();
  ASSERT_TRUE(Load(Text(false))) << LastAlert();
  ExpectWholePreset("text");
  for (MapRecord* map : MapsOf(camera_)) {
    // These values are set by a load from the text. The level of 18 also serves further down to
    // tell a map made by the text from one read out of a companion.
    EXPECT_EQ(map->role, 2);
    EXPECT_EQ(map->multiplyLevel, 18);
    // The shift binds tighter than the `&`, so this tests the single bit 0x8000.
    EXPECT_NE(map->mapFlags & 1u << 15, 0u);
  }
  Element* effector = Element_FirstOfKind(kKindEffector);
  ASSERT_NE(effector, nullptr);
  ASSERT_NE(IBLLightSet(), nullptr);

  // One step must take back the camera's maps, the world's maps and the lights together. Had the
  // load recorded them as several steps, something of the preset would still be there after a
  // single undo.
  Undo_PerformStep();
  EXPECT_EQ(TypesOf(camera_), cameraBefore);
  EXPECT_EQ(TypesOf(world_), worldBefore);
  EXPECT_EQ(LightNames(), lightsBefore);
}

// The camera's view background is one of the maps a second load replaces:
// Undo gives the camera that map back as its view background.
TEST_F(IBLPresetLoadTest, UndoingALoadGivesBackTheViewBackgroundItReplaced) {
  ASSERT_TRUE(Load(Text(false))) << LastAlert();
  const CameraElement* camera = Camera_Record(camera_);
  ASSERT_NE(camera->pictureSource, nullptr);
  // The id is kept, not the pointer: the second load replaces this map record, and the pointer
  // says nothing about which map the camera shows after the undo.
  const std::int32_t first = camera->pictureSource->id;
  // Leaves the second load as the only step in the ring, so the undo below cannot reach back into
  // the first.
  FreshUndo();
  ASSERT_TRUE(Load(Text(false))) << LastAlert();
  ASSERT_NE(camera->pictureSource, nullptr);
  EXPECT_NE(camera->pictureSource->id, first);
  Undo_PerformStep();
  ASSERT_NE(camera->pictureSource, nullptr);
  EXPECT_EQ(camera->pictureSource->id, first);
  const std::vector<MapRecord*> maps = MapsOf(camera_);
  // An equal id is not enough: the background must be the very record in the camera's list, not a
  // copy beside it.
  EXPECT_NE(std::find(maps.begin(), maps.end(), camera->pictureSource), maps.end()) << "a map of the camera";
}

TEST_F(IBLPresetLoadTest, ASecondLoadReplacesTheEnvironmentMapsAndChoosingNoMapsKeepsThem) {
  ASSERT_TRUE(Load(Text(false)));
  ASSERT_TRUE(Load(Text(false)));
  ExpectWholePreset("loaded twice");
  // The third pass is done by hand because Load chooses every part. It reads the Sunset.ibl that
  // the loads above wrote.
  IBLLoadOptions options;
  CFileIBL ibl;
  const fs::path file = preset_ / "Sunset.ibl";
  ibl.SetLocation(Atlas::FS_Locator(file.c_str()));
  ibl.DeclareSections();
  ASSERT_TRUE(ibl.Read());
  ASSERT_TRUE(ibl.PrepareMapEntries(options.mapEntries));
  // The entries are filled in, yet the switch outranks them: no map is replaced. No light entry is
  // chosen either, so the lights of the earlier load must stay as well.
  options.loadMaps = false;
  EXPECT_TRUE(ibl.ApplyLoadOptions(options));
  ExpectWholePreset("no maps chosen");
}

TEST_F(IBLPresetLoadTest, ALoadThatChangesNothingMakesNoUndoStep) {
  CFileIBL ibl;
  const fs::path file = preset_ / "Sunset.ibl";
  std::ofstream(file, std::ios::binary) << Text(false);
  ibl.SetLocation(Atlas::FS_Locator(file.c_str()));
  ibl.DeclareSections();
  ASSERT_TRUE(ibl.Read());
  IBLLoadOptions options;
  options.loadMaps = true;  // every row unchecked
  // Both values are taken after the read and just before the apply, so any step the apply makes
  // shows as a difference. PrepareMapEntries is not called, which leaves the list of chosen maps
  // empty although maps are switched on.
  const std::int32_t index = Undo_RingIndex(), depth = Undo_Depth();
  EXPECT_TRUE(ibl.ApplyLoadOptions(options)) << "the load ran to its end";
  EXPECT_EQ(Undo_RingIndex(), index);
  EXPECT_EQ(Undo_Depth(), depth);
  // A step that was opened and not closed would leave the ring recording and swallow the next
  // operation's changes.
  EXPECT_FALSE(Undo_IsRecording());
}

TEST_F(IBLPresetLoadTest, WithoutTheDialogsCameraItsImagesAreLeftOutAndCounted) {
  const std::vector<int> cameraBefore = TypesOf(camera_);
  // Background, second background and foreground need the camera: these are the three images of
  // the message. Environment and reflection go to the world and still load, and the load as a
  // whole reports success.
  SetEnvironmentDialogCamera(nullptr);
  ASSERT_TRUE(Load(Text(false)));
  EXPECT_EQ(TypesOf(camera_), cameraBefore);
  EXPECT_EQ(TypesOf(world_), (std::vector<int>{18, 20}));
  EXPECT_EQ(LastAlert(), "3 background and foreground images of the preset were left out: the environment dialog "
                         "has no camera.");
}

// A damaged companion must change nothing: the text then brings each chosen
// map and light exactly once.
TEST_F(IBLPresetLoadTest, ACutOrOversizedCompanionIsNotUsedAndTheTextLoadsOnce) {
  ASSERT_TRUE(Load(Text(true)));
  // The companion's "Fill" is a radial light: the text makes infinite ones.
  Element* fill = nullptr;
  for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e))
    if (NameOf(e) == "Fill") fill = e;
  ASSERT_NE(fill, nullptr);
  ASSERT_EQ(Light_Record(fill)->type, kLightInfinite);
  // Marks the light before the companion is written. The companion then says radial where the text
  // makes it infinite, so the type of "Fill" after a load tells which of the two was used.
  Light_Record(fill)->type = kLightRadial;
  const fs::path companion = preset_ / "Sunset.twl";
  WriteCompanion(companion);
  const std::string whole = Bytes(companion);
  // Guards the offsets used below and makes sure that the loop over the cuts runs several times.
  ASSERT_GT(whole.size(), 64u);
  ASSERT_TRUE(Load(Text(true)));
  ExpectWholePreset("whole companion");
  EXPECT_EQ(FillType(), kLightRadial) << "the companion was used";

  // Cuts at 0, 16, 32 and so on below the full size, so the first round has an empty file and
  // later ones end inside headers, maps and lights. If a reader applied groups while it was still
  // reading, a late cut would leave some maps from the companion and add them again from the text.
  for (std::size_t cut = 0; cut < whole.size(); cut += 16) {
    std::ofstream(companion, std::ios::binary | std::ios::trunc) << whole.substr(0, cut);
    FreshUndo();
    ASSERT_TRUE(Load(Text(true))) << cut;
    ExpectWholePreset("cut at " + std::to_string(cut));
    ASSERT_EQ(FillType(), kLightInfinite) << cut << ": the text was used";
  }
  // The second FORM claims 4 GB.
  std::string huge = whole;
  // The search starts at 12 to pass the outer header: four bytes "FORM", four of size, four of
  // type. The match is the FORM of the first map, whose size field begins four bytes further on.
  const std::size_t second = huge.find("FORM", 12);
  ASSERT_NE(second, std::string::npos);
  // Four bytes of 0xFF read as the size 4294967295, far past the end of the file and of the outer
  // FORM.
  for (int i = 0; i < 4; ++i) huge[second + 4 + std::size_t(i)] = char(0xFF);
  std::ofstream(companion, std::ios::binary | std::ios::trunc) << huge;
  ASSERT_TRUE(Load(Text(true)));
  ExpectWholePreset("a FORM of 4 GB");
  EXPECT_EQ(FillType(), kLightInfinite);
}

// A companion's light keeps the picture map it names among its own maps:
// the preset's lights take no part in a project's reference resolution.
TEST_F(IBLPresetLoadTest, ACompanionsLightComesWithItsOwnPictureMap) {
  ASSERT_TRUE(Load(Text(true)));
  LightElement* fill = nullptr;
  for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e))
    if (NameOf(e) == "Fill") fill = Light_Record(e);
  ASSERT_NE(fill, nullptr);
  for (int i = 0; i < 2; ++i) {
    auto* map = static_cast<MapRecord*>(Materials::Require("materials").MapRecordCreateDefault(fill));
    MapRecordCreate(*map, 2);  // a kind the light's FORM keeps
    AppendTextureMap(fill, map);
  }
  // The picture map is a pointer to a node in the light's own map list. It only survives the trip
  // through the file if the reader ties it to the new light's list again.
  fill->pictureMap = Atlas::ObjectNodeAt(Element_GetTextureMaps(fill), 2);
  fill->pictureMapMode = 4;
  WriteCompanion(preset_ / "Sunset.twl");
  ASSERT_TRUE(Load(Text(true)));
  ExpectWholePreset("whole companion");
  // The load replaced the lights, so the old pointer is stale. Clearing it first makes a missing
  // "Fill" fail the ASSERT below.
  fill = nullptr;
  for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e))
    if (NameOf(e) == "Fill") fill = Light_Record(e);
  ASSERT_NE(fill, nullptr);
  ASSERT_EQ(Atlas::ObjectNodeCount(Element_GetTextureMaps(fill)), 2);
  // Compares with the list of the light just read: a pointer still aimed at the replaced light's
  // map would not match.
  EXPECT_EQ(fill->pictureMap, Atlas::ObjectNodeAt(Element_GetTextureMaps(fill), 2));
  EXPECT_EQ(fill->pictureMapMode, 4);
}

TEST_F(IBLPresetLoadTest, SectionsTheCompanionHasNoGroupForComeFromTheText) {
  ASSERT_TRUE(Load(Text(true)));
  // The text has five image sections, the companion one map group. The second background then has
  // no id and the other three have ids without a group, so four maps must come from the text and
  // one from the companion, without a double.
  WriteCompanion(preset_ / "Sunset.twl", 1);  // the first background only
  ASSERT_TRUE(Load(Text(true, false)));
  ExpectWholePreset("a background added by hand");
}

// Each companion map goes to the owner its 'town' names and only for a
// chosen entry; a 'town' of a kind without an owner leaves the next map to
// the text, and so does a companion that is not a 'TWBL' form.
TEST_F(IBLPresetLoadTest, CompanionMapsFollowTheirTownAndTheChosenEntries) {
  ASSERT_TRUE(Load(Text(true)));
  // A mark the text would not give: the companion's maps carry it.
  for (MapRecord* m : MapsOf(camera_)) m->multiplyLevel = 7;
  const fs::path companion = preset_ / "Sunset.twl";
  WriteCompanion(companion);
  const std::string whole = Bytes(companion);
  const std::size_t firstTown = whole.find("town");
  ASSERT_NE(firstTown, std::string::npos);
  std::string waiting = whole;
  // A 'town' chunk is four bytes of id, four of size and a big-endian kind, so offset 11 is the
  // kind's lowest byte. The first map belongs to the camera, whose kind is 1; this turns it into 7
  // while the size and all else stay valid.
  waiting[firstTown + 11] = 7;  // kind 7: no owner
  std::string notTWBL = whole;
  // Bytes 8 to 11 hold the type of the outer FORM, after its id and size. The contents stay whole,
  // so only the type can be the ground for not using the companion.
  notTWBL.replace(8, 4, "TWBX");
  // The levels show the source of each camera map. Without the second background two maps remain,
  // both from the companion. With the first 'town' spoilt, that background comes from the text
  // with 18 and the other two keep 7. With the wrong form type all three come from the text.
  const struct {
    const char* name;
    // Refers to the strings above, which therefore must outlive the table.
    const std::string& bytes;
    bool secondChosen;
    std::vector<int> levels;  // of the camera's maps, sorted
  } cases[] = {
      {"whole, the second background unchecked", whole, false, {7, 7}},
      {"a town of kind 7 first", waiting, true, {7, 7, 18}},
      {"not a TWBL form", notTWBL, true, {18, 18, 18}},
  };
  for (const auto& c : cases) {
    std::ofstream(companion, std::ios::binary | std::ios::trunc) << c.bytes;
    FreshUndo();
    // The steps of LoadFile are spelled out because the chosen entries are changed between
    // PrepareMapEntries and the apply. The Sunset.ibl read here, with its ids, is the one left by
    // the first load of this test. No lights are chosen.
    CFileIBL ibl;
    ibl.SetLocation(Atlas::FS_Locator((preset_ / "Sunset.ibl").c_str()));
    ibl.DeclareSections();
    ibl.errorLimit = -1;
    ASSERT_TRUE(ibl.Read());
    IBLLoadOptions options;
    options.loadMaps = true;
    ASSERT_TRUE(ibl.PrepareMapEntries(options.mapEntries));
    if (!c.secondChosen)
      std::erase_if(options.mapEntries, [](const IBLMapEntry& e) { return e.section->Name() == "Background2"; });
    ASSERT_TRUE(ibl.ApplyLoadOptions(options)) << c.name;
    std::vector<int> levels;
    for (MapRecord* m : MapsOf(camera_)) {
      // A map read from the file must be attached to its owner as well as listed under it.
      EXPECT_EQ(m->owner, camera_) << c.name;
      levels.push_back(m->multiplyLevel);
    }
    std::sort(levels.begin(), levels.end());
    EXPECT_EQ(levels, c.levels) << c.name;
    EXPECT_EQ(TypesOf(world_), (std::vector<int>{18, 20})) << c.name;
  }
}

// The scene of the Sunset preset, saved.
class IBLPresetSaveTest : public IBLPresetLoadTest {
 protected:
  // Sets the time zone to UTC because the header's date and time are compared as text, and kClock
  // must give the same text on every machine. The Sunset preset is then loaded, so there are five
  // maps and two lights to save.
  void SetUp() override {
    IBLPresetLoadTest::SetUp();
    const char* tz = std::getenv("TZ");
    // The value is copied at once: the pointer from getenv may no longer be valid after setenv.
    // `hadTZ_` keeps an unset variable apart from one that is set but empty, so that TearDown can
    // restore either.
    keptTZ_ = tz ? tz : "";
    hadTZ_ = tz != nullptr;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    ASSERT_TRUE(Load(Text(false))) << LastAlert();
    out_ = folder_ / "Out";
  }
  void TearDown() override {
    if (hadTZ_) ::setenv("TZ", keptTZ_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
    IBLPresetLoadTest::TearDown();
  }
  // 2024-03-05 09:07:03 UTC.
  static constexpr std::time_t kClock = 1709629623;
  // Takes the maps and lights from the current scene; the CFileIBL starts out with the declared
  // sections and the header only. The preset becomes a folder under `out_`, with the text and the
  // companion named after it.
  bool Save(const std::string& name, const IBLSaveChoices& choices = {}) {
    CFileIBL preset;
    preset.DeclareSections();
    preset.FillHeader(name, kClock);
    return WriteIBLPreset(preset, Atlas::FS_Locator((out_ / name).c_str()), choices);
  }
  // The saved text, read back.
  std::unique_ptr<CFileIBL> Saved(const std::string& name) {
    // Parses the text only and applies nothing, so the scene stays as it was. A failed read marks
    // the test as failed but still returns an object, so callers need no null check.
    auto ibl = std::make_unique<CFileIBL>((out_ / name / (name + ".ibl")).c_str());
    ibl->DeclareSections();
    ibl->errorLimit = -1;
    EXPECT_TRUE(ibl->Read());
    return ibl;
  }
  // Gives the first match in list order, or null. It suits types that occur once, such as 22, 20
  // and 18; of the two backgrounds of type 21 it would find just the first.
  MapRecord* MapOfType(Element* owner, int type) {
    for (MapRecord* m : MapsOf(owner))
      if (m->mapType == type) return m;
    return nullptr;
  }
  std::size_t AlertCount() const { return feedback_->feedback.alerts.size(); }
  // Lists the dot-names directly under `out_`, where an unfinished save would leave its temporary
  // folder. The iterator throws if `out_` does not exist, so call this after a save has made it.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(out_))
      if (e.path().filename().string().rfind(".", 0) == 0) out.push_back(e.path().filename().string());
    return out;
  }

  fs::path out_;
  std::string keptTZ_;
  bool hadTZ_ = false;
};

TEST_F(IBLPresetSaveTest, ThePresetIsWrittenAsTextCompanionAndImagesAndReadsBack) {
  IBLSaveChoices choices;
  // A line break or a double quote copied as it is would end the value early in a text of quoted
  // lines. The save turns them into a space and single quotes, and the sections after the header
  // must still be read.
  choices.comment = "two\nlines with a \"quoted\" word";
  ASSERT_TRUE(Save("Evening", choices)) << LastAlert();
  const fs::path dir = out_ / "Evening";
  for (const char* f : {"Evening.ibl", "Evening.twl", "bg.png", "bg2.png", "fg.png", "env.png", "ref.png"})
    EXPECT_TRUE(fs::exists(dir / f)) << f;
  EXPECT_EQ(Bytes(dir / "bg.png"), Bytes(preset_ / "bg.png"));
  EXPECT_TRUE(Leftovers().empty());

  const std::string companion = Bytes(dir / "Evening.twl");
  // Keeps the substr calls below in range; substr throws when it starts past the end.
  ASSERT_GT(companion.size(), 40u);
  EXPECT_EQ(companion.substr(0, 4), "FORM");
  EXPECT_EQ(companion.substr(8, 4), "TWBL");
  // The length is given because the literal contains zero bytes and would otherwise end after
  // "town". The twelve bytes are the id, the size 4 and the owner's kind 1, the camera. The map's
  // FORM starts at 24, with its type eight bytes later at 32.
  EXPECT_EQ(companion.substr(12, 12), std::string("town\0\0\0\4\0\0\0\1", 12));
  EXPECT_EQ(companion.substr(24, 4), "FORM");
  EXPECT_EQ(companion.substr(32, 4), "rflc");

  auto saved = Saved("Evening");
  EXPECT_EQ(saved->FindEntry("Header", "Date")->Text(), "2024:03:05");
  EXPECT_EQ(saved->FindEntry("Header", "Time")->Text(), "09:07:03");
  EXPECT_EQ(saved->FindEntry("Header", "Comment")->Text(), "two lines with a 'quoted' word");
  const struct {
    const char* section;
    int id;
    const char* file;
  } sections[] = {{"Background", 1, "bg.png"}, {"Background 2", 2, "bg2.png"}, {"TW Foreground", 3, "fg.png"},
                  {"Reflection", 4, "ref.png"}, {"Enviroment", 5, "env.png"}};
  for (const auto& row : sections) {
    CINISection* section = saved->FindSection(row.section);
    ASSERT_NE(section, nullptr) << row.section;
    EXPECT_TRUE(saved->IsSectionRead(row.section)) << row.section << ": read after the comment";
    EXPECT_EQ(section->FindEntry("TW_ID")->Integer(), row.id) << row.section;
    // Each section writes its keys with its own prefix, such as BGfile or REFfile; IBLKey takes
    // the common part, so one table serves all five.
    EXPECT_EQ(IBLKey(*section, "file")->Text(), row.file) << row.section;
  }
  EXPECT_TRUE(saved->IsSectionRead("Sun"));
  // Saved lights are numbered by position and the Sun takes the first. "Fill", which was Light1 in
  // the loaded preset, is therefore written as Light2.
  ASSERT_NE(saved->FindSection("Light2"), nullptr) << "the light at position 2";
  EXPECT_EQ(saved->FindEntry("Light2", "LIGHTname")->Text(), "Fill");

  // Through the text alone, the lights keep their names.
  fs::remove(dir / "Evening.twl");
  fs::copy_file(dir / "Evening.ibl", preset_ / "Sunset.ibl", fs::copy_options::overwrite_existing);
  // Loads from the Sunset folder, which holds the images but, in this test, no companion. The maps
  // and lights can thus come from the text alone.
  ASSERT_TRUE(Load(Bytes(dir / "Evening.ibl")));
  ExpectWholePreset("read back through the text");
}

// What a reload compares: per map its type, projection, opacity and angles;
// per IBL light its name, colour, intensity and direction.
struct SceneLighting {
  // In order: type, projection, opacity, vertical angle, horizontal angle. ExpectSameLighting
  // depends on the angles being the last two.
  std::vector<std::array<double, 5>> maps;
  std::vector<std::string> lightNames;
  // In order: red, green, blue, intensity, then the direction's x, y and z. The rows run parallel
  // to `lightNames`.
  std::vector<std::array<double, 7>> lights;
};

SceneLighting Lighting(Element* camera, Element* world) {
  SceneLighting out;
  for (Element* owner : {camera, world})
    for (MapRecord* m : MapsOf(owner)) {
      // Skips maps that are no image of a preset, as a save and a reload do not carry them.
      if (MapRecordImageIndex(m) < 0) continue;
      double vertical = 0, horizontal = 0;
      MapRecordGetAngles(*m, &vertical, &horizontal);
      out.maps.push_back({double(m->mapType), double(m->projection), MapRecordGetOpacity(*m), vertical, horizontal});
    }
  // Maps and lights may come back in another order, so the maps are sorted by value and the lights
  // by name before they are compared index by index.
  std::sort(out.maps.begin(), out.maps.end());
  Element* parent = nullptr;
  std::vector<Element*> lights;
  CollectIBLLights(IBLLightSet(), lights, &parent);
  std::sort(lights.begin(), lights.end(), [](Element* a, Element* b) { return NameOf(a) < NameOf(b); });
  for (Element* l : lights) {
    out.lightNames.push_back(NameOf(l));
    std::uint8_t argb[4] = {};
    double intensity = 0;
    // Channel 2050 gives the colour as four bytes with alpha first, so the comparison starts at
    // index 1. Channel 2040 gives the intensity.
    MapOwnerChannelValue(l, 2050, 0.0, ValueTypeColour, argb);
    MapOwnerChannelValue(l, 2040, 0.0, ValueTypeDouble, &intensity);
    double u = 0, v = 0;
    LightToUV(l, &u, &v);
    const Atlas::Vector3 d = UVToDirection(u, v);
    out.lights.push_back({double(argb[1]), double(argb[2]), double(argb[3]), intensity, d.x, d.y, d.z});
  }
  return out;
}

// Type, projection and opacity, and a light's colour and intensity, must match to 1e-9 on either
// way. The caller sets looser bounds only for the angles and directions. The sizes are asserted
// before each loop, so the indexes into `b` stay in range.
void ExpectSameLighting(const SceneLighting& a, const SceneLighting& b, double angleTolerance, double directionTolerance,
                        const std::string& context) {
  ASSERT_EQ(a.maps.size(), b.maps.size()) << context;
  for (std::size_t i = 0; i < a.maps.size(); ++i)
    for (std::size_t k = 0; k < 5; ++k)
      EXPECT_NEAR(a.maps[i][k], b.maps[i][k], k < 3 ? 1e-9 : angleTolerance) << context << " map " << i << "." << k;
  EXPECT_EQ(a.lightNames, b.lightNames) << context;
  ASSERT_EQ(a.lights.size(), b.lights.size()) << context;
  for (std::size_t i = 0; i < a.lights.size(); ++i)
    for (std::size_t k = 0; k < 7; ++k)
      EXPECT_NEAR(a.lights[i][k], b.lights[i][k], k < 4 ? 1e-9 : directionTolerance)
          << context << " light " << i << "." << k;
}

TEST_F(IBLPresetSaveTest, ASavedPresetReadsBackTheSameThroughTheCompanionAndThroughTheText) {
  // Turn a map and aim a light so that the angles are not the text's own.
  MapRecord* reflection = MapOfType(world_, 20);
  // More decimals than a short text value would hold: a reader that loses precision shows up as a
  // difference.
  const double vertical = 12.345678, horizontal = 98.765432;
  MapRecordSetAngles(*reflection, &vertical, &horizontal);
  Element* parent = nullptr;
  std::vector<Element*> lights;
  CollectIBLLights(IBLLightSet(), lights, &parent);
  ASSERT_EQ(lights.size(), 2u);
  AimLight(lights[1], 0.123456, 0.345678);
  // Taken before the save and compared with the scene after each reload, so an error in the saver
  // and one in the loader both count.
  const SceneLighting saved = Lighting(camera_, world_);
  ASSERT_TRUE(Save("Round"));
  const fs::path file = out_ / "Round" / "Round.ibl";
  // The companion goes first because the second round deletes it. Its way is held to 1e-9 for
  // angles and 1e-12 for directions; the text may differ by 1e-4 and 1e-5.
  for (const bool companion : {true, false}) {
    if (!companion) fs::remove(out_ / "Round" / "Round.twl");
    IBLLoadOptions options;
    CFileIBL ibl;
    ASSERT_TRUE(LoadFile(file, options, ibl));
    ExpectSameLighting(saved, Lighting(camera_, world_), companion ? 1e-9 : 1e-4, companion ? 1e-12 : 1e-5,
                       companion ? "through the companion" : "through the text");
  }
}

// A damaged GI group never doubles the preset: one whose chunks pass its
// bounds leaves the companion unused, one damaged inside a channel takes
// the text's GI values; either way the maps and lights come once.
TEST_F(IBLPresetSaveTest, ACompanionWithADamagedGIGroupLoadsThePresetOnce) {
  IBLSaveChoices choices;
  choices.saveGI = true;
  ASSERT_TRUE(Save("Lit", choices)) << LastAlert();
  const fs::path companion = out_ / "Lit" / "Lit.twl";
  const std::string whole = Bytes(companion);
  // The group's type is followed directly by its first channel's FORM. Counted from "TWGI", that
  // FORM's size is at 8, its type at 12, the first chunk inside it at 16 and that chunk's size at
  // 20.
  const std::size_t gi = whole.find("TWGI");
  ASSERT_NE(gi, std::string::npos);
  ASSERT_EQ(whole.compare(gi + 4, 4, "FORM"), 0) << "the group starts with a channel";
  ASSERT_GT(whole.size(), gi + 24);
  // The first channel's size past the group; a chunk inside that channel.
  for (const std::size_t at : {gi + 8, gi + 20}) {
    // Each round starts from the whole file, so the two kinds of damage do not add up.
    std::string bytes = whole;
    // Gives the size 0x7F7F7F7F, over two thousand million: past any bound here, yet still
    // positive when read as a signed number.
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char(0x7F);
    std::ofstream(companion, std::ios::binary | std::ios::trunc) << bytes;
    FreshUndo();
    IBLLoadOptions options;
    CFileIBL ibl;
    ASSERT_TRUE(LoadFile(out_ / "Lit" / "Lit.ibl", options, ibl, true)) << at - gi;
    // Makes sure GI values were chosen at all; with none the damaged group might not be looked at
    // and the test would prove nothing.
    ASSERT_FALSE(options.giEntries.empty());
    ExpectWholePreset("damage at " + std::to_string(at - gi) + " in the GI group");
  }
}

TEST_F(IBLPresetSaveTest, TwoImagesOfOneNameAreBothKept) {
  fs::create_directories(folder_ / "a");
  fs::create_directories(folder_ / "b");
  PutPNG(folder_ / "a" / "sky.png");
  // 8 by 8 instead of 64 by 32, so the two files called sky.png surely differ in their bytes.
  ImageBuffer other(FWRect{0, 0, 8, 8});
  Atlas::FS_Locator b((folder_ / "b" / "sky.png").c_str());
  ASSERT_TRUE(VideoImage::WritePNG(other, b, nullptr));
  MapOfType(camera_, 22)->imageFile = VideoImage::Vid_FileLocator(Atlas::FS_Locator((folder_ / "a/sky.png").c_str()));
  MapOfType(world_, 20)->imageFile = VideoImage::Vid_FileLocator(b);
  ASSERT_TRUE(Save("Twins"));
  const fs::path dir = out_ / "Twins";
  auto saved = Saved("Twins");
  const std::string foreground = IBLKey(*saved->FindSection("TW Foreground"), "file")->Text();
  const std::string reflection = IBLKey(*saved->FindSection("Reflection"), "file")->Text();
  // The foreground is handled before the reflection and so gets the plain name. The reflection
  // finds it taken by other contents and becomes "sky 2.png"; each section must name its own copy.
  EXPECT_EQ(foreground, "sky.png");
  EXPECT_EQ(reflection, "sky 2.png");
  EXPECT_EQ(Bytes(dir / foreground), Bytes(folder_ / "a/sky.png"));
  EXPECT_EQ(Bytes(dir / reflection), Bytes(folder_ / "b/sky.png"));
}

TEST_F(IBLPresetSaveTest, AFailedSaveOverAPresetLeavesItAsItWas) {
  ASSERT_TRUE(Save("Kept"));
  const fs::path dir = out_ / "Kept";
  std::vector<std::pair<std::string, std::string>> before;
  // Pairs of name and contents catch a file that was added, removed or changed. They are sorted
  // since a directory is listed in no fixed order.
  for (const auto& e : fs::directory_iterator(dir)) before.emplace_back(e.path().filename(), Bytes(e.path()));
  std::sort(before.begin(), before.end());
  // The second image is gone: its copy fails after the first map was written.
  fs::remove(preset_ / "bg2.png");
  // The count proves that the failed save raised an alert of its own; LastAlert alone could be
  // showing an earlier one.
  const std::size_t alerts = AlertCount();
  EXPECT_FALSE(Save("Kept"));
  EXPECT_GT(AlertCount(), alerts);
  EXPECT_NE(LastAlert().find("File Write Error"), std::string::npos) << LastAlert();
  std::vector<std::pair<std::string, std::string>> after;
  for (const auto& e : fs::directory_iterator(dir)) after.emplace_back(e.path().filename(), Bytes(e.path()));
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
  EXPECT_TRUE(Leftovers().empty()) << "no temporary folder";
}

TEST_F(IBLPresetSaveTest, TheSharedTexturesReuseOnlyTheSameImage) {
  Atlas::FS_Locator textures;
  PresetTexturesFolder(textures);
  const fs::path shared = textures.PathString();
  fs::remove_all(shared);
  fs::create_directories(shared);
  // A different image of the same name, size and date as bg.png.
  std::string bytes = Bytes(preset_ / "bg.png");
  // Flips bits in one byte near the end. Name, length and, after the next step, date all agree
  // with the original, so only a comparison of the contents can tell the two files apart.
  bytes[bytes.size() - 20] ^= 0x55;
  std::ofstream(shared / "bg.png", std::ios::binary) << bytes;
  fs::last_write_time(shared / "bg.png", fs::last_write_time(preset_ / "bg.png"));
  fs::copy_file(preset_ / "fg.png", shared / "fg.png");  // the same bytes
  // This map already points into the shared folder, so the save must name the file as it is and
  // not copy it onto itself or beside itself.
  MapOfType(world_, 18)->imageFile = VideoImage::Vid_FileLocator(Atlas::FS_Locator((shared / "fg.png").c_str()));
  IBLSaveChoices choices;
  choices.sharedTextures = true;
  ASSERT_TRUE(Save("Shared", choices));
  auto saved = Saved("Shared");
  // The name bg.png is taken by a different image, so the preset's own goes in under the next free
  // name and the text must follow.
  EXPECT_EQ(IBLKey(*saved->FindSection("Background"), "file")->Text(), "bg 2.png");
  EXPECT_EQ(Bytes(shared / "bg 2.png"), Bytes(preset_ / "bg.png"));
  EXPECT_EQ(Bytes(shared / "bg.png"), bytes) << "the other image stays";
  EXPECT_EQ(IBLKey(*saved->FindSection("TW Foreground"), "file")->Text(), "fg.png") << "equal bytes are reused";
  EXPECT_EQ(IBLKey(*saved->FindSection("Enviroment"), "file")->Text(), "fg.png") << "already in the folder";
  EXPECT_FALSE(fs::exists(shared / "fg 2.png"));
  EXPECT_FALSE(fs::exists(out_ / "Shared" / "bg.png")) << "nothing copied into the preset";
}

// The load dialog over a preset read from its text.
class IBLLoadDialogTest : public IBLPresetLoadTest {
 protected:
  // Fills the members that a dialog is built from. The entries refer to sections of `ibl_`, so
  // both are kept in the fixture for as long as a dialog of the test uses them.
  void Read(const std::string& text) {
    const fs::path file = preset_ / "Sunset.ibl";
    std::ofstream(file, std::ios::binary) << text;
    ibl_.SetLocation(Atlas::FS_Locator(file.c_str()));
    ibl_.DeclareSections();
    ibl_.errorLimit = -1;
    ASSERT_TRUE(ibl_.Read());
    ASSERT_TRUE(ibl_.PrepareMapEntries(entries_));
  }
  // Flattens the list: a row, then its children with two spaces in front. Collapsed rows are
  // included, as expansion is not looked at.
  static std::vector<std::string> Texts(const IBLRowList& list) {
    std::vector<std::string> out;
    for (const auto& row : list.Rows()) {
      out.push_back(row->GetText().CString());
      for (const auto& child : row->Children()) out.push_back("  " + std::string(child->GetText().CString()));
    }
    return out;
  }
  // False also when no view has the id, so a false result does not prove that the box exists.
  static bool Dimmed(FWLoadIBLDialog& d, std::int32_t id) {
    FWView* v = d.ViewMngr().FindViewById(id);
    return v && v->IsDisabled();
  }
  CFileIBL ibl_;
  std::vector<IBLMapEntry> entries_;
};

TEST_F(IBLLoadDialogTest, TheDialogShowsThePresetGroupedAndReadsTheChoices) {
  Read(Text(false) + "[TW_GI General Options]\r\nGI Enabled = 1\r\nRay Count = 64\r\n");
  FWLoadIBLDialog dialog(ibl_, entries_, nullptr);
  ASSERT_TRUE(dialog.Build());
  EXPECT_STREQ(dialog.GetTitle().CString(), "Load Sunset.ibl");
  const std::vector<std::string> maps = Texts(dialog.Rows(FWLoadIBLDialog::kMapList));
  // The two backgrounds share a group; foreground, reflection and environment have one each. Four
  // groups and five images make nine rows.
  ASSERT_EQ(maps.size(), 9u) << "a group per kind in turn and five images";
  EXPECT_EQ(maps[1], "  bg.png");
  EXPECT_EQ(maps[2], "  bg2.png");
  // The Sun's 2 is its SUNmulti. "Fill" sets no such key and is listed with 1.
  EXPECT_EQ(Texts(dialog.Rows(FWLoadIBLDialog::kLightList)),
            (std::vector<std::string>{"Sun <Intensity = 2>", "Fill <Intensity = 1>"}));
  EXPECT_EQ(Texts(dialog.Rows(FWLoadIBLDialog::kGIList)),
            (std::vector<std::string>{"General Options", "  GI Enabled : 1", "  Ray Count : 64"}));
  EXPECT_FALSE(Dimmed(dialog, FWLoadIBLDialog::kLightsBox));

  // An unchecked image drops itself; an unchecked entry under a checked GI
  // group drops only itself.
  dialog.Rows(FWLoadIBLDialog::kMapList).Rows()[0]->Children()[1]->SetChecked(false);
  dialog.Rows(FWLoadIBLDialog::kGIList).Rows()[0]->Children()[0]->SetChecked(false);
  dialog.Rows(FWLoadIBLDialog::kLightList).Rows()[0]->SetChecked(false);
  dialog.Rows(FWLoadIBLDialog::kMapList).Rows()[0]->SetExpanded(false);  // rows of collapsed groups count
  IBLLoadOptions options;
  ReadLoadChoices(dialog, options);
  EXPECT_TRUE(options.loadMaps);
  // Five images less bg2.png. Its group stays checked, and the order of the others is unchanged,
  // so fg.png moves up to second place.
  ASSERT_EQ(options.mapEntries.size(), 4u);
  EXPECT_EQ(options.mapEntries[0].FileName(), "bg.png");
  EXPECT_EQ(options.mapEntries[1].FileName(), "fg.png");
  ASSERT_EQ(options.lightEntries.size(), 1u);
  EXPECT_EQ(options.lightEntries[0].section->Name(), "Light1");
  ASSERT_EQ(options.giEntries.size(), 1u);
  EXPECT_EQ(options.giEntries[0]->Key(), "Ray Count");

  // An unchecked GI group drops its checked entries; "No maps" drops every map.
  dialog.Rows(FWLoadIBLDialog::kGIList).Rows()[0]->SetChecked(false);
  FWSetPopupValue(&dialog, FWLoadIBLDialog::kMapsPopup, 1, nullptr);
  // Reads into the same options again: the lists must be replaced, not added to, or the entries of
  // the first reading would still be there.
  ReadLoadChoices(dialog, options);
  EXPECT_FALSE(options.loadMaps);
  EXPECT_TRUE(options.mapEntries.empty());
  EXPECT_TRUE(options.giEntries.empty());
}

// The analysis window stands in: it records the images it is asked for.
class RecordingViewer : public IBLImageViewerServices {
 public:
  // Answers true, as a viewer that did show the image would.
  bool ShowPresetImage(const Atlas::FS_Locator& image) override {
    shown.push_back(image.PathString());
    return true;
  }
  std::vector<std::string> shown;
};

// The image row double-clicked as the dialog opens.
class DoubleClickedLoadDialog : public FWLoadIBLDialog {
 public:
  using FWLoadIBLDialog::FWLoadIBLDialog;
  // Called by RunModal as the dialog opens, so the image is shown and the dialog ends without a
  // user. Built without a `row`, the dialog does nothing here.
  void PrepareModal() override {
    if (row) shownOnOpen = ShowMapImage(*row);
  }
  const IBLRow* row = nullptr;
  bool shownOnOpen = false;
};

TEST_F(IBLLoadDialogTest, ADoubleClickOnAnImageRowShowsItAndEndsTheDialogUnconfirmed) {
  Read(Text(false));
  RecordingViewer viewer;
  IBLImageViewers::Install(&viewer);
  DoubleClickedLoadDialog dialog(ibl_, entries_, nullptr);
  ASSERT_TRUE(dialog.Build());
  const IBLRowList& maps = dialog.Rows(FWLoadIBLDialog::kMapList);
  ASSERT_FALSE(maps.Empty());
  EXPECT_FALSE(dialog.ShowMapImage(*maps.Rows()[0])) << "a group row shows nothing";
  EXPECT_TRUE(viewer.shown.empty());
  // The second image of the first group, bg2.png: the viewer must get the path of this row and not
  // of the first one.
  dialog.row = maps.Rows()[0]->Children()[1].get();
  // The result 0 means unconfirmed, so a caller would not load the preset after the image was
  // shown.
  EXPECT_EQ(dialog.RunModal(), 0);
  EXPECT_TRUE(dialog.shownOnOpen);
  EXPECT_EQ(viewer.shown, std::vector<std::string>{(preset_ / "bg2.png").string()});
  // The viewer is a local object, so the installed pointer has to be cleared before it goes out of
  // scope.
  IBLImageViewers::Install(nullptr);
}

TEST_F(IBLLoadDialogTest, KindsInTurnMakeNewGroupsAndMissingPartsDimTheirBoxes) {
  Read("[Header]\r\n[Background]\r\nBGfile = \"bg.png\"\r\n[Enviroment]\r\nEVfile = \"env.png\"\r\n"
       "[Sun]\r\n");
  // Kinds 0, 4, 0: the entries' order, not the kinds, makes the groups.
  std::swap(entries_[0], entries_[1]);
  // Traced from background and environment: the swap gives 4, 0, the copy makes it 4, 0, 0, and
  // the last swap gives 0, 4, 0. Grouping by kind would make two groups; a new group at each
  // change of kind makes three.
  entries_.push_back(entries_[1]);
  std::swap(entries_[0], entries_[1]);
  FWLoadIBLDialog dialog(ibl_, entries_, nullptr);
  ASSERT_TRUE(dialog.Build());
  EXPECT_EQ(dialog.Rows(FWLoadIBLDialog::kMapList).Rows().size(), 3u);
  EXPECT_EQ(Texts(dialog.Rows(FWLoadIBLDialog::kLightList)), std::vector<std::string>{"Sun <Intensity = 1>"})
      << "a read Sun without keys is listed";
  EXPECT_TRUE(dialog.Rows(FWLoadIBLDialog::kGIList).Empty());
  EXPECT_FALSE(FWGetCheckBoxValue(&dialog, FWLoadIBLDialog::kGIBox));
  EXPECT_TRUE(Dimmed(dialog, FWLoadIBLDialog::kGIBox));

  CFileIBL lightless;
  lightless.SetLocation(Atlas::FS_Locator((preset_ / "Sunset.ibl").c_str()));
  lightless.DeclareSections();
  // Replaced before Read, so `lightless` sees a file with a header alone. Its Sun exists through
  // DeclareSections but was not read.
  std::ofstream(preset_ / "Sunset.ibl", std::ios::binary | std::ios::trunc) << "[Header]\r\n";
  ASSERT_TRUE(lightless.Read());
  std::vector<IBLMapEntry> none;
  FWLoadIBLDialog empty(lightless, none, nullptr);
  ASSERT_TRUE(empty.Build());
  EXPECT_TRUE(empty.Rows(FWLoadIBLDialog::kLightList).Empty()) << "a Sun of the schema that was not read";
  // With nothing to load, the lights box is dimmed but stays checked, while the GI box above is
  // both dimmed and unchecked.
  EXPECT_TRUE(FWGetCheckBoxValue(&empty, FWLoadIBLDialog::kLightsBox));
  EXPECT_TRUE(Dimmed(empty, FWLoadIBLDialog::kLightsBox));
}

TEST_F(IBLPresetSaveTest, TheSaveDialogListsTheHeaderAndLeavesTheProgramClipboardAlone) {
  FWClipboard* clipboard = FWGetClipboard();
  clipboard->Clear();
  ImageBuffer copied(FWRect{0, 0, 2, 2});
  clipboard->SetData(new FWClipboardImage(copied));  // what the user had copied
  CFileIBL preset;
  preset.DeclareSections();
  preset.FillHeader("Dusk", kClock);
  FWSaveIBLDialog dialog(preset, "Dusk");
  ASSERT_TRUE(dialog.Build());
  EXPECT_STREQ(dialog.GetTitle().CString(), "Save IBL Preset Dusk");
  // Build looks for a picture on the system clipboard. The program's clipboard must still hold its
  // one image afterwards.
  EXPECT_EQ(clipboard->Count(), 1u) << "the system clipboard is read into a clipboard of its own";
  EXPECT_NE(clipboard->Get<FWClipboardImage>(), nullptr);
  std::vector<std::string> rows;
  for (const auto& row : dialog.HeaderRows().Rows()) rows.push_back(row->GetText().CString());
  EXPECT_EQ(rows.size(), preset.FindSection("Header")->Entries().size() - 2) << "all but the icon and comment";
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Date : \"2024:03:05\""), rows.end());
  EXPECT_EQ(std::find(rows.begin(), rows.end(), "Comment : "), rows.end());
  const IBLSaveChoices defaults = dialog.Choices();
  EXPECT_TRUE(defaults.saveMaps);
  EXPECT_FALSE(defaults.sharedTextures) << "copies beside the preset unless the user asks for the shared folder";
  clipboard->Clear();

  // Whether Build found an icon depends on what the system clipboard holds on the machine running
  // the test. The refusal to paste can only be checked when there was none.
  if (!dialog.Icon()) {
    const std::size_t alerts = AlertCount();
    dialog.PasteIcon();
    EXPECT_EQ(AlertCount(), alerts + 1);
    EXPECT_EQ(LastAlert(), "There is no picture on the clipboard to paste as the preset's icon.");
    EXPECT_EQ(dialog.Icon(), nullptr);
  }
  ImageBuffer picture(FWRect{0, 0, 300, 200});
  // 300 pixels of four bytes make 1200 bytes a row. All are set to 7, the alpha included, so the
  // 255 expected below must come from the icon code and not from the picture.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 1200; ++x) picture.Row(y)[x] = 7;
  auto icon = IBLIconFromImage(picture);
  ASSERT_EQ(icon->Width(), 128);
  ASSERT_EQ(icon->Height(), 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) ASSERT_EQ(icon->Row(y)[4 * x + 3], 255) << x << "," << y;
  // The left pixel of the middle row has the picture's colour: the scaled picture reaches the
  // icon's edge there.
  EXPECT_EQ(icon->Row(64)[0], 7);
}

std::vector<std::uint8_t> SeedBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The companion check's fuzz seeds (tests/data/fuzz/ibl_companion), the
// companion the saver writes now and deterministic mutations of them: the
// check takes a whole companion, refuses a cut or damaged one, and in
// every case leaves the scene and the preset's entries as they were,
// allocating nothing the bytes do not account for.
class IBLCompanionSeeds : public IBLPresetLoadTest {
 protected:
  void SetUp() override {
    IBLPresetLoadTest::SetUp();
    // The options refer to entries of `seedPreset_`, so both are members and live through all the
    // checks of a test.
    ASSERT_TRUE(IBLCompanionFuzz::PreparePreset((folder_ / "Seeds").string(), seedPreset_, options_));
  }
  // The companion the saver writes for the preset's scene, GI included.
  std::vector<std::uint8_t> SavedCompanion() {
    // Loads a second copy of the preset into the scene, then saves that scene with GI switched on
    // and returns the companion's bytes. A failure at any step gives an empty vector, which
    // callers must test for. The clock is fixed at 0.
    CFileIBL loaded;
    IBLLoadOptions options;
    if (!IBLCompanionFuzz::PreparePreset((folder_ / "In").string(), loaded, options) ||
        !loaded.ApplyLoadOptions(options))
      return {};
    CFileIBL saved;
    saved.DeclareSections();
    saved.FillHeader("Saved", 0);
    IBLSaveChoices choices;
    choices.saveGI = true;
    if (!WriteIBLPreset(saved, Atlas::FS_Locator((folder_ / "Out" / "Saved").c_str()), choices)) return {};
    return SeedBytes(folder_ / "Out" / "Saved" / "Saved.twl");
  }
  // The result tells whether the scene and the entries were left as they were; whether the
  // companion was taken is reported apart, through `accepted`. A refusal is therefore no failure.
  bool Check(const std::vector<std::uint8_t>& bytes, bool* accepted = nullptr) {
    return IBLCompanionFuzz::CheckLeavesSceneAlone(bytes.data(), bytes.size(), options_, accepted);
  }

  CFileIBL seedPreset_;
  IBLLoadOptions options_;
};

TEST_F(IBLCompanionSeeds, WholeSeedsAreTakenAndCutOrDamagedOnesRefusedLeavingTheSceneAlone) {
  const fs::path seeds = fs::path(TEST_DATA_DIR) / "fuzz" / "ibl_companion";
  // The seed's name tells whether the check takes it.
  const std::map<std::string, bool> expected = {
      {"whole.twl", true},           {"whole_gi.twl", true},      {"cut_in_map.twl", false},
      {"cut_in_light.twl", false},   {"huge_form.twl", false},    {"short_town.twl", false},
      {"wrong_form_type.twl", false}, {"map_past_form.twl", false},  {"gi_past_group.twl", false},
  };
  std::size_t seen = 0;
  for (const auto& entry : fs::directory_iterator(seeds)) {
    const std::string name = entry.path().filename().string();
    const auto it = expected.find(name);
    ASSERT_NE(it, expected.end()) << "a seed without an expectation: " << name;
    bool accepted = false;
    EXPECT_TRUE(Check(SeedBytes(entry.path()), &accepted)) << name;
    EXPECT_EQ(accepted, it->second) << name;
    ++seen;
  }
  // The loop finds seeds that have no expectation; this finds expectations whose seed is gone.
  EXPECT_EQ(seen, expected.size());
}

TEST_F(IBLCompanionSeeds, TheSaversCompanionAndItsMutationsLeaveTheSceneAlone) {
  const std::vector<std::uint8_t> saved = SavedCompanion();
  ASSERT_GT(saved.size(), 64u) << LastAlert();
  bool accepted = false;
  ASSERT_TRUE(Check(saved, &accepted));
  EXPECT_TRUE(accepted) << "what the saver writes reads whole";
  std::vector<std::vector<std::uint8_t>> seeds = {saved};
  for (const auto& entry : fs::directory_iterator(fs::path(TEST_DATA_DIR) / "fuzz" / "ibl_companion"))
    seeds.push_back(SeedBytes(entry.path()));

  // With a fixed seed the standard engine gives the same numbers everywhere. They are reduced with
  // % because the library's distributions may differ between platforms.
  std::mt19937 random(136);
  // Sizes at the edges of a reader's arithmetic: empty, around a four-byte value, the largest and
  // smallest signed numbers, and unsigned values that overflow when a header's length is added.
  const std::uint32_t interesting[] = {0, 3, 4, 5, 8, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFF8u};
  std::size_t refused = 0;
  for (int i = 0; i < 500; ++i) {
    std::vector<std::uint8_t> m = seeds[random() % seeds.size()];
    // At least 16 bytes keep `m.size() - 4` positive. Each position below is less than that, so a
    // four-byte store fits. In a file of 100 bytes the aligned choice runs from 0 to 92, as the
    // last one, 96, wraps to 0.
    if (m.size() < 16) continue;
    const int changes = 1 + int(random() % 3);
    for (int c = 0; c < changes; ++c) {
      // Mostly on a 4-byte boundary, where the chunk ids and sizes are.
      const std::size_t at = (random() % 2 ? random() % (m.size() - 4) : (random() % (m.size() / 4)) * 4 % (m.size() - 4));
      if (random() % 2) Atlas::StoreBE32(&m[at], interesting[random() % std::size(interesting)]);
      else m[at] = std::uint8_t(random());
    }
    // About one in eight is also cut to a shorter length, possibly to nothing.
    if (random() % 8 == 0) m.resize(random() % m.size());
    bool taken = false;
    ASSERT_TRUE(Check(m, &taken)) << "mutation " << i;
    refused += taken ? 0 : 1;
  }
  EXPECT_GT(refused, 0u) << "the mutations reach the check's refusals";
}

// Deterministic mutations of the saver's companion, GI included, loaded
// whole: whatever the companion holds, the preset's maps come once each, of
// their sections' kinds on their owners, and its two lights once.
TEST_F(IBLPresetSaveTest, MutatedCompanionsLoadEachMapAndLightOnce) {
  IBLSaveChoices choices;
  choices.saveGI = true;
  ASSERT_TRUE(Save("Lit", choices)) << LastAlert();
  const fs::path companion = out_ / "Lit" / "Lit.twl";
  const std::string whole = Bytes(companion);
  std::mt19937 random(5);
  const std::uint32_t interesting[] = {0, 4, 0x7FFFFFFF, 0xFFFFFFFFu, 8};
  // Unlike the seed test above, this runs the real load each time. The scene of one round is the
  // start of the next, so a map or light left over or doubled would fail the counts at once.
  for (int i = 0; i < 300; ++i) {
    std::string m = whole;
    const int changes = 1 + int(random() % 3);
    for (int c = 0; c < changes; ++c) {
      const std::size_t at = random() % (m.size() - 4);
      if (random() % 2) Atlas::StoreBE32(&m[at], interesting[random() % std::size(interesting)]);
      else m[at] = char(random());
    }
    if (random() % 8 == 0) m.resize(random() % m.size());
    std::ofstream(companion, std::ios::binary | std::ios::trunc) << m;
    FreshUndo();
    IBLLoadOptions options;
    CFileIBL ibl;
    // The load must succeed whatever the companion holds, since the text beside it is whole and
    // can supply each part.
    ASSERT_TRUE(LoadFile(out_ / "Lit" / "Lit.ibl", options, ibl, true)) << "mutation " << i;
    // A light's name is its own in the companion: the counts tell.
    ASSERT_EQ(TypesOf(camera_), (std::vector<int>{21, 21, 22})) << "mutation " << i;
    ASSERT_EQ(TypesOf(world_), (std::vector<int>{18, 20})) << "mutation " << i;
    ASSERT_EQ(IBLLightNames().size(), 2u) << "mutation " << i;
    ASSERT_EQ(LightNames().size(), lightsBefore_ + 2) << "mutation " << i;
  }
}

}  // namespace

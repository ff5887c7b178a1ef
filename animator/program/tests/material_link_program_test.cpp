// Materials in the running program: a group linked to a material renders
// with the material's surface, and a material or texture maps copied to the
// clipboard paste onto other elements, their images looked for first.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/timing.h"
#include "animator/dialogs/verify_file_services.h"
#include "animator/files/material_clipboard.h"
#include "animator/files/project_operations.h"
#include "animator/files/surface_record.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/surfaces/material_element.h"
#include "animator/materials/surfaces/surface_links.h"
#include "animator/materials/surfaces/surface_records.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/map_record.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/selection_paste_services.h"
#include "base/object_list.h"
#include "framework/image_codec/png_file.h"
#include "framework/program_clipboard.h"
#include "rendered_scene_fixture.h"

namespace {

namespace fs = std::filesystem;
using rendered_scene::Rgb;

class MaterialInProgram : public rendered_scene::RenderedSceneTest {
 protected:
  void AdjustOutput(ImageOutputSpec& output) override {
    output.qualityLevel = 7;  // no alpha channel: the background is painted
  }
  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "materials.prj").c_str()))) << LastAlert();
    UseTestOutput();
    gProjectTime.rangeMode = 3;
    kept_ = VerifyFiles::Get();
    VerifyFiles::Install(&verify_);
  }
  void TearDown() override {
    VerifyFiles::Install(kept_);
    ClearClipboard();
    // The scene's elements go next; the selection must not outlive them.
    Selection_Clear();
    RenderedSceneTest::TearDown();
  }

  // The program's start makes the ring; the headless scene here has none:
  // one for the test then.
  struct UndoRing {
    UndoRing() : own(!Undo_RingExists()) {
      if (own) Undo_CreateRing(8);
    }
    ~UndoRing() {
      if (own) Undo_DestroyRing();
    }
    UndoRing(const UndoRing&) = delete;
    UndoRing& operator=(const UndoRing&) = delete;
    bool own;
  };

  // A white cube of side 2 about the origin.
  Element* Cube(const char* name) {
    return Import(name, [](const fs::path& file) { group_file::WriteCubeObjectFile(file, 2); });
  }
  static Element* NewMaterial() {
    Element* m = Element_Create(kKindMaterial);
    Element_AddToScene(m);
    return m;
  }
  // A texture map of the element with its channels, naming the image.
  static MapRecord* AddMap(Element* owner, std::int16_t type, const fs::path& image) {
    MapRecord* map = MapRecordCreate(owner, 1, 1, type, 3, nullptr);
    map->imageFile = Atlas::FS_Locator(image.c_str());
    Element_SetTextureMaps(owner, Atlas::ListAppend(Element_GetTextureMaps(owner), map));
    MapRecordCreateChannels(*map, false);
    return map;
  }
  static std::vector<MapRecord*> MapsOf(const Element* e) {
    std::vector<MapRecord*> out;
    for (Atlas::ObjectNode* n = Element_GetTextureMaps(e); n; n = n->next) out.push_back(static_cast<MapRecord*>(n));
    return out;
  }
  static std::string ImageOf(MapRecord* map) { return map->imageFile.Locator().PathString(); }
  static std::vector<int> Colour(Element* e) {
    std::uint8_t argb[4] = {};
    Channel_GetCurrentValue(Channel_FindById(Element_GetChannels(e), 2010), ValueTypeColour, argb);
    return {argb[1], argb[2], argb[3]};
  }
  // The material's surface and maps as 'TWMA'.
  static void CopyMaterial(Element* material) {
    MaterialRecord record;
    MaterialInit(&record);
    Surface_ReadRecord(&record, material, 0);
    ASSERT_TRUE(MaterialCopyToClipboard(record, Element_GetChannels(material), Element_GetTextureMaps(material)));
  }
  // The reader the Edit menu pastes with, onto one element in one step.
  static bool Paste(SelectionPasteServices* reader, Atlas::FourCC type, Element* target, std::int32_t group = 0) {
    if (!reader || !reader->SelectionPaste_Read(ClipboardData(type))) return false;
    {
      SceneUndoStep step;
      reader->SelectionPaste_Apply(target, group);
    }
    reader->SelectionPaste_Done();
    return true;
  }
  void Png(const fs::path& path) {
    std::vector<std::uint8_t> pixels(16 * 8 * 4, 90);
    std::string error;
    ASSERT_TRUE(FWWritePngBGRA(path.string(), pixels.data(), 16, 8, 16 * 4, error)) << error;
  }

  // Answers the missing-file question as told, and counts it.
  class Verify final : public VerifyFileServices {
   public:
    VerifyFileResult VerifyFile(const FWString&, const FWString&, std::int32_t, const Atlas::FS_Locator&,
                                Atlas::FS_Locator& located) override {
      ++asked;
      if (answer == kVerifyLocated) located = file;
      return answer;
    }
    VerifyFileResult answer = kVerifyCancel;
    Atlas::FS_Locator file;
    int asked = 0;
  };
  Verify verify_;
  VerifyFileServices* kept_ = nullptr;
};

TEST_F(MaterialInProgram, AGroupLinkedToAMaterialRendersWithItsSurface) {
  MapsOff();
  Element* cube = Cube("cube.fact");
  ASSERT_NE(cube, nullptr);
  AimCameraAtOrigin();
  // A red material drawn in its own colour (`flgc` bit 7), not the facets'.
  Element* red = NewMaterial();
  SetColour(red, 2010, 255, 0, 0);
  Surface_SetFlgc(red, 1 << 7);

  // Unlinked, the cube shows its own white.
  const Rgb own = RenderFrameZero();
  ASSERT_EQ(own.width, 320);
  const std::uint8_t* p = own.At(160, 120);
  EXPECT_GT(p[0], 100);
  EXPECT_GT(p[1], p[0] / 2) << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]);
  EXPECT_GT(p[2], p[0] / 2);

  ASSERT_TRUE(GroupsLinkMaterial(red, {cube})) << LastAlert();
  const Rgb linked = RenderFrameZero();
  ASSERT_EQ(linked.width, 320);
  p = linked.At(160, 120);
  EXPECT_GT(p[0], 100) << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]);
  EXPECT_LT(p[1], p[0] / 4);
  EXPECT_LT(p[2], p[0] / 4);
  const std::uint8_t* corner = linked.At(0, 0);
  EXPECT_EQ((std::vector<int>{corner[0], corner[1], corner[2]}), (std::vector<int>{0, 64, 128}));
}

// The undo store keeps a link's mode with its material: an unlink undone
// renders with the material again.
TEST_F(MaterialInProgram, UndoingAnUnlinkGivesTheLinkBackWithItsMode) {
  const UndoRing ring;
  Element* cube = Cube("cube.fact");
  ASSERT_NE(cube, nullptr);
  Element* material = NewMaterial();
  ASSERT_TRUE(GroupsLinkMaterial(material, {cube}));
  Selection_Clear();
  Selection_Add(cube);
  const std::int32_t depth = Undo_Depth();
  GroupsUnlinkMaterial();
  ASSERT_EQ(Group_GetLinkedMaterial(cube), nullptr);
  ASSERT_EQ(Undo_Depth(), depth + 1) << Undo_IsAvailable();
  Undo_PerformStep();
  EXPECT_EQ(Group_GetLinkedMaterial(cube), material);
  EXPECT_EQ(Group_GetMaterialLinkMode(cube), 1);
  EXPECT_EQ(Group_GetMaterialSource(cube), material);
}

TEST_F(MaterialInProgram, APastedMaterialWhoseMapImageIsMissingKeepsTheTargetsMaps) {
  Element* target = Cube("target.fact");
  ASSERT_NE(target, nullptr);
  Png(folder_ / "bark.png");
  Png(folder_ / "moss.png");
  AddMap(target, 5, folder_ / "bark.png");
  AddMap(target, 6, folder_ / "moss.png");
  Element* source = NewMaterial();
  SetColour(source, 2010, 255, 0, 0);
  AddMap(source, 5, folder_ / "gone" / "lost.png");
  CopyMaterial(source);
  ASSERT_TRUE(ClipboardHasType(kMaterialClipType));
  SelectionPasteServices* reader = MaterialPaste::Get();
  ASSERT_NE(reader, nullptr) << "the program installs the material paste";

  // The user cannot find the image: the surface comes, the maps stay.
  verify_.answer = kVerifyCancel;
  ASSERT_TRUE(Paste(reader, kMaterialClipType, target));
  EXPECT_EQ(verify_.asked, 1);
  EXPECT_EQ(Colour(target), (std::vector<int>{255, 0, 0}));
  std::vector<MapRecord*> maps = MapsOf(target);
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(ImageOf(maps[0]), (folder_ / "bark.png").string());
  EXPECT_EQ(ImageOf(maps[1]), (folder_ / "moss.png").string());

  // Removing the map is the same: nothing of the file's maps is left.
  verify_.answer = kVerifyRemove;
  ASSERT_TRUE(Paste(reader, kMaterialClipType, target));
  EXPECT_EQ(MapsOf(target).size(), 2u);

  // Located: the target's maps give way to the pasted one.
  Png(folder_ / "found.png");
  verify_.answer = kVerifyLocated;
  verify_.file = Atlas::FS_Locator((folder_ / "found.png").c_str());
  ASSERT_TRUE(Paste(reader, kMaterialClipType, target));
  maps = MapsOf(target);
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(ImageOf(maps[0]), (folder_ / "found.png").string());
  EXPECT_EQ(maps[0]->owner, target);
  EXPECT_NE(maps[0]->channelFolder, 0);
}

// The answer to the question of a pasted material's maps: they replace the
// target's unlocked maps, join them, or stay out while the surface comes.
TEST_F(MaterialInProgram, APastedMaterialsMapsReplaceJoinOrLeaveTheTargetsMaps) {
  Png(folder_ / "bark.png");
  Png(folder_ / "moss.png");
  Png(folder_ / "found.png");
  Element* source = NewMaterial();
  SetColour(source, 2010, 255, 0, 0);
  AddMap(source, 5, folder_ / "found.png");
  CopyMaterial(source);
  auto* reader = static_cast<MaterialPasteServices*>(MaterialPaste::Get());
  ASSERT_NE(reader, nullptr);
  const struct {
    MaterialMapsPaste how;
    std::vector<std::string> images;
  } cases[] = {
      {MaterialMapsPaste::kReplace, {(folder_ / "found.png").string()}},
      {MaterialMapsPaste::kJoin,
       {(folder_ / "bark.png").string(), (folder_ / "moss.png").string(), (folder_ / "found.png").string()}},
      {MaterialMapsPaste::kLeaveOut, {(folder_ / "bark.png").string(), (folder_ / "moss.png").string()}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.how));
    Element* target = Cube(("target" + std::to_string(++n) + ".fact").c_str());
    ASSERT_NE(target, nullptr);
    AddMap(target, 5, folder_ / "bark.png");
    AddMap(target, 6, folder_ / "moss.png");
    ASSERT_TRUE(reader->SelectionPaste_Read(ClipboardData(kMaterialClipType)));
    EXPECT_TRUE(reader->MaterialPaste_CarriesMaps());
    reader->MaterialPaste_TakeMaps(c.how);
    {
      SceneUndoStep step;
      reader->SelectionPaste_Apply(target, 0);
    }
    reader->SelectionPaste_Done();
    EXPECT_EQ(Colour(target), (std::vector<int>{255, 0, 0}));
    std::vector<std::string> images;
    for (MapRecord* map : MapsOf(target)) images.push_back(ImageOf(map));
    std::sort(images.begin(), images.end());
    std::vector<std::string> expected = c.images;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(images, expected);
  }

  // A material without maps carries none to ask about.
  Element* plain = NewMaterial();
  CopyMaterial(plain);
  ASSERT_TRUE(reader->SelectionPaste_Read(ClipboardData(kMaterialClipType)));
  EXPECT_FALSE(reader->MaterialPaste_CarriesMaps());
  reader->SelectionPaste_Done();
}

// A material pasted onto two groups is one step: Undo gives each its own
// surface, maps and channels back. The payload cut at any byte pastes
// nothing, and a paste of it undoes the same way.
TEST_F(MaterialInProgram, AMaterialPastedOntoTwoGroupsUndoesForBothAndACutOnePastesNothing) {
  const UndoRing ring;
  Png(folder_ / "bark.png");
  Png(folder_ / "found.png");
  Element* source = NewMaterial();
  SetColour(source, 2010, 255, 0, 0);
  AddMap(source, 5, folder_ / "found.png");
  CopyMaterial(source);
  const ClipboardSnapshot copied = ClipboardData(kMaterialClipType);
  const std::vector<std::uint8_t> bytes(copied.bytes.get(), copied.bytes.get() + copied.length);
  ASSERT_GT(bytes.size(), 12u);

  Element* a = Cube("a.fact");
  Element* b = Cube("b.fact");
  ASSERT_TRUE(a && b);
  SetColour(a, 2010, 0, 255, 0);
  SetColour(b, 2010, 0, 0, 255);
  AddMap(a, 6, folder_ / "bark.png");
  // Colour as its channel gives it at the start, map images and channel
  // ids of an element.
  auto state = [&](Element* e) {
    std::vector<std::string> out;
    std::uint8_t argb[4] = {};
    ChannelTiming at;
    ChannelTiming_Init(&at, 2, TimingNoStoreBit, 0, 0.0, 0);
    Channel_Evaluate(Channel_FindById(Element_GetChannels(e), 2010), &at, ValueTypeColour, argb);
    for (int i = 1; i < 4; ++i) out.push_back(std::to_string(argb[i]));
    for (MapRecord* map : MapsOf(e)) out.push_back(ImageOf(map));
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) out.push_back(std::to_string(c->id));
    return out;
  };
  const auto beforeA = state(a), beforeB = state(b);
  auto* reader = static_cast<MaterialPasteServices*>(MaterialPaste::Get());
  ASSERT_NE(reader, nullptr);
  auto pasteBoth = [&](std::size_t size) {
    PutClipboardData(kMaterialClipType, bytes.data(), std::uint32_t(size));
    const bool read = reader->SelectionPaste_Read(ClipboardData(kMaterialClipType));
    if (read) {
      reader->MaterialPaste_TakeMaps(MaterialMapsPaste::kReplace);
      SceneUndoStep step;
      reader->SelectionPaste_Apply(a, 0);
      reader->SelectionPaste_Apply(b, 0);
    }
    reader->SelectionPaste_Done();
    return read;
  };

  const std::int32_t depth = Undo_Depth();
  ASSERT_TRUE(pasteBoth(bytes.size()));
  ASSERT_EQ(Undo_Depth(), depth + 1);
  for (Element* e : {a, b}) {
    EXPECT_EQ(Colour(e), (std::vector<int>{255, 0, 0}));
    const std::vector<MapRecord*> maps = MapsOf(e);
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(ImageOf(maps[0]), (folder_ / "found.png").string());
    EXPECT_EQ(maps[0]->owner, e);
  }
  Undo_PerformStep();
  EXPECT_EQ(state(a), beforeA);
  EXPECT_EQ(state(b), beforeB);

  // A cut past the FORM's end drops only its pad byte.
  const std::size_t formEnd =
      8 + (std::size_t(bytes[4]) << 24 | std::size_t(bytes[5]) << 16 | std::size_t(bytes[6]) << 8 | bytes[7]);
  int cutsRead = 0;
  for (std::size_t cut = 0; cut < formEnd; ++cut) {
    SCOPED_TRACE(cut);
    if (!pasteBoth(cut)) continue;
    ++cutsRead;
    Undo_PerformStep();
    EXPECT_EQ(state(a), beforeA);
    EXPECT_EQ(state(b), beforeB);
  }
  EXPECT_EQ(cutsRead, 0);
  EXPECT_EQ(Undo_Depth(), depth);
}

TEST_F(MaterialInProgram, CopiedTextureMapsPasteOntoAnotherElementAndDamagedOnesAreRefused) {
  Element* source = Cube("source.fact");
  Element* target = Cube("target.fact");
  ASSERT_TRUE(source && target);
  Png(folder_ / "bark.png");
  Png(folder_ / "moss.png");
  AddMap(source, 5, folder_ / "bark.png");
  MapRecord* moss = AddMap(source, 6, folder_ / "moss.png");
  moss->listMarks |= kMapListMark;  // the selected row
  ASSERT_TRUE(MapsCopyToClipboard(Element_GetTextureMaps(source), Element_GetChannels(source)));
  moss->listMarks = 0;
  SelectionPasteServices* reader = TextureMapPaste::Get();
  ASSERT_NE(reader, nullptr);

  ASSERT_TRUE(Paste(reader, kMapsClipType, target));
  EXPECT_EQ(verify_.asked, 0) << "found where it says";
  std::vector<MapRecord*> maps = MapsOf(target);
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(ImageOf(maps[0]), (folder_ / "moss.png").string());
  EXPECT_EQ(maps[0]->mapType, 6);

  // The world's illumination group gives the maps its type.
  Element* world = Element_FirstOfKind(kKindWorld);
  ASSERT_NE(world, nullptr);
  ASSERT_TRUE(Paste(reader, kMapsClipType, world, 18));
  maps = MapsOf(world);
  ASSERT_FALSE(maps.empty());
  EXPECT_EQ(maps.back()->mapType, 18);

  const std::uint8_t damaged[] = {'F', 'O', 'R', 'M', 0, 0, 0, 99, 'M', 'A', 'P', 'P'};
  PutClipboardData(kMapsClipType, damaged, sizeof damaged);
  EXPECT_FALSE(Paste(reader, kMapsClipType, target));
  EXPECT_EQ(MapsOf(target).size(), 1u);
}

}  // namespace

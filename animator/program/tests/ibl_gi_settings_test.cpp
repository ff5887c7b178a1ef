// A preset's global-illumination settings against the program's world: the
// entries a load applies, the environment image that switches GI on, and
// the sections a save fills from the world.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "rendered_scene_fixture.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/files/chunk_body.h"
#include "animator/files/project_operations.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ibl_gi_settings.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/element_access.h"
#include "animator/scene/world_record.h"
#include "base/files/strm_memory_stream.h"

namespace {

namespace fs = std::filesystem;

// Reads the channel at time 0 into a byte that starts at 0, so a failed read records a test
// failure with the id and still answers false.
bool Switch(Element* world, std::int32_t id) {
  std::uint8_t on = 0;
  EXPECT_TRUE(MapOwnerChannelValue(world, id, 0.0, ValueTypeTruth, &on)) << id;
  return on != 0;
}

// Works as Switch does, for a double: a failed read is recorded with the id and answers 0.
double Real(Element* world, std::int32_t id) {
  double v = 0;
  EXPECT_TRUE(MapOwnerChannelValue(world, id, 0.0, ValueTypeDouble, &v)) << id;
  return v;
}

// Each test gets a new project of its own and an undo ring of 8. The world belongs to that
// project, so world_ is fetched only after NewProject has succeeded.
class IBLGISettingsTest : public rendered_scene::RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    Undo_CreateRing(8);
    ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "gi.prj").c_str()))) << LastAlert();
    world_ = static_cast<WorldElement*>(Element_FirstOfKind(kKindWorld));
    ASSERT_NE(world_, nullptr);
  }
  void TearDown() override {
    // A test may leave an undo step open, for instance when an assertion ends it early. The step
    // is closed before the ring that holds it is destroyed.
    if (Undo_IsRecording()) Undo_EndStep();
    Undo_DestroyRing();
    RenderedSceneTest::TearDown();
  }
  // A preset of that text, declared and read.
  std::unique_ptr<CFileIBL> Preset(const std::string& text) {
    const fs::path path = folder_ / "Sunset.ibl";
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before Read opens it. Binary mode keeps the \r\n line ends as the tests write them.
    std::ofstream(path, std::ios::binary) << text;
    auto ibl = std::make_unique<CFileIBL>(path.c_str());
    ibl->DeclareSections();
    ibl->errorLimit = -1;
    EXPECT_TRUE(ibl->Read());
    return ibl;
  }
  // Collects entries in the order of the sections and of the entries in them, not in the order of
  // the keys. A key that matches nothing is left out without a failure, and one found in two
  // sections is taken from both. The pointers lead into the preset, so it must outlive the result.
  static std::vector<CINIEntry*> Chosen(CFileIBL& ibl, const std::vector<std::string>& keys) {
    std::vector<CINIEntry*> out;
    for (const char* section : {"TW_GI General Options", "TW_GI Sky Light Options",
                                "TW_GI Reverse Illumination Options", "TW_GI Glossy Options"})
      for (CINIEntry& e : ibl.FindSection(section)->Entries())
        if (std::find(keys.begin(), keys.end(), e.Key()) != keys.end()) out.push_back(&e);
    return out;
  }

  WorldElement* world_ = nullptr;
};

TEST_F(IBLGISettingsTest, AnEnvironmentImageSwitchesGIAndTheSkyOnFromTheAdaptiveSkyMap) {
  // Both switches and giValueB start from off and 0, so the first preset can be seen to change
  // nothing and the second to change all three.
  SetSwitchChannel(world_, 2510, false);
  SetSwitchChannel(world_, 2600, false);
  world_->giValueB = 0;
  Preset("[Header]\r\nName = \"Plain\"\r\n")->ApplyEnvironmentGI();
  EXPECT_FALSE(Switch(world_, 2510)) << "no environment section, nothing changes";
  EXPECT_FALSE(Switch(world_, 2600));
  EXPECT_EQ(world_->giValueB, 0);

  Preset("[Enviroment]\r\nEVfile = \"sky.hdr\"\r\n")->ApplyEnvironmentGI();
  EXPECT_TRUE(Switch(world_, 2510));
  EXPECT_TRUE(Switch(world_, 2600));
  EXPECT_EQ(world_->giValueB, 2);
}

TEST_F(IBLGISettingsTest, ChoicesAreFoundIgnoringCaseAndAnUnknownOneIsTheFirst) {
  static const char* const kNames[] = {"None", "Draft", "Medium", "Full"};
  const struct {
    const char* text;
    // Only a whole name counts: "Mediums" begins with "Medium" but gives 0. An answer of 0
    // therefore stands for "None" as well as for a text that is not in the list.
    std::int32_t index;
  } cases[] = {{"medium", 2}, {"FULL", 3}, {"None", 0}, {"Mediums", 0}, {"", 0}};
  for (const auto& c : cases) {
    CINIEntry entry("Secondary", kINIQuotedText);
    entry.SetText(c.text);
    EXPECT_EQ(ChoiceIndex(entry, kNames, 4), c.index) << c.text;
  }
}

TEST_F(IBLGISettingsTest, EntriesApplyToTheWorldAndTheChoicesUndoTogether) {
  // The two choices are plain fields of the world and not channels. They start from 0 so that both
  // the change and its undo show.
  world_->giLevel = 0;
  world_->giValueA = 0;
  auto ibl = Preset(
      "[TW_GI General Options]\r\nGI Enabled = 1\r\nRay Count = 77\r\nSecondary = \"medium\"\r\n"
      "Cone Angle = 33.5\r\nSample Area = \"8x8\"\r\n[TW_GI Sky Light Options]\r\nColor = 10,20,30\r\n"
      "[TW_GI Reverse Illumination Options]\r\nReverse Enabled = 1\r\n");
  ApplyGIEntries(Chosen(*ibl, {"GI Enabled", "Ray Count", "Secondary", "Cone Angle", "Sample Area", "Color",
                               "Reverse Enabled"}));
  // ApplyGIEntries leaves its undo step open, and the caller closes it. Channels and choices share
  // that step, so the single Undo_PerformStep below takes back both.
  ASSERT_TRUE(Undo_IsRecording());
  Undo_EndStep();
  EXPECT_TRUE(Switch(world_, 2510));
  std::int32_t rays = 0;
  ASSERT_TRUE(MapOwnerChannelValue(world_, 2520, 0.0, ValueTypeInt32, &rays));
  EXPECT_EQ(rays, 77);
  EXPECT_DOUBLE_EQ(Real(world_, 2540), 33.5);
  std::uint8_t argb[4] = {};
  ASSERT_TRUE(MapOwnerChannelValue(world_, 2620, 0.0, ValueTypeColour, argb));
  // Byte 0 is alpha and is skipped; red, green and blue follow, so "10,20,30" is compared from
  // argb + 1.
  EXPECT_EQ(std::vector<int>(argb + 1, argb + 4), (std::vector<int>{10, 20, 30}));
  // "medium" is found at index 2 whatever its case, and "8x8" is stored as 3.
  EXPECT_EQ(world_->giLevel, 2);
  EXPECT_EQ(world_->giValueA, 3);

  Undo_PerformStep();
  EXPECT_EQ(world_->giLevel, 0) << "the choices were recorded before their first change";
  EXPECT_EQ(world_->giValueA, 0);
  // The new project's own cone angle is not known here, so the test only asks that 33.5 has gone.
  EXPECT_NE(Real(world_, 2540), 33.5);
}

TEST_F(IBLGISettingsTest, EntriesEqualToTheWorldsOpenNoUndoStep) {
  auto saved = Preset("");
  // Fills the preset from the world itself, so each entry chosen below already equals what the
  // world holds and applying it has nothing to record.
  saved->WriteGISections();
  // A step left open from before would make the last check fail for another reason, so its absence
  // is established first.
  ASSERT_FALSE(Undo_IsRecording());
  ApplyGIEntries(Chosen(*saved, {"GI Enabled", "Ray Count", "Secondary", "Cone Angle", "Sample Area",
                                 "Samples Color", "Intensity", "Color From", "Rays", "Angle Bias"}));
  EXPECT_FALSE(Undo_IsRecording());
}

TEST_F(IBLGISettingsTest, ASavedPresetTakesTheWorldsSettingsWithChoicesCappedAtTheLastName) {
  // 5 lies beyond the last choice and is saved as "Full", the name at index 3. In the same way 9
  // becomes the last sky source, while giValueA 1 is in range and gives "2x2".
  world_->giLevel = 5;
  world_->giValueA = 1;
  world_->giValueB = 9;
  SetRealChannel(world_, 2610, 1.25);
  SetSwitchChannel(world_, 2740, true);
  if (Undo_IsRecording()) Undo_EndStep();
  auto ibl = Preset("");
  ibl->WriteGISections();
  EXPECT_EQ(ibl->FindEntry("TW_GI General Options", "Secondary")->Text(), "Full");
  EXPECT_EQ(ibl->FindEntry("TW_GI General Options", "Sample Area")->Text(), "2x2");
  EXPECT_EQ(ibl->FindEntry("TW_GI Sky Light Options", "Color From")->Text(), "Adaptive Sky Map");
  EXPECT_DOUBLE_EQ(ibl->FindEntry("TW_GI Sky Light Options", "Intensity")->Real(), 1.25);
  EXPECT_EQ(ibl->FindEntry("TW_GI Glossy Options", "Glossy Enabled")->Integer(), 1);
  // Writing also marks the section as set, and the check on Text() below shows that its entries
  // reach the preset's text with choices in quotes.
  EXPECT_TRUE(ibl->FindSection("TW_GI Glossy Options")->Flags() & kINISet);
  EXPECT_NE(ibl->Text().find("Secondary = \"Full\""), std::string::npos);
}

// The companion file's 'TWGI' group: the GI folder's channels as the
// project file stores them, taken back only for the chosen entries.
class IBLGIChannelsTest : public IBLGISettingsTest {
 protected:
  // Looks the channel up anew on each call, so a test need not hold a pointer across a read or an
  // undo. The result is null when the world has no channel of that id.
  Channel* Of(std::int32_t id) { return Channel_FindById(Element_GetChannels(world_), id); }
  void Key(std::int32_t id, double t, double v) { ASSERT_TRUE(Channel_InsertKey(Of(id), t, ValueTypeDouble, &v)); }
  // The stream stands at the body of the group the world's channels were
  // written to; answers its size.
  std::uint32_t Write(Atlas::Strm_MemoryStream& s) {
    WriteGIChannels(s);
    s.SetPosition(0);
    std::uint32_t size = 0;
    // Walks the top level only, noting the group's size and where its body starts. The size stays
    // 0 if no group was written.
    WalkChunks(s, ChunkWalkToEnd, [&](const ProjectChunk& c, Atlas::Strm_Stream& body) {
      EXPECT_TRUE(c.IsForm(Atlas::MakeFourCC("TWGI")));
      size = c.size;
      start_ = body.GetPosition();
    });
    // The walk has moved the stream on, so it is put back to the body, where both the tests' own
    // walks and ReadGIChannels begin.
    s.SetPosition(start_);
    return size;
  }
  std::uint32_t start_ = 0;
};

TEST_F(IBLGIChannelsTest, TheGroupHoldsTheGIFolderAndItsChannelsOnly) {
  Atlas::Strm_MemoryStream s;
  const std::uint32_t size = Write(s);
  std::vector<std::int32_t> stored;
  WalkChunks(s, size, [&](const ProjectChunk& c, Atlas::Strm_Stream& body) {
    ASSERT_TRUE(c.IsForm(Atlas::MakeFourCC("chnl")));
    // Each stored channel is a 'chnl' form whose 'hder' chunk begins with the channel's id in 32
    // bits; the ids are gathered in stored order.
    WalkChunks(body, c.size, [&](const ProjectChunk& h, Atlas::Strm_Stream& b) {
      if (h.id == Atlas::MakeFourCC("hder")) stored.push_back(std::int32_t(Atlas::Strm_Read32(b)));
    });
  });
  Channel* folder = Of(2050);
  ASSERT_NE(folder, nullptr);
  std::vector<std::int32_t> expected;
  // Goes through the world's list in its own order, so the comparison checks the order of the
  // stored channels as well as which ones are there.
  for (Channel* c = Element_GetChannels(world_); c; c = Channel_Next(c))
    if (c == folder || Channel_HasAncestor(c, folder)) expected.push_back(c->id);
  EXPECT_EQ(stored, expected);
  // The two lists would also agree if the folder were empty; finding the intensity channel shows
  // that real settings were stored.
  EXPECT_NE(std::find(stored.begin(), stored.end(), 2610), stored.end());
}

TEST_F(IBLGIChannelsTest, ChosenChannelsTakeTheirKeysBackAndTheOthersStayAsTheyAre) {
  Key(2610, 0.0, 1.0);
  Key(2610, 1.0, 3.0);
  Key(2640, 0.0, 4.0);
  Key(2640, 1.0, 6.0);
  if (Undo_IsRecording()) Undo_EndStep();
  Atlas::Strm_MemoryStream s;
  const std::uint32_t size = Write(s);

  // After the write both channels lose their two keys and get a single new value, so whatever
  // returns later can only have come from the stream or the preset.
  Channel_DeleteKeys(Of(2610), KeyAll, 0.0);
  SetRealChannel(world_, 2610, 5.0);
  Channel_DeleteKeys(Of(2640), KeyAll, 0.0);
  SetRealChannel(world_, 2640, 7.0);
  if (Undo_IsRecording()) Undo_EndStep();
  // Flipping the bit makes the flags differ from the stored header whichever way they stood
  // before, so a header read by mistake would show.
  const std::uint32_t otherFlags = Of(2640)->flags ^ ChannelLockedBit;
  Of(2640)->flags = otherFlags;
  ASSERT_FALSE(Channel_HasSeveralKeys(Of(2610)));

  // Intensity is chosen (its text equal to the first key), Distance Amount
  // is not.
  auto ibl = Preset("[TW_GI Sky Light Options]\r\nIntensity = 1.0\r\n");
  ReadGIChannels(s, Chosen(*ibl, {"Intensity"}), size);
  ASSERT_TRUE(Undo_IsRecording());
  Undo_EndStep();
  EXPECT_TRUE(Channel_HasSeveralKeys(Of(2610)));
  EXPECT_DOUBLE_EQ(Real(world_, 2610), 1.0);
  double late = 0;
  // The preset's text alone could explain 1.0 at time 0. The 3.0 at time 1 can only come from the
  // second stored key.
  ASSERT_TRUE(MapOwnerChannelValue(world_, 2610, 1.0, ValueTypeDouble, &late));
  EXPECT_DOUBLE_EQ(late, 3.0);
  EXPECT_FALSE(Channel_HasSeveralKeys(Of(2640))) << "a channel not chosen is not read";
  EXPECT_DOUBLE_EQ(Real(world_, 2640), 7.0);
  EXPECT_EQ(Of(2640)->flags, otherFlags) << "nor its stored header";

  Undo_PerformStep();
  EXPECT_FALSE(Channel_HasSeveralKeys(Of(2610)));
  EXPECT_DOUBLE_EQ(Real(world_, 2610), 5.0);
}

TEST_F(IBLGIChannelsTest, AChannelReadWithoutKeysTakesValuesAgainWithItsFolders) {
  Channel* rays = Of(2520);
  ASSERT_TRUE(rays->parent);
  // The lock is set on the channel and on the GI folder before the group is written, so the stored
  // copy cannot be what clears it.
  rays->flags |= ChannelLockedBit;
  Of(2050)->flags |= ChannelLockedBit;
  Element_SetFlagBit2(world_, true);
  Atlas::Strm_MemoryStream s;
  const std::uint32_t size = Write(s);

  auto ibl = Preset("[TW_GI General Options]\r\nRay Count = 9\r\n");
  ReadGIChannels(s, Chosen(*ibl, {"Ray Count"}), size);
  ASSERT_TRUE(Undo_IsRecording());
  Undo_EndStep();
  EXPECT_FALSE(rays->flags & ChannelLockedBit);
  // Follows the parents up to the top, since a folder that stayed locked would still hold the
  // channel under it.
  for (Channel* c = rays->parent; c; c = c->parent) EXPECT_FALSE(c->flags & ChannelLockedBit) << c->id;
  EXPECT_FALSE(Element_FlagBit2(world_));
  Undo_PerformStep();
  // The unlocking of the folder and the world's flag belong to the same undo step as the channel
  // read, so one undo restores both.
  EXPECT_TRUE(Of(2050)->flags & ChannelLockedBit);
  EXPECT_TRUE(Element_FlagBit2(world_));
}

}  // namespace

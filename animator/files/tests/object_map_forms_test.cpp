#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/files/fact_record_transfer.h"
#include "animator/files/map_fact_reading.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/object_file_import.h"
#include "animator/files/object_file_writer.h"
#include "animator/files/object_group_forms.h"
#include "animator/files/tests/object_file_test_support.h"
#include "base/files/strm_memory_stream.h"

namespace {

using namespace object_file_test;
using namespace FactIds;
using Atlas::MakeFourCC;

class ObjectMapFormsTest : public ObjectFileFixture {
 protected:
  void TearDown() override {
    for (Element* e = Element_ListHead(); e; e = static_cast<Element*>(e->next)) FreeMaps(e);
    ObjectFileFixture::TearDown();
  }
  void FreeMaps(Element* e) {
    materials_.MapRecordListFree(Element_GetTextureMaps(e));
    Element_SetTextureMaps(e, nullptr);
  }
  MapRecord* AddMap(Element* owner, std::int16_t kind, std::int16_t projection, std::int16_t usage) {
    auto* map = static_cast<MapRecord*>(materials_.MapRecordCreateDefault(owner));
    map->role = kind;
    map->projection = projection;
    map->mapType = usage;
    map->opacity = 0.25 * kind;
    AppendTextureMap(owner, map);
    return map;
  }
  struct MapSummary {
    std::int16_t kind, projection, usage;
    double opacity;
    bool operator==(const MapSummary&) const = default;
  };
  static std::vector<MapSummary> Maps(const Element* e) {
    std::vector<MapSummary> out;
    for (Atlas::ObjectNode* n = Element_GetTextureMaps(e); n; n = n->next) {
      const auto* m = static_cast<const MapRecord*>(n);
      out.push_back({m->role, m->projection, m->mapType, m->opacity});
    }
    return out;
  }
  // The FORM types and chunk ids inside the first FORM 'GHDR' of a 'GRUP'.
  static std::vector<std::string> HeaderIds(const Bytes& grup) {
    Bytes copy = grup;
    Atlas::Strm_MemoryStream s(copy.data(), std::uint32_t(copy.size()));
    s.SetPosition(12);
    std::vector<std::string> ids;
    const std::uint32_t id = Atlas::Strm_Read32(s);
    const std::uint32_t size = Atlas::Strm_Read32(s);
    EXPECT_EQ(id, MakeFourCC("FORM"));
    EXPECT_EQ(Atlas::Strm_Read32(s), kGHDR);
    const std::uint32_t end = s.GetPosition() + size - 4;
    while (s.GetPosition() + 8 <= end) {
      const std::uint32_t at = s.GetPosition();
      Atlas::FourCC c = Atlas::Strm_Read32(s);
      const std::uint32_t n = Atlas::Strm_Read32(s);
      if (c == MakeFourCC("FORM")) c = Atlas::Strm_Read32(s);
      ids.push_back(Atlas::FourCCText(c));
      s.SetPosition(at + 8 + n);
    }
    return ids;
  }
};

TEST_F(ObjectMapFormsTest, AnExportedGroupsOpticsAndMapsImportBackAsTheyWere) {
  Element* group = Make(kKindGroup);
  MaterialRecord& optics = owners_.Surface(group);
  optics.spcs = 42.0;
  optics.trlc.red = 0.75f;
  optics.glgi[2] = 3.5;
  AddMap(group, 1, 2, 6);
  AddMap(group, 2, 3, 11);
  AddMap(group, 3, 1, 5);
  AddMap(group, 4, 1, 5);  // a map entry's kind is not stored
  Bytes grup = Build([&](Atlas::Strm_Stream& s) { WriteObjectGroup(s, group, 0, 0, 0); });

  const std::vector<std::string> ids = HeaderIds(grup);
  const auto at = [&](const char* id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
  EXPECT_LT(at("GMAT"), at("GATR"));
  EXPECT_EQ(std::vector<std::string>(ids.end() - 3, ids.end()), (std::vector<std::string>{"MAPT", "MAPR", "MAPA"}));

  // The shading read again into another group, with and without maps.
  for (bool maps : {false, true}) {
    Element* target = Make(kKindGroup);
    Atlas::Strm_MemoryStream s(grup.data(), std::uint32_t(grup.size()));
    s.SetPosition(12);
    ReadGroupShading(s, std::uint32_t(grup.size() - 12), target, maps, true);
    EXPECT_EQ(owners_.surfaces[target].spcs, 42.0);
    EXPECT_EQ(owners_.surfaces[target].trlc.red, 0.75f);
    EXPECT_EQ(owners_.surfaces[target].glgi[2], 3.5);
    EXPECT_EQ(Maps(target).size(), maps ? 3u : 0u);
  }
  std::vector<MapSummary> expected = Maps(group);
  expected.pop_back();
  Element* last = OfKind(kKindGroup).back();
  EXPECT_EQ(Maps(last), expected);

  // The import reader takes them from the group's header.
  Atlas::Strm_MemoryStream s(grup.data(), std::uint32_t(grup.size()));
  s.SetPosition(24);
  const ObjectReadResult read = ReadObjectGroup(s, std::uint32_t(grup.size() - 24), nullptr, 0);
  ASSERT_NE(read.element, nullptr);
  EXPECT_EQ(owners_.surfaces[read.element].spcs, 42.0);
  EXPECT_EQ(Maps(read.element), expected);
  FreeMaps(read.element);
  Element_Delete(read.element);
}

// Older files' parameter maps and the model translators' LightWave maps join
// the group's maps; a parameter map that is not whole is left out with a
// caution.
TEST_F(ObjectMapFormsTest, ParameterAndLightWaveMapsJoinTheGroupsMaps) {
  const auto parameterMap = [](Atlas::Strm_Stream& s, bool withExtension) {
    Form(s, MakeFourCC("MAPP"), [&] {
      MapRecordBody record;
      ChunkWriteHeader(s, MakeFourCC("TMAP"), kTextureMapSize);
      TransferTextureMap(s, &record, kTextureMapSize, 1);
      if (withExtension) {
        MapExtraRecord extension;
        ChunkWriteHeader(s, MakeFourCC("TMEI"), kTextureMapExtraSize);
        TransferTextureMapExtra(s, &extension, kTextureMapExtraSize, 1);
      }
      ChunkWriteHeader(s, MakeFourCC("OPAC"), 8);
      Atlas::Strm_WriteDouble(s, 0.5);
    });
  };
  Bytes grup = Build([&](Atlas::Strm_Stream& s) {
    Form(s, kGRUP, [&] {
      Form(s, kGHDR, [&] {
        parameterMap(s, true);
        parameterMap(s, false);
        Form(s, MakeFourCC("LWMC"), [&] { Chunk(s, MakeFourCC("LWMP"), {}); });
        Form(s, MakeFourCC("LWMD"), [&] { Chunk(s, MakeFourCC("LWNA"), {'x'}); });
      });
    });
  });
  for (bool maps : {false, true}) {
    feedback_.alerts.clear();
    Element* target = Make(kKindGroup);
    Atlas::Strm_MemoryStream s(grup.data(), std::uint32_t(grup.size()));
    s.SetPosition(12);
    ReadGroupShading(s, std::uint32_t(grup.size() - 12), target, maps, true);
    if (!maps) {
      EXPECT_TRUE(Maps(target).empty());
      EXPECT_TRUE(feedback_.alerts.empty());
      continue;
    }
    ASSERT_EQ(Maps(target).size(), 2u);
    const auto* first = static_cast<const MapRecord*>(Element_GetTextureMaps(target));
    const auto* second = static_cast<const MapRecord*>(first->next);
    EXPECT_EQ(first->role, 1);
    EXPECT_EQ(first->opacity, 0.5);
    EXPECT_EQ(first->owner, target);
    ASSERT_NE(second->lightWave, nullptr);
    EXPECT_EQ(second->lightWave->formType, MakeFourCC("LWMC"));
    EXPECT_EQ(feedback_.alerts,
              std::vector<std::string>{"A texture map of the object file could not be read; it was left out."});
  }
}

TEST_F(ObjectMapFormsTest, CameraAndLightMapsTravelThroughAnObjectFile) {
  Element* camera = Make(kKindCamera);
  AddMap(camera, 1, 6, 30);
  AddMap(camera, 2, 6, 21);
  Element* light = Make(kKindLight);
  AddMap(light, 2, 1, 4);
  const fs::path file = Path("maps");
  ASSERT_TRUE(WriteObjectFile(Atlas::FS_Locator(file.c_str()), {}, kObjectListHierarchy, 0));
  ASSERT_TRUE(ImportObjectFile(kImportSilent, Atlas::FS_Locator(file.c_str()), Atlas::FS_Locator()));
  ASSERT_EQ(OfKind(kKindCamera).size(), 2u);
  ASSERT_EQ(OfKind(kKindLight).size(), 2u);
  // A camera map of type 21 or 22 is a reflection map.
  EXPECT_EQ(Maps(OfKind(kKindCamera)[1]), Maps(camera));
  EXPECT_EQ(Maps(OfKind(kKindLight)[1]), Maps(light));
}

// An object file's maps of no type lose bits 1 and 7 of their first flag
// word whatever the version; typed maps keep theirs.
TEST_F(ObjectMapFormsTest, AnImportedMapOfNoTypeLosesItsTwoOldFlagBits) {
  // The map model's FACT step as far as this needs: the type and the flags.
  struct FlagsFromFact : MapFactReadServices {
    void MapRecordFromFactRecords(MapRecord& map, const MapRecordBody& attributes, const MapExtraRecord*,
                                  std::int16_t, std::int16_t usageType, std::int16_t) override {
      map.mapType = usageType;
      map.options = attributes.flags;
    }
  } fact;
  MapFactReading::Install(&fact);
  const auto parameterMap = [](Atlas::Strm_Stream& s, std::int16_t usage) {
    Form(s, MakeFourCC("MAPP"), [&] {
      MapRecordBody record;
      record.flags = 0xFFFF;
      ChunkWriteHeader(s, MakeFourCC("TMAP"), kTextureMapSize);
      TransferTextureMap(s, &record, kTextureMapSize, 1);
      MapExtraRecord extension;
      ChunkWriteHeader(s, MakeFourCC("TMEI"), kTextureMapExtraSize);
      TransferTextureMapExtra(s, &extension, kTextureMapExtraSize, 1);
      ChunkWriteHeader(s, MakeFourCC("PFAB"), 4);
      Atlas::Strm_Write32(s, std::uint32_t(usage));
    });
  };
  Bytes grup = Build([&](Atlas::Strm_Stream& s) {
    Form(s, kGRUP, [&] {
      Form(s, kGHDR, [&] {
        parameterMap(s, 0);
        parameterMap(s, 5);
      });
    });
  });
  Atlas::Strm_MemoryStream s(grup.data(), std::uint32_t(grup.size()));
  s.SetPosition(24);
  const ObjectReadResult read = ReadObjectGroup(s, std::uint32_t(grup.size() - 24), nullptr, 0);
  MapFactReading::Install(nullptr);
  ASSERT_NE(read.element, nullptr);
  const auto* untyped = static_cast<const MapRecord*>(Element_GetTextureMaps(read.element));
  ASSERT_NE(untyped, nullptr);
  const auto* typed = static_cast<const MapRecord*>(untyped->next);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->next, nullptr) << "no map is split off";
  EXPECT_EQ(untyped->mapType, 0);
  EXPECT_EQ(untyped->options, 0xFFFFu & ~(1u << 1 | 1u << 7));
  EXPECT_EQ(typed->mapType, 5);
  EXPECT_EQ(typed->options, 0xFFFFu);
  FreeMaps(read.element);
  Element_Delete(read.element);
}

}  // namespace

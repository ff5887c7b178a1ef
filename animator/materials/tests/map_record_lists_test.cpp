// The map list questions, the file and rectangle setters and the small
// updates of map records.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "animator/files/map_record_rules.h"
#include "animator/scene/map_record.h"
#include "animator/materials/maps/map_record_files.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_lists.h"
#include "animator/materials/maps/map_record_updates.h"
#include "animator/materials/surfaces/surface_value_helpers.h"
#include "base/files/fs_locator.h"
#include "base/fourcc.h"
#include "base/object_list.h"

namespace {

using VideoImage::Vid_FileLocator;

// A list of map records, freed with the fixture.
class MapList {
 public:
  ~MapList() { MapRecordListFree(head); }
  MapRecord* Add(std::int16_t role, std::int16_t projection, std::int16_t type) {
    MapRecord* map = MapRecordCreate(nullptr, role, projection, type, 3, nullptr);
    head = Atlas::ListInsertOrdered(head, map, MapSortCompare);
    return map;
  }
  std::vector<const Atlas::ObjectNode*> Nodes(const Atlas::ObjectNode* from) const {
    std::vector<const Atlas::ObjectNode*> nodes;
    for (; from; from = from->next) nodes.push_back(from);
    return nodes;
  }
  Atlas::ObjectNode* head = nullptr;
};

// Keys 388 (type 1), 396 twice (type 11) and 399 (type 5), all role 1.
class MapListQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    a = maps.Add(1, 1, 1);
    b = maps.Add(1, 2, 11);
    c = maps.Add(1, 4, 11);
    d = maps.Add(1, 4, 5);
    std::vector<std::int32_t> keys;
    for (const Atlas::ObjectNode* n : maps.Nodes(maps.head)) keys.push_back(MapSortKey(*static_cast<const MapRecord*>(n)));
    ASSERT_EQ(keys, (std::vector<std::int32_t>{388, 396, 396, 399}));
    ASSERT_EQ(maps.Nodes(maps.head), (std::vector<const Atlas::ObjectNode*>{a, c, b, d}));
  }
  MapList maps;
  MapRecord *a, *b, *c, *d;
};

TEST_F(MapListQueries, CountAndFindByType) {
  struct Case {
    Atlas::ObjectNode* head;
    std::int16_t type;
    std::int32_t count;
    MapRecord* first;
  };
  const Case cases[] = {
      {maps.head, 11, 2, c}, {maps.head, 5, 1, d}, {maps.head, 1, 1, a}, {maps.head, 9, 0, nullptr},
      {nullptr, 11, 0, nullptr},  // the empty list
  };
  for (const Case& k : cases) {
    EXPECT_EQ(CountNodesOfType(k.head, k.type), k.count) << k.type;
    EXPECT_EQ(ListFindType(k.head, k.type), k.first) << k.type;
  }
}

TEST_F(MapListQueries, FindByRoleAndProjectionNeedsBoth) {
  EXPECT_EQ(ListFindClassProjection(maps.head, 1, 4), c);
  EXPECT_EQ(ListFindClassProjection(maps.head, 2, 4), nullptr);  // projection 4, but role 1
  MapRecord* wanted = maps.Add(2, 4, 22);
  maps.Add(2, 1, 21);
  EXPECT_EQ(ListFindClassProjection(maps.head, 2, 4), wanted);
  EXPECT_EQ(ListFindClassProjection(maps.head, 2, 2), nullptr);
  EXPECT_EQ(ListFindClassProjection(nullptr, 1, 1), nullptr);
}

TEST_F(MapListQueries, CountWithinLimitTakesMapsSwitchedOnAndStartedByTheFrame) {
  b->startFrame = 10;
  struct Case {
    const char* what;
    bool cOff;
    std::optional<std::int32_t> frame;
    std::int32_t count;
  };
  const Case cases[] = {
      {"no frame", false, std::nullopt, 2},
      {"before b starts", false, 5, 1},
      {"the frame b starts at", false, 10, 2},
      {"before every start", false, -1, 0},
      {"c switched off", true, std::nullopt, 1},
      {"c switched off, before b starts", true, 5, 0},
  };
  for (const Case& k : cases) {
    if (k.cOff) c->options |= kMapOptionOff;
    else c->options &= ~kMapOptionOff;
    EXPECT_EQ(CountWithinLimit(maps.head, 11, k.frame), k.count) << k.what;
  }
  EXPECT_EQ(CountWithinLimit(nullptr, 11), 0);
}

TEST_F(MapListQueries, ExtractFlaggedMovesTheMarkedMapsInTheirOrder) {
  using Nodes = std::vector<const Atlas::ObjectNode*>;
  // None marked: the list stays whole, the second list is empty.
  Atlas::ObjectNode* marked = a;
  maps.head = ListExtractFlagged(maps.head, &marked);
  EXPECT_EQ(marked, nullptr);
  EXPECT_EQ(maps.Nodes(maps.head), (Nodes{a, c, b, d}));

  // The first, a middle and the last; other bits of the word do not mark.
  for (MapRecord* m : {a, b, d}) m->listMarks |= kMapListMark;
  c->listMarks = ~kMapListMark;
  c->options |= kMapListMark;  // the same bit of another word
  maps.head = ListExtractFlagged(maps.head, &marked);
  ASSERT_NE(marked, nullptr);
  EXPECT_EQ(maps.Nodes(maps.head), (Nodes{c}));
  EXPECT_EQ(maps.Nodes(marked), (Nodes{a, b, d}));
  EXPECT_EQ(c->previous, nullptr);
  EXPECT_EQ(c->next, nullptr);
  EXPECT_EQ(marked->previous, nullptr);
  EXPECT_EQ(d->next, nullptr);
  EXPECT_EQ(d->previous, b);
  maps.head = Atlas::ListConcat(maps.head, marked);  // freed with the fixture
  EXPECT_EQ(ListExtractFlagged(nullptr, &marked), nullptr);
  EXPECT_EQ(marked, nullptr);
}

// The hint decides the place; the keys are not looked at.
TEST_F(MapListQueries, InsertOrderedAfterLinksAfterTheHint) {
  using Nodes = std::vector<const Atlas::ObjectNode*>;
  MapList strangers;
  MapRecord* stranger = strangers.Add(1, 1, 5);
  struct Case {
    const char* what;
    Atlas::ObjectNode* hint;
    int at;  // the new map's place
  };
  const Case cases[] = {
      {"no hint: the front", nullptr, 0},
      {"after the first, though its key would go before it", a, 1},
      {"the last: appended", d, 4},
      {"a map of another list: appended here", stranger, 4},
  };
  for (const Case& k : cases) {
    MapRecord* map = MapRecordCreate(nullptr, 1, 1, 1, 3, nullptr);  // key 388
    maps.head = ListInsertOrderedAfter(maps.head, map, k.hint);
    const Nodes order = maps.Nodes(maps.head);
    ASSERT_EQ(order.size(), 5u) << k.what;
    EXPECT_EQ(order[std::size_t(k.at)], map) << k.what;
    EXPECT_EQ(order[0]->previous, nullptr) << k.what;
    for (std::size_t i = 1; i < order.size(); ++i) EXPECT_EQ(order[i]->previous, order[i - 1]) << k.what;
    EXPECT_EQ(stranger->next, nullptr) << k.what;
    maps.head = Atlas::ListUnlinkIfAny(maps.head, map);
    MapRecordFree(map);
    EXPECT_EQ(maps.Nodes(maps.head), (Nodes{a, c, b, d})) << k.what;
  }
  // Into an empty list; a null node to unlink changes nothing.
  MapList empty;
  MapRecord* lone = MapRecordCreate(nullptr, 1, 1, 5, 3, nullptr);
  empty.head = ListInsertOrderedAfter(empty.head, lone, nullptr);
  EXPECT_EQ(empty.head, lone);
  EXPECT_EQ(Atlas::ListUnlinkIfAny(empty.head, nullptr), lone);
  EXPECT_EQ(lone->next, nullptr);
}

struct MapFree {
  void operator()(MapRecord* m) const { MapRecordFree(m); }
};
using Map = std::unique_ptr<MapRecord, MapFree>;

Map NewMap() { return Map(MapRecordCreate(nullptr, 1, 1, 5, 3, nullptr)); }

TEST(MapRecordFiles, SetFilesSetsWhatIsGiven) {
  const Vid_FileLocator brick(Atlas::FS_Locator("/tmp/brick.png")), alpha(Atlas::FS_Locator("/tmp/alpha.png"));
  Map map = NewMap();
  map->sequence.words[2] = 12;
  MapRecordSetFiles(*map, &brick, &alpha, nullptr);
  EXPECT_TRUE(map->imageFile == brick);
  EXPECT_TRUE(map->alphaFile == alpha);
  EXPECT_EQ(map->sequence.words[2], 0);  // counted again for the new image
  EXPECT_EQ(map->imageRect, FWRect());

  const FWRect rect(0, 0, 64, 32);
  MapRecordSetFiles(*map, nullptr, nullptr, &rect);
  EXPECT_EQ(map->imageRect, rect);
  EXPECT_EQ(map->cropRect, rect);
  EXPECT_TRUE(map->imageFile == brick);
  EXPECT_TRUE(map->alphaFile == alpha);

  Vid_FileLocator image, second;
  MapRecordGetFileRefs(*map, &image, &second);
  EXPECT_TRUE(image == brick);
  EXPECT_TRUE(second == alpha);
  MapRecordGetFileRefs(*map, nullptr, nullptr);

  // The pointer form ignores none; the reference form sets what it is given.
  MapRecordSetFileRef(*map, static_cast<const Vid_FileLocator*>(nullptr));
  EXPECT_TRUE(map->imageFile == brick);
  MapRecordSetFileRef(*map, Vid_FileLocator());
  EXPECT_TRUE(map->imageFile.Locator().IsEmpty());
  EXPECT_TRUE(map->alphaFile == alpha);
}

// Rectangles as (left, top, right, bottom).
TEST(MapRecordFiles, SetFilesClippedClipsAUsedPartThatDiffered) {
  struct Case {
    const char* what;
    FWRect image, crop;  // before
    FWRect fresh;
    FWRect wantCrop;
  };
  const Case cases[] = {
      {"equal before: both take the new one", {0, 0, 100, 100}, {0, 0, 100, 100}, {0, 0, 50, 40}, {0, 0, 50, 40}},
      {"overlapping: the overlap", {0, 0, 100, 100}, {20, 10, 80, 90}, {0, 0, 50, 40}, {20, 10, 50, 40}},
      {"inside: itself", {0, 0, 100, 100}, {20, 10, 30, 30}, {0, 0, 50, 40}, {20, 10, 30, 30}},
      {"disjoint: the new one", {0, 0, 100, 100}, {60, 60, 90, 90}, {0, 0, 50, 40}, {0, 0, 50, 40}},
      {"touching along an edge: the new one", {0, 0, 100, 100}, {50, 0, 90, 40}, {0, 0, 50, 40}, {0, 0, 50, 40}},
      {"a used part without width: the new one", {0, 0, 100, 100}, {20, 10, 20, 30}, {0, 0, 50, 40}, {0, 0, 50, 40}},
  };
  for (const Case& c : cases) {
    Map map = NewMap();
    map->imageRect = c.image;
    map->cropRect = c.crop;
    MapRecordSetFilesClipped(*map, nullptr, nullptr, &c.fresh);
    EXPECT_EQ(map->imageRect, c.fresh) << c.what;
    EXPECT_EQ(map->cropRect, c.wantCrop) << c.what;
  }
  // Without a rectangle only the files change.
  Map map = NewMap();
  map->imageRect = FWRect(0, 0, 100, 100);
  map->cropRect = FWRect(20, 10, 80, 90);
  const Vid_FileLocator brick(Atlas::FS_Locator("/tmp/brick.png"));
  MapRecordSetFilesClipped(*map, &brick, nullptr, nullptr);
  EXPECT_TRUE(map->imageFile == brick);
  EXPECT_EQ(map->imageRect, FWRect(0, 0, 100, 100));
  EXPECT_EQ(map->cropRect, FWRect(20, 10, 80, 90));
}

TEST(MapRecordUpdates, FitRectToWidthKeepsTheShapeCentredOnTheReference) {
  struct Case {
    const char* what;
    FWRect rect, reference, want;
  };
  const Case cases[] = {
      {"wide", {0, 0, 100, 50}, {10, 10, 210, 210}, {10, 60, 210, 160}},
      {"tall", {5, 5, 15, 45}, {0, 0, 20, 40}, {0, -20, 20, 60}},
      {"a new map's empty rectangle", {0, 0, 0, 0}, {10, 10, 210, 210}, {0, 0, 0, 0}},
      {"no height", {0, 10, 100, 10}, {10, 10, 210, 210}, {0, 10, 100, 10}},
      {"a reference without width", {0, 0, 100, 50}, {10, 10, 10, 210}, {0, 0, 100, 50}},
      {"too tall to hold: the edges stop at the limits", {0, 0, 1, 1000}, {0, 0, 30000, 10}, {0, -32768, 30000, 32767}},
  };
  for (const Case& c : cases) {
    FWRect rect = c.rect;
    FitRectToWidth(c.reference, rect);
    EXPECT_EQ(rect, c.want) << c.what;
  }
}

TEST(MapRecordUpdates, SubTypesAbove16BelongToTypes21To23) {
  struct Case {
    std::int16_t type;
    std::int32_t level, want;
  } cases[] = {{20, 17, 0}, {22, 17, 17}, {21, 19, 19}, {23, 18, 18}, {24, 17, 0}, {20, 16, 16}, {5, 0, 0}};
  for (const Case& c : cases) {
    Map map = NewMap();
    map->multiplyLevel = c.level;
    MapClampSubType(*map, c.type);
    EXPECT_EQ(map->multiplyLevel, c.want) << c.type << " " << c.level;
  }
}

// Run under the leak checker: the step, its blocks and names go with the map.
TEST(MapImportSteps, ALightWaveStepIsFreedWithItsMap) {
  MapList maps;
  MapRecord* map = maps.Add(1, 1, 5);
  map->importAdjust = std::make_unique<MapImportLightWave>(Atlas::MakeFourCC("LWMC"));
  EXPECT_EQ(map->importAdjust->kind, MapImport::kLightWave);
  auto* step = dynamic_cast<MapImportLightWave*>(map->importAdjust.get());
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->roleCode, Atlas::MakeFourCC("LWMC"));
  MapImportLightWave& lw = *step;
  EXPECT_TRUE(lw.surface.empty() && lw.procedural.empty() && lw.reflection.empty());
  EXPECT_TRUE(lw.imageName.IsEmpty() && lw.alphaName.IsEmpty());
  lw.surface.assign(132, 1);
  lw.procedural.assign(168, 2);
  lw.reflection.assign(8, 3);
  lw.imageName = Atlas::ByteBlock("brick.iff", 9);
  lw.alphaName = Atlas::ByteBlock("alpha.iff", 9);
  // A copy of the map keeps its own pending import.
  Map copy = NewMap();
  MapRecordCopyInto(*map, *copy, nullptr, false);
  EXPECT_EQ(copy->importAdjust, nullptr);
}

}  // namespace

namespace {

// Maps in list order, as the dialogs walk an element's list.
class PlainMapList {
 public:
  ~PlainMapList() { MapRecordListFree(head); }
  MapRecord* Add(std::int16_t role, std::int16_t projection, const char* image = nullptr, FWRect crop = {}) {
    MapRecord* map = MapRecordCreate(nullptr, role, projection, 5, 3, nullptr);
    if (image) map->imageFile.SetSource(Atlas::FS_Locator(image), false);
    map->cropRect = crop;
    head = Atlas::ListAppend(head, map);
    return map;
  }
  Atlas::ObjectNode* head = nullptr;
};

// An image counted once in the memory estimate: only an earlier map with
// the same file and the same crop shares it.
TEST(DialogMapQueries, AMapSharesItsImageWithAnEarlierMapOfTheSameFileAndCrop) {
  PlainMapList maps;
  const FWRect whole(0, 0, 10, 10), half(0, 0, 5, 10);
  MapRecord* first = maps.Add(1, 1, "/maps/wood.png", whole);
  MapRecord* again = maps.Add(1, 1, "/maps/wood.png", whole);
  MapRecord* cropped = maps.Add(1, 1, "/maps/wood.png", half);
  MapRecord* other = maps.Add(1, 1, "/maps/bark.png", whole);
  MapRecord* none = maps.Add(1, 1);
  struct Case {
    MapRecord* map;
    bool shares;
  } cases[] = {{first, false}, {again, true}, {cropped, false}, {other, false}};
  for (const Case& c : cases)
    EXPECT_EQ(FindMapSharingImage(c.map, c.map->imageFile, c.map->cropRect), c.shares) << c.map->imageFile.Locator().PathString();
  // A map that names no image file shares nothing, whatever it is asked about.
  EXPECT_FALSE(FindMapSharingImage(none, first->imageFile, whole));
}

TEST(DialogMapQueries, OnlyAReflectionMapOfProjectionFourOrFiveFindsOneOfItsRole) {
  PlainMapList maps;
  maps.Add(1, 4);
  maps.Add(2, 4);
  maps.Add(2, 3);
  PlainMapList pasted;
  struct Case {
    std::int16_t role, projection;
    bool found;
  } cases[] = {{2, 4, true}, {2, 5, false}, {1, 4, false}, {2, 3, false}};
  for (const Case& c : cases) {
    const MapRecord* map = pasted.Add(c.role, c.projection);
    EXPECT_EQ(FindMapOfSameRole(maps.head, *map), c.found) << c.role << " " << c.projection;
  }
  // From a later position on the list holds no such map; a map is not its own match.
  const MapRecord* reflection = pasted.Add(2, 4);
  EXPECT_FALSE(FindMapOfSameRole(maps.head->next->next, *reflection));
  EXPECT_FALSE(FindMapOfSameRole(maps.head->next, *static_cast<const MapRecord*>(maps.head->next)));
}

}  // namespace

// Chunked storage of coordinates and facets.
#include <algorithm>
#include <array>
#include <cstring>

#include "geometry_fixture.h"
#include "renderer/Source/UMemory.h"

namespace {

unsigned char* SlotOf(void* chunk, std::uint32_t k, std::uint32_t stride) {
  return static_cast<unsigned char*>(chunk) + kChunkHeaderSize + k * stride;
}

class FacetStorageTest : public GeometryTest {};

TEST_F(FacetStorageTest, TheTwoHundredFiftySeventhFacetStartsASecondChunk) {
  GroupRec* g = MakeGroup();
  AddCoord(g, 0, 0, 1);
  EXPECT_EQ(g->firstFacetChunk, nullptr);
  EXPECT_EQ(g->lastFacetChunk, nullptr);
  EXPECT_EQ(GetFacetIndex(g, 0), nullptr);  // no facets: no index either

  std::vector<Facet*> made;
  for (int i = 0; i < 257; ++i) made.push_back(AddFacet(g, {0}, ARGB{255, std::uint8_t(i), 0, 0}));
  EXPECT_EQ(made[255], reinterpret_cast<Facet*>(SlotOf(g->firstFacetChunk, 255, g->facetSize)));
  ASSERT_NE(g->firstFacetChunk, g->lastFacetChunk);
  EXPECT_EQ(g->firstFacetChunk->next, g->lastFacetChunk);
  EXPECT_EQ(made[256], reinterpret_cast<Facet*>(SlotOf(g->lastFacetChunk, 0, g->facetSize)));
  EXPECT_EQ(g->lastFacetChunk->tag, Atlas::MakeFourCC("FACT"));
  // Index lookups agree with the sequential walk.
  for (std::uint32_t i : {0u, 255u, 256u}) EXPECT_EQ(GetFacetIndex(g, i), made[i]);
}

TEST_F(FacetStorageTest, ACompactionKeepingTwoHundredFiftySixFacetsLeavesOneChunkAndNoIndex) {
  GroupRec* g = MakeGroup();
  AddCoord(g, 0, 0, 1);
  for (int i = 0; i < 300; ++i) AddFacet(g, {0}, ARGB{255, std::uint8_t(i), std::uint8_t(i >> 8), 0});
  ASSERT_NE(GetFacetIndex(g, 299), nullptr);  // builds the index
  ASSERT_NE(g->facetIndex, nullptr);

  // Drop the first 44 facets whose number is a multiple of 6.
  FacetCompactor facets(g);
  int dropped = 0;
  for (std::uint32_t i = 0; i < facets.Count(); ++i) {
    Facet* f = facets.Read(i);
    if (i % 6 == 0 && dropped < 44) {
      facets.Drop();
      ++dropped;
    } else {
      facets.Keep(f);
    }
  }
  facets.Finish();
  ASSERT_EQ(g->facetCount, 256u);
  EXPECT_EQ(g->firstFacetChunk, g->lastFacetChunk);
  EXPECT_EQ(g->firstFacetChunk->next, nullptr);
  EXPECT_EQ(g->facetIndex, nullptr);
  EXPECT_EQ(g->facetIndexLength, 0u);
  // The kept facets keep their order.
  std::vector<int> numbers;
  for (Facet* f : Facets(g)) numbers.push_back(f->color.red | (f->color.green << 8));
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_EQ(numbers.front(), 1);
  EXPECT_EQ(numbers.back(), 299);
}

TEST_F(FacetStorageTest, ACompactionDroppingEverythingLeavesNoChunks) {
  GroupRec* g = MakeGroup();
  AddCoord(g, 0, 0, 1);
  for (int i = 0; i < 3; ++i) AddFacet(g, {0});
  FacetCompactor facets(g);
  for (std::uint32_t i = 0; i < facets.Count(); ++i) facets.Drop();
  facets.Finish();
  EXPECT_EQ(g->facetCount, 0u);
  EXPECT_EQ(g->firstFacetChunk, nullptr);
  EXPECT_EQ(g->lastFacetChunk, nullptr);
}

// The index of a coordinate pointer whatever the chunks' order in memory:
// three chunks linked in each of the six orders of their addresses.
TEST_F(FacetStorageTest, ACoordinateIndexDoesNotDependOnTheChunksAddressOrder) {
  GroupRec* g = MakeGroup();
  std::array<CoordChunk*, 3> chunks;
  for (CoordChunk*& c : chunks) {
    c = static_cast<CoordChunk*>(AllocateMemoryBlock(g->coordChunkBytes));
    c->tag = Atlas::MakeFourCC("CORD");
  }
  std::sort(chunks.begin(), chunks.end());
  do {
    for (int k = 0; k < 3; ++k) chunks[k]->next = k < 2 ? chunks[k + 1] : nullptr;
    g->firstCoordChunk = chunks[0];
    g->lastCoordChunk = chunks[2];
    g->coordCount = 600;
    // A chain is never relinked in a group: forget the tables of the last order.
    ReleaseMemoryBlock(g->coordChunkTable);
    ReleaseMemoryBlock(g->coordIndex);
    g->coordChunkTable = nullptr;
    g->coordIndex = nullptr;
    g->coordIndexLength = 0;
    auto* middle = reinterpret_cast<Coord*>(SlotOf(chunks[2], 40, g->coordSize));
    EXPECT_EQ(GetIndexCoord(g, middle), 552u);
    EXPECT_EQ(GetIndexCoord(g, reinterpret_cast<Coord*>(SlotOf(chunks[1], 0, g->coordSize))), 256u);
    Coord elsewhere{};
    EXPECT_EQ(GetIndexCoord(g, &elsewhere), 0u);
    EXPECT_EQ(GetIndexCoord(g, reinterpret_cast<Coord*>(chunks[0])), 0u);  // the header is no record
  } while (std::next_permutation(chunks.begin(), chunks.end()));
  EXPECT_EQ(Error().kind, 0);
}

// The address table keeps its own length: an index that GetCoordIndex grew
// in the meantime does not make it read past its end.
TEST_F(FacetStorageTest, TheAddressTableFollowsTheChainAfterTheIndexGrew) {
  GroupRec* g = MakeGroup();
  for (int i = 0; i < 300; ++i) AddCoord(g, i, 0, 1);
  Coord* early = GetCoordIndex(g, 10);
  EXPECT_EQ(GetIndexCoord(g, early), 10u);
  for (int i = 300; i < 600; ++i) AddCoord(g, i, 0, 1);
  Coord* late = GetCoordIndex(g, 550);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->position[0], 550);
  EXPECT_EQ(GetIndexCoord(g, late), 550u);
}

TEST_F(FacetStorageTest, ANewCoordinateIsAllZeroBytes) {
  GroupRec* g = MakeGroup();
  AddCoord(g, 1, 2, 3);
  Coord* second = AddCoord(g, 4, 5, 6);
  std::memset(second, 0xA5, g->coordSize);
  g->coordCount = 1;  // the slot now holds stale bytes
  Coord* fresh = GetNewCoord(g);
  ASSERT_EQ(fresh, second);
  const auto* bytes = reinterpret_cast<const unsigned char*>(fresh);
  EXPECT_TRUE(std::all_of(bytes, bytes + g->coordSize, [](unsigned char b) { return b == 0; }));
}

TEST_F(FacetStorageTest, ChunksThatCannotBeHadAreReportedAndNothingIsAppended) {
  struct Case {
    bool facet;
    const char* error;
  };
  for (const Case& c : {Case{true, "CLCS 5"}, Case{false, "CLCS 6"}}) {
    UEInitialize();
    GroupRec* g = MakeGroup();
    for (int i = 0; i < 256; ++i) AddCoord(g, 0, 0, 1);  // the coordinate chunk is full
    Facet f{};
    f.group = g;
    f.vertex[0] = GetCoordIndex(g, 0);
    FailAllocationAfter(0);
    const void* made = c.facet ? static_cast<void*>(GetNewFacet(&f)) : static_cast<void*>(GetNewCoord(g));
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(ErrorId(), c.error);
    EXPECT_EQ(Error().kind, kUEMemory);
    EXPECT_EQ(g->facetCount, 0u);
    EXPECT_EQ(g->coordCount, 256u);
  }
}

TEST_F(FacetStorageTest, AFacetIsNotAppendedOnceTheJobAborts) {
  GroupRec* g = MakeGroup();
  AddCoord(g, 0, 0, 1);
  UESetAborted(true);
  EXPECT_EQ(AddFacet(g, {0}), nullptr);
  EXPECT_EQ(g->facetCount, 0u);
  EXPECT_NE(GetNewCoord(g), nullptr);  // coordinates do not test the flag
}

TEST_F(FacetStorageTest, HalfWidthsLiveInTheLowHalfOfTheSpareVertexSlots) {
  Facet f{};
  SetFacetHalfWidth(&f, 2, 1.5f);
  SetFacetHalfWidth(&f, 3, -0.25f);
  EXPECT_EQ(FacetHalfWidth(&f, 2), 1.5f);
  EXPECT_EQ(FacetHalfWidth(&f, 3), -0.25f);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(f.vertex[2]) >> 32, 0u);
}

}  // namespace

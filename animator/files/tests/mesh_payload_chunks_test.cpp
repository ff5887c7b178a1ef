/*
 * Checks that vertex lists and polygon lists survive being written and read back, and that the
 * readers refuse counts and indices that don't fit. Each test writes to a memory stream, sets the
 * position back to 0 and reads with the chunk size given by the caller. Bad input has to end in
 * Strm_FormatErrorX.
 */
#include "animator/files/mesh_payload_chunks.h"

#include <gtest/gtest.h>

#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using Atlas::Strm_MemoryStream;

namespace {

TEST(MeshPayloadChunks, VertexListsOfEachTypeRoundTrip) {
  for (std::int32_t size : {16, 24, 12}) {
    std::unique_ptr<VertexList> list = VertexList_New(size, 2);
    // These values are exact in float as well as double, so they can be compared for equality
    // after either.
    const double a[4] = {1, 2, 3, 4}, b[4] = {-0.5, 0.25, 8, 1};
    VertexList::SetElementFromDoubles(list.get(), 0, a[0], a[1], a[2], a[3]);
    VertexList::SetElementFromDoubles(list.get(), 1, b[0], b[1], b[2], b[3]);
    Strm_MemoryStream s;
    WriteVertexList(s, *list);
    // Eight bytes of type and count come first, then two elements of 32, 24 or 12 bytes: 72, 56 or
    // 32 in all.
    EXPECT_EQ(s.Size(), 8u + 2 * (size == 16 ? 32u : size == 24 ? 24u : 12u)) << size;
    s.SetPosition(0);
    std::unique_ptr<VertexList> back = ReadVertexList(s, s.Size());
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(back->ElementSize(), size);
    double v[4];
    back->Get(0, v);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[2], 3);
    if (size == 16) {
      EXPECT_EQ(v[3], 4);
    }
    back->Get(1, v);
    EXPECT_EQ(v[1], 0.25);
  }
}

TEST(MeshPayloadChunks, CountsBeyondTheChunkAreReadErrorsBeforeAnythingIsMade) {
  Strm_MemoryStream s;
  Atlas::Strm_Write32(s, 1);
  Atlas::Strm_Write32(s, 0x7FFFFFFF);  // far more elements than follow
  // Only 24 bytes follow, so the count has to be checked against the chunk size before a list is
  // made.
  for (int i = 0; i < 3; ++i) Atlas::Strm_WriteDouble(s, 1.0);
  s.SetPosition(0);
  EXPECT_THROW(ReadVertexList(s, s.Size()), Atlas::Strm_FormatErrorX);

  Strm_MemoryStream polygons;
  Atlas::Strm_Write32(polygons, 1000000);
  polygons.SetPosition(0);
  EXPECT_THROW(ReadPolygonList(polygons, polygons.Size(), 10), Atlas::Strm_FormatErrorX);
}

TEST(MeshPayloadChunks, PolygonsRoundTripAndAnIndexBeyondTheVerticesIsAReadError) {
  PolygonSet set;
  set.Add({0, 1, 2}, {9, 200, 100, 50}, 5, Fxyz{0, 0, 1});
  set.Add({2, 3, 0, 1}, {0, 1, 2, 3}, 7, Fxyz{1, 0, 0});
  Strm_MemoryStream s;
  WritePolygonList(s, set);
  s.SetPosition(0);
  // The last argument is the number of vertices. With 4, the highest index 3 is just valid; with
  // 3, the same bytes are refused below.
  std::unique_ptr<PolygonSet> back = ReadPolygonList(s, s.Size(), 4);
  ASSERT_EQ(back->PolygonCount(), 2);
  EXPECT_EQ(back->indices[1], (std::vector<std::int32_t>{2, 3, 0, 1}));
  EXPECT_EQ(back->colours[0], (std::array<std::uint8_t, 4>{9, 200, 100, 50}));
  EXPECT_EQ(back->attributes[1], 7u);
  EXPECT_EQ(back->normals[1].x, 1.0f);

  s.SetPosition(0);
  EXPECT_THROW(ReadPolygonList(s, s.Size(), 3), Atlas::Strm_FormatErrorX) << "index 3 of three vertices";
  // A vertex count that runs past the chunk.
  Strm_MemoryStream cut;
  WritePolygonList(cut, set);
  cut.SetPosition(0);
  // The stream still holds all the bytes. Only the size passed in is four short, so the reader has
  // to keep to that limit and not to the stream's end.
  EXPECT_THROW(ReadPolygonList(cut, cut.Size() - 4, 4), Atlas::Strm_FormatErrorX);
}

}  // namespace

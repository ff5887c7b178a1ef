// Gradient and graph data through the host API's requests.
#include "base/custom_data_requests.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/gradient_data.h"
#include "base/byte_order.h"

namespace {

// Request 100 with a null first argument makes a record and hands its address back through the
// last argument. The check is EXPECT because gtest's ASSERT macros return without a value, which a
// function returning void* cannot do.
void* Make(bool gradient) {
  void* handle = nullptr;
  const auto request = gradient ? TW_GradientDataRequest : TW_GraphDataRequest;
  EXPECT_EQ(request(nullptr, 100, 0, &handle), 0);
  return handle;
}

// Request 204 answers the length that 205 needs for the points held now. A gradient takes 56 bytes
// + 24 per key, so two keys give 104; a graph takes 52 + 12 per point, so two give 76.
std::int32_t Size(bool gradient, void* d) {
  std::int32_t size = 0;
  EXPECT_EQ((gradient ? TW_GradientDataRequest : TW_GraphDataRequest)(d, 204, 0, &size), 0);
  return size;
}

// Request 200 works in place: x goes in as the position and is overwritten with the graph's value
// there.
float Graph(void* g, float x) {
  TW_GraphDataRequest(g, 200, 0, &x);
  return x;
}

// Owns one default record of each kind. The destructor frees both with 101 even when an ASSERT
// ends the test early, so a test must not free these two itself; a record it gets from Make is its
// own to free.
struct Handles {
  void* gradient = Make(true);
  void* graph = Make(false);
  ~Handles() {
    TW_GradientDataRequest(gradient, 101, 0, nullptr);
    TW_GraphDataRequest(graph, 101, 0, nullptr);
  }
};

TEST(CustomDataRequests, SerialSizesAndWritesOneByteShort) {
  Handles h;
  EXPECT_EQ(Size(true, h.gradient), 104);
  EXPECT_EQ(Size(false, h.graph), 76);
  std::vector<std::uint8_t> buffer(104, 0xEE);
  // The third argument is the buffer's length here. One byte too few is refused with -4 by a
  // gradient and with -3 by a graph.
  EXPECT_EQ(TW_GradientDataRequest(h.gradient, 205, 103, buffer.data()), -4);
  EXPECT_EQ(TW_GraphDataRequest(h.graph, 205, 75, buffer.data()), -3);
  EXPECT_EQ(buffer[0], 0xEE);  // nothing written part way
  ASSERT_EQ(TW_GraphDataRequest(h.graph, 205, 76, buffer.data()), 0);
  EXPECT_EQ(Atlas::LoadBE32(buffer.data()), 0x47524146u);  // 'GRAF'
  EXPECT_EQ(Atlas::LoadBE32(buffer.data() + 48), 2u);      // the count
  EXPECT_EQ(TW_GraphDataRequest(h.graph, 206, 75, buffer.data()), -3);
  EXPECT_EQ(TW_GraphDataRequest(h.graph, 207, 0, nullptr), -4);  // the count needs a buffer
}

TEST(CustomDataRequests, TheDefaultGradientAtItsMiddleAndOutside) {
  Handles h;
  // Positions outside 0 to 1 take the nearest end. Intensity scales only the last three
  // components: at 2 the end's 1, 1, 1 becomes 0.5 each at intensity 0.5, while the first
  // component stays 1.
  struct Case {
    float x;
    float intensity;
    float c[4];
  } const cases[] = {
      {0.5f, 1, {1, 0.5f, 0.5f, 0.5f}},
      {-1, 1, {1, 0, 0, 0}},
      {2, 1, {1, 1, 1, 1}},
      {2, 0.5f, {1, 0.5f, 0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    float intensity = c.intensity;
    ASSERT_EQ(TW_GradientDataRequest(h.gradient, 202, 0, &intensity), 0);
    // v[0] carries the position in and is overwritten like the rest; the 9s would show a component
    // left unwritten.
    float v[4] = {c.x, 9, 9, 9};
    ASSERT_EQ(TW_GradientDataRequest(h.gradient, 200, 0, v), 0);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(v[k], c.c[k]) << c.x << " " << k;
  }
}

TEST(CustomDataRequests, TheDefaultGraphInEachMode) {
  Handles h;
  // Mode 1 eases between the points: 0.25 gives 0.0625 x (3 - 0.5) = 0.15625, and past the end it
  // holds 1. Modes 0 and 2 run on beyond the last point, so 1.5 gives 1.5.
  struct Case {
    std::int32_t mode;
    float at025, at15;
  } const cases[] = {{0, 0.25f, 1.5f}, {1, 0.15625f, 1}, {2, 0.25f, 1.5f}};
  for (const Case& c : cases) {
    std::int32_t mode = c.mode;
    ASSERT_EQ(TW_GraphDataRequest(h.graph, 203, 0, &mode), 0);
    EXPECT_FLOAT_EQ(Graph(h.graph, 0.25f), c.at025) << c.mode;
    EXPECT_FLOAT_EQ(Graph(h.graph, 1.5f), c.at15) << c.mode;
  }
  // Mode 9 is outside 0 to 2. Request 202 reads the mode in force back into the same variable; 2
  // is also the mode the loop's last case left.
  std::int32_t mode = 9;
  TW_GraphDataRequest(h.graph, 203, 0, &mode);
  TW_GraphDataRequest(h.graph, 202, 0, &mode);
  EXPECT_EQ(mode, 2);
}

TEST(CustomDataRequests, InsertDeleteAndTheMaximum) {
  Handles h;
  GraphKey key{0.5f, 0.25f, 0};
  EXPECT_EQ(TW_GraphDataRequest(h.graph, 210, 2, &key), -3);  // not below the count
  ASSERT_EQ(TW_GraphDataRequest(h.graph, 210, 1, &key), 0);
  EXPECT_FLOAT_EQ(Graph(h.graph, 0.5f), 0.25f);
  EXPECT_EQ(TW_GraphDataRequest(h.graph, 212, 0, nullptr), 0);  // the ends stay
  // Index 2 is the last of three points. Deleting an end reports success but removes nothing, so
  // only the count read next tells it from a real delete.
  EXPECT_EQ(TW_GraphDataRequest(h.graph, 212, 2, nullptr), 0);
  std::int32_t count = 0;
  TW_GraphDataRequest(h.graph, 207, 0, &count);
  EXPECT_EQ(count, 3);

  GradientKey mid{0.5f, {1, 0, 1, 0}, 0};
  ASSERT_EQ(TW_GradientDataRequest(h.gradient, 210, 1, &mid), 0);
  ASSERT_EQ(TW_GradientDataRequest(h.gradient, 212, 0, nullptr), 0);  // a gradient's first point goes
  GradientKey first{};
  ASSERT_EQ(TW_GradientDataRequest(h.gradient, 208, 0, &first), 0);
  EXPECT_FLOAT_EQ(first.position, 0.5f);

  // A maximum of 1 stores 2; the three points follow it down, and the graph
  // keeps its ends.
  std::int32_t maximum = 1;
  EXPECT_EQ(TW_GraphDataRequest(h.graph, 214, 0, &maximum), 0);
  EXPECT_EQ(TW_GraphDataRequest(h.graph, 213, 0, &maximum), 0);
  EXPECT_EQ(maximum, 2);
  TW_GraphDataRequest(h.graph, 207, 0, &count);
  EXPECT_EQ(count, 2);
  // The cut drops the old end and leaves the inner point (0.5, 0.25) last. Its x is moved to 1 and
  // its y stays 0.25.
  GraphKey last{};
  ASSERT_EQ(TW_GraphDataRequest(h.graph, 208, 1, &last), 0);
  EXPECT_FLOAT_EQ(last.x, 1);
  EXPECT_FLOAT_EQ(last.y, 0.25f);
  // The maximum has to go back up first, or the 30 keys would be cut to 2 instead of 24.
  maximum = 24;
  TW_GraphDataRequest(h.graph, 214, 0, &maximum);
  std::vector<GraphKey> keys(30, GraphKey{0.5f, 0.5f, 0});
  ASSERT_EQ(TW_GraphDataRequest(h.graph, 211, 30, keys.data()), 0);
  TW_GraphDataRequest(h.graph, 207, 0, &count);
  EXPECT_EQ(count, 24);
  EXPECT_EQ(TW_GraphDataRequest(h.graph, 211, 1, keys.data()), -3);
  EXPECT_EQ(TW_GraphDataRequest(h.graph, 299, 0, nullptr), -2);
  EXPECT_EQ(TW_GraphDataRequest(nullptr, 207, 0, &count), -1);
  EXPECT_EQ(TW_GraphDataRequest(h.graph, 100, 0, &count), -1);
}

// A gradient whose read fails keeps its keys: a wrong tag, a block cut in
// its last key.  The record still answers and can be freed.
TEST(CustomDataRequests, AFailedGradientReadKeepsTheRecordUsable) {
  Handles h;
  std::vector<std::uint8_t> buffer(104);
  // The block is taken while the gradient has two keys. The insert that follows makes three, so a
  // failed read that replaced them would show in the size and the count.
  ASSERT_EQ(TW_GradientDataRequest(h.gradient, 205, 104, buffer.data()), 0);
  GradientKey mid{0.5f, {1, 0, 1, 0}, 0};
  ASSERT_EQ(TW_GradientDataRequest(h.gradient, 210, 1, &mid), 0);
  std::vector<std::uint8_t> wrongTag = buffer;
  wrongTag[3] = 'X';
  EXPECT_EQ(TW_GradientDataRequest(h.gradient, 206, 104, wrongTag.data()), -4);
  EXPECT_EQ(TW_GradientDataRequest(h.gradient, 206, 103, buffer.data()), -4);
  EXPECT_EQ(Size(true, h.gradient), 128);
  std::int32_t count = 0;
  EXPECT_EQ(TW_GradientDataRequest(h.gradient, 207, 0, &count), 0);
  EXPECT_EQ(count, 3);
  void* other = Make(true);
  EXPECT_EQ(TW_GradientDataRequest(other, 206, 60, buffer.data()), -4);
  EXPECT_EQ(TW_GradientDataRequest(other, 101, 0, nullptr), 0);
}

// Every damaged block is refused with -3 and the handle keeps its points,
// its kind and its curve function: it still answers and is freed by 101.
TEST(CustomDataRequests, AFailedGraphReadKeepsTheRecordUsable) {
  Handles h;
  GraphKey mid{0.5f, 0.25f, kGraphSelected};
  ASSERT_EQ(TW_GraphDataRequest(h.graph, 210, 1, &mid), 0);
  std::int32_t smooth = 1;
  ASSERT_EQ(TW_GraphDataRequest(h.graph, 203, 0, &smooth), 0);
  auto* record = static_cast<GraphData*>(h.graph);
  record->curveFunction = [](const GraphData&, float t) { return GraphData::Sample{t, t}; };
  std::vector<std::uint8_t> good(static_cast<std::size_t>(Size(false, h.graph)));
  ASSERT_EQ(good.size(), 88u);
  ASSERT_EQ(TW_GraphDataRequest(h.graph, 205, 88, good.data()), 0);

  // This block differs from the record in kind and in one point, so a read that applied anything
  // before failing would change what 205 writes afterwards. Point 1 starts at 52 + 12 and its y
  // lies 4 bytes in, hence 52 + 16.
  std::vector<std::uint8_t> stored = good;
  Atlas::StoreBE32(stored.data() + 8, 2);       // a spline
  Atlas::StoreBE32(stored.data() + 52 + 16, 0x3F400000u);  // the middle y 0.75
  // With cut set, offset is the new length and value is unused; otherwise value replaces the
  // big-endian word at offset.
  struct Damage {
    const char* what;
    std::size_t offset;  // a word to change, or the length to cut at
    std::uint32_t value;
    bool cut;
  };
  const Damage cases[] = {
      {"wrong tag", 0, 0x47524158u, false},
      {"version 2", 4, 2, false},
      {"cut in the last point", 87, 0, true},
      {"cut in the header", 30, 0, true},
      {"count beyond the bytes", 48, 0x7FFFFFFF, false},
  };
  for (const Damage& d : cases) {
    std::vector<std::uint8_t> bytes = stored;
    if (d.cut) bytes.resize(d.offset);
    else Atlas::StoreBE32(bytes.data() + d.offset, d.value);
    EXPECT_EQ(TW_GraphDataRequest(h.graph, 206, static_cast<std::int32_t>(bytes.size()), bytes.data()), -3)
        << d.what;
    // Writing the record out again compares kind and points in one step. The curve function is not
    // in the block, so it is checked apart.
    std::vector<std::uint8_t> now(88);
    ASSERT_EQ(TW_GraphDataRequest(h.graph, 205, 88, now.data()), 0) << d.what;
    EXPECT_EQ(now, good) << d.what;
    EXPECT_NE(record->curveFunction, nullptr) << d.what;
  }
  // The undamaged block is accepted, so the refusals above came from the damage and not from the
  // two edits.
  ASSERT_EQ(TW_GraphDataRequest(h.graph, 206, 88, stored.data()), 0);
  EXPECT_EQ(record->kind, 2);
  EXPECT_FLOAT_EQ(record->points[1].y, 0.75f);
  EXPECT_NE(record->curveFunction, nullptr);  // never stored, so kept
}

// A stored maximum and count of 2^31 - 1 with 60 bytes left: the read fails
// without making room for the stored count.
TEST(CustomDataRequests, ACountTheBytesCannotHoldIsRefusedBeforeAnyRoomIsMade) {
  Handles h;
  std::vector<std::uint8_t> buffer(76);
  ASSERT_EQ(TW_GraphDataRequest(h.graph, 205, 76, buffer.data()), 0);
  Atlas::StoreBE32(buffer.data() + 12, 0x7FFFFFFF);  // maximum
  Atlas::StoreBE32(buffer.data() + 48, 0x7FFFFFFF);  // count
  buffer.resize(52 + 60);
  EXPECT_EQ(TW_GraphDataRequest(h.graph, 206, static_cast<std::int32_t>(buffer.size()), buffer.data()), -3);
  EXPECT_EQ(static_cast<GraphData*>(h.graph)->count, 2);
  // The stored maximum comes before the count in the block, so a read that set fields as it went
  // would have changed the capacity by now.
  EXPECT_EQ(static_cast<GraphData*>(h.graph)->capacity, 24);

  std::vector<std::uint8_t> g(104);
  ASSERT_EQ(TW_GradientDataRequest(h.gradient, 205, 104, g.data()), 0);
  Atlas::StoreBE32(g.data() + 16, 0x7FFFFFFF);
  Atlas::StoreBE32(g.data() + 52, 0x7FFFFFFF);
  g.resize(56 + 60);
  EXPECT_EQ(TW_GradientDataRequest(h.gradient, 206, static_cast<std::int32_t>(g.size()), g.data()), -4);
  EXPECT_EQ(static_cast<GradientData*>(h.gradient)->count, 2);
  EXPECT_EQ(static_cast<GradientData*>(h.gradient)->maximum, 24);
}

TEST(CustomDataRequests, ASerialFormReadsBackTheSameGraph) {
  Handles h;
  GraphKey key{0.25f, 0.75f, 3};
  ASSERT_EQ(TW_GraphDataRequest(h.graph, 210, 1, &key), 0);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(Size(false, h.graph)));
  ASSERT_EQ(TW_GraphDataRequest(h.graph, 205, static_cast<std::int32_t>(buffer.size()), buffer.data()), 0);
  void* copy = Make(false);
  ASSERT_EQ(TW_GraphDataRequest(copy, 206, static_cast<std::int32_t>(buffer.size()), buffer.data()), 0);
  // A new graph has its end (1, 1) at index 1, so a y of 0.75 can only have come from the block.
  GraphKey read{};
  ASSERT_EQ(TW_GraphDataRequest(copy, 208, 1, &read), 0);
  EXPECT_FLOAT_EQ(read.y, 0.75f);
  EXPECT_EQ(read.flags, 3u);
  TW_GraphDataRequest(copy, 101, 0, nullptr);
}

// Requests 209 to 212 store what they are given: inserting or deleting an
// inner point leaves end points a plug-in has moved off 0 and 1.
TEST(CustomDataRequests, InsertAndDeleteKeepTheEndsAPlugInStored) {
  Handles h;
  GraphKey first{0.2f, 0.1f, 0}, last{0.9f, 0.8f, 0}, mid{0.5f, 0.5f, 0};
  ASSERT_EQ(TW_GraphDataRequest(h.graph, 209, 0, &first), 0);
  ASSERT_EQ(TW_GraphDataRequest(h.graph, 209, 1, &last), 0);
  ASSERT_EQ(TW_GraphDataRequest(h.graph, 210, 1, &mid), 0);
  const auto* d = static_cast<GraphData*>(h.graph);
  ASSERT_EQ(d->count, 3);
  EXPECT_FLOAT_EQ(d->points[0].x, 0.2f);
  EXPECT_FLOAT_EQ(d->points[2].x, 0.9f);
  ASSERT_EQ(TW_GraphDataRequest(h.graph, 212, 1, nullptr), 0);
  ASSERT_EQ(d->count, 2);
  EXPECT_FLOAT_EQ(d->points[0].x, 0.2f);
  EXPECT_FLOAT_EQ(d->points[1].x, 0.9f);
}

TEST(GraphRecordStorage, CountsAreExactClampedOnlyWhereAskedAndCopiesTakeEveryField) {
  GraphData g;
  ASSERT_TRUE(g.SetCount(30));  // beyond the capacity: exactly as asked
  EXPECT_EQ(g.count, 30);
  EXPECT_FLOAT_EQ(g.points[0].x, 0);
  EXPECT_FLOAT_EQ(g.points[29].x, 1);
  EXPECT_FLOAT_EQ(g.points[15].y, 0);
  // ResizeClamped keeps the count between 2 and the capacity of 24, so 30 becomes 24 and 0 becomes
  // 2. SetCount(0) does drop the points and leaves the record invalid.
  ASSERT_TRUE(g.ResizeClamped(30));
  EXPECT_EQ(g.count, 24);
  ASSERT_TRUE(g.ResizeClamped(0));
  EXPECT_EQ(g.count, 2);
  ASSERT_TRUE(g.SetCount(0));
  EXPECT_EQ(g.points, nullptr);
  EXPECT_FALSE(g.IsValid());

  GraphData source;
  ASSERT_TRUE(source.SetCount(5));
  // Index 2 is the last point the capacity of 3 lets through, so its y can still be checked in the
  // shortened copy.
  source.points[2] = GraphKey{0.5f, 0.75f, kGraphSelected};
  source.SetCapacity(3);  // below the count: the copy keeps three points
  source.SetKind(2);
  source.reserved[7] = 42;
  source.curveFunction = [](const GraphData&, float t) { return GraphData::Sample{t, t}; };
  GraphData copy;
  ASSERT_TRUE(copy.CopyFrom(source));
  EXPECT_EQ(copy.count, 3);
  EXPECT_EQ(copy.capacity, 3);
  EXPECT_EQ(copy.kind, 2);
  EXPECT_EQ(copy.reserved[7], 42u);
  EXPECT_EQ(copy.curveFunction, source.curveFunction);
  EXPECT_FLOAT_EQ(copy.points[2].y, 0.75f);
  EXPECT_NE(copy.points, source.points);
  // Copying a record onto itself must not let go of the points before they are read.
  ASSERT_TRUE(copy.CopyFrom(copy));
  EXPECT_EQ(copy.count, 3);
  EXPECT_FLOAT_EQ(copy.points[2].y, 0.75f);
}

}  // namespace

// 101 frees only what 100 made: a record a control or a shader owns, and one
// already freed, are refused and stay (or stay gone) without a second free.
TEST(CustomDataRequests, DestroyFreesOnlyWhatMakeMade) {
  for (const bool gradient : {true, false}) {
    SCOPED_TRACE(gradient ? "gradient" : "graph");
    const auto request = gradient ? TW_GradientDataRequest : TW_GraphDataRequest;
    GradientData ownedGradient;
    GraphData ownedGraph;
    void* owned = gradient ? static_cast<void*>(&ownedGradient) : static_cast<void*>(&ownedGraph);
    EXPECT_EQ(request(owned, 101, 0, nullptr), -1);
    std::int32_t count = 0;
    EXPECT_EQ(request(owned, 207, 0, &count), 0);
    EXPECT_EQ(count, 2);

    void* made = Make(gradient);
    EXPECT_EQ(request(made, 101, 0, nullptr), 0);
    // The pointer dangles by now, so the refusal has to come from knowing which handles are live,
    // not from looking into the record.
    EXPECT_EQ(request(made, 101, 0, nullptr), -1);
  }
}

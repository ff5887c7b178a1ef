// The gradient record's own operations: evaluation, key edits, the moves
// of the control's drags, copies and the three stream forms.
#include "base/gradient_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/byte_order.h"
#include "base/custom_streams.h"
#include "base/files/serial_stream.h"
#include "base/files/strm_memory_stream.h"

namespace {

// Keys at the positions, each coloured (1, p, p, p), none selected.
void SetKeys(GradientData& g, std::vector<float> positions) {
  ASSERT_TRUE(g.SetCount(std::int32_t(positions.size())));
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const float p = positions[i];
    g.keys[i] = GradientKey{p, {1, p, p, p}, 0};
  }
}
std::vector<float> Positions(const GradientData& g) {
  std::vector<float> p;
  for (std::int32_t i = 0; i < g.count; ++i) p.push_back(g.keys[i].position);
  return p;
}
std::vector<std::uint8_t> MemoryForm(const GradientData& g) {
  std::vector<std::uint8_t> bytes(std::size_t(g.GetStreamSize()));
  CMemStream s(bytes.data(), std::int32_t(bytes.size()));
  g.Write(s);
  EXPECT_EQ(s.Error(), 0);
  return bytes;
}
bool ReadMemory(GradientData& g, std::vector<std::uint8_t> bytes) {
  CMemStream s(bytes.data(), std::int32_t(bytes.size()));
  return g.Read(s);
}

TEST(GradientRecord, BlendAndIntensityShapeTheRamp) {
  GradientData g;
  float c[4];
  // Blend 1: a key reaches the next one; blend 0: just past the middle.
  g.Evaluate(0.99f, c);
  EXPECT_LT(c[1], 1.0f);
  g.smoothness = 0;
  g.Evaluate(0.53f, c);
  EXPECT_FLOAT_EQ(c[1], 1.0f);
  g.Evaluate(0.51f, c);
  EXPECT_LT(c[1], 1.0f);
  g.Evaluate(0.49f, c);
  EXPECT_GT(c[1], 0.0f);
  g.Evaluate(0.47f, c);
  EXPECT_FLOAT_EQ(c[1], 0.0f);

  g.smoothness = 1;
  g.intensity = 2;
  g.keys[1].component[0] = 0.4f;
  g.Evaluate(0.5f, c);
  EXPECT_FLOAT_EQ(c[0], 0.7f);  // alpha as blended, not doubled
  EXPECT_FLOAT_EQ(c[1], 1.0f);  // 0.5 doubled
  g.Evaluate(0.2f, c);
  EXPECT_GT(c[2], 0.0f);
  EXPECT_LT(c[2], 1.0f);

  // A plug-in may store a key that is not a number: it counts as an end key
  // and nothing is read past the keys.
  g.keys[0].position = std::nanf("");
  g.Evaluate(0.5f, c);
  g.keys[0].position = 0;
  g.keys[1].position = std::nanf("");
  g.Evaluate(0.5f, c);
}

TEST(GradientRecord, KeysAreInsertedInOrderInTheirRampColourAndNeverBelowTwo) {
  GradientData g;
  std::int32_t at = -1;
  ASSERT_TRUE(g.InsertKey(0.5f, &at));
  EXPECT_EQ(at, 1);
  EXPECT_FLOAT_EQ(g.keys[1].component[0], 1.0f);
  EXPECT_FLOAT_EQ(g.keys[1].component[2], 0.5f);
  EXPECT_EQ(g.keys[1].flags, 0u);
  ASSERT_TRUE(g.InsertKey(7.0f, &at));  // clamped
  EXPECT_EQ(at, 2);  // before the key already at 1
  EXPECT_EQ(Positions(g), (std::vector<float>{0, 0.5f, 1, 1}));
  EXPECT_EQ(g.FindInsertIndex(0.6f), 2);
  EXPECT_EQ(g.FindInsertIndex(2.0f), 4);

  while (g.count < g.maximum) ASSERT_TRUE(g.InsertKey(0.25f, nullptr));
  EXPECT_EQ(g.count, 24);
  EXPECT_FALSE(g.InsertKey(0.3f, &at));  // a 25th key
  EXPECT_FALSE(g.InsertSlot(0));
  EXPECT_EQ(g.count, 24);

  EXPECT_FALSE(g.DeleteKey(24));
  EXPECT_FALSE(g.DeleteKey(-1));
  while (g.count > 2) ASSERT_TRUE(g.DeleteKey(0));
  EXPECT_FALSE(g.DeleteKey(0));
  EXPECT_EQ(g.count, 2);

  g.SetCapacity(-5);
  EXPECT_EQ(g.maximum, 2);
  g.SetCapacity(1000);
  ASSERT_TRUE(g.ResizeClamped(5000));
  EXPECT_EQ(g.count, 1000);
  ASSERT_TRUE(g.ResizeClamped(1));
  EXPECT_EQ(g.count, 2);
}

// The selected keys move together, stopped where the outermost one reaches
// an end; the tracked index follows its key through the sort.
TEST(GradientRecord, MovingSelectedKeys) {
  struct Case {
    std::vector<float> positions;
    std::vector<int> selected;
    float delta;
    std::int32_t tracked;
    bool moved;
    std::vector<float> after;
    std::int32_t trackedAfter;
  } cases[] = {
      {{0, 0.2f, 0.6f, 1}, {1, 2}, -0.5f, 2, true, {0, 0, 0.4f, 1}, 2},
      {{0.2f, 0.6f}, {0, 1}, 0.9f, 0, true, {0.6f, 1}, 0},
      {{0, 0.3f, 0.5f, 1}, {1}, 0.4f, 1, true, {0, 0.5f, 0.7f, 1}, 2},
      {{0, 0.3f, 0.5f, 1}, {1}, -0.4f, 1, true, {0, 0, 0.5f, 1}, 1},
      {{0, 0.5f, 1}, {}, 0.2f, 1, false, {0, 0.5f, 1}, 1},
      {{0, 0.5f, 1}, {2}, 0.2f, 2, false, {0, 0.5f, 1}, 2},  // already at the end
      {{0, 0.5f, 1}, {1}, 0.1f, -1, true, {0, 0.6f, 1}, -1},
  };
  for (const Case& c : cases) {
    GradientData g;
    SetKeys(g, c.positions);
    for (int i : c.selected) g.keys[i].flags |= kGradientSelected;
    std::int32_t tracked = c.tracked;
    EXPECT_EQ(g.MoveSelectedKeys(c.delta, &tracked), c.moved) << c.delta;
    const std::vector<float> after = Positions(g);
    ASSERT_EQ(after.size(), c.after.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], c.after[i], 1e-6f) << c.delta << " " << i;
    EXPECT_EQ(tracked, c.trackedAfter) << c.delta;
    for (std::int32_t i = 0; i < g.count; ++i) EXPECT_EQ(g.keys[i].flags & kGradientTracking, 0u);
  }
}

TEST(GradientRecord, CopiesTakeEveryFieldAndTheKeysTheMaximumAllows) {
  GradientData from;
  SetKeys(from, {0, 0.1f, 0.2f, 0.3f, 1});
  from.smoothness = 0.25f;
  from.intensity = 3;
  from.reserved[7] = 77;
  from.keys[2].flags = 0x80;
  GradientData to;
  ASSERT_TRUE(to.CopyFrom(from));
  EXPECT_EQ(MemoryForm(to), MemoryForm(from));
  ASSERT_TRUE(to.CopyFrom(to));
  EXPECT_EQ(to.count, 5);

  from.maximum = 3;  // a record whose count passes its maximum
  ASSERT_TRUE(to.CopyFrom(from));
  EXPECT_EQ(to.count, 3);
  EXPECT_EQ(Positions(to), (std::vector<float>{0, 0.1f, 0.2f}));
}

// Every reader leaves the record as it was when the data is damaged; a
// stored count never makes room for more keys than the data holds.
TEST(GradientRecord, DamagedDataLeavesTheRecordAsItWas) {
  GradientData stored;
  SetKeys(stored, {0, 0.5f, 1});
  stored.smoothness = 0.5f;
  GradientData g, original;
  SetKeys(original, {0, 0.25f, 0.75f, 1});
  ASSERT_TRUE(g.CopyFrom(original));
  const std::vector<std::uint8_t> before = MemoryForm(g);

  std::vector<std::uint8_t> good = MemoryForm(stored);
  std::vector<std::vector<std::uint8_t>> damaged;
  damaged.emplace_back(good.begin(), good.end() - 1);  // cut in the last key
  damaged.emplace_back(good.begin(), good.begin() + 30);  // cut in the header
  damaged.push_back(good);
  Atlas::StoreBE32(damaged.back().data() + 4, 2);  // version
  damaged.push_back(good);
  Atlas::StoreBE32(damaged.back().data() + 16, 0x7FFFFFFF);  // maximum
  Atlas::StoreBE32(damaged.back().data() + 52, 0x7FFFFFFF);  // count
  for (const auto& bytes : damaged) {
    EXPECT_FALSE(ReadMemory(g, bytes));
    EXPECT_EQ(MemoryForm(g), before);
  }
  ASSERT_TRUE(ReadMemory(g, good));
  EXPECT_EQ(MemoryForm(g), good);

  // The serial and project forms: a round trip, then cut short.
  ASSERT_TRUE(g.CopyFrom(original));
  SerialStream out(nullptr, 0, SerialStream::kWriting);
  stored.WriteTo(out);
  const std::vector<std::uint8_t> serial(out.Stream().Data(), out.Stream().Data() + out.Stream().GetSize());
  for (std::size_t cut : {serial.size() - 1, std::size_t(56), std::size_t(10)}) {
    SerialStream in(serial.data(), std::uint32_t(cut), SerialStream::kReading);
    EXPECT_ANY_THROW(g.ReadFrom(in)) << cut;
    EXPECT_EQ(MemoryForm(g), before);
  }
  SerialStream whole(serial.data(), std::uint32_t(serial.size()), SerialStream::kReading);
  g.ReadFrom(whole);
  EXPECT_EQ(MemoryForm(g), good);

  ASSERT_TRUE(g.CopyFrom(original));
  Atlas::Strm_MemoryStream project;
  stored.WriteStrm(project);
  EXPECT_EQ(std::vector<std::uint8_t>(project.Data(), project.Data() + project.Size()), good);
  std::vector<std::uint8_t> huge = good;
  Atlas::StoreBE32(huge.data() + 16, 0x7FFFFFFF);
  Atlas::StoreBE32(huge.data() + 52, 0x7FFFFFFF);
  for (const auto& bytes : {std::vector<std::uint8_t>(good.begin(), good.end() - 3), huge}) {
    Atlas::Strm_MemoryStream in(const_cast<std::uint8_t*>(bytes.data()), std::uint32_t(bytes.size()));
    EXPECT_ANY_THROW(g.ReadStrm(in));
    EXPECT_EQ(MemoryForm(g), before);
  }
  Atlas::Strm_MemoryStream in(good.data(), std::uint32_t(good.size()));
  g.ReadStrm(in);
  EXPECT_EQ(MemoryForm(g), good);
}

TEST(GradientRecord, AThousandKeysRoundTrip) {
  GradientData g;
  g.SetCapacity(1000);
  ASSERT_TRUE(g.ResizeClamped(1000));
  for (std::int32_t i = 0; i < 1000; ++i) g.keys[i] = GradientKey{float(i) / 999, {1, 0.5f, 0, 1}, 0};
  Atlas::Strm_MemoryStream s;
  g.WriteStrm(s);
  s.SetPosition(0);
  GradientData read;
  read.ReadStrm(s);
  EXPECT_EQ(MemoryForm(read), MemoryForm(g));
  EXPECT_EQ(read.GetStreamSize(), 56 + 24 * 1000);
}

}  // namespace

// A stored record sits amid other data (a control's view record): whatever
// its count claims, what follows it must be read from where it starts.
TEST(CurveRecords, ASerialRecordWithACountOffItsRoomKeepsWhatFollowsInStep) {
  constexpr std::int32_t kAfter = 0x5EA1;
  struct Case {
    bool gradient;
    std::size_t roomAt, countAt;
    std::uint32_t room, count;
    bool refused;
    std::int32_t kept;
  };
  for (const Case& c : {Case{true, 16, 52, 3, 4, false, 3}, Case{false, 12, 48, 3, 4, false, 3},
                        Case{true, 16, 52, 4, 1, true, 0}, Case{false, 12, 48, 4, 1, true, 0},
                        Case{true, 16, 52, 4, 0, true, 0}, Case{false, 12, 48, 4, 0xFFFFFFFF, true, 0}}) {
    SCOPED_TRACE(std::string(c.gradient ? "gradient" : "graph") + " room " + std::to_string(c.room) +
                 " count " + std::to_string(c.count));
    GradientData gradient;
    GraphData graph;
    gradient.SetCapacity(4);
    ASSERT_TRUE(gradient.SetCount(4));
    graph.SetCapacity(4);
    ASSERT_TRUE(graph.ResizeClamped(4));
    SerialStream out(nullptr, 0, SerialStream::kWriting);
    if (c.gradient) gradient.WriteTo(out); else graph.WriteTo(out);
    out.WriteInt32(kAfter);
    std::vector<std::uint8_t> bytes(out.Stream().Data(), out.Stream().Data() + out.Stream().GetSize());
    ASSERT_EQ(Atlas::LoadBE32(bytes.data() + c.countAt), 4u);
    Atlas::StoreBE32(bytes.data() + c.roomAt, c.room);
    Atlas::StoreBE32(bytes.data() + c.countAt, c.count);
    GradientData readGradient;
    GraphData readGraph;
    SerialStream in(bytes.data(), std::uint32_t(bytes.size()), SerialStream::kReading);
    if (c.refused) {
      EXPECT_ANY_THROW(c.gradient ? readGradient.ReadFrom(in) : readGraph.ReadFrom(in));
      EXPECT_EQ(c.gradient ? readGradient.count : readGraph.count, 2);
      continue;
    }
    if (c.gradient) readGradient.ReadFrom(in); else readGraph.ReadFrom(in);
    EXPECT_EQ(c.gradient ? readGradient.count : readGraph.count, c.kept);
    EXPECT_EQ(in.ReadInt32(), kAfter);
  }
}

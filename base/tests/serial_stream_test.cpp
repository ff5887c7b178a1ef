/*
 * Runs the object streams on short hand-written byte arrays, so that expected layouts can be read
 * off directly. Global stream data opens with a 1 and a four-byte big-endian table size, followed
 * here by four-byte object indices. A reader sizes its table from that header, objects register
 * under their serialIndex, and references then resolve to them. Further tests cover field helpers,
 * progress calls driven by a fake clock, and persistent identifiers.
 */
#include "base/files/serial_stream.h"

#include <gtest/gtest.h>

#include "base/persistent_obj.h"
#include "base/ticks.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Node : SerialObject {};

TEST(GlobalSerialStream, ReadingHeaderSizesTheTable) {
  // A table size of 3 with exactly three bytes behind it is still accepted.
  const Bytes bytes{1, 0, 0, 0, 3, 0xAA, 0xBB, 0xCC};
  GlobalSerialStream s(bytes.data(), std::uint32_t(bytes.size()), SerialStream::kReading);
  EXPECT_EQ(s.TableSize(), 3u);

  // Counts the data cannot hold are refused before any table is made.
  for (const Bytes& bad : {Bytes{1, 0x7F, 0xFF, 0xFF, 0xFF}, Bytes{1, 0xFF, 0xFF, 0xFF, 0xFF}, Bytes{1, 0, 0}}) {
    // The first two claim huge tables with no data behind them; the third ends before its
    // four-byte size is complete.
    EXPECT_THROW(GlobalSerialStream(bad.data(), std::uint32_t(bad.size()), SerialStream::kReading),
                 FWReadFailedException);
  }
}

TEST(GlobalSerialStream, ReferencesResolveOnlyInsideTheTable) {
  const Bytes bytes{1, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 9};
  GlobalSerialStream s(bytes.data(), std::uint32_t(bytes.size()), SerialStream::kReading);
  Node node;
  node.serialIndex = 2;
  EXPECT_EQ(s.RegisterObject(&node), &node);
  const std::uintptr_t ref = s.ReadObjectRef();
  // A reference is the index doubled plus one: 2 becomes 5 and 9 becomes 19, while index 0 stays 0
  // for null. The set low bit tells it from the address of an aligned object.
  EXPECT_EQ(ref, 5u);
  EXPECT_TRUE(s.IsObjectRef(ref));
  EXPECT_EQ(LowBit(ref), 1u);
  EXPECT_EQ(s.ResolveObjectRef(ref), &node);
  EXPECT_EQ(s.ReadObjectRef(), 0u);
  // 1 would be index 0, which is kept for null, and 4 is even and so no reference at all.
  EXPECT_EQ(s.ResolveObjectRef(1), nullptr);
  EXPECT_EQ(s.ResolveObjectRef(4), nullptr);
  // Index 9 is beyond the table of 3.
  const std::uintptr_t outside = s.ReadObjectRef();
  EXPECT_EQ(outside, 19u);
  EXPECT_EQ(s.ResolveObjectRef(outside), nullptr);

  // A table of 3 has the indices 0 to 2, so 3 is the first one outside it.
  for (std::int32_t index : {3, 9, -1}) {
    Node bad;
    bad.serialIndex = index;
    EXPECT_THROW(s.RegisterObject(&bad), FWReadFailedException) << index;
  }
}

TEST(GlobalSerialStream, WritingNumbersEachObjectOncePerPass) {
  Node a, b;
  Bytes written;
  {
    GlobalSerialStream s(nullptr, 0, SerialStream::kWriting);
    s.WriteObjectRef(&a);
    s.WriteObjectRef(&b);
    s.WriteObjectRef(&a);
    s.WriteObjectRef(nullptr);
    s.FinishWriting();
    written.assign(s.Stream().Data(), s.Stream().Data() + s.Stream().GetSize());
  }
  // The size 3 is the highest index, 2, plus one for the null index 0. Then follow a as 1, b as 2,
  // a again as 1, and null as 0.
  EXPECT_EQ(written, (Bytes{1, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0}));
  {
    GlobalSerialStream s(nullptr, 0, SerialStream::kWriting);
    s.WriteObjectRef(&b);  // a new pass numbers afresh
    EXPECT_EQ(b.serialIndex, 1);
  }
  // The written table size covers every index the reader will meet.
  GlobalSerialStream r(written.data(), std::uint32_t(written.size()), SerialStream::kReading);
  EXPECT_EQ(r.TableSize(), 3u);
}

TEST(SerialStream, PlainStreamKeepsNoReferences) {
  SerialStream s(nullptr, 0, SerialStream::kWriting);
  Node n;
  s.WriteObjectRef(&n);
  EXPECT_EQ(s.Stream().GetSize(), 0);
  EXPECT_EQ(s.RegisterObject(&n), nullptr);
  // 5 has its low bit set and would be a reference in a global stream, but a plain one recognizes
  // none.
  EXPECT_FALSE(s.IsObjectRef(5));
}

TEST(FWIOStream, ConvenienceFieldsAndByteOrderByPlatform) {
  FWIOStream w(nullptr, 0, 0);
  w.WriteFourCC(Atlas::MakeFourCC("WINT"));
  w.WriteString(FWStr<31>("abc"));
  w.WriteCString("de\0f", 4);
  w.WritePoint(FWPoint(1, 2));
  w.WriteRect(FWRect(2, 1, 4, 3));
  const std::int32_t values[] = {-1, 7};
  w.WriteInt32Array(values, 2);
  const Bytes bytes(w.Stream().Data(), w.Stream().Data() + w.Stream().GetSize());
  // WriteCString stops at the zero inside its four characters, so the f is dropped. That makes 4 +
  // 4 + 3 = 11 bytes before the point.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 11), (Bytes{'W', 'I', 'N', 'T', 'a', 'b', 'c', 0, 'd', 'e', 0}));
  EXPECT_EQ(Bytes(bytes.begin() + 11, bytes.begin() + 15), (Bytes{0, 1, 0, 2}));

  FWIOStream r(bytes.data(), std::uint32_t(bytes.size()), 0);
  EXPECT_EQ(r.ReadFourCC(), Atlas::MakeFourCC("WINT"));
  FWDynamicString text;
  r.ReadString(text);
  EXPECT_EQ(text, "abc");
  r.ReadString(text);
  EXPECT_EQ(text, "de");
  FWPoint p;
  r.ReadPoint(p);
  EXPECT_EQ(p, FWPoint(1, 2));
  FWRect rect;
  r.ReadRect(rect);
  EXPECT_EQ(rect, FWRect(2, 1, 4, 3));
  std::int32_t back[2];
  r.ReadInt32Array(back, 2);
  EXPECT_EQ(back[0], -1);
  EXPECT_EQ(back[1], 7);
  r.ReadString(text);  // at the end: nothing more
  EXPECT_EQ(text, "");

  const Bytes one{1, 0, 0, 0};
  // The third argument selects the byte order: 4 and 6 read the low byte first, 5 the high byte
  // first.
  EXPECT_EQ(FWIOStream(one.data(), 4, 4).ReadInt32(), 1);
  EXPECT_EQ(FWIOStream(one.data(), 4, 6).ReadInt32(), 1);
  EXPECT_EQ(FWIOStream(one.data(), 4, 5).ReadInt32(), 0x01000000);
}

std::uint64_t g_fakeNanoseconds = 0;

TEST(FWIOStream, ProgressAtMostEvery500TicksAndOnceAtTheEnd) {
  // The tick source is shared by the whole program, so the previous one is kept and put back after
  // the stream is gone.
  const FWTickSource previous = FWSetTickSource({[] { return g_fakeNanoseconds; }, [](std::uint64_t) {}});
  std::vector<std::pair<int, int>> calls;
  const Bytes data(64, 0);
  {
    FWIOStream s(data.data(), std::uint32_t(data.size()), 0);
    s.SetProgressCallback([&](std::int32_t position, std::int32_t size) { calls.push_back({position, size}); });
    g_fakeNanoseconds = 1'000'000'000ull * 100;  // 6000 ticks
    s.ReadInt32();
    s.ReadInt32();  // same tick: no call
    g_fakeNanoseconds += 1'000'000'000ull * 8;  // 480 ticks later: still none
    s.ReadInt16();
    g_fakeNanoseconds += 1'000'000'000ull * 1;  // past 500 ticks
    s.ReadUInt8();
  }
  FWSetTickSource(previous);
  // The second call comes 540 ticks after the first, at position 4 + 4 + 2 + 1 = 11. The closing
  // {100, 100} is sent when the stream is destroyed, even for one without data, as checked next.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{4, 64}, {11, 64}, {100, 100}}));

  calls.clear();
  {
    FWIOStream s(nullptr, 0, 0);
    s.SetProgressCallback([&](std::int32_t position, std::int32_t size) { calls.push_back({position, size}); });
  }
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{100, 100}}));
}

TEST(PersistentObj, IdentifiersAreOddAndRegistered) {
  PersistentObj first;
  auto second = std::make_unique<PersistentObj>();
  PersistentObj third;
  EXPECT_FALSE(first.HasId());
  // Identifiers are handed out on the first GetId, not on construction, so the order of these
  // calls fixes the values.
  const std::uint32_t a = first.GetId(), b = second->GetId(), c = third.GetId();
  EXPECT_EQ(b, a + 2);
  EXPECT_EQ(c, a + 4);
  EXPECT_EQ(a % 2, 1u);
  EXPECT_EQ(first.GetId(), a);
  EXPECT_EQ(PersistentObj::FindById(b), second.get());
  second.reset();
  EXPECT_EQ(PersistentObj::FindById(b), nullptr);
  // The identifier of the destroyed object is not used again: the next one is a + 6, not a + 2.
  PersistentObj fourth;
  EXPECT_EQ(fourth.GetId(), a + 6);
}

}  // namespace

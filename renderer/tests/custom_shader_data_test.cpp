// Custom data of shader parameters: the 'SHA2' table widening its slots to
// pointers, decoded graphs and gradients, raw blocks, and bad tables.
#include <gtest/gtest.h>

#include <cstring>

#include "base/custom_data_requests.h"
#include "base/custom_streams.h"
#include "base/gradient_data.h"
#include "renderer/Source/CustomControls/CustomShaderData.h"
#include "renderer/Source/UMemory.h"
#include "shader_fixture.h"

namespace {

constexpr std::uint32_t kRaw = 0x52415744;  // a raw kind

// Counts the blocks now held by the memory services; the three other figures are not wanted and
// get null.
std::uint64_t LiveBlocks() {
  std::uint64_t count = 0;
  GetMemoryStats(nullptr, nullptr, nullptr, &count);
  return count;
}

// A table as the override reader leaves it: machine-order words.
struct Table {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(8, 0);
  void Word(std::uint32_t v) {
    const std::size_t at = bytes.size();
    bytes.resize(at + 4);
    std::memcpy(bytes.data() + at, &v, 4);
  }
  // An entry: the slot, then a payload of kind (big-endian), a spare word
  // and the data.
  Table& Entry(std::uint32_t slot, std::uint32_t kind, const std::vector<std::uint8_t>& data) {
    Word(slot);
    // The size counts the kind and the spare word but not the slot and size words. An entry with
    // the data "hi" has size 10, takes 18 bytes and brings the table to 26.
    Word(static_cast<std::uint32_t>(8 + data.size()));
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(kind >> shift));
    Word(0);
    bytes.insert(bytes.end(), data.begin(), data.end());
    // The header is brought up to date after every entry, so the table is complete at any point of
    // a chain of calls.
    std::uint32_t total = static_cast<std::uint32_t>(bytes.size()), count = 0;
    std::memcpy(&count, bytes.data() + 4, 4);
    ++count;
    std::memcpy(bytes.data(), &total, 4);
    std::memcpy(bytes.data() + 4, &count, 4);
    return *this;
  }
  // A view into the vector, not a copy: adding another entry may move the bytes and leave this
  // pointer stale.
  ShaderRelocationTable* Get() { return reinterpret_cast<ShaderRelocationTable*>(bytes.data()); }
};

// A graph with default settings in its stream form, in a buffer of just the size that the graph
// itself announces.
std::vector<std::uint8_t> GraphBytes() {
  GraphData g;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(g.GetStreamSize()));
  CMemStream s(out.data(), static_cast<std::int64_t>(out.size()));
  g.Write(s);
  return out;
}

std::vector<std::uint8_t> GradientBytes() {
  GradientData g;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(g.GetStreamSize()));
  CMemStream s(out.data(), static_cast<std::int64_t>(out.size()));
  g.Write(s);
  return out;
}

// Copies the pointer out because a widened slot need not be aligned; the second one in the first
// test lies at 20.
void* Slot(const std::vector<std::uint8_t>& data, std::size_t at) {
  void* p = nullptr;
  std::memcpy(&p, data.data() + at, sizeof p);
  return p;
}

class CustomShaderDataTest : public ShaderTest {};

TEST_F(CustomShaderDataTest, SlotsWidenToPointersAndTheBytesBehindMoveUp) {
  // 24 bytes were sent, and each of the two slots grows from four bytes to eight, so the buffer
  // needs eight more. The size passed on is the widened one, 32.
  std::vector<std::uint8_t> data(24 + 8);
  for (std::size_t i = 0; i < 24; ++i) data[i] = static_cast<std::uint8_t>(i);
  Table t;
  t.Entry(8, kRaw, {'h', 'i'}).Entry(16, kRaw, {});
  ASSERT_TRUE(InitRelocationSHA2(data.data(), 32, t.Get()));
  // Before the first slot nothing moved; between the slots the bytes moved
  // up four; behind the second, eight.
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(data[i], i);
  // Bytes 8 to 11 and 16 to 19 were the slots themselves and are replaced by pointers. The first
  // now covers 8 to 15, the second 20 to 27.
  for (std::size_t i = 12; i < 16; ++i) EXPECT_EQ(data[i + 4], i);
  for (std::size_t i = 20; i < 24; ++i) EXPECT_EQ(data[i + 8], i);
  const auto* raw = static_cast<const char*>(Slot(data, 8));
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(std::string(raw, 2), "hi");
  EXPECT_EQ(raw, reinterpret_cast<const char*>(t.bytes.data()) + 8 + 8 + 8);  // eight bytes into its payload
  EXPECT_EQ(Slot(data, 20), nullptr);  // a payload of eight bytes
  std::uint32_t offset = 0;
  // The first entry takes 8 + 10 bytes behind the 8-byte header, so the second entry's slot word
  // is at 26. Its 16 became 20 because one slot before it grew by four.
  std::memcpy(&offset, t.bytes.data() + 8 + 8 + 10, 4);
  EXPECT_EQ(offset, 20u);  // the table keeps the widened offsets
}

TEST_F(CustomShaderDataTest, AGraphSlotReachesTheShaderAsARecordTheRequestsEvaluate) {
  std::vector<std::uint8_t> data(8 + 8);
  Table t;
  t.Entry(0, 2, GraphBytes()).Entry(4, 3, GradientBytes());
  ASSERT_TRUE(InitRelocationSHA2(data.data(), 16, t.Get()));
  void* graph = Slot(data, 0);
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(ShaderCustomDataCount(), 2);
  // At x = 0.25 the second mode gives 3x² - 2x³ = 0.1875 - 0.03125 = 0.15625; the two others
  // return x unchanged.
  const float expected[] = {0.25f, 0.15625f, 0.25f};
  for (std::int32_t mode = 0; mode < 3; ++mode) {
    std::int32_t m = mode;
    ASSERT_EQ(TW_GraphDataRequest(graph, 203, 0, &m), 0);
    // The request writes its result over its input, so x is set again for every mode.
    float x = 0.25f;
    ASSERT_EQ(TW_GraphDataRequest(graph, 200, 0, &x), 0);
    EXPECT_FLOAT_EQ(x, expected[mode]) << mode;
  }
  float c[4] = {0.5f, 0, 0, 0};
  ASSERT_EQ(TW_GradientDataRequest(Slot(data, 8), 200, 0, c), 0);
  EXPECT_FLOAT_EQ(c[1], 0.5f);
  ReleaseShaderCustomData();
  EXPECT_EQ(ShaderCustomDataCount(), 0);
}

TEST_F(CustomShaderDataTest, AGraphThatDoesNotReadIsANullSlot) {
  std::vector<std::uint8_t> bad = GraphBytes();
  // Spoils only the graph's own data. The table is still well formed, so the call succeeds and
  // just this slot becomes null, with no record kept.
  bad[0] = 'X';
  std::vector<std::uint8_t> data(8);
  Table t;
  t.Entry(0, 2, bad);
  ASSERT_TRUE(InitRelocationSHA2(data.data(), 8, t.Get()));
  EXPECT_EQ(Slot(data, 0), nullptr);
  EXPECT_EQ(ShaderCustomDataCount(), 0);
}

// A bad table is refused before any byte moves.
TEST_F(CustomShaderDataTest, BadTablesMoveNothing) {
  struct Case {
    const char* name;
    Table table;
    std::uint32_t sent;
  };
  std::vector<Case> cases;
  cases.push_back({"a slot past the data", Table{}, 16});
  // A slot takes four bytes: 13 + 4 = 17 goes past the 16 sent.
  cases.back().table.Entry(13, kRaw, {});
  cases.push_back({"a slot at the very end", Table{}, 16});
  cases.back().table.Entry(16, kRaw, {});
  cases.push_back({"descending offsets", Table{}, 16});
  cases.back().table.Entry(8, kRaw, {}).Entry(0, kRaw, {});
  cases.push_back({"offsets too close", Table{}, 16});
  // The second slot would begin inside the first, which covers bytes 0 to 3.
  cases.back().table.Entry(0, kRaw, {}).Entry(2, kRaw, {});
  cases.push_back({"a five-byte payload", Table{}, 16});
  {
    Table& t = cases.back().table;
    // Written word by word, because Entry cannot make a payload shorter than the eight bytes of
    // kind and spare word.
    t.Word(0);
    t.Word(5);
    for (int i = 0; i < 5; ++i) t.bytes.push_back(0);
    const std::uint32_t total = static_cast<std::uint32_t>(t.bytes.size()), count = 1;
    std::memcpy(t.bytes.data(), &total, 4);
    std::memcpy(t.bytes.data() + 4, &count, 4);
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t count = 0;
    std::memcpy(&count, c.table.bytes.data() + 4, 4);
    // Leaves room for every slot to widen, as a valid table would need, and fills it with 0x5A so
    // that a write into the spare part shows too.
    std::vector<std::uint8_t> data(c.sent + 4 * count, 0x5A);
    for (std::size_t i = 0; i < c.sent; ++i) data[i] = static_cast<std::uint8_t>(i);
    const std::vector<std::uint8_t> before = data, tableBefore = c.table.bytes;
    EXPECT_FALSE(InitRelocationSHA2(data.data(), static_cast<std::uint32_t>(data.size()), c.table.Get()));
    EXPECT_EQ(data, before);
    EXPECT_EQ(c.table.bytes, tableBefore);
  }
}

TEST_F(CustomShaderDataTest, ABadTableEndsTheShadersSetUp) {
  Override o;
  o.data.assign(16, 0);
  Table t;
  // 14 + 4 exceeds the 16 bytes of data, so the set-up fails, and no half-made instance may stay
  // attached to the group.
  t.Entry(14, kRaw, {});
  o.relocation = t.bytes;
  GroupRec* g = Group();
  EXPECT_EQ(Setup(g, ShaderFile("probe"), Probed(0), o), nullptr);
  EXPECT_EQ(ErrorId(), "SCAL 4");
  EXPECT_EQ(g->attachments, nullptr);
}

// A copied group's instance points at the raw blocks of its own table copy,
// so the copy outlives its source.
TEST_F(CustomShaderDataTest, ACopiedInstanceKeepsRawDataOfItsOwn) {
  Override o;
  const ProbeParameters p = Probed(kShaderColourResult);
  o.data.assign(sizeof p + 4, 0);
  std::memcpy(o.data.data(), &p, sizeof p);
  Table t;
  t.Entry(sizeof p, kRaw, {'o', 'w', 'n'});
  o.relocation = t.bytes;
  ShaderInstance* source = Setup(Group(), ShaderFile("probe"), p, o);
  ASSERT_NE(source, nullptr);
  auto* copy = static_cast<ShaderInstance*>(AllocateMemoryBlock(source->head.size));
  // After the plain copy all pointers still lead into the source; CopyShaderAttachment has to turn
  // them to the copy's own block.
  std::memcpy(copy, source, source->head.size);
  ASSERT_TRUE(CopyShaderAttachment(copy, source));
  const auto* raw = reinterpret_cast<const unsigned char*>(Slot(std::vector<std::uint8_t>(copy->Data(), copy->Data() + copy->dataSize), sizeof p));
  const auto* block = reinterpret_cast<const unsigned char*>(copy);
  EXPECT_GE(raw, block);
  EXPECT_LT(raw, block + copy->head.size);
  // The table lies directly behind the data. Wiping it in the source proves that the text read
  // next comes from the copy.
  std::memset(source->Data() + source->dataSize, 0, source->relocationSize);  // the source's table is gone
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw), 3), "own");
  EXPECT_NE(copy->threadRecords, source->threadRecords);
  // The matrix pointer must lead to the copy's own placement, not to the source's records.
  EXPECT_EQ(copy->threadRecords[0].matrix, copy->threadRecords[0].placement);
  ReleaseShaderFile(copy);
  ReleaseMemoryBlock(copy);
}

// Custom data, instances and connections of a frame give back all they
// took from the budget.
TEST_F(CustomShaderDataTest, TheFramesEndGivesTheBudgetBack) {
  const std::int32_t file = ShaderFile("probe");
  Open(ByteWriter{});
  // Taken after the shader file and the empty input are open, so what they hold is not counted as
  // a leak.
  const std::uint64_t before = LiveBlocks();
  GroupRec* g = Group();
  const std::uint64_t withGroup = LiveBlocks();
  Override o;
  o.data.assign(sizeof(ProbeParameters) + 8, 0);
  const ProbeParameters p = Probed(kShaderColourResult);
  std::memcpy(o.data.data(), &p, sizeof p);
  Table t;
  t.Entry(sizeof(ProbeParameters), 2, GraphBytes()).Entry(sizeof(ProbeParameters) + 4, 3, GradientBytes());
  o.relocation = t.bytes;
  ShaderInstance* s = Open(g, file, p, o);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ShaderCustomDataCount(), 2);
  ShaderClose(s);
  ShaderFinish();
  ReleaseShaderCustomData();
  DeleteGroup(g);
  EXPECT_EQ(LiveBlocks(), before);
  // Shows that the count moves when something is allocated; otherwise the equality above could
  // hold without proving anything.
  EXPECT_NE(withGroup, before);
}

}  // namespace

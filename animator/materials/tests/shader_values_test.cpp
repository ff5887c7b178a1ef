// Shader map values: made from their shader's declarations, packed into the
// renderer's parameter block and the preview's, their custom data listed,
// and a set read before its shader was known bound to it.
#include "animator/materials/maps/shader_values.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "animator/materials/maps/map_procedural_preview.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_slots.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_start.h"
#include "animator/channels/channel.h"
#include "base/fourcc.h"

namespace {

using Atlas::MakeFourCC;

// The flag bit given to the fixture's one real; the helpers below declare their parameters with
// flags 0 unless told otherwise.
constexpr std::uint32_t kAnimated = 1u << 30;

// Splits each word high byte first, so 0x01020304 becomes 1, 2, 3, 4. This is the byte order the
// packed blocks and custom forms are compared in.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
  std::vector<std::uint8_t> v;
  for (std::uint32_t w : words)
    for (int i = 0; i < 4; ++i) v.push_back(std::uint8_t(w >> (24 - 8 * i)));
  return v;
}
// The float's raw bits, so a packed real is compared exactly as a word: Bits(1.5f) is 0x3FC00000.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The state goes into whole[0] as 1 or 0; packing later squeezes it into a single bit.
ShaderParameter Bool(bool on, std::uint32_t flags = 0) {
  ShaderParameter e = ShaderParameterOf(MakeFourCC("BOOL"), "b", flags);
  e.whole[0] = on ? 1 : 0;
  return e;
}
// The order in real is value, low, high, the same as the arguments.
ShaderParameter Real(float value, float low, float high, std::uint32_t flags = 0) {
  ShaderParameter e = ShaderParameterOf(MakeFourCC("REAL"), "amount", flags);
  e.real = {value, low, high};
  return e;
}
// The array reference takes exactly four letters and their terminator, so a code of another length
// does not compile.
ShaderParameter Whole(const char (&kind)[5], std::int32_t value, std::int32_t low = 0, std::int32_t high = 0) {
  ShaderParameter e = ShaderParameterOf(MakeFourCC(kind), kind[0] == 'P' ? "p" : "n");
  e.whole = {value, low, high};
  return e;
}
// A kind-1 custom value of the given bytes, in its stream form.
std::vector<std::uint8_t> CustomForm(const std::vector<std::uint8_t>& data) {
  // The head is two words, the kind 1 and the byte count, followed by the bytes without padding:
  // {9, 8, 7} gives 11 bytes with a count of 3.
  std::vector<std::uint8_t> v = Words({1, std::uint32_t(data.size())});
  v.insert(v.end(), data.begin(), data.end());
  return v;
}
// A memory-block custom value of the given bytes.
ShaderParameter Custom(const std::vector<std::uint8_t>& data) {
  // Reset chooses the memory kind before SetFromMemory is given the record of size, bytes and type
  // code.
  ShaderParameter e = ShaderParameterOf(MakeFourCC("CUST"), "curve");
  e.custom.Reset(CustomShaderData::kMemory);
  const CustomMemoryRecord record{std::uint32_t(data.size()), data.data(), MakeFourCC("MEMO")};
  e.custom.SetFromMemory(&record);
  return e;
}

// The declarations of the test shader: 3 BOOLs, a REAL, 33 BOOLs, a CUST.
ShaderParameterSet Fixture() {
  // The values have the indices 0-2 (booleans), 3 (real), 4-36 (booleans) and 37 (custom), 38 in
  // all. Packed, the id is at byte 0, the version at 4, the first booleans at 8, the real at 12,
  // the long run at 16 and 20 and the custom value at 24. The tests below rely on these numbers,
  // so a changed entry here moves them. Of the long run only the last boolean is true, which puts
  // its bit into the second word.
  ShaderParameterSet set{0x54455354, 3, {}};
  set.entries = {Bool(true), Bool(false), Bool(true), Real(0.25f, 0, 1, kAnimated)};
  for (int i = 0; i < 33; ++i) set.entries.push_back(Bool(i == 32));
  set.entries.push_back(Custom({9, 8, 7}));
  return set;
}

// Stands in for the reading of shader files: a test puts declarations under a file name, and the
// code under test finds them through the installed service.
class TemplatesDouble : public ShaderTemplateServices {
 public:
  bool ReadShaderTemplate(const Atlas::FS_Locator& file, ShaderParameterSet* out) override {
    // Only the leaf is looked up, so "/plug-ins/shader.so" finds the set stored as "shader.so".
    // For an unknown name the result is false and *out stays untouched.
    auto it = sets.find(std::string(file.Leaf().Data(), file.Leaf().Length()));
    if (it == sets.end()) return false;
    *out = it->second;
    return true;
  }
  std::map<std::string, ShaderParameterSet> sets;
};

// Reads four bytes, high byte first, without a bounds check; callers make sure of the block's size
// before they ask for a word.
std::uint32_t WordAt(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Sizes the block from the set and fills it with 0xEE first, so a byte the packing skipped would
// show up in the comparisons instead of passing as zero.
std::vector<std::uint8_t> Pack(const ShaderValueSet& set) {
  std::vector<std::uint8_t> block(ShaderValuesBlockSize(&set), 0xEE);
  EXPECT_TRUE(ShaderValuesPack(set, nullptr, 0, block.data(), block.size()));
  return block;
}

// The scene is started once for the suite, while the template service is installed anew for each
// test. It must be taken out again in TearDown, because templates_ is a member and dies with the
// fixture.
class ShaderValuesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Scene_Start(); }
  void SetUp() override { ShaderTemplates::Install(&templates_); }
  void TearDown() override { ShaderTemplates::Install(nullptr); }
  TemplatesDouble templates_;
};

// Booleans fill a word from its top bit downwards: true, false, true is binary 101 at the top,
// 0xA0000000. A run ends at the next value of another type or after 32 bits, and the following
// value starts on a fresh word.
TEST_F(ShaderValuesTest, BooleansShareWordsAndEveryWordIsBigEndian) {
  struct Case {
    const char* what;
    std::vector<ShaderParameter> declared;
    std::vector<std::uint32_t> words;  // after id and version
  };
  // Only the first and the 33rd are true. The first takes the top bit of word one; the 33rd no
  // longer fits there and takes the top bit of word two.
  std::vector<ShaderParameter> many;
  for (int i = 0; i < 33; ++i) many.push_back(Bool(i == 0 || i == 32));
  const Case cases[] = {
      {"true, false, true, a real", {Bool(true), Bool(false), Bool(true), Real(1.5f, 0, 2)}, {0xA0000000, Bits(1.5f)}},
      {"33 booleans take two words", many, {0x80000000, 0x80000000}},
      {"a set ending in booleans", {Real(2, 0, 4), Bool(false), Bool(true)}, {Bits(2), 0x40000000}},
      {"three booleans at the end", {Real(2, 0, 4), Bool(true), Bool(false), Bool(true)}, {Bits(2), 0xA0000000}},
      {"a popup closes the run", {Bool(true), Whole("POPU", 3), Bool(true)},
       {0x80000000, 3, 0x80000000}},
      {"no values", {}, {}},
  };
  for (const Case& c : cases) {
    ShaderParameterSet declared{7, 2, c.declared};
    std::unique_ptr<ShaderValueSet> set = ShaderValuesCreate(declared);
    ASSERT_NE(set, nullptr);
    const std::vector<std::uint8_t> block = Pack(*set);
    // Must hold before the words are read, since WordAt does not check its place. Eight bytes are
    // the id and version, which a set without values has too.
    ASSERT_EQ(block.size(), 8 + 4 * c.words.size()) << c.what;
    EXPECT_EQ(WordAt(block, 0), 7u) << c.what;
    EXPECT_EQ(WordAt(block, 4), 2u) << c.what;
    for (std::size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(WordAt(block, 8 + 4 * i), c.words[i]) << c.what << i;
    // The shader's preview packs the declared set: the same bytes as the render.
    EXPECT_EQ(declared.Packed(), block) << c.what;
  }
  EXPECT_EQ(ShaderValuesBlockSize(nullptr), 0u);
  // Starts at 1 so that the 0 below proves the refused call wrote the size.
  std::uint32_t size = 1;
  EXPECT_FALSE(ShaderValuesGetBlockSize(nullptr, &size));
  EXPECT_EQ(size, 0u);
}

TEST_F(ShaderValuesTest, ABlockShorterThanTheSetIsRefusedAndLeftAlone) {
  std::unique_ptr<ShaderValueSet> set = ShaderValuesCreate(Fixture());
  ASSERT_NE(set, nullptr);
  // 8, one word for the first three booleans, the real, two for the 33
  // booleans and the custom value's word.
  ASSERT_EQ(ShaderValuesBlockSize(set.get()), 8u + 4 * 5);
  // One byte less than the 28 needed. The preview form needs 32, so the same block is too short
  // for both packings.
  std::vector<std::uint8_t> block(ShaderValuesBlockSize(set.get()) - 1, 0xEE);
  EXPECT_FALSE(ShaderValuesPack(*set, nullptr, 0, block.data(), block.size()));
  EXPECT_FALSE(ShaderValuesPackPreview(*set, block.data(), block.size()));
  EXPECT_EQ(block, std::vector<std::uint8_t>(block.size(), 0xEE));
  // A value count that says more than the values held changes nothing: the
  // block is sized from the values.
  const std::vector<std::uint8_t> full = Pack(*set);
  // The three leading booleans: true, false, true.
  EXPECT_EQ(WordAt(full, 8), 0xA0000000u);
  EXPECT_EQ(WordAt(full, 12), Bits(0.25f));
  // The first 32 of the 33 booleans are false; the true one opens the next word.
  EXPECT_EQ(WordAt(full, 16), 0u);
  EXPECT_EQ(WordAt(full, 20), 0x80000000u);
  EXPECT_EQ(WordAt(full, 24), 0u);  // the custom data travels in the list
}

// A list entry refers to its value by index and not by address, so its bytes are fetched from
// whatever the set holds at the time of asking.
TEST_F(ShaderValuesTest, TheCustomListHoldsPlacesAndSizesAndWritesTheDataHeldWhenAsked) {
  std::unique_ptr<ShaderValueSet> set = ShaderValuesCreate(Fixture());
  const std::vector<ShaderCustomEntry> list = ShaderValuesCustomList(*set);
  ASSERT_EQ(list.size(), 1u);
  // The byte offset of the custom value's word in the packed block, as laid out by the fixture.
  EXPECT_EQ(list[0].position, 24u);
  // Three data bytes rounded up to four, after the 8-byte head.
  EXPECT_EQ(list[0].size, 12u);
  ASSERT_EQ(list[0].valueIndex, 37u);

  // The value is replaced after the list was taken (its old data freed).
  const std::vector<std::uint8_t> replaced = CustomForm({1, 2, 3, 4, 5});
  // The new form has 8 + 5 = 13 bytes, which pads to 16. The entry still says 12 from before, so
  // the result's length follows the data held now.
  set->values[37].custom = std::make_unique<ShaderCustomBlock>(replaced);
  std::vector<std::uint8_t> expected = replaced;
  expected.resize(16, 0);
  EXPECT_EQ(ShaderCustomEntryBytes(*set, list[0]), expected);

  // A value that has gone gives an empty head, never another value's bytes.
  set->values.resize(10);
  EXPECT_EQ(ShaderCustomEntryBytes(*set, list[0]), std::vector<std::uint8_t>(8, 0));
}

TEST_F(ShaderValuesTest, ThePreviewBlockReachesTheCustomPreviewDataThroughAFullWidthReference) {
  std::unique_ptr<ShaderValueSet> set = ShaderValuesCreate(Fixture());
  // The preview value is kept apart from the render value, which stays 0.25; the preview block has
  // to show this one.
  set->values[3].preview = Bits(0.75f);
  const std::uint32_t size = ShaderValuesPreviewBlockSize(set.get());
  // The custom value takes an eight-byte reference here in place of the render block's four-byte
  // word: 28 + 4 = 32.
  ASSERT_EQ(size, ShaderValuesBlockSize(set.get()) + 4);
  std::vector<std::uint8_t> block(size);
  ASSERT_TRUE(ShaderValuesPackPreview(*set, block.data(), block.size()));
  EXPECT_EQ(WordAt(block, 12), Bits(0.75f));
  std::uint64_t reference = 0;
  // The reference is in the machine's own byte order, unlike the big-endian words around it, so it
  // is copied out whole and not read through WordAt.
  std::memcpy(&reference, block.data() + 24, sizeof reference);
  const auto* data = reinterpret_cast<const OwnTransferRecord*>(std::uintptr_t(reference));
  // Checked before the data is read through the pointer. The block only points at data the value
  // holds, so it is of use no longer than that data lives.
  ASSERT_EQ(data, set->values[37].previewCustom.get());
  // The declaration's copy of the block is rounded up to whole words with zeros.
  EXPECT_EQ(ShaderCustomBytes(data), CustomForm({9, 8, 7, 0}));
}

TEST_F(ShaderValuesTest, TheMapsPreviewInterfacePacksThePreviewValues) {
  std::unique_ptr<ShaderValueSet> set = ShaderValuesCreate(Fixture());
  set->values[3].preview = Bits(0.75f);
  const Atlas::FS_Locator file("/plug-ins/shader.shd");
  const MapProceduralPreviewInterface preview(file, set.get());
  Atlas::FS_Locator shown;
  preview.GetShaderFile(shown);
  EXPECT_EQ(shown.PathString(), file.PathString());
  std::uint32_t size = 0;
  ASSERT_TRUE(preview.GetParameterBlockSize(size));
  ASSERT_EQ(size, ShaderValuesPreviewBlockSize(set.get()));
  // The two blocks start with different fills, so they can be equal only if the packing wrote
  // every byte. GetParameterBlock is given no length; the caller must size the block with
  // GetParameterBlockSize first.
  std::vector<std::uint8_t> expected(size), block(size, 0xEE);
  ASSERT_TRUE(ShaderValuesPackPreview(*set, expected.data(), size));
  preview.GetParameterBlock(block.data());
  EXPECT_EQ(block, expected);

  // An empty or missing list has no block, unlike an empty parameter set.
  ShaderValueSet empty;
  for (const ShaderValueSet* none : {static_cast<const ShaderValueSet*>(&empty), static_cast<const ShaderValueSet*>(nullptr)}) {
    // Set to 5 so that the 0 afterwards shows the refusal cleared it.
    size = 5;
    EXPECT_FALSE(MapProceduralPreviewInterface(file, none).GetParameterBlockSize(size));
    EXPECT_EQ(size, 0u);
  }
}

// The loose match accepts UREL for REAL and another version, but not SINT for REAL. The exact
// match refuses all three changes, even where the values could still be carried over.
TEST_F(ShaderValuesTest, TypesMatchByFamilyAndDeclarationsMatchExactly) {
  ShaderParameterSet declared{1, 1, {Real(1, 0, 2), Bool(true)}};
  std::unique_ptr<ShaderValueSet> set = ShaderValuesCreate(declared);
  EXPECT_TRUE(ShaderValuesDeclarationMatch(*set, declared));
  ShaderParameterSet changed = declared;
  changed.entries[0].kind = MakeFourCC("UREL");
  EXPECT_TRUE(ShaderValuesMatch(*set, changed));
  EXPECT_FALSE(ShaderValuesDeclarationMatch(*set, changed));
  changed.entries[0].kind = MakeFourCC("SINT");
  EXPECT_FALSE(ShaderValuesMatch(*set, changed));
  ShaderParameterSet newer = declared;
  // header2 is the version that ends up in the block's second word.
  newer.header2 = 2;
  EXPECT_TRUE(ShaderValuesMatch(*set, newer));
  EXPECT_FALSE(ShaderValuesDeclarationMatch(*set, newer));
}

TEST_F(ShaderValuesTest, APlaceholderSetIsBoundToItsShaderKeepingItsValues) {
  ShaderParameterSet declared{0x53484452, 4, {Real(1, 0, 10), Bool(false), Real(6, 0, 10)}};
  declared.entries[2].SetName("added");
  templates_.sets["shader.so"] = declared;
  const Atlas::FS_Locator file("/plug-ins/shader.so");

  // Freed through MapRecordFree even when a failed ASSERT leaves the test early.
  auto owned = std::unique_ptr<MapRecord, void (*)(MapRecord*)>(
      MapRecordCreate(nullptr, 1, kProjectionShaderMap, 5, 1, nullptr), MapRecordFree);
  MapRecord& map = *owned;
  map.imageFile = VideoImage::Vid_FileLocator(file);
  // Two values against three declarations: the UREL 2.5 passes as the declared REAL and takes on
  // its type, the boolean stays 1 although the declaration says false, and the third value is
  // added with its declared 6.
  auto read = std::make_unique<ShaderValueSet>();
  read->shaderId = ShaderValueSet::kPlaceholderId;
  read->values.resize(2);
  read->values[0].type = MakeFourCC("UREL");
  read->values[0].value = Bits(2.5f);
  read->values[1].type = MakeFourCC("BOOL");
  read->values[1].value = 1;
  map.params.shaderValues = std::move(read);

  ASSERT_TRUE(MapRecordResolveShaderValues(map, file));
  const ShaderValueSet& set = *map.params.shaderValues;
  EXPECT_EQ(set.shaderId, 0x53484452u);
  EXPECT_EQ(set.version, 4u);
  ASSERT_EQ(set.values.size(), 3u);
  EXPECT_EQ(set.values[0].type, MakeFourCC("REAL"));
  EXPECT_EQ(set.values[0].value, Bits(2.5f));
  EXPECT_EQ(set.values[1].value, 1u);
  EXPECT_EQ(set.values[2].value, Bits(6));
  // The name carries its length in the first byte, so the text starts one byte later.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(set.values[2].name + 1), set.values[2].name[0]), "added");
  // Bound now: a second call leaves it alone.
  map.params.shaderValues->values[0].value = Bits(3);
  EXPECT_TRUE(MapRecordResolveShaderValues(map, file));
  EXPECT_EQ(map.params.shaderValues->values[0].value, Bits(3));

  struct Refused {
    const char* what;
    std::vector<ShaderParameter> declared;
  };
  // One declaration cannot take two values, and SINT is of another family than the REAL held.
  // Either way the set must remain a placeholder with the call returning false.
  const Refused refused[] = {{"fewer declarations", {Real(1, 0, 2)}},
                             {"another type", {Whole("SINT", 1, 0, 9), Bool(true)}}};
  for (const Refused& r : refused) {
    templates_.sets["shader.so"] = {9, 9, r.declared};
    auto placeholder = std::make_unique<ShaderValueSet>();
    placeholder->shaderId = ShaderValueSet::kPlaceholderId;
    placeholder->values.resize(2);
    placeholder->values[0].type = MakeFourCC("REAL");
    placeholder->values[1].type = MakeFourCC("BOOL");
    map.params.shaderValues = std::move(placeholder);
    EXPECT_FALSE(MapRecordResolveShaderValues(map, file)) << r.what;
    EXPECT_TRUE(map.params.shaderValues->IsPlaceholder()) << r.what;
  }
}

TEST_F(ShaderValuesTest, LoadingMakesTheSetAndTheRenderRecordCarriesItsBlock) {
  templates_.sets["shader.so"] = Fixture();
  const Atlas::FS_Locator file("/plug-ins/shader.so");
  auto owned = std::unique_ptr<MapRecord, void (*)(MapRecord*)>(
      MapRecordCreate(nullptr, 2, kProjectionShaderMap, 11, 1, nullptr), MapRecordFree);
  MapRecord& map = *owned;
  map.imageFile = VideoImage::Vid_FileLocator(file);
  map.opacity = 0.5;
  ASSERT_TRUE(MapRecordLoadShaderValues(map));
  ASSERT_NE(map.params.shaderValues, nullptr);
  // 3 + 1 + 33 + 1 values, one for each declaration.
  EXPECT_EQ(map.params.shaderValues->values.size(), 38u);

  MapRenderSlot slot;
  ShaderRecord record;
  slot.BuildShaderRecord(nullptr, &map, nullptr, nullptr, &record, 0);
  // The render record's data is byte for byte the block packed straight from the set, and the
  // map's opacity arrives beside it as a float.
  EXPECT_EQ(record.data, Pack(*map.params.shaderValues));
  EXPECT_EQ(record.real64, 0.5f);
  const std::vector<ShaderParameterEntry> list = slot.ShaderParameterList(&map);
  ASSERT_EQ(list.size(), 1u);
  // The code is the custom value's byte offset in that block, which ties the list entry to its
  // place.
  EXPECT_EQ(list[0].code, 24u);
  Atlas::FS_Locator data;
  ASSERT_TRUE(slot.ShaderDataFile(&map, &data));
  EXPECT_TRUE(data.Equals(file));

  // A shader whose declarations cannot be read leaves the set as it is.
  templates_.sets.clear();
  // Comparing the address shows that the failed load neither replaced nor dropped the old set.
  ShaderValueSet* held = map.params.shaderValues.get();
  EXPECT_FALSE(MapRecordLoadShaderValues(map));
  EXPECT_EQ(map.params.shaderValues.get(), held);
}

}  // namespace

/*
 * Writes the records that hang on an element (texture maps with their import steps, shader values,
 * skin, deformer data, constraints, selection set pairs) into memory and reads them back. One
 * Transfer function serves both directions: a last argument of 1 writes, 0 reads, so the two sides
 * share one layout. BytesOf collects what a write produces, and several tests write the record
 * they read back a second time and compare the bytes, which also covers fields without a check of
 * their own. Constraints and set pairs refer to live elements, engines and sets, so their tests
 * arrange that shared state before the read.
 */
#include "animator/files/attached_object_transfers.h"

#include <bit>
#include <cstring>

#include "animator/files/fields/field_transfer.h"
#include "animator/files/tests/element_record_fixture.h"
#include "base/files/fs_exceptions.h"
#include "animator/scene/selection_set.h"
#include "base/fourcc.h"

namespace {

using element_records_test::BytesOf;
using element_records_test::ByteEngine;
using element_records_test::ElementRecordTest;
using element_records_test::NumberRecord;

class AttachedObjectTransfersTest : public ElementRecordTest {};

// Copies with memcpy because a word may start at an odd offset. The four bytes are taken in the
// machine's own order, and the caller keeps at + 4 within the vector.
std::int32_t Int32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// The block that depends on the map's code is the last thing written, so it can be found by
// counting back from the end of the bytes.
TEST_F(AttachedObjectTransfersTest, AProjectionBlockCarriesTheFieldsOfItsCode) {
  auto* group = Make<GroupElement>(kKindGroup);
  struct Case {
    std::int16_t code;
    std::int32_t payload;  // bytes after the block's count
  } cases[] = {{2, 4 + 12 + 32 + 2}, {3, 4 + 16 + 32}, {6, 4 + 72 + 2 + 4}, {7, 4 + 4 + 8},
               {9, 4 + 4 + 8},       {1000, 4 + 12 + 24 + 1}, {4, 4 + 12 + 24}};
  for (const Case& c : cases) {
    MapRecord* map = NewMap(group, c.code, 5);
    auto bytes = BytesOf([&](Atlas::Strm_Stream& s) { TransferTextureMap(s, map, 1); });
    // The count itself takes 4 bytes in front of the payload. Code 2 has 4 + 12 + 32 + 2 = 50
    // payload bytes, so its count starts 54 bytes before the end.
    const std::size_t block = bytes.size() - std::size_t(c.payload) - 4;
    EXPECT_EQ(Int32At(bytes, block), c.payload) << c.code;
    EXPECT_EQ(Int32At(bytes, block + 4), 5) << c.code;  // the leading value
    // Read back into a fresh map, the block gives the same bytes.
    MapRecord* copy = NewMap(group, 0, 0);
    // The copy starts with code 0 and value 0, so the code and the leading value it writes out
    // again must have come from the stream.
    Atlas::Strm_MemoryStream s(bytes.data(), std::uint32_t(bytes.size()));
    TransferTextureMap(s, copy, 0);
    EXPECT_EQ(s.GetPosition(), bytes.size());
    EXPECT_EQ(BytesOf([&](Atlas::Strm_Stream& o) { TransferTextureMap(o, copy, 1); }), bytes) << c.code;
    // Neither map was handed to the group with Element_SetTextureMaps, so the test frees both
    // itself.
    element_records_test::FreeMaps(map);
    element_records_test::FreeMaps(copy);
  }
}

TEST_F(AttachedObjectTransfersTest, AMapListBroughtBackKeepsTheSettingsTheFilesCarry) {
  // Runs once without and once with an import step, since the step is optional and its absence has
  // to survive the trip as well.
  for (bool withStep : {false, true}) {
    auto* group = Make<GroupElement>(kKindGroup);
    MapRecord* map = NewMap(group, 2, 3);
    // The values from here on are spread over the record, including the last corner of the bounds
    // and nested tone settings, so that a field skipped or read at the wrong width shows up in the
    // checks below.
    map->role = 2;
    map->mapType = 12;
    map->options = 0x8004;
    map->legacyKind = -2;
    map->colorScale = 0.25;
    map->repeatV = 3;
    map->bounds.values[5] = 1.5f;
    map->hdr.tone.enabled = 1;
    map->hdr.high.colour[2] = 9;
    map->channelFolder = 1;
    map->parameterChannels[7] = 2030;
    if (withStep) {
      auto step = std::make_unique<MapImportShader>();
      step->value = 4;
      map->importAdjust = std::move(step);
    }
    // From here the map belongs to the group's list, which is why this test does not free it.
    Element_SetTextureMaps(group, map);
    auto bytes = BytesOf([&](Atlas::Strm_Stream& s) { TransferTextureMapList(s, group, 1); });

    auto* other = Make<GroupElement>(kKindGroup);
    Atlas::Strm_MemoryStream s(bytes.data(), std::uint32_t(bytes.size()));
    TransferTextureMapList(s, other, 0);
    // Ending exactly at the last byte shows that the read took as much as the write produced, with
    // or without the step.
    EXPECT_EQ(s.GetPosition(), bytes.size());
    auto* back = static_cast<MapRecord*>(Element_GetTextureMaps(other));
    ASSERT_NE(back, nullptr);
    const MapRecord& b = *back;
    EXPECT_EQ(b.role, 2);
    EXPECT_EQ(b.mapType, 12);
    EXPECT_EQ(b.options, 0x8004u);
    EXPECT_EQ(b.legacyKind, -2);
    EXPECT_EQ(b.colorScale, 0.25);
    EXPECT_EQ(b.repeatV, 3);
    EXPECT_EQ(b.bounds.values[5], 1.5f);
    EXPECT_EQ(b.hdr.tone.enabled, 1);
    EXPECT_EQ(b.hdr.high.colour[2], 9);
    EXPECT_EQ(b.parameterChannels[7], 2030);
    // Stops the test on a mismatch, because the checks of the step below go through this pointer.
    ASSERT_EQ(b.importAdjust != nullptr, withStep);
    if (withStep) {
      ASSERT_EQ(b.importAdjust->kind, MapImport::kShader);
      EXPECT_EQ(dynamic_cast<const MapImportShader&>(*b.importAdjust).value, 4);
    }
    EXPECT_EQ(BytesOf([&](Atlas::Strm_Stream& o) { TransferTextureMapList(o, other, 1); }), bytes);
  }
}

// The step's kind is a stored number: one outside the known kinds (a
// damaged stream) drops the step, a known one comes back as a step of its
// kind with its values.
TEST_F(AttachedObjectTransfersTest, AnImportStepOfAnUnknownKindIsDroppedAndTheRestRead) {
  // The row with kShader writes the word that is already there, so it is the control: the same
  // search and patch must leave a step that still reads.
  struct Case {
    std::int32_t kind;
    bool kept;
  } cases[] = {{9, false}, {0, false}, {-1, false}, {MapImport::kShader, true}};
  for (const Case& c : cases) {
    auto* group = Make<GroupElement>(kKindGroup);
    MapRecord* map = NewMap(group, 2, 3);
    map->mapType = 12;
    map->colorScale = 0.25;
    map->parameterChannels[7] = 2030;
    map->cropRect = FWRect(1, 2, 3, 4);
    auto step = std::make_unique<MapImportShader>();
    step->value = 77;
    map->importAdjust = std::move(step);
    Element_SetTextureMaps(group, map);
    auto bytes = BytesOf([&](Atlas::Strm_Stream& s) { TransferTextureMapList(s, group, 1); });
    // The kind word stands before four zero fractions and the value 77.
    const auto word = [](std::int32_t v, bool big) {
      std::vector<std::uint8_t> w(4);
      // Big order shifts by 24, 16, 8, 0 and little order by 0, 8, 16, 24, so 77 (0x4D) is the
      // last byte in the first case and the first byte in the second.
      for (int i = 0; i < 4; ++i) w[std::size_t(i)] = std::uint8_t(std::uint32_t(v) >> (big ? 24 - 8 * i : 8 * i));
      return w;
    };
    bool patched = false;
    // Tries both byte orders, so the test does not depend on how the stream stores its words.
    for (bool big : {true, false}) {
      std::vector<std::uint8_t> pattern = word(MapImport::kShader, big);
      // Grows the 4 bytes of the kind to 20, which adds the 16 zero bytes of the four fractions.
      // With the value the pattern is 24 bytes long, enough to tell it from other words that
      // happen to equal the kind.
      pattern.resize(20, 0);
      const std::vector<std::uint8_t> value = word(77, big);
      pattern.insert(pattern.end(), value.begin(), value.end());
      auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
      if (at == bytes.end()) continue;
      const std::vector<std::uint8_t> kind = word(c.kind, big);
      // Overwrites just the kind word; the fractions and the value behind it stay, so the reader
      // still has a whole step to pass over.
      std::copy(kind.begin(), kind.end(), at);
      patched = true;
      break;
    }
    // Without this, a changed layout would leave the bytes untouched and the rows that expect a
    // dropped step would fail for a misleading reason.
    ASSERT_TRUE(patched);

    auto* other = Make<GroupElement>(kKindGroup);
    Atlas::Strm_MemoryStream s(bytes.data(), std::uint32_t(bytes.size()));
    TransferTextureMapList(s, other, 0);
    // A dropped step's bytes must still be consumed, or the fields after it would be read from the
    // wrong place.
    EXPECT_EQ(s.GetPosition(), bytes.size()) << c.kind;
    auto* back = static_cast<MapRecord*>(Element_GetTextureMaps(other));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->importAdjust != nullptr, c.kept) << c.kind;
    if (c.kept) {
      ASSERT_EQ(back->importAdjust->kind, c.kind);
      EXPECT_EQ(dynamic_cast<const MapImportShader&>(*back->importAdjust).value, 77);
      continue;
    }
    // Every other field as written: the map without its step gives the same bytes.
    map->importAdjust.reset();
    // The group still holds this same map, so taking the step off here changes what the group
    // writes. Both sides are then maps without a step, and any difference is a field lost while
    // the step was dropped.
    EXPECT_EQ(BytesOf([&](Atlas::Strm_Stream& o) { TransferTextureMapList(o, other, 1); }),
              BytesOf([&](Atlas::Strm_Stream& o) { TransferTextureMapList(o, group, 1); }))
        << c.kind;
  }
}

// A map whose import is pending (an undo record or a copy taken meanwhile)
// comes back with its step's values: a crop's fractions in their order, a
// LightWave-style step's blocks and names, which the import still needs.
TEST_F(AttachedObjectTransfersTest, APendingImportStepComesBackWithItsValues) {
  // Takes over the step, writes it as part of a group's map list and reads that list into a second
  // group, which it returns. The bytes of the first write go to the caller for a later comparison.
  const auto roundTrip = [&](std::unique_ptr<MapImport> step, std::vector<std::uint8_t>* written) {
    auto* group = Make<GroupElement>(kKindGroup);
    MapRecord* map = NewMap(group, 2, 3);
    map->importAdjust = std::move(step);
    Element_SetTextureMaps(group, map);
    *written = BytesOf([&](Atlas::Strm_Stream& s) { TransferTextureMapList(s, group, 1); });
    auto* other = Make<GroupElement>(kKindGroup);
    Atlas::Strm_MemoryStream s(written->data(), std::uint32_t(written->size()));
    TransferTextureMapList(s, other, 0);
    return other;
  };
  std::vector<std::uint8_t> bytes;
  auto crop = std::make_unique<MapImportImageSize>();
  // Four different values, all exact in binary, so a swapped pair shows and plain equality is
  // enough.
  const float fractions[4] = {0.125f, 0.25f, 0.75f, 0.5f};
  std::copy(fractions, fractions + 4, crop->fractions);
  Element* cropOwner = roundTrip(std::move(crop), &bytes);
  auto* cropBack = static_cast<MapRecord*>(Element_GetTextureMaps(cropOwner));
  ASSERT_NE(cropBack, nullptr);
  const auto* gotCrop = dynamic_cast<const MapImportImageSize*>(cropBack->importAdjust.get());
  ASSERT_NE(gotCrop, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gotCrop->fractions[i], fractions[i]) << i;

  auto pending = std::make_unique<MapImportLightWave>(Atlas::MakeFourCC("LWMP"));
  MapImportLightWave& lw = *pending;
  lw.surface = {1, 2, 3};
  lw.reflection = {9};
  lw.imageName = Atlas::ByteBlock("wood.png", 8);
  // Copies of the blocks are kept because the step moves into the map on the next line and belongs
  // to it from then on.
  const std::vector<std::uint8_t> surface = lw.surface, reflection = lw.reflection;
  Element* other = roundTrip(std::move(pending), &bytes);
  auto* back = static_cast<MapRecord*>(Element_GetTextureMaps(other));
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->importAdjust, nullptr);
  EXPECT_EQ(back->importAdjust->kind, MapImport::kLightWave);
  // The kind is only a number; the cast proves that the object behind it really is of the type
  // that has the blocks and names.
  const auto* step = dynamic_cast<const MapImportLightWave*>(back->importAdjust.get());
  ASSERT_NE(step, nullptr) << "a step of its kind has its blocks";
  const MapImportLightWave& got = *step;
  EXPECT_EQ(got.roleCode, Atlas::MakeFourCC("LWMP"));
  EXPECT_EQ(got.surface, surface);
  // The procedural block and the alpha name were left empty. They have to come back empty, without
  // taking bytes from the block or name beside them.
  EXPECT_TRUE(got.procedural.empty());
  EXPECT_EQ(got.reflection, reflection);
  EXPECT_TRUE(got.imageName.Matches("wood.png", 8));
  EXPECT_TRUE(got.alphaName.IsEmpty());
  EXPECT_EQ(BytesOf([&](Atlas::Strm_Stream& o) { TransferTextureMapList(o, other, 1); }), bytes);
}

// A pending LightWave-style step whose every word in turn is a lie (a block
// size near 2^31, a kind no import knows): the read takes no more than the
// bytes hold, and what it keeps is whole.
TEST_F(AttachedObjectTransfersTest, APendingImportStepWithAnyWordALieReadsWithinItsBytes) {
  auto* group = Make<GroupElement>(kKindGroup);
  MapRecord* map = NewMap(group, 2, 3);
  auto step = std::make_unique<MapImportLightWave>(Atlas::MakeFourCC("LWMC"));
  // The blocks and names hold 40 + 12 + 8 + 8 + 10 = 78 bytes in all, with a different size for
  // most of them.
  step->surface.assign(40, 7);
  step->procedural.assign(12, 8);
  step->reflection.assign(8, 9);
  step->imageName = Atlas::ByteBlock("wood.png", 8);
  step->alphaName = Atlas::ByteBlock("wood_a.png", 10);
  map->importAdjust = std::move(step);
  Element_SetTextureMaps(group, map);
  const auto whole = BytesOf([&](Atlas::Strm_Stream& s) { TransferTextureMapList(s, group, 1); });
  auto* other = Make<GroupElement>(kKindGroup);
  // The first two are 0x7FFFFFF8, eight below 2^31, in little and big order. The third is -1 in
  // either order, and the last is the lowest 32-bit number in little order and 128 in big order.
  const std::uint8_t lies[][4] = {{0xF8, 0xFF, 0xFF, 0x7F}, {0x7F, 0xFF, 0xFF, 0xF8}, {0xFF, 0xFF, 0xFF, 0xFF},
                                  {0x00, 0x00, 0x00, 0x80}};
  for (const auto& lie : lies) {
    // Moves on by one byte, not four, so words at odd offsets are hit too. Adding 4 to the offset
    // avoids the wrap that size() - 4 would give on a short vector.
    for (std::size_t at = 0; at + 4 <= whole.size(); ++at) {
      auto bytes = whole;
      std::copy(lie, lie + 4, bytes.begin() + std::ptrdiff_t(at));
      Atlas::Strm_MemoryStream s(bytes.data(), std::uint32_t(bytes.size()));
      // An exception is an accepted answer to a lie. The checks below run either way, so what a
      // failed read left in the group is examined as well.
      try {
        TransferTextureMapList(s, other, 0);
      } catch (...) {
      }
      EXPECT_LE(s.GetPosition(), bytes.size()) << at;
      for (auto* n = Element_GetTextureMaps(other); n; n = n->next) {
        const auto* got = dynamic_cast<const MapImportLightWave*>(static_cast<MapRecord*>(n)->importAdjust.get());
        if (!got) continue;
        // Blocks and names are copied out of the stream, so together they cannot be longer than
        // the stream. A larger sum would mean that a false size was believed.
        EXPECT_LE(got->surface.size() + got->procedural.size() + got->reflection.size() +
                      std::size_t(got->imageName.Length()) + std::size_t(got->alphaName.Length()),
                  bytes.size())
            << at;
      }
      // The same group is read into on each round. Its list is freed first and the pointer cleared
      // after, otherwise the next round would start with maps that are gone.
      element_records_test::FreeMaps(Element_GetTextureMaps(other));
      Element_SetTextureMaps(other, nullptr);
    }
  }
}

// One parameter for each of three cases: a custom record, no value at all, and a set of floats.
TEST_F(AttachedObjectTransfersTest, ShaderParametersCarryTheValueOfTheirType) {
  ShaderValueSet list;
  list.values.resize(3);
  list.values[0].type = Atlas::MakeFourCC("CUST");
  list.values[0].custom = std::make_unique<NumberRecord>(77);
  list.values[1].type = Atlas::MakeFourCC("NONE");
  list.values[1].channel = 4;
  list.values[2].type = Atlas::MakeFourCC("REAL");
  // The maximum is held as the raw 32 bits of a float, so it goes in and comes out through
  // bit_cast; a plain conversion would store the number 2.
  list.values[2].maximum = std::bit_cast<std::uint32_t>(2.5f);
  auto bytes = BytesOf([&](Atlas::Strm_Stream& s) { TransferShaderValues(s, &list, 1); });
  // Count, then per parameter id, type, value and an empty name (13 bytes)
  // and its value: 4 for the custom record, none, five floats.
  EXPECT_EQ(bytes.size(), 4u + 4 + (13 + 4) + 13 + (13 + 20));

  // The fifth float is the maximum, last of the twenty value bytes.
  float last = 0;
  std::memcpy(&last, bytes.data() + bytes.size() - 4, 4);
  EXPECT_EQ(last, 2.5f);

  ShaderValueSet back;
  Atlas::Strm_MemoryStream s(bytes.data(), std::uint32_t(bytes.size()));
  TransferShaderValues(s, &back, 0);
  ASSERT_EQ(back.values.size(), 3u);
  EXPECT_EQ(static_cast<NumberRecord*>(back.values[0].custom.get())->number, 77);
  EXPECT_EQ(back.values[1].channel, 4);
  EXPECT_EQ(std::bit_cast<float>(back.values[2].maximum), 2.5f);
}

TEST_F(AttachedObjectTransfersTest, SmallRecordsWithNothingInThem) {
  auto* group = Make<GroupElement>(kKindGroup);
  // A map entry of kind 0: kind, colour, value and an empty data block.
  GroupMapEntry entry;
  entry.colour = 0x01020304;
  auto bytes = BytesOf([&](Atlas::Strm_Stream& s) { TransferGroupMapEntry(s, &entry, group, 1); });
  // Four words of 4 bytes, the last being the length of the empty block.
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 4, bytes.begin() + 8), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  // No skin: a presence byte of 0.  No deformer data: a count of 0.
  EXPECT_EQ(BytesOf([&](Atlas::Strm_Stream& s) { TransferSkin(s, group, 1); }), std::vector<std::uint8_t>{0});
  EXPECT_EQ(BytesOf([&](Atlas::Strm_Stream& s) { TransferDeformerData(s, group, 1); }),
            (std::vector<std::uint8_t>{0, 0, 0, 0}));

  // Reading a presence byte of 0 takes the skin away.
  Element_SetSkin(group, new SkinData);
  std::uint8_t none = 0;
  Atlas::Strm_MemoryStream s(&none, 1);
  TransferSkin(s, group, 0);
  EXPECT_EQ(Element_GetSkin(group), nullptr);
}

// The constraint is written while both targets exist and read after one has been deleted, with
// another engine object registered under the same pair of codes.
TEST_F(AttachedObjectTransfersTest, ConstraintsFindTheirEngineAgainAndDropTargetsThatAreGone) {
  auto* owner = Make<GroupElement>(kKindGroup);
  auto* kept = Make<GroupElement>(kKindGroup);
  auto* gone = Make<GroupElement>(kKindGroup);
  ByteEngine engine;
  engine.bytes = {7, 7, 7};
  auto* node = ConstraintNodeNew();
  node->typeCode = 3;
  node->secondCode = 4;
  node->engine = &engine;
  node->targets = {{kept, 0, 100010}, {gone, 0, 100020}};
  node->channelId = 99;
  auto bytes = BytesOf([&](Atlas::Strm_Stream& s) { TransferConstraint(s, node, owner, 1); });
  EXPECT_EQ(Int32At(bytes, 8), 3);  // the engine's byte count, patched in

  // Taken off the scene's list before it is deleted, so the read below cannot find it there.
  ElementList_Remove(gone);
  Element_Delete(gone);
  ByteEngine found;
  // The key is the node's typeCode and secondCode. Because this is a different object from the one
  // written, finding it shows that the engine is looked up by its codes.
  inventory_.engines[{3, 4}] = &found;
  ConstraintNode back;
  Atlas::Strm_MemoryStream s(bytes.data(), std::uint32_t(bytes.size()));
  TransferConstraint(s, &back, owner, 0);
  EXPECT_EQ(back.engine, &found);
  EXPECT_EQ(found.bytes, engine.bytes);
  // The target that is gone is left out rather than kept as a null entry, and the one that remains
  // keeps its own weight channel.
  ASSERT_EQ(back.targets.size(), 1u);
  EXPECT_EQ(back.targets[0].element, kept);
  EXPECT_EQ(back.targets[0].weightChannel, 100010);
  EXPECT_TRUE(back.targetsChanged);
  EXPECT_EQ(back.channelId, 99);

  // Without its engine the data is passed over and the rest still read.
  inventory_.engines.clear();
  ConstraintNode orphan;
  Atlas::Strm_MemoryStream t(bytes.data(), std::uint32_t(bytes.size()));
  TransferConstraint(t, &orphan, owner, 0);
  EXPECT_EQ(orphan.engine, nullptr);
  EXPECT_EQ(orphan.channelId, 99);
  // The stored count of 3 tells the reader how many engine bytes to pass over, so channelId behind
  // them still reads as 99.
  EXPECT_EQ(t.GetPosition(), bytes.size());
  // The engines are locals of this test, so the node is the one thing to delete here.
  delete node;
}

TEST_F(AttachedObjectTransfersTest, SelectionSetPairsAreTheSetsPlaces) {
  SelectionSet* first = SelectionSet_Create(nullptr);
  SelectionSet* second = SelectionSet_Create(nullptr);
  // Pushed in reverse, so that the list runs first, second.
  SelectionSet_PushFront(second);
  SelectionSet_PushFront(first);
  SelectionSetPairs pairs;
  pairs.mode = 2;
  pairs.entries = {{second, 5}, {nullptr, 6}};
  auto bytes = BytesOf([&](Atlas::Strm_Stream& s) { TransferSelectionSetPairs(s, &pairs, 1); });
  // Places count from 1, so the set that stands second is stored as 2. The null set of the next
  // pair, 8 bytes further on, is stored as 0.
  EXPECT_EQ(Int32At(bytes, 8), 2);
  EXPECT_EQ(Int32At(bytes, 16), 0);

  SelectionSetPairs back;
  Atlas::Strm_MemoryStream s(bytes.data(), std::uint32_t(bytes.size()));
  TransferSelectionSetPairs(s, &back, 0);
  ASSERT_EQ(back.entries.size(), 2u);
  EXPECT_EQ(back.entries[0].set, second);
  EXPECT_EQ(back.entries[1].set, nullptr);
  EXPECT_EQ(back.entries[1].value, 6);
  // The sets live in a list shared by the whole program and would otherwise still be there for the
  // next test.
  SelectionSet_FreeAll();
}

}  // namespace

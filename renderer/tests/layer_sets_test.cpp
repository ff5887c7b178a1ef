/*
 * Builds sets and layers in a LayerPixelState and checks the ids, names, offsets and links that
 * result. AddSet opens a set, and AddLayer and AddBitMask append to the last one, so the order of
 * calls decides both ids and byte offsets. An id holds the set number in its upper 16 bits and the
 * layer number in the lower, both from 1; AddLayer writes it into the description, and AddTrans,
 * ID2Layer and EnumLayer work from it. AddImgLayer instead picks the set by a piece's kind and
 * makes it when needed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "renderer/Source/Layers/LayerSets.h"
#include "renderer_fixture.h"

namespace {

std::string Name(const TVector<unsigned char>& counted) {
  // An empty vector has no count byte to read, hence the test; the fixed arrays of the next
  // overload have one even for an empty name.
  return counted.Count() ? std::string(reinterpret_cast<const char*>(counted.Data() + 1), counted[0]) : "";
}
std::string Name(const std::uint8_t* counted) { return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]); }
std::string Key(std::uint32_t code) { return Atlas::FourCCText(code); }

TWLayerInfo Colour(const char* name = "Colour") {
  // The type stays as LayerInfoInit sets it, one that takes four bytes, which the offset checks
  // below count on.
  TWLayerInfo info;
  std::memset(&info, 0, sizeof info);
  LayerInfoInit(&info);
  info.name[0] = std::uint8_t(std::strlen(name));
  std::memcpy(info.name + 1, name, info.name[0]);
  return info;
}

// The array reference takes exactly four characters and the terminator, so a shorter kind is
// padded, as in "SKY ".
CChunkImage Piece(const char (&kind)[5], std::int32_t top, std::int32_t bottom, std::int32_t left = 0, std::int32_t right = 64) {
  return CChunkImage{top, left, bottom, right, right - left, bottom - top, std::int32_t(Atlas::MakeFourCC(kind)), 255, 0, 0};
}

class LayerSetsTest : public RendererTest {
 protected:
  // The state's blocks go back before the fixture drops the memory budget.
  void TearDown() override {
    state.sets.SetCapacity(0);
    RendererTest::TearDown();
  }
  LayerPixelState state;
};

TEST_F(LayerSetsTest, UnnamedSetsAndLayerIds) {
  EXPECT_EQ(AddSet(state, nullptr), 0);
  EXPECT_EQ(AddSet(state, reinterpret_cast<const unsigned char*>("\x03Obj")), 1);
  EXPECT_EQ(AddSet(state, nullptr), 2);
  EXPECT_EQ(Name(state.sets[0].name), "Set #1");
  EXPECT_EQ(Name(state.sets[1].name), "Obj");
  // The number is the set's position, named sets included, so the second unnamed set is #3 and not
  // #2.
  EXPECT_EQ(Name(state.sets[2].name), "Set #3");

  LayerPixelState two;
  AddSet(two, nullptr);
  TWLayerInfo first = Colour();
  ASSERT_EQ(AddLayer(two, &first, nullptr), 0);
  AddSet(two, nullptr);
  for (int i = 0; i < 4; ++i) {
    TWLayerInfo info = Colour();
    info.type = 3;
    ASSERT_EQ(AddLayer(two, &info, nullptr), 0);
    // Layer numbers start again at 1 in each set, so these run from 131073 to 131076.
    EXPECT_EQ(info.id, (2 << 16) | (i + 1));
  }
  EXPECT_TRUE(LayerIdValid(two, (2 << 16) | 4));
  // One past the last layer is refused, and so are layer number 0, set number 0 (0xFFFF) and a
  // third set that does not exist.
  EXPECT_FALSE(LayerIdValid(two, (2 << 16) | 5));
  EXPECT_FALSE(LayerIdValid(two, 2 << 16));
  EXPECT_FALSE(LayerIdValid(two, 0xFFFF));
  EXPECT_FALSE(LayerIdValid(two, (3 << 16) | 1));
  // Data offsets follow the layers' sizes: 4, then 3 each.
  EXPECT_EQ(ID2Layer(two, (2 << 16) | 3)->dataOffset, 4 + 3 + 3);
  EXPECT_EQ(two.recordSize, 4 + 4 * 3);
  EXPECT_EQ(two.sets[1].dataOffset, 4);
  EXPECT_EQ(two.sets[1].dataSize, 12);
}

TEST_F(LayerSetsTest, AddLayerNeedsASetAndAValidDescription) {
  TWLayerInfo info = Colour();
  EXPECT_EQ(AddLayer(state, &info, nullptr), -1);
  // A refused layer must not grow the record, or later offsets would be wrong.
  EXPECT_EQ(state.recordSize, 0);
  AddSet(state, nullptr);
  info.type = 7;
  info.flags = kLayerOutput;  // output bits only for image types
  EXPECT_EQ(AddLayer(state, &info, nullptr), -1);
  EXPECT_EQ(state.sets[0].layers.Count(), 0u);
}

TEST_F(LayerSetsTest, BitMasksOverGroups) {
  // The literal is split because C is a hex digit: written together, the escape would swallow it.
  const unsigned char cube[] = "\x04" "Cube";
  const unsigned char* names[20] = {};
  names[0] = cube;
  // A bit layer is made for each group up to size: 12 bits over 20 groups give 12 layers and (12 +
  // 7) / 8 = 2 carrier bytes, while no groups still give one layer. A # in the name becomes the
  // group's name, or the set's when there are no groups.
  struct Case {
    std::int32_t size;
    std::uint32_t groups;
    const char* name;
    std::int32_t carrierBytes;
    std::uint32_t bitLayers;
    const char* firstName;
  } cases[] = {
      {12, 20, "Mask #", 2, 12, "Mask Cube"},
      {12, 0, "Mask #", 1, 1, "Mask Objects"},
      {4, 1, "Mask #", 1, 1, "Mask Cube"},
      {4, 1, "Plain", 1, 1, "Plain"},
  };
  for (const Case& c : cases) {
    LayerPixelState s;
    AddSet(s, reinterpret_cast<const unsigned char*>("\x07Objects"));
    TWLayerInfo info = Colour(c.name);
    info.type = kLayerBitMask;
    info.size = c.size;
    info.flags = kLayerOutput;
    GroupRec* groups[20] = {};
    ASSERT_EQ(AddBitMask(s, &info, nullptr, groups, names, c.groups, s.sets[0].name.Data()), 0) << c.name;
    const LayerSet& set = s.sets[0];
    ASSERT_EQ(set.layers.Count(), c.bitLayers + 1) << c.size << " " << c.groups;
    const LayerRecord& carrier = set.layers[0];
    EXPECT_EQ(carrier.dataSize, c.carrierBytes);
    // The output flag asked for moves off the carrier, which holds the bytes; it is marked
    // no-combine instead.
    EXPECT_EQ(carrier.info.flags & (kLayerOutput | kLayerNoCombine), kLayerNoCombine);
    for (std::uint32_t i = 1; i < set.layers.Count(); ++i) {
      EXPECT_EQ(set.layers[i].bitNumber, std::int32_t(i - 1));
      EXPECT_EQ(set.layers[i].info.carrierId, carrier.info.id);
      // A bit layer owns no bytes: its value is bit bitNumber of the carrier that carrierId names.
      EXPECT_EQ(set.layers[i].dataSize, 0);
    }
    EXPECT_EQ(Name(set.layers[1].info.name), c.firstName);
  }
}

TEST_F(LayerSetsTest, ImagePiecesJoinTheirKindsLayers) {
  // Touching pieces continue a layer, a gap starts another.
  ASSERT_EQ(AddImgLayer(state, Piece("BLUR", 0, 10), nullptr), 0);
  ASSERT_EQ(AddImgLayer(state, Piece("BLUR", 10, 20), nullptr), 0);
  ASSERT_EQ(AddImgLayer(state, Piece("BLUR", 25, 30), nullptr), 0);
  ASSERT_EQ(state.sets.Count(), 1u);
  const LayerSet& blur = state.sets[0];
  EXPECT_EQ(Name(blur.name), "Blur");
  ASSERT_EQ(blur.layers.Count(), 2u);
  EXPECT_EQ(blur.layers[0].chunks.Count(), 2u);
  EXPECT_EQ(Name(blur.layers[0].info.name), "Motion Blur");
  // A piece joining a layer is stamped with that layer's id; Piece itself sets 0.
  EXPECT_EQ(blur.layers[0].chunks[1].layerId, blur.layers[0].info.id);

  // Two sky components band by band: each band's piece joins its own layer,
  // also when another kind's set was made in between.
  const std::uint32_t multiply = 0;
  // The mode goes in by pointer because 0 is a real mode, multiply; null gives none.
  ASSERT_EQ(AddImgLayer(state, Piece("BACK", 0, 10), &multiply), 0);
  // Starts at row 0 while the first layer already ends at 10, so it cannot continue that layer and
  // opens a second.
  ASSERT_EQ(AddImgLayer(state, Piece("BACK", 0, 10), nullptr), 0);
  ASSERT_EQ(AddImgLayer(state, Piece("GLOW", 0, 48), nullptr), 0);
  // Layer 1 ends at row 10 and takes this piece, which moves its end to 20. The next piece, also
  // from 10, then fits layer 2 alone.
  ASSERT_EQ(AddImgLayer(state, Piece("BACK", 10, 20), nullptr), 0);
  ASSERT_EQ(AddImgLayer(state, Piece("BACK", 10, 20), nullptr), 0);
  ASSERT_EQ(state.sets.Count(), 3u);
  const LayerSet& back = state.sets[1];
  ASSERT_EQ(back.layers.Count(), 2u);
  EXPECT_EQ(Name(back.layers[1].info.name), "Background 2");
  EXPECT_EQ(back.layers[0].chunks.Count(), 2u);
  EXPECT_EQ(back.layers[1].chunks.Count(), 2u);
  EXPECT_EQ(back.layers[1].info.id, (2 << 16) | 2);
  EXPECT_EQ(Key(back.layers[0].info.blendKey), "mul ");
  EXPECT_EQ(Name(state.sets[2].layers[0].info.name), "Layer 1");
  // Type 3 has no alpha byte, so a glow layer carries colour only.
  EXPECT_EQ(state.sets[2].layers[0].info.type, 3);

  EXPECT_EQ(AddImgLayer(state, Piece("SKY ", 0, 10), nullptr), -1);
}

TEST_F(LayerSetsTest, BlendModeKeys) {
  // Mode 16 is the first past the last special key, and from there on, up to the largest value,
  // the answer is the normal mode.
  const struct {
    std::uint32_t mode;
    const char* key;
  } cases[] = {{0, "mul "}, {5, "div "}, {15, "lbrn"}, {16, "norm"}, {0xFFFFFFFFu, "norm"}};
  for (const auto& c : cases) EXPECT_EQ(Key(Num2ModePS(c.mode)), c.key) << c.mode;
}

TEST_F(LayerSetsTest, PsdLayerCountsAndEnumeration) {
  CLayersManager manager;
  manager.states.AppendNew();
  LayerPixelState& s = manager.states[0];
  AddSet(s, nullptr);
  TWLayerInfo colour = Colour();
  colour.flags = kLayerOutput;
  AddLayer(s, &colour, nullptr);
  TWLayerInfo mask = Colour("Mask");
  mask.flags = kLayerGroupMask;
  AddLayer(s, &mask, nullptr);
  EXPECT_EQ(NumLayersPSD(manager), 0);  // no layer has pieces yet
  CChunkImage piece{};
  s.sets[0].layers[0].chunks.Append(piece);
  s.sets[0].layers[1].chunks.Append(piece);  // the group mask is not a record of its own
  // One record for the colour layer and two that open and close its group; without the group,
  // below, just the layer is left.
  EXPECT_EQ(NumLayersPSD(manager), 3);
  s.sets[0].kindFlags |= kSetNoGroup;
  EXPECT_EQ(NumLayersPSD(manager), 1);

  TWLayerInfo probe = Colour();
  // Id 0 starts the walk, and each call moves probe on from the id it holds, so probe must be
  // passed back unchanged. The set argument counts from 0, unlike the set number within an id.
  probe.id = 0;
  ASSERT_EQ(EnumLayer(s, 0, &probe), 0);
  EXPECT_EQ(probe.id, (1 << 16) | 1);
  ASSERT_EQ(EnumLayer(s, 0, &probe), 0);
  EXPECT_EQ(Name(probe.name), "Mask");
  EXPECT_EQ(EnumLayer(s, 0, &probe), -1);
  probe.id = 0;
  EXPECT_EQ(EnumLayer(s, 1, &probe), -1);  // past the last set
  EXPECT_EQ(EnumLayer(s, -1, &probe), -1);
}

TEST_F(LayerSetsTest, TransparencyLayers) {
  AddSet(state, nullptr);
  TWLayerInfo colour = Colour();
  colour.standardKind = -1;
  colour.firstPass = 2;
  AddLayer(state, &colour, nullptr);
  TWLayerInfo second = Colour("Second");
  second.standardKind = -1;
  second.firstPass = 2;
  AddLayer(state, &second, nullptr);
  TWLayerInfo own = Colour("Own");
  own.flags = kLayerTransparent;
  AddLayer(state, &own, nullptr);
  // Comes before AddTrans2Sets, so the layer's own transparency takes index 3 and the shared one
  // index 4.
  ASSERT_TRUE(AddTrans(state, own.id));
  ASSERT_TRUE(AddTrans2Sets(state));
  const LayerSet& set = state.sets[0];
  ASSERT_EQ(set.layers.Count(), 5u);
  // The own transparency layer keeps its no-combine flag; the shared one does not.
  EXPECT_EQ(set.layers[2].transId, set.layers[3].info.id);
  EXPECT_EQ(set.layers[3].info.flags, kLayerNoCombine);
  EXPECT_EQ(set.layers[0].transId, set.layers[4].info.id);
  // Two layers that both start on pass 2 share one transparency layer, which takes over that first
  // pass.
  EXPECT_EQ(set.layers[1].transId, set.layers[4].info.id);
  EXPECT_EQ(set.layers[4].info.flags, 0);
  EXPECT_EQ(set.layers[4].info.standardKind, 9);
  EXPECT_EQ(set.layers[4].info.firstPass, 2);
  EXPECT_EQ(set.layers[4].info.defaultData[1], 255);
  // The id names set 7, which does not exist.
  EXPECT_FALSE(AddTrans(state, 0x70001));
}

TEST_F(LayerSetsTest, CopiesAreSeparateBlocks) {
  unsigned char longName[256];
  // 255 is the longest name a count byte can describe, making a block of 256 bytes.
  longName[0] = 255;
  std::memset(longName + 1, 'n', 255);
  AddSet(state, longName);
  for (int i = 0; i < 3; ++i) {
    TWLayerInfo info = Colour();
    info.type = 11;
    // Only the first layer is over 16 bytes, so it alone needs a value buffer outside the record.
    info.size = i == 0 ? 24 : 8;
    AddLayer(state, &info, nullptr);
  }
  state.sets[0].layers.SetCapacity(24);
  CChunkImage piece{};
  state.sets[0].layers[0].chunks.Append(piece);
  LayerSet copy;
  CopyLayerSet(copy, state.sets[0]);
  EXPECT_EQ(copy.name.Count(), 256u);
  EXPECT_EQ(Name(copy.name), std::string(255, 'n'));
  // The copy keeps the spare room too: capacity 24 for three layers.
  EXPECT_EQ(copy.layers.Capacity(), 24u);
  ASSERT_EQ(copy.layers.Count(), 3u);
  // Different addresses prove a deep copy; a shared block would be freed once by each owner.
  EXPECT_NE(copy.layers[0].chunks.Data(), state.sets[0].layers[0].chunks.Data());
  EXPECT_EQ(copy.layers[0].chunks.Count(), 1u);
  EXPECT_EQ(copy.layers[0].valueBuffer.Capacity(), 24u);
  EXPECT_NE(copy.layers[0].valueBuffer.Data(), state.sets[0].layers[0].valueBuffer.Data());
  EXPECT_EQ(copy.layers[1].valueBuffer.Data(), nullptr);  // 16 bytes or less: inline
  TVector<LayerPixelState> states;
  states.AppendNew();
  ASSERT_TRUE(CopyPixelState(states[0], state));
  ReleasePixelStates(states);
  // The second release meets an empty list and must do nothing.
  ReleasePixelStates(states);
  EXPECT_EQ(states.Count(), 0u);
}

}  // namespace

/*
 * Runs the functions that write, read or skip channels, curves and keys in a binary stream
 * according to a mode argument, and checks that what comes back behaves like what went in. A read
 * or a skip has to stop exactly where the write stopped, so many tests compare the final position
 * with the size. Results are judged by evaluating curves, by exact byte counts and by single
 * fields. Channels made here belong to the test: a ChannelOwner deletes a single one, and lists
 * are freed as a whole. The scene is started once for the whole test program.
 */
#include "animator/files/channel_transfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/timing.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/fields/field_transfer.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/scene_start.h"
#include "base/files/strm_memory_stream.h"
#include "base/string_lists.h"

namespace {

// Channels are made with the scene's side of the channel layer installed, as
// the program makes them.
class SceneStarted : public ::testing::Environment {
 public:
  void SetUp() override { Scene_Start(); }
  void TearDown() override { Scene_Stop(); }
};
// GoogleTest takes ownership of the environment, and it has to be added before the tests are run.
// Initialising a constant at namespace scope does that before main.
const auto* const kSceneStarted = ::testing::AddGlobalTestEnvironment(new SceneStarted);

// Sets neither element nor parent, so the channel stands alone until a test links it into a list.
// Until then the caller has to delete it, usually through a ChannelOwner.
Channel* NewChannel(std::int16_t kind, std::int32_t id, int interpolation = CurveLinear) {
  ChannelDeclaration d;
  d.valueKind = kind;
  d.id = id;
  d.interpolation = interpolation;
  return Channel_Create(d);
}

// Deletes its channel at the end of the scope. It must not be copied, since each copy would delete
// the same channel.
struct ChannelOwner {
  Channel* c = nullptr;
  ~ChannelOwner() { Channel_Delete(c); }
};

// The slot for the read starts null, so TransferChannel has to make the channel itself, and the
// caller owns the result. The stream comes from the caller, who can then look at its size or go
// over the same bytes again.
Channel* RoundTrip(Channel* channel, Atlas::Strm_MemoryStream& s) {
  TransferChannel(s, &channel, nullptr, kTransferWrite);
  s.SetPosition(0);
  Channel* back = nullptr;
  TransferChannel(s, &back, nullptr, kTransferRead);
  EXPECT_EQ(s.GetPosition(), s.GetSize());
  return back;
}

double At(Channel* channel, double t) {
  ChannelTiming r;
  // Time runs at 30 frames a second with frame 1 at 0 s, so 0.5 s gives 0.5 x 30 + 1 = 16, the
  // frame of the sample in KeyedChannel.
  const std::int32_t frame = std::int32_t(t * 30 + 1);
  ChannelTiming_Init(&r, 3, TimingNoStoreBit, frame, t, 1.0 / 30);
  ScalarValue* part = Channel_ScalarPart(channel);
  return ScalarValue_EvalCurve(part, &part->valueCurve, &r);
}

// Keys at 1, 2 and 4 s with values 0, 5, -3, repeat before, oscillate with
// cycle offset after, and a per-frame value at frame 16 (0.5 s).
Channel* KeyedChannel(int type) {
  Channel* c = NewChannel(ChannelScalar, 2010, type);
  ScalarValue* part = Channel_ScalarPart(c);
  ScalarValue_InsertKey(part, 1, 0, true);
  ScalarValue_InsertKey(part, 2, 5, true);
  ScalarValue_InsertKey(part, 4, -3, true);
  CurveBlock* curve = &part->valueCurve;
  int n = 1;
  // With n going 1, 2, 3, each key gets numbers of its own: outAngle is 30, 60, 90 and inWeight 2,
  // 1, 0.67. A field that is lost or swapped for some curve type then changes the curve's shape.
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k), ++n) {
    k->tension = 0.25f * n;
    k->bias = -0.5f;
    k->outAngle = 30.0 * n;
    k->inAngle = -20.0 * n;
    k->outWeight = 0.5 + n;
    k->inWeight = 2.0 / n;
    k->outTangent = 3.0 * n;
    k->inTangent = -1.5 * n;
  }
  // Hand-set angles and a linear segment, as the user leaves them.
  curve->firstKey->tangentFlags = TangentByHandBit | TangentBrokenBit | TangentLinearInBit;
  NextKey(curve->firstKey)->tangentFlags = TangentByHandBit | TangentLinearInBit;
  NextKey(NextKey(curve->firstKey))->tangentFlags = TangentByHandBit | TangentLinearInBit;
  KeyList_Last(curve->firstKey)->tangentFlags = TangentByHandBit;
  // The key fields above were written directly, so the segments are rebuilt once the last of them
  // is set.
  Curve_RebuildSegments(curve);
  Curve_SetExtrapolation(curve, 1, ExtrapolateRepeat);
  Curve_SetExtrapolation(curve, 2, ExtrapolateOscillate);
  Curve_SetCycleOffset(curve, 2, true);
  Curve_FrameTableAdd(curve, FrameEntry{0, 16, 42.0});
  return c;
}

TEST(ChannelTransfer, KeyedChannelsEvaluateAsBeforeInsideAndOutsideTheirKeys) {
  for (int type : {CurveWeightedBezier, CurveBezier, CurveTCB, CurveHermite, CurveSpline, CurveLinear, CurveStep}) {
    ChannelOwner original{KeyedChannel(type)};
    Atlas::Strm_MemoryStream s;
    ChannelOwner back{RoundTrip(original.c, s)};
    ASSERT_NE(back.c, nullptr);
    const CurveBlock& a = Channel_ScalarPart(original.c)->valueCurve;
    const CurveBlock& b = Channel_ScalarPart(back.c)->valueCurve;
    EXPECT_EQ(b.type, type);
    EXPECT_EQ(b.count, a.count);
    EXPECT_EQ(b.before, a.before);
    EXPECT_EQ(b.after, a.after);
    EXPECT_EQ(b.startTime, a.startTime);
    EXPECT_EQ(b.endTime, 4.0);
    // Comparing evaluated values covers the tangents and the extrapolation together: a lost field
    // shows as a different value at some time, whichever fields the type uses.
    for (int i = 0; i < 20; ++i) {
      const double t = -3.0 + i * 0.6;  // before, inside and after the keys
      EXPECT_DOUBLE_EQ(At(back.c, t), At(original.c, t)) << "type " << type << " at " << t;
    }
    // The steps of 0.6 s above pass from about 0 s to 0.6 s and miss frame 16, so the per-frame
    // value needs a check of its own.
    EXPECT_EQ(At(back.c, 0.5), 42.0);
  }
}

TEST(ChannelTransfer, KeyFlagsKeepTheirLowBitsAndDropACopiedSelection) {
  // The first column is what the key holds, the second what is read back. 0xFFFFF00F has bits 4 to
  // 11 clear, so the first row shows the bits from 12 up being dropped and the low four kept. A
  // plain selection is carried, but together with KeySelected2Bit both selection bits go and only
  // the hold bit is left.
  struct Case {
    std::uint32_t stored, carried;
  } cases[] = {
      {0xFFFFF00Fu, 0x00Fu},
      {KeySelectedBit | KeyHoldBit, KeySelectedBit | KeyHoldBit},
      {KeySelected2Bit | KeySelectedBit | KeyHoldBit, KeyHoldBit},
  };
  for (const Case& c : cases) {
    Atlas::Strm_MemoryStream s;
    CurveKey key;
    key.flags = c.stored;
    TransferKey(s, &key, CurveStep, kTransferWrite);
    // A step key takes 20 bytes; the long-curve test below sizes its block by this number.
    EXPECT_EQ(s.GetSize(), 20u);
    s.SetPosition(0);
    CurveKey back;
    TransferKey(s, &back, CurveStep, kTransferRead);
    EXPECT_EQ(back.flags, c.carried);
  }
}

TEST(ChannelTransfer, ConstantCurvesCarryTheirConstantAndNoKeyList) {
  for (int keys : {0, 1, 2}) {
    CurveBlock curve;
    Curve_Init(&curve, 7.5, CurveLinear, 0);
    for (int i = 0; i < keys; ++i) Curve_AppendKey(&curve, Key_Create(i, i, CurveLinear));
    // The count is forced to 0 by hand, and the read still has to give 1, the count of a curve
    // without a key list.
    if (keys == 0) curve.count = 0;
    Atlas::Strm_MemoryStream s;
    TransferCurve(s, &curve, kTransferWrite);
    // Head 6, constant 8 or key list 8 + 2 x 32, frame table 4, ends 24.
    const std::uint32_t body = keys < 2 ? 8 : 8 + 2 * 32;
    // That makes 6 + 8 + 4 + 24 = 42 bytes for no key or one key, and 6 + 72 + 4 + 24 = 106 for
    // two.
    EXPECT_EQ(s.GetSize(), 6 + body + 4 + 24) << keys;
    s.SetPosition(0);
    CurveBlock back;
    // The target starts with two keys of its own, so a read has to replace the old list: it must
    // be gone for a constant curve, and the count must be 2 and not 4 for a keyed one.
    Curve_AppendKey(&back, Key_Create(1, 1, CurveLinear));
    Curve_AppendKey(&back, Key_Create(2, 2, CurveLinear));
    TransferCurve(s, &back, kTransferRead);
    if (keys < 2) {
      // With one key, whose value is 0, it is still the curve's constant 7.5 that is carried, and
      // the key itself is not.
      EXPECT_EQ(back.constant, 7.5);
      EXPECT_EQ(back.firstKey, nullptr);
      EXPECT_EQ(back.count, 1);
    } else {
      EXPECT_EQ(back.count, 2);
    }
    // The same bytes skip whole.
    s.SetPosition(0);
    TransferCurve(s, &back, kTransferSkip);
    EXPECT_EQ(s.GetPosition(), s.GetSize());
  }
}

TEST(ChannelTransfer, ACurveOfMoreKeysThanItsCountWordHoldsStaysInStep) {
  CurveBlock curve;
  Curve_Init(&curve, 0, CurveStep, 0);
  // 65537 is 65536 + 1. A reader that went by the count word alone would see a single key and lose
  // its place in the stream, so the true length has to travel outside that word.
  const int keys = 65537;  // 1 in sixteen bits
  for (int i = 0; i < keys; ++i) Curve_AppendKey(&curve, Key_Create(i, i, CurveStep));
  // A block of its own: a growing stream copies itself at every step.
  std::vector<std::uint8_t> block(std::size_t(keys) * 20 + 64);
  // The block allows 20 bytes for each step key and 64 for the rest, which needs 6 + 8 + 4 + 24 =
  // 42.
  Atlas::Strm_MemoryStream s(block.data(), std::uint32_t(block.size()));
  TransferCurve(s, &curve, kTransferWrite);
  // The stream stands on a block larger than the data, so the position after writing, and not the
  // size, marks where the curve ends.
  const std::uint32_t written = s.GetPosition();
  s.SetPosition(0);
  CurveBlock back;
  TransferCurve(s, &back, kTransferRead);
  EXPECT_EQ(back.count, keys);
  EXPECT_EQ(s.GetPosition(), written);
}

TEST(ChannelTransfer, ColourChannelsAlwaysCarryFourCurves) {
  ChannelOwner colour{NewChannel(ChannelColour, 2050)};
  ColourValue* part = Channel_ColourPart(colour.c);
  part->alphaOn = 0;
  // Alpha is off, but its constant still has to come through, since the number of curves carried
  // for a colour does not depend on alphaOn.
  part->alphaCurve.constant = 128;
  part->blueCurve.constant = 17;
  Atlas::Strm_MemoryStream s;
  ChannelOwner back{RoundTrip(colour.c, s)};
  ColourValue* read = Channel_ColourPart(back.c);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->alphaOn, 0);
  EXPECT_EQ(read->alphaCurve.constant, 128);
  EXPECT_EQ(read->blueCurve.constant, 17);

  // A scalar without its speed curve carries one curve, with it two.
  ChannelOwner slow{NewChannel(ChannelScalar, 2000)}, fast{NewChannel(ChannelScalar, 2000)};
  Channel_ScalarPart(fast.c)->speedOn = 1;
  Atlas::Strm_MemoryStream a, b;
  ChannelOwner slowBack{RoundTrip(slow.c, a)}, fastBack{RoundTrip(fast.c, b)};
  // The difference is one more curve without keys: head 6, constant 8, frame table 4 and ends 24,
  // or 42 bytes.
  EXPECT_EQ(b.GetSize() - a.GetSize(), 6u + 8 + 4 + 24);
  EXPECT_EQ(Channel_ScalarPart(fastBack.c)->speedOn, 1);
}

// Outside input is checked on every curve a channel carries, on every
// channel of the list; the program's own records carry what they hold.
TEST(ChannelTransfer, KeysOfNoFiniteNumberOnAnyCarriedCurveOfTheListAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  enum Field { kTime, kValue, kSample };
  const struct {
    int curve;  // 0 x, 1 y, 2 z of the second channel; 3 the first channel's value curve
    Field field;
    double number;
  } cases[] = {{3, kTime, nan}, {0, kValue, inf}, {1, kTime, -inf}, {2, kValue, nan}, {2, kSample, inf}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.curve) + " " + std::to_string(int(c.field)));
    Channel* scalar = NewChannel(ChannelScalar, 2000);
    ScalarValue_InsertKey(Channel_ScalarPart(scalar), 1, 2, true);
    ScalarValue_InsertKey(Channel_ScalarPart(scalar), 2, 3, true);
    Channel* vector = NewChannel(ChannelThree, 1010);
    VectorValue* part = Channel_VectorPart(vector);
    VectorValue_InsertKey(part, 1, Atlas::Vector3(1, 2, 3), true);
    VectorValue_InsertKey(part, 2, Atlas::Vector3(4, 5, 6), true);
    // The scalar heads the list and the vector follows, so curves 0 to 2 are reached only if the
    // check goes on past the first channel.
    Channel* list = ChannelList_Append(scalar, vector, scalar);
    // The case's curve of the scalar (3) or of the vector, and its field.
    const auto curveOf = [&](Channel* channel) -> CurveBlock& {
      if (c.curve == 3) return Channel_ScalarPart(channel)->valueCurve;
      VectorValue* v = Channel_VectorPart(channel);
      return c.curve == 0 ? v->xCurve : c.curve == 1 ? v->yCurve : v->zCurve;
    };
    // A time goes into the second key, a value into the first, and a sample into the first table
    // entry. The curve must therefore have two keys and a frame table before this is called.
    const auto fieldOf = [&](CurveBlock& curve) -> double& {
      return c.field == kTime ? NextKey(curve.firstKey)->time
             : c.field == kValue ? curve.firstKey->value
                                 : (*curve.frameTable)[0].value;
    };
    Channel* own = c.curve == 3 ? scalar : vector;
    Curve_FrameTableAdd(&curveOf(own), FrameEntry{0, 16, 1.5});
    // The same list passes before the number goes in, so the refusal that follows can only be due
    // to that number.
    EXPECT_NO_THROW(RefuseNonFiniteChannelKeys(list));
    fieldOf(curveOf(own)) = c.number;
    try {
      RefuseNonFiniteChannelKeys(list);
      ADD_FAILURE() << "not refused";
    } catch (const KeyIOException& x) {
      EXPECT_EQ(x.Code(), 5);
    }
    // An undo record of the channel still brings back what it held.
    Atlas::Strm_MemoryStream s;
    // Only this one channel is written, though it is linked into the list. The copy has its own
    // owner, and the list is freed separately at the end.
    ChannelOwner back{RoundTrip(own, s)};
    ASSERT_NE(back.c, nullptr);
    const double read = fieldOf(curveOf(back.c));
    // NaN is not equal even to itself, so the eight bytes are compared, which also demands that
    // the number comes back bit for bit.
    EXPECT_EQ(std::memcmp(&read, &c.number, 8), 0) << read;
    ChannelList_Free(list);
  }
}

TEST(ChannelTransfer, TheValueHeldOffTheCurvesComesBackWithTheChannel) {
  // A value set at the current frame or on a locked channel lives in the
  // current value until the next evaluation; the curves keep their constant.
  ChannelOwner scalar{NewChannel(ChannelScalar, 2000)}, vector{NewChannel(ChannelThree, 2010)},
      colour{NewChannel(ChannelColour, 2050)};
  Channel_ScalarPart(scalar.c)->currentValue = 40;
  // 1e300 is far beyond the range of a float, so it comes back only if the value is carried as a
  // double.
  Channel_VectorPart(vector.c)->currentValue = {1.5, -2, 1e300};
  Channel_ColourPart(colour.c)->currentColour = 0x80112233u;
  Atlas::Strm_MemoryStream a, b, c;
  ChannelOwner scalarBack{RoundTrip(scalar.c, a)}, vectorBack{RoundTrip(vector.c, b)},
      colourBack{RoundTrip(colour.c, c)};
  EXPECT_EQ(Channel_ScalarPart(scalarBack.c)->currentValue, 40);
  EXPECT_EQ(Channel_ScalarPart(scalarBack.c)->valueCurve.constant, 0);
  const Atlas::Vector3 v = Channel_VectorPart(vectorBack.c)->currentValue;
  EXPECT_EQ(v.x, 1.5);
  EXPECT_EQ(v.y, -2);
  EXPECT_EQ(v.z, 1e300);
  EXPECT_EQ(Channel_ColourPart(colourBack.c)->currentColour, 0x80112233u);
  // Skipped, the value is passed over with its channel.
  for (Atlas::Strm_MemoryStream* s : {&a, &b, &c}) {
    s->SetPosition(0);
    // Skipping has no channel to fill, so none is passed; the length has to come from the stream
    // alone.
    TransferChannel(*s, nullptr, nullptr, kTransferSkip);
    EXPECT_EQ(s->GetPosition(), s->GetSize());
  }
}

TEST(ChannelTransfer, AnEditableNameComesBackAsANewEntryOfTheSameText) {
  FWStr<31> text("Wobble");
  ChannelOwner named{NewChannel(ChannelScalar, 5000)};
  // AddEditable gives a positive index and the channel holds it negated: a negative nameIndex
  // marks an entry among the editable names.
  named.c->nameIndex = std::int16_t(-ChannelNameTable().AddEditable(text));
  named.c->flags = ChannelMarkedBit | ChannelOffKeyValueBit | ChannelLockedBit;
  Atlas::Strm_MemoryStream s;
  ChannelOwner back{RoundTrip(named.c, s)};
  ASSERT_LT(back.c->nameIndex, 0);
  // The copy gets an entry of its own, so the two channels do not share one editable name.
  EXPECT_NE(back.c->nameIndex, named.c->nameIndex);
  FWStr<255> read;
  ChannelNameTable().Get(back.c->nameIndex, read);
  EXPECT_TRUE(read == "Wobble");
  EXPECT_EQ(back.c->id, 5000);
  // Of the three bits set above, only the lock is carried; the marked and off-key bits are
  // dropped.
  EXPECT_EQ(back.c->flags, ChannelLockedBit);
}

// Gives each test two elements of kind 5 in the scene, used as source and target. The kind is
// registered before the elements are set up with it. Channels that a test leaves on an element are
// freed in TearDown, so a test must not delete them as well.
class ChannelListTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Element_ResetRegistry();
    Element_RegisterKind(5);
    for (Element*& e : elements_) {
      e = new Element;
      Element_InitFull(e, 5);
      Element_AddToScene(e);
    }
  }
  void TearDown() override {
    for (Element* e : elements_) {
      ElementList_Remove(e);
      // The result of the free goes back in as the new head, so the element does not go on
      // pointing at freed channels while its parts are taken down.
      Element_SetChannels(e, ChannelList_Free(Element_GetChannels(e)));
      Element_FreeParts(e);
      delete e;
    }
    Element_ResetRegistry();
  }
  Element* elements_[2] = {};
};

TEST_F(ChannelListTransferTest, ListsComeBackWithParentsOwnersAndCounts) {
  Element* source = elements_[0];
  Channel* folder = NewChannel(ChannelFolder, 3000);
  Channel* position = NewChannel(ChannelThree, 1010);
  Channel* value = NewChannel(ChannelScalar, 2000);
  // NewChannel sets no parent, so the link is made by hand, and the appends below place the
  // channel straight after its folder.
  value->parent = folder;
  Channel* head = ChannelList_Append(nullptr, folder, nullptr);
  head = ChannelList_Append(head, value, folder);
  head = ChannelList_Append(head, position, value);
  Element_SetChannels(source, head);
  Channel_ScalarPart(value)->valueCurve.constant = 3.25;

  Atlas::Strm_MemoryStream s;
  TransferChannelList(s, source, kTransferWrite);
  s.SetPosition(0);
  Element* target = elements_[1];
  // The target already holds a channel, and 9990 must not be among the ids afterwards: reading
  // replaces the list and does not add to it.
  Element_SetChannels(target, ChannelList_Append(nullptr, NewChannel(ChannelScalar, 9990), nullptr));
  TransferChannelList(s, target, kTransferRead);
  EXPECT_EQ(s.GetPosition(), s.GetSize());

  Channel* read = Element_GetChannels(target);
  std::vector<std::int32_t> ids;
  for (Channel* c = read; c; c = Channel_Next(c)) {
    ids.push_back(c->id);
    EXPECT_EQ(c->element, target);
  }
  EXPECT_EQ(ids, (std::vector<std::int32_t>{3000, 2000, 1010}));
  Channel* readValue = Channel_FindById(read, 2000);
  // The parent is the folder in the list just read, which is its head, and not the source's
  // folder.
  EXPECT_EQ(readValue->parent, read);
  EXPECT_EQ(read->childCount, 1);
  EXPECT_EQ(Channel_ScalarPart(readValue)->valueCurve.constant, 3.25);
  EXPECT_NE(target->transformModes, 0u);  // derived from channel 1010

  // An empty list reads as an empty list; a list cut short leaves the old one.
  Atlas::Strm_MemoryStream empty;
  TransferChannelList(empty, elements_[1], kTransferWrite);
  Element_SetChannels(elements_[1], read);
  // Only the last 3 bytes are missing, so the read fails near its very end. The new list may
  // therefore take the place of the old one only once it is complete.
  Atlas::Strm_MemoryStream cut(const_cast<std::uint8_t*>(s.Data()), s.GetSize() - 3);
  EXPECT_ANY_THROW(TransferChannelList(cut, target, kTransferRead));
  EXPECT_EQ(Element_GetChannels(target), read);
  // A single 32-bit 0 is the whole record of a list without channels, and reading it has to empty
  // the target.
  std::int32_t zero = 0;
  Atlas::Strm_MemoryStream none;
  TransferInt32(none, &zero, kTransferWrite);
  none.SetPosition(0);
  TransferChannelList(none, target, kTransferRead);
  EXPECT_EQ(Element_GetChannels(target), nullptr);
}

TEST_F(ChannelListTransferTest, KeyReferencesAndCurveValuesFindTheirCurveByPlace) {
  Element* element = elements_[1];
  Channel* c = NewChannel(ChannelScalar, 2000);
  c->element = element;
  Element_SetChannels(element, ChannelList_Append(nullptr, c, nullptr));
  ScalarValue* part = Channel_ScalarPart(c);
  ScalarValue_InsertKey(part, 1, 10, true);
  ScalarValue_InsertKey(part, 2, 20, true);
  CurveKey* second = NextKey(part->valueCurve.firstKey);
  second->id = 77;

  Atlas::Strm_MemoryStream s;
  std::int16_t kind = 5;
  // 2002 is not a channel's id but that of a curve of channel 2000, here its value curve.
  std::int32_t curveId = 2002;
  TransferKeyRef(s, &kind, &element, &curveId, &second, kTransferWrite);
  TransferCurveValues(s, &kind, &element, &curveId, kTransferWrite);
  std::vector<double> values;
  for (CurveKey* k = part->valueCurve.firstKey; k; k = NextKey(k)) {
    values.push_back(k->value);
    // The values are spoiled after writing, so finding 10 and 20 again at the end proves that they
    // came from the stream.
    k->value = -1;
  }

  s.SetPosition(0);
  // The slots start at zero or null, so what they hold after the read was found through the
  // stream. The two records have to be read in the order they were written.
  std::int16_t k = 0;
  Element* e = nullptr;
  std::int32_t id = 0;
  CurveKey* key = nullptr;
  TransferKeyRef(s, &k, &e, &id, &key, kTransferRead);
  EXPECT_EQ(e, element);
  EXPECT_EQ(id, 2002);
  // The pointer has to be the very key that is in the curve now, not a new key made from the
  // stored data.
  EXPECT_EQ(key, second);
  TransferCurveValues(s, &k, &e, &id, kTransferRead);
  std::vector<double> read;
  for (CurveKey* k = part->valueCurve.firstKey; k; k = NextKey(k)) read.push_back(k->value);
  EXPECT_EQ(read, values);
  EXPECT_EQ(s.GetPosition(), s.GetSize());
}

}  // namespace

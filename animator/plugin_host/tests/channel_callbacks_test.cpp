// The channel callbacks as a plug-in calls them: channels declared in each
// value type, values converted both ways, writes that change nothing, keys,
// and the answers for wrong ids and types.
#include <cmath>

#include "animator/channels/custom_channels.h"
#include "animator/channels/tests/channel_test_support.h"
#include "animator/scene/layout_services.h"
#include "animator/plugin_host/tests/plugin_test_support.h"

namespace plugin_test {
namespace {

// Fixture that puts one model plug-in instance on the test's element and calls the host as that
// plug-in would, by filling a parameter block and passing it with a selector. The helpers build
// the blocks and hand back the host's answer, so the tests can check both the answer and the
// channels themselves.
class ChannelCallbackTest : public channel_test::ChannelTest {
 protected:
  // The base goes first because the instance is created on its element_. The custom channel
  // session opened last stays open through the test body, so a test can declare channels at any
  // point.
  void SetUp() override {
    ChannelTest::SetUp();
    resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
    ASSERT_NE(resources_, 0);
    UserFeedback::Install(&feedback_);
    instance_ = PlugInInstanceNew(kPlugInKindModel, Atlas::FS_Locator("/p/cube.plm"), 0, PlugInHostCallbackModel,
                                  element_, kPlugInCreatorModel, nullptr, 0);
    PlugInListInsertAfter(nullptr, instance_);
    CustomChannels_Begin(element_, 0, 0, 0, 0, 0, 10000);
  }
  // Undoes SetUp in reverse order. The feedback double is a member of the fixture, so it has to be
  // uninstalled before the fixture is destroyed, but after the instances that could still report
  // through it are freed.
  void TearDown() override {
    CustomChannels_End();
    PlugInFreeAll();
    UserFeedback::Install(nullptr);
    CloseResourceFile(resources_);
    ChannelTest::TearDown();
  }

  // Returns the id the host wrote into the block; the callback's own result goes to answer when
  // the caller asks for it. The tag 7 has no meaning here beyond being recognisable when Get
  // brings it back.
  std::int32_t Declare(std::uint32_t type, const char* name, const void* defaultValue = nullptr,
                       std::int16_t* answer = nullptr) {
    HostAddChannelBlock b{};
    b.refcon = instance_;
    b.tag = 7;
    b.type = type;
    // The name travels as a counted string, a length byte and then the letters without a closing
    // zero: "Real" becomes 4, R, e, a, l.
    b.name[0] = std::uint8_t(std::strlen(name));
    std::memcpy(b.name + 1, name, b.name[0]);
    b.defaultValue = defaultValue;
    // A start value of -1 tells an id the host wrote, 0 included, from a block it left alone.
    b.newId = -1;
    const std::int16_t a = std::int16_t(PlugInHostCallbackModel(kHost_ACHN, sizeof b, &b));
    if (answer) *answer = a;
    return b.newId;
  }
  std::int32_t Set(std::int32_t channel, std::uint32_t type, const void* value) {
    HostChannelValueBlock b{instance_, channel, 0, type, 0, value};
    return PlugInHostCallbackModel(kHost_SCHN, sizeof b, &b);
  }
  // The whole block is reset first, so a type, tag or value pointer seen after the call was put
  // there by the host. The pointer leads to storage the test does not own; the tests read it
  // before they make another callback.
  std::int32_t Get(std::int32_t channel, HostChannelValueBlock* b) {
    *b = HostChannelValueBlock{instance_, channel, 0, 0, 0, nullptr};
    return PlugInHostCallbackModel(kHost_GCHN, sizeof *b, b);
  }
  // One block shape serves adding and reading keys. The caller fills in what its selector needs:
  // time or frame for an added key, get.mode and get.key for a read by number, frame for a read by
  // frame.
  HostChannelKeyBlock Key(std::int32_t channel, std::uint32_t type = 0, const void* value = nullptr) {
    HostChannelKeyBlock b{};
    b.refcon = instance_;
    b.channel = channel;
    b.type = type;
    b.value = value;
    return b;
  }

  int resources_ = 0;
  FeedbackDouble feedback_;
  PlugInInstance* instance_ = nullptr;
};

TEST_F(ChannelCallbackTest, ValuesCrossInEachTypeAndComeBackAsTheyWent) {
  const std::int32_t real = Declare(kValueREAL, "Real");
  const std::int32_t sint = Declare(kValueSINT, "Signed");
  const std::int32_t uint = Declare(kValueUINT, "Unsigned");
  const std::int32_t flag = Declare(kValueBOOL, "Flag");
  const std::int32_t cord = Declare(kValueCORD, "Point");
  const std::int32_t argb = Declare(kValueARGB, "Colour");
  // An id of 0 means no channel was made, so the test stops here instead of failing on every later
  // call.
  ASSERT_TRUE(real && sint && uint && flag && cord && argb);

  const double r = 2.25;
  // Both values lie outside the 16-bit range, so a channel that narrowed its integers would not
  // give them back.
  const std::int32_t big = 100000, negative = -100000;
  const std::uint8_t yes = 1;
  const double point[3] = {1, -2, 3.5};
  // Each component is a multiple of 257, the factor between 8 and 16 bits: 255 * 257 = 65535, 128
  // * 257 = 32896 and 1 * 257 = 257. Narrowing to a byte and widening again therefore loses
  // nothing, and the test can ask for exact equality.
  const std::uint16_t colour[4] = {65535, 32896, 0, 257};
  HostChannelValueBlock b;
  EXPECT_EQ(Set(real, kValueREAL, &r), 0);
  EXPECT_EQ(Get(real, &b), 0);
  EXPECT_EQ(b.type, kValueREAL);
  EXPECT_EQ(*static_cast<const double*>(b.value), 2.25);
  EXPECT_EQ(b.tag, 7);
  // Integers keep their 32-bit range.
  EXPECT_EQ(Set(sint, kValueSINT, &big), 0);
  EXPECT_EQ(Get(sint, &b), 0);
  EXPECT_EQ(b.type, kValueSINT);
  EXPECT_EQ(*static_cast<const std::int32_t*>(b.value), 100000);
  EXPECT_EQ(Set(sint, kValueSINT, &negative), 0);
  EXPECT_EQ(Get(sint, &b), 0);
  EXPECT_EQ(*static_cast<const std::int32_t*>(b.value), -100000);
  EXPECT_EQ(Set(uint, kValueUINT, &big), 0);
  EXPECT_EQ(Get(uint, &b), 0);
  EXPECT_EQ(b.type, kValueUINT);
  EXPECT_EQ(*static_cast<const std::int32_t*>(b.value), 100000);
  EXPECT_EQ(Set(flag, kValueBOOL, &yes), 0);
  EXPECT_EQ(Get(flag, &b), 0);
  EXPECT_EQ(b.type, kValueBOOL);
  EXPECT_EQ(*static_cast<const std::uint8_t*>(b.value), 1);
  EXPECT_EQ(Set(cord, kValueCORD, point), 0);
  EXPECT_EQ(Get(cord, &b), 0);
  EXPECT_EQ(b.type, kValueCORD);
  EXPECT_EQ(std::vector<double>(static_cast<const double*>(b.value), static_cast<const double*>(b.value) + 3),
            std::vector<double>(point, point + 3));
  // Colours are kept at 8 bits a component.
  EXPECT_EQ(Set(argb, kValueARGB, colour), 0);
  std::uint8_t stored[4] = {};
  Channel_GetColor(Channel_FindById(Head(), argb), stored);
  EXPECT_EQ(std::vector<int>(stored, stored + 4), (std::vector<int>{255, 128, 0, 1}));
  EXPECT_EQ(Get(argb, &b), 0);
  EXPECT_EQ(b.type, kValueARGB);
  const auto* back = static_cast<const std::uint16_t*>(b.value);
  EXPECT_EQ(std::vector<int>(back, back + 4), (std::vector<int>{65535, 32896, 0, 257}));
}

TEST_F(ChannelCallbackTest, DeclaringAFolderEndMakesNoChannel) {
  std::int16_t answer = -1;
  Declare(kValueLABL, "Group", nullptr, &answer);
  EXPECT_EQ(answer, 0);
  const std::int32_t id = Declare(kValueLEND, "", nullptr, &answer);
  EXPECT_EQ(answer, 0);
  // The host overwrote the -1 that Declare put in: a folder end succeeds, but with no channel to
  // name.
  EXPECT_EQ(id, 0);
  EXPECT_TRUE(instance_->stateFlags & (1u << kPlugInChannelsChanged));
  // A type the host does not know is an error, unlike a folder end, which is known and merely
  // makes nothing.
  Declare(Atlas::MakeFourCC("WHAT"), "x", nullptr, &answer);
  EXPECT_EQ(answer, kPlugInBadRecordErr);
}

TEST_F(ChannelCallbackTest, WritingTheCurrentValueRecordsAndPostsNothing) {
  const double five = 5;
  const std::int32_t id = Declare(kValueREAL, "Real", &five);
  // Declaring the channel may itself record undo steps and post codes, so both logs are emptied
  // before the write under test.
  DrainCodes();
  undo_.calls.clear();
  EXPECT_EQ(Set(id, kValueREAL, &five), 0);
  EXPECT_TRUE(undo_.calls.empty());
  EXPECT_TRUE(DrainCodes().empty());
  // The counterpart with a different value shows that the logs do catch a write; without it the
  // two empty checks above could pass for the wrong reason.
  const double six = 6;
  EXPECT_EQ(Set(id, kValueREAL, &six), 0);
  EXPECT_FALSE(undo_.calls.empty());
  EXPECT_FALSE(DrainCodes().empty());
}

TEST_F(ChannelCallbackTest, AWrongTypeAnswersAndLeavesTheDetailForTheNextReport) {
  const std::int32_t id = Declare(kValueREAL, "Speed");
  const double point[3] = {1, 2, 3};
  EXPECT_EQ(Set(id, kValueCORD, point), kHostValueTypeErr);
  // The report is given just the instance, the code and a number, so the channel's name, id and
  // refused type in the alert must have been kept from the failing Set.
  PlugInReportError(instance_, kHostValueTypeErr, 32);
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  const std::string text = feedback_.alerts[0].text;
  EXPECT_NE(text.find("Channel \"Speed\" (id " + std::to_string(id) + ") does not take values of type CORD: it is a "
                      "scalar channel."),
            std::string::npos)
      << text;
  // Three mistakes have three answers: a known type that does not fit the channel gives the value
  // type error, an unknown type the bad record error, and an unknown id the no such channel error.
  EXPECT_EQ(Set(id, Atlas::MakeFourCC("WHAT"), point), kPlugInBadRecordErr);
  EXPECT_EQ(Set(id + 1, kValueREAL, point), kHostNoSuchChannelErr);
  HostChannelValueBlock b;
  EXPECT_EQ(Get(id + 1, &b), kHostNoSuchChannelErr);
  // An object id that is no element id finds nothing.
  HostChannelKeyBlock key = Key(id, kValueREAL, point);
  // The low 32 bits of this id are all zero. Cut to 32 bits it would become 0, the object value
  // Key leaves in place for calls that do find the channel, so the refusal shows that the full
  // width is checked.
  key.object = std::int64_t(1) << 40;
  EXPECT_EQ(PlugInHostCallbackModel(kHost_ACHK, sizeof key, &key), kHostNoSuchChannelErr);
}

TEST_F(ChannelCallbackTest, KeysAddedAndRead) {
  const std::int32_t uint = Declare(kValueUINT, "Count");
  const std::int32_t label = Declare(kValueLABL, "Folder");
  const std::int32_t minus5 = -5;
  Channel* channel = Channel_FindById(Head(), uint);
  // The channel already holds keys of its own, so later counts are taken relative to this one.
  const std::int32_t before = Channel_MainKeyCount(channel);
  HostChannelKeyBlock add = Key(uint, kValueUINT, &minus5);
  add.time = 1.5;
  EXPECT_EQ(PlugInHostCallbackModel(kHost_ACHK, sizeof add, &add), 0);
  ASSERT_EQ(Channel_MainKeyCount(channel), before + 1);
  // Finds the number of the new key. Keys count from 1, and the loop stops at before + 1, the last
  // key, even if no time matches.
  std::int32_t n = 1;
  while (n <= before && Channel_KeyTime(channel, n) != 1.5) ++n;
  HostChannelKeyBlock get = Key(uint);
  // Mode 10 reads a key's value and mode 11 its time; 12, tried further down, is not a mode.
  get.get.mode = 10;
  get.get.key = n;
  EXPECT_EQ(PlugInHostCallbackModel(kHost_GCHK, sizeof get, &get), 0);
  EXPECT_EQ(get.type, kValueUINT);
  // The -5 written to an unsigned channel was held at 0, the bottom of its range, and not wrapped
  // to a huge number.
  EXPECT_EQ(*static_cast<const std::int32_t*>(get.value), 0);
  get.get.mode = 11;
  EXPECT_EQ(PlugInHostCallbackModel(kHost_GCHK, sizeof get, &get), 0);
  // A key's time comes back as a REAL whatever type the channel's values have.
  EXPECT_EQ(get.type, kValueREAL);
  EXPECT_EQ(*static_cast<const double*>(get.value), 1.5);
  // The channel now has before + 1 keys, so this is the first number past the end.
  get.get.key = before + 2;
  EXPECT_EQ(PlugInHostCallbackModel(kHost_GCHK, sizeof get, &get), kHostNoSuchChannelErr);
  get.get.mode = 12;
  EXPECT_EQ(PlugInHostCallbackModel(kHost_GCHK, sizeof get, &get), kPlugInBadRecordErr);
  // A folder label has no keys to read, so even asking for a time is answered as a type error, not
  // as a missing key.
  HostChannelKeyBlock onLabel = Key(label);
  onLabel.get.mode = 11;
  onLabel.get.key = 1;
  EXPECT_EQ(PlugInHostCallbackModel(kHost_GCHK, sizeof onLabel, &onLabel), kHostValueTypeErr);
  // A locked channel takes no key.
  channel->flags |= ChannelLockedBit;
  // No key lies at 2.5, so the refusal comes from the lock and not from a clash of times.
  add.time = 2.5;
  EXPECT_EQ(PlugInHostCallbackModel(kHost_ACHK, sizeof add, &add), kHostChannelLockedErr);
  EXPECT_EQ(Channel_MainKeyCount(channel), before + 1);
  HostChannelInfoBlock info{};
  info.refcon = instance_;
  info.channel = uint;
  EXPECT_EQ(PlugInHostCallbackModel(kHost_GCHI, sizeof info, &info), 0);
  EXPECT_EQ(info.type, kValueUINT);
  EXPECT_EQ(info.curveType, 4);
  EXPECT_EQ(info.keyCount, before + 1);
  // The lock set above shows up here as a channel that cannot be written.
  EXPECT_EQ(info.writable, 0);
}

// An added key redraws the layout rows and key bars and re-evaluates the
// owner; a refused one does nothing.
TEST_F(ChannelCallbackTest, AnAddedKeyRedrawsTheLayoutAndTheOwner) {
  // Notes just the updates that ask for rows as well; the other layout calls are accepted and
  // ignored.
  struct Rows : LayoutServices {
    void Layout_UpdateElement(Channel* channel, bool withRows) override {
      if (withRows) updated.push_back(channel);
    }
    void Layout_AddElement(Element*) override {}
    void LayoutWindow_ForgetElement(Element*) override {}
    std::vector<Channel*> updated;
  } rows;
  Layout::Install(&rows);
  const std::int32_t id = Declare(kValueREAL, "Keyed");
  Channel* channel = Channel_FindById(Head(), id);
  const double v = 3;
  DrainCodes();
  HostChannelKeyBlock add = Key(id, kValueREAL, &v);
  add.time = 1.25;
  ASSERT_EQ(PlugInHostCallbackModel(kHost_ACHK, sizeof add, &add), 0);
  // The second key goes in by frame and through the flare callback, to show that both ways of
  // adding reach the same redraw.
  add.frame = 4;
  ASSERT_EQ(PlugInHostCallbackFlare(kHost_ACHF, sizeof add, &add), 0);
  // One update for each added key, both for the same channel.
  EXPECT_EQ(rows.updated, (std::vector<Channel*>{channel, channel}));
  const std::vector<std::int32_t> codes = DrainCodes();
  // Looks for the codes in any order and lets others stand beside them, so an extra code does not
  // fail the test.
  for (std::int32_t code : {31, 28, 44}) EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
  channel->flags |= ChannelLockedBit;
  EXPECT_EQ(PlugInHostCallbackModel(kHost_ACHK, sizeof add, &add), kHostChannelLockedErr);
  // Still the two updates from before: the refused key added none.
  EXPECT_EQ(rows.updated.size(), 2u);
  Layout::Install(nullptr);
}

TEST_F(ChannelCallbackTest, TimeInfoGivesTheProjectTiming) {
  gProjectTime.framesPerSecond = 24;
  gProjectTime.currentTime = 1.25;
  // The project counts its range from frame 1 while the block counts from 0, so 3 to 9 is expected
  // back as 2 to 8.
  gProjectTime.rangeFirst = 3;
  gProjectTime.rangeLast = 9;
  HostTimeInfoBlock b{};
  b.refcon = instance_;
  EXPECT_EQ(PlugInHostCallbackModel(kHost_TINF, sizeof b, &b), 0);
  EXPECT_EQ(b.framesPerSecond, 24);
  EXPECT_EQ(b.currentTime, 1.25);
  EXPECT_EQ(b.frameCount, Time_FrameCount());
  EXPECT_EQ(b.renderFirst, 2);
  EXPECT_EQ(b.renderLast, 8);
}

}  // namespace
}  // namespace plugin_test

namespace plugin_test {
namespace {

// Adds helpers for changing and deleting keys by number. Keyed makes each key's value equal to its
// time, so a test can tell which key it touched from the value alone.
class KeyCallbackTest : public ChannelCallbackTest {
 protected:
  // A channel with keys at the given times besides the key at 0 every
  // channel keeps, value = time.
  std::int32_t Keyed(std::initializer_list<double> times) {
    const std::int32_t id = Declare(kValueREAL, "Keyed");
    for (double t : times) {
      HostChannelKeyBlock add = Key(id, kValueREAL, &t);
      add.time = t;
      EXPECT_EQ(PlugInHostCallbackModel(kHost_ACHK, sizeof add, &add), 0);
    }
    return id;
  }
  // Reads the channel directly instead of through a callback, so what the host did is checked
  // independently of what it answers. Keys are numbered from 1, hence the inclusive end.
  std::vector<double> Times(std::int32_t id) {
    Channel* channel = Channel_FindById(Head(), id);
    std::vector<double> times;
    for (std::int32_t n = 1; n <= Channel_MainKeyCount(channel); ++n) times.push_back(Channel_KeyTime(channel, n));
    return times;
  }
  // Mode 10 replaces the value of a key, mode 11 its time, and mode 3, used with key 0, the
  // channel's current value. The component matters for values of several parts and can be left out
  // otherwise.
  std::int32_t SetKey(std::int32_t id, std::int32_t mode, std::int32_t key, std::uint32_t type, const void* value,
                      std::uint32_t component = 0) {
    HostSetChannelKeyBlock b{};
    b.refcon = instance_;
    b.channel = id;
    b.mode = mode;
    b.key = key;
    b.type = type;
    b.value = value;
    b.component = component;
    return PlugInHostCallbackModel(kHost_SCHK, sizeof b, &b);
  }
  // A positive selector is a key number, 0 clears all keys but the one at time 0, and -2 takes the
  // selected keys. Other negative numbers, such as -7, are refused.
  std::int32_t DeleteKeys(std::int32_t id, std::int32_t selector) {
    HostDeleteKeyBlock b{};
    b.refcon = instance_;
    b.channel = id;
    b.selector = selector;
    return PlugInHostCallbackModel(kHost_DCHK, sizeof b, &b);
  }
};

TEST_F(KeyCallbackTest, AKeyTimeTheListDoesNotTakeLeavesEveryKey) {
  const std::int32_t id = Keyed({1, 2, 3});
  ASSERT_EQ(Times(id), (std::vector<double>{0, 1, 2, 3}));
  const double late = 2.5, clash = 3, nan = std::nan("");
  // Key 1 is the one at time 0, so key 2 sits at 1. Moving it to 3 would land on key 4.
  EXPECT_EQ(SetKey(id, 11, 2, kValueREAL, &clash), kHostKeyTimesErr);
  EXPECT_EQ(Times(id), (std::vector<double>{0, 1, 2, 3}));
  EXPECT_EQ(SetKey(id, 11, 3, kValueREAL, &nan), kHostKeyTimesErr);
  EXPECT_EQ(Times(id), (std::vector<double>{0, 1, 2, 3}));
  // Key 3 moves from 2 to 2.5 and stays between its neighbours at 1 and 3, so the list takes it.
  EXPECT_EQ(SetKey(id, 11, 3, kValueREAL, &late), 0);
  EXPECT_EQ(Times(id), (std::vector<double>{0, 1, 2.5, 3}));
  // The channel has four keys, so 5 is one past the last.
  EXPECT_EQ(SetKey(id, 11, 5, kValueREAL, &late), kHostNoSuchChannelErr);
  EXPECT_EQ(SetKey(id, 12, 1, kValueREAL, &late), kPlugInBadRecordErr);
  // Mode 10 stores a value at a key.
  const double seven = 7;
  EXPECT_EQ(SetKey(id, 10, 3, kValueREAL, &seven), 0);
  HostChannelKeyBlock get = Key(id);
  get.get.mode = 10;
  get.get.key = 3;
  ASSERT_EQ(PlugInHostCallbackModel(kHost_GCHK, sizeof get, &get), 0);
  EXPECT_EQ(*static_cast<const double*>(get.value), 7);
}

// 'PSTR': a text works on the value (or key time, or component) it replaces.
TEST_F(KeyCallbackTest, ATextComputesFromWhatItReplaces) {
  auto text = [this](std::int32_t id, std::int32_t mode, std::int32_t key, const char* t,
                     const char (&component)[5] = "ALL ") {
    std::uint8_t counted[256] = {std::uint8_t(std::strlen(t))};
    std::memcpy(counted + 1, t, counted[0]);
    return SetKey(id, mode, key, kValuePSTR, counted, Atlas::MakeFourCC(component));
  };
  const std::int32_t id = Keyed({1, 2, 3});
  // In these texts @ stands for the number being replaced. Key 3 sits at time 2 and holds 2, so
  // the result is 2 * 4 = 8.
  EXPECT_EQ(text(id, 10, 3, "@*4"), 0);
  HostChannelKeyBlock get = Key(id);
  get.get.mode = 10;
  get.get.key = 3;
  ASSERT_EQ(PlugInHostCallbackModel(kHost_GCHK, sizeof get, &get), 0);
  EXPECT_EQ(*static_cast<const double*>(get.value), 8);
  // For mode 11 the same sign stands for the key's time: key 2 goes from 1 to 1 + 0.5 = 1.5.
  EXPECT_EQ(text(id, 11, 2, "@+0.5"), 0);
  EXPECT_EQ(Times(id), (std::vector<double>{0, 1.5, 2, 3}));
  // 1.5 + 5 = 6.5 would carry key 2 past the keys at 2 and 3, so the move is refused and the times
  // stay.
  EXPECT_EQ(text(id, 11, 2, "@+5"), kHostKeyTimesErr);
  EXPECT_EQ(Times(id), (std::vector<double>{0, 1.5, 2, 3}));
  EXPECT_EQ(text(id, 11, 9, "1"), kHostNoSuchChannelErr);
  // A text that gives no finite number stores nothing.
  EXPECT_EQ(text(id, 10, 3, "1e999"), kPlugInBadRecordErr);
  // 1e999 is beyond the range of a double; key 3 still holds the 8 computed earlier.
  ASSERT_EQ(PlugInHostCallbackModel(kHost_GCHK, sizeof get, &get), 0);
  EXPECT_EQ(*static_cast<const double*>(get.value), 8);

  const double point[3] = {1, 2, 3};
  const std::int32_t cord = Declare(kValueCORD, "Point", point);
  // The component code picks y alone: 2 * 10 = 20, with x and z left as they were.
  EXPECT_EQ(text(cord, 3, 0, "@*10", "CPPY"), 0);
  double now[3] = {};
  Channel_GetCurrentValue(Channel_FindById(Head(), cord), ValueTypeThree, now);
  EXPECT_EQ(std::vector<double>(now, now + 3), (std::vector<double>{1, 20, 3}));

  const std::uint16_t grey[4] = {65535, 32896, 32896, 32896};
  const std::int32_t argb = Declare(kValueARGB, "Colour", grey);
  // The text works on the 8-bit component: red is 32896 / 257 = 128, and 128 + 200 = 328 is held
  // at 255. On the 16-bit number, adding 200 would hardly have changed the colour.
  EXPECT_EQ(text(argb, 3, 0, "@+200", "CPCR"), 0);
  std::uint8_t colour[4] = {};
  Channel_GetColor(Channel_FindById(Head(), argb), colour);
  EXPECT_EQ(std::vector<int>(colour, colour + 4), (std::vector<int>{255, 255, 128, 128}));

  const std::int32_t five = 5;
  const std::int32_t sint = Declare(kValueSINT, "Count", &five);
  EXPECT_EQ(text(sint, 3, 0, "@/2"), 0);
  double whole = 0;
  // Read as a double so that a leftover fraction would show: 5 / 2 = 2.5 has to be stored as the
  // whole number 2.
  Channel_GetCurrentValue(Channel_FindById(Head(), sint), ValueTypeDouble, &whole);
  EXPECT_EQ(whole, 2);
}

TEST_F(KeyCallbackTest, DeletingKeys) {
  // Nothing selected: nothing happens.
  const std::int32_t bare = Keyed({});
  // Making the channel may leave undo steps and codes behind; they are cleared so that the empty
  // checks speak for the deletion alone.
  undo_.calls.clear();
  DrainCodes();
  EXPECT_EQ(DeleteKeys(bare, -2), 0);
  EXPECT_EQ(Times(bare), std::vector<double>{0});
  EXPECT_TRUE(undo_.calls.empty());
  EXPECT_TRUE(DrainCodes().empty());
  const std::int32_t id = Keyed({1, 2, 3});
  // Key 3 is the one at time 2, as the key at 0 is number 1.
  EXPECT_EQ(DeleteKeys(id, 3), 0);
  EXPECT_EQ(Times(id), (std::vector<double>{0, 1, 3}));
  // A number past the last key is no error; it just deletes nothing.
  EXPECT_EQ(DeleteKeys(id, 9), 0);
  EXPECT_EQ(Times(id), (std::vector<double>{0, 1, 3}));
  EXPECT_EQ(DeleteKeys(id, -7), kPlugInBadRecordErr);
  EXPECT_EQ(DeleteKeys(id, 0), 0);
  // The key at time 0 survives, since a channel keeps at least that one.
  EXPECT_EQ(Times(id).size(), 1u);
}

}  // namespace
}  // namespace plugin_test

namespace plugin_test {
namespace {

TEST_F(KeyCallbackTest, KeysByFrame) {
  gProjectTime.framesPerSecond = 10;
  const std::int32_t id = Keyed({});
  const double four = 4;
  HostChannelKeyBlock add = Key(id, kValueREAL, &four);
  add.frame = 5;  // frame 6
  ASSERT_EQ(PlugInHostCallbackModel(kHost_ACHF, sizeof add, &add), 0);
  EXPECT_EQ(Times(id), (std::vector<double>{0, Time_FrameToTime(6)}));
  HostChannelKeyBlock get = Key(id);
  // Reading counts frames from 1 while adding counts from 0, so 6 here is the frame that 5 named
  // above.
  get.frame = 6;
  ASSERT_EQ(PlugInHostCallbackModel(kHost_GCHF, sizeof get, &get), 0);
  EXPECT_EQ(*static_cast<const double*>(get.value), 4);
  add.frame = -1;
  EXPECT_EQ(PlugInHostCallbackModel(kHost_ACHF, sizeof add, &add), kPlugInBadRecordErr);
  HostDeleteKeyBlock del{};
  del.refcon = instance_;
  del.channel = id;
  // Deleting counts from 0 like adding. An empty frame answers 0 and leaves both keys.
  del.selector = 4;  // no key on frame 5
  ASSERT_EQ(PlugInHostCallbackModel(kHost_DCHF, sizeof del, &del), 0);
  EXPECT_EQ(Times(id).size(), 2u);
  del.selector = 5;
  ASSERT_EQ(PlugInHostCallbackModel(kHost_DCHF, sizeof del, &del), 0);
  EXPECT_EQ(Times(id), std::vector<double>{0});
}

TEST_F(ChannelCallbackTest, OnlyAPlugInsOwnNamesChange) {
  const std::int32_t id = Declare(kValueREAL, "Speed");
  HostChannelNameBlock rename{};
  rename.refcon = instance_;
  rename.channel = id;
  // A counted string again: the length 4, then the letters without a closing zero.
  rename.name[0] = 4;
  std::memcpy(rename.name + 1, "Pace", 4);
  ASSERT_EQ(PlugInHostCallbackModel(kHost_CCHN, sizeof rename, &rename), 0);
  HostChannelNameInfoBlock info{};
  info.base.refcon = instance_;
  info.base.channel = id;
  ASSERT_EQ(PlugInHostCallbackModel(kHost_NCHI, sizeof info, &info), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.base.name + 1), info.base.name[0]), "Pace");
  EXPECT_EQ(info.nameFlags, 1u);
  Channel* builtIn = Scalar(1010);
  builtIn->nameIndex = 1;
  // Just the channel differs from the rename that worked, so the refusal is about this channel and
  // not about the name or the instance.
  rename.channel = 1010;
  EXPECT_EQ(PlugInHostCallbackModel(kHost_CCHN, sizeof rename, &rename), kPlugInBadRecordErr);
}

}  // namespace
}  // namespace plugin_test

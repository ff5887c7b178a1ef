// Envelopes in scenes and envelope files, and the frame section's timing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/interchange/lightwave/lightwave_envelopes.h"
#include "animator/interchange/lightwave/lightwave_frame_section.h"
#include "animator/interchange/lightwave/lightwave_import_exception.h"
#include "base/files/strm_memory_stream.h"
#include "base/token_file.h"
#include "lightwave_test_scene.h"

namespace {

// Frames become seconds through the global project time, so the fixture fixes it at 30 frames a
// second from time 0, where frame 15 is 0.5 seconds, and puts the old value back afterwards.
class LightWaveEnvelopes : public LightWaveSceneTest {
 protected:
  void SetUp() override {
    LightWaveSceneTest::SetUp();
    saved_ = gProjectTime;
    gProjectTime.framesPerSecond = 30;
    gProjectTime.startTime = 0;
  }
  void TearDown() override {
    gProjectTime = saved_;
    LightWaveSceneTest::TearDown();
  }
  ProjectTime saved_;
};

// Writes one channel block. The count goes in as given and is not worked out from the keys, so the
// caller must keep the two in step.
std::string Envelope(int channel, const std::string& keys, int count) {
  return "Channel " + std::to_string(channel) + "\n{ Envelope\n  " + std::to_string(count) + "\n" + keys +
         "  Behaviors 1 1\n}\n";
}

TEST_F(LightWaveEnvelopes, AMotionBlockGivesTcbKeysAndAOneKeyEnvelopeAConstant) {
  std::string text = "LWSC\n3\n\nLoadObject a.lwo\nObjectMotion\nNumChannels 9\n";
  // A key starts with its value and its time in seconds, and its fourth to sixth numbers are the
  // three TCB values. The second key here is therefore 3 at time 1, and the first carries 0.5,
  // -0.25 and 0.75.
  text += Envelope(0, "  Key 1 0 0 0.5 -0.25 0.75 0 0 0\n  Key 3 1 3 0 0 0 0 0 0\n  Key 2 2 0 0 0 0 0 0 0\n", 3);
  // A single key of 4 at 0.5 seconds must become the curve's constant 4 with a start time of 0.5.
  text += Envelope(1, "  Key 4 0.5 0 0 0 0 0 0 0\n", 1);
  text += Envelope(2, "  Key 0 0 0 0 0 0 0 0 0\n", 1);
  text += Envelope(3, "  Key 1 0 0 0 0 0 0 0 0\n", 1);  // heading, radians
  for (int c = 4; c < 9; ++c) text += Envelope(c, "  Key 1 0 0 0 0 0 0 0 0\n", 1);
  const Result r = Read(text);
  ASSERT_TRUE(r.ok) << r.code << " line " << r.line;
  Element* e = Named("a.lwo");
  Channel* x = ChannelOf(e, 1030);
  ASSERT_TRUE(x);
  ASSERT_EQ(Channel_MainKeyCount(x), 3);
  EXPECT_EQ(Channel_GetInterpolation(x), CurveTCB);
  EXPECT_DOUBLE_EQ(Channel_KeyTime(x, 2), 1.0);
  EXPECT_DOUBLE_EQ(Curve_KeyValue(Channel_GetMainCurve(x), 2), 3.0);
  EXPECT_FLOAT_EQ(Channel_KeyTCB(x, 1, 1), 0.5f);
  EXPECT_FLOAT_EQ(Channel_KeyTCB(x, 2, 1), -0.25f);
  EXPECT_FLOAT_EQ(Channel_KeyTCB(x, 3, 1), 0.75f);
  Channel* y = ChannelOf(e, 1040);
  EXPECT_EQ(Channel_MainKeyCount(y), 1);
  EXPECT_DOUBLE_EQ(Channel_GetMainCurve(y)->constant, 4.0);
  EXPECT_DOUBLE_EQ(Channel_GetMainCurve(y)->startTime, 0.5);
  // Angles of the keyword form are radians; the channels hold degrees.
  EXPECT_NEAR(Channel_GetMainCurve(ChannelOf(e, 1130))->constant, 57.29578, 1e-9);
  // Channel 1200 keeps the file's 1, while the heading's 1 became 57.29578. The tolerance of 1e-9
  // holds the reader to that very factor: 180 divided by pi is about 4.9e-7 lower and would fail.
  EXPECT_DOUBLE_EQ(Channel_GetMainCurve(ChannelOf(e, 1200))->constant, 1.0);
}

// In the old form a key is nine channel values followed by a line that begins with its frame.
// Frame 15 at 30 frames a second gives 0.5 seconds, and the end behaviour 2 becomes repeat on the
// curve's far side.
TEST_F(LightWaveEnvelopes, AnOldFormMotionReadsItsKeysAsFramesAndItsEndBehaviour) {
  const Result r = Read(
      "LWSC\n1\n\nLoadObject a.lwo\nObjectMotion (unnamed)\n 9\n 2\n"
      " 0 0 0 30 10 5 1 1 1\n 0 0 0 0 0\n 6 0 0 30 10 5 1 1 1\n 15 0 0 0 0\nEndBehavior 2\n");
  ASSERT_TRUE(r.ok) << r.code << " line " << r.line;
  Channel* x = ChannelOf(Named("a.lwo"), 1030);
  ASSERT_EQ(Channel_MainKeyCount(x), 2);
  EXPECT_NEAR(Channel_KeyTime(x, 2), 15.0 / 30, 1e-9);
  EXPECT_DOUBLE_EQ(Curve_KeyValue(Channel_GetMainCurve(x), 2), 6.0);
  EXPECT_EQ(Channel_GetExtrapolation(x, 2), ExtrapolateRepeat);
}

TEST_F(LightWaveEnvelopes, AnInflatedChannelCountKeepsNoMoreThanTheNineChannels) {
  // Two thousand million behaviour entries would be 8 GB: the count is the
  // file's word, not what it holds.
  std::string motion = "LWSC\n2\n\nLoadObject a.lwo\nObjectMotion (unnamed)\n2000000000\n";
  // Each of the nine channels gets one key with the value c + 1, so the third, channel 1050, must
  // end up with the constant 3.
  for (int c = 0; c < 9; ++c) motion += " 1\n " + std::to_string(c + 1) + " 0 0 0 0 0\n";
  Result r = Read(motion + "Pre/PostBehavior 2 2 0 0\nEndBehavior\n");
  EXPECT_FALSE(r.ok) << "the pairs the count asks for are not there";
  EXPECT_EQ(r.code, kLWOldBehaviors);
  Fresh();
  // Without a behaviour line no pairs are asked for, so the same count of 2000000000 does no harm
  // and the scene loads.
  r = Read(motion + "FrameOffset 0\nEndBehavior\n");
  ASSERT_TRUE(r.ok) << r.code << " line " << r.line;
  EXPECT_DOUBLE_EQ(Channel_GetMainCurve(ChannelOf(Named("a.lwo"), 1050))->constant, 3.0);
}

// The dissolve envelope is not kept, but its keys must still be read up to the closing brace. The
// pivot's 7 arrives only if reading goes on at the right word after it.
TEST_F(LightWaveEnvelopes, AValueOrEnvelopeIsReadWholeWhereItIsDropped) {
  const Result r = Read(
      "LWSC\n3\n\nLoadObject a.lwo\nObjDissolve (envelope)\n{ Envelope\n  2\n  Key 0 0 0 0 0 0 0 0 0\n"
      "  Key 1 1 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\nPivotPoint 7 0 0\n");
  ASSERT_TRUE(r.ok);
  HierarchyLink link;
  Element_GetBaseFrame(Named("a.lwo"), &link);
  EXPECT_EQ(link.loff[0], 7);
}

class EnvelopeFile : public LightWaveEnvelopes {
 protected:
  // The text is copied because the stream needs writable bytes that live as long as the reading. A
  // false result means the text is no envelope of one channel; damage is thrown instead.
  bool Import(const std::string& text, CurveBlock* curve) {
    std::string bytes = text;
    Atlas::Strm_MemoryStream stream(bytes.data(), std::uint32_t(bytes.size()));
    TokenFile tokens(stream);
    return LightWaveEnvelopeImport(tokens, std::uint32_t(bytes.size()), 1, curve);
  }
};

TEST_F(EnvelopeFile, AnLwenFileLoadsItsKeysAtTheirFrames) {
  CurveBlock curve;
  // After the name come a version line, the channel count and the key count. The key line "5 10 0
  // 0.5 0 0" is the value 5 at frame 10 with a first TCB value of 0.5.
  ASSERT_TRUE(Import("LWEN\n1\n1\n2\n5 10 0 0.5 0 0\n7 20 0 0 0 -1\nEndBehavior 1\n", &curve));
  ASSERT_EQ(curve.count, 2);
  EXPECT_EQ(curve.type, CurveTCB);
  EXPECT_NEAR(Curve_KeyTime(&curve, 1), 10.0 / 30, 1e-9);
  EXPECT_NEAR(Curve_KeyTime(&curve, 2), 20.0 / 30, 1e-9);
  EXPECT_DOUBLE_EQ(Curve_KeyValue(&curve, 2), 7);
  EXPECT_FLOAT_EQ(Key_GetTCB(Curve_KeyAt(&curve, 1), 1), 0.5f);
  EXPECT_FLOAT_EQ(Key_GetTCB(Curve_KeyAt(&curve, 2), 3), -1.0f);
  // Not an envelope of one channel: the curve stays.
  EXPECT_FALSE(Import("LWSC\n1\n1\n1\n5 10 0 0 0 0\n", &curve));
  // The third line asks for two channels, which is refused with false and not with an exception.
  EXPECT_FALSE(Import("LWEN\n1\n2\n1\n5 10 0 0 0 0\n", &curve));
  EXPECT_EQ(curve.count, 2);
}

TEST_F(EnvelopeFile, ACutFileOrACountItCannotHoldIsAnErrorWithItsLineAndTheCurveStays) {
  CurveBlock curve;
  curve.constant = 42;
  struct Case {
    const char* text;
    std::int32_t line;
  } cases[] = {
      {"LWEN\n1\n1\n3\n5 10 0 0 0 0\n7 20 0 0 0 0\n", 6},
      {"LWEN\n1\n1\n3\n5 10 0 0 0 0\n7 20 0 0 0 0\n7 30 0", 7},
      {"LWEN\n1\n1\n2000000000\n5 10 0 0 0 0\n", 4},
  };
  for (const Case& c : cases) {
    try {
      Import(c.text, &curve);
      ADD_FAILURE() << c.text;
    } catch (const LightWaveImportException& e) {
      EXPECT_EQ(e.code, kLWEnvelope);
      EXPECT_EQ(e.line, c.line) << c.text;
    }
    // A new curve block has a count of 1, so this and the constant together show that nothing was
    // written before the error.
    EXPECT_EQ(curve.count, 1);
    EXPECT_EQ(curve.constant, 42);
  }
}

// An envelope file cut at any byte loads, says it is none, or is damaged:
// the editor's reader is told nothing else.
TEST_F(EnvelopeFile, AFileCutAtAnyByteLoadsOrIsRefusedWithTheEnvelopesMessage) {
  const std::string file = "LWEN\n1\n1\n2\n5 10 0 0.5 0 0\n7 20 0 0 0 -1\n";
  // The cuts run from the empty text to the whole file, since the last cut equals the size.
  for (std::size_t cut = 0; cut <= file.size(); ++cut) {
    CurveBlock curve;
    curve.constant = 42;
    bool loaded = false;
    try {
      loaded = Import(file.substr(0, cut), &curve);
    } catch (const LightWaveImportException& e) {
      EXPECT_EQ(e.code, kLWEnvelope) << cut;
    } catch (...) {
      ADD_FAILURE() << "cut at " << cut << " raised another error";
    }
    // The flag stays false both for a refusal and for an exception, so either way the curve must
    // be unchanged.
    if (!loaded) EXPECT_EQ(curve.constant, 42) << cut;
  }
}

// Frame numbers are the file's: the last one an integer holds is a time
// like any other, in envelope files and old motions alike.
// A scene's motion keeps a key at the largest frame number there; an
// envelope file, whose reader holds any larger frame at that number, takes
// it for damage.
TEST_F(LightWaveEnvelopes, AKeyAtTheLargestFrameNumberLoads) {
  CurveBlock curve;
  std::string bytes = "LWEN\n1\n1\n2\n5 0 0 0 0 0\n7 2147483647 0 0 0 0\n";
  Atlas::Strm_MemoryStream stream(bytes.data(), std::uint32_t(bytes.size()));
  TokenFile tokens(stream);
  EXPECT_THROW(LightWaveEnvelopeImport(tokens, std::uint32_t(bytes.size()), 1, &curve), LightWaveImportException);
  const Result r = Read(
      "LWSC\n1\n\nLoadObject a.lwo\nObjectMotion (unnamed)\n 9\n 2\n"
      " 0 0 0 0 0 0 1 1 1\n 0 0 0 0 0\n 6 0 0 0 0 0 1 1 1\n 2147483647 0 0 0 0\nEndBehavior 2\n");
  ASSERT_TRUE(r.ok) << r.code << " line " << r.line;
  Channel* x = ChannelOf(Named("a.lwo"), 1030);
  ASSERT_EQ(Channel_MainKeyCount(x), 2);
  // Only the order is tested: the first key is at frame 0 and the second at about 71.6 million
  // seconds.
  EXPECT_GT(Channel_KeyTime(x, 2), Channel_KeyTime(x, 1));
}

// A number past what the file's numbers hold reads as infinite: keys and
// values of it would put items nowhere, so the file is damaged there.
TEST_F(LightWaveEnvelopes, ANumberBeyondWhatTheFileHoldsIsAnErrorOfItsPart) {
  // A good key comes before the one under test, so each channel has two keys and is not read as a
  // constant.
  auto motion = [](const std::string& key) {
    std::string text = "LWSC\n3\n\nLoadObject a.lwo\nObjectMotion\nNumChannels 9\n";
    for (int c = 0; c < 9; ++c) text += Envelope(c, "  Key 0 0 0 0 0 0 0 0 0\n  " + key + "\n", 2);
    return text;
  };
  // 1e39 is past the largest float, about 3.4e38. The expected code depends on where the number
  // stands: motion keys, a light's envelope value and a light's colour each report their own.
  struct Case {
    std::string text;
    std::int32_t code;
  } cases[] = {
      {motion("Key 1e39 1 0 0 0 0 0 0 0"), kLWMotionChannels},
      {motion("Key 1 1e39 0 0 0 0 0 0 0"), kLWMotionChannels},
      {motion("Key 1 1 0 -1e39 0 0 0 0 0"), kLWMotionChannels},
      {"LWSC\n3\n\nAddLight\nLgtIntensity 1e39\n", kLWEnvelope},
      {"LWSC\n3\n\nAddLight\nLightColor 1e39 0 0\n", kLWLightSection},
  };
  for (const Case& c : cases) {
    Fresh();
    const Result r = Read(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.code, c.code) << c.text;
  }
  // Finite numbers of the same place read.
  Fresh();
  // The same text with an ordinary key must load, which shows that the failures above come from
  // the number and not from the rest of the text.
  ASSERT_TRUE(Read(motion("Key 1 1 0 0 0 0 0 0 0")).ok);
  CurveBlock curve;
  curve.constant = 42;
  // The infinite value opens the sixth line, the second key, which is the line the exception must
  // name.
  std::string bytes = "LWEN\n1\n1\n2\n5 0 0 0 0 0\n1e39 10 0 0 0 0\n";
  Atlas::Strm_MemoryStream stream(bytes.data(), std::uint32_t(bytes.size()));
  TokenFile tokens(stream);
  try {
    LightWaveEnvelopeImport(tokens, std::uint32_t(bytes.size()), 1, &curve);
    ADD_FAILURE() << "an infinite key value loaded";
  } catch (const LightWaveImportException& e) {
    EXPECT_EQ(e.code, kLWEnvelope);
    EXPECT_EQ(e.line, 6);
  }
  EXPECT_EQ(curve.count, 1);
  EXPECT_EQ(curve.constant, 42);
}

TEST(LightWaveFrameRange, TheRangeRendersFromOneAndTheProjectGrowsToHoldIt) {
  // A range of 60 frames at rate 30 ends at 60 / 30 = 2 seconds in a project of 300 frames. If the
  // project has to grow to 60 frames, the end is its last frame's time, 59 / 30. With rate 0 the
  // project's 25 stays, giving 60 / 25.
  struct Case {
    LightWaveFrameRange range;
    std::int32_t frames;  // of the project before
    std::int32_t rangeLast, frameCount;
    double endTime, rate;
  } cases[] = {
      {{1, 60, 1, 30}, 300, 60, 300, 2.0, 30},
      {{1, 60, 1, 30}, 30, 60, 60, 59.0 / 30, 30},
      // A rate of 0 keeps the project's; a reversed range is turned round.
      {{1, 60, 1, 0}, 300, 60, 300, 60.0 / 25, 25},
      {{60, 1, 1, 30}, 300, 60, 300, 2.0, 30},
  };
  for (const Case& c : cases) {
    ProjectTime t;
    t.framesPerSecond = 25;
    t.frameCount = c.frames;
    LightWaveApplyFrameRange(c.range, t);
    EXPECT_EQ(t.rangeMode, 2);
    EXPECT_EQ(t.rangeFirst, 1);
    EXPECT_EQ(t.rangeLast, c.rangeLast);
    EXPECT_EQ(t.frameCount, c.frameCount);
    EXPECT_NEAR(t.endTime, c.endTime, 1e-9);
    EXPECT_EQ(t.framesPerSecond, c.rate);
    EXPECT_TRUE(std::isfinite(t.timeTolerance));
  }
}

}  // namespace

// The camera and light records of object files: what a record holds of an
// element, what applying it does, and both through the object files' own
// writer and reader.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_reads.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/elements/camera_output.h"
#include "animator/elements/object_file_records.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/tests/light_test_support.h"
#include "animator/files/object_camera_form.h"
#include "animator/files/object_form_reading.h"
#include "animator/files/object_light_smoke_forms.h"
#include "animator/files/object_record_services.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/transform_access.h"
#include "base/files/strm_memory_stream.h"
#include "base/byte_order.h"

namespace {

using light_test::LightTest;

// The mode sits in bits 4 to 7 of an element's option bits. SetRotationMode clears just these four
// bits and then puts the mode in, so mode 3 is stored as 0x30.
constexpr std::uint32_t kRotationModeMask = 0xF0u;

// The records read and write two process-wide things, the default image output spec and the
// installed record services. The fixture saves both before a test and puts them back after it, so
// a test may change the default spec without cleaning up, even when an assertion ends it early.
class ObjectFileRecordsTest : public LightTest {
 protected:
  void SetUp() override {
    LightTest::SetUp();
    GetDefaultImageOutputSpec(&savedSpec_);
    // The services in place are remembered before the slot is emptied. The other order would save
    // the null pointer, and TearDown would then leave later tests without services.
    saved_ = ObjectRecords::Get();
    ObjectRecords::Install(nullptr);
    ObjectFileRecords_Install();
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the base fixture, which was set up first, is torn down
    // last.
    SetDefaultImageOutputSpec(savedSpec_);
    ObjectRecords::Install(saved_);
    LightTest::TearDown();
  }
  // Bit 0 of the element flags means shown, so hidden is the bit being clear. Hide works the same
  // way round and leaves the other flags alone.
  static bool Hidden(Element* e) { return (Element_GetFlags(e) & 1u) == 0; }
  static void Hide(Element* e, bool hidden) {
    Element_SetFlags(e, hidden ? Element_GetFlags(e) & ~1u : Element_GetFlags(e) | 1u);
  }
  static void SetRotationMode(Element* e, std::uint32_t mode) {
    // Only the mode's four bits are replaced and the remaining option bits are kept. A mode above
    // 15 would spill past the mask, so callers keep to 0 to 15.
    Element_SetOptionBlock(e, (Element_GetOptionBits(e) & ~kRotationModeMask) | mode << 4);
  }
  // Values at time 0, where the records put them.
  static double At0(Element* e, std::int32_t id) { return ChannelList_DoubleAt(Element_GetChannels(e), id, 0); }
  // Returned as a vector so that one EXPECT_EQ compares the three components and prints them
  // together on failure.
  static std::vector<double> Point(Element* e, std::int32_t id) {
    double v[3] = {};
    ChannelList_ValueAt(Element_GetChannels(e), id, 0, ValueTypeThree, v);
    return {v[0], v[1], v[2]};
  }
  // An element written by the object files' writer and read back, as a new
  // element out of the scene.
  template <class Write, class Read>
  Element* RoundTrip(Element* e, Write write, Read read) {
    Atlas::Strm_MemoryStream s;
    // 2 and 3 are the child and descendant counts for the header. The two differ, so a reader that
    // swapped them or returned one twice would fail below.
    write(s, e, 2, 3);
    const std::uint32_t size = s.GetSize();
    s.SetPosition(12);  // after "FORM", the size and the type
    // The reader gets the number of bytes left after the 12 already skipped, not the whole
    // stream's size.
    const ObjectReadResult r = read(s, size - 12, 0);
    EXPECT_EQ(r.childCount, 2);
    EXPECT_EQ(r.descendantCount, 3);
    // Nothing here deletes the element. Since it is not in the scene, the tests that call this end
    // with Element_Delete on it.
    return r.element;
  }
  // Answers whether the writer put out a chunk by writing the light to memory and searching for
  // the four id bytes at each offset. It does not walk the chunks, so an id used here must not
  // also turn up by chance inside a payload. The array parameter takes only four-character
  // literals.
  static bool HoldsChunk(Element* light, const char (&id)[5]) {
    Atlas::Strm_MemoryStream s;
    WriteObjectLight(s, light, 0, 0);
    std::vector<std::uint8_t> bytes(s.GetSize());
    s.SetPosition(0);
    s.Read(bytes.data(), std::uint32_t(bytes.size()));
    // Writing the bound as i + 4 <= size keeps memcmp inside the buffer. With fewer than four
    // bytes the loop does not run, whereas size - 4 would wrap around.
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
      if (std::memcmp(&bytes[i], id, 4) == 0) return true;
    return false;
  }

  // Besides being restored in TearDown, this is the starting point of the tests that need a spec
  // with a few fields changed.
  ImageOutputSpec savedSpec_;
  ObjectRecordServices* saved_ = nullptr;
};

// The light is written to a record and the record is applied to a light of another type, so each
// switch is checked first as a bit and then as a flag. Two bits are inverted: range on leaves bit
// 15 of flags1 clear, and lighting no views sets bit 11 of flags2.
TEST_F(ObjectFileRecordsTest, TheLightsSwitchesTakeTheirBitsAndComeBack) {
  LightElement* l = NewLight(kLightSpot);
  Hide(l, true);
  l->flags[kLightRangeOn] = 1;
  l->flags[kLightLightsViews] = 0;
  // The glow and fog options get opposite values, so a bit taken from the wrong one of the two
  // shows up in the checks.
  l->flags[kLightGlowOption3] = 1;
  l->flags[kLightFogOption3] = 0;
  l->flags[kLightShowCone] = 1;
  LightSetPhotonsOn(l, true);
  LightSetPhotonMode(l, 2);
  LightInfoRecord r;
  LightInfoRecordFromLight(&r, l, 0, 7, 8);
  EXPECT_TRUE(r.flags1 & 1u << 31);
  EXPECT_FALSE(r.flags1 & 1u << 15) << "range on";
  EXPECT_TRUE(r.flags1 & 1u << 13);
  EXPECT_FALSE(r.flags1 & 1u << 14);
  EXPECT_TRUE(r.flags2 & 1u << 11) << "lights no views";
  EXPECT_TRUE(r.flags2 & 1u << 1);
  EXPECT_TRUE(r.flags2 & 1u << 12);
  // Photon mode 2 is written as bit 14 alone, with bit 13 clear.
  EXPECT_FALSE(r.flags2 & 1u << 13);
  EXPECT_TRUE(r.flags2 & 1u << 14);
  EXPECT_EQ(r.modeValue, kLightSpot);

  LightElement* back = NewLight(kLightRadial);
  std::int32_t v1 = 0, v2 = 0;
  // The last two arguments hand back the two numbers given when the record was made, here 7 and 8.
  // Tests with no use for them pass null.
  LightFromInfoRecord(r, back, &v1, &v2);
  EXPECT_EQ(v1, 7);
  EXPECT_EQ(v2, 8);
  EXPECT_TRUE(Hidden(back));
  EXPECT_EQ(back->flags[kLightRangeOn], 1);
  EXPECT_EQ(back->flags[kLightLightsViews], 0);
  EXPECT_EQ(back->flags[kLightGlowOption3], 1);
  EXPECT_EQ(back->flags[kLightFogOption3], 0);
  EXPECT_EQ(back->flags[kLightShowCone], 1);
  EXPECT_EQ(LightGetPhotonMode(back), 2);

  // Photon mode 0 writes neither mode bit; the receiver keeps its own.
  LightSetPhotonMode(l, 0);
  LightInfoRecordFromLight(&r, l, 0, 0, 0);
  // The mask 3 << 13 covers bits 13 and 14, the two mode bits.
  EXPECT_EQ(r.flags2 & (3u << 13), 0u);
  // The receiver still holds mode 2 from above. It is set to 1, so that neither a reset to 0 nor a
  // leftover 2 could pass for the kept value.
  LightSetPhotonMode(back, 1);
  LightFromInfoRecord(r, back, &v1, &v2);
  EXPECT_EQ(LightGetPhotonMode(back), 1);
}

// Applying a record must carry out the whole change of type. Storing only the type field would
// leave the engine's light of the old kind, which the last check would catch.
TEST_F(ObjectFileRecordsTest, ASpotRecordMakesANewLightASpotWithItsEngineState) {
  LightElement* spot = NewLight(kLightSpot);
  const std::int32_t spotKind = spot->engineLight.type;
  LightElement* fresh = NewLight(kLightRadial);
  // If both types had the same engine kind, the final comparison would hold with no change made,
  // so the test stops here in that case.
  ASSERT_NE(fresh->engineLight.type, spotKind);
  LightInfoRecord r;
  LightInfoRecordFromLight(&r, spot, 0, 0, 0);
  LightFromInfoRecord(r, fresh, nullptr, nullptr);
  EXPECT_EQ(fresh->type, kLightSpot);
  EXPECT_EQ(fresh->engineLight.type, spotKind) << "the type change's work is done";
}

// In rotation mode 3 the record's rotation comes from Element_GetRotation and its roll is 0. In
// the light's initial mode they come from channels 1100 and 1110. Applying a record to a light in
// mode 3 leaves both channels as they were.
TEST_F(ObjectFileRecordsTest, ALightInRotationMode3WritesNoRollAndKeepsItsAim) {
  LightElement* l = NewLight(kLightSpot);
  SetPoint(l, 1100, 1, 2, 3);
  SetScalar(l, 1110, 45);
  LightInfoRecord aimed;
  LightInfoRecordFromLight(&aimed, l, 0, 0, 0);
  EXPECT_EQ(std::vector<double>(aimed.rotation, aimed.rotation + 3), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(aimed.roll, 45.0f);
  SetRotationMode(l, 3);
  LightInfoRecord r;
  LightInfoRecordFromLight(&r, l, 0, 0, 0);
  double angles[3] = {};
  Element_GetRotation(l, nullptr, angles);
  EXPECT_EQ(std::vector<double>(r.rotation, r.rotation + 3), std::vector<double>(angles, angles + 3));
  EXPECT_EQ(r.roll, 0.0f);
  // The record gets values that differ from the channels'. Unchanged, it would hold the same 1, 2,
  // 3 and 45, and applying it by mistake would go unnoticed.
  aimed.rotation[0] = 99;
  aimed.roll = 5;
  LightFromInfoRecord(aimed, l, nullptr, nullptr);
  EXPECT_EQ(Point(l, 1100), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(At0(l, 1110), 45);
}

TEST_F(ObjectFileRecordsTest, ShadowMapSizesAreWholeAndAtLeastOne) {
  LightElement* l = NewLight(kLightSpot);
  const struct Case {
    double width;
    // The fraction is dropped first and the result is then raised to at least 1: 0.5 becomes 0 and
    // then 1, 1280.7 becomes 1280, and -3 becomes 1.
    std::int16_t written;
  } cases[] = {{0.5, 1}, {1280.7, 1280}, {-3, 1}};
  for (const Case& c : cases) {
    SetScalar(l, 4010, c.width);
    LightShadowRecord r;
    LightShadowRecordFromLight(&r, l, 0);
    EXPECT_EQ(r.halves[0], c.written) << c.width;
    EXPECT_EQ(r.reals[0], 1.0f) << "the constant";
  }
}

TEST_F(ObjectFileRecordsTest, ASpotWithShadowsAndGlowRoundTripsThroughTheObjectFile) {
  LightElement* l = NewLight(kLightSpot);
  // With the switches off the writer leaves out the shadow, glow and fog chunks. The presence of a
  // chunk is thus what tells the reader to turn its switch on.
  EXPECT_FALSE(HoldsChunk(l, "LSHD"));
  EXPECT_FALSE(HoldsChunk(l, "LGLW"));
  EXPECT_FALSE(HoldsChunk(l, "LFOG"));
  l->flags[kLightShadowsOn] = 1;
  l->flags[kLightGlowOn] = 1;
  ShadowSettingsInit(l->shadow, 1);
  // One more flag bit is switched on after the initialisation, so that the comparison of the flags
  // after reading covers a bit set by hand as well.
  l->shadow.SetFlags(l->shadow.Flags() | 2u);
  SetPoint(l, 1010, 1.5, -2, 3.25);
  SetScalar(l, 2000, 20);
  SetScalar(l, 2010, 35.5);
  SetScalar(l, 2040, 0.75);
  SetScalar(l, 4010, 512);
  SetScalar(l, 4040, 0.125);
  SetScalar(l, 2080, 4);
  SetScalar(l, 2090, 9);
  // Four different bytes, so that swapped or dropped colour components would be seen.
  const std::uint8_t red[4] = {255, 200, 10, 20};
  Channel_StoreValue(ChannelById(l, 2060), KeyAll, ValueTypeColour, red);
  EXPECT_TRUE(HoldsChunk(l, "LSHD"));
  EXPECT_FALSE(HoldsChunk(l, "LFOG"));

  Element* read = RoundTrip(l, WriteObjectLight, ReadObjectLight);
  ASSERT_NE(read, nullptr);
  LightElement* r = Light_Record(read);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->type, kLightSpot);
  EXPECT_EQ(r->flags[kLightShadowsOn], 1) << "the chunk turns the switch on";
  EXPECT_EQ(r->flags[kLightGlowOn], 1);
  EXPECT_EQ(r->flags[kLightFogOn], 0);
  EXPECT_EQ(r->shadow.type, 1);
  EXPECT_EQ(r->shadow.Flags(), l->shadow.Flags());
  EXPECT_EQ(Point(read, 1010), (std::vector<double>{1.5, -2, 3.25}));
  for (std::int32_t id : {2000, 2010, 2040, 4010, 4040, 2080, 2090})
    EXPECT_FLOAT_EQ(float(At0(read, id)), float(At0(l, id))) << id;
  std::uint8_t colour[4] = {};
  ChannelList_ValueAt(Element_GetChannels(read), 2060, 0, ValueTypeColour, colour);
  EXPECT_EQ(std::vector<std::uint8_t>(colour, colour + 4), std::vector<std::uint8_t>(red, red + 4));
  // The element that was read belongs to no scene, so the test has to delete it.
  Element_Delete(read);
}

TEST_F(ObjectFileRecordsTest, TheCamerasRecordSwapsItsViewBitsAndRoundTrips) {
  CameraElement* c = NewCamera();
  // The element keeps the pyramid in bit 0 and the record keeps it in bit 1, so 1 is written as 2
  // and must come back as 1.
  c->cameraFlags = 1u;  // the pyramid
  Hide(c, true);
  SetPoint(c, 1010, 4, 5, 6);
  SetScalar(c, 2000, 2.5);
  CameraInfoRecord r;
  CameraInfoRecordFromCamera(&r, c, 0, 1, 2);
  EXPECT_EQ(r.flags2 & 3u, 2u) << "pyramid in bit 1";
  EXPECT_TRUE(r.flags1 & 1u << 31);
  EXPECT_EQ(r.parameter, 2.5f);
  // The 360-degree output reads the lens as 0.5.
  ImageOutputSpec spec = savedSpec_;
  spec.layoutMode = 1;
  SetDefaultImageOutputSpec(spec);
  CameraInfoRecord panorama;
  // The output layout is not an argument. The conversion looks it up in the default spec, which
  // therefore has to be set before this call.
  CameraInfoRecordFromCamera(&panorama, c, 0, 0, 0);
  EXPECT_EQ(panorama.parameter, 0.5f);
  // This must come before the round trip. Under layout 1 the writer would store a lens of 0.5, and
  // the 2.5 expected at the end would be lost.
  SetDefaultImageOutputSpec(savedSpec_);

  Element* read = RoundTrip(c, WriteObjectCamera, ReadObjectCamera);
  ASSERT_NE(read, nullptr);
  CameraElement* back = Camera_Record(read);
  EXPECT_EQ(back->cameraFlags & 3u, 1u);
  EXPECT_TRUE(Hidden(read));
  EXPECT_EQ(Point(read, 1010), (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(At0(read, 2000), 2.5);
  Element_Delete(read);
}

// Applying a render record changes two places: the process-wide default output spec and the
// camera's own film format. The loop also shows the lower limit of settingL, where 0 and 1 both
// become 2 and 5 stays 5.
TEST_F(ObjectFileRecordsTest, ARenderRecordSetsTheDefaultOutputAndTheCamerasFormat) {
  CameraElement* c = NewCamera();
  CameraRenderRecord r;
  CameraRenderRecordInit(&r);
  r.width = 320;
  r.height = 200;
  r.pixelAspect = 1.25f;
  r.filmPreset = 3;
  ImageOutputSpec before;
  GetDefaultImageOutputSpec(&before);
  for (std::int16_t l : {0, 1, 5}) {
    r.settingL = l;
    CameraFromRenderRecord(r, c);
    ImageOutputSpec after;
    GetDefaultImageOutputSpec(&after);
    EXPECT_EQ(after.renderOption2, l < 2 ? 2 : l);
    EXPECT_EQ(after.width, 320);
    EXPECT_EQ(after.pixelAspect, 1.25f);
    EXPECT_EQ(after.formatCode, before.formatCode) << "the output kind stays";
  }
  EXPECT_EQ(c->filmFormat.width, 320);
  EXPECT_EQ(c->filmFormat.height, 200);
  EXPECT_EQ(c->filmFormat.filmPreset, 3);
  // A camera without its own format takes the new default size.
  CameraElement* other = NewCamera();
  ImageOutputSpec seen;
  // This camera was never given a record, so the 320 it reports can only have come from the
  // default spec.
  CameraGetImageOutputSpec(other, &seen);
  EXPECT_EQ(seen.width, 320);
}

// The record's 31-byte name keeps only whole characters of a longer output
// name: a two-byte character across the limit is left out, not cut.
TEST_F(ObjectFileRecordsTest, ARenderRecordsNameEndsOnAWholeCharacter) {
  CameraElement* c = NewCamera();
  // The limit is 31 bytes. In the first case 30 letters and a two-byte character need 32, so the
  // character goes and 30 remain. In the second, 29 letters and the character fill exactly 31 and
  // only "bc" is lost. In the third the name fits as it is.
  const struct {
    std::string name;
    std::size_t kept;
  } cases[] = {{std::string(30, 'a') + "\xC3\xA9" + "b", 30},  // "é" in bytes 30-31
               {std::string(29, 'a') + "\xC3\xA9" + "bc", 31},
               {std::string(31, 'a'), 31}};
  for (const auto& one : cases) {
    ImageOutputSpec spec;
    GetDefaultImageOutputSpec(&spec);
    spec.name.Set(one.name.data(), std::uint32_t(one.name.size()));
    SetDefaultImageOutputSpec(spec);
    CameraRenderRecord r;
    CameraRenderRecordFromCamera(&r, c);
    // The name is stored with its length first: byte 0 holds the count and the text starts at byte
    // 1.
    EXPECT_EQ(r.name[0], one.kept) << one.name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.name + 1), r.name[0]), one.name.substr(0, one.kept));
  }
}

// A damaged object file's numbers that no element can hold (not a number,
// infinite, a size of 0) keep the receiver's values; the rest still apply.
TEST_F(ObjectFileRecordsTest, ValuesNoElementCanHoldKeepTheReceiversOwn) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  CameraElement* c = NewCamera();
  SetPoint(c, 1010, 4, 5, 6);
  SetScalar(c, 2000, 2.5);
  CameraInfoRecord info;
  CameraInfoRecordFromCamera(&info, c, 0, 0, 0);
  // Only one component is infinite, but the position is checked as a whole.
  info.position[0] = inf;
  info.parameter = float(nan);
  info.roll = float(-inf);
  CameraFromInfoRecord(info, c, nullptr, nullptr);
  EXPECT_EQ(Point(c, 1010), (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(At0(c, 2000), 2.5);
  // No roll was set on this camera, so the check asks only that the infinity was not stored.
  EXPECT_TRUE(std::isfinite(At0(c, 1110)));

  ImageOutputSpec before;
  GetDefaultImageOutputSpec(&before);
  // Each case has exactly one bad number among otherwise usable ones. Width, height and pixel
  // aspect are expected to stay together at their old values, so a good 640 x 480 is not taken
  // when the aspect is bad.
  const struct {
    std::int32_t width, height;
    float aspect;
  } sizes[] = {{0, 480, 1}, {640, -3, 1}, {640, 480, float(nan)}, {640, 480, 0}, {640, 480, float(inf)}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << " aspect " << size.aspect);
    CameraRenderRecord render;
    CameraRenderRecordInit(&render);
    render.width = size.width;
    render.height = size.height;
    render.pixelAspect = size.aspect;
    // A valid setting next to the bad size shows that the record is not refused as a whole.
    render.settingL = 7;
    CameraFromRenderRecord(render, c);
    ImageOutputSpec after;
    GetDefaultImageOutputSpec(&after);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    EXPECT_EQ(after.pixelAspect, before.pixelAspect);
    EXPECT_EQ(after.renderOption2, 7) << "the record's other settings apply";
    EXPECT_GT(c->filmFormat.pixelAspect, 0);
  }

  LightElement* l = NewLight(kLightSpot);
  LightAttributesRecord attributes;
  LightAttributesRecordFromLight(&attributes, l, 0);
  const LightAttributesRecord kept = attributes;
  for (double& v : attributes.values) v = nan;
  LightFromAttributesRecord(attributes, l);
  LightAttributesRecord back;
  LightAttributesRecordFromLight(&back, l, 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back.values[i], kept.values[i]) << i;

  ShadowSettingsInit(l->shadow, 1);
  // The record is filled afresh from the light on each pass, so the shadow kind is the only thing
  // wrong with it.
  for (std::int16_t kind : {std::int16_t(2), std::int16_t(-1), std::int16_t(300)}) {
    LightShadowRecord shadow;
    LightShadowRecordFromLight(&shadow, l, 0);
    shadow.modeValue = kind;
    LightFromShadowRecord(shadow, l);
    EXPECT_EQ(l->shadow.type, 1) << "shadow kind " << kind;
  }
}

// The writer's 'CATR' carries the camera's own format and the default output
// settings: reading the file back under other settings gives both again.
TEST_F(ObjectFileRecordsTest, TheCamerasOutputSizeAndPixelAspectComeBackThroughItsRenderRecord) {
  CameraElement* c = NewCamera();
  // The camera's own width, 640, differs from the 800 put in the default spec below, so the value
  // read back shows which of the two was written.
  c->filmFormat.width = 640;
  c->filmFormat.height = 480;
  c->filmFormat.pixelAspect = 1.5f;
  c->filmFormat.filmPreset = 0;
  ImageOutputSpec spec = savedSpec_;
  spec.renderOption1 = 7;
  spec.shutter = 0.25;
  spec.width = 800;
  SetDefaultImageOutputSpec(spec);
  Atlas::Strm_MemoryStream s;
  WriteObjectCamera(s, c, 0, 0);

  // Reading happens under other defaults, 100 x 100 with aspect 1, so the expected values cannot
  // simply be left over from writing.
  spec = savedSpec_;
  spec.width = 100;
  spec.height = 100;
  spec.pixelAspect = 1;
  SetDefaultImageOutputSpec(spec);
  const std::uint32_t size = s.GetSize();
  s.SetPosition(12);
  Element* read = ReadObjectCamera(s, size - 12, 0).element;
  ASSERT_NE(read, nullptr);
  const CameraElement* back = Camera_Record(read);
  EXPECT_EQ(back->filmFormat.width, 640);
  EXPECT_EQ(back->filmFormat.height, 480);
  EXPECT_EQ(back->filmFormat.pixelAspect, 1.5f);
  EXPECT_EQ(back->filmFormat.filmPreset, 0);
  ImageOutputSpec after;
  GetDefaultImageOutputSpec(&after);
  // The default was 800 wide when the file was written, yet 640 returns: the camera's own format
  // takes precedence over the default size in the record.
  EXPECT_EQ(after.width, 640);
  EXPECT_EQ(after.height, 480);
  EXPECT_EQ(after.pixelAspect, 1.5f);
  EXPECT_EQ(after.renderOption1, 7) << "the settings beside the size pass through";
  EXPECT_EQ(after.shutter, 0.25);
  Element_Delete(read);
}

}  // namespace

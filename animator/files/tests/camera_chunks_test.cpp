/*
 * Writes cameras to memory streams and reads them back, either as a whole 'caml' list or as the
 * body of a single camera put together chunk by chunk. The bodies made by hand stand for older or
 * damaged files, and the version number passed to the reader decides which chunks and bits count.
 * Reading also changes state outside the camera: the scene's element list, gCameraIconSizes and
 * the default image output spec. Tests therefore clear the scene first and set the globals again
 * when they are done.
 */
#include "animator/elements/records/camera_record.h"
#include "animator/files/camera_chunks.h"
#include "animator/files/render_settings_chunks.h"
#include "animator/media/image_output_spec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

class CameraChunksTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    // WriteCameraList writes the cameras of the scene, so elements left from before would end up
    // in the expected bytes.
    ElementList_DeleteAll();
  }
  // The body of the first FORM of the stream, as a stream of its own.
  static void FormBody(Strm_MemoryStream& s, Strm_MemoryStream& body, std::size_t which = 0) {
    std::vector<TopChunk> top = TopChunks(s);
    const TopChunk& c = top.at(which);
    // The header is 12 bytes: id, size and form type. The size counts the form type but not the
    // first 8 bytes, so a FORM of size 24 has a body of 20.
    body.Write(s.Data() + c.position + 12, c.size - 4);
    // Writing leaves the position at the end; the reader has to start at 0.
    body.SetPosition(0);
  }
  static std::vector<std::string> Ids(Strm_MemoryStream& s) {
    std::vector<std::string> ids;
    // A FORM is listed by its form type, since the id alone would be the same for all of them.
    for (const TopChunk& c : TopChunks(s)) ids.push_back(c.id == "FORM" ? c.formType : c.id);
    return ids;
  }
  // Clears the scene and reads a 'caml' stream back.
  static void ReadBack(Strm_MemoryStream& caml, std::int16_t version = 4500) {
    // With the scene emptied, a camera found afterwards can only come from the stream.
    ElementList_DeleteAll();
    Strm_MemoryStream body;
    FormBody(caml, body);
    ReadCameraList(body, body.Size(), version);
  }
  // Reads one 'cama' body written by hand into a new camera.
  CameraElement* ReadCamera(Strm_MemoryStream& body, std::int16_t version) {
    auto* c = Make<CameraElement>(kKindCamera);
    body.SetPosition(0);
    ReadCameraElement(body, c, body.Size(), version);
    return c;
  }
};

TEST_F(CameraChunksTest, ACameraSavedOpenedAndSavedAgainGivesTheSameBytesAndKeepsItsSettings) {
  // The icon sizes are one global set for all cameras and are stored once per list, in 'prim', not
  // with each camera.
  gCameraIconSizes[0] = 2.5f;
  auto* c = Make<CameraElement>(kKindCamera);
  Element_SetName(c, FWStr<63>("Main view"));
  c->cameraFlags = 0x55;
  c->renderBackgroundMaps = 1;
  c->stereoOn = 1;
  c->viewFrameMode = 3;
  c->stereoOutput = -2;
  c->dofOn = 1;
  c->dofFocusMode = -5;
  c->jitterAmount = 0.25;
  c->filmFormat.height = 9;
  c->filmFormat.pixelAspect = 1.5f;
  c->filmFormat.filmWidth = 7.75;
  c->filmFormat.filmUnits = -3;
  c->mapTargetMode = 4;
  c->iconColour[0] = 200;
  c->iconColour[3] = 17;
  c->renderOptionBits = 12;
  WithValue(AddChannel(c, 2000), 35.0);

  Strm_MemoryStream first;
  WriteCameraList(first);
  std::vector<TopChunk> top = TopChunks(first);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].formType, "caml");
  Strm_MemoryStream list;
  FormBody(first, list);
  std::vector<TopChunk> items = TopChunks(list);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].id, "prim");
  // A version word and four floats: 4 + 4 * 4 = 20.
  EXPECT_EQ(items[0].size, 20u);
  Strm_MemoryStream cama;
  FormBody(list, cama, 1);
  // Fixes the order of the chunks as well as their presence. The order matters to the reader,
  // which treats a channel list differently when no current chunk comes before it.
  EXPECT_EQ(Ids(cama), (std::vector<std::string>{"rotn", "bflg", "name", "labl", "vwfm", "stch", "stcn", "dofe",
                                                 "dofm", "jitr", "shut", "ffmt", "ffdt", "cmpm", "cmps", "bcol",
                                                 "colf", "chll"}));

  // Changed before the read, so that 2.5 can only have come from the file.
  gCameraIconSizes[0] = 1;
  ReadBack(first);
  EXPECT_EQ(gCameraIconSizes[0], 2.5f);
  auto* back = static_cast<CameraElement*>(Element_FirstOfKind(kKindCamera));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(Element_NameString(back).CString()), "Main view");
  EXPECT_EQ(back->cameraFlags, 0x55);
  EXPECT_EQ(back->renderBackgroundMaps, 1);
  EXPECT_EQ(back->dofFocusMode, -5);
  EXPECT_EQ(back->filmFormat.pixelAspect, 1.5f);
  EXPECT_EQ(back->filmFormat.filmUnits, -3);
  EXPECT_EQ(back->iconColour[3], 17);
  Channel* zoom = Channel_FindById(Element_GetChannels(back), 2000);
  ASSERT_NE(zoom, nullptr);
  EXPECT_DOUBLE_EQ(Channel_ScalarPart(zoom)->valueCurve.constant, 35.0);

  Strm_MemoryStream second;
  WriteCameraList(second);
  // The sizes must agree before the bytes are worth comparing; this stops the test with two
  // numbers instead of two long dumps.
  ASSERT_EQ(second.Size(), first.Size());
  EXPECT_EQ(std::vector<std::uint8_t>(second.Data(), second.Data() + second.Size()),
            std::vector<std::uint8_t>(first.Data(), first.Data() + first.Size()));
  gCameraIconSizes[0] = 1;
}

// A new camera renders its background maps; one saved with them off must
// not come back with them on.
TEST_F(CameraChunksTest, SettingsANewCameraStartsWithOnComeBackOff) {
  auto* c = Make<CameraElement>(kKindCamera);
  c->renderBackgroundMaps = 0;
  Strm_MemoryStream saved;
  WriteCameraList(saved);
  ReadBack(saved);
  auto* back = static_cast<CameraElement*>(Element_FirstOfKind(kKindCamera));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->renderBackgroundMaps, 0);
  // The display option is asked for too, since it has to follow the stored setting.
  EXPECT_FALSE(Element_HasDisplayOption(back, 1));
}

// Icon sizes from a damaged file that are not positive numbers would size
// every camera's icon and line width with them: the present ones stay.
TEST_F(CameraChunksTest, IconSizesThatAreNotPositiveNumbersAreNotTaken) {
  Strm_MemoryStream list;
  ChunkWriteHeader(list, MakeFourCC("prim"), 20);
  Atlas::Strm_Write32(list, 1);
  // Each size is judged by itself: not a number, negative and infinite leave 8, 3 and 6 as they
  // are, while the good fourth value replaces 1.
  for (float v : {std::nanf(""), -1.0f, HUGE_VALF, 2.5f}) Atlas::Strm_WriteFloat(list, v);
  const float before[4] = {8, 3, 6, 1};
  std::copy(std::begin(before), std::end(before), gCameraIconSizes);
  list.SetPosition(0);
  ReadCameraList(list, list.Size(), 4500);
  EXPECT_EQ(std::vector<float>(gCameraIconSizes, gCameraIconSizes + 4), (std::vector<float>{8, 3, 6, 2.5f}));
  std::copy(std::begin(before), std::end(before), gCameraIconSizes);
}

TEST_F(CameraChunksTest, NoCameraWritesNoList) {
  Strm_MemoryStream s;
  WriteCameraList(s);
  EXPECT_EQ(s.Size(), 0u);
}

TEST_F(CameraChunksTest, FlagBit13IsReadOnlyFromVersion3011) {
  for (std::int16_t version : {3010, 3011}) {
    Strm_MemoryStream body;
    // The bytes form the word 0x2001, high byte first.
    WriteChunk(body, "bflg", {0, 0, 0x20, 0x01});  // bits 13 and 0
    CameraElement* c = ReadCamera(body, version);
    // Bit 13 of the chunk arrives as option bit 14. The shift binds before the mask, so this tests
    // that single bit.
    EXPECT_EQ(Element_GetOptionBits(c) >> 14 & 1u, version >= 3011 ? 1u : 0u) << version;
    EXPECT_TRUE(Element_IsVisible(c));
  }
}

TEST_F(CameraChunksTest, OldViewFormatChunkIsReadBefore203AndSkippedAfter) {
  for (std::int16_t version : {202, 203}) {
    Strm_MemoryStream body;
    // A 16-bit value of 6, high byte first.
    WriteChunk(body, "vwam", {0, 6});
    // From version 203 the chunk is skipped and the new camera's axis stays.
    EXPECT_EQ(ReadCamera(body, version)->viewFrameMode, version < 203 ? 6 : 1) << version;
  }
}

TEST_F(CameraChunksTest, AnOlderCamerasRenderSettingsBecomeTheDefaults) {
  ImageOutputSpec kept;
  // Reading an old camera replaces the program's default spec, so the present one is kept to be
  // put back.
  GetDefaultImageOutputSpec(&kept);
  ImageOutputSpec stored;
  stored.width = 320;
  stored.height = 200;
  stored.formatCode = kOutputTarga;
  Strm_MemoryStream body;
  WriteRenderSettings(body, stored, Atlas::MakeFourCC("rndr"));
  ReadCamera(body, 2803);
  ImageOutputSpec now;
  GetDefaultImageOutputSpec(&now);
  // Put back as soon as the result has been copied, before the checks, so that later tests start
  // from the same defaults.
  SetDefaultImageOutputSpec(kept);
  EXPECT_EQ(now.width, 320);
  EXPECT_EQ(now.height, 200);
  EXPECT_EQ(now.formatCode, kOutputTarga);
  EXPECT_EQ(now.qualityLevel, 6) << "converted as of the file's version";
}

// A camera list cut anywhere inside a chunk fails the read (a cut between
// the list's chunks is a shorter list); what was read before the cut is
// freed with the scene (the sanitizer build shows leaks and stray reads).
TEST_F(CameraChunksTest, AListCutInsideAChunkFailsTheRead) {
  auto* c = Make<CameraElement>(kKindCamera);
  Element_SetName(c, FWStr<63>("Cut"));
  // The map, the match move and the channel give the camera nested data, so that cuts also fall
  // inside records that are already half built.
  AppendMap(c, NewMap(c, 1, 70));
  static_cast<MapRecord*>(Element_GetTextureMaps(c))->role = 1;
  c->matchMove = std::make_unique<MatchMoveRecord>();
  c->matchMove->targets.resize(1);
  WithValue(AddChannel(c, 2000), 3.0);
  Strm_MemoryStream saved;
  WriteCameraList(saved);
  Strm_MemoryStream list;
  FormBody(saved, list);
  std::vector<std::uint32_t> boundaries = {0};
  // A chunk ends 8 header bytes plus its size after its position. 'prim' starts at 0 with size 20
  // and ends at 28, so of the cuts tried, 0 and 28 are the ones between chunks.
  for (const TopChunk& top : TopChunks(list)) boundaries.push_back(top.position + 8 + top.size);
  ASSERT_EQ(boundaries.size(), 3u);  // 'prim' and the camera
  for (std::uint32_t cut = 0; cut < list.Size(); ++cut) {
    // Frees what the round before left in the scene, whether that read succeeded or threw.
    ElementList_DeleteAll();
    Strm_MemoryStream part;
    part.Write(list.Data(), cut);
    part.SetPosition(0);
    const bool atBoundary = std::find(boundaries.begin(), boundaries.end(), cut) != boundaries.end();
    if (atBoundary)
      EXPECT_NO_THROW(ReadCameraList(part, cut, 4500)) << cut;
    else
      EXPECT_ANY_THROW(ReadCameraList(part, cut, 4500)) << cut;
  }
}

// The camera's own format from a damaged file: sizes the dialog could not
// have stored would give NaN fields of view and lenses, and negative film
// heights.  Sides are kept in the dialog's range; an aspect outside it, and
// a film size that is negative or not a number, become 1.
TEST_F(CameraChunksTest, AnOwnFormatOutOfRangeComesBackInRange) {
  struct Case {
    std::int32_t width, height;
    double aspect, filmWidth, filmHeight;
    std::int32_t outWidth, outHeight;
    float outAspect;
    double outFilmWidth, outFilmHeight;
  };
  const double nan = std::nan(""), inf = HUGE_VAL;
  // A side of 40000 is held at 32766 and -5 is raised to 1. An aspect of 31 is out of range and
  // becomes 1, while 0.01 is kept. A film size of 0 is neither negative nor undefined, so it stays
  // 0.
  const Case cases[] = {
      {320, 240, 2, 36, 24, 320, 240, 2.0f, 36, 24},
      {-5, 0, nan, nan, inf, 1, 1, 1.0f, 1, 1},
      {40000, 2147483647, 0, -1, 0, 32766, 32766, 1.0f, 1, 0},
      {1, 1, -2, 1e-3, 1e6, 1, 1, 1.0f, 1e-3, 1e6},
      {1, 1, 31, 1, 1, 1, 1, 1.0f, 1, 1},
      {1, 1, 0.01, 1, 1, 1, 1, 0.01f, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.width);
    Strm_MemoryStream body;
    // Five 32-bit words and three doubles: 5 * 4 + 3 * 8 = 44. The count has to match the writes
    // below, or the reader would run past the chunk or stop short of its end.
    ChunkWriteHeader(body, MakeFourCC("ffdt"), 44);
    Atlas::Strm_Write32(body, 1000);
    Atlas::Strm_Write32(body, std::uint32_t(k.width));
    Atlas::Strm_Write32(body, std::uint32_t(k.height));
    Atlas::Strm_WriteDouble(body, k.aspect);
    Atlas::Strm_WriteDouble(body, k.filmWidth);
    Atlas::Strm_WriteDouble(body, k.filmHeight);
    Atlas::Strm_Write32(body, 0);
    Atlas::Strm_Write32(body, 1);
    const CameraFilmFormat& f = ReadCamera(body, 4500)->filmFormat;
    EXPECT_EQ(f.width, k.outWidth);
    EXPECT_EQ(f.height, k.outHeight);
    // The aspect is stored as a double but held as a float, so it is compared with the float
    // nearest to it.
    EXPECT_EQ(f.pixelAspect, k.outAspect);
    EXPECT_EQ(f.filmWidth, k.outFilmWidth);
    EXPECT_EQ(f.filmHeight, k.outFilmHeight);
  }
}

// Both rounds read with version 4500. What marks a camera as current is the 'rotn' chunk in front
// of its channel list.
TEST_F(CameraChunksTest, OlderCamerasLoseTheLayerChannelBeforeTheirChannelListAndCurrentOnesKeepIt) {
  for (bool current : {false, true}) {
    auto* c = Make<CameraElement>(kKindCamera);
    // The channel is on the camera before the read and the stored list is empty, so whether it is
    // still there afterwards depends on the reader alone.
    AddChannel(c, 3030);
    Strm_MemoryStream body;
    if (current) WriteChunk(body, "rotn", {0, 0, 0, 1});
    {
      // The inner block ends the scope of the form before the stream is rewound and read.
      FormScope chll(body, MakeFourCC("chll"));
      chll.Complete();
    }
    body.SetPosition(0);
    ReadCameraElement(body, c, body.Size(), 4500);
    EXPECT_EQ(Channel_FindById(Element_GetChannels(c), 3030) != nullptr, current);
  }
}

}  // namespace

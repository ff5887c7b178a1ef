// Image layers (FORM 'roto'), older background images (FORM 'bimg') and the
// image options record: what is written, what comes back, and damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animator/elements/records/camera_record.h"
#include "animator/files/camera_chunks.h"
#include "animator/files/chunk_body.h"
#include "animator/files/image_options_chunks.h"
#include "animator/files/locator_forms.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

// Lets a test own a layer list through unique_ptr: the head goes to RotoscopeLayerFreeList when
// the owner leaves scope, so an ASSERT that returns early from a test still frees it. A null list
// never reaches the deleter.
struct LayerDeleter {
  void operator()(RotoscopeLayer* l) const { RotoscopeLayerFreeList(l); }
};
using LayerList = std::unique_ptr<RotoscopeLayer, LayerDeleter>;

// Gives the ids directly inside the first FORM of the stream, in written order, so a test can
// compare the whole sequence. Nested chunks are not entered; a nested FORM is listed by its form
// type, since "FORM" alone would not tell which one it is. A stream without a chunk makes at(0)
// throw.
std::vector<std::string> FormIds(Strm_MemoryStream& form) {
  Strm_MemoryStream body;
  const TopChunk c = TopChunks(form).at(0);
  // The 12 bytes skipped are 'FORM', its size word and the form type. The size already counts the
  // type's 4 bytes, so a FORM of size 104 has 100 bytes of body.
  body.Write(form.Data() + c.position + 12, c.size - 4);
  body.SetPosition(0);
  std::vector<std::string> ids;
  for (const TopChunk& t : TopChunks(body)) ids.push_back(t.id == "FORM" ? t.formType : t.id);
  return ids;
}

// The body of the FORM the stream holds, read as a layer.
LayerList ReadLayerForm(Strm_MemoryStream& form) {
  Strm_MemoryStream body;
  const TopChunk c = TopChunks(form).at(0);
  body.Write(form.Data() + c.position + 12, c.size - 4);
  // Writing left the position at the end; the reader needs it back at the start of the body.
  body.SetPosition(0);
  return LayerList(ReadImageLayer(body, std::uint32_t(body.Size()), nullptr));
}

// Builds a layer body from raw chunks, in the order given. Each header states exactly the bytes
// that follow, so a test that passes too few bytes gets a well-formed chunk that is too short for
// its content, not a broken stream.
LayerList ReadChunks(const std::vector<std::pair<const char*, std::vector<std::uint8_t>>>& chunks) {
  Strm_MemoryStream body;
  for (const auto& [id, bytes] : chunks) {
    // The id arrives as a pointer, while MakeFourCC is given an array of four characters and a
    // terminator, hence the copy.
    char four[5] = {id[0], id[1], id[2], id[3], 0};
    ChunkWriteHeader(body, Atlas::MakeFourCC(four), std::uint32_t(bytes.size()));
    body.Write(bytes.data(), bytes.size());
  }
  body.SetPosition(0);
  return LayerList(ReadImageLayer(body, std::uint32_t(body.Size()), nullptr));
}

TEST(ImageLayerChunks, ALayerComesBackWithEveryFieldAndSavesToTheSameBytes) {
  LayerList layer(RotoscopeLayerCreate(nullptr, 2));
  RotoscopeLayer& l = *layer;
  l.viewShown = 0, l.viewOption = 1, l.mode = -3, l.flags = 0x81, l.wrap = 7, l.sampling = 9;
  l.source = VideoImage::Vid_FileLocator(Atlas::FS_Locator("/tmp/plates/plate0001.png"), true);
  // The rectangles differ from each other, so a reader that swapped them would fail. The fractions
  // below are exact in binary, which lets the checks use EXPECT_EQ on them.
  l.imageRect = FWRect(0, 0, 640, 480), l.sourceRect = FWRect(10, 20, 600, 400);
  l.blur = 2.5, l.opacity = 0.75, l.offsetX = -0.25, l.offsetY = 0.5, l.scaleX = -0.5, l.scaleY = 2;
  l.sequence.start = 3, l.sequence.countLimit = 12, l.sequence.rate = 0.5, l.sequence.endMode = 2;
  // The ids run 3100, 3110, 3120 and so on: no two channels share one, so an exchanged pair shows
  // in the comparison of the whole array.
  for (int i = 0; i < kRotoChannelCount; ++i) l.channelIds[std::size_t(i)] = 3100 + 10 * i;

  Strm_MemoryStream first;
  WriteImageLayer(first, l, MakeFourCC("roto"));
  // The comparison covers the order as well as the presence of the chunks; a new chunk in the
  // writer has to be added here in its place.
  EXPECT_EQ(FormIds(first), (std::vector<std::string>{"vers", "offs", "scle", "type", "view", "mode", "file", "rect",
                                                       "flag", "wrap", "smpl", "blur", "opaq", "mseq", "chnl"}));
  LayerList back = ReadLayerForm(first);
  ASSERT_TRUE(back);
  const RotoscopeLayer& r = *back;
  EXPECT_EQ(r.layerKind, 2);
  EXPECT_EQ(r.viewShown, 0);
  EXPECT_EQ(r.viewOption, 1);
  EXPECT_EQ(r.mode, -3);
  EXPECT_EQ(r.flags, 0x81u);
  EXPECT_EQ(r.wrap, 7);
  EXPECT_EQ(r.sampling, 9);
  EXPECT_TRUE(r.source == l.source);
  EXPECT_EQ(r.imageRect, l.imageRect);
  EXPECT_EQ(r.sourceRect, l.sourceRect);
  EXPECT_EQ(r.blur, 2.5);
  EXPECT_EQ(r.opacity, 0.75);
  EXPECT_EQ(r.offsetX, -0.25);
  EXPECT_EQ(r.scaleY, 2);
  EXPECT_EQ(r.sequence.start, 3);
  EXPECT_EQ(r.sequence.countLimit, 12);
  EXPECT_EQ(r.sequence.rate, 0.5);
  EXPECT_EQ(r.sequence.endMode, 2);
  EXPECT_EQ(r.channelIds, l.channelIds);
  Strm_MemoryStream second;
  WriteImageLayer(second, r, MakeFourCC("roto"));
  // The sizes are asserted first because memcmp reads first.Size() bytes from both streams. The
  // byte comparison also covers what has no check of its own above, such as offsetY and scaleX.
  ASSERT_EQ(first.Size(), second.Size());
  EXPECT_EQ(std::memcmp(first.Data(), second.Data(), first.Size()), 0);
}

TEST(ImageLayerChunks, ALayerWithoutAFileAndAnOldChannelChunk) {
  LayerList layer(RotoscopeLayerCreate(nullptr, 1));
  Strm_MemoryStream form;
  WriteImageLayer(form, *layer, MakeFourCC("roto"));
  const auto ids = FormIds(form);
  // A layer with no source writes no 'file' at all, and the reader must then leave the locator
  // empty.
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "file"), 0);
  LayerList back = ReadLayerForm(form);
  EXPECT_TRUE(back->source.Locator().IsEmpty());

  // Version 1 keeps the folder, offsets and scales: opacity and blur stay none.
  std::vector<std::uint8_t> chnl = Be32(1);
  // After the version word come the ids 1 to 5. The first lands in the folder channel and the last
  // in the vertical scale, which fixes both ends of the old order.
  for (std::uint32_t w = 1; w <= 5; ++w) {
    const auto b = Be32(w);
    chnl.insert(chnl.end(), b.begin(), b.end());
  }
  LayerList old = ReadChunks({{"chnl", chnl}});
  EXPECT_EQ(old->channelIds[kRotoFolder], 1);
  EXPECT_EQ(old->channelIds[kRotoScaleY], 5);
  EXPECT_EQ(old->channelIds[kRotoOpacity], 0);
  EXPECT_EQ(old->channelIds[kRotoBlur], 0);
}

TEST(ImageLayerChunks, CutChunksAreReadErrors) {
  // In each case the header's size agrees with its bytes and only the content falls short: the
  // channel list has its version and a single id, 'rect' has the 8 bytes of one rectangle, and
  // 'offs' has one double where two offsets are due.
  const struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::vector<std::uint8_t>>> chunks;
  } cases[] = {
      {"channels of version 2 cut after one word", {{"chnl", {0, 0, 0, 2, 0, 0, 0, 1}}}},
      {"one rectangle of two", {{"rect", std::vector<std::uint8_t>(8)}}},
      {"half an offset", {{"offs", std::vector<std::uint8_t>(8)}}},
  };
  // Reading stops at the chunk's end: the cut shows as the end of the data,
  // which the project's open reports as damage.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(ReadChunks(c.chunks), Atlas::FS_EndOfDataX);
  }
}

TEST(ImageLayerChunks, ImageOptionsWithoutAFileBeginWithTheirRectangles) {
  ImageOptions options;
  Strm_MemoryStream form;
  WriteImageOptions(form, options, MakeFourCC("mapp"));
  EXPECT_EQ(FormIds(form).at(0), "rect");
}

// Cameras are remembered as they are made, so that layers attached to them at any later point, by
// the test or by the reader, are freed at the end even if an ASSERT stops the test.
class CameraLayerChunksTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    ElementList_DeleteAll();
  }
  void TearDown() override {
    // The layers go before the base class tears the elements down, while the camera pointers can
    // still be followed. The exchange leaves null in the camera, so no freed list stays reachable
    // from it.
    for (CameraElement* c : cameras_) RotoscopeLayerFreeList(std::exchange(c->rotoscopeLayers, nullptr));
    ElementRecordTest::TearDown();
  }
  CameraElement* NewCamera() {
    cameras_.push_back(Make<CameraElement>(kKindCamera));
    return cameras_.back();
  }
  std::vector<CameraElement*> cameras_;
};

TEST_F(CameraLayerChunksTest, ACamerasLayersAndAnOlderBackgroundImageAreRead) {
  CameraElement* c = NewCamera();
  RotoscopeLayer* front = RotoscopeLayerCreate(c, 2);
  RotoscopeLayer* back = RotoscopeLayerCreate(c, 1);
  front->opacity = 0.5;
  back->source = VideoImage::Vid_FileLocator(Atlas::FS_Locator("/tmp/back.png"));
  // The back layer goes in first and the front one after it; the camera read back is expected to
  // have the front layer, kind 2, at the head.
  c->rotoscopeLayers = RotoscopeLayerInsert(RotoscopeLayerInsert(nullptr, back, nullptr), front, nullptr);

  Strm_MemoryStream cama;
  WriteCameraElement(cama, c);
  Strm_MemoryStream body;
  const TopChunk top = TopChunks(cama).at(0);
  body.Write(cama.Data() + top.position + 12, top.size - 4);
  CameraElement* read = NewCamera();
  body.SetPosition(0);
  ReadCameraElement(body, read, std::uint32_t(body.Size()), 4500);
  ASSERT_NE(read->rotoscopeLayers, nullptr);
  EXPECT_EQ(read->rotoscopeLayers->layerKind, 2);
  EXPECT_EQ(read->rotoscopeLayers->opacity, 0.5);
  // The layers must point to the camera that was read, not to the one they were saved from.
  EXPECT_EQ(read->rotoscopeLayers->camera, read);
  ASSERT_NE(read->rotoscopeLayers->Next(), nullptr);
  EXPECT_TRUE(read->rotoscopeLayers->Next()->source == back->source);
  EXPECT_EQ(read->rotoscopeLayers->Next()->Next(), nullptr);

  // An older camera's 'bimg' becomes a shown kind-1 layer with its file.
  Strm_MemoryStream old;
  WriteChunk(old, "rotn", Be32(1));
  {
    // The braces end the FORM's scope before the stream is rewound and read.
    FormScope bimg(old, MakeFourCC("bimg"));
    WriteSequenceLocatorForm(old, MakeFourCC("file"), back->source);
    WriteChunk(old, "mode", Be32(4));
    WriteChunk(old, "show", Be32(1));
    WriteChunk(old, "sync", Be32(0));
    bimg.Complete();
  }
  // A fresh camera, so the list holds nothing but what the old image was turned into.
  CameraElement* legacy = NewCamera();
  old.SetPosition(0);
  ReadCameraElement(old, legacy, std::uint32_t(old.Size()), 4500);
  ASSERT_NE(legacy->rotoscopeLayers, nullptr);
  EXPECT_EQ(legacy->rotoscopeLayers->layerKind, 1);
  // The written 'mode' of 4 and 'show' of 1 are expected in mode and viewShown.
  EXPECT_EQ(legacy->rotoscopeLayers->mode, 4);
  EXPECT_EQ(legacy->rotoscopeLayers->viewShown, 1);
  EXPECT_EQ(legacy->rotoscopeLayers->viewOption, 0);
  EXPECT_TRUE(legacy->rotoscopeLayers->source == back->source);
}

}  // namespace

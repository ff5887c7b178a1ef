// A material file's map record FORM: the record with the channels of its
// folder, and the version a body without 'vers' is read with.
#include "animator/files/map_record_forms.h"

#include <gtest/gtest.h>

#include <vector>

#include "animator/channels/channel.h"
#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/files/image_options_chunks.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/portable_channel_forms.h"
#include "animator/files/preview_image_form.h"
#include "animator/files/tests/cut_reads.h"
#include "animator/scene/map_record.h"
#include "animator/scene/materials_services.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "base/fourcc.h"
#include "base/fw_rect.h"
#include "framework/draw/image_buffer.h"
#include "animator/files/chunk_body.h"

namespace {

using Atlas::MakeFourCC;
using ::testing::_;

// Backs the mocked materials service with real allocation and freeing, so the readers get records
// they can fill. channels_ holds what the tests write from and read_ what the readers append, so
// the two sides are never mixed.
class MapRecordFormsTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    ON_CALL(materials_, MapRecordCreateDefault(_)).WillByDefault([](Element*) {
      // Plain new, matched by the delete in the list free below. A map made on a test's stack must
      // therefore not be passed to MapRecordListFree.
      auto* map = new MapRecord;
      Atlas::ObjectNodeInit(map, kObjectTextureMap, 0);
      return map;
    });
    ON_CALL(materials_, MapRecordListFree(_)).WillByDefault([](Atlas::ObjectNode* first) {
      while (first) {
        // Taken before the delete, because the link is part of the node being freed.
        Atlas::ObjectNode* next = first->next;
        delete static_cast<MapRecord*>(first);
        first = next;
      }
      return nullptr;
    });
    Materials::Install(&materials_);
  }
  void TearDown() override {
    // Both lists go while the service is still installed. Storing the result keeps no pointer to
    // freed channels.
    channels_ = ChannelList_FreeAll(channels_);
    read_ = ChannelList_FreeAll(read_);
    // The service is a member of this fixture, so the global pointer to it has to be cleared
    // before the fixture goes away.
    Materials::Install(nullptr);
    SceneTest::TearDown();
  }
  // The new channel goes to the end of channels_, which owns it; the returned pointer is only for
  // use as a parent or to write from. Reference counts are set again over the whole list after
  // each addition.
  Channel* Add(std::int16_t kind, std::int32_t id, Channel* parent) {
    ChannelDeclaration d;
    d.valueKind = kind;
    d.id = id;
    d.nameIndex = 1;
    d.parent = parent;
    Channel* c = Channel_Create(d);
    channels_ = ChannelList_Append(channels_, c, nullptr);
    Channel_ResetRefCounts(channels_);
    return c;
  }
  std::int32_t Read(const std::vector<std::uint8_t>& bytes, MapRecord*& out) {
    Atlas::Strm_MemoryStream s;
    s.Write(bytes.data(), std::uint32_t(bytes.size()));
    // `bytes` is a complete FORM, so its 12-byte header is skipped and left out of the size. The
    // result is the version the body was read with, and the channels go to read_.
    s.SetPosition(12);
    return ReadMapRecordForm(s, std::uint32_t(bytes.size() - 12), out, &read_);
  }

  // A 'ROTO' of two layers (opacities 0.25 and 0.75) and the channel.
  static void WriteLayerList(Atlas::Strm_Stream& s, const Channel* channel) {
    FormScope form(s, MakeFourCC("ROTO"));
    for (double opacity : {0.25, 0.75}) {
      RotoscopeLayer* layer = RotoscopeLayerCreate(nullptr, 1);
      // ASSERT_NE returns from the function on failure, which is why this helper returns void.
      ASSERT_NE(layer, nullptr);
      layer->opacity = opacity;
      WriteImageLayer(s, *layer, MakeFourCC("roto"));
      // The layer's values are in the stream by now, so the layer itself is no longer needed.
      RotoscopeLayerFree(layer);
    }
    WritePortableChannel(s, channel);
    form.Complete();
  }

  scene_test::NiceMockMaterials materials_;
  Channel* channels_ = nullptr;
  Channel* read_ = nullptr;
};

// Of the five channels only the folder 5000 and its children 5010 and 5020 may be stored. 1000 and
// 6000 stand before and after them to show that the writer picks by folder and does not take the
// whole list.
TEST_F(MapRecordFormsTest, AMapWithItsFolderChannelsReadsBackWithThem) {
  Add(ChannelScalar, 1000, nullptr);
  Channel* folder = Add(ChannelFolder, 5000, nullptr);
  Add(ChannelScalar, 5010, folder);
  Add(ChannelScalar, 5020, folder);
  Add(ChannelScalar, 6000, nullptr);
  MapRecord map;
  Atlas::ObjectNodeInit(&map, kObjectTextureMap, 0);
  map.role = 2;
  map.mapType = 11;
  map.channelFolder = 5000;
  Atlas::Strm_MemoryStream s;
  WriteMapRecordForm(s, MakeFourCC("MAPP"), map, channels_);
  const std::vector<std::uint8_t> bytes(s.Data(), s.Data() + s.GetSize());
  MapRecord* out = nullptr;
  EXPECT_EQ(Read(bytes, out), 4500);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->role, 2);
  EXPECT_EQ(out->mapType, 11);
  std::vector<std::int32_t> ids;
  for (Channel* c = read_; c; c = Channel_Next(c)) ids.push_back(c->id);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{5000, 5010, 5020}));
  // The folder is the first channel read, so read_ is the folder itself. The child must point to
  // this new copy and not to the one in channels_.
  EXPECT_EQ(Channel_FindById(read_, 5020)->parent, read_);
  Materials::Get()->MapRecordListFree(out);
}

TEST_F(MapRecordFormsTest, ABodyWithoutVersIsReadAsVersion4500) {
  MapRecord map;
  Atlas::ObjectNodeInit(&map, kObjectTextureMap, 0);
  map.role = 1;
  Atlas::Strm_MemoryStream s;
  {
    FormScope form(s, MakeFourCC("MAPP"));
    WriteMapRecord(s, MakeFourCC("tmap"), map);
    form.Complete();
  }
  MapRecord* out = nullptr;
  EXPECT_EQ(Read({s.Data(), s.Data() + s.GetSize()}, out), 4500);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->role, 1);
  // The body has no channel forms, so the list passed in stays empty.
  EXPECT_EQ(read_, nullptr);
  Materials::Get()->MapRecordListFree(out);
  // A body that says its version is read with it.
  Atlas::Strm_MemoryStream said;
  {
    FormScope form(said, MakeFourCC("MAPP"));
    // This 'vers' belongs to the outer form. The map record inside still writes its own, so the
    // 4000 returned shows that the outer one is reported.
    ChunkWriteHeader(said, MakeFourCC("vers"), 4);
    Atlas::Strm_Write32(said, 4000);
    WriteMapRecord(said, MakeFourCC("tmap"), map);
    form.Complete();
  }
  EXPECT_EQ(Read({said.Data(), said.Data() + said.GetSize()}, out), 4000);
  Materials::Get()->MapRecordListFree(out);
}

TEST_F(MapRecordFormsTest, AnImageLayerListAppendsItsLayersInOrderWithTheirChannels) {
  Add(ChannelScalar, 7000, nullptr);
  Atlas::Strm_MemoryStream s;
  WriteLayerList(s, channels_);
  const std::vector<std::uint8_t> bytes(s.Data(), s.Data() + s.GetSize());
  Atlas::Strm_MemoryStream in;
  in.Write(bytes.data(), std::uint32_t(bytes.size()));
  in.SetPosition(12);
  // Starts as null, so the first layer appended becomes the head of the list and the order can be
  // read from there.
  RotoscopeLayer* layers = nullptr;
  EXPECT_EQ(ReadImageLayerList(in, std::uint32_t(bytes.size() - 12), &layers, &read_), 4500);
  ASSERT_NE(layers, nullptr);
  ASSERT_NE(layers->Next(), nullptr);
  EXPECT_EQ(layers->opacity, 0.25);
  EXPECT_EQ(layers->Next()->opacity, 0.75);
  ASSERT_NE(read_, nullptr);
  EXPECT_EQ(read_->id, 7000);
  RotoscopeLayerFreeList(layers);
}

// A material file's body as its reader meets it: a map with its folder
// channels, two image layers with a channel of theirs and a 2 x 3 preview.
// Whole, all of it comes back; cut anywhere, each reader takes what is there
// or fails as damage, and none reads past the cut (the sanitizer sees it).
TEST_F(MapRecordFormsTest, AMaterialBodyReadsWholeAndEveryCutReadsOrFailsAsDamage) {
  Channel* folder = Add(ChannelFolder, 5000, nullptr);
  Add(ChannelScalar, 5010, folder);
  // Lies outside the map's folder, so it can reach the file only through the layer list.
  Channel* layerChannel = Add(ChannelScalar, 7000, nullptr);
  MapRecord map;
  Atlas::ObjectNodeInit(&map, kObjectTextureMap, 0);
  map.role = 2;
  map.mapType = 11;
  map.channelFolder = 5000;
  ImageBuffer preview(FWRect(0, 0, 2, 3), 32);
  ASSERT_TRUE(preview.HasPixels());
  // Each pixel gets its own value, 10 * y + x under a full top byte: x 1, y 2 holds 21. A swapped
  // row or column would show in the comparison.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) preview.Row32(y)[x] = 0xff000000u | std::uint32_t(10 * y + x);
  Atlas::Strm_MemoryStream s;
  {
    FormScope form(s, MakeFourCC("MATL"));
    WriteMapRecordForm(s, MakeFourCC("MAPP"), map, channels_);
    WriteLayerList(s, layerChannel);
    WriteImageBlock(s, &preview);
    form.Complete();
  }
  Atlas::Strm_MemoryStream body;
  // Drops the outer 'MATL' header, because the walk below expects a run of chunks.
  body.Write(s.Data() + 12, std::uint32_t(s.GetSize() - 12));

  struct Read {
    MapRecord* map = nullptr;
    RotoscopeLayer* layers = nullptr;
    std::unique_ptr<ImageBuffer> preview;
    std::vector<std::uint32_t> previewChunks;
  } got;
  // Forms are handled in stored order and both readers append to read_, so the map's channels 5000
  // and 5010 come before the layer's 7000. Results go into `got` as each form finishes, so what
  // was read before a failure can still be freed.
  auto read = [&](Atlas::Strm_MemoryStream& in, std::uint32_t size) {
    WalkChunks(in, size, [&](const ProjectChunk& c, Atlas::Strm_Stream& b) {
      if (c.IsForm(MakeFourCC("MAPP"))) {
        ReadMapRecordForm(b, c.size, got.map, &read_);
      } else if (c.IsForm(MakeFourCC("ROTO"))) {
        ReadImageLayerList(b, c.size, &got.layers, &read_);
      } else if (c.IsForm(MakeFourCC("PRVW"))) {
        got.preview = ReadImageBlock(b, c.size);
      }
    });
  };
  // Puts everything back to null so that each read starts from nothing. Without that, a cut too
  // short to reach the map would leave the last one's pointer to be freed again.
  auto forget = [&] {
    if (got.map) Materials::Get()->MapRecordListFree(got.map);
    got.map = nullptr;
    RotoscopeLayerFreeList(got.layers);
    got.layers = nullptr;
    got.preview.reset();
    read_ = ChannelList_FreeAll(read_);
  };

  body.SetPosition(0);
  read(body, body.GetSize());
  ASSERT_NE(got.map, nullptr);
  EXPECT_EQ(got.map->mapType, 11);
  ASSERT_NE(got.layers, nullptr);
  ASSERT_NE(got.layers->Next(), nullptr);
  EXPECT_EQ(got.layers->Next()->opacity, 0.75);
  std::vector<std::int32_t> ids;
  for (Channel* c = read_; c; c = Channel_Next(c)) ids.push_back(c->id);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{5000, 5010, 7000}));
  ASSERT_NE(got.preview, nullptr);
  ASSERT_EQ(got.preview->Width(), 2);
  ASSERT_EQ(got.preview->Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(got.preview->Row32(y)[x], preview.Row32(y)[x]);
  forget();

  // The preview block: 'SIZE' 2, 3, 'DEPT' 32 and the 24 bytes of pixels.
  Atlas::Strm_MemoryStream block;
  WriteImageBlock(block, &preview);
  const std::vector<std::uint8_t> bytes(block.Data(), block.Data() + block.GetSize());
  const std::vector<std::uint8_t> head{'S', 'I', 'Z', 'E', 0, 0, 0, 8, 0, 0, 0, 2, 0, 0, 0, 3,
                                       'D', 'E', 'P', 'T', 0, 0, 0, 4, 0, 0, 0, 32, 'D', 'A', 'T', 'A', 0, 0, 0, 24};
  // 12 bytes of FORM header, 36 up to the pixels and 2 * 3 * 4 = 24 of pixels make 72. The sizes
  // and numbers in `head` are big-endian.
  ASSERT_EQ(bytes.size(), 12 + head.size() + 24);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 12, bytes.begin() + 12 + std::ptrdiff_t(head.size())), head);

  // Uses the same `read` and `forget` as the whole body above, so the cuts exercise the very path
  // that was just shown to work.
  project_test::ReadEveryCut(body, read, forget);
}

}  // namespace

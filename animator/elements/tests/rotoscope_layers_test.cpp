// A camera's rotoscope layers: list order, copy, placement in a view, frame
// lookup, channels under the background folder, and layers added from files.

#include <string>
#include <vector>

#include "animator/elements/rotoscope_layers.h"
#include "animator/elements/tests/camera_test_support.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/media/vid_engines.h"

namespace {

using camera_test::CameraTest;

struct Layers {
  RotoscopeLayer* head = nullptr;
  ~Layers() { RotoscopeLayerFreeList(head); }
  RotoscopeLayer* Add(std::int32_t kind, RotoscopeLayer* after = nullptr) {
    RotoscopeLayer* l = RotoscopeLayerCreate(nullptr, kind);
    head = RotoscopeLayerInsert(head, l, after);
    return l;
  }
  std::vector<RotoscopeLayer*> Order() const {
    std::vector<RotoscopeLayer*> out;
    for (RotoscopeLayer* l = head; l; l = l->Next()) out.push_back(l);
    return out;
  }
};

TEST(RotoscopeLayerList, KindTwoLayersComeFirstEachKindInTheOrderAdded) {
  Layers only1;
  RotoscopeLayer* a = only1.Add(1);
  RotoscopeLayer* b = only1.Add(1);
  RotoscopeLayer* head = only1.Add(2);  // among kind-1 layers: the new head
  EXPECT_EQ(only1.Order(), (std::vector<RotoscopeLayer*>{head, a, b}));
  RotoscopeLayer* second2 = only1.Add(2);
  RotoscopeLayer* after = only1.Add(1, head);
  EXPECT_EQ(only1.Order(), (std::vector<RotoscopeLayer*>{head, after, second2, a, b}));

  Layers only2;
  RotoscopeLayer* c = only2.Add(2);
  RotoscopeLayer* d = only2.Add(1);  // among kind-2 layers: appended
  EXPECT_EQ(only2.Order(), (std::vector<RotoscopeLayer*>{c, d}));
  EXPECT_EQ(RotoscopeLayerInsert(only2.head, nullptr, nullptr), only2.head);
}

TEST(RotoscopeLayerList, ACopyTakesTheSettingsButNotTheHeaderCameraOrScratch) {
  Layers list;
  RotoscopeLayer* from = list.Add(2);
  RotoscopeLayer* to = list.Add(1);
  from->scaleX = -0.5, from->opacity = 0.25, from->scratch = 9, from->sequence.start = 4;
  from->source = VideoImage::Vid_FileLocator(Atlas::FS_Locator("/tmp/plate0001.png"), true);
  from->channelIds[kRotoFolder] = 77;
  auto* camera = reinterpret_cast<Element*>(0x10);
  RotoscopeLayerCopy(from, to, camera, false);
  EXPECT_EQ(to->layerKind, 2);
  EXPECT_EQ(to->scaleX, -0.5);
  EXPECT_EQ(to->opacity, 0.25);
  EXPECT_EQ(to->sequence.start, 4);
  EXPECT_TRUE(to->source == from->source);
  EXPECT_EQ(to->scratch, 0u);
  EXPECT_EQ(to->camera, camera);
  EXPECT_EQ(to->channelIds[kRotoFolder], 0);
  EXPECT_EQ(to->next, nullptr) << "the node header stays";
  RotoscopeLayerCopy(from, to, camera, true);
  EXPECT_EQ(to->channelIds[kRotoFolder], 77);
}

TEST(RotoscopeLayerPlacement, ScalesAreSizesAndOffsetsFractionsOfTheView) {
  RotoscopeLayer layer;
  const FWRect view(0, 0, 640, 480);  // left, top, right, bottom
  FWRect out;
  RotoscopeLayerPlacement(&layer, 0, view, &out);
  EXPECT_EQ(out, view);
  layer.scaleX = -0.5;
  RotoscopeLayerPlacement(&layer, 0, view, &out);
  EXPECT_EQ(out.left, 160);
  EXPECT_EQ(out.right, 480);
  layer.offsetY = 0.25;
  RotoscopeLayerPlacement(&layer, 0, view, &out);
  EXPECT_EQ(out.top, 120);
  EXPECT_EQ(out.bottom, 600);

  EXPECT_EQ(RotoscopeLayerFrameAt(nullptr, 5), 1);
  layer.sequence.total = 10;
  layer.sequence.start = 3;
  EXPECT_EQ(RotoscopeLayerFrameAt(&layer, 0), Atlas::SequenceStep(&layer.sequence, 0));
}

class RotoscopeCameraTest : public CameraTest {
 protected:
  std::string WritePng(const char* name) { return camera_test::WriteGreyPng(folder_, name); }
  static std::vector<std::int32_t> Under(Element* camera, std::int32_t folderId) {
    std::vector<std::int32_t> ids;
    Channel* folder = ChannelById(camera, folderId);
    for (Channel* c = Element_GetChannels(camera); c; c = Channel_Next(c))
      if (folder && c->parent == folder) ids.push_back(c->id);
    return ids;
  }
};

TEST_F(RotoscopeCameraTest, ALayerAddedFromAFileGetsItsFrameAndItsChannels) {
  VideoImage::Vid_RegisterEngines();
  CameraElement* camera = NewCamera();
  const std::string path = WritePng("plate.png");
  RotoscopeLayer* layer =
      CameraAddRotoscopeLayer(camera, 2, VideoImage::Vid_FileLocator(Atlas::FS_Locator(path.c_str())));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(camera->rotoscopeLayers, layer);
  EXPECT_EQ(layer->imageRect, FWRect(0, 0, 32, 16));
  EXPECT_EQ(layer->sourceRect, layer->imageRect);
  EXPECT_EQ(layer->mode, 0);
  for (std::int32_t id : layer->channelIds) EXPECT_NE(id, 0);
  const std::int32_t folder = layer->channelIds[kRotoFolder];
  EXPECT_EQ(Under(camera, folder).size(), 6u);
  ASSERT_NE(ChannelById(camera, 3030), nullptr);
  EXPECT_EQ(ChannelById(camera, folder)->parent, ChannelById(camera, 3030));

  // The placement follows the channels once the layer has them.
  const double half = 0.5;
  Channel_StoreValue(ChannelById(camera, layer->channelIds[kRotoScaleX]), KeyAll, ValueTypeDouble, &half);
  FWRect out;
  RotoscopeLayerPlacement(layer, 0, FWRect(0, 0, 640, 480), &out);
  EXPECT_EQ(out.left, 160);

  // The last layer's channels take the background folder with them when
  // nothing else is left under it.
  const bool othersUnder3030 = Under(camera, 3030).size() > 1;
  RotoscopeLayerRemoveChannels(layer, false);
  EXPECT_EQ(ChannelById(camera, folder), nullptr);
  EXPECT_EQ(layer->channelIds[kRotoFolder], 0);
  EXPECT_EQ(ChannelById(camera, 3030) != nullptr, othersUnder3030);
  if (Channel* background = ChannelById(camera, 3030)) {
    for (std::int32_t id : Under(camera, 3030)) Channel_DeleteGroup(camera, id);
    Channel_ResetRefCounts(Element_GetChannels(camera));
    ASSERT_TRUE(RotoscopeLayerCreateChannels(layer, false));
    RotoscopeLayerRemoveChannels(layer, false);
    EXPECT_EQ(ChannelById(camera, 3030), nullptr);
    (void)background;
  }
}

// A copied camera gets layers of its own: freeing both frees each once.
TEST_F(RotoscopeCameraTest, ACopiedCameraKeepsItsOwnLayers) {
  CameraElement* source = NewCamera();
  RotoscopeLayer* layer = RotoscopeLayerCreate(source, 2);
  layer->opacity = 0.25;
  layer->channelIds[kRotoFolder] = 3040;
  source->rotoscopeLayers = layer;
  CameraElement* copy = NewCamera();
  copy->rotoscopeLayers = RotoscopeLayerCreate(copy, 1);  // replaced by the copy
  Element_Copy(source, copy);
  ASSERT_NE(copy->rotoscopeLayers, nullptr);
  EXPECT_NE(copy->rotoscopeLayers, layer);
  EXPECT_EQ(copy->rotoscopeLayers->camera, copy);
  EXPECT_EQ(copy->rotoscopeLayers->layerKind, 2);
  EXPECT_EQ(copy->rotoscopeLayers->opacity, 0.25);
  EXPECT_EQ(copy->rotoscopeLayers->channelIds[kRotoFolder], 3040);
  EXPECT_EQ(copy->rotoscopeLayers->Next(), nullptr);
}

TEST_F(RotoscopeCameraTest, AnEmptySourceGivesAFolderWithoutAName) {
  CameraElement* camera = NewCamera();
  RotoscopeLayer* layer = RotoscopeLayerCreate(camera, 1);
  camera->rotoscopeLayers = RotoscopeLayerInsert(camera->rotoscopeLayers, layer, nullptr);
  FWStr<63> text("not empty");
  RotoscopeLayerDescription(layer, text);
  EXPECT_EQ(text.Length(), 0u);
  ASSERT_TRUE(RotoscopeLayerCreateChannels(layer, false));
  EXPECT_NE(layer->channelIds[kRotoBlur], 0);

  Channel* folder = ChannelById(camera, layer->channelIds[kRotoFolder]);
  ASSERT_NE(folder, nullptr);
  FWStr<63> name("unset");
  ChannelNameTable().Get(folder->nameIndex, name);
  EXPECT_EQ(name.Length(), 0u);
}

}  // namespace

// A camera's rotoscope layers: list order, copy, placement in a view, frame
// lookup, channels under the background folder, and layers added from files.

#include <algorithm>
#include <string>
#include <vector>

#include "animator/elements/rotoscope_layers.h"

#include "animator/elements/camera_settings_paste.h"
#include "animator/files/channel_chunks.h"
#include "base/files/chunk_io.h"
#include "animator/files/image_options_chunks.h"
#include "animator/shell/selection_paste_services.h"
#include "framework/program_clipboard.h"
#include "animator/channels/tests/failing_channel_scene.h"
#include "animator/elements/tests/camera_test_support.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/media/vid_engines.h"
#include "animator/channels/curves/timing.h"
#include "animator/elements/camera_conversions.h"
#include "animator/files/camera_chunks.h"
#include "animator/files/map_record_rules.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/scene/map_record.h"
#include "animator/scene/undo_ring.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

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
  // A layer blown up past the rectangle's range covers the view; its edges
  // stay on their sides rather than wrapping round.
  layer.offsetY = 0;
  for (double scale : {200.0, 1e300}) {
    layer.scaleX = scale;
    RotoscopeLayerPlacement(&layer, 0, view, &out);
    EXPECT_EQ(out.left, -32768) << scale;
    EXPECT_EQ(out.right, 32767) << scale;
  }
  layer.scaleX = 1;

  EXPECT_EQ(RotoscopeLayerFrameAt(nullptr, 5), 1);
  layer.sequence.total = 10;
  layer.sequence.start = 3;
  EXPECT_EQ(RotoscopeLayerFrameAt(&layer, 0), Atlas::SequenceStep(&layer.sequence, 0));
}

class RotoscopeCameraTest : public CameraTest {
 protected:
  // The camera through its FORM written without 'rotn', as an older file
  // has it, read into a new camera; null when 'rotn' was not there to drop.
  CameraElement* ReadAsOlderFile(CameraElement* camera) {
    Atlas::Strm_MemoryStream cama;
    WriteCameraElement(cama, camera);
    Atlas::Strm_MemoryStream body;
    body.Write(cama.Data() + 12, cama.Size() - 12);
    Atlas::Strm_MemoryStream old;
    for (std::size_t pos = 0; pos < body.Size();) {
      const std::uint8_t* at = body.Data() + pos;
      const std::uint32_t size =
          std::uint32_t(at[4]) << 24 | std::uint32_t(at[5]) << 16 | std::uint32_t(at[6]) << 8 | at[7];
      const std::uint32_t whole = 8 + size;
      if (std::string(reinterpret_cast<const char*>(at), 4) != "rotn") old.Write(at, whole);
      pos += whole;
    }
    if (old.Size() == body.Size()) return nullptr;
    CameraElement* read = NewCamera();
    old.SetPosition(0);
    ReadCameraElement(old, read, std::uint32_t(old.Size()), 4500);
    return read;
  }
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

// A folder (or a channel in it) that cannot be made answers false, and
// whatever was made on the way is gone: the camera's channels are as they
// were and the layer names none.
TEST_F(RotoscopeCameraTest, ChannelsThatCannotBeMadeAnswerFalseAndLeaveNothingBehind) {
  struct Case {
    const char* what;
    int failAt;  // the n-th channel linked in: the folder first, then six values
  };
  for (const Case& c : {Case{"the folder", 1}, Case{"the first value", 2}, Case{"the last value", 7}}) {
    SCOPED_TRACE(c.what);
    CameraElement* camera = NewCamera();
    auto channels = [camera] {
      std::vector<std::pair<std::int32_t, std::int32_t>> out;
      for (Channel* ch = Element_GetChannels(camera); ch; ch = Channel_Next(ch))
        out.emplace_back(ch->id, ch->parent ? ch->parent->id : 0);
      return out;
    };
    const auto before = channels();
    RotoscopeLayer* layer = RotoscopeLayerCreate(camera, 2);
    camera->rotoscopeLayers = RotoscopeLayerInsert(camera->rotoscopeLayers, layer, nullptr);

    ChannelScene& real = Channel_Scene();
    channel_test::FailingChannelScene failing(real, c.failAt);
    ChannelScene_Install(&failing);
    const bool made = RotoscopeLayerCreateChannels(layer, false);
    ChannelScene_Install(&real);

    EXPECT_FALSE(made);
    for (std::int32_t id : layer->channelIds) EXPECT_EQ(id, 0);
    EXPECT_EQ(channels(), before);
    // Nothing is left half open: the next layer gets its channels.
    EXPECT_TRUE(RotoscopeLayerCreateChannels(layer, false));
    EXPECT_EQ(Under(camera, layer->channelIds[kRotoFolder]).size(), 6u);
  }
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

double ValueAtStart(Element* camera, std::int32_t id) {
  double v = -1;
  ChannelTiming at;
  ChannelTiming_Init(&at, 2, TimingNoStoreBit, 0, 0.0, 0);
  if (Channel* c = Channel_FindById(Element_GetChannels(camera), id)) Channel_Evaluate(c, &at, ValueTypeDouble, &v);
  return v;
}

// A camera layer with its channels, in its camera's list.
RotoscopeLayer* AddLayer(CameraElement* camera, std::int32_t kind) {
  RotoscopeLayer* layer = RotoscopeLayerCreate(camera, kind);
  camera->rotoscopeLayers = RotoscopeLayerInsert(camera->rotoscopeLayers, layer, nullptr);
  EXPECT_TRUE(RotoscopeLayerCreateChannels(layer, false));
  return layer;
}

// Made at the end of 3030's run, the layers' folders are moved in list order
// right behind 3030, each with its own channels.
TEST_F(RotoscopeCameraTest, ReorderingPutsTheLayerFoldersFirstUnderTheBackgroundInListOrder) {
  CameraElement* camera = NewCamera();
  RotoscopeLayer* back = AddLayer(camera, 1);
  RotoscopeLayer* front = AddLayer(camera, 2);  // the head: kind 2 first
  ASSERT_EQ(camera->rotoscopeLayers, front);
  Channel* background = ChannelById(camera, 3030);
  ASSERT_NE(background, nullptr);
  const std::vector<std::int32_t> othersBefore = [&] {
    std::vector<std::int32_t> ids = Under(camera, 3030);
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [&](std::int32_t id) {
                               return id == back->channelIds[kRotoFolder] || id == front->channelIds[kRotoFolder];
                             }),
              ids.end());
    return ids;
  }();
  ASSERT_FALSE(othersBefore.empty());  // the camera's own background channels

  RotoscopeLayersReorderChannels(camera->rotoscopeLayers);
  std::vector<std::int32_t> order;
  for (Channel* c = Channel_Next(background); c && Channel_HasAncestor(c, background); c = Channel_Next(c))
    order.push_back(c->id);
  std::vector<std::int32_t> expected;
  for (RotoscopeLayer* l : {front, back})
    for (std::int32_t id : l->channelIds) expected.push_back(id);
  ASSERT_GE(order.size(), expected.size());
  EXPECT_EQ(std::vector<std::int32_t>(order.begin(), order.begin() + std::ptrdiff_t(expected.size())), expected);
  for (RotoscopeLayer* l : {front, back}) {
    EXPECT_EQ(ChannelById(camera, l->channelIds[kRotoFolder])->parent, background);
    EXPECT_EQ(Under(camera, l->channelIds[kRotoFolder]).size(), 6u);
  }
  std::vector<std::int32_t> othersAfter(order.begin() + std::ptrdiff_t(expected.size()), order.end());
  std::vector<std::int32_t> topOthers;
  for (std::int32_t id : othersAfter)
    if (ChannelById(camera, id)->parent == background) topOthers.push_back(id);
  EXPECT_EQ(topOthers, othersBefore);

  // A folder named twice (a damaged file) moves once, and the list stays whole.
  back->channelIds[kRotoFolder] = front->channelIds[kRotoFolder];
  const std::size_t length = [&] {
    std::size_t n = 0;
    for (Channel* c = Element_GetChannels(camera); c; c = Channel_Next(c)) ++n;
    return n;
  }();
  RotoscopeLayersReorderChannels(camera->rotoscopeLayers);
  std::size_t n = 0;
  for (Channel* c = Element_GetChannels(camera); c; c = Channel_Next(c)) ++n;
  EXPECT_EQ(n, length);
  EXPECT_EQ(Channel_Next(background)->id, front->channelIds[kRotoFolder]);
}

// Pasted layers are copies with channels of their own that take the
// source's curves; the kind is forced when asked, and each is a creation of
// the open step.
TEST_F(RotoscopeCameraTest, PastedLayersGetTheirOwnChannelsWithTheSourcesCurves) {
  CameraElement* source = NewCamera();
  RotoscopeLayer* from = AddLayer(source, 2);
  from->opacity = 0.75;
  const double offset = 0.25;
  Channel_StoreValue(ChannelById(source, from->channelIds[kRotoOffsetX]), KeyAll, ValueTypeDouble, &offset);

  CameraElement* target = NewCamera();
  RotoscopeLayer* existing = AddLayer(target, 2);
  Undo_BeginStep();
  CameraPasteRotoscopeLayers(target, from, nullptr, 1);
  Undo_EndStep();
  ASSERT_EQ(target->rotoscopeLayers, existing);
  RotoscopeLayer* pasted = existing->Next();
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->Next(), nullptr);
  EXPECT_EQ(pasted->camera, target);
  EXPECT_EQ(pasted->layerKind, 1);
  EXPECT_EQ(pasted->opacity, 0.75);
  for (int slot = 0; slot < kRotoChannelCount; ++slot) {
    ASSERT_NE(pasted->channelIds[std::size_t(slot)], 0) << slot;
    EXPECT_NE(ChannelById(target, pasted->channelIds[std::size_t(slot)]), nullptr) << slot;
  }
  EXPECT_EQ(ValueAtStart(target, pasted->channelIds[kRotoOffsetX]), 0.25);
  // The pasted folder comes behind the existing layer's, both first under 3030.
  Channel* background = ChannelById(target, 3030);
  EXPECT_EQ(Channel_Next(background)->id, existing->channelIds[kRotoFolder]);
  EXPECT_EQ(Channel_Next(Channel_RunEnd(ChannelById(target, existing->channelIds[kRotoFolder])))->id,
            pasted->channelIds[kRotoFolder]);
  // The source is untouched.
  EXPECT_EQ(source->rotoscopeLayers, from);
  EXPECT_EQ(from->Next(), nullptr);
  EXPECT_EQ(ValueAtStart(source, from->channelIds[kRotoOffsetX]), 0.25);
}

// Undoing a paste takes every pasted layer out again with its channels: the
// camera's layers and channels are as they were, in their order.
TEST_F(RotoscopeCameraTest, UndoingAPasteLeavesTheCameraAsItWas) {
  CameraElement* source = NewCamera();
  AddLayer(source, 1);
  AddLayer(source, 2);
  CameraElement* target = NewCamera();
  RotoscopeLayer* existing = AddLayer(target, 1);
  existing->opacity = 0.5;
  RotoscopeLayersReorderChannels(existing);  // as a layer added from a file is
  // Each channel as id and parent id, in list order.
  auto channels = [](Element* e) {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) out.emplace_back(c->id, c->parent ? c->parent->id : 0);
    return out;
  };
  const auto before = channels(target);

  Undo_BeginStep();
  CameraPasteRotoscopeLayers(target, source->rotoscopeLayers, nullptr, 0);
  Undo_EndStep();
  // The pasted kind-2 layer went in front of the existing one: positions of
  // both kinds are undone.
  ASSERT_EQ(Atlas::ObjectNodeCount(target->rotoscopeLayers), 3);
  ASSERT_NE(target->rotoscopeLayers, existing);
  ASSERT_NE(channels(target), before);

  Undo_PerformStep();
  EXPECT_EQ(target->rotoscopeLayers, existing);
  EXPECT_EQ(existing->Next(), nullptr);
  EXPECT_EQ(existing->opacity, 0.5);
  EXPECT_EQ(channels(target), before);
  EXPECT_EQ(Atlas::ObjectNodeCount(source->rotoscopeLayers), 2) << "the source is left alone";

  // Pasted again after the undo, and undone again: the same round trip.
  Undo_BeginStep();
  CameraPasteRotoscopeLayers(target, source->rotoscopeLayers, nullptr, 0);
  Undo_EndStep();
  ASSERT_EQ(Atlas::ObjectNodeCount(target->rotoscopeLayers), 3);
  Undo_PerformStep();
  EXPECT_EQ(target->rotoscopeLayers, existing);
  EXPECT_EQ(existing->Next(), nullptr);
  EXPECT_EQ(channels(target), before);

  // A camera whose layers are gone by then is left alone too.
  EXPECT_FALSE(CameraRemoveRotoscopeLayerAt(target, 2));
  EXPECT_FALSE(CameraRemoveRotoscopeLayerAt(source, 0));
  std::int32_t position = -1;
  EXPECT_EQ(CameraFindRotoscopeLayer(existing, &position), target);
  EXPECT_EQ(position, 1);
}

// Files older than the current layer layout turn layers of kinds 1 and 2
// into background maps (21, 22) and keep no layers; 3030 comes back.
// The Edit menu's reader of camera settings ('TWRS'): the clipboard's
// layers, written as a copy writes them, go to each camera it is applied
// to with channels of that camera, one undo step; a cut payload reads as
// nothing and pastes nothing.
TEST_F(RotoscopeCameraTest, PastedCameraSettingsGiveEachCameraTheLayersWithItsOwnChannels) {
  CameraElement* source = NewCamera();
  RotoscopeLayer* layer = AddLayer(source, 2);
  layer->opacity = 0.75;
  Atlas::Strm_MemoryStream s;
  {
    FormScope form(s, Atlas::MakeFourCC("ROTO"));
    ChunkWriteHeader(s, Atlas::MakeFourCC("vers"), 4);
    Atlas::Strm_Write32(s, 4500);
    WriteImageLayer(s, *layer, Atlas::MakeFourCC("roto"));
    WriteChannelRun(s, ChannelById(source, layer->channelIds[kRotoFolder]));
    form.Complete();
  }
  const std::vector<std::uint8_t> bytes(s.Data(), s.Data() + s.Size());
  const auto snapshot = [&](std::size_t size) {
    PutClipboardData(Atlas::MakeFourCC("TWRS"), bytes.data(), std::uint32_t(size));
    return ClipboardData(Atlas::MakeFourCC("TWRS"));
  };
  SelectionPasteServices& reader = CameraSettingsClipboardPaste();
  CameraElement* first = NewCamera();
  CameraElement* second = NewCamera();

  ASSERT_TRUE(reader.SelectionPaste_Read(snapshot(bytes.size())));
  Undo_BeginStep();
  reader.SelectionPaste_Apply(first, 0);
  reader.SelectionPaste_Apply(second, 0);
  Undo_EndStep();
  reader.SelectionPaste_Done();
  for (CameraElement* camera : {first, second}) {
    RotoscopeLayer* pasted = camera->rotoscopeLayers;
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->Next(), nullptr);
    EXPECT_EQ(pasted->opacity, 0.75);
    EXPECT_EQ(pasted->camera, camera);
    EXPECT_NE(ChannelById(camera, pasted->channelIds[kRotoFolder]), nullptr);
  }
  Undo_PerformStep();
  EXPECT_EQ(first->rotoscopeLayers, nullptr);
  EXPECT_EQ(second->rotoscopeLayers, nullptr);

  EXPECT_FALSE(reader.SelectionPaste_Read(snapshot(bytes.size() - 1)));
  reader.SelectionPaste_Apply(first, 0);
  reader.SelectionPaste_Done();
  EXPECT_EQ(first->rotoscopeLayers, nullptr);
  ClearClipboard();
}

// Every chunk header of a payload, FORMs entered: the offsets of their size
// fields.
void SizeFields(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to,
                std::vector<std::size_t>* out) {
  for (std::size_t pos = from; pos + 8 <= to;) {
    const std::uint8_t* at = bytes.data() + pos;
    const std::size_t size = std::size_t(at[4]) << 24 | std::size_t(at[5]) << 16 | std::size_t(at[6]) << 8 | at[7];
    out->push_back(pos + 4);
    if (std::string(reinterpret_cast<const char*>(at), 4) == "FORM") SizeFields(bytes, pos + 12, std::min(to, pos + 8 + size), out);
    pos += 8 + size + (size & 1);
  }
}

// A hostile 'TWRS' payload: cut at every byte, or with any chunk's size
// lying. Whatever reads is pasted onto two cameras in one step: each pasted
// layer names only channels its camera has, and Undo gives both cameras
// back as they were.
TEST_F(RotoscopeCameraTest, ACutOrLyingCameraSettingsPayloadPastesWholeLayersOrNothing) {
  CameraElement* source = NewCamera();
  AddLayer(source, 2)->opacity = 0.75;
  AddLayer(source, 1);
  Atlas::Strm_MemoryStream s;
  {
    FormScope form(s, Atlas::MakeFourCC("ROTO"));
    ChunkWriteHeader(s, Atlas::MakeFourCC("vers"), 4);
    Atlas::Strm_Write32(s, 4500);
    for (RotoscopeLayer* l = source->rotoscopeLayers; l; l = l->Next()) {
      WriteImageLayer(s, *l, Atlas::MakeFourCC("roto"));
      WriteChannelRun(s, ChannelById(source, l->channelIds[kRotoFolder]));
    }
    form.Complete();
  }
  const std::vector<std::uint8_t> bytes(s.Data(), s.Data() + s.Size());
  std::vector<std::size_t> sizes;
  SizeFields(bytes, 0, bytes.size(), &sizes);
  ASSERT_GT(sizes.size(), 4u);

  CameraElement* first = NewCamera();
  CameraElement* second = NewCamera();
  RotoscopeLayersReorderChannels(AddLayer(second, 1));  // as a layer added from a file is
  auto channelIds = [](Element* e) {
    std::vector<std::int32_t> ids;
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) ids.push_back(c->id);
    return ids;
  };
  const auto firstBefore = channelIds(first);
  const auto secondBefore = channelIds(second);
  RotoscopeLayer* const secondLayer = second->rotoscopeLayers;
  SelectionPasteServices& reader = CameraSettingsClipboardPaste();
  int pasted = 0;
  auto paste = [&](const std::vector<std::uint8_t>& data) {
    PutClipboardData(Atlas::MakeFourCC("TWRS"), data.data(), std::uint32_t(data.size()));
    const bool read = reader.SelectionPaste_Read(ClipboardData(Atlas::MakeFourCC("TWRS")));
    Undo_BeginStep();
    reader.SelectionPaste_Apply(first, 0);
    reader.SelectionPaste_Apply(second, 0);
    Undo_EndStep();
    reader.SelectionPaste_Done();
    if (!read) {
      EXPECT_EQ(first->rotoscopeLayers, nullptr);
      EXPECT_EQ(Atlas::ObjectNodeCount(second->rotoscopeLayers), 1);
      return;
    }
    ++pasted;
    for (CameraElement* camera : {first, second})
      for (RotoscopeLayer* l = camera->rotoscopeLayers; l; l = l->Next()) {
        EXPECT_EQ(l->camera, camera);
        for (int slot = 0; slot < kRotoChannelCount; ++slot)
          if (const std::int32_t id = l->channelIds[std::size_t(slot)]) {
            EXPECT_NE(ChannelById(camera, id), nullptr) << slot;
          }
      }
    Undo_PerformStep();
    EXPECT_EQ(first->rotoscopeLayers, nullptr);
    EXPECT_EQ(second->rotoscopeLayers, secondLayer);
    EXPECT_EQ(secondLayer->Next(), nullptr);
    EXPECT_EQ(channelIds(first), firstBefore);
    EXPECT_EQ(channelIds(second), secondBefore);
  };
  paste(bytes);
  ASSERT_EQ(pasted, 1);
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    paste(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));
  }
  EXPECT_EQ(pasted, 1) << "no cut payload reads";
  for (std::size_t at : sizes) {
    const std::uint32_t real = std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
                               std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    for (std::uint32_t lie : {0u, 1u, 3u, real - 4, real - 1, real + 1, real + 4, 0x7FFFFFFFu, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(testing::Message() << at << " " << lie);
      std::vector<std::uint8_t> lying = bytes;
      for (int i = 0; i < 4; ++i) lying[at + std::size_t(i)] = std::uint8_t(lie >> (24 - 8 * i));
      paste(lying);
    }
  }
  ClearClipboard();
}

TEST_F(RotoscopeCameraTest, AnOlderFilesLayersBecomeBackgroundMaps) {
  FreeMapsWithTheirElements();
  CameraElement* camera = NewCamera();
  RotoscopeLayer* front = RotoscopeLayerCreate(camera, 2);
  front->source = VideoImage::Vid_FileLocator(Atlas::FS_Locator("/tmp/front.png"));
  front->mode = 3;
  front->imageRect = FWRect(0, 0, 64, 32);
  front->sourceRect = FWRect(2, 4, 30, 60);
  RotoscopeLayer* back = RotoscopeLayerCreate(camera, 1);
  back->source = VideoImage::Vid_FileLocator(Atlas::FS_Locator("/tmp/back.png"));
  RotoscopeLayer* odd = RotoscopeLayerCreate(camera, 7);
  camera->rotoscopeLayers = RotoscopeLayerInsert(
      RotoscopeLayerInsert(RotoscopeLayerInsert(nullptr, back, nullptr), front, nullptr), odd, nullptr);

  CameraElement* read = ReadAsOlderFile(camera);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->rotoscopeLayers, nullptr);
  std::vector<MapRecord*> maps;
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(read); n; n = Atlas::ObjectNodeNext(n))
    maps.push_back(static_cast<MapRecord*>(n));
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0]->mapType, 22);
  EXPECT_EQ(maps[0]->channelUse, 1);  // a layer with a mode
  EXPECT_EQ(maps[0]->role, 2);
  EXPECT_EQ(maps[0]->projection, 1);
  EXPECT_EQ(maps[0]->owner, read);
  EXPECT_TRUE(maps[0]->imageFile == front->source);
  EXPECT_EQ(maps[0]->imageRect, front->imageRect);
  EXPECT_EQ(maps[0]->cropRect, front->sourceRect);
  EXPECT_EQ(maps[1]->mapType, 21);
  EXPECT_EQ(maps[1]->channelUse, 3);
  EXPECT_TRUE(maps[1]->imageFile == back->source);
  for (std::int32_t id : {3030, 3050, 3070}) EXPECT_NE(ChannelById(read, id), nullptr) << id;
}

// The background maps go into the camera's maps by their sort key: before
// a texture map (key 399), type 22 (280) before type 21 (281).
TEST_F(RotoscopeCameraTest, ConvertedLayersTakeTheirPlaceInTheMapOrder) {
  FreeMapsWithTheirElements();
  CameraElement* camera = NewCamera();
  MapRecord* texture = MapRecordCreate(camera, 1, 1, 5, 3, nullptr);
  Element_SetTextureMaps(camera, texture);
  RotoscopeLayer* back = RotoscopeLayerCreate(camera, 1);
  back->imageRect = FWRect(0, 0, 64, 32);
  back->sourceRect = FWRect(2, 4, 30, 20);
  RotoscopeLayer* front = RotoscopeLayerCreate(camera, 2);
  camera->rotoscopeLayers = RotoscopeLayerInsert(RotoscopeLayerInsert(nullptr, back, nullptr), front, nullptr);
  CameraConvertRotoscopeLayersToMaps(camera);
  std::vector<std::int32_t> types, keys;
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(camera); n; n = Atlas::ObjectNodeNext(n)) {
    types.push_back(static_cast<MapRecord*>(n)->mapType);
    keys.push_back(MapSortKey(*static_cast<MapRecord*>(n)));
  }
  EXPECT_EQ(types, (std::vector<std::int32_t>{22, 21, 5}));
  EXPECT_EQ(keys, (std::vector<std::int32_t>{280, 281, 399}));
  const auto* fromBack = static_cast<MapRecord*>(Atlas::ObjectNodeAt(Element_GetTextureMaps(camera), 2));
  EXPECT_EQ(fromBack->imageRect, FWRect(0, 0, 64, 32));
  EXPECT_EQ(fromBack->cropRect, FWRect(2, 4, 30, 20));
  EXPECT_EQ(camera->rotoscopeLayers, nullptr);
}

// A damaged older file's layer may name one of the camera's own channels
// as its folder: turning the layer into a map takes only a folder under the
// background folder, which is declared again in any case.
TEST_F(RotoscopeCameraTest, ALayerNamingAChannelNotItsOwnLeavesItAlone) {
  FreeMapsWithTheirElements();
  CameraElement* camera = NewCamera();
  Channel* own = ChannelById(camera, 2050);
  ASSERT_NE(own, nullptr);
  RotoscopeLayer* layer = RotoscopeLayerCreate(camera, 1);
  layer->source = VideoImage::Vid_FileLocator(Atlas::FS_Locator("/tmp/back.png"));
  layer->channelIds[kRotoFolder] = 2050;
  camera->rotoscopeLayers = RotoscopeLayerInsert(nullptr, layer, nullptr);
  CameraElement* read = ReadAsOlderFile(camera);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->rotoscopeLayers, nullptr);
  EXPECT_NE(ChannelById(read, 2050), nullptr) << "the camera's own channel";
  // Through the removal a layer's undo uses.
  RotoscopeLayer* again = RotoscopeLayerCreate(camera, 1);
  again->channelIds[kRotoFolder] = 2050;
  RotoscopeLayerRemoveChannels(again, false);
  EXPECT_EQ(ChannelById(camera, 2050), own);
  EXPECT_EQ(again->channelIds[kRotoFolder], 0);
  RotoscopeLayerFree(again);
}

// A camera FORM with layers cut or damaged at every byte reads or fails as a
// read error, and the layers read are whole (the sanitizers watch).
TEST_F(RotoscopeCameraTest, EveryCutAndDamagedByteOfACamerasLayersFailsAsAReadError) {
  FreeMapsWithTheirElements();
  CameraElement* camera = NewCamera();
  RotoscopeLayer* front = RotoscopeLayerCreate(camera, 2);
  front->source = VideoImage::Vid_FileLocator(Atlas::FS_Locator("/tmp/front.png"));
  RotoscopeLayer* back = RotoscopeLayerCreate(camera, 1);
  camera->rotoscopeLayers = RotoscopeLayerInsert(RotoscopeLayerInsert(nullptr, back, nullptr), front, nullptr);
  Atlas::Strm_MemoryStream cama;
  WriteCameraElement(cama, camera);
  const std::vector<std::uint8_t> bytes(cama.Data() + 12, cama.Data() + cama.Size());
  auto read = [&](const std::vector<std::uint8_t>& data) {
    CameraElement* into = Camera_Record(Element_Create(kKindCamera));  // outside the scene, freed here
    Atlas::Strm_MemoryStream s;
    s.SetContents(data.data(), std::uint32_t(data.size()));
    bool ok = true;
    try {
      ReadCameraElement(s, into, std::uint32_t(data.size()), 4500);
    } catch (const Atlas::FS_Exception&) {
      ok = false;
    }
    for (RotoscopeLayer* l = into->rotoscopeLayers; l; l = l->Next()) EXPECT_EQ(l->camera, into);
    FWRect out;
    for (RotoscopeLayer* l = into->rotoscopeLayers; l; l = l->Next()) RotoscopeLayerPlacement(l, 0, FWRect(0, 0, 640, 480), &out);
    Element_Delete(into);
    return ok;
  };
  ASSERT_TRUE(read(bytes));
  int failed = 0;
  for (std::size_t cut = 0; cut < bytes.size(); cut += 3)
    failed += !read(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));
  EXPECT_GT(failed, 0);
  // Damage inside the layers' FORMs: the camera's own chunks have tests of
  // their own.
  std::vector<std::pair<std::size_t, std::size_t>> layers;
  for (std::size_t pos = 0; pos + 12 <= bytes.size();) {
    const std::uint8_t* at = bytes.data() + pos;
    const std::size_t size = std::size_t(at[4]) << 24 | std::size_t(at[5]) << 16 | std::size_t(at[6]) << 8 | at[7];
    if (std::string(reinterpret_cast<const char*>(at + 8), 4) == "roto") layers.emplace_back(pos, pos + 8 + size);
    pos += 8 + size;
  }
  ASSERT_EQ(layers.size(), 2u);
  for (std::uint8_t damage : {std::uint8_t(0xFF), std::uint8_t(0x00)})
    for (const auto& [from, to] : layers)
      for (std::size_t at = from; at < to; ++at) {
        std::vector<std::uint8_t> damaged = bytes;
        damaged[at] = damage;
        read(damaged);
      }
}

}  // namespace

/*
 * Gives a camera's rotoscope layers their channels and their place in the view, and adds, pastes,
 * finds, removes or converts the layers in the camera's list. A layer's fields hold its plain
 * values; once it has channels, their values at a given time take over. Each layer's channels sit
 * in a folder of its own under the camera's background folder, and after an add or a paste the
 * folders are put in the order of the layer list. A layer whose channels could not be made stays
 * in the list with its ids at zero and works from its fields.
 */
#include "animator/elements/rotoscope_layers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_prefs.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/custom_channels.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/camera_settings.h"
#include "animator/scene/layout_services.h"
#include "animator/files/map_record_rules.h"
#include "animator/materials/maps/map_record_files.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/media/vid_file_info.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_services.h"
#include "base/fourcc.h"
#include "base/string_lists.h"

using VideoImage::Vid_FileLocator;

namespace {

constexpr std::int32_t kBackgroundFolder = 3030;
constexpr std::int16_t kChannelNames = 26000;
constexpr Atlas::FourCC kMovieType = Atlas::MakeFourCC("MooV");
constexpr Atlas::FourCC kPictType = Atlas::MakeFourCC("PICT");

// The value channels: the field index, its name entry, its custom type.
struct ValueChannel {
  int slot;
  int nameItem;
  std::int32_t type;
};
// The order here is the order in which the channels are made inside the folder. The same table
// pairs up the channels when curves are copied.
constexpr ValueChannel kValues[] = {{kRotoOffsetX, 17, CustomReal},          {kRotoOffsetY, 18, CustomReal},
                                    {kRotoScaleX, 32, CustomReal},           {kRotoScaleY, 33, CustomReal},
                                    {kRotoOpacity, 166, CustomUnsignedReal}, {kRotoBlur, 167, CustomUnsignedReal}};

// The default covers blur, so a slot that has no value, such as the folder's, must not be passed.
double FieldOf(const RotoscopeLayer& l, int slot) {
  switch (slot) {
    case kRotoOffsetX: return l.offsetX;
    case kRotoOffsetY: return l.offsetY;
    case kRotoScaleX: return l.scaleX;
    case kRotoScaleY: return l.scaleY;
    case kRotoOpacity: return l.opacity;
    default: return l.blur;
  }
}

std::string CText(const FWString& s) { return std::string(s.Data(), s.Length()); }

// The field's value is put in first and stands when the layer has no channel for the slot. With an
// id set, the layer's camera must be set too.
double ValueAt(const RotoscopeLayer* l, int slot, double time) {
  double v = FieldOf(*l, slot);
  if (const std::int32_t id = l->channelIds[std::size_t(slot)]) {
    ChannelTiming at;
    ChannelTiming_Init(&at, 2, TimingNoStoreBit, 0, time, 0);
    Element_GetChannelValue(l->camera, id, &at, ValueTypeDouble, &v);
  }
  return v;
}

// An id of 0 means no channel and is never looked up.
Channel* FindIn(Channel* list, std::int32_t id) { return id ? Channel_FindById(list, id) : nullptr; }

void UpdateBackgroundRow(Element* camera) {
  if (LayoutServices* layout = Layout::Get())
    if (Channel* folder = Channel_FindById(Element_GetChannels(camera), kBackgroundFolder))
      layout->Layout_UpdateElement(folder, false);
}

// A background map of the camera (type 21 for a kind-1 layer, 22 for kind
// 2) showing the layer's image, in the camera's map order; flag 1 for a
// layer with a mode, else 3.
void AddBackgroundMap(Element* camera, const RotoscopeLayer& layer) {
  MapRecord* map =
      MapRecordCreate(camera, 2, 1, layer.layerKind == 1 ? 21 : 22, layer.mode ? 1 : 3, nullptr);
  // The map belongs to this function until it is inserted, so a failure while it is filled has to
  // free it.
  try {
    MapRecordSetFiles(*map, &layer.source, nullptr, &layer.sourceRect);
    map->imageRect = layer.imageRect;
  } catch (...) {
    MapRecordFree(map);
    throw;
  }
  Element_SetTextureMaps(camera, Atlas::ListInsertOrdered(Element_GetTextureMaps(camera), map, MapSortCompare));
}

}  // namespace

// `recordUndo` is passed on only to the removal of an earlier set of channels. On failure the
// layer is left with all ids zero rather than with part of a set.
bool RotoscopeLayerCreateChannels(RotoscopeLayer* layer, bool recordUndo) {
  if (!layer || !layer->camera) return false;
  // Without this a second call would overwrite the ids and leave the old folder behind with
  // nothing naming it.
  if (layer->channelIds[kRotoFolder]) RotoscopeLayerRemoveChannels(layer, recordUndo);
  FWDynamicString description;
  RotoscopeLayerDescription(layer, description);
  bool made = false;
  // From here CustomChannels_End must be called on either way out, which is why the handler below
  // calls it as well.
  CustomChannels_BeginAtEnd(layer->camera, 101, 1, kBackgroundFolder, 192, kBackgroundFolder);
  try {
    const std::int32_t folder =
        Channel_AddCustom(CustomLabel, nullptr, CText(description).c_str(), 0, true, false, nullptr, 0, 0);
    // A folder that could not be made is a failure: the layer would have no
    // channels while its caller thinks it has.
    if (folder) {
      // Stored before the value channels are made, so that the cleanup after a failure can find
      // the half-filled folder and delete it.
      layer->channelIds[kRotoFolder] = folder;
      const std::int32_t interpolation = AnimationPrefs().defaultInterpolation;
      for (const ValueChannel& v : kValues) {
        FWStr<255> name;
        GetIndStringToFWString(name, kChannelNames, v.nameItem);
        // The layer's present value becomes the channel's starting value, so gaining channels does
        // not change how the layer looks.
        const double value = FieldOf(*layer, v.slot);
        const std::int32_t id =
            Channel_AddCustom(v.type, nullptr, CText(name).c_str(), interpolation, false, true, &value, 0, folder);
        // The throw goes to the handler below, which closes the channel session before the partial
        // folder is removed.
        if (!id) throw std::runtime_error("a layer channel could not be made");
        layer->channelIds[std::size_t(v.slot)] = id;
      }
      CustomChannels_EndFolder();
      made = true;
    }
    CustomChannels_End();
  } catch (...) {
    try {
      CustomChannels_End();
    } catch (...) {
    }
    // Also undoes a `made` already set, when it was the closing call that threw.
    made = false;
  }
  if (!made) {
    try {
      RotoscopeLayerRemoveChannels(layer, false);
    } catch (...) {
      // If even the removal fails, the ids are cleared so that the layer does not name channels of
      // an unfinished set.
      layer->channelIds.fill(0);
    }
  }
  return made;
}

void RotoscopeLayerRemoveChannels(RotoscopeLayer* layer, bool recordUndo) {
  if (!layer || !layer->camera) return;
  Element* camera = layer->camera;
  UndoServices* undo = recordUndo ? Undo::Get() : nullptr;
  if (const std::int32_t folderId = layer->channelIds[kRotoFolder]) {
    // A layer's folder lies under the background folder; an id a damaged
    // file gives may name one of the camera's own channels.
    Channel* folder = Channel_FindById(Element_GetChannels(camera), folderId);
    if (folder && folder->parent && folder->parent->id == kBackgroundFolder) {
      // Recorded before the deletion, while the channels still exist.
      if (undo) undo->Undo_RecordWholeChannel(camera, folderId);
      Channel_DeleteGroup(camera, folderId);
      Channel_ResetRefCounts(Element_GetChannels(camera));
    }
  }
  // The background folder goes with its last sub-channel.
  Channel* background = Channel_FindById(Element_GetChannels(camera), kBackgroundFolder);
  // A folder whose run ends at itself has nothing under it.
  if (background && Channel_RunEnd(background) == background) {
    if (undo) undo->Undo_RecordChannelTree(background, 1, 11);
    Channel_DeleteGroup(camera, kBackgroundFolder);
    Channel_ResetRefCounts(Element_GetChannels(camera));
  }
  // Done even when no folder was deleted, so ids that named nothing, or a channel of another kind,
  // do not stay in the layer.
  layer->channelIds.fill(0);
}

void RotoscopeLayerUpdateFrameCount(RotoscopeLayer* layer) {
  if (!layer) return;
  // A source that does not exist gives a total of 0 rather than leaving the old count.
  layer->sequence.total = layer->source.Exists() ? layer->source.FrameCount() : 0;
}

std::int32_t RotoscopeLayerFrameAt(const RotoscopeLayer* layer, std::int32_t frame) {
  return layer ? Atlas::SequenceStep(&layer->sequence, frame) : 1;
}

void RotoscopeLayerPlacement(const RotoscopeLayer* layer, double time, const FWRect& view, FWRect* out) {
  if (!layer || !out) return;
  const double ox = ValueAt(layer, kRotoOffsetX, time), oy = ValueAt(layer, kRotoOffsetY, time);
  // The sign of a scale is dropped, as a negative one would put the left edge right of the right
  // edge.
  const double sx = std::fabs(ValueAt(layer, kRotoScaleX, time)), sy = std::fabs(ValueAt(layer, kRotoScaleY, time));
  const double w = view.right - view.left, h = view.bottom - view.top;
  const double cx = view.left + w / 2, cy = view.top + h / 2;
  const double rx = sx * w / 2, ry = sy * h / 2, dx = ox * w, dy = oy * h;
  // Held to the rectangle's range: a large scale would wrap an edge round.
  auto edge = [](double v) {
    // True only for a NaN, which the clamp would let through into an undefined conversion.
    if (v != v) return std::int16_t(0);
    return std::int16_t(std::clamp(std::floor(v), double(INT16_MIN), double(INT16_MAX)));
  };
  *out = FWRect(edge(dx + cx - rx), edge(dy + cy - ry), edge(rx + cx + dx), edge(ry + cy + dy));
}

RotoscopeLayer* CameraAddRotoscopeLayer(Element* camera, std::int32_t layerKind, const Vid_FileLocator& locator) {
  CameraElement* c = Camera_Record(camera);
  if (!c) return nullptr;
  RotoscopeLayer* layer = RotoscopeLayerCreate(camera, layerKind);
  // From here the camera's list holds the layer, so an exception in a later step does not lose it.
  // The kind, which decides the place in the list, is already set.
  c->rotoscopeLayers = RotoscopeLayerInsert(c->rotoscopeLayers, layer, nullptr);
  ImageFileSpecAssign(layer->source, locator);
  if (layer->source.Kind() == kMovieType || layer->source.Kind() == kPictType) layer->mode = 0;
  FWRect frame;
  std::int32_t frames = 0;
  // A file that cannot be read does not stop the add: the layer stays, with its default rectangles
  // and frame count.
  if (VideoImage::Vid_GetFileInfo(layer->source, &frame, nullptr, nullptr, nullptr, &frames, nullptr)) {
    layer->sourceRect = layer->imageRect = frame;
    layer->sequence.total = frames;
  }
  RotoscopeLayerCreateChannels(layer, false);
  RotoscopeLayersReorderChannels(c->rotoscopeLayers);
  UpdateBackgroundRow(camera);
  Element_PostChange(kChangeUndoStepClosed, nullptr, 0x7fffffff);
  Element_PostChange(kChangeCameraViewParameters, ChangeNumber(4), 0x7ffff000);
  return layer;
}

// Takes every layer's folder out of the channel list, then puts them back one after another right
// behind the background folder. With layers A and B, the list 3030, B, A becomes 3030, A, B, each
// folder with its own channels.
void RotoscopeLayersReorderChannels(RotoscopeLayer* head) {
  if (!head || !head->camera) return;
  Element* camera = head->camera;
  Channel* list = Element_GetChannels(camera);
  Channel* background = Channel_FindById(list, kBackgroundFolder);
  if (!background) return;
  Channel_ResetRefCounts(list);
  // Only folders under 3030 move; a folder named twice is found once, as the
  // first move takes it out of the list searched.
  std::vector<std::pair<Channel*, Channel*>> blocks;
  for (RotoscopeLayer* l = head; l; l = l->Next()) {
    Channel* folder = FindIn(list, l->channelIds[kRotoFolder]);
    if (!folder || folder->parent != background) continue;
    // Found while the folder is still in place; the pair then marks the whole block, and its end
    // is where the next block is attached.
    Channel* last = Channel_RunEnd(folder);
    list = ChannelList_MoveBlock(list, folder);
    blocks.emplace_back(folder, last);
  }
  Channel* after = background;
  for (auto [first, last] : blocks) {
    list = ChannelList_Append(list, first, after);
    after = last;
  }
  // The head is handed back because moving blocks may have changed it.
  Element_SetChannels(camera, list);
  Channel_ResetRefCounts(list);
}

void RotoscopeLayerCopyChannelCurves(const RotoscopeLayer* from, RotoscopeLayer* to, Channel* fromChannels) {
  if (!from || !to || !to->camera) return;
  // A list that is passed in takes the place of the source camera's, so the source layer need not
  // have a camera.
  Channel* sources = fromChannels ? fromChannels : (from->camera ? Element_GetChannels(from->camera) : nullptr);
  Channel* targets = Element_GetChannels(to->camera);
  for (const ValueChannel& v : kValues) {
    // Channels are matched by slot, since the two layers have different ids. A channel missing on
    // either side is skipped.
    const Channel* source = FindIn(sources, from->channelIds[std::size_t(v.slot)]);
    Channel* target = FindIn(targets, to->channelIds[std::size_t(v.slot)]);
    if (source && target) Channel_CopyCurve(source, target);
  }
}

void CameraPasteRotoscopeLayers(Element* camera, const RotoscopeLayer* layers, Channel* fromChannels,
                                std::int32_t forceKind) {
  CameraElement* c = Camera_Record(camera);
  if (!c || !layers) return;
  UndoServices* undo = Undo::Get();
  for (const RotoscopeLayer* from = layers; from; from = from->Next()) {
    RotoscopeLayer* layer = RotoscopeLayerCreate(camera, 0);
    try {
      // The ids are not copied: they would name the source's channels, and
      // RotoscopeLayerCreateChannels would first remove whatever folder they point to.
      RotoscopeLayerCopy(from, layer, camera, false);
    } catch (...) {
      // Not in the camera's list yet, so nothing else would free it.
      RotoscopeLayerFree(layer);
      throw;
    }
    // Has to come before the insert, which places the layer by its kind; 0 keeps the source's
    // kind.
    if (forceKind) layer->layerKind = forceKind;
    c->rotoscopeLayers = RotoscopeLayerInsert(c->rotoscopeLayers, layer, nullptr);
    RotoscopeLayerCreateChannels(layer, true);
    if (undo) undo->Undo_RecordCreation(layer);
    // Needs the new channels in place; if they could not be made, the ids are 0 and nothing is
    // copied.
    RotoscopeLayerCopyChannelCurves(from, layer, fromChannels);
  }
  RotoscopeLayersReorderChannels(c->rotoscopeLayers);
  UpdateBackgroundRow(camera);
  Element_PostChange(kChangeCameraViewParameters, ChangeNumber(4), 0x7ffff000);
}

// Searches every camera, as a layer is looked for in the lists themselves and not through its own
// camera pointer. The position counts from 1, and 0 goes with a null answer.
Element* CameraFindRotoscopeLayer(const Atlas::ObjectNode* layer, std::int32_t* position) {
  if (position) *position = 0;
  if (!layer || Atlas::ObjectNodeKind(layer) != kRotoscopeLayerNodeKind) return nullptr;
  for (Element* e = Element_FirstOfKind(kKindCamera); e; e = Element_NextOfKind(e)) {
    const CameraElement* c = Camera_Record(e);
    if (const std::int32_t n = c ? Atlas::ObjectNodeIndexOf(c->rotoscopeLayers, layer) : 0) {
      if (position) *position = n;
      return e;
    }
  }
  return nullptr;
}

bool CameraRemoveRotoscopeLayerAt(Element* camera, std::int32_t position) {
  CameraElement* c = Camera_Record(camera);
  // Positions count from 1. The upper bound keeps the walk below from running off the end of the
  // list, and also turns down an empty list.
  if (!c || position < 1 || position > Atlas::ObjectNodeCount(c->rotoscopeLayers)) return false;
  // The list is linked forward only.
  RotoscopeLayer* before = nullptr;
  RotoscopeLayer* layer = c->rotoscopeLayers;
  // For position 3 this takes two steps, leaving `before` at the second layer and `layer` at the
  // third.
  for (std::int32_t n = 1; n < position; ++n) before = std::exchange(layer, layer->Next());
  if (before)
    before->next = layer->next;
  else
    c->rotoscopeLayers = layer->Next();
  layer->next = nullptr;
  // Done after the layer is out of the list but before it is freed, while the pointer still names
  // a live layer.
  CameraDropPictureSource(camera, layer);
  try {
    RotoscopeLayerRemoveChannels(layer, false);
  } catch (...) {
    // The layer goes all the same: nothing may name it any more.
  }
  RotoscopeLayerFree(layer);
  UpdateBackgroundRow(camera);
  return true;
}

void CameraConvertRotoscopeLayersToMaps(Element* camera) {
  CameraElement* c = Camera_Record(camera);
  if (!c) return;
  // The whole list is taken off the camera first, so the camera shows no layers while they are
  // turned into maps and freed.
  RotoscopeLayer* layers = std::exchange(c->rotoscopeLayers, nullptr);
  for (RotoscopeLayer* l = layers; l; l = l->Next()) {
    // A layer of another kind makes no map, but the loop below still frees it.
    if (l->layerKind != 1 && l->layerKind != 2) continue;
    try {
      AddBackgroundMap(camera, *l);
    } catch (...) {
      // This layer is lost; the others still become maps.
    }
  }
  while (layers) {
    // Read before the layer is cut loose and freed.
    RotoscopeLayer* next = layers->Next();
    layers->next = nullptr;
    CameraDropPictureSource(camera, layers);
    try {
      // The removal that takes out the last layer folder also takes the background folder, if
      // nothing else is under it.
      RotoscopeLayerRemoveChannels(layers, false);
    } catch (...) {
    }
    RotoscopeLayerFree(layers);
    layers = next;
  }
}

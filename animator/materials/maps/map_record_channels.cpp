/*
 * Makes, deletes, copies and reorders the channels that animate a map's values, and keeps their
 * ids in the map record. Channels are made inside a BuilderRun, which opens the owner's maps
 * folder and closes it again; a failed channel throws. Each map has a folder there with placement
 * and parameter folders and, by role and projection, a projection folder. Deletion goes through
 * the stored ids, so channels are deleted before their ids are reset.
 */
#include "animator/materials/maps/map_record_channels.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_prefs.h"
#include "animator/channels/custom_channels.h"
#include "animator/materials/maps/map_hdr_settings.h"
#include "animator/materials/maps/map_record_channel_ids.h"
#include "animator/materials/maps/shader_values.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/undo_services.h"
#include "base/fw_string.h"
#include "base/object_list.h"
#include "base/string_lists.h"

using namespace MapChannels;

namespace {

constexpr std::int16_t kChannelGroup = 100;
constexpr std::int16_t kChannelSelection = 1;
// Serves both as the name of the maps folder and as the list item a map's folder is named by when
// its image gives no name.
constexpr std::int16_t kMapsFolderName = 162;

// The channel builder itself.
class CustomChannelBuilder final : public MapChannelBuilder {
 public:
  void Begin(Element* owner, std::int16_t group, std::int16_t selection, std::int32_t rootId,
             std::int16_t rootName) override {
    CustomChannels_BeginAtEnd(owner, group, selection, rootId, rootName, rootId);
  }
  std::int32_t Add(std::int32_t type, const char* name, bool nameIsEditable, const void* value,
                   std::int32_t insertAfterId, std::int32_t parentId) override {
    // A label is a folder without a value, so it gets interpolation 0; other types start with the
    // interpolation from the preferences.
    const std::int32_t interpolation = type == CustomLabel ? 0 : AnimationPrefs().defaultInterpolation;
    return Channel_AddCustom(type, nullptr, name, interpolation, nameIsEditable, type != CustomLabel, value,
                             insertAfterId, parentId);
  }
  void EndFolder() override { CustomChannels_EndFolder(); }
  void End() override { CustomChannels_End(); }
};

std::string ChannelName(int item) {
  FWStr<255> text;
  GetIndStringToFWString(text, ChannelNameListId, item);
  return std::string(text.Data(), text.Length());
}

// One run of the builder for the map's owner under the maps folder; the
// run is ended however the work inside it ends.
class BuilderRun {
 public:
  // The builder is looked up once and kept by reference, so the whole run, its end included, goes
  // to the same one.
  explicit BuilderRun(Element* owner) : builder_(MapChannelBuilderInUse()) {
    builder_.Begin(owner, kChannelGroup, kChannelSelection, kMapsFolderId, kMapsFolderName);
  }
  ~BuilderRun() {
    // A destructor that lets an exception out ends the program, so a failure while closing the run
    // is swallowed.
    try {
      builder_.End();
    } catch (...) {
    }
  }
  BuilderRun(const BuilderRun&) = delete;
  BuilderRun& operator=(const BuilderRun&) = delete;

  // A channel that is not made is a failure: the map would name no channel
  // while its caller thinks it has one.
  std::int32_t Add(std::int32_t type, int nameItem, const void* value, std::int32_t parent,
                   std::int32_t after = 0) {
    return Made(builder_.Add(type, ChannelName(nameItem).c_str(), false, value, after, parent));
  }
  std::int32_t AddNamed(std::int32_t type, const std::string& name, bool editable, const void* value,
                        std::int32_t parent, std::int32_t after = 0) {
    return Made(builder_.Add(type, name.c_str(), editable, value, after, parent));
  }
  void EndFolder() { builder_.EndFolder(); }

 private:
  static std::int32_t Made(std::int32_t id) {
    if (id == 0) throw std::runtime_error("a map channel could not be made");
    return id;
  }
  MapChannelBuilder& builder_;
};

// Id 0 or a null owner gives null, so callers may pass ids that were never set.
Channel* Find(const Element* owner, std::int32_t id) {
  return id && owner ? Channel_FindById(Element_GetChannels(owner), id) : nullptr;
}

// Null both when no undo is wanted and when no undo service is installed; callers then just skip
// the recording.
UndoServices* UndoIf(bool recordUndo) { return recordUndo ? Undo::Get() : nullptr; }

// Deletes the channel with its run; undo keeps the tree when asked.
void DeleteTree(Element* owner, std::int32_t id, bool recordUndo) {
  Channel* channel = Find(owner, id);
  if (!channel) return;
  // Recorded before the deletion, while the channel and its children still exist.
  if (UndoServices* undo = UndoIf(recordUndo)) undo->Undo_RecordChannelTree(channel, 1, 11);
  Channel_DeleteGroup(owner, id);
  Channel_ResetRefCounts(Element_GetChannels(owner));
}

enum class ProjectionSet { kNone, kSizes, kCylinder, kSphere, kAngle };

// The role decides as well as the projection: 4 has sizes only in role 1, 1001 has them only in
// role 2, and 7 to 9 have an angle only in role 2. Projections 2 and 3 count in both roles; any
// other role has no projection channels.
ProjectionSet ProjectionChannelsOf(const MapRecord& map) {
  const std::int16_t code = map.projection;
  if (map.role == 1) {
    if (code == 1 || code == 4 || code == kProjectionShaderMap) return ProjectionSet::kSizes;
  } else if (map.role == 2) {
    if (code == 1 || code == 1001 || code == kProjectionShaderMap) return ProjectionSet::kSizes;
    if (code >= 7 && code <= 9) return ProjectionSet::kAngle;
  } else {
    return ProjectionSet::kNone;
  }
  if (code == 2) return ProjectionSet::kCylinder;
  if (code == 3) return ProjectionSet::kSphere;
  return ProjectionSet::kNone;
}

// A type not listed gives 0, and the value then gets no channel.
std::int32_t ShaderChannelType(std::uint32_t type) {
  switch (type) {
    case Atlas::MakeFourCC("ARGB"): return CustomARGB;
    case Atlas::MakeFourCC("BOOL"): return CustomBoolean;
    case Atlas::MakeFourCC("CRGB"): return CustomRGB;
    case Atlas::MakeFourCC("REAL"): return CustomReal;
    case Atlas::MakeFourCC("SINT"): return CustomSignedInteger;
    case Atlas::MakeFourCC("UINT"): return CustomUnsignedInteger;
    case Atlas::MakeFourCC("UREL"): return CustomUnsignedReal;
    default: return 0;
  }
}

constexpr std::uint32_t kAnimatedValue = 1u << 30;

// Needs the projection folder and its third slot to exist already: the first shader channel is
// placed after that slot, and each later one after the channel made before it, which keeps the
// list's order.
void AddShaderChannelsIn(MapRecord& map, BuilderRun& run) {
  ShaderValueSet* set = map.params.shaderValues.get();
  if (!set || !MapRecordIsShaderValueMap(map) || !map.projectionFolder) return;
  std::int32_t after = map.projectionChannels[2];
  for (ShaderValue& v : set->values) {
    // Reset before the test below, so a value that is not animated ends with no channel id.
    v.channel = 0;
    const std::int32_t type = ShaderChannelType(v.type);
    if (!(v.flags & kAnimatedValue) || type == 0) continue;
    // The first byte is the length and the text follows it. A length byte of 40 is cut to 31, so
    // the read stays within the name.
    const std::string name(reinterpret_cast<const char*>(v.name + 1), std::min<int>(v.name[0], 31));
    std::uint8_t colour[4];
    double real = 0;
    const void* value = &real;
    if (type == CustomARGB || type == CustomRGB) {
      // The highest byte comes first: 0x80FF4000 gives 0x80, 0xFF, 0x40, 0x00.
      for (int i = 0; i < 4; ++i) colour[i] = std::uint8_t(v.value >> (24 - 8 * i));
      value = colour;
    } else if (type == CustomBoolean) {
      real = v.value ? 1.0 : 0.0;
    } else if (type == CustomReal || type == CustomUnsignedReal) {
      // The word holds the bits of a float, so 0x3F800000 becomes 1.0; a plain conversion would
      // give 1065353216.
      real = double(std::bit_cast<float>(v.value));
    } else if (type == CustomSignedInteger) {
      // The cast to a signed type comes before the widening, so 0xFFFFFFFF becomes -1 and not
      // 4294967295.
      real = double(std::int32_t(v.value));
    } else {
      real = double(v.value);
    }
    v.channel = run.AddNamed(type, name, false, value, map.projectionFolder, after);
    after = v.channel;
  }
}

// The projection folder's channels, the frame channel and the shader
// values' channels, into a projection folder that exists.
void AddProjectionChannelsIn(MapRecord& map, BuilderRun& run, ProjectionSet set) {
  const std::int32_t folder = map.projectionFolder;
  double* p = map.params.doubles;
  std::int32_t* slot = map.projectionChannels;
  switch (set) {
    case ProjectionSet::kSizes:
      // Slot i belongs to params.doubles[i]; MapRecordBuildMatrix reads the two as a pair, so they
      // have to stay in step.
      for (int i = 0; i < 3; ++i) slot[i] = run.Add(CustomReal, 32 + i, &p[i], folder);
      break;
    case ProjectionSet::kCylinder:
      slot[0] = run.Add(CustomUnsignedReal, 174, &p[0], folder);
      // The name items run downwards here, 171 and then 170, while the slots and values run
      // upwards.
      slot[1] = run.Add(CustomReal, 171, &p[1], folder);
      slot[2] = run.Add(CustomReal, 170, &p[2], folder);
      break;
    case ProjectionSet::kSphere:
      slot[0] = run.Add(CustomUnsignedReal, 174, &p[0], folder);
      for (int i = 1; i < 4; ++i) slot[i] = run.Add(CustomReal, 170 + i, &p[i], folder);
      break;
    case ProjectionSet::kAngle:
      // Writes the map's own parameter, so making the angle channel sets the stored angle to 180
      // whatever it was.
      p[0] = 180.0;
      slot[0] = run.Add(CustomUnsignedReal, 281, &p[0], folder);
      break;
    case ProjectionSet::kNone: return;
  }
  const double frame = map.channelFrame;
  map.frameChannel = run.Add(CustomSignedInteger, 3, &frame, folder);
  // Comes last because the shader channels are placed after the third slot filled above.
  AddShaderChannelsIn(map, run);
}

// The on/off channel takes id 0, so values[i] goes with channels[i + 1]. The folder is ended here,
// which lets the caller carry on in the parent folder.
void ToneChannelsIn(MapRecord& map, BuilderRun& run, std::int32_t parent) {
  MapToneBlock& t = map.hdr.tone;
  const std::int32_t tone = run.Add(CustomLabel, 276, nullptr, parent);
  const double on = t.enabled ? 1.0 : 0.0;
  t.channels[0] = run.Add(CustomBoolean, 277, &on, tone);
  for (int i = 0; i < 3; ++i) {
    const double v = t.values[i];
    t.channels[i + 1] = run.Add(CustomUnsignedReal, 278 + i, &v, tone);
  }
  run.EndFolder();
}

void HdrChannelsIn(MapRecord& map, BuilderRun& run, std::int32_t parent) {
  MapHDRSettings& h = map.hdr;
  const std::int32_t folder = run.Add(CustomLabel, 273, nullptr, parent);
  const double low = h.low.value, high = h.high.value;
  h.low.channel = run.Add(CustomUnsignedReal, 274, &low, folder);
  h.high.channel = run.Add(CustomUnsignedReal, 275, &high, folder);
  // The tone folder is nested in this one, so it is built and ended before this folder ends.
  ToneChannelsIn(map, run, folder);
  run.EndFolder();
}

// The map folder's name: the image's name, else the list's name for maps.
std::string FolderName(MapRecord& map) {
  if (!map.imageFile.Locator().IsEmpty()) {
    FWDynamicString name;
    map.imageFile.GetDisplayName(name);
    if (name.Length() > 0) return std::string(name.Data(), name.Length());
  }
  return ChannelName(kMapsFolderName);
}

bool IsRotatedFlat(const MapRecord& map) {
  return map.projection == 1 && map.mapType >= 21 && map.mapType <= 23;
}

}  // namespace

// An installed builder takes precedence; otherwise a single built-in one, made on first use,
// serves every run.
MapChannelBuilder& MapChannelBuilderInUse() {
  static CustomChannelBuilder builder;
  MapChannelBuilder* installed = MapChannelBuilders::Get();
  return installed ? *installed : builder;
}

// Existing channels are deleted first, so calling this again replaces the set and does not double
// it. The starting values come from the map's current fields. A map without an owner gives false,
// and so does any exception on the way.
bool MapRecordCreateChannels(MapRecord& map, bool recordUndo) {
  if (!map.owner) return false;
  try {
    if (map.channelFolder) MapRecordDeleteChannels(map, recordUndo);
    {
      // The enclosing block ends this run before MapRecordAddProjectionChannels opens its own.
      BuilderRun run(map.owner);
      const std::int32_t folder = run.AddNamed(CustomLabel, FolderName(map), true, nullptr, kMapsFolderId);
      map.channelFolder = folder;

      const std::int32_t placement = run.Add(CustomLabel, 164, nullptr, folder);
      map.placementChannels[kPlacementFolder] = placement;
      map.placementChannels[kOffset] = run.Add(CustomCoordinates, 16, map.offset, placement);
      for (int i = 0; i < 3; ++i)
        map.placementChannels[kRotationX + i] = run.Add(CustomReal, 25 + i, &map.rotation[i], placement);
      run.EndFolder();

      const std::int32_t parameters = run.Add(CustomLabel, 163, nullptr, folder);
      std::int32_t* ids = map.parameterChannels;
      ids[kParametersFolder] = parameters;
      ids[kOpacity] = run.Add(CustomReal, 166, &map.opacity, parameters);
      // Passed as a double of its own, because the builder takes the value through an untyped
      // pointer.
      const double mmap = map.mmapValue;
      ids[kMmapValue] = run.Add(CustomReal, 167, &mmap, parameters);
      for (int i = 0; i < 3; ++i) ids[kFalloffX + i] = run.Add(CustomReal, 176 + i, &map.falloff[i], parameters);
      ids[kBumpScale] = run.Add(CustomReal, 168, &map.bumpScale, parameters);
      ids[kDisplaceScale] = run.Add(CustomReal, 169, &map.displaceScale, parameters);
      ids[kDisplaceOffset] = run.Add(CustomReal, 325, &map.displaceOffset, parameters);
      // Shader maps get no HDR channels; MapHDRSettingsEnsureChannels and
      // MapRecordCopyChannelCurves make the same exception.
      if (map.projection != kProjectionShaderMap) HdrChannelsIn(map, run, parameters);
      run.EndFolder();
    }
    // Needs channelFolder, set above; without it the call returns at once and makes nothing.
    MapRecordAddProjectionChannels(map, recordUndo);
    return true;
  } catch (...) {
    return false;
  }
}

// Brings the projection channels in line with the current role and projection, for a new map or
// after a change. Old channels go first, then all their ids are zeroed, then the new set is made.
// Failures to make a channel are thrown to the caller.
void MapRecordAddProjectionChannels(MapRecord& map, bool recordUndo) {
  if (!map.channelFolder || !map.owner) return;
  const ProjectionSet set = ProjectionChannelsOf(map);
  if (Channel* folder = Find(map.owner, map.projectionFolder)) {
    if (set == ProjectionSet::kNone) {
      DeleteTree(map.owner, map.projectionFolder, recordUndo);
      map.projectionFolder = 0;
    } else {
      // The folder keeps its place; only its children go.
      while (Channel* child = Channel_Next(folder)) {
        if (child->parent != folder) break;
        DeleteTree(map.owner, child->id, recordUndo);
      }
    }
  } else {
    map.projectionFolder = 0;
  }
  // Zeroed even when nothing is made afterwards; otherwise the map would go on naming channels
  // that were just deleted.
  std::fill(std::begin(map.projectionChannels), std::end(map.projectionChannels), 0);
  map.frameChannel = 0;
  ShaderValuesClearChannelIds(map.params.shaderValues.get());
  if (set == ProjectionSet::kNone) return;
  BuilderRun run(map.owner);
  if (!map.projectionFolder) map.projectionFolder = run.Add(CustomLabel, 165, nullptr, map.channelFolder);
  AddProjectionChannelsIn(map, run, set);
}

// Deletes nothing: the ids are overwritten, so channels made earlier have to go through
// MapRecordDeleteShaderChannels first.
void MapRecordAddShaderChannels(MapRecord& map) {
  if (!map.owner || !map.projectionFolder || !MapRecordIsShaderValueMap(map)) return;
  BuilderRun run(map.owner);
  AddShaderChannelsIn(map, run);
}

// Does nothing when the map already has the channel, so it can be called again. The new channel
// sits right after the displacement scale in the same folder and starts at 0; without that scale
// channel there is no place for it and the map stays as it is.
void MapRecordAddOffsetChannel(MapRecord& map) {
  if (map.parameterChannels[kDisplaceOffset] != 0 || map.projection == kProjectionShaderMap) return;
  Channel* scale = Find(map.owner, map.parameterChannels[kDisplaceScale]);
  if (!scale || !scale->parent) return;
  BuilderRun run(map.owner);
  const double zero = 0;
  map.parameterChannels[kDisplaceOffset] = run.Add(CustomReal, 325, &zero, scale->parent->id, scale->id);
}

void MapHDRSettingsAddChannels(MapRecord& map, std::int32_t parentId) {
  BuilderRun run(map.owner);
  HdrChannelsIn(map, run, parentId);
}

// Fills in only what is missing. With a low channel but no tone ids, just the tone folder is added
// beside the low channel; without a low channel the whole HDR folder is added beside the
// displacement scale. False means that no folder was found or a channel could not be made.
bool MapHDRSettingsEnsureChannels(MapRecord& map) {
  if (map.projection == kProjectionShaderMap) return true;
  MapHDRSettings& h = map.hdr;
  // One tone id that is set is enough to count the tone folder as present.
  const bool hasTone = std::any_of(std::begin(h.tone.channels), std::end(h.tone.channels),
                                   [](std::int32_t id) { return id != 0; });
  if (h.low.channel && hasTone) return true;
  // The new channels go into the folder of the one they stand beside.
  auto folderOf = [&](std::int32_t id) {
    const Channel* c = map.owner && id ? Find(map.owner, id) : nullptr;
    return c && c->parent ? c->parent->id : 0;
  };
  bool made = false;
  try {
    const std::int32_t folder = folderOf(h.low.channel ? h.low.channel : map.parameterChannels[MapChannels::kDisplaceScale]);
    if (folder) {
      BuilderRun run(map.owner);
      if (h.low.channel) ToneChannelsIn(map, run, folder);
      else HdrChannelsIn(map, run, folder);
      made = true;
    }
  } catch (...) {
    made = false;
  }
  // A partly built set must not pass the test at the top of a later call, so the HDR ids are
  // reset.
  if (!made) MapHDRSettingsClearChannels(h);
  return made;
}

void MapRecordDeleteChannels(MapRecord& map, bool recordUndo) {
  Element* owner = map.owner;
  if (owner && map.channelFolder) {
    // An id that names the maps folder itself is refused, since deleting that would take the
    // channels of every map of this owner.
    if (Channel* folder = Find(owner, map.channelFolder); folder && folder->id != kMapsFolderId)
      DeleteTree(owner, map.channelFolder, recordUndo);
    // The maps folder goes with its last map.
    Channel* maps = Find(owner, kMapsFolderId);
    // A run that ends at its own first channel has no children, so the maps folder is empty.
    if (maps && Channel_RunEnd(maps) == maps) {
      if (UndoServices* undo = UndoIf(recordUndo)) undo->Undo_RecordWholeChannel(owner, kMapsFolderId);
      Channel_DeleteGroup(owner, kMapsFolderId);
      Channel_ResetRefCounts(Element_GetChannels(owner));
    }
  }
  MapRecordClearChannelIds(map);
  // The projection folder is made inside the map's folder and has usually gone with it; the lookup
  // by id then finds nothing and only the ids are reset.
  MapRecordDeleteProjectionChannels(map, recordUndo);
}

void MapRecordDeleteProjectionChannels(MapRecord& map, bool recordUndo) {
  if (map.owner && map.projectionFolder) DeleteTree(map.owner, map.projectionFolder, recordUndo);
  MapRecordClearProjectionChannelIds(map);
  map.frameChannel = 0;
  if (map.projection == kProjectionShaderMap) MapRecordClearShaderChannelIds(map);
}

// Deletes channel by channel, since the shader channels share the projection folder with the slots
// and the frame channel, which stay. The reference counts are reset once, after the loop.
void MapRecordDeleteShaderChannels(MapRecord& map, bool recordUndo) {
  ShaderValueSet* set = map.params.shaderValues.get();
  if (!set) return;
  Element* owner = map.owner;
  for (ShaderValue& v : set->values) {
    if (v.channel && Find(owner, v.channel)) {
      if (UndoServices* undo = UndoIf(recordUndo)) undo->Undo_RecordWholeChannel(owner, v.channel);
      Channel_DeleteGroup(owner, v.channel);
    }
    v.channel = 0;
  }
  if (owner) Channel_ResetRefCounts(Element_GetChannels(owner));
}

// Zeroes every slot whatever the projection, unlike MapRecordClearProjectionChannelIds, which goes
// by the slot count.
void MapRecordClearSphereChannelIds(MapRecord& map) {
  std::fill(std::begin(map.projectionChannels), std::end(map.projectionChannels), 0);
}

void MapRecordClearShaderChannelIds(MapRecord& map) { ShaderValuesClearChannelIds(map.params.shaderValues.get()); }

// Curves are copied between channels of the same meaning, and the result is the number copied. A
// pair with either side missing is skipped and not counted. A given sourceChannels list is
// searched in place of the source owner's own.
std::int32_t MapRecordCopyChannelCurves(const MapRecord& source, MapRecord& target, Channel* sourceChannels) {
  Channel* from = sourceChannels ? sourceChannels : (source.owner ? Element_GetChannels(source.owner) : nullptr);
  Channel* to = target.owner ? Element_GetChannels(target.owner) : nullptr;
  std::int32_t copied = 0;
  auto copy = [&](std::int32_t a, std::int32_t b) {
    Channel* s = a ? Channel_FindById(from, a) : nullptr;
    Channel* t = b ? Channel_FindById(to, b) : nullptr;
    if (!s || !t) return;
    Channel_CopyCurve(s, t);
    ++copied;
  };
  for (int i = kOffset; i <= kRotationZ; ++i) copy(source.placementChannels[i], target.placementChannels[i]);
  for (int i = kOpacity; i <= kDisplaceOffset; ++i) copy(source.parameterChannels[i], target.parameterChannels[i]);
  const bool shader = source.projection == kProjectionShaderMap;
  if (!shader && target.projection != kProjectionShaderMap) {
    copy(source.hdr.low.channel, target.hdr.low.channel);
    copy(source.hdr.high.channel, target.hdr.high.channel);
    for (int i = 0; i < 4; ++i) copy(source.hdr.tone.channels[i], target.hdr.tone.channels[i]);
  }
  // The same slot means different things in different projections, so the copy stops here when
  // they differ.
  if (source.projection != target.projection) return copied;
  const ProjectionSet set = ProjectionChannelsOf(source);
  const int slots = set == ProjectionSet::kSphere ? 4 : set == ProjectionSet::kAngle ? 1 : set == ProjectionSet::kNone ? 0 : 3;
  for (int i = 0; i < slots; ++i) copy(source.projectionChannels[i], target.projectionChannels[i]);
  const ShaderValueSet* a = source.params.shaderValues.get();
  const ShaderValueSet* b = target.params.shaderValues.get();
  if (shader && a && b) {
    // Shader values are paired by position, up to the shorter list: 5 values against 3 copy at
    // most the first 3.
    const std::size_t n = std::min(a->values.size(), b->values.size());
    for (std::size_t i = 0; i < n; ++i) copy(a->values[i].channel, b->values[i].channel);
  }
  return copied;
}

// Puts the map folders in the order of the map list, starting from the given map. With maps A, B
// and folders B, A, folder A is moved right after the maps folder; B then already follows it and
// stays.
void MapRecordListOrderChannels(MapRecord* first) {
  if (!first || !first->owner) return;
  Element* owner = first->owner;
  Channel* head = Element_GetChannels(owner);
  Channel* maps = Channel_FindById(head, kMapsFolderId);
  if (!maps) return;
  Channel* after = maps;
  for (Atlas::ObjectNode* n = first; n; n = Atlas::ObjectNodeNext(n)) {
    Channel* folder = Channel_FindById(head, static_cast<MapRecord*>(n)->channelFolder);
    // Only a map's own folder moves; a damaged id naming another channel does not.
    if (!folder || folder->parent != maps) continue;
    std::vector<Channel*> run;
    // The folder and its children are gathered before anything is unlinked, because the end of the
    // run is found through the list's links.
    for (Channel* c = folder;; c = Channel_Next(c)) {
      run.push_back(c);
      if (c == Channel_RunEnd(folder)) break;
    }
    // Already in place, so only the insertion point moves on to the end of this run.
    if (Channel_Next(after) == folder) {
      after = run.back();
      continue;
    }
    // The whole run is taken out before any of it goes back, and then inserted one after another,
    // which keeps its inner order. Unlinking can change the head, so the head is taken anew each
    // time and handed to the owner at the end.
    for (Channel* c : run) head = static_cast<Channel*>(Atlas::ObjectNodeUnlink(head, c));
    for (Channel* c : run) {
      Atlas::ObjectNodeInsertAfter(after, c);
      after = c;
    }
  }
  Element_SetChannels(owner, head);
  Channel_ResetRefCounts(head);
}

// Tells whether a changed channel alters the shape of the image map a camera or light displays,
// and posts a change if so. Gives 0 for other kinds of element, for channels of a map that is not
// displayed, and when no display service is installed.
std::int32_t MapRecordChannelChanged(const Element* element, const Channel* channel) {
  if (!element || !channel) return 0;
  const std::uint16_t kind = Atlas::ObjectNodeKind(element);
  if (kind != kKindCamera && kind != kKindLight) return 0;
  DisplayedMapServices* displayed = DisplayedMaps::Get();
  const MapRecord* map = displayed ? displayed->DisplayedImageMap(element) : nullptr;
  if (!map || MapRecordFindByChannel(element, channel) != map) return 0;
  const std::int32_t id = channel->id;
  // Counted from 1, with 0 for a channel that is none of the projection slots.
  int slot = 0;
  for (int i = 0; i < 4; ++i)
    if (map->projectionChannels[i] == id) slot = i + 1;
  bool shapes = false;
  switch (map->projection) {
    // The first two slots count here; a change to the third posts nothing.
    case 1: shapes = slot == 1 || slot == 2; break;
    case 2: shapes = slot == 2 || slot == 3; break;
    case 3:
    case 7: shapes = slot >= 2 && slot <= 4; break;
    case 8:
    case 9: shapes = slot == 1; break;
    default: break;
  }
  // Placement is looked at only for channels outside the projection slots. Flat maps of types 21
  // to 23 answer to the offset channel, all others to the three rotations.
  if (!shapes && slot == 0) {
    if (IsRotatedFlat(*map))
      shapes = id == map->placementChannels[kOffset];
    else
      shapes = id == map->placementChannels[kRotationX] || id == map->placementChannels[kRotationY] ||
               id == map->placementChannels[kRotationZ];
  }
  if (!shapes) return 0;
  Element_PostChange(10, ChangeNumber(1), 0x7FFFFF00u);
  return 1;
}

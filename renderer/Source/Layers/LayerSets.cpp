/*
 * Builds the sets and layers of a pixel state and finds them again by ID. New layers go through
 * AppendLayer, the one place where an ID is given out and the record grows. An ID is a position,
 * set number above and layer number below, so layers must not be removed or reordered once made.
 * AddLayer, AddBitMask and AddTrans work on the last set, which means AddSet comes first.
 * Appending may move layers in memory, so an earlier pointer has to be looked up again by ID.
 */
#include "renderer/Source/Layers/LayerSets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/services/errors/UError.h"

// Holds one pixel state for each shading thread, indexed by thread number; the first also answers
// the frame-wide counts.
CLayersManager theLM;

namespace {

constexpr std::uint32_t Code(const char (&text)[5]) { return Atlas::MakeFourCC(text); }

bool SetName(LayerSet& set, const unsigned char* counted) {
  // The name keeps its leading length byte, so a name of 5 characters takes 6 bytes.
  const std::uint32_t bytes = std::uint32_t(counted[0]) + 1;
  if (!set.name.SetCapacity(bytes)) return false;
  set.name.Clear();
  for (std::uint32_t i = 0; i < bytes; ++i) set.name.Append(counted[i]);
  return true;
}

LayerSet* LastSet(LayerPixelState& state) { return state.sets.Count() ? &state.sets[state.sets.Count() - 1] : nullptr; }

// Appends a layer made from the description to the set with the given
// index; the description gets the new ID.
LayerRecord* AppendLayer(LayerPixelState& state, std::uint32_t setIndex, TWLayerInfo* info, ShaderInstance* shader) {
  LayerSet& set = state.sets[setIndex];
  const std::int32_t size = LayerDataSize(*info);
  // A shader's size is outside input: a position's record must fit a page.
  if (size < 0 || std::int64_t(state.recordSize) + size > 65536) return nullptr;
  // The value buffer is reserved before the layer is appended, so running out of memory here
  // leaves the set as it was.
  TVector<std::uint8_t> buffer;
  if (size > 16 && !buffer.SetCapacity(std::uint32_t(size))) {
    SetMemError(size);
    return nullptr;
  }
  LayerRecord* layer = set.layers.AppendNew();
  if (!layer) {
    SetMemError(sizeof(LayerRecord));
    return nullptr;
  }
  layer->info = *info;
  SetLayerName(layer->info.name, info->name);
  layer->valueBuffer = std::move(buffer);
  layer->shader = shader;
  // Count already includes the new layer, so both halves start at 1: the first layer of the second
  // set gets 0x20001, and 0 is never a valid ID.
  layer->info.id = std::int32_t(((setIndex + 1) << 16) | set.layers.Count());
  layer->dataOffset = state.recordSize;
  layer->dataSize = size;
  // recordSize is both the end of the record so far and the offset of the next layer, so offsets
  // never overlap.
  state.recordSize += size;
  if (set.layers.Count() == 1) set.dataOffset = layer->dataOffset;
  set.dataSize += size;
  info->id = layer->info.id;
  return layer;
}

// Replaces the first # of a counted name: the pattern "Mask #" with "Lamp" gives "Mask Lamp" and
// length 9. Without a # or an inserted name the pattern is copied as it is, all 64 bytes.
void NameWithGroup(std::uint8_t out[64], const std::uint8_t* pattern, const unsigned char* inserted) {
  const std::uint8_t* text = pattern + 1;
  const std::uint32_t length = pattern[0];
  const std::uint8_t* hash = static_cast<const std::uint8_t*>(std::memchr(text, '#', length));
  if (!hash || !inserted) {
    std::memcpy(out, pattern, 64);
    return;
  }
  std::uint32_t before = std::uint32_t(hash - text);
  std::uint32_t after = length - before - 1;
  std::uint32_t middle = inserted[0];
  // Each of the three parts is cut so the whole stays within 63 characters.
  before = std::min<std::uint32_t>(before, 63);
  // Earlier parts have priority: with 10 characters before and 60 inserted, 53 of the inserted
  // ones fit and nothing after the # remains.
  middle = std::min<std::uint32_t>(middle, 63 - before);
  after = std::min<std::uint32_t>(after, 63 - before - middle);
  out[0] = std::uint8_t(before + middle + after);
  std::memcpy(out + 1, text, before);
  std::memcpy(out + 1 + before, inserted + 1, middle);
  std::memcpy(out + 1 + before + middle, hash + 1, after);
}

}  // namespace

// Also sets the abort mark, so loops that poll UEAborted stop. The 0 it returns carries no meaning
// for callers here, which go on to return their own failure value.
std::int32_t SetMemError(std::int64_t size) {
  UEMemoryError(Code("LAYR"), 1, size, nullptr);
  UESetAborted(true);
  return 0;
}

std::int32_t AddSet(LayerPixelState& state, const unsigned char* name) {
  unsigned char made[256];
  if (!name) {
    const int n = std::snprintf(reinterpret_cast<char*>(made + 1), 255, "Set #%u", state.sets.Count() + 1);
    // snprintf returns the length it wanted, not what it wrote, hence the limit to the 254
    // characters that fit.
    made[0] = std::uint8_t(std::min(n, 254));
    name = made;
  }
  // The name block first: a set is appended only whole.
  LayerSet set{};
  if (!SetName(set, name)) return -1;
  if (!state.sets.Append(std::move(set))) return -1;
  return std::int32_t(state.sets.Count() - 1);
}

// On success the caller's description holds the new ID. A refusal by LayerInfoCheck is passed on
// as its own code, so callers must test for anything but 0, not just -1.
std::int32_t AddLayer(LayerPixelState& state, TWLayerInfo* info, ShaderInstance* shader) {
  if (!state.sets.Count()) return -1;
  info->id = 0;
  if (const std::int32_t check = LayerInfoCheck(*info)) return check;
  return AppendLayer(state, state.sets.Count() - 1, info, shader) ? 0 : -1;
}

std::int32_t AddBitMask(LayerPixelState& state, TWLayerInfo* info, ShaderInstance* shader, GroupRec* const* groups,
                        const unsigned char* const* groupNames, std::uint32_t groupCount, const unsigned char* setName) {
  if (!state.sets.Count()) return -1;
  // On entry size is the number of bits wanted, limited by the groups given: size 10 with 12
  // groups makes 10 bits in 2 carrier bytes. With no groups a single bit is made, named after the
  // set.
  std::uint32_t n = std::min<std::uint32_t>(std::uint32_t(std::max(info->size, 0)), groupCount);
  const bool withGroups = n != 0;
  if (!withGroups) n = 1;
  // Read before the flags are rewritten, because the carrier loses this flag and the bit layers
  // get it back.
  const bool groupMask = info->flags & kLayerGroupMask;
  const std::int32_t carrierBytes = std::int32_t((n + 7) / 8);
  info->size = carrierBytes;
  // The carrier itself is not output. CombinePixel merges its bits by OR ahead of the no-combine
  // test.
  info->flags = (info->flags & ~(kLayerOutput | kLayerGroupMask)) | kLayerNoCombine;
  std::memset(info->defaultData, 0, std::size_t(carrierBytes));
  info->id = 0;
  if (const std::int32_t check = LayerInfoCheck(*info)) return check;
  const std::uint32_t setIndex = state.sets.Count() - 1;
  // The carrier goes first: the bit layers need its ID, and NewShadePixel must reset its bytes
  // before they set bits in them.
  if (!AppendLayer(state, setIndex, info, shader)) return -1;
  TWLayerInfo bit = *info;
  // Bit layers take no space in the record; their value lives in the carrier.
  bit.size = 0;
  bit.flags = info->flags | kLayerOutput | (groupMask ? kLayerGroupMask : 0);
  for (std::uint32_t i = 0; i < n; ++i) {
    const unsigned char* inserted = setName;
    // A group without a name inserts nothing, so its layer keeps the # of the pattern.
    if (withGroups) inserted = groupNames && groupNames[i] && groupNames[i][0] ? groupNames[i] : nullptr;
    NameWithGroup(bit.name, info->name, inserted);
    if (const std::int32_t check = LayerInfoCheck(bit)) return check;
    TWLayerInfo made = bit;
    LayerRecord* layer = AppendLayer(state, setIndex, &made, shader);
    if (!layer) return -1;
    layer->info.carrierId = info->id;
    layer->bitNumber = std::int32_t(i);
    // A null group lets every sample of a touched set turn the bit on.
    layer->group = withGroups && groups ? groups[i] : nullptr;
  }
  return 0;
}

namespace {

TWLayerInfo TransparencyInfo(const LayerRecord& served) {
  TWLayerInfo t;
  std::memset(&t, 0, sizeof t);
  LayerInfoInit(&t);
  t.type = 2;
  t.size = 4;
  t.flags = kLayerNoCombine;
  t.standardKind = 9;
  // Alpha 0 with full colour means that a position no sample has reached counts as fully
  // transparent.
  const std::uint8_t defaults[4] = {0, 255, 255, 255};
  std::memcpy(t.defaultData, defaults, 4);
  // The leading byte is the length, 12, and must follow any change of the text.
  static const unsigned char kName[] = "\x0CTransparency";
  SetLayerName(t.name, kName);
  // The passes match the served layer, so both have values in the same passes.
  t.firstPass = served.info.firstPass;
  t.lastPass = served.info.lastPass;
  return t;
}

}  // namespace

bool AddTrans(LayerPixelState& state, std::int32_t id) {
  LayerRecord* served = ID2Layer(state, id);
  if (!served || !state.sets.Count()) return false;
  TWLayerInfo t = TransparencyInfo(*served);
  if (LayerInfoCheck(t)) return false;
  // The new layer goes to the last set, which need not be the served layer's own. It keeps
  // kLayerNoCombine, so CombinePixel changes it only through the served layer's transId.
  if (!AppendLayer(state, state.sets.Count() - 1, &t, nullptr)) return false;
  // The append may have moved the served layer.
  ID2Layer(state, id)->transId = t.id;
  return true;
}

bool AddTrans2Sets(LayerPixelState& state) {
  for (std::uint32_t s = 0; s < state.sets.Count(); ++s) {
    // Each round serves the first layer still without a partner and shares the new one with all
    // that have the same passes. Layers with passes 1-2, 1-2 and 3-3 therefore get two
    // transparency layers. The layer found always matches the passes copied from it, so every
    // round makes progress and the loop ends.
    for (;;) {
      LayerSet& set = state.sets[s];
      std::uint32_t found = set.layers.Count();
      for (std::uint32_t i = 0; i < set.layers.Count(); ++i) {
        if (set.layers[i].transId == 0 && LayerNeedsTransparency(set.layers[i].info)) {
          found = i;
          break;
        }
      }
      if (found == set.layers.Count()) break;
      TWLayerInfo t = TransparencyInfo(set.layers[found]);
      if (LayerInfoCheck(t)) return false;
      LayerRecord* made = AppendLayer(state, s, &t, nullptr);
      if (!made) return false;
      // Unlike in AddTrans, this layer is merged on its own as kind 9. Standing at the end of the
      // set, it is merged after the layers that read it.
      made->info.flags &= ~kLayerNoCombine;
      LayerSet& grown = state.sets[s];
      const std::uint32_t last = grown.layers.Count() - 1;
      // The range stops short of the layer just made, so it cannot become its own partner.
      for (std::uint32_t i = found; i < last; ++i) {
        LayerRecord& l = grown.layers[i];
        if (l.transId == 0 && LayerNeedsTransparency(l.info) && l.info.firstPass == made->info.firstPass &&
            l.info.lastPass == made->info.lastPass)
          l.transId = made->info.id;
      }
    }
  }
  return true;
}

std::uint32_t Num2ModePS(std::uint32_t mode) {
  static const char* const kKeys[16] = {"mul ", "scrn", "over", "sLit", "hLit", "div ", "idiv", "dark",
                                        "lite", "diff", "smud", "hue ", "sat ", "colr", "lum ", "lbrn"};
  // Any number past the table means normal blending.
  if (mode >= 16) return Code("norm");
  const char* k = kKeys[mode];
  // The first character goes in the highest byte: "mul " becomes 0x6D756C20.
  return (std::uint32_t(std::uint8_t(k[0])) << 24) | (std::uint32_t(std::uint8_t(k[1])) << 16) |
         (std::uint32_t(std::uint8_t(k[2])) << 8) | std::uint8_t(k[3]);
}

LayerSet* LookFlagVec(TVector<LayerSet>& sets, std::int32_t bit) {
  // The bit number is taken modulo 32, which keeps the shift defined for any input.
  const std::uint32_t mask = 1u << (std::uint32_t(bit) & 31);
  for (LayerSet& set : sets)
    if (std::uint32_t(set.kindFlags) & mask) return &set;
  return nullptr;
}

std::int32_t AddImgLayer(LayerPixelState& state, CChunkImage chunk, const std::uint32_t* mode) {
  struct Kind {
    std::uint32_t code;
    std::int32_t bit;
    const char* setName;
    std::int32_t type;
    const char* layerName;
  };
  static const Kind kKinds[] = {{Code("GLOW"), 2, "Glows", 3, "Layer %d"},
                                {Code("BLUR"), 3, "Blur", 2, "Motion Blur"},
                                {Code("FORE"), 4, "Foreground", 2, "Foreground %d"},
                                {Code("BACK"), 5, "Background", 2, "Background %d"}};
  const Kind* kind = nullptr;
  for (const Kind& k : kKinds)
    if (k.code == std::uint32_t(chunk.layerId)) kind = &k;
  if (!kind) return -1;
  LayerSet* set = LookFlagVec(state.sets, kind->bit);
  if (set) {
    // A piece continues the kind's first layer whose last piece ends where it begins.
    for (LayerRecord& layer : set->layers) {
      if (!layer.chunks.Count()) continue;
      const CChunkImage& last = layer.chunks[layer.chunks.Count() - 1];
      // A piece ending at row 100 is continued by one that starts at row 100 with the same left
      // and right edges. The mode is not read in this case, so the layer keeps its blend key.
      if (last.bottom == chunk.top && last.left == chunk.left && last.right == chunk.right) {
        chunk.layerId = layer.info.id;
        if (!layer.chunks.Append(chunk)) return SetMemError(sizeof chunk), -1;
        return 0;
      }
    }
  } else {
    unsigned char name[256];
    name[0] = std::uint8_t(std::strlen(kind->setName));
    std::memcpy(name + 1, kind->setName, name[0]);
    if (AddSet(state, name) < 0) return SetMemError(sizeof(LayerSet)), -1;
    set = LastSet(state);
    // The mark lets LookFlagVec find this set for the next piece of the same kind, so there is one
    // set per kind.
    set->kindFlags |= 1 << kind->bit;
  }
  const std::uint32_t setIndex = std::uint32_t(set - state.sets.Data());
  TWLayerInfo info;
  std::memset(&info, 0, sizeof info);
  LayerInfoInit(&info);
  info.size = 4;
  info.type = kind->type;
  info.kind = kind->code;
  char text[64];
  // The number is the place within the set, from 1. "Motion Blur" has no place for it and the
  // extra argument is ignored.
  const int n = std::snprintf(text, sizeof text, kind->layerName, int(set->layers.Count()) + 1);
  info.name[0] = std::uint8_t(std::min(n, 63));
  std::memcpy(info.name + 1, text, info.name[0]);
  if (const std::int32_t check = LayerInfoCheck(info)) return check;
  LayerRecord* layer = AppendLayer(state, setIndex, &info, nullptr);
  if (!layer) return -1;
  chunk.layerId = layer->info.id;
  if (!layer->chunks.Append(chunk)) return SetMemError(sizeof chunk), -1;
  if (mode) layer->info.blendKey = Num2ModePS(*mode);
  return 0;
}

bool LayerIdValid(const LayerPixelState& state, std::int32_t id) {
  // Refuses 0, negative IDs and a set number of 0 at once, so the subtraction of 1 below cannot
  // wrap.
  if (id < 0x10000) return false;
  const std::uint32_t setNumber = std::uint32_t(id) >> 16, layerNumber = std::uint32_t(id) & 0xFFFF;
  return setNumber <= state.sets.Count() && layerNumber != 0 && layerNumber <= state.sets[setNumber - 1].layers.Count();
}

// The pointer holds only until the next layer or set is appended.
LayerRecord* ID2Layer(LayerPixelState& state, std::int32_t id) {
  if (!LayerIdValid(state, id)) return nullptr;
  return &state.sets[(std::uint32_t(id) >> 16) - 1].layers[(std::uint32_t(id) & 0xFFFF) - 1];
}

// firstPass and lastPass are not written, so the caller's own values stay in the description.
void ExportLayer(const LayerRecord& layer, TWLayerInfo* info) {
  const TWLayerInfo& l = layer.info;
  info->id = l.id;
  info->flags = l.flags;
  info->type = l.type;
  info->size = l.size;
  info->standardKind = l.standardKind;
  info->carrierId = l.carrierId;
  info->blendKey = l.blendKey;
  std::memcpy(info->defaultData, l.defaultData, sizeof l.defaultData);
  std::memcpy(info->name, l.name, sizeof l.name);
  info->kind = l.kind;
  info->userValue = l.userValue;
}

// An ID of 0 starts at the set's first layer, and passing the description back steps to the next;
// setIndex matters only for the start. In a set of two layers, 0x10002 leads to 0x10003, which is
// not valid, and -1 ends the walk without entering the next set.
std::int32_t EnumLayer(LayerPixelState& state, std::int32_t setIndex, TWLayerInfo* info) {
  const LayerRecord* found = nullptr;
  if (info->id == 0) {
    if (setIndex < 0 || std::uint32_t(setIndex) >= state.sets.Count() || !state.sets[setIndex].layers.Count()) return -1;
    found = &state.sets[setIndex].layers[0];
  } else {
    found = ID2Layer(state, info->id + 1);
  }
  if (!found) return -1;
  ExportLayer(*found, info);
  return 0;
}

void TouchSet(LayerPixelState& state, std::int32_t setIndex) {
  // An index outside the sets is ignored, so callers need not check it.
  if (setIndex >= 0 && std::uint32_t(setIndex) < state.sets.Count()) state.sets[setIndex].touched = true;
}

bool GetProcessVec(const LayerPixelState& state, TVector<std::int32_t>* ids) {
  for (const LayerSet& set : state.sets)
    for (const LayerRecord& layer : set.layers)
      if ((layer.info.flags & kLayerPostProcess) && !ids->Append(layer.info.id)) return false;
  return true;
}

// Uses the same flag test as GetProcessVec, so ExecPostProcess can report the size of the list it
// failed to build.
std::int32_t NumPostProc(const CLayersManager& manager) {
  if (!manager.states.Count()) return 0;
  std::int32_t n = 0;
  for (const LayerSet& set : manager.states[0].sets)
    for (const LayerRecord& layer : set.layers) n += (layer.info.flags & kLayerPostProcess) ? 1 : 0;
  return n;
}

std::int32_t NumLayersPSD(const CLayersManager& manager) {
  if (!manager.states.Count()) return 0;
  std::int32_t n = 0;
  for (const LayerSet& set : manager.states[0].sets) {
    std::int32_t written = 0;
    for (const LayerRecord& layer : set.layers)
      written += (!(layer.info.flags & kLayerGroupMask) && layer.chunks.Count()) ? 1 : 0;
    // A set with anything to write adds two entries around its layers unless it is marked as
    // having no group: 3 layers count as 5. Sets without image pieces add nothing, and group masks
    // are left out.
    if (written) n += written + ((set.kindFlags & kSetNoGroup) ? 0 : 2);
  }
  return n;
}

LayerRecord* LookGrpMask(LayerSet& set) {
  // The first group mask wins if the set has several.
  for (LayerRecord& layer : set.layers)
    if (layer.info.flags & kLayerGroupMask) return &layer;
  return nullptr;
}

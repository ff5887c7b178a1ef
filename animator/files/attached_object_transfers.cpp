/*
 * Moves the records that hang on scene elements (texture maps, group map entries, constraints,
 * morph sets, skins, deformer data, plug-in instances) between memory and a stream. One routine
 * serves reading, writing and skipping, picked by the mode argument, so the order of calls in a
 * body is the stream layout and moving a line changes the format in both directions. The list
 * routines build on TransferNodeList, which handles the count and makes, links or frees the nodes.
 * Elements and selection sets travel as ids and positions and are looked up at once on reading, so
 * what they name has to be findable by then. Routines that replace an owner's list read the new
 * one whole before freeing the old.
 */
#include "animator/files/attached_object_transfers.h"

#include <bit>
#include <memory>
#include <vector>

#include "animator/elements/records/element_kind_records.h"
#include "animator/files/deformer_chunk_services.h"
#include "animator/files/display_mesh_transfer.h"
#include "animator/files/linked_field_transfer.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/rigging/constraint_node.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/materials_services.h"
#include "animator/scene/rigging_services.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/map_record.h"
#include "base/counted_alloc.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"
#include "base/object_list.h"

using Atlas::Strm_Stream;

namespace {

// The three mode tests go through TransferModeOf; the code below relies on them and does not
// compare the raw mode value itself.
bool Reading(int mode) { return TransferModeOf(mode) == kTransferRead; }
bool Writing(int mode) { return TransferModeOf(mode) == kTransferWrite; }
bool Skipping(int mode) { return TransferModeOf(mode) == kTransferSkip; }

// Values that say what follows (counts, selectors, presence bytes) are read
// also when skipping, so that what follows can be passed over.
void TransferLeadInt32(Strm_Stream& s, std::int32_t* field, int mode) {
  // A skip stores into *field as well, which is why the callers hand in a local variable and not
  // the live field.
  if (Skipping(mode)) {
    *field = std::int32_t(Atlas::Strm_Read32Native(s));
  } else {
    TransferInt32(s, field, mode);
  }
}

// The nodes of a list in order, for writing.
template <class Node>
std::vector<Node*> NodesOf(Atlas::ObjectNode* head) {
  std::vector<Node*> nodes;
  for (Atlas::ObjectNode* n = head; n; n = n->next) nodes.push_back(static_cast<Node*>(n));
  return nodes;
}

// Appends node to the list that ends at *tail (head in *head).
void Append(Atlas::ObjectNode** head, Atlas::ObjectNode** tail, Atlas::ObjectNode* node) {
  Atlas::ObjectNodeInsertAfter(*tail, node);
  if (!*head) *head = node;
  *tail = node;
}

// A list transfer: the count, then each entry.  Read, entries are made by
// `make`, read and linked; a failure part-way frees what was read through
// `free` and passes on.
template <class Node, class Make, class Each, class Free>
Atlas::ObjectNode* TransferNodeList(Strm_Stream& s, Atlas::ObjectNode* head, std::uint32_t minBytes, int mode,
                                    Make make, Each each, Free free) {
  // head is looked at only when writing. The other modes start from 0 and take the count from the
  // stream, so a caller may pass its current list in any mode. minBytes is the least room one
  // entry can take, used to reject an impossible count.
  std::int32_t count = Writing(mode) ? Atlas::ObjectNodeCount(head) : 0;
  count = TransferCount(s, count, minBytes, mode);
  if (Writing(mode)) {
    // The nodes are collected first, so the walk does not depend on the links while each runs.
    for (Node* n : NodesOf<Node>(head)) each(n);
    return head;
  }
  if (!Reading(mode)) {
    // Nothing is made on a skip: each gets null once per entry and has to supply a scratch object
    // or pass the null to something that accepts it.
    for (std::int32_t i = 0; i < count; ++i) each(nullptr);
    return nullptr;
  }
  Atlas::ObjectNode* readHead = nullptr;
  Atlas::ObjectNode* tail = nullptr;
  try {
    for (std::int32_t i = 0; i < count; ++i) {
      Node* node = make();
      // Linked before it is read: if each throws, the half-read node is already in the list and is
      // freed with the ones before it.
      Append(&readHead, &tail, node);
      each(node);
    }
  } catch (...) {
    if (readHead) free(readHead);
    throw;
  }
  return readHead;
}

void TransferDataBlock(Strm_Stream& s, std::vector<std::uint8_t>* data, int mode) {
  // data is touched only when reading or writing, so it may be a throwaway on a skip. An empty
  // vector is written as the length 0 alone, and a length of 0 or less read back clears the
  // vector.
  std::int32_t length = Writing(mode) ? std::int32_t(data->size()) : 0;
  TransferLeadInt32(s, &length, mode);
  if (length <= 0) {
    if (Reading(mode)) data->clear();
    return;
  }
  // Tested before the vector grows, so a damaged length such as 0x7FFFFFFF raises end of data and
  // does not ask for 2 GB of memory.
  if (!Writing(mode) && std::uint32_t(length) > Atlas::Strm_BytesLeft(s)) throw Atlas::FS_EndOfDataX();
  if (Reading(mode)) data->assign(std::size_t(length), 0);
  TransferRawBytes(s, Reading(mode) || Writing(mode) ? data->data() : nullptr, std::uint32_t(length), mode);
}

// A record that carries itself; read with none, made by `make` (none: the
// record cannot be read).
template <class Make>
void TransferOwnRecord(Strm_Stream& s, std::unique_ptr<OwnTransferRecord>* record, int mode, Make make) {
  // On reading, a record that is already there is reused and make is called only for a missing
  // one. make may return null when the service that builds the record is not installed; that ends
  // in the format error below, since the position of the next field would be unknown.
  if (Reading(mode) && !*record) *record = make();
  if (!*record) {
    // Without the record the bytes that stand for it are unknown.
    if (Writing(mode)) throw Atlas::FS_WriteErrorX();
    throw Atlas::Strm_FormatErrorX();
  }
  (*record)->Transfer(s, mode);
}

// May be null, so each caller tests it before asking for a new record.
MapPartServices* MapParts() { return MapPartSlot::Get(); }

}  // namespace

void TransferInt32s(Strm_Stream& s, std::int32_t* fields, int count, int mode) {
  for (int i = 0; i < count; ++i) TransferInt32(s, &fields[i], mode);
}
void TransferInt16s(Strm_Stream& s, std::int16_t* fields, int count, int mode) {
  for (int i = 0; i < count; ++i) TransferUInt16(s, &fields[i], mode);
}
void TransferDoubles(Strm_Stream& s, double* fields, int count, int mode) {
  for (int i = 0; i < count; ++i) TransferDouble(s, &fields[i], mode);
}
void TransferBools(Strm_Stream& s, std::uint8_t* fields, int count, int mode) {
  for (int i = 0; i < count; ++i) TransferBool(s, &fields[i], mode);
}

// Passes a count and returns the one that holds for the mode: the caller's own when writing, the
// stream's otherwise. With minBytes 8 and 40 bytes left, a count of 5 is accepted and 6 throws, so
// callers can size vectors by the result.
std::int32_t TransferCount(Strm_Stream& s, std::int32_t count, std::uint32_t minBytes, int mode) {
  TransferLeadInt32(s, &count, mode);
  // The product is taken in 64 bits: a count of 0x20000000 times 8 would wrap to 0 in 32 bits and
  // pass the test. A negative count is refused by itself.
  if (!Writing(mode) && (count < 0 || std::uint64_t(count) * minBytes > Atlas::Strm_BytesLeft(s)))
    throw Atlas::FS_EndOfDataX();
  return count;
}

// An element travels as its id, with 0 for none. On reading, *element is replaced by whatever the
// lookup gives for the id; on a skip it is neither read nor changed.
void TransferElementId(Strm_Stream& s, Element** element, int mode) {
  std::int32_t id = Writing(mode) && *element ? (*element)->id : 0;
  TransferInt32(s, &id, mode);
  if (Reading(mode)) *element = id ? Element_FindByIdFast(id) : nullptr;
}

// A set is named by its place in the list, counted from 1, with 0 for none. The reference
// therefore holds only while the sets keep the order they had when it was written. Anything below
// 1 reads as no set.
void TransferSelectionSetRef(Strm_Stream& s, SelectionSet** set, int mode) {
  std::int32_t position = Writing(mode) && *set ? Atlas::ObjectNodePosition(*set) : 0;
  TransferInt32(s, &position, mode);
  if (Reading(mode)) *set = position >= 1 ? SelectionSet_AtIndex(position) : nullptr;
}

void TransferSelectionSetPairs(Strm_Stream& s, SelectionSetPairs* pairs, int mode) {
  TransferInt32(s, &pairs->mode, mode);
  // Each pair takes 8 bytes: the set's position and its value. The size of entries is passed in
  // every mode, but TransferCount replaces it with the stream's count unless writing.
  const std::int32_t count = TransferCount(s, std::int32_t(pairs->entries.size()), 8, mode);
  if (Reading(mode)) pairs->entries.assign(std::size_t(count), {});
  for (std::int32_t i = 0; i < count; ++i) {
    SelectionSetPairs::Entry scratch;
    // On a skip entries keeps its own size, which may be smaller than count, so the fields go
    // through a scratch entry and the vector is not indexed.
    SelectionSetPairs::Entry& e = Reading(mode) || Writing(mode) ? pairs->entries[std::size_t(i)] : scratch;
    TransferSelectionSetRef(s, &e.set, mode);
    TransferInt32(s, &e.value, mode);
  }
}

void TransferLightObjectSets(Strm_Stream& s, LightObjectList* list, int mode) {
  // The mode is 16 bits in memory and 32 in the stream, so it goes through a wider local and is
  // narrowed only on reading.
  std::int32_t listMode = list->mode;
  TransferInt32(s, &listMode, mode);
  if (Reading(mode)) list->mode = std::uint16_t(listMode);
  const std::int32_t count = TransferCount(s, std::int32_t(list->entries.size()), 8, mode);
  // Reading fills a separate vector that is handed over at the end, so a stream that breaks off
  // part-way leaves the list's entries as they were.
  std::vector<LightObjectEntry> entries = Reading(mode) ? std::vector<LightObjectEntry>(std::size_t(count))
                                                        : list->entries;
  for (std::int32_t i = 0; i < count; ++i) {
    LightObjectEntry scratch;
    LightObjectEntry& e = Reading(mode) || Writing(mode) ? entries[std::size_t(i)] : scratch;
    TransferSelectionSetRef(s, &e.set, mode);
    TransferInt32(s, &e.flags, mode);
  }
  if (Reading(mode)) LightObjectList_AssignEntries(list, entries);
}

void TransferShadowSettings(Strm_Stream& s, ShadowSettings* pair, int mode) {
  // The type decides whether two words follow, so a skip must really read it. That overwrites
  // pair->type on a skip too.
  if (Skipping(mode)) {
    pair->type = std::int16_t(Atlas::Strm_Read16Native(s));
  } else {
    TransferUInt16(s, &pair->type, mode);
  }
  // The type also picks the row: type 1 moves values[1] and leaves values[0] alone. For a type
  // other than 0 or 1 no words are in the stream, and the test keeps the index within the two rows
  // used here.
  if (pair->type == 0 || pair->type == 1) TransferInt32s(s, pair->values[pair->type], 2, mode);
}

void TransferSoundMarker(Strm_Stream& s, SoundMarker* marker, int mode) {
  TransferInt32(s, &marker->value, mode);
  TransferDoubles(s, marker->times, 2, mode);
  TransferFWString(s, &marker->name, mode);
}

void TransferSoundCues(Strm_Stream& s, std::vector<SoundMarker>* cues, int mode) {
  // A cue is at least its word, two times and a name's length byte.
  const std::int32_t count = TransferCount(s, std::int32_t(cues->size()), 21, mode);
  if (Reading(mode)) cues->assign(std::size_t(count), {});
  for (SoundMarker& m : *cues) TransferSoundMarker(s, &m, mode);
}

void TransferMovieSequence(Strm_Stream& s, MovieSequence* sequence, int mode) {
  TransferInt32s(s, sequence->words, 3, mode);
  TransferDouble(s, &sequence->rate, mode);
  TransferInt32(s, &sequence->last, mode);
}

void TransferImageOptions(Strm_Stream& s, ImageOptions* options, int mode) {
  TransferBool(s, &options->on, mode);
  TransferImageLocator(s, &options->image, mode);
  TransferInt32(s, &options->flag, mode);
  TransferInt32(s, &options->wrap, mode);
  // The project file keeps them the other way round.
  TransferRect16(s, &options->rects[1], mode);
  TransferRect16(s, &options->rects[0], mode);
  TransferDouble(s, &options->blur, mode);
  TransferInt32(s, &options->samples, mode);
  TransferMovieSequence(s, &options->sequence, mode);
}

namespace {

// The value words of a shader value as the transfer carries them: value,
// preview, default, minimum, maximum.
void ValueWords(ShaderValue& p, std::uint32_t* (&out)[5]) {
  // The order matters to TransferShaderValues: types that carry fewer than five words take them
  // from the front, two for ARGB and three for POPU.
  out[0] = &p.value;
  out[1] = &p.preview;
  out[2] = &p.defaultValue;
  out[3] = &p.minimum;
  out[4] = &p.maximum;
}

// The word holds the bits of a float, not a number to convert: 0x3F800000 goes out as 1.0 and
// comes back as 0x3F800000. An ordinary cast would turn it into a huge value.
void TransferRealWord(Strm_Stream& s, std::uint32_t* word, int mode) {
  float real = std::bit_cast<float>(*word);
  TransferFloat(s, &real, mode);
  if (Reading(mode)) *word = std::bit_cast<std::uint32_t>(real);
}

// A colour word as its four bytes A, R, G, B.
void TransferColourWord(Strm_Stream& s, std::uint32_t* word, int mode) {
  std::uint8_t bytes[4];
  // High byte first: 0xFF102030 gives FF, 10, 20, 30, and the shifts below put them back in the
  // same places whatever the machine's byte order.
  for (int i = 0; i < 4; ++i) bytes[i] = std::uint8_t(*word >> (24 - 8 * i));
  for (std::uint8_t& b : bytes) TransferUInt8(s, &b, mode);
  if (Reading(mode))
    *word = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

// Any nonzero word is written as true and comes back as 1, so a 5 does not survive the trip as 5.
void TransferTruthWord(Strm_Stream& s, std::uint32_t* word, int mode) {
  std::uint8_t truth = *word ? 1 : 0;
  TransferBool(s, &truth, mode);
  if (Reading(mode)) *word = truth ? 1u : 0u;
}

}  // namespace

void TransferShaderValues(Strm_Stream& s, ShaderValueSet* set, int mode) {
  TransferSizedRecord(s, set != nullptr, mode, [&] {
    // 13 is the least a value can take: three words of 4 bytes and the length byte of an empty
    // name. Values of an unlisted type have nothing after that.
    const std::int32_t count = TransferCount(s, std::int32_t(set->values.size()), 13, mode);
    if (Reading(mode)) {
      // Cleared before resizing so that every value starts fresh. With resize alone, old entries
      // would keep words that their new type does not carry, and an old custom record would be
      // reused.
      set->values.clear();
      set->values.resize(std::size_t(count));
    }
    for (ShaderValue& p : set->values) {
      TransferInt32(s, &p.channel, mode);
      TransferInt32(s, &p.type, mode);
      TransferInt32(s, &p.flags, mode);
      TransferPString(s, p.name, mode);
      std::uint32_t* w[5];
      ValueWords(p, w);
      // The type has just been read and decides how many words follow and in which form. A new
      // type needs a case here, and once files hold it the layout of that case is fixed.
      switch (p.type) {
        case Atlas::MakeFourCC("ARGB"):
        case Atlas::MakeFourCC("CRGB"):
          TransferColourWord(s, w[0], mode);
          TransferColourWord(s, w[1], mode);
          break;
        case Atlas::MakeFourCC("BOOL"):
          TransferTruthWord(s, w[0], mode);
          TransferTruthWord(s, w[1], mode);
          break;
        case Atlas::MakeFourCC("CUST"):
          TransferOwnRecord(s, &p.custom, mode, [] {
            MapPartServices* parts = MapParts();
            return parts ? parts->NewCustomData() : nullptr;
          });
          break;
        case Atlas::MakeFourCC("POPU"):
          for (int i = 0; i < 3; ++i) TransferInt32(s, w[i], mode);
          break;
        case Atlas::MakeFourCC("REAL"):
        case Atlas::MakeFourCC("UREL"):
          for (std::uint32_t* word : w) TransferRealWord(s, word, mode);
          break;
        case Atlas::MakeFourCC("SINT"):
        case Atlas::MakeFourCC("UINT"):
          for (std::uint32_t* word : w) TransferInt32(s, word, mode);
          break;
        // Such a value carries no words: after reading, its five words keep their defaults.
        default: break;
      }
    }
  });
}

namespace {

void TransferProjection(Strm_Stream& s, MapRecord* map, int mode) {
  TransferSizedRecord(s, map != nullptr, mode, [&] {
    ProjectionParameters& p = map->params;
    // Every projection starts with this word. What follows depends on map->projection, which
    // TransferTextureMap has moved in the record before this one.
    TransferInt32(s, &p.lead, mode);
    // The cases share the same arrays but use different amounts of them; case 2 takes three words
    // and four doubles, case 6 nine doubles and one word. Slots a case does not name are not
    // carried and keep what they held.
    switch (map->projection) {
      case 2:
        TransferInt32s(s, p.words, 3, mode);
        TransferDoubles(s, p.doubles, 4, mode);
        TransferUInt16(s, &p.shortValue, mode);
        break;
      case 3:
        TransferInt32s(s, p.words, 4, mode);
        TransferDoubles(s, p.doubles, 4, mode);
        break;
      case 6:
        TransferDoubles(s, p.doubles, 9, mode);
        TransferBools(s, p.truths, 2, mode);
        TransferInt32(s, &p.words[0], mode);
        break;
      case 7:
      case 8:
      case 9:
        TransferInt32(s, &p.words[0], mode);
        TransferDouble(s, &p.doubles[0], mode);
        break;
      case kProjectionShaderMap: {
        TransferInt32s(s, p.words, 3, mode);
        TransferDoubles(s, p.doubles, 3, mode);
        std::uint8_t present = p.shaderValues ? 1 : 0;
        TransferBool(s, &present, mode);
        // Reading replaces any earlier set, either with a new empty one to fill or with none, so
        // no values of the old shader remain.
        if (Reading(mode)) p.shaderValues = present ? std::make_unique<ShaderValueSet>() : nullptr;
        if (present) {
          TransferInt32(s, &p.shaderValues->shaderId, mode);
          TransferInt32(s, &p.shaderValues->version, mode);
          TransferShaderValues(s, p.shaderValues.get(), mode);
        }
        break;
      }
      default:
        TransferInt32s(s, p.words, 3, mode);
        TransferDoubles(s, p.doubles, 3, mode);
        break;
    }
  });
}

}  // namespace

void MapHDRSettingsTransfer(Strm_Stream& s, MapHDRSettings& h, int mode) {
  TransferInt32(s, &h.version, mode);
  // The low range goes first, then the high, each in the same five steps. The tone channels are
  // not part of this routine; TransferHdri adds them after it for the map settings.
  for (MapHDRRange* level : {&h.low, &h.high}) {
    TransferFloat(s, &level->value, mode);
    TransferFloat(s, &level->measured, mode);
    TransferByteQuad(s, level->colour, mode);
    TransferInt32(s, &level->channel, mode);
    TransferInt32(s, &level->mode, mode);
  }
  TransferBool(s, &h.tone.enabled, mode);
  for (float& v : h.tone.values) TransferFloat(s, &v, mode);
}

namespace {

void TransferHdri(Strm_Stream& s, MapHDRSettings& h, int mode) {
  MapHDRSettingsTransfer(s, h, mode);
  TransferInt32s(s, h.tone.channels, 4, mode);
}

void TransferChannelIds(Strm_Stream& s, MapRecord& m, int mode) {
  TransferInt32(s, &m.channelFolder, mode);
  TransferInt32s(s, m.placementChannels, 8, mode);
  TransferInt32s(s, m.parameterChannels, 9, mode);
  TransferInt32(s, &m.projectionFolder, mode);
  TransferInt32s(s, m.projectionChannels, 4, mode);
}

// The blocks and names of a LightWave-style import step, each a data block.
void TransferLightWaveBlocks(Strm_Stream& s, MapImportLightWave& lw, int mode) {
  for (std::vector<std::uint8_t>* block : {&lw.surface, &lw.procedural, &lw.reflection}) TransferDataBlock(s, block, mode);
  for (Atlas::ByteBlock* name : {&lw.imageName, &lw.alphaName}) {
    std::vector<std::uint8_t> bytes;
    // The names are ByteBlocks, so they pass through a byte vector to share TransferDataBlock. An
    // empty name is written as length 0 without asking for its bytes.
    if (Writing(mode) && !name->IsEmpty()) bytes.assign(name->Bytes(), name->Bytes() + name->Length());
    TransferDataBlock(s, &bytes, mode);
    if (Reading(mode)) *name = Atlas::ByteBlock(bytes.data(), std::int32_t(bytes.size()));
  }
}

// A step as its kind, four fractions and a word (zeros where its kind has
// none), then a LightWave-style step's blocks.
void TransferImportStep(Strm_Stream& s, std::unique_ptr<MapImport>& step, int mode) {
  std::int32_t kind = Writing(mode) ? step->kind : 0;
  TransferInt32(s, &kind, mode);
  // The object is made from the kind just read, and its class then decides where the following
  // values go. Make gives null for a kind it does not know; the casts below then give null too,
  // and the fractions and the word are read and dropped.
  std::unique_ptr<MapImport> read = Reading(mode) ? MapImport::Make(kind) : nullptr;
  MapImport* target = Reading(mode) ? read.get() : step.get();
  // Stands in for kinds without fractions: zeros are written from it, and what is read into it is
  // discarded. The stream thus has four floats for every kind.
  float noFractions[4] = {};
  float* fractions = noFractions;
  if (auto* size = dynamic_cast<MapImportImageSize*>(target)) fractions = size->fractions;
  if (auto* apply = dynamic_cast<MapImportImageApply*>(target)) fractions = apply->fractions;
  auto* shader = dynamic_cast<MapImportShader*>(target);
  auto* lightWave = dynamic_cast<MapImportLightWave*>(target);
  // One word serves two classes: a shader step's value or a LightWave-style step's role code.
  // Other kinds write 0.
  std::int32_t word = shader ? shader->value : lightWave ? std::int32_t(lightWave->roleCode) : 0;
  for (int i = 0; i < 4; ++i) TransferFloat(s, &fractions[i], mode);
  TransferInt32(s, &word, mode);
  if (Reading(mode) && shader) shader->value = word;
  if (Reading(mode) && lightWave) lightWave->roleCode = std::uint32_t(word);
  // A LightWave-style step is nothing without its blocks: they come along.
  if (lightWave) TransferLightWaveBlocks(s, *lightWave, mode);
  // A kind no import knows comes from a damaged stream: the map keeps the
  // rest of what was read and has nothing pending.
  if (Reading(mode)) step = std::move(read);
}

// The settings the map files carry by name, a sized block of their own.
void TransferMapSettings(Strm_Stream& s, MapRecord& m, int mode) {
  TransferSizedRecord(s, true, mode, [&] {
    TransferInt16s(s, &m.role, 1, mode);
    TransferInt16s(s, &m.mapType, 1, mode);
    TransferInt16s(s, &m.channelUse, 1, mode);
    TransferInt32(s, &m.options, mode);
    TransferInt16s(s, &m.legacyKind, 1, mode);
    TransferInt32(s, &m.mapFlags, mode);
    TransferInt16s(s, &m.interpolation, 1, mode);
    TransferInt32(s, &m.multiplyLevel, mode);
    TransferDoubles(s, m.offset, 3, mode);
    TransferDoubles(s, m.rotation, 3, mode);
    TransferDoubles(s, m.velocity, 3, mode);
    TransferDouble(s, &m.bumpScale, mode);
    TransferDouble(s, &m.colorScale, mode);
    TransferDouble(s, &m.displaceScale, mode);
    TransferDouble(s, &m.displaceOffset, mode);
    TransferFloat(s, &m.mmapValue, mode);
    TransferInt16s(s, &m.mmapCount, 1, mode);
    TransferDouble(s, &m.opacity, mode);
    TransferDoubles(s, m.falloff, 3, mode);
    TransferInt16s(s, &m.repeatH, 1, mode);
    TransferInt16s(s, &m.repeatV, 1, mode);
    TransferInt32(s, &m.alignment, mode);
    TransferInt32(s, &m.alignTarget, mode);
    TransferInt32(s, &m.frameCountOverride, mode);
    TransferInt32(s, &m.startFrame, mode);
    TransferInt32(s, &m.frameFromChannel, mode);
    TransferInt32(s, &m.channelFrame, mode);
    TransferInt32(s, &m.frameChannel, mode);
    for (float& v : m.bounds.values) TransferFloat(s, &v, mode);
    TransferHdri(s, m.hdr, mode);
    TransferChannelIds(s, m, mode);
    // A presence byte tells whether a step follows. The writer may rely on step being non-null in
    // TransferImportStep because of this test, and reading an absent step drops one the map
    // already had.
    std::uint8_t step = m.importAdjust ? 1 : 0;
    TransferBool(s, &step, mode);
    if (step) TransferImportStep(s, m.importAdjust, mode);
    else if (Reading(mode)) m.importAdjust.reset();
  });
}

}  // namespace

void TransferTextureMap(Strm_Stream& s, MapRecord* map, int mode) {
  // The body uses map freely, so it counts on TransferSizedRecord not running it when told that
  // there is no map.
  TransferSizedRecord(s, map != nullptr, mode, [&] {
    TransferInt32s(s, map->head, 2, mode);
    // Must be read before TransferProjection runs at the end, as it selects the layout there.
    TransferInt16s(s, &map->projection, 1, mode);
    TransferInt16s(s, map->codes, 4, mode);
    TransferRect16(s, &map->imageRect, mode);
    TransferRect16(s, &map->cropRect, mode);
    TransferImageLocator(s, &map->imageFile, mode);
    TransferImageLocator(s, &map->alphaFile, mode);
    TransferInt16s(s, map->shorts, 2, mode);
    TransferInt32s(s, map->wordsA, 2, mode);
    TransferMovieSequence(s, &map->sequence, mode);
    TransferInt32s(s, map->wordsB, 4, mode);
    TransferInt32s(s, map->wordsC, 9, mode);
    TransferDouble(s, &map->scale, mode);
    TransferFloat(s, &map->blend, mode);
    TransferDoubles(s, map->origin, 3, mode);
    TransferInt32(s, &map->wordD, mode);
    TransferDoubles(s, map->factors, 4, mode);
    TransferOwnRecord(s, &map->primitive, mode, [] {
      MapPartServices* parts = MapParts();
      return parts ? parts->NewPrimitive() : nullptr;
    });
    TransferOwnRecord(s, &map->second, mode, [] {
      MapPartServices* parts = MapParts();
      return parts ? parts->NewSecondRecord() : nullptr;
    });
    TransferInt32s(s, map->wordsE, 8, mode);
    // The six doubles of the two-dimensional array are passed as one run, starting at its first
    // element.
    TransferDoubles(s, &map->blocks[0][0], 6, mode);
    TransferDoubles(s, map->tail, 3, mode);
    TransferMapSettings(s, *map, mode);
  });
  // A record of its own after the map's, so a null map has to pass over both; this call stays
  // outside the body above for that reason.
  TransferProjection(s, map, mode);
}

void TransferTextureMapList(Strm_Stream& s, Element* owner, int mode) {
  Atlas::ObjectNode* head = Writing(mode) ? Element_GetTextureMaps(owner) : nullptr;
  // There is no sized record around the whole list, so a skip goes entry by entry, with a null map
  // that TransferTextureMap passes on. On reading, each map is made for this owner before it is
  // filled.
  Atlas::ObjectNode* read = TransferNodeList<MapRecord>(
      s, head, 8, mode,
      [&] { return static_cast<MapRecord*>(Materials::Require("materials").MapRecordCreateDefault(owner)); },
      [&](MapRecord* map) { TransferTextureMap(s, map, mode); },
      [](Atlas::ObjectNode* list) { Materials::Require("materials").MapRecordListFree(list); });
  if (!Reading(mode)) return;
  // Reached only when every map was read. A failure earlier frees the new maps and leaves the
  // owner with its old list.
  if (Atlas::ObjectNode* old = Element_GetTextureMaps(owner)) Materials::Require("materials").MapRecordListFree(old);
  Element_SetTextureMaps(owner, read);
}

void TransferGroupMapEntry(Strm_Stream& s, GroupMapEntry* entry, Element* group, int mode) {
  TransferInt32(s, &entry->entryKind, mode);
  // The kind selects the middle part: 1 a name, 2 a full texture map, any other nothing. The
  // colour, value and data block follow in every case.
  if (entry->entryKind == 1) {
    TransferFWString(s, &entry->name, mode);
  } else if (entry->entryKind == 2) {
    if (Reading(mode)) {
      MaterialsServices& materials = Materials::Require("materials");
      if (entry->map) materials.MapRecordListFree(entry->map);
      // Set to null between freeing and making, so that an exception while the new map is made
      // does not leave a pointer to the freed one for the entry's own clean-up.
      entry->map = nullptr;
      entry->map = static_cast<MapRecord*>(materials.MapRecordCreateDefault(group));
    }
    TransferTextureMap(s, entry->map, mode);
  }
  // The colour goes high byte first, the same form as in TransferColourWord.
  std::uint8_t bytes[4] = {std::uint8_t(entry->colour >> 24), std::uint8_t(entry->colour >> 16),
                           std::uint8_t(entry->colour >> 8), std::uint8_t(entry->colour)};
  for (std::uint8_t& b : bytes) TransferUInt8(s, &b, mode);
  if (Reading(mode))
    entry->colour = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
  TransferInt32(s, &entry->value, mode);
  TransferDataBlock(s, &entry->data, mode);
}

void TransferGroupMapEntries(Strm_Stream& s, GroupElement* group, int mode) {
  TransferSizedRecord(s, group != nullptr, mode, [&] {
    // 16 is the smallest entry: kind, four colour bytes, value and the data block's length, 4
    // bytes each, for a kind without a name or map.
    Atlas::ObjectNode* read = TransferNodeList<GroupMapEntry>(
        s, group->strengthMaps, 16, mode, [&] { return NewGroupMapEntry(group); },
        [&](GroupMapEntry* entry) {
          // Takes the place of the missing entry when the list is passed over.
          GroupMapEntry scratch;
          TransferGroupMapEntry(s, entry ? entry : &scratch, group, mode);
        },
        [](Atlas::ObjectNode* list) { Groups::Require("groups").FreeGroupMapEntryList(list); });
    // Leaves only this body; when writing, the list belongs to the group and must not be freed
    // below.
    if (!Reading(mode)) return;
    if (group->strengthMaps) Groups::Require("groups").FreeGroupMapEntryList(group->strengthMaps);
    group->strengthMaps = read;
  });
}

void TransferConstraintEngineData(Strm_Stream& s, ConstraintNode* node, Element* owner, int mode) {
  // The engine's data, framed by its byte count.
  if (Writing(mode)) {
    // The size is not known until the engine has written, so a 0 holds its place and is patched
    // afterwards. With at = 100 and 12 bytes of engine data the position ends at 116, and 116 -
    // 100 - 4 = 12 goes in at 100. Without an engine the 0 stays right.
    const std::uint32_t at = s.GetPosition();
    Atlas::Strm_Write32Native(s, 0);
    if (node->engine) node->engine->Write(s);
    Strm_WriteInt32At(s, std::int32_t(s.GetPosition() - at - 4), at);
    return;
  }
  // With one byte per unit, the count check also proves that the whole block lies within the
  // stream.
  std::int32_t n = TransferCount(s, 0, 1, mode);
  ConstraintEngine* engine = nullptr;
  if (Reading(mode)) {
    ConstraintInventoryServices* inventory = ConstraintInventory::Get();
    // The engine is looked up by the two codes, so they must be in the node already;
    // TransferConstraint moves them first. When no engine is found the node is left with none and
    // its data is passed over.
    engine = inventory ? inventory->ConstraintInventoryFind(owner, node->typeCode, node->secondCode) : nullptr;
    // The node owns its engine: an undo puts the recorded one in its place.
    if (node->engine != engine) delete node->engine;
    node->engine = engine;
  }
  const std::uint32_t start = s.GetPosition();
  if (engine && n > 0) engine->Read(s, n);
  // The engine is unknown code and may read more than its share, which would eat into the targets
  // that follow. The unsigned difference also catches a position moved back before start, as it
  // wraps to a large number.
  if (s.GetPosition() - start > std::uint32_t(n)) throw Atlas::FS_EndOfDataX();
  // Passes over whatever was not consumed: with n = 12 and 8 bytes read, the remaining 4. The next
  // field starts at the right place even if the engine knows only part of its data.
  SkipSizedBlock(s, n - std::int32_t(s.GetPosition() - start));
}

// The same fields as TransferConstraint but without the engine's data, so the two layouts are not
// interchangeable.
void TransferConstraintSettings(Strm_Stream& s, ConstraintNode* node, int mode) {
  TransferInt32(s, &node->typeCode, mode);
  TransferInt32(s, &node->secondCode, mode);
  TransferConstraintTargets(s, node, mode);
  TransferInt32(s, &node->channelId, mode);
}

void TransferConstraintTargets(Strm_Stream& s, ConstraintNode* node, int mode) {
  const std::int32_t count = TransferCount(s, std::int32_t(node->targets.size()), 8, mode);
  if (Writing(mode)) {
    for (ConstraintTarget& t : node->targets) {
      TransferElementId(s, &t.element, mode);
      TransferInt32(s, &t.weightChannel, mode);
    }
    return;
  }
  if (Reading(mode)) node->targets.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    ConstraintTarget t;
    TransferElementId(s, &t.element, mode);
    TransferInt32(s, &t.weightChannel, mode);
    // Both fields are read before the test, so a target whose element is not found is dropped
    // without upsetting the stream. The list may end up shorter than count.
    if (Reading(mode) && t.element) node->targets.push_back(t);
  }
  // Marks the node even if the targets read are the same as before.
  if (Reading(mode)) node->targetsChanged = true;
}

void TransferConstraint(Strm_Stream& s, ConstraintNode* node, Element* owner, int mode) {
  // The codes come before the engine data because reading that data needs them to find the engine.
  TransferInt32(s, &node->typeCode, mode);
  TransferInt32(s, &node->secondCode, mode);
  TransferConstraintEngineData(s, node, owner, mode);
  TransferConstraintTargets(s, node, mode);
  TransferInt32(s, &node->channelId, mode);
}

void TransferConstraintList(Strm_Stream& s, Element* owner, int mode) {
  TransferSizedRecord(s, owner != nullptr, mode, [&] {
    // 20 is five words of 4 bytes: the two codes, the engine data's size, the target count and the
    // channel, for a constraint with no engine data and no targets.
    Atlas::ObjectNode* read = TransferNodeList<ConstraintNode>(
        s, Writing(mode) ? Element_GetLinkedObject(owner) : nullptr, 20, mode, [] { return ConstraintNodeNew(); },
        [&](ConstraintNode* node) {
          ConstraintNode scratch;
          TransferConstraint(s, node ? node : &scratch, owner, mode);
        },
        [](Atlas::ObjectNode* list) { Rigging::Require("rigging").ConstraintListFree(list); });
    if (!Reading(mode)) return;
    // The owner keeps its old constraints until the new list is complete, then the old list is
    // freed and replaced.
    if (Atlas::ObjectNode* old = Element_GetLinkedObject(owner)) Rigging::Require("rigging").ConstraintListFree(old);
    Element_SetLinkedObject(owner, read);
  });
}

void TransferMorphTarget(Strm_Stream& s, MorphTarget* target, int mode) {
  for (MorphDataSlot& set : target->slots) {
    TransferInt32(s, &set.position, mode);
    TransferInt32(s, &set.size, mode);
    TransferInt32(s, &set.chunkCode, mode);
    TransferVertexList(s, &set.list, mode);
  }
  // A live group gives its current id; otherwise the stored id is used. A target whose group was
  // not found on reading therefore writes the same id again and does not lose it.
  std::int32_t id = Writing(mode) && target->group ? target->group->id : target->groupId;
  TransferInt32(s, &id, mode);
  if (Reading(mode)) {
    target->groupId = id;
    target->group = id ? Element_FindByIdFast(id) : nullptr;
  }
}

void TransferMorphRecord(Strm_Stream& s, MorphRecord* record, int mode) {
  TransferInt32(s, &record->flags, mode);
  TransferInt32(s, &record->amountChannel, mode);
  TransferDouble(s, &record->weight, mode);
  TransferLocator(s, &record->file, mode);
  Atlas::ObjectNode* read = TransferNodeList<MorphTarget>(
      s, record->targets, 3 * 16 + 4, mode, [] { return MorphTarget_New(); },
      [&](MorphTarget* target) {
        TransferMorphTarget(s, target, mode);
        // The pointer back to the record is not in the stream and is set as each target is read.
        target->record = record;
      },
      [](Atlas::ObjectNode* list) {
        while (list) {
          // The link is taken before the node is deleted, since it lies inside the node.
          Atlas::ObjectNode* next = list->next;
          delete static_cast<MorphTarget*>(list);
          list = next;
        }
      });
  if (Reading(mode)) record->targets = read;
}

void TransferMorphSet(Strm_Stream& s, MorphSet* set, int mode) {
  TransferFWString(s, &set->name, mode);
  TransferInt32(s, &set->flags, mode);
  TransferInt32(s, &set->channelFolder, mode);
  Atlas::ObjectNode* read = TransferNodeList<MorphRecord>(
      s, set->records, 28, mode, [] { return MorphRecord_New(); },
      [&](MorphRecord* record) {
        TransferMorphRecord(s, record, mode);
        record->set = set;
      },
      [](Atlas::ObjectNode* list) {
        // DeformationList_Free takes sets, not loose records, so the records read so far are hung
        // on a temporary set and go with it.
        auto* holder = MorphSet_New();
        holder->records = list;
        Deformers::Require("deformers").DeformationList_Free(holder);
      });
  if (Reading(mode)) set->records = read;
}

void TransferDeformationList(Strm_Stream& s, Element* owner, int mode) {
  TransferSizedRecord(s, owner != nullptr, mode, [&] {
    // 13 is the smallest set: the length byte of an empty name, then flags, folder and record
    // count at 4 bytes each.
    Atlas::ObjectNode* read = TransferNodeList<MorphSet>(
        s, Writing(mode) ? Element_GetDeformations(owner) : nullptr, 13, mode, [] { return MorphSet_New(); },
        [&](MorphSet* d) {
          MorphSet scratch;
          TransferMorphSet(s, d ? d : &scratch, mode);
          // The owner is not stored in the stream; a set read here belongs to the element whose
          // list is being read.
          if (d && Reading(mode)) d->owner = owner;
        },
        [](Atlas::ObjectNode* list) { Deformers::Require("deformers").DeformationList_Free(list); });
    if (!Reading(mode)) return;
    if (Atlas::ObjectNode* old = Element_GetDeformations(owner)) Deformers::Require("deformers").DeformationList_Free(old);
    Element_SetDeformations(owner, read);
  });
}

void TransferSkin(Strm_Stream& s, Element* element, int mode) {
  SkinData* skin = Element_GetSkin(element);
  std::uint8_t present = skin ? 1 : 0;
  if (Skipping(mode)) {
    // The presence byte is needed even on a skip, since it tells whether a skin's fields follow.
    present = Atlas::Strm_Read8(s);
  } else {
    TransferBool(s, &present, mode);
  }
  if (!present) {
    if (Reading(mode) && skin) {
      // The stream says there is no skin, so the existing one goes. It is detached first, so that
      // the element does not point at a deleted record.
      Element_SetSkin(element, nullptr);
      delete skin;
    }
    return;
  }
  // The fields pass through a local copy. When reading, the element's own skin is untouched until
  // all of them have arrived, so a failure part-way changes nothing.
  SkinData values = skin && Writing(mode) ? *skin : SkinData{};
  // The threshold is a double in memory but a float in the stream, so 0.1 comes back as the
  // nearest float and not as the same double.
  float threshold = float(values.threshold);
  TransferDoubles(s, &values.bind.m[0][0], 16, mode);
  TransferFloat(s, &threshold, mode);
  TransferInt32(s, &values.falloff, mode);
  TransferInt32(s, &values.maxInfluences, mode);
  TransferBool(s, &values.thresholdOn, mode);
  if (!Reading(mode)) return;
  // The new record first, then the old one goes; its bone records are made
  // again from the influences.
  auto* read = new SkinData;
  read->owner = element;
  read->bind = values.bind;
  read->threshold = threshold;
  read->falloff = values.falloff;
  read->maxInfluences = values.maxInfluences;
  read->thresholdOn = values.thresholdOn;
  Element_SetSkin(element, read);
  delete skin;
}

void TransferSkinBindingList(Strm_Stream& s, EffectorElement* effector, int mode) {
  // 264 bytes at least: the element id, two matrices of sixteen doubles (2 * 16 * 8 = 256) and the
  // weight count.
  const std::int32_t count = TransferCount(s, std::int32_t(effector->skinBindings.size()), 4 + 256 + 4, mode);
  std::vector<SkinBinding> read;
  for (std::int32_t i = 0; i < count; ++i) {
    SkinBinding scratch;
    SkinBinding& b = Writing(mode) ? effector->skinBindings[std::size_t(i)] : scratch;
    TransferElementId(s, &b.bound, mode);
    TransferDoubles(s, &b.matrices[0].m[0][0], 16, mode);
    TransferDoubles(s, &b.matrices[1].m[0][0], 16, mode);
    const std::int32_t n = TransferCount(s, std::int32_t(b.weights.size()), 16, mode);
    // Also done on a skip: the loop below walks b.weights, so the scratch binding needs n entries
    // for n weights to be passed over. Each takes 16 bytes, two words and a double.
    if (!Writing(mode)) b.weights.resize(std::size_t(n));
    for (SkinBinding::Weight& w : b.weights) {
      TransferInt32(s, &w.index, mode);
      TransferInt32(s, &w.value, mode);
      TransferDouble(s, &w.weight, mode);
    }
    // Kept even when the bound element was not found, unlike a constraint's target; bound may be
    // null after reading.
    if (Reading(mode)) read.push_back(std::move(b));
  }
  if (Reading(mode)) effector->skinBindings = std::move(read);
}

void TransferInfluenceEntries(Strm_Stream& s, EffectorElement* effector, int mode) {
  const std::int32_t count = TransferCount(s, std::int32_t(effector->influences.size()), 8, mode);
  // Sized to count for skipping as well as reading, so that the one loop below covers as many
  // entries as the stream holds.
  std::vector<InfluenceEntry> read(Writing(mode) ? 0 : std::size_t(count));
  std::vector<InfluenceEntry>& entries = Writing(mode) ? effector->influences : read;
  for (InfluenceEntry& e : entries) {
    TransferElementId(s, &e.element, mode);
    TransferInt32(s, &e.value, mode);
  }
  if (Reading(mode)) effector->influences = std::move(read);
}

void TransferDeformerData(Strm_Stream& s, Element* element, int mode) {
  if (Writing(mode)) {
    std::vector<std::uint8_t> bytes;
    if (DeformerContext* data = element->deformerData) {
      DeformerChunkServices* chunks = DeformerChunks::Get();
      // Thrown before anything is written for this block, so no empty block is left that would
      // read back as no data.
      if (!chunks) throw Atlas::FS_WriteErrorX();  // the data could not come back
      bytes = chunks->WriteDeformerChunks(*data);
    }
    TransferDataBlock(s, &bytes, mode);
    return;
  }
  std::vector<std::uint8_t> bytes;
  TransferDataBlock(s, &bytes, mode);
  // An empty block leaves the element's present deformer data as it is; it does not remove it.
  if (!Reading(mode) || bytes.empty()) return;
  DeformerChunkServices* chunks = DeformerChunks::Get();
  if (!chunks) throw Atlas::Strm_FormatErrorX();
  // Built before the old data is deleted, so an exception while the chunks are read leaves the
  // element with what it had.
  DeformerContext* data = chunks->ReadDeformerChunks(bytes);
  if (element->deformerData) Deformers::Require("deformers").DeformerContextDelete(element->deformerData);
  element->deformerData = data;
  // Comes after the assignment, as it is given the element and not the data.
  chunks->RefreshDeformation(element);
}

namespace {

// A counted block of the plug-in's own (length, then the bytes).
void TransferPlugInBlock(Strm_Stream& s, void** block, std::int32_t* size, int mode) {
  // A null block is written as length 0 whatever *size says, so a stale size cannot make the
  // writer read through null.
  std::int32_t length = Writing(mode) && *block ? *size : 0;
  TransferLeadInt32(s, &length, mode);
  if (length <= 0) {
    if (Reading(mode)) {
      // The block must come from AllocWithHeader, as the one made below does, since it is released
      // with FreeWithHeader.
      Atlas::FreeWithHeader(*block);
      *block = nullptr;
      *size = 0;
    }
    return;
  }
  if (!Writing(mode) && std::uint32_t(length) > Atlas::Strm_BytesLeft(s)) throw Atlas::FS_EndOfDataX();
  if (!Reading(mode)) {
    TransferRawBytes(s, Writing(mode) ? *block : nullptr, std::uint32_t(length), mode);
    return;
  }
  // The bytes go into a new block first and the old one is freed only after the read succeeds. A
  // failure frees the new block and leaves *block and *size still matching each other.
  void* fresh = Atlas::AllocWithHeader(std::size_t(length));
  try {
    s.Read(fresh, std::uint32_t(length));
  } catch (...) {
    Atlas::FreeWithHeader(fresh);
    throw;
  }
  Atlas::FreeWithHeader(*block);
  *block = fresh;
  *size = length;
}

}  // namespace

void TransferPlugInInstance(Strm_Stream& s, PlugInInstance* instance, int mode) {
  TransferSizedRecord(s, instance != nullptr, mode, [&] {
    PlugInInstance& p = *instance;
    TransferInt32(s, &p.stateFlags, mode);
    TransferUInt16(s, &p.timeMode, mode);
    TransferUInt16(s, &p.elementKind, mode);
    TransferElementId(s, &p.element, mode);
    // Two bytes of the layout that no field uses: written as 0, and dropped on reading. Leaving
    // them out would shift everything after them.
    std::int16_t spare = 0;
    TransferUInt16(s, &spare, mode);
    TransferInt32(s, &p.kind, mode);
    TransferInt32(s, &p.creator, mode);
    TransferLocator(s, &p.location, mode);
    TransferInt32(s, &p.libraryIndex, mode);
    TransferInt32(s, &p.frame, mode);
    TransferPlugInBlock(s, &p.data, &p.dataSize, mode);
    TransferPlugInBlock(s, &p.secondData, &p.secondSize, mode);
    // A function pointer means nothing in a stream, so the callback is chosen again from the kind
    // of the element found above. With no element, or one of another kind, the callback stays as
    // it was.
    if (!Reading(mode) || !p.element) return;
    if (Atlas::ObjectNodeKind(p.element) == kKindLight) p.callback = PlugInHostCallbackFlare;
    if (Atlas::ObjectNodeKind(p.element) == kKindGroup) p.callback = PlugInHostCallbackModel;
  });
}

/*
 * Builds, checks and packs the list of values a shader map holds for its plug-in's declared
 * parameters. Declarations read from the shader file become a ShaderValueSet; LayOut then decides
 * which values get a word of the parameter block, and sizing, packing, preview packing and the
 * custom list go through it, so they agree on the order of words. Stored values are the fallback
 * where an owner's channel gives none. The MapRecord functions at the end replace or update a
 * map's set from declarations, and two of them rebuild the map's channels around that change.
 */
#include "animator/materials/maps/shader_values.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "animator/channels/channel.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/maps/map_record_values.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"
#include "base/math/scalar.h"
#include "base/number_format.h"

using Atlas::MakeFourCC;

namespace {

// Types that share a storage form are handled alike: signed and unsigned integers, for instance,
// differ in their type code but not in their place in the block.
enum class Family { kUnknown, kColour, kReal, kInteger, kBool, kCustom, kPopup };

// A code outside this list is kUnknown, and LayOut then gives the value no room in the block.
Family FamilyOf(std::uint32_t type) {
  switch (type) {
    case MakeFourCC("ARGB"):
    case MakeFourCC("CRGB"): return Family::kColour;
    case MakeFourCC("REAL"):
    case MakeFourCC("UREL"): return Family::kReal;
    case MakeFourCC("SINT"):
    case MakeFourCC("UINT"): return Family::kInteger;
    case MakeFourCC("BOOL"): return Family::kBool;
    case MakeFourCC("CUST"): return Family::kCustom;
    case MakeFourCC("POPU"): return Family::kPopup;
    default: return Family::kUnknown;
  }
}

// Word `i` of a declaration's value bytes (big-endian); 0 past their end.
std::uint32_t DeclaredWord(const ShaderParameter& d, std::size_t i) { return d.ShaderWord(int(i)); }

// Writes the declared data through a memory stream to get a plain byte copy that no longer depends
// on the declaration.
std::vector<std::uint8_t> DeclaredCustomBytes(const ShaderParameter& d) {
  Atlas::Strm_MemoryStream s;
  d.custom.Write(s);
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

// Highest byte first whatever the host's order: 0x01020304 is stored as 01 02 03 04.
void PutWord(std::uint8_t* at, std::uint32_t w) {
  for (int i = 0; i < 4; ++i) at[i] = std::uint8_t(w >> (24 - 8 * i));
}

std::uint32_t RealBits(double v) { return std::bit_cast<std::uint32_t>(Atlas::ClampToFloat(v)); }

std::uint32_t ColourWord(const std::uint8_t (&c)[4]) {
  return std::uint32_t(c[0]) << 24 | std::uint32_t(c[1]) << 16 | std::uint32_t(c[2]) << 8 | c[3];
}

// One word of the block: its value, and for a custom value the index of
// the value (-1 for others).
struct BlockWord {
  std::uint32_t word = 0;
  std::int64_t custom = -1;
};

// The block's words after the id and version, from the word each value
// gives (`wordOf`) or its truth for booleans (`truthOf`).  Values of
// unknown type take no word; a run of booleans shares words, 32 to a word,
// the first in bit 31.
template <class WordOf, class TruthOf>
std::vector<BlockWord> LayOut(const ShaderValueSet& set, WordOf wordOf, TruthOf truthOf) {
  // BOOL, BOOL, REAL, BOOL give three words: the first two booleans in bits 31 and 30 of word 0,
  // the real in word 1, and the last boolean in bit 31 of word 2.
  std::vector<BlockWord> words;
  int bits = 0;  // booleans in the open word; 0 when none is open
  for (std::size_t i = 0; i < set.values.size(); ++i) {
    const ShaderValue& v = set.values[i];
    const Family family = FamilyOf(v.type);
    if (family == Family::kBool) {
      // The 33rd boolean in a row opens a new word.
      if (bits == 0 || bits == 32) {
        words.push_back({});
        bits = 0;
      }
      if (truthOf(v)) words.back().word |= 1u << (31 - bits);
      ++bits;
      continue;
    }
    // Skipped before the run is closed, so an unknown value between two booleans does not split
    // them into separate words.
    if (family == Family::kUnknown) continue;
    // A value with a word of its own ends the run; a later boolean must not go back into an
    // earlier word.
    bits = 0;
    BlockWord w;
    if (family == Family::kCustom)
      w.custom = std::int64_t(i);
    else
      w.word = wordOf(v);
    words.push_back(w);
  }
  return words;
}

// A channel's value for a value of the set: colours as their word, the
// others as a double; false without a channel.
bool ChannelWord(const ShaderValue& v, const Element* owner, double time, bool packing, std::uint32_t* out) {
  // On every false return `out` is untouched. ShaderValuesPack depends on this: it loads the
  // stored value first and ignores the result.
  if (v.channel == 0 || !owner) return false;
  const Family family = FamilyOf(v.type);
  if (family == Family::kColour) {
    std::uint8_t c[4] = {};
    if (!MapOwnerChannelValue(owner, v.channel, time, ValueTypeColour, c)) return false;
    *out = ColourWord(c);
    return true;
  }
  // Custom and popup values get as far as the switch and return false there, even with a channel
  // id set.
  double d = 0;
  if (!MapOwnerChannelValue(owner, v.channel, time, ValueTypeDouble, &d)) return false;
  switch (family) {
    // Packing counts a half as true; evaluation asks for more than a half.
    case Family::kBool: *out = (packing ? d >= 0.5 : d > 0.5) ? 1u : 0u; return true;
    case Family::kReal: *out = RealBits(d); return true;
    // An animated value can run past the word: it saturates, NaN as 0.
    case Family::kInteger: *out = std::uint32_t(packing ? Atlas::FloorToInt(d) : TruncToInt(d)); return true;
    default: return false;
  }
}

// The copy is a flat byte block whatever class the source was, so it shares nothing with the
// source.
std::unique_ptr<OwnTransferRecord> CopyCustom(const OwnTransferRecord* custom) {
  if (!custom) return nullptr;
  return std::make_unique<ShaderCustomBlock>(ShaderCustomBytes(custom));
}

// No template service, an empty locator and an unreadable template all count as no declarations.
bool ReadDeclarations(const Atlas::FS_Locator& file, ShaderParameterSet* out) {
  ShaderTemplateServices* templates = ShaderTemplates::Get();
  return templates && !file.IsEmpty() && templates->ReadShaderTemplate(file, out);
}

constexpr std::uint32_t kCustomHead = 8;  // kind and length

// 5 becomes 8, and 8 stays 8.
std::uint32_t RoundUp4(std::size_t n) { return std::uint32_t((n + 3) & ~std::size_t(3)); }

}  // namespace

// A byte block hands over its bytes directly; another kind of record is asked to write itself to a
// memory stream. Transfer is not const, hence the cast. Null gives an empty vector.
std::vector<std::uint8_t> ShaderCustomBytes(const OwnTransferRecord* custom) {
  if (!custom) return {};
  if (auto* block = dynamic_cast<const ShaderCustomBlock*>(custom)) return block->Bytes();
  Atlas::Strm_MemoryStream s;
  const_cast<OwnTransferRecord*>(custom)->Transfer(s, 1);
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

// Sets what identifies a value, which is its id, name and type, and leaves its data, limits and
// channel alone. ShaderValuesSyncTypes relies on that to keep a user's settings.
void ShaderValueInitType(ShaderValue& value, const ShaderParameter& d) {
  value.flags = d.id;
  const std::string name = d.Name();
  // Stored with a length byte in front; no terminator is written.
  value.name[0] = PStr(name.size());
  std::memcpy(value.name + 1, name.data(), name.size());
  // A kind that is not recognised leaves the earlier type standing.
  if (IsShaderParameterKind(d.kind)) value.type = d.kind;
}

// Overwrites the value's data with the declared one but keeps its channel id. The family comes
// from the type the value ends up with, which is the old one if the declared kind was not
// recognised.
void ShaderValueInit(ShaderValue& value, const ShaderParameter& d) {
  ShaderValueInitType(value, d);
  switch (FamilyOf(value.type)) {
    case Family::kColour: value.value = value.preview = DeclaredWord(d, 0); break;
    // Only a declared 1 counts as true; other numbers give 0.
    case Family::kBool: value.value = value.preview = d.whole[0] == 1 ? 1u : 0u; break;
    case Family::kPopup: value.value = value.preview = value.defaultValue = DeclaredWord(d, 0); break;
    case Family::kReal:
    case Family::kInteger:
      // Numeric declarations carry three words in this order: default, minimum, maximum.
      value.value = value.preview = value.defaultValue = DeclaredWord(d, 0);
      value.minimum = DeclaredWord(d, 1);
      value.maximum = DeclaredWord(d, 2);
      break;
    case Family::kCustom:
      // Two separate blocks, so changes made to the preview do not reach the stored data.
      value.custom = std::make_unique<ShaderCustomBlock>(DeclaredCustomBytes(d));
      value.previewCustom = std::make_unique<ShaderCustomBlock>(DeclaredCustomBytes(d));
      break;
    default: break;
  }
}

// Appending to an empty set adds every declaration in order, so a value's index equals its
// declaration's index. Null when memory runs out.
std::unique_ptr<ShaderValueSet> ShaderValuesCreate(const ShaderParameterSet& declarations) {
  try {
    auto set = std::make_unique<ShaderValueSet>();
    set->shaderId = std::uint32_t(declarations.header1);
    set->version = std::uint32_t(declarations.header2);
    ShaderValuesAppendMissing(*set, declarations);
    return set;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<ShaderValueSet> ShaderValuesCreateFrom(const ShaderParameterSet* declarations) {
  return declarations ? ShaderValuesCreate(*declarations) : nullptr;
}

// Null stands both for declarations that could not be read and for lack of memory.
std::unique_ptr<ShaderValueSet> ShaderValuesCreateForFile(const Atlas::FS_Locator& shaderFile) {
  ShaderParameterSet declarations;
  if (!ReadDeclarations(shaderFile, &declarations)) return nullptr;
  return ShaderValuesCreate(declarations);
}

// Copied member by member because the custom blocks are owned through unique pointers. Channel ids
// come along too, so the copy names the same channels as its source until
// ShaderValuesClearChannelIds is called on it. Null for a null source or when memory runs out.
std::unique_ptr<ShaderValueSet> ShaderValuesCopy(const ShaderValueSet* source) {
  if (!source) return nullptr;
  try {
    auto copy = std::make_unique<ShaderValueSet>();
    copy->shaderId = source->shaderId;
    copy->version = source->version;
    copy->values.resize(source->values.size());
    for (std::size_t i = 0; i < source->values.size(); ++i) {
      const ShaderValue& s = source->values[i];
      ShaderValue& t = copy->values[i];
      t.channel = s.channel;
      t.type = s.type;
      t.flags = s.flags;
      std::copy(std::begin(s.name), std::end(s.name), t.name);
      t.value = s.value;
      t.preview = s.preview;
      t.defaultValue = s.defaultValue;
      t.minimum = s.minimum;
      t.maximum = s.maximum;
      t.custom = CopyCustom(s.custom.get());
      t.previewCustom = CopyCustom(s.previewCustom.get());
    }
    return copy;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The lenient test: it compares only the entries both lists have, by family, and ignores id,
// version and count. A stored REAL fits a declared UREL but not a declared SINT.
bool ShaderValuesMatch(const ShaderValueSet& set, const ShaderParameterSet& declarations) {
  const std::size_t n = std::min(set.values.size(), declarations.entries.size());
  for (std::size_t i = 0; i < n; ++i) {
    // An unknown declared kind fits any stored value, but an unknown stored type does not fit a
    // known declared kind.
    const Family declared = FamilyOf(declarations.entries[i].kind);
    if (declared != Family::kUnknown && declared != FamilyOf(set.values[i].type)) return false;
  }
  return true;
}

// The strict test: id, version, count and exact type codes must agree, so REAL against UREL fails
// here though ShaderValuesMatch accepts it. A set that passes lays out the same block as the
// declarations would.
bool ShaderValuesDeclarationMatch(const ShaderValueSet& set, const ShaderParameterSet& declarations) {
  if (set.shaderId != std::uint32_t(declarations.header1) || set.version != std::uint32_t(declarations.header2) ||
      set.values.size() != declarations.entries.size())
    return false;
  for (std::size_t i = 0; i < set.values.size(); ++i)
    if (set.values[i].type != declarations.entries[i].kind) return false;
  return true;
}

// Renews ids, names and types over the common length and keeps the values themselves;
// ShaderValuesReinit resets those as well.
void ShaderValuesSyncTypes(ShaderValueSet& set, const ShaderParameterSet& declarations) {
  const std::size_t n = std::min(set.values.size(), declarations.entries.size());
  for (std::size_t i = 0; i < n; ++i) ShaderValueInitType(set.values[i], declarations.entries[i]);
}

// Resets the entries both lists have to their declared values. The number of values and the set's
// id and version do not change.
void ShaderValuesReinit(ShaderValueSet& set, const ShaderParameterSet& declarations) {
  const std::size_t n = std::min(set.values.size(), declarations.entries.size());
  for (std::size_t i = 0; i < n; ++i) ShaderValueInit(set.values[i], declarations.entries[i]);
}

void ShaderValuesAppend(ShaderValueSet& set, const ShaderParameter& declaration) {
  ShaderValue value;
  ShaderValueInit(value, declaration);
  set.values.push_back(std::move(value));
}

// Starts at the present size, so existing values are untouched; a set already as long as the
// declarations gains nothing.
void ShaderValuesAppendMissing(ShaderValueSet& set, const ShaderParameterSet& declarations) {
  for (std::size_t i = set.values.size(); i < declarations.entries.size(); ++i)
    ShaderValuesAppend(set, declarations.entries[i]);
}

void ShaderValuesClearChannelIds(ShaderValueSet* set) {
  if (!set) return;
  for (ShaderValue& v : set->values) v.channel = 0;
}

// Writes the channels' values at time 0 over the stored ones; a value without a usable channel
// keeps what it had. With `packing` false an integer is truncated, so -1.5 is stored as -1 where
// ShaderValuesPack would write -2.
void ShaderValuesEvaluate(ShaderValueSet& set, const Element* owner) {
  for (ShaderValue& v : set.values) {
    std::uint32_t word = 0;
    if (ChannelWord(v, owner, 0.0, false, &word)) v.value = word;
  }
}

// The layout depends on the types alone, so dummy words are enough to measure it. Eight bytes hold
// the id and version: BOOL, BOOL, REAL, BOOL take 8 + 3 * 4 = 20.
std::uint32_t ShaderValuesBlockSize(const ShaderValueSet* set) {
  if (!set) return 0;
  const auto none = [](const ShaderValue&) { return 0u; };
  const auto no = [](const ShaderValue&) { return false; };
  return 8 + 4 * std::uint32_t(LayOut(*set, none, no).size());
}

bool ShaderValuesGetBlockSize(const ShaderValueSet* set, std::uint32_t* size) {
  *size = ShaderValuesBlockSize(set);
  // The size is filled in either way: a null set gives 0 and an empty one 8, both with false.
  return set && !set->values.empty();
}

bool ShaderValuesPack(const ShaderValueSet& set, const Element* owner, double time, std::uint8_t* block,
                      std::size_t size) {
  // The owner's channel at `time` wins; without one the stored value goes out.
  auto current = [&](const ShaderValue& v) {
    std::uint32_t word = v.value;
    ChannelWord(v, owner, time, true, &word);
    return word;
  };
  // Custom values leave a zero word here; their data travels apart, through
  // ShaderValuesCustomList.
  const std::vector<BlockWord> words = LayOut(set, current, [&](const ShaderValue& v) { return current(v) != 0; });
  // Checked before the first write, so a refused block is left as it was.
  if (!block || size < 8 + 4 * words.size()) return false;
  PutWord(block, set.shaderId);
  PutWord(block + 4, set.version);
  for (std::size_t i = 0; i < words.size(); ++i) PutWord(block + 8 + 4 * i, words[i].word);
  return true;
}

// A custom value takes 8 bytes in the preview block instead of 4, hence the extra 4 for each. One
// REAL and one CUST need 8 + 8 + 4 = 20 bytes.
std::uint32_t ShaderValuesPreviewBlockSize(const ShaderValueSet* set) {
  if (!set) return 0;
  const auto customs = std::count_if(set->values.begin(), set->values.end(),
                                     [](const ShaderValue& v) { return FamilyOf(v.type) == Family::kCustom; });
  return ShaderValuesBlockSize(set) + 4 * std::uint32_t(customs);
}

// Uses the preview values as they stand and reads no channels.
bool ShaderValuesPackPreview(const ShaderValueSet& set, std::uint8_t* block, std::size_t size) {
  const std::vector<BlockWord> words = LayOut(
      set, [](const ShaderValue& v) { return v.preview; }, [](const ShaderValue& v) { return v.preview != 0; });
  if (!block || size < ShaderValuesPreviewBlockSize(&set)) return false;
  PutWord(block, set.shaderId);
  PutWord(block + 4, set.version);
  // A running pointer, since entries differ in width: whatever follows a custom value lies 4 bytes
  // further on than in the block of ShaderValuesPack.
  std::uint8_t* at = block + 8;
  for (const BlockWord& w : words) {
    if (w.custom < 0) {
      PutWord(at, w.word);
      at += 4;
      continue;
    }
    // The preview runs in this process: a full-width reference.
    const std::uint64_t reference =
        std::uint64_t(reinterpret_cast<std::uintptr_t>(set.values[std::size_t(w.custom)].previewCustom.get()));
    // Copied in the host's byte order, unlike the words around it, and by memcpy because the place
    // may be aligned to 4 bytes only. The block borrows the preview object: it must not be used
    // after the set releases or replaces that object.
    std::memcpy(at, &reference, sizeof reference);
    at += sizeof reference;
  }
  return true;
}

std::vector<ShaderCustomEntry> ShaderValuesCustomList(const ShaderValueSet& set) {
  const std::vector<BlockWord> words =
      LayOut(set, [](const ShaderValue&) { return 0u; }, [](const ShaderValue&) { return false; });
  std::vector<ShaderCustomEntry> list;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i].custom < 0) continue;
    ShaderCustomEntry e;
    // A byte offset into the block of ShaderValuesPack, not the preview's. For a REAL followed by
    // a CUST the custom word has index 1, so its position is 12.
    e.position = std::uint32_t(8 + 4 * i);
    e.valueIndex = std::uint32_t(words[i].custom);
    // The padded size, the same as the length ShaderCustomEntryBytes returns to a later caller as
    // long as the set is unchanged.
    e.size = std::uint32_t(ShaderCustomEntryBytes(set, e).size());
    list.push_back(e);
  }
  return list;
}

// The entry is looked up by its value index alone. An index out of range, a value that is not
// custom and one without data all give eight zero bytes; 13 bytes of data come back as 16.
std::vector<std::uint8_t> ShaderCustomEntryBytes(const ShaderValueSet& set, const ShaderCustomEntry& entry) {
  std::vector<std::uint8_t> bytes;
  if (entry.valueIndex < set.values.size() && FamilyOf(set.values[entry.valueIndex].type) == Family::kCustom)
    bytes = ShaderCustomBytes(set.values[entry.valueIndex].custom.get());
  // The renderer reads an 8-byte head before the data, padded to words.
  bytes.resize(std::max<std::size_t>(kCustomHead, RoundUp4(bytes.size())), 0);
  return bytes;
}

bool MapRecordIsShaderValueMap(const MapRecord& map) {
  return map.projection == kProjectionShaderMap && (map.role == 1 || map.role == 2);
}

// True means there is nothing left to load, which includes maps that carry no shader values. A set
// that matches the declarations is kept with its settings; otherwise a fresh one at the declared
// values takes its place. On failure the map keeps what it had.
bool MapRecordLoadShaderValues(MapRecord& map) {
  if (!MapRecordIsShaderValueMap(map)) return true;
  ShaderParameterSet declarations;
  if (!ReadDeclarations(map.imageFile.Locator(), &declarations)) return false;
  ShaderValueSet* held = map.params.shaderValues.get();
  if (held && ShaderValuesDeclarationMatch(*held, declarations)) return true;
  std::unique_ptr<ShaderValueSet> fresh = ShaderValuesCreate(declarations);
  if (!fresh) return false;
  map.params.shaderValues = std::move(fresh);
  return true;
}

// Differs from MapRecordLoadShaderValues in that it does nothing for a map without a set, reads
// the file it is given rather than the map's own, and rebuilds the channels along with the values.
bool MapRecordReloadShaderValues(MapRecord& map, const Atlas::FS_Locator& shaderFile) {
  if (!MapRecordIsShaderValueMap(map) || !map.params.shaderValues) return true;
  ShaderParameterSet declarations;
  if (!ReadDeclarations(shaderFile, &declarations)) return false;
  if (ShaderValuesDeclarationMatch(*map.params.shaderValues, declarations)) return true;
  // Made before anything is removed, so running out of memory leaves the map's set and channels
  // whole.
  std::unique_ptr<ShaderValueSet> fresh = ShaderValuesCreate(declarations);
  if (!fresh) return false;
  // The old channels go while the old set, which holds their ids, is still in the map; new ones
  // are added once the fresh set is in place.
  MapRecordDeleteShaderChannels(map, false);
  map.params.shaderValues = std::move(fresh);
  MapRecordAddShaderChannels(map);
  return true;
}

// Completes a placeholder set in place and so keeps its stored values, where a reload would
// replace them. A set that is no placeholder, or none at all, counts as done.
bool MapRecordResolveShaderValues(MapRecord& map, const Atlas::FS_Locator& shaderFile) {
  ShaderValueSet* set = map.params.shaderValues.get();
  if (!set || !set->IsPlaceholder()) return true;
  ShaderParameterSet declarations;
  if (!ReadDeclarations(shaderFile, &declarations)) return false;
  // Both tests come before the first change: a set with more values than the shader declares, or
  // with another family at some place, is refused untouched.
  if (declarations.entries.size() < set->values.size() || !ShaderValuesMatch(*set, declarations)) return false;
  MapRecordDeleteShaderChannels(map, false);
  set->shaderId = std::uint32_t(declarations.header1);
  set->version = std::uint32_t(declarations.header2);
  // Existing values take their exact types first, then the missing ones are appended with declared
  // defaults. Channels are added last, when the list is complete.
  ShaderValuesSyncTypes(*set, declarations);
  ShaderValuesAppendMissing(*set, declarations);
  MapRecordAddShaderChannels(map);
  return true;
}

// Despite the name, the stored values are reset to the declared ones over the common length.
// False, with nothing changed, when the map has no set or the families differ.
bool MapRecordSyncShaderValues(MapRecord& map, const ShaderParameterSet& declarations) {
  ShaderValueSet* set = map.params.shaderValues.get();
  if (!MapRecordIsShaderValueMap(map) || !set || !ShaderValuesMatch(*set, declarations)) return false;
  ShaderValuesReinit(*set, declarations);
  return true;
}

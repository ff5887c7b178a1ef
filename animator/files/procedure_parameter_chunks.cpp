/*
 * Turns a shader value set into a form and back, one chunk per value with the value's type code as
 * its id. That type decides in both directions which words follow the common fields, so WriteValue
 * and ReadValue must agree on the layout of each type. Reading creates the set at 'HEAD' and
 * appends the later entries to it. Custom data moves through its own Transfer, where mode 1 writes
 * the held bytes, mode 0 replaces them and other modes pass over the data.
 */
#include "animator/files/procedure_parameter_chunks.h"

#include <bit>
#include <vector>

#include "animator/files/chunk_body.h"
#include "animator/scene/map_record.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

// Put in front of each entry; the reader consumes it without comparing it.
constexpr std::uint32_t kEntryVersion = 1;
constexpr std::uint32_t kNameField = 32;
// The smallest parameter chunk: its header, version, the second field and
// the name.
constexpr std::uint32_t kSmallestEntry = 8 + 4 + 4 + kNameField;

// The field is a length byte and up to 31 characters, zero-filled to 32 bytes. A name of 40
// characters is cut to its first 31, with the length stored as 31.
void WriteName(Strm_Stream& s, const PStr* name) {
  std::uint8_t field[kNameField] = {};
  const std::uint8_t length = name[0] < kNameField ? name[0] : kNameField - 1;
  field[0] = length;
  for (std::uint8_t i = 1; i <= length; ++i) field[i] = name[i];
  ChunkWriteBytes(s, field, kNameField);
}

// The words a number or popup value keeps in the file: value, default,
// minimum, maximum (popups the first two); the preview is not stored.
template <class Value, class Word>
void StoredWords(Value& p, Word* (&out)[4]) {
  // Writing passes a const value and reading a mutable one, so this single list fixes the word
  // order for both.
  out[0] = &p.value;
  out[1] = &p.defaultValue;
  out[2] = &p.minimum;
  out[3] = &p.maximum;
}

// Reinterprets the bits and converts nothing: 0x3F800000 becomes 1.0f.
float RealOf(std::uint32_t bits) { return std::bit_cast<float>(bits); }
std::uint32_t BitsOf(float real) { return std::bit_cast<std::uint32_t>(real); }

void WriteValue(Strm_Stream& s, const ShaderValue& p) {
  const std::uint32_t* w[4];
  StoredWords(p, w);
  switch (p.type) {
    case MakeFourCC("ARGB"):
    case MakeFourCC("CRGB"): Atlas::Strm_Write32(s, p.value); return;
    case MakeFourCC("BOOL"): Atlas::Strm_Write32(s, p.value ? 1u : 0u); return;
    case MakeFourCC("CUST"):
      // With no custom block the entry ends after its name, which ReadValue takes as no data.
      if (p.custom) p.custom->Transfer(s, 1);
      return;
    case MakeFourCC("REAL"):
    case MakeFourCC("UREL"):
      // The words hold float bits but the file holds doubles. Widening is exact, so reading gets
      // the same number back when it narrows again.
      for (const std::uint32_t* word : w) Atlas::Strm_WriteDouble(s, double(RealOf(*word)));
      return;
    case MakeFourCC("SINT"):
    case MakeFourCC("UINT"):
      for (const std::uint32_t* word : w) Atlas::Strm_Write32(s, *word);
      return;
    case MakeFourCC("POPU"):
      for (int i = 0; i < 2; ++i) Atlas::Strm_Write32(s, *w[i]);
      return;
    default: return;
  }
}

void ReadValue(Strm_Stream& s, ShaderValue& p) {
  std::uint32_t* w[4];
  StoredWords(p, w);
  switch (p.type) {
    case MakeFourCC("ARGB"):
    case MakeFourCC("CRGB"): p.value = Atlas::Strm_Read32(s); return;
    // Only a stored 1 counts as true; the writer has already turned any non-zero value into 1.
    case MakeFourCC("BOOL"): p.value = Atlas::Strm_Read32(s) == 1 ? 1u : 0u; return;
    case MakeFourCC("CUST"):
      // The rest of the chunk is the data; older writers left it empty.
      if (Atlas::Strm_BytesLeft(s) > 0) {
        p.custom = std::make_unique<ShaderCustomBlock>();
        p.custom->Transfer(s, 0);
      }
      return;
    case MakeFourCC("REAL"):
    case MakeFourCC("UREL"):
      for (std::uint32_t* word : w) *word = BitsOf(float(Atlas::Strm_ReadDouble(s)));
      return;
    case MakeFourCC("SINT"):
    case MakeFourCC("UINT"):
      for (std::uint32_t* word : w) *word = Atlas::Strm_Read32(s);
      return;
    case MakeFourCC("POPU"):
      // Minimum and maximum are not in the file for a popup and keep what the fresh value was
      // given.
      for (int i = 0; i < 2; ++i) *w[i] = Atlas::Strm_Read32(s);
      return;
    default: return;
  }
}

}  // namespace

void WriteProcedureParameters(Strm_Stream& s, const ShaderValueSet* set) {
  if (!set) return;
  FormScope form(s, MakeFourCC("TPRO"));
  ChunkWriteHeader(s, MakeFourCC("HEAD"), 12);
  Atlas::Strm_Write32(s, set->shaderId);
  Atlas::Strm_Write32(s, set->version);
  Atlas::Strm_Write32(s, std::uint32_t(set->values.size()));
  for (const ShaderValue& p : set->values) {
    // The length depends on the type and on any custom data, so no size is stated up front as it
    // is for 'HEAD'.
    ChunkScope entry(s, FourCC(p.type));
    Atlas::Strm_Write32(s, kEntryVersion);
    Atlas::Strm_Write32(s, p.flags);
    Atlas::Strm_Write32(s, std::uint32_t(p.channel));
    WriteName(s, p.name);
    WriteValue(s, p);
    entry.Complete();
  }
  form.Complete();
}

std::unique_ptr<ShaderValueSet> ReadProcedureParameters(Strm_Stream& s, std::uint32_t size, bool withFirstField) {
  std::unique_ptr<ShaderValueSet> set;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.id == MakeFourCC("HEAD")) {
      auto fresh = std::make_unique<ShaderValueSet>();
      fresh->shaderId = Atlas::Strm_Read32(b);
      fresh->version = Atlas::Strm_Read32(b);
      // An entry takes at least 48 bytes, so a body of 960 can announce 20 at most. The channel id
      // is not counted, since the older form lacks it. The count only reserves room; it is not
      // compared with the entries found.
      const std::uint32_t count = Atlas::Strm_Read32(b);
      // Room is reserved only for entries the body can hold.
      if (std::uint64_t(count) * kSmallestEntry > size) throw Atlas::Strm_FormatErrorX();
      fresh->values.reserve(count);
      // A second 'HEAD' starts over and drops the values gathered so far.
      set = std::move(fresh);
      return;
    }
    if (!set || c.IsForm()) return;  // an entry before 'HEAD' has no set to join
    ShaderValue p;
    p.type = c.id;
    Atlas::Strm_Read32(b);  // entry version
    p.flags = Atlas::Strm_Read32(b);
    // In the older form the name follows at once; reading a channel id there would swallow its
    // first four bytes.
    p.channel = withFirstField ? std::int32_t(Atlas::Strm_Read32(b)) : 0;
    ChunkReadPString(b, p.name, kNameField, kNameField);
    ReadValue(b, p);
    set->values.push_back(std::move(p));
  });
  return set;
}

// Keeps the data as raw stream bytes and decodes only the words needed to find where it ends.
void ShaderCustomBlock::Transfer(Atlas::Strm_Stream& s, int mode) {
  if (mode == 1) {
    if (!bytes_.empty()) s.Write(bytes_.data(), std::uint32_t(bytes_.size()));
    return;
  }
  // The stream form: kind, length, then a kind-1 block of `length` bytes,
  // a graph (12 words, a count, 3 words a point) or a gradient (13 words, a
  // count, 6 words a key).
  auto take = [&](std::uint64_t n) {
    // Tested before the buffer grows, so a huge length or count raises an exception instead of
    // taking memory. The returned pointer holds only until the next call, which may move the
    // buffer.
    if (n > Atlas::Strm_BytesLeft(s)) throw Atlas::FS_EndOfDataX();
    const std::size_t at = bytes_.size();
    bytes_.resize(at + std::size_t(n));
    if (n) s.Read(bytes_.data() + at, std::uint32_t(n));
    return bytes_.data() + at;
  };
  auto word = [](const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
  };
  std::vector<std::uint8_t> read;
  // The held bytes are set aside here, so that a failed read can put them back; the stream
  // position is not restored.
  bytes_.swap(read);
  try {
    const std::uint8_t* head = take(8);
    const std::uint32_t kind = word(head), length = word(head + 4);
    if (kind == 1) {
      take(length);
    } else if (kind == 2 || kind == 3) {
      // A graph of 5 points takes 8 + 48 + 4 + 60 = 120 bytes. For a kind other than 1, 2 or 3
      // only the 8 head bytes are consumed.
      const std::uint32_t lead = kind == 2 ? 12 : 13, per = kind == 2 ? 3 : 6;
      take(4 * lead);
      const std::uint32_t count = word(take(4));
      take(std::uint64_t(count) * per * 4);
    }
  } catch (...) {
    bytes_.swap(read);
    throw;
  }
  if (mode != 0) bytes_.swap(read);  // skipping keeps what was held
}

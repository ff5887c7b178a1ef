// The FACT record decoder triplets: one layout per record, three byte sources.
#include <cstddef>

#include "renderer/Source/UMemory.h"
#include "renderer/services/fact_records/FactSources.h"

namespace {

// Width of one value in the record, not in the source: a 12-byte extended real becomes an 8-byte
// double, so it counts 8 here like a stored double.
constexpr std::size_t MemoryWidth(FactEncoding e) {
  return e == kFactInt16 ? 2 : e == kFactValue32 ? 4 : e == kFactBytes ? 1 : 8;
}

template <std::size_t N>
constexpr std::int64_t StoredSize(const FactStep (&steps)[N]) {
  // Adds up source bytes. For GBLR that is 3 * 4 + 16 * 12 = 204, which must equal kGBLRSize.
  std::int64_t total = 0;
  for (const FactStep& s : steps) total += std::int64_t(FactStoredWidth(s.encoding)) * s.count;
  return total;
}

// Record is the alias that FACT_LAYOUT sets up in each namespace. The type goes unused here and
// the offset goes unused in FACT_CHECK, so one field list serves both.
#define FACT_STEP(type, field, encoding, count) \
  FactStep{static_cast<std::uint32_t>(offsetof(Record, field)), encoding, count},
// Stops the build when a field's type and encoding disagree, which would otherwise let a step
// write past its field. A Double3 of three extended reals passes with 24 = 3 * 8.
#define FACT_CHECK(type, field, encoding, count) \
  static_assert(sizeof(type) == (count) * MemoryWidth(encoding), "field " #field " does not match its encoding");
// The namespace per code lets every layout use the same names, Record and kSteps. A field added to
// a list without changing its size constant fails the second assertion.
#define FACT_LAYOUT(code, FIELDS)                         \
  namespace code##Layout {                                \
  using Record = code##Record;                            \
  FIELDS(FACT_CHECK)                                      \
  constexpr FactStep kSteps[] = {FIELDS(FACT_STEP)};      \
  static_assert(StoredSize(kSteps) == k##code##Size);     \
  }

FACT_LAYOUT(GINF, FACT_GINF_FIELDS)
FACT_LAYOUT(GIMN, FACT_GIMN_FIELDS)
FACT_LAYOUT(GBLR, FACT_GBLR_FIELDS)
FACT_LAYOUT(GBMN, FACT_GBMN_FIELDS)
FACT_LAYOUT(GOUT, FACT_GOUT_FIELDS)
FACT_LAYOUT(GATR, FACT_GATR_FIELDS)
FACT_LAYOUT(TMAP, FACT_TMAP_FIELDS)
FACT_LAYOUT(TMMN, FACT_TMMN_FIELDS)

constexpr std::int64_t kSHADSize = kSHADFixedSize;
// The macro looks for kSHADSize, hence the constant above. It covers the fixed part only, 16 * 4 +
// 5 * 4 = 84; the data pointer is no step and is filled by DecodeSHAD.
FACT_LAYOUT(SHAD, FACT_SHAD_FIELDS)

template <class Source, std::size_t N>
void DecodeFixed(Source& source, const FactStep (&steps)[N], void* record, std::int64_t length) {
  std::int64_t remaining = length;
  FactReadSteps(source, steps, N, record, &remaining);
  // Whatever the steps did not take is passed over, so the next record starts in the right place.
  // A GBMN record of 150 bytes reads 140 and skips 10; one of 10 bytes reads two values and skips
  // 2.
  if (remaining > 0) source.Skip(remaining);
}

template <class Source>
void DecodeSHAD(Source& source, SHADRecord* r, std::int64_t length) {
  IdentityRMatrix4(&r->matrix);
  r->real64 = 1.0f;
  r->real68 = 1.0f;
  r->value72 = 0;
  r->value76 = 0;
  // Must be 0 before the steps run: a record that ends early never reaches this field, and the
  // owner would otherwise find a leftover length.
  r->dataLength = 0;
  r->data = nullptr;
  std::int64_t remaining = length;
  std::size_t steps = FactReadSteps(source, SHADLayout::kSteps, std::size(SHADLayout::kSteps), r, &remaining);
  if (steps == std::size(SHADLayout::kSteps) && r->dataLength > 0) {
    // The length word is checked against both the record and the source before it sizes an
    // allocation. In a record of 100 bytes 16 remain after the fixed part: a length of 16 is read,
    // one of 20 is rejected and the 16 bytes are skipped.
    if (remaining >= r->dataLength && source.Holds(r->dataLength, false)) {
      r->data = static_cast<unsigned char*>(AllocateMemoryBlock(r->dataLength));
      // If the block is refused, dataLength stays as read and remaining is not lowered, so the
      // final Skip passes over the data.
      if (r->data) {
        source.Bytes(r->data, r->dataLength);
        remaining -= r->dataLength;
      }
    } else {
      // The length word promises data the record does not hold: allocate nothing.
      r->dataLength = 0;
    }
  }
  if (remaining > 0) source.Skip(remaining);
}

template <class Source>
void DecodeGLEX(Source& source, GLEXRecord* r, std::uint32_t length) {
  // The whole record is data, so its length comes from the caller and not from a stored word. It
  // is set before the allocation, so a refusal shows as a length with a null pointer.
  r->length = length;
  r->data = nullptr;
  if (length == 0) return;
  if (!source.Holds(length, false)) {
    r->length = 0;  // no data to go with it
    return;
  }
  r->data = static_cast<unsigned char*>(AllocateMemoryBlock(length));
  if (r->data) {
    source.Bytes(r->data, length);
  } else {
    // The bytes are consumed even without a block to put them in; otherwise the next read would
    // start inside this record.
    source.Skip(length);
  }
}

template <class Source>
void DecodeMORF(Source& source, MORFRecord* r, std::int64_t length) {
  // The loop below fills an entry as five 4-byte values in a row, floats and integers alike, so
  // the struct must have no padding and no further field.
  static_assert(sizeof(MORFEntry) == 20);
  // A partial entry at the end is not counted: 50 bytes give 2 entries, 40 bytes are read and the
  // last 10 are skipped.
  std::int64_t count = length > 0 ? length / 20 : 0;
  // Asked before allocating, so that a false record length cannot demand a block for entries the
  // source does not have.
  if (length > 0 && !source.Holds(length, true)) count = 0;
  r->count = static_cast<std::int32_t>(count);
  r->entries = count > 0 ? static_cast<MORFEntry*>(AllocateMemoryBlock(std::uint64_t(count) * 20)) : nullptr;
  std::int64_t remaining = length;
  if (r->entries) {
    for (std::int64_t i = 0; i < count; ++i) {
      auto* values = reinterpret_cast<unsigned char*>(&r->entries[i]);
      for (int k = 0; k < 5 && remaining >= 4; ++k, remaining -= 4) source.Value(values + 4 * k, 4);
    }
  }
  // Takes the tail of a partial entry, or the whole record when there are no entries or their
  // block was refused; count is kept in the latter case.
  if (remaining > 0) source.Skip(remaining);
}

}  // namespace

// The three functions differ only in the source object, so a change to DecodeFixed reaches all of
// them. Unpack takes the address of the caller's cursor because the cursor has to move on with the
// reading.
#define FACT_DEFINE_FIXED(code)                                                                     \
  void Read##code(UFFileRec* f, code##Record* r, std::int64_t n) {                                  \
    FactStreamSource s{f};                                                                          \
    DecodeFixed(s, code##Layout::kSteps, r, n);                                                     \
  }                                                                                                 \
  void ReadFile##code(UFFileRec* f, code##Record* r, std::int64_t n) {                              \
    FactFileSource s{f};                                                                            \
    DecodeFixed(s, code##Layout::kSteps, r, n);                                                     \
  }                                                                                                 \
  void Unpack##code(const unsigned char** c, code##Record* r, std::int64_t n) {                     \
    FactMemorySource s{c};                                                                          \
    DecodeFixed(s, code##Layout::kSteps, r, n);                                                     \
  }
FACT_DEFINE_FIXED(GINF)
FACT_DEFINE_FIXED(GIMN)
FACT_DEFINE_FIXED(GBLR)
FACT_DEFINE_FIXED(GBMN)
FACT_DEFINE_FIXED(GOUT)
FACT_DEFINE_FIXED(GATR)
FACT_DEFINE_FIXED(TMAP)
FACT_DEFINE_FIXED(TMMN)

#define FACT_DEFINE_VARIABLE(code, Length)                                                          \
  void Read##code(UFFileRec* f, code##Record* r, Length n) {                                        \
    FactStreamSource s{f};                                                                          \
    Decode##code(s, r, n);                                                                          \
  }                                                                                                 \
  void ReadFile##code(UFFileRec* f, code##Record* r, Length n) {                                    \
    FactFileSource s{f};                                                                            \
    Decode##code(s, r, n);                                                                          \
  }                                                                                                 \
  void Unpack##code(const unsigned char** c, code##Record* r, Length n) {                           \
    FactMemorySource s{c};                                                                          \
    Decode##code(s, r, n);                                                                          \
  }
FACT_DEFINE_VARIABLE(SHAD, std::int64_t)
FACT_DEFINE_VARIABLE(GLEX, std::uint32_t)
FACT_DEFINE_VARIABLE(MORF, std::int64_t)

/*
 * Stores a curve as nested chunks and rebuilds it from them. Writing puts the type and the counts
 * ahead of the forms that hold the per-key and per-sample columns, because reading creates the
 * keys and the frame table from those counts and afterwards only fills them in. The column readers
 * therefore need a curve that already has its entries, and take the number of values from the
 * curve, not from the chunk. Both directions follow the key list in order, so the n-th value of a
 * column belongs to the n-th key. The time range and segments are worked out last, from the loaded
 * keys.
 */
#include "animator/files/portable_curve_forms.h"

#include <algorithm>
#include <vector>

#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"
#include "base/string_lists.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::int16_t kAlertList = 25102;
// The least bytes one key takes in 'key!' ('@flg', '@dat', '@tme') and one
// sample entry in 'frm!' ('@flg', '@dat', '@idx').
constexpr std::uint64_t kKeyBytes = 2 + 8 + 8;
// Chunk headers are left out, so this is a lower bound: a '#frm' count of 1000 needs at least
// 14000 bytes still in the stream.
constexpr std::uint64_t kSampleBytes = 2 + 8 + 4;

// Without a feedback service nothing is shown and the load simply goes on.
void Alert(std::int16_t kind, std::int16_t item) {
  if (UserFeedbackServices* feedback = UserFeedback::Get()) {
    FWDynamicString text;
    text.SetFromStringList(kAlertList, item);
    feedback->ShowAlert(kind, text);
  }
}

// Walks the whole list on each call; a curve without keys gives 0.
std::int32_t KeyCount(const CurveBlock* curve) {
  std::int32_t n = 0;
  for (const CurveKey* k = curve->firstKey; k; k = NextKey(k)) ++n;
  return n;
}

template <class Write>
void WriteField(Strm_Stream& s, const char (&id)[5], std::uint32_t width, std::int32_t count, Write write) {
  // The size goes out before the values, so `write` must emit exactly width * count bytes: 3 keys
  // of width 8 announce 24.
  ChunkWriteHeader(s, MakeFourCC(id), width * std::uint32_t(count));
  write();
}

// One value per key must fit the chunk before any is read.
void RequireFit(const ProjectChunk& c, std::uint64_t width, std::int32_t count) {
  // Widened to 64 bits so that the product cannot wrap. 5 keys need 40 bytes of '@tme'; a longer
  // chunk passes, and only its first 5 values are used.
  if (std::uint64_t(c.size) < width * std::uint64_t(count)) throw KeyIOException(3);
}

}  // namespace

// Writes column after column instead of key after key, so each field can be found by its id and a
// reader may pass over one it does not know.
void WritePlainKeys(Strm_Stream& s, const CurveBlock* curve) {
  const std::int32_t n = KeyCount(curve);
  FormScope form(s, MakeFourCC("key!"));
  WriteField(s, "@flg", 2, n, [&] {
    for (const CurveKey* k = curve->firstKey; k; k = NextKey(k)) Atlas::Strm_Write16(s, std::uint16_t(k->flags));
  });
  WriteField(s, "@dat", 8, n, [&] {
    for (const CurveKey* k = curve->firstKey; k; k = NextKey(k)) Atlas::Strm_WriteDouble(s, k->value);
  });
  WriteField(s, "@tme", 8, n, [&] {
    for (const CurveKey* k = curve->firstKey; k; k = NextKey(k)) Atlas::Strm_WriteDouble(s, k->time);
  });
  // The type's own fields, '@cfl' a word and the others widened to doubles.
  for (const FourCC id : CurveTypeKeyFields(curve->type)) {
    const bool word = id == MakeFourCC("@cfl");
    ChunkWriteHeader(s, id, (word ? 4 : 8) * std::uint32_t(n));
    for (const CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
      double v = 0;
      if (word) Atlas::Strm_Write32(s, k->tangentFlags);
      else if (GetKeyField(id, k, &v)) Atlas::Strm_WriteDouble(s, v);
    }
  }
  form.Complete();
}

// Fills in keys that exist already. A column missing from the form leaves that field of the keys
// as it was.
void ReadPlainKeys(Strm_Stream& s, std::uint32_t size, CurveBlock* curve) {
  if (!curve->firstKey) throw KeyIOException(1);
  // Counts the keys really held, which can be fewer than '#key' announced when some could not be
  // created.
  const std::int32_t n = KeyCount(curve);
  // The accepted columns depend on the curve's type, so the type must be set before this form is
  // read.
  const std::vector<FourCC> fields = CurveTypeKeyFields(curve->type);
  const auto typeHas = [&](FourCC id) { return std::find(fields.begin(), fields.end(), id) != fields.end(); };
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm()) return;
    if (c.id == MakeFourCC("@flg")) {
      RequireFit(c, 2, n);
      for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) k->flags = Atlas::Strm_Read16(b);
    } else if (c.id == MakeFourCC("@cfl")) {
      // Tested before the size, so a short '@cfl' on a type without that field is ignored and
      // raises nothing.
      if (!typeHas(c.id)) return;
      RequireFit(c, 4, n);
      for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) k->tangentFlags = Atlas::Strm_Read32(b);
    } else if (c.id == MakeFourCC("@dat") || c.id == MakeFourCC("@tme") || typeHas(c.id)) {
      // '@dat' and '@tme' are taken for every type, other ids only when the type lists them; all
      // of them hold doubles.
      RequireFit(c, 8, n);
      for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) SetKeyField(c.id, k, Atlas::Strm_ReadDouble(b));
    }
  });
}

void WritePlainSamples(Strm_Stream& s, const CurveBlock* curve) {
  const FrameTable* table = curve->frameTable.get();
  if (!table || table->empty()) return;
  const std::int32_t n = std::int32_t(table->size());
  const FrameEntry* e = table->data();
  FormScope form(s, MakeFourCC("frm!"));
  WriteField(s, "@flg", 2, n, [&] {
    for (std::int32_t i = 0; i < n; ++i) Atlas::Strm_Write16(s, std::uint16_t(e[i].flags));
  });
  WriteField(s, "@dat", 8, n, [&] {
    for (std::int32_t i = 0; i < n; ++i) Atlas::Strm_WriteDouble(s, e[i].value);
  });
  WriteField(s, "@idx", 4, n, [&] {
    for (std::int32_t i = 0; i < n; ++i) Atlas::Strm_Write32(s, std::uint32_t(e[i].frame));
  });
  form.Complete();
}

void ReadPlainSamples(Strm_Stream& s, std::uint32_t size, CurveBlock* curve) {
  FrameTable* table = curve->frameTable.get();
  // No '#frm' made a table, so there is nothing to fill and the whole body is skipped.
  if (!table || table->empty()) return Atlas::StreamSkip(s, std::int32_t(size));
  const std::int32_t n = std::int32_t(table->size());
  FrameEntry* e = table->data();
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm()) return;
    if (c.id == MakeFourCC("@flg")) {
      RequireFit(c, 2, n);
      // The file keeps the low 16 bits, and reading extends their sign: 0xFFFF becomes 0xFFFFFFFF,
      // while 0x0001 stays 1.
      for (std::int32_t i = 0; i < n; ++i) e[i].flags = std::uint32_t(std::int32_t(std::int16_t(Atlas::Strm_Read16(b))));
    } else if (c.id == MakeFourCC("@dat")) {
      RequireFit(c, 8, n);
      for (std::int32_t i = 0; i < n; ++i) e[i].value = Atlas::Strm_ReadDouble(b);
    } else if (c.id == MakeFourCC("@idx")) {
      RequireFit(c, 4, n);
      for (std::int32_t i = 0; i < n; ++i) e[i].frame = std::int32_t(Atlas::Strm_Read32(b));
    }
  });
}

void WritePortableCurve(Strm_Stream& s, std::uint32_t formType, const CurveBlock* curve) {
  const std::int32_t keys = KeyCount(curve);
  FormScope form(s, formType);
  ChunkWriteHeader(s, MakeFourCC("flag"), 2);
  // Of the curve's flags only the selected bit is stored; the others go out as 0.
  Atlas::Strm_Write16(s, std::uint16_t(curve->flags & CurveSelectedBit));
  ChunkWriteHeader(s, MakeFourCC("type"), 4);
  Atlas::Strm_Write32(s, std::uint32_t(std::int32_t(curve->type)));
  // The curve keeps no filter word of its own: 0, as a curve without one.
  ChunkWriteHeader(s, MakeFourCC("fltr"), 4);
  Atlas::Strm_Write32(s, 0);
  WriteCurveEnds(s, curve);
  // A stored count below 2 would make the reader show an alert, so a curve with no key or a single
  // one gets neither '#key' nor 'key!'.
  if (keys >= 2) {
    ChunkWriteHeader(s, MakeFourCC("#key"), 4);
    Atlas::Strm_Write32(s, std::uint32_t(keys));
    WritePlainKeys(s, curve);
  }
  if (Curve_HasFrameTable(curve)) {
    ChunkWriteHeader(s, MakeFourCC("#frm"), 4);
    Atlas::Strm_Write32(s, std::uint32_t(curve->frameTable->size()));
    WritePlainSamples(s, curve);
  }
  form.Complete();
}

// Relies on the chunk order the writer uses: 'type' before '#key' before 'key!', and '#frm' before
// 'frm!'. A 'key!' that arrives while the curve has no keys ends in KeyIOException(1).
void ReadPortableCurve(Strm_Stream& s, std::uint32_t size, CurveBlock* curve) {
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm()) {
      if (c.formType == MakeFourCC("key!")) ReadPlainKeys(b, c.size, curve);
      else if (c.formType == MakeFourCC("frm!")) ReadPlainSamples(b, c.size, curve);
      return;
    }
    switch (c.id) {
      case MakeFourCC("flag"): curve->flags = Atlas::Strm_Read16(b); break;
      // Key_Create below is given this type, so a later 'type' chunk would not reach keys already
      // made.
      case MakeFourCC("type"): curve->type = std::int16_t(Atlas::Strm_Read32(b)); break;
      case MakeFourCC("fltr"): Atlas::Strm_Read32(b); break;
      case MakeFourCC("xtlf"): curve->before = Atlas::Strm_Read32(b); break;
      case MakeFourCC("xtrt"): curve->after = Atlas::Strm_Read32(b); break;
      case MakeFourCC("ckyd"): curve->constant = Atlas::Strm_ReadDouble(b); break;
      // One stored time serves as both start and end; it stands only if the curve ends up without
      // keys.
      case MakeFourCC("ckyt"): curve->startTime = curve->endTime = Atlas::Strm_ReadDouble(b); break;
      case MakeFourCC("#key"): {
        const std::uint32_t n = Atlas::Strm_Read32(b);
        // The old keys go first, so a repeated '#key' replaces them instead of adding to them.
        // They are gone even if the count is then refused.
        Curve_FreeKeys(curve);
        if (n < 2) {
          Alert(kAlertNote, kAlertTooFewKeys);
          break;
        }
        // Every key takes bytes of the 'key!' that follows.
        if (std::uint64_t(n) * kKeyBytes > Atlas::Strm_BytesLeft(s)) throw KeyIOException(3);
        // One alert covers the whole curve, however many keys fail.
        bool warned = false;
        for (std::uint32_t i = 0; i < n; ++i) {
          if (CurveKey* k = Key_Create(0, 0, curve->type)) Curve_AppendKey(curve, k);
          else if (!warned) {
            Alert(kAlertCaution, kAlertKeyAllocation);
            warned = true;
          }
        }
        break;
      }
      case MakeFourCC("#frm"): {
        const std::uint32_t n = Atlas::Strm_Read32(b);
        if (n == 0) break;
        if (std::uint64_t(n) * kSampleBytes > Atlas::Strm_BytesLeft(s)) throw KeyIOException(3);
        Curve_FrameTableAlloc(curve, std::int32_t(n));
        break;
      }
      default: break;
    }
  });
  // Keys are created at time 0 and get their real times from '@tme', so the range can be taken
  // only after the walk.
  if (curve->firstKey) Curve_UpdateTimeRange(curve);
  Curve_RebuildSegments(curve);
}

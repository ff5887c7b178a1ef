/*
 * Moves a material's surface values between the record and a form of small chunks, driven by one
 * table that pairs each chunk id with a record member. The writer goes through the table in order,
 * and the reader looks up each id it meets, so one new table entry serves both. The version and
 * the mixed 'glgi' chunk don't fit the table and are handled beside it. The writer adds the
 * channels at the end of the same form, but the reader leaves them to its caller.
 */
#include "animator/files/surface_optics_chunks.h"

#include <iterator>

#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "animator/files/portable_channel_forms.h"
#include "animator/files/surface_record.h"
#include "base/files/chunk_io.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

// Set in 'flgr' when an older file is read with a translucency amount above zero.
constexpr std::uint32_t kTranslucencyBit = 1u << 13;

// One field of the record and the chunk that stores it; exactly one of the
// three members is set.
struct OpticsField {
  FourCC id;
  MaterialColor MaterialRecord::*colour = nullptr;
  double MaterialRecord::*real = nullptr;
  std::int32_t MaterialRecord::*word = nullptr;
};

// These three helpers build a table entry for a colour, a real or a word, leaving the other two
// members null. The array of 5 takes four letters and the closing zero, so an id of another length
// does not compile.
OpticsField C(const char (&id)[5], MaterialColor MaterialRecord::*m) { return {MakeFourCC(id), m, nullptr, nullptr}; }
OpticsField R(const char (&id)[5], double MaterialRecord::*m) { return {MakeFourCC(id), nullptr, m, nullptr}; }
OpticsField W(const char (&id)[5], std::int32_t MaterialRecord::*m) { return {MakeFourCC(id), nullptr, nullptr, m}; }

using S = MaterialRecord;

// In writing order, 'glgi' (a word and four reals) apart.
const OpticsField kFields[] = {
    W("flgc", &S::flgc), W("flgo", &S::flgo), W("flgr", &S::flgr), C("refc", &S::refc), R("refm", &S::refm),
    R("refo", &S::refo), R("refa", &S::refa), C("spcc", &S::spcc), R("spcm", &S::spcm), R("spcg", &S::spcg),
    R("spcs", &S::spcs), R("spco", &S::spco), C("rflc", &S::rflc), R("rflm", &S::rflm), R("rflo", &S::rflo),
    R("rfla", &S::rfla), R("rfba", &S::rfba), W("rfbs", &S::rfbs), R("rfbd", &S::rfbd), R("rrba", &S::rrba),
    W("rrbs", &S::rrbs), R("rrbd", &S::rrbd), C("trpc", &S::trpc), R("trpo", &S::trpo), R("tndx", &S::tndx),
    W("tmat", &S::tmat), W("ttpe", &S::ttpe), C("tpec", &S::tpec), R("tpef", &S::tpef), R("tpem", &S::tpem),
    W("tpet", &S::tpet), C("trmc", &S::trmc), R("trmm", &S::trmm), R("trmo", &S::trmo), R("trma", &S::trma),
    C("ambc", &S::ambc), R("ambm", &S::ambm), C("lumc", &S::lumc), R("lumm", &S::lumm), W("ltpe", &S::ltpe),
    C("glwc", &S::glwc), R("glwm", &S::glwm), C("olpc", &S::olpc), R("olpt", &S::olpt), C("olec", &S::olec),
    R("olet", &S::olet), C("olsc", &S::olsc), R("olst", &S::olst), R("dism", &S::dism), R("rddo", &S::rddo),
    R("rddl", &S::rddl), R("csra", &S::csra), R("csrf", &S::csrf), R("csrd", &S::csrd), R("csrr", &S::csrr),
    R("csri", &S::csri), R("volt", &S::volt), R("csla", &S::csla), C("cslc", &S::cslc), R("cslf", &S::cslf),
    R("csld", &S::csld), R("cslr", &S::cslr), R("rlfb", &S::rlfb), R("rlff", &S::rlff), R("rlfd", &S::rlfd),
    R("trla", &S::trla), R("trlt", &S::trlt), C("trlc", &S::trlc), R("trls", &S::trls), R("trlf", &S::trlf),
    R("trsf", &S::trsf),
};
// 'glgi' is written after 'spco', the twelfth field.
constexpr std::size_t kGlgiPosition = 12;

// The member that is set chooses the layout: 32 bytes for a colour, 8 for a real, 4 for a word.
// The word is the last branch and is not tested, so an entry with no member set must not be in the
// table.
void WriteField(Strm_Stream& s, const OpticsField& f, const MaterialRecord& optics) {
  if (f.colour) {
    WriteColorChunk(s, f.id, optics.*f.colour);
  } else if (f.real) {
    ChunkWriteHeader(s, f.id, 8);
    Atlas::Strm_WriteDouble(s, optics.*f.real);
  } else {
    ChunkWriteHeader(s, f.id, 4);
    Atlas::Strm_Write32(s, std::uint32_t(optics.*f.word));
  }
}

// Gives null for an id outside the table, which makes the reader pass over chunks it doesn't know.
const OpticsField* FindField(FourCC id) {
  for (const OpticsField& f : kFields)
    if (f.id == id) return &f;
  return nullptr;
}

}  // namespace

// Colours are stored alpha, blue, green, red, as files the program wrote
// before hold them.
void WriteColorChunk(Strm_Stream& s, FourCC id, const MaterialColor& colour) {
  // Four doubles of 8 bytes. The floats are widened for the file and narrowed on reading, which
  // returns the same values.
  ChunkWriteHeader(s, id, 32);
  for (float v : {colour.alpha, colour.blue, colour.green, colour.red}) Atlas::Strm_WriteDouble(s, double(v));
}

// Reads the value alone, after the caller has dealt with the chunk header, and must keep the same
// reversed order as the writer.
void ReadColorValue(Strm_Stream& s, MaterialColor& colour) {
  for (float* v : {&colour.alpha, &colour.blue, &colour.green, &colour.red}) *v = float(Atlas::Strm_ReadDouble(s));
}

// The form type comes from the caller, so the same layout can be stored under more than one id.
void WriteSurfaceOptics(Strm_Stream& s, FourCC formType, const MaterialRecord& optics, const Channel* channelFolder) {
  FormScope form(s, formType);
  ChunkWriteHeader(s, MakeFourCC("vers"), 4);
  Atlas::Strm_Write32(s, std::uint32_t(kSurfaceOpticsVersion));
  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    // Index 12 is 'rflc', so 'glgi' lands between 'spco' and it. A field added to the table ahead
    // of 'rflc' means moving kGlgiPosition by one as well.
    if (i == kGlgiPosition) {
      // One word of 4 bytes and four doubles of 8 make 36.
      ChunkWriteHeader(s, MakeFourCC("glgi"), 36);
      Atlas::Strm_Write32(s, std::uint32_t(optics.glgiWord));
      for (double v : optics.glgi) Atlas::Strm_WriteDouble(s, v);
    }
    WriteField(s, kFields[i], optics);
  }
  WritePortableChannelRun(s, channelFolder);
  form.Complete();
}

// Members without a chunk keep what the record held before, so the caller should pass one that
// already has its defaults. The result is the version found, for callers that have conversions of
// their own to make.
std::int32_t ReadSurfaceOptics(Strm_Stream& s, std::uint32_t size, MaterialRecord& optics) {
  // A form with no 'vers' chunk counts as current and gets no conversion below.
  std::int32_t version = kSurfaceOpticsVersion;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm()) return;  // channel FORMs are read by the material's owner
    if (c.id == MakeFourCC("vers")) {
      version = std::int32_t(Atlas::Strm_Read32(b));
    } else if (c.id == MakeFourCC("glgi")) {
      optics.glgiWord = std::int32_t(Atlas::Strm_Read32(b));
      for (double& v : optics.glgi) v = Atlas::Strm_ReadDouble(b);
    } else if (const OpticsField* f = FindField(c.id)) {
      if (f->colour) ReadColorValue(b, optics.*f->colour);
      else if (f->real) optics.*f->real = Atlas::Strm_ReadDouble(b);
      else optics.*f->word = std::int32_t(Atlas::Strm_Read32(b));
    }
  });
  // Waits for the end of the walk because it needs the version, trla and flgr together, and they
  // may come in any order. With an older version, trla at 0.5 and flgr at 0, flgr becomes 8192;
  // with trla at 0 it stays 0.
  if (version < kSurfaceOpticsVersion && optics.trla > 0) optics.flgr = std::int32_t(std::uint32_t(optics.flgr) | kTranslucencyBit);
  return version;
}

/*
 * Converts a material to and from a 'GMAT' form, with two tables that pair a chunk id with a
 * member of the material. The writer walks the tables in order, so their order is the file's; the
 * reader looks chunks up by id and accepts them in any order. The flag words and the opacity need
 * a conversion and are handled outside the tables. A member whose chunk is absent keeps the value
 * the caller gave it.
 */
#include "animator/translators/fact_material_form.h"

#include <iterator>

namespace BabelLib {

namespace {

using Atlas::MakeFourCC;
using V = Bab_MaterialValues;

// Written to 'vers' but not compared on reading: that chunk matches no case there and is passed
// over.
constexpr std::int32_t kMaterialVersion = 1000;
// Bits 9, 13 and 16, set in each word that is written.
constexpr std::uint32_t kFlgcBase = 0x12200;
constexpr std::uint32_t kOutlineBit = 1u << 30;

// One chunk of the FORM: a colour, a level or a word of the material, or a
// value the material does not hold (written as `fixed`, passed over when
// read).
struct MaterialField {
  // An entry sets one of the three member pointers, or none for a fixed value. WriteField tests
  // them in turn, so the first that is set decides the chunk's layout.
  FourCC id;
  Bab_ColorARGB V::*colour = nullptr;
  float V::*level = nullptr;
  std::int32_t V::*word = nullptr;
  double fixed = 0;
  bool fixedColour = false;
};

MaterialField C(const char (&id)[5], Bab_ColorARGB V::*m) { return {MakeFourCC(id), m}; }
MaterialField L(const char (&id)[5], float V::*m) { return {MakeFourCC(id), nullptr, m}; }
MaterialField W(const char (&id)[5], std::int32_t V::*m) { return {MakeFourCC(id), nullptr, nullptr, m}; }
MaterialField F(const char (&id)[5], double v) { return {MakeFourCC(id), nullptr, nullptr, nullptr, v}; }
// The colour (1, 0, 0, 0).
MaterialField FC(const char (&id)[5]) { return {MakeFourCC(id), nullptr, nullptr, nullptr, 0, true}; }

// In writing order, after 'vers', 'flgc', 'flgo' and 'flgr'; 'trpo' (one
// minus the transparency) follows 'trpc'.
const MaterialField kFields[] = {
    C("refc", &V::diffuseColor),      L("refm", &V::diffuseLevel),    L("refo", &V::diffuseSharpness),
    L("refa", &V::diffuseAlpha),      C("spcc", &V::specularColor),   L("spcm", &V::specularLevel),
    F("spcg", 0),                     L("spcs", &V::specularSize),    F("spco", 1),
    C("rflc", &V::reflectionColor),   L("rflm", &V::reflectionLevel), F("rflo", 0),
    F("rfla", 1),                     C("trpc", &V::transparencyColor),
};
const MaterialField kFieldsAfterOpacity[] = {
    L("tndx", &V::refractionIndex),     W("tmat", &V::transparencyMode),  W("ttpe", &V::transparencyType),
    FC("tpec"),                         L("tpef", &V::edgeTransparency),  L("tpem", &V::edgeTransparencyLevel),
    W("tpet", &V::edgeMode),            C("trmc", &V::transmissionColor), L("trmm", &V::transmissionLevel),
    F("trmo", 0),                       F("trma", 1),                     C("ambc", &V::ambientColor),
    F("ambm", 1),                       C("lumc", &V::luminanceColor),    L("lumm", &V::luminanceLevel),
    W("ltpe", &V::luminanceType),       C("glwc", &V::glowColor),         L("glwm", &V::glowLevel),
    FC("olpc"),                         F("olpt", 1),                     FC("olec"),
    F("olet", 1),                       FC("olsc"),                       F("olst", 1),
    L("dism", &V::dissolve),
};

void WriteColourChunk(Strm_ByteOrderAdapter& a, FourCC id, const Bab_ColorARGB& c) {
  ChunkWriter chunk(a, id);
  // Four doubles, 32 bytes, in the order ReadFactMaterial takes them back; the two must change
  // together.
  for (float v : {c.a, c.b, c.g, c.r}) a.Write64(double(v));
  chunk.Close();
}

void WriteField(Strm_ByteOrderAdapter& a, const MaterialField& f, const V& m) {
  if (f.colour) WriteColourChunk(a, f.id, m.*f.colour);
  else if (f.level) WriteRealChunk(a, f.id, double(m.*f.level));
  else if (f.word) WriteWordChunk(a, f.id, std::uint32_t(m.*f.word));
  else if (f.fixedColour) WriteColourChunk(a, f.id, Bab_ColorARGB{1, 0, 0, 0});
  else WriteRealChunk(a, f.id, f.fixed);
}

// Packs the material's switches into the 'flgc' word; ApplyColourFlags unpacks them from the same
// bit positions.
std::uint32_t ColourFlags(const V& m) {
  std::uint32_t flags = kFlgcBase;
  // The member holds the inverse of the bit: a zero member sets bit 7, and reading a word with bit
  // 7 set gives zero again.
  if (!m.flgcBit7Clear) flags |= 1u << 7;
  if (m.smoothing) flags |= 1u << 13;
  if (m.specularColorHighlights) flags |= 1u << 31;
  if (m.reflectionColorHighlights) flags |= 1u << 30;
  if (m.transparencyEnabled) flags |= 1u << 29;
  if (m.luminanceEnabled) flags |= 1u << 27;
  return flags;
}

// Bit 13 (smoothing) is part of the base word, so it tells nothing.
void ApplyColourFlags(std::uint32_t flags, V& m) {
  m.flgcBit7Clear = (flags & (1u << 7)) ? 0 : 1;
  // Shifting before masking gives 0 or 1, not the bit's own weight.
  m.specularColorHighlights = (flags >> 31) & 1;
  m.reflectionColorHighlights = (flags >> 30) & 1;
  m.transparencyEnabled = (flags >> 29) & 1;
  m.luminanceEnabled = (flags >> 27) & 1;
}

// Looks through both tables. Entries for fixed values are found too, but have no member pointer,
// so the reader stores nothing for them.
const MaterialField* FindField(FourCC id) {
  for (const MaterialField& f : kFields)
    if (f.id == id) return &f;
  for (const MaterialField& f : kFieldsAfterOpacity)
    if (f.id == id) return &f;
  return nullptr;
}

}  // namespace

void WriteFactMaterial(Strm_ByteOrderAdapter& a, const Bab_Material& m) {
  FormWriter form(a, MakeFourCC("GMAT"));
  WriteWordChunk(a, MakeFourCC("vers"), std::uint32_t(kMaterialVersion));
  WriteWordChunk(a, MakeFourCC("flgc"), ColourFlags(m));
  WriteWordChunk(a, MakeFourCC("flgo"), m.outline ? kOutlineBit : 0);
  WriteWordChunk(a, MakeFourCC("flgr"), m.reflectionFlags);
  for (const MaterialField& f : kFields) WriteField(a, f, m);
  // The file holds opacity: a transparency of 0.25 is written as 0.75, and the reader subtracts
  // from one again. It stands between the two tables to keep its place after 'trpc'.
  WriteRealChunk(a, MakeFourCC("trpo"), 1.0 - double(m.transparency));
  for (const MaterialField& f : kFieldsAfterOpacity) WriteField(a, f, m);
  form.Close();
}

void ReadFactMaterial(Strm_ByteOrderAdapter& a, std::uint32_t end, Bab_Material& m) {
  FormChunkIterator chunk(a, end);
  while (chunk.Next()) {
    const FourCC id = chunk.id;
    const std::uint32_t size = chunk.size;
    // The size is tested before each read. A chunk that is too short fails its test, finds no
    // table entry under this id and leaves the material unchanged.
    if (id == MakeFourCC("flgc") && size >= 4) ApplyColourFlags(a.Read32(), m);
    else if (id == MakeFourCC("flgo") && size >= 4) m.outline = (a.Read32() & kOutlineBit) ? 1 : 0;
    else if (id == MakeFourCC("flgr") && size >= 4) m.reflectionFlags = a.Read32();
    else if (id == MakeFourCC("trpo") && size >= 8) m.transparency = float(1.0 - a.ReadDouble());
    else if (const MaterialField* f = FindField(id)) {
      // 32 bytes are the four doubles of a colour. A longer chunk is accepted, and its surplus is
      // skipped at the end of the loop.
      if (f->colour && size >= 32) {
        Bab_ColorARGB& c = m.*f->colour;
        c.a = float(a.ReadDouble());
        c.b = float(a.ReadDouble());
        c.g = float(a.ReadDouble());
        c.r = float(a.ReadDouble());
      } else if (f->level && size >= 8) {
        m.*f->level = float(a.ReadDouble());
      } else if (f->word && size >= 4) {
        m.*f->word = std::int32_t(a.Read32());
      }
    }
    // Moves to the chunk's end however much was read, so unknown, short and oversized chunks all
    // leave the stream at the next header. If a chunk is repeated, the last one wins.
    a.stream->SetPosition(chunk.ChunkEnd());
  }
}

}  // namespace BabelLib

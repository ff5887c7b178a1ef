/*
 * Converts surfaces between MaterialRecord, with its real values and flag words, and the attribute
 * and outline records, which hold byte colours, floats and packed bits. Both directions start from
 * initialised defaults and then overwrite the fields they carry. Transparency, Luminous and
 * Translucent write the parts that depend on a type word, and FromAttributes does the reading for
 * both layouts. A round trip is not exact, because amounts are cut to bytes and some are
 * multiplied into a colour. The two directions must agree on every bit number and array index.
 */
#include "animator/materials/surfaces/surface_fact_records.h"

#include <algorithm>

#include "animator/scene/fact_records.h"
#include "animator/materials/surfaces/surface_record_table.h"
#include "animator/materials/surfaces/surface_records.h"
#include "animator/scene/material_attributes.h"
#include "animator/scene/record_defaults.h"
#include "base/color.h"

namespace {

using Atlas::ColorARGB;

// A NaN fails the first comparison and becomes 0.
double Clamp01(double v) { return v > 0 ? (v < 1 ? v : 1) : 0; }
bool Bit(std::uint32_t word, int n) { return (word >> n) & 1u; }
template <class W>
void SetBit(W& word, int n, bool on) {
  word = on ? W(word | (W(1) << n)) : W(word & ~(W(1) << n));
}
// A 0..1 amount as a byte, truncated.
std::uint8_t AmountByte(double v) { return SurfaceColourByte(float(v)); }

ColorARGB Bytes(const MaterialColor& c) {
  std::uint8_t b[4];
  SurfaceColourToBytes(c, b);
  return {b[0], b[1], b[2], b[3]};
}
// The alpha byte is given separately because the attributes often keep an amount there and not an
// opacity.
ColorARGB Rgb(const MaterialColor& c, bool white, std::uint8_t alpha) {
  ColorARGB out = Bytes(c);
  if (white) out.red = out.green = out.blue = 255;
  out.alpha = alpha;
  return out;
}
ColorARGB Scaled(ColorARGB c, double f) {
  Atlas::ScaleColor(c, f);
  return c;
}
MaterialColor Colour(const ColorARGB& c) {
  const std::uint8_t b[4] = {c.alpha, c.red, c.green, c.blue};
  return SurfaceColourFromBytes(b);
}
// Used where the alpha byte holds an amount or a fixed value, so that it does not end up as the
// colour's own alpha.
MaterialColor OpaqueRgb(const ColorARGB& c) {
  MaterialColor out = Colour(c);
  out.alpha = 1;
  return out;
}

void Transparency(const MaterialRecord& r, MaterialAttributes& a) {
  const std::uint32_t flgc = std::uint32_t(r.flgc);
  // Bit 29 of `flgc` selects the transparency's own colour; otherwise the surface colour stands
  // in. In all three types the alpha byte carries the clamped `trpo`, and an unknown type leaves
  // the initial values.
  const MaterialColor& source = Bit(flgc, 29) ? r.trpc : r.refc;
  const std::uint8_t alpha = AmountByte(Clamp01(r.trpo));
  switch (r.ttpe) {
    case 0:
      SetBit(a.flags2, 4, true);
      SetBit(a.flags2, 5, true);
      a.colour18 = {alpha, 0, 0, 0};
      break;
    case 1:
      SetBit(a.flags2, 4, true);
      SetBit(a.flags2, 5, r.tmat == 1);
      SetBit(a.flags2, 3, !Bit(flgc, 29));
      a.colour18 = Rgb(source, false, alpha);
      break;
    case 2:
      a.colour18 = Rgb(source, false, alpha);
      break;
    default:
      break;
  }
}

void Luminous(const MaterialRecord& r, MaterialAttributes& a) {
  const double l = Clamp01(r.lumm);
  // Type 0 multiplies the amount into the colour, white when bit 27 is set, while type 1 stores it
  // in the alpha byte with no colour. Other types keep the initial value.
  if (r.ltpe == 0) a.colour30 = Scaled(Rgb(r.lumc, Bit(std::uint32_t(r.flgc), 27), 0), l);
  else if (r.ltpe == 1) a.colour30 = {AmountByte(l), 0, 0, 0};
}

void Translucent(const MaterialRecord& r, MaterialAttributes& a) {
  if (r.tpet != 1 && r.tpet != 2) return;
  // Transparency type 2 takes `tpec` whatever `tpet` says. Otherwise `tpet` 1 gives white, and
  // `tpet` 2 gives black when `tmat` is 1 and white when it is not.
  if (r.ttpe == 2) a.colour42 = Bytes(r.tpec);
  else if (r.tpet == 1) a.colour42 = {255, 255, 255, 255};
  else {
    const std::uint8_t v = r.tmat == 1 ? 0 : 255;
    a.colour42 = {255, v, v, v};
  }
  a.reals92[6] = float(r.tpem);
}

}  // namespace

double SignedFromType(std::int32_t type, double magnitude) {
  if (type == 1) return magnitude == 0 ? -1e-10 : -magnitude;
  if (type == 2) return magnitude == 0 ? 1e-10 : magnitude;
  return 0;
}

std::int32_t TypeFromSigned(double value, double* magnitude) {
  std::int32_t type = 0;
  double m = 0;
  if (value < 0) type = 1, m = -value;
  else if (value > 0) type = 2, m = value;
  if (magnitude) *magnitude = m;
  return type;
}

void MaterialRecordToFactRecords(const MaterialRecord& r, MaterialAttributes* attributes, UnitColorRecord* outline) {
  if (attributes) {
    MaterialAttributes& a = *attributes;
    InitMaterialAttributes(&a);
    const std::uint32_t flgc = std::uint32_t(r.flgc), flgr = std::uint32_t(r.flgr);
    // The low 16 bits go over unchanged; the higher ones that are carried are placed one by one in
    // `flags2` further down.
    a.flags1 = std::uint16_t(flgc & 0xffffu);
    // The amount is stored inverted: `refa` 1 gives alpha 0, and the reader gets back (255 - 0) /
    // 255 = 1.
    a.colour1 = Rgb(r.refc, false, AmountByte(1 - Clamp01(r.refa)));
    a.colour2 = Scaled(Rgb(r.ambc, false, AmountByte(1 - Clamp01(r.dism))), r.ambm);
    a.colour3 = Scaled(Rgb(r.spcc, Bit(flgc, 31), AmountByte(1 - r.spcg)), Clamp01(r.spcm));
    a.real14 = float(r.spcs);
    Transparency(r, a);
    a.real22 = float(std::clamp(r.tndx, 1.0, 1e100));
    a.colour26 = Rgb(r.rflc, Bit(flgc, 30), 255);
    Luminous(r, a);
    a.real38 = float(SignedFromType(r.tpet, r.tpef));
    Translucent(r, a);
    // `refm` travels as a scaled white, and the layout 1 reader takes it back from the red byte.
    a.colour46 = Scaled(ColorARGB{255, 255, 255, 255}, r.refm);
    // Zero and negative values become 1e-10, so the stored number stays positive.
    a.reals50[0] = float(r.refo > 0 ? r.refo : 1e-10);
    a.reals50[1] = float(r.spco > 0 ? r.spco : 1e-10);
    a.reals50[4] = float(r.rfla);
    // FromAttributes undoes these moves, for example `flgc` bit 23 to `flags2` bit 0 and back, so
    // a changed bit number has to change there too.
    SetBit(a.flags2, 0, Bit(flgc, 23));
    SetBit(a.flags2, 1, Bit(flgc, 30));
    SetBit(a.flags2, 2, Bit(flgc, 31));
    SetBit(a.flags2, 6, Bit(flgc, 27));
    SetBit(a.flags2, 8, Bit(flgr, 6));
    SetBit(a.flags2, 9, Bit(flgr, 7));
    SetBit(a.flags2, 11, Bit(flgc, 22));
    SetBit(a.flags2, 12, Bit(flgc, 21));
    SetBit(a.flags2, 13, Bit(flgc, 20));
    SetBit(a.flags2, 14, Bit(flgc, 24));
    a.colour80 = Scaled(Bytes(r.trmc), Clamp01(r.trmm));
    a.real84 = float(r.trma);
    // With bit 28 set just the alpha byte takes the glow amount and the rest of the colour stays
    // as initialised; otherwise the amount scales the colour.
    if (Bit(flgc, 28)) a.colour88.alpha = AmountByte(Clamp01(r.glwm));
    else a.colour88 = Scaled(Rgb(r.glwc, false, 0), Clamp01(r.glwm));
    a.reals92[2] = float(r.rflo);
    a.reals92[5] = float(r.trmo);
    a.reals92[7] = float(r.rfba);
    a.reals92[8] = float(r.rrba);
    a.word128 = Bit(flgr, 5);
    a.word132 = r.rfbs;
    a.real136 = float(r.rfbd);
    a.word144 = r.rrbs;
    // The order in these lists is the stored layout. The reader uses fixed indices, such as `csla`
    // at 5, so an inserted value would shift those after it.
    const double reals148[6] = {r.rrbd, r.csra, r.csrf, r.csrd, r.csrr, r.csla};
    std::copy(std::begin(reals148), std::end(reals148), a.reals148);
    a.colour172 = Bytes(r.cslc);
    const double reals176[5] = {r.cslf, r.csld, r.cslr, r.trla, r.trlt};
    std::copy(std::begin(reals176), std::end(reals176), a.reals176);
    a.colour196 = Bytes(r.trlc);
    const double reals200[3] = {r.trls, r.trlf, r.volt};
    std::copy(std::begin(reals200), std::end(reals200), a.reals200);
    a.word212 = r.glgiWord;
    const double reals216[8] = {r.glgi[0], r.glgi[1], r.glgi[2], r.glgi[3], r.rlfb, r.rlff, r.rlfd, r.rflm};
    std::copy(std::begin(reals216), std::end(reals216), a.reals216);
    // Bits 8 to 14 come from `flgr`; the other bits of the target stay as they were.
    a.flags3 = (a.flags3 & ~0x7f00u) | (flgr & 0x7f00u);
    a.real252 = float(r.trsf);
    a.real256 = float(r.csri);
  }
  if (outline) {
    InitUnitColorRecord(outline);
    outline->flags = std::uint32_t(r.flgo);
    // The order of the three pairs has to match the pointer lists in
    // MaterialRecordFromFactRecords.
    const std::pair<const MaterialColor*, double> pairs[3] = {{&r.olpc, r.olpt}, {&r.olec, r.olet}, {&r.olsc, r.olst}};
    for (int i = 0; i < 3; ++i) {
      outline->pairs[i].colour = Bytes(*pairs[i].first);
      outline->pairs[i].width = float(pairs[i].second);
    }
  }
}

namespace {

void FromAttributes(MaterialRecord* r, const MaterialAttributes& a, bool v1) {
  std::uint32_t flgc = std::uint32_t(r->flgc);
  const std::uint32_t f21 = a.flags2;
  // Bits 16 to 19 and 25 to 28 are not assigned in this function and keep what the record held on
  // entry.
  flgc = (flgc & 0xffff0000u) | a.flags1;
  // `trpc` is filled from the stored colour below, so the record is set to use it and not the
  // surface colour.
  SetBit(flgc, 29, true);
  SetBit(flgc, 24, Bit(f21, 14));
  SetBit(flgc, 23, Bit(f21, 0));
  SetBit(flgc, 22, Bit(f21, 11));
  SetBit(flgc, 21, Bit(f21, 12));
  SetBit(flgc, 20, Bit(f21, 13));
  SetBit(flgc, 30, Bit(f21, 1));
  SetBit(flgc, 31, v1 && Bit(f21, 2));

  r->refc = Colour(a.colour1);
  r->refa = (255 - a.colour1.alpha) / 255.0;
  r->refo = a.reals50[0];
  r->refm = v1 ? a.colour46.red / 255.0 : 1.0;
  r->ambc = Colour(a.colour2);
  // Layout 1 keeps the specular amount in the red byte beside a white colour. In the other layout
  // the colour is taken as stored and `spcm` keeps its value from entry.
  if (v1) {
    r->spcc = {1, 1, 1, 1};
    r->spcm = a.colour3.red / 255.0;
  } else {
    r->spcc = OpaqueRgb(a.colour3);
  }
  r->spcg = (255 - a.colour3.alpha) / 255.0;
  r->spcs = a.real14;
  r->spco = a.reals50[1];
  r->glgiWord = a.word212;
  for (int i = 0; i < 4; ++i) r->glgi[i] = a.reals216[i];

  std::uint32_t flgr = std::uint32_t(r->flgr);
  r->rflc = OpaqueRgb(a.colour26);
  r->rflm = a.reals216[7];
  flgr = (flgr & ~0x7f00u) | (a.flags3 & 0x7f00u);
  r->rfba = a.reals92[7];
  SetBit(flgr, 5, a.word128 & 1);
  r->rfbs = a.word132;
  r->rfbd = a.real136;
  r->rrba = a.reals92[8];
  r->rrbs = a.word144;
  r->rrbd = a.reals148[0];

  r->ltpe = 0;
  r->lumc = v1 ? MaterialColor{1, 0, 0, 0} : OpaqueRgb(a.colour30);
  r->lumm = a.colour30.alpha / 255.0;
  r->glwc = OpaqueRgb(a.colour88);
  r->glwm = a.colour88.alpha / 255.0;

  // A clear bit 4 means type 2. With it set, a clear bit 3 gives type 1, and a set bit 3 gives
  // type 0 for pure white and type 1 for other colours.
  if (Bit(f21, 4)) {
    if (!Bit(f21, 3)) {
      r->ttpe = 1;
    } else if (a.colour18.red == 255 && a.colour18.green == 255 && a.colour18.blue == 255) {
      r->ttpe = 0;
    } else {
      r->ttpe = 1;
      SetBit(flgc, 29, true);
    }
    r->tmat = Bit(f21, 5);
  } else {
    r->ttpe = 2;
  }
  r->trpc = Colour(a.colour18);
  r->trpo = a.colour18.alpha / 255.0;

  r->tpet = TypeFromSigned(a.real38, &r->tpef);
  r->tpem = a.reals92[6];
  r->tndx = a.real22;
  r->trmc = Colour(a.colour80);
  r->csra = a.reals148[1];
  r->csrf = a.reals148[2];
  r->csrd = a.reals148[3];
  r->csrr = a.reals148[4];
  r->csri = a.real256;
  SetBit(flgr, 6, Bit(f21, 8));
  r->volt = a.reals200[2];
  r->csla = a.reals148[5];
  r->cslc = Colour(a.colour172);
  r->cslf = a.reals176[0];
  r->csld = a.reals176[1];
  r->cslr = a.reals176[2];
  SetBit(flgr, 7, Bit(f21, 9));
  r->rlfb = a.reals216[4];
  r->rlff = a.reals216[5];
  r->rlfd = a.reals216[6];
  if (!v1) r->trla = a.reals176[3];
  r->trlt = a.reals176[4];
  r->trlc = Colour(a.colour196);
  r->trls = a.reals200[0];
  r->trlf = a.reals200[1];
  r->trsf = a.real252;
  // Both flag words are edited as unsigned locals and written back last, after the final SetBit
  // calls.
  r->flgc = std::int32_t(flgc);
  r->flgr = std::int32_t(flgr);
}

}  // namespace

// Unlike MaterialRecordFromFactRecords, this does not initialise the record, so fields the
// attributes do not carry keep the caller's values.
void MaterialRecordFromAttributes(MaterialRecord* record, const MaterialAttributes& attributes) {
  if (record) FromAttributes(record, attributes, false);
}
void MaterialRecordFromAttributesV1(MaterialRecord* record, const MaterialAttributes& attributes) {
  if (record) FromAttributes(record, attributes, true);
}

void MaterialRecordFromFactRecords(MaterialRecord* record, const MaterialAttributes* attributes,
                                   const UnitColorRecord* outline, std::int32_t layoutVersion) {
  if (!record) return;
  // Initialising first gives defined values to whatever a null attribute or outline pointer leaves
  // unfilled.
  MaterialInit(record);
  // Any layout version other than 1 is read as the later form.
  if (attributes) FromAttributes(record, *attributes, layoutVersion == 1);
  if (outline) {
    record->flgo = std::int32_t(outline->flags);
    MaterialColor* colours[3] = {&record->olpc, &record->olec, &record->olsc};
    double* widths[3] = {&record->olpt, &record->olet, &record->olst};
    for (int i = 0; i < 3; ++i) {
      *colours[i] = Colour(outline->pairs[i].colour);
      *widths[i] = outline->pairs[i].width;
    }
  }
}

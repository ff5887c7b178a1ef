/*
 * Makes the fields of a flat material record reachable by number and kind, and converts colours
 * between floats and bytes. Each table row joins an id to a small function that returns the
 * field's address in whatever record it is given. The byte helpers stand apart from the table and
 * put alpha first.
 */
#include "animator/materials/surfaces/surface_record_table.h"


namespace {

using R = MaterialRecord;
using K = SurfaceFieldKind;

// Each macro fills one of the three accessor slots and leaves the others null, so a reader has to
// look at the kind before calling one.
#define SURFACE_COLOUR(id, field) {id, K::Colour, [](R& r) { return &r.field; }, nullptr, nullptr}
#define SURFACE_REAL(id, field) {id, K::Real, nullptr, [](R& r) { return &r.field; }, nullptr}
#define SURFACE_INTEGER(id, field) {id, K::Integer, nullptr, nullptr, [](R& r) { return &r.field; }}

// The rows are not sorted by id (2010, 2210, 2150), so a search must scan them. The four `glgi`
// entries have a row each, with ids 2590, 2650, 2660 and 2670. Fields such as `flgc`, `ttpe` and
// `rddo` have no row and must be handled separately.
const SurfaceRecordField kFields[] = {
    SURFACE_COLOUR(2010, refc),  SURFACE_REAL(2210, refm),    SURFACE_REAL(2150, refo),
    SURFACE_REAL(2330, refa),    SURFACE_COLOUR(2040, spcc),  SURFACE_REAL(2410, spcm),
    SURFACE_REAL(2230, spcg),    SURFACE_REAL(2090, spcs),    SURFACE_REAL(2160, spco),
    SURFACE_INTEGER(2580, glgiWord), SURFACE_REAL(2590, glgi[0]), SURFACE_REAL(2650, glgi[1]),
    SURFACE_REAL(2660, glgi[2]), SURFACE_REAL(2670, glgi[3]), SURFACE_COLOUR(2060, rflc),
    SURFACE_REAL(2350, rflm),    SURFACE_REAL(2370, rflo),    SURFACE_REAL(2380, rfla),
    SURFACE_COLOUR(2050, trpc),  SURFACE_REAL(2100, trpo),    SURFACE_REAL(2430, tndx),
    SURFACE_COLOUR(2080, tpec),  SURFACE_REAL(2360, tpem),    SURFACE_REAL(2110, tpef),
    SURFACE_COLOUR(2170, trmc),  SURFACE_REAL(2310, trmm),    SURFACE_REAL(2400, trma),
    SURFACE_REAL(2390, trmo),    SURFACE_COLOUR(2030, ambc),  SURFACE_REAL(2270, ambm),
    SURFACE_COLOUR(2070, lumc),  SURFACE_REAL(2250, lumm),    SURFACE_COLOUR(2190, glwc),
    SURFACE_REAL(2290, glwm),    SURFACE_COLOUR(2510, olpc),  SURFACE_REAL(2520, olpt),
    SURFACE_COLOUR(2530, olec),  SURFACE_REAL(2540, olet),    SURFACE_COLOUR(2550, olsc),
    SURFACE_REAL(2560, olst),    SURFACE_REAL(2180, dism),    SURFACE_REAL(2440, rfba),
    SURFACE_INTEGER(2450, rfbs), SURFACE_REAL(2460, rfbd),    SURFACE_REAL(2820, rrba),
    SURFACE_INTEGER(2830, rrbs), SURFACE_REAL(2840, rrbd),    SURFACE_REAL(2610, csra),
    SURFACE_REAL(2620, csrf),    SURFACE_REAL(2630, csrd),    SURFACE_REAL(2640, csrr),
    SURFACE_REAL(2870, csri),    SURFACE_REAL(2710, csla),    SURFACE_COLOUR(2720, cslc),
    SURFACE_REAL(2730, cslf),    SURFACE_REAL(2740, csld),    SURFACE_REAL(2750, cslr),
    SURFACE_REAL(4010, rlfb),    SURFACE_REAL(4020, rlff),    SURFACE_REAL(4030, rlfd),
    SURFACE_REAL(2770, trla),    SURFACE_REAL(2780, trlt),    SURFACE_COLOUR(2790, trlc),
    SURFACE_REAL(2800, trls),    SURFACE_REAL(2810, trlf),    SURFACE_REAL(2860, trsf),
    SURFACE_REAL(2480, volt),
};

#undef SURFACE_COLOUR
#undef SURFACE_REAL
#undef SURFACE_INTEGER

}  // namespace

// The span views a static table, so it stays valid for the whole run and nothing is copied.
std::span<const SurfaceRecordField> SurfaceRecordFields() { return kFields; }

// Cuts off instead of rounding: 0.5 scales to 127.5 and gives 127.
std::uint8_t SurfaceColourByte(float value) {
  const float scaled = value * 255.0f;
  // Written as a negation so that NaN, for which every comparison is false, also ends as 0 and
  // never reaches the cast.
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return std::uint8_t(scaled);
}

void SurfaceColourToBytes(const MaterialColor& colour, std::uint8_t argb[4]) {
  argb[0] = SurfaceColourByte(colour.alpha);
  argb[1] = SurfaceColourByte(colour.red);
  argb[2] = SurfaceColourByte(colour.green);
  argb[3] = SurfaceColourByte(colour.blue);
}

// Dividing by 255 makes 255 exactly 1 and 51 about 0.2. The braces fill the colour in its member
// order, alpha first.
MaterialColor SurfaceColourFromBytes(const std::uint8_t argb[4]) {
  return {argb[0] / 255.0f, argb[1] / 255.0f, argb[2] / 255.0f, argb[3] / 255.0f};
}

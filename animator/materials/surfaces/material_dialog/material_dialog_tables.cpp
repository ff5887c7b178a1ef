/*
 * Holds the fixed tables that tie the material dialog's control ids to surface channels and switch
 * bits, with lookups over them. A control id leads to a table row, the row names a channel, and
 * the record accessors turn that channel into a pointer into a material record. The tables are
 * constant, so the returned spans and row pointers stay valid for the whole run.
 */
#include "animator/materials/surfaces/material_dialog/material_dialog_tables.h"

#include <algorithm>

#include "animator/materials/surfaces/surface_record_table.h"

namespace {

using R = FieldRead;
using A = FieldAfter;

// Columns follow the struct: field, slider, channel, slider range, read kind, alert item, low,
// high, proposal, follow-up, swatch flag. Field 38, for example, has no slider, uses channel 2450,
// is a ranged integer from 4 to 50 with 8 as its proposal, and names alert item 62. Rows read as
// Plain or Direct leave the alert item and limits at 0. Field and slider ids must stay unique,
// since a lookup stops at the first match.
constexpr MaterialValueControl kValues[] = {
    {8, 0, 2520, 0, 0, R::Plain, 0, 0, 0, 0, A::None, false},
    {9, 0, 2540, 0, 0, R::Plain, 0, 0, 0, 0, A::None, false},
    {10, 0, 2560, 0, 0, R::Plain, 0, 0, 0, 0, A::None, false},
    {11, 181, 2180, 0, 1, R::Ranged, 40, 0, 1, 1, A::Swatch, true},
    {12, 185, 2210, 0, 1, R::Ranged, 40, 0, 1, 1, A::Swatch, true},
    {14, 186, 2150, 0, 10, R::Plain, 0, 0, 0, 0, A::Swatch, true},
    {15, 187, 2330, 0, 1, R::Ranged, 39, 0, 1, 1, A::BaseColour, true},
    {17, 0, 0, 0, 0, R::Direct, 0, 0, 0, 0, A::None, false},
    {18, 0, 0, 0, 0, R::Direct, 0, 0, 0, 0, A::None, false},
    {19, 191, 2230, 0, 1, R::Ranged, 37, 0, 1, 1, A::Swatch, true},
    {20, 192, 2090, 0, 200, R::Plain, 0, 0, 0, 0, A::Swatch, true},
    {21, 193, 2160, 0, 4, R::Plain, 0, 0, 0, 0, A::Swatch, true},
    {24, 194, 2410, 0, 1, R::Ranged, 40, 0, 1, 1, A::Swatch, true},
    {25, 199, 2270, 0, 1, R::Ranged, 40, 0, 1, 1, A::Swatch, true},
    {27, 207, 2350, 0, 1, R::Plain, 0, 0, 0, 0, A::Swatch, true},
    {29, 208, 2370, 0, 20, R::Plain, 0, 0, 0, 0, A::Preview105, true},
    {30, 209, 2380, 0, 1, R::Ranged, 40, 0, 1, 1, A::Swatch, true},
    {37, 215, 2440, 0, 1, R::Ranged, 61, 0, 1, 0, A::None, false},
    {38, 0, 2450, 0, 0, R::RangedInteger, 62, 4, 50, 8, A::None, false},
    {39, 0, 2460, 0, 0, R::Ranged, 63, 0, 179, 5, A::None, false},
    {41, 216, 2710, 0, 1, R::Plain, 0, 0, 0, 0, A::None, false},
    {44, 0, 2730, 0, 0, R::Plain, 0, 0, 0, 0, A::None, false},
    {45, 0, 2740, 0, 0, R::Plain, 0, 0, 0, 0, A::None, false},
    {46, 217, 2750, 0, 1, R::Ranged, 64, 0, 1, 1, A::None, false},
    {48, 220, 4030, 0, 1, R::Plain, 0, 0, 0, 0, A::None, false},
    {49, 219, 4020, 0, 2, R::Plain, 0, 0, 0, 0, A::None, false},
    {50, 218, 4010, 1, 10, R::Plain, 0, 0, 0, 0, A::None, false},
    {51, 228, 2100, 0, 1, R::Ranged, 40, 0, 1, 1, A::Swatch, false},
    {55, 0, 2430, 0, 0, R::Ranged, 53, 1, 10000, 1, A::None, false},
    {56, 233, 2360, 0, 1, R::Ranged, 40, 0, 1, 1, A::Swatch, true},
    {57, 235, 2110, 0, 20, R::Plain, 0, 0, 0, 0, A::Preview113, true},
    {61, 236, 2610, 0, 1, R::Plain, 0, 0, 0, 0, A::None, false},
    {62, 0, 2620, 0, 0, R::Plain, 0, 0, 0, 0, A::None, false},
    {63, 0, 2630, 0, 0, R::Plain, 0, 0, 0, 0, A::None, false},
    {64, 237, 2640, 0, 1, R::Ranged, 65, 0, 1, 0, A::None, false},
    {66, 238, 2480, 0, 10, R::Plain, 0, 0, 0, 0, A::None, false},
    {69, 239, 2820, 0, 1, R::Ranged, 75, 0, 1, 0, A::None, false},
    {70, 0, 2830, 0, 0, R::RangedInteger, 76, 4, 50, 8, A::None, false},
    {71, 0, 2840, 0, 0, R::Ranged, 77, 0, 179, 5, A::None, false},
    {73, 249, 2250, 0, 1, R::Ranged, 40, 0, 1, 1, A::Swatch, true},
    {76, 251, 2290, 0, 1, R::Ranged, 40, 0, 1, 1, A::Swatch, true},
    {78, 253, 2310, 0, 1, R::Ranged, 40, 0, 1, 1, A::Swatch, true},
    {80, 254, 2400, 0, 1, R::Ranged, 40, 0, 1, 1, A::Swatch, true},
    {81, 255, 2390, 0, 20, R::Plain, 0, 0, 0, 0, A::Preview121, true},
    {82, 262, 2770, 0, 1, R::Ranged, 40, 0, 1, 1, A::Translucency, false},
    {84, 263, 2780, 0, 10, R::Plain, 0, 0, 0, 0, A::None, false},
    {85, 265, 2800, 0, 1, R::Ranged, 40, 0, 1, 1, A::None, false},
    {86, 264, 2810, 0, 100, R::Plain, 0, 0, 0, 0, A::None, false},
    {88, 274, 2860, 0, 1, R::Ranged, 40, 0, 1, 1, A::None, false},
    {91, 0, 2870, 0, 0, R::Ranged, 78, 0, 1, 0.2, A::None, false},
};

using C = ColourAfter;
// The three outline rows must agree with the switch table: button 5 names bit 31 and box 2, and
// switch 2 is bit 31 of the same word. Twins name each other and share a channel, as 52 and 53 do
// with 2050, and 83 and 89 with 2790.
constexpr MaterialColourControl kColours[] = {
    {5, 2510, C::Outline, 31, 2, true, false, 0, false},
    {6, 2530, C::Outline, 30, 3, true, false, 0, false},
    {7, 2550, C::Outline, 29, 4, true, false, 0, false},
    {13, 2010, C::Base, 0, 0, true, true, 0, false},
    {22, 2040, C::Specular, 0, 0, true, true, 0, false},
    {26, 2030, C::None, 0, 0, false, true, 0, false},
    {28, 2060, C::Reflection, 0, 0, true, true, 0, false},
    {42, 2720, C::None, 0, 0, false, false, 0, false},
    {52, 2050, C::None, 0, 0, false, true, 53, true},
    {53, 2050, C::None, 0, 0, false, true, 52, true},
    {60, 2080, C::None, 0, 0, false, false, 0, true},
    {74, 2070, C::Luminance, 0, 0, true, true, 0, false},
    {77, 2190, C::None, 0, 0, true, true, 0, false},
    {79, 2170, C::None, 0, 0, false, true, 0, false},
    {83, 2790, C::None, 0, 0, false, false, 89, false},
    {89, 2790, C::None, 0, 0, false, false, 83, false},
};

using W = SwitchWord;
// A three-state row takes two bits, so control 36 at bit 3 also uses bit 4, and no other row of
// that word may claim bit 4. The same holds for bits 9, 11 and 14 through controls 47, 72 and 90.
// Control 16 alone is shown inverted.
constexpr MaterialSwitchControl kSwitches[] = {
    {2, W::Flgo, 31, false, false},  {3, W::Flgo, 30, false, false},  {4, W::Flgo, 29, false, false},
    {16, W::Flgc, 7, true, false},   {23, W::Flgc, 31, false, false}, {31, W::Flgc, 22, false, false},
    {32, W::Flgc, 30, false, false}, {33, W::Flgr, 1, false, false},  {34, W::Flgr, 0, false, false},
    {35, W::Flgr, 2, false, false},  {36, W::Flgr, 3, false, true},   {40, W::Flgr, 5, false, false},
    {43, W::Flgr, 6, false, false},  {47, W::Flgr, 8, false, true},   {54, W::Flgc, 26, false, false},
    {58, W::Flgc, 23, false, false}, {59, W::Flgc, 21, false, false}, {65, W::Flgr, 7, false, false},
    {67, W::Flgc, 24, false, false}, {68, W::Flgc, 20, false, false}, {72, W::Flgr, 10, false, true},
    {75, W::Flgc, 27, false, false}, {87, W::Flgr, 12, false, false}, {90, W::Flgr, 13, false, true},
};

// Searches a table by whichever id column `key` points to, so one function serves fields, sliders,
// buttons and switches. The result points into the table itself and is null when no row matches.
template <class T, std::size_t N>
const T* Find(const T (&table)[N], std::int32_t T::*key, std::int32_t id) {
  // In the tables 0 means "none". Without this test a lookup of slider 0 would return the row of
  // field 8, the first one that has no slider.
  if (id == 0) return nullptr;
  auto it = std::find_if(std::begin(table), std::end(table), [&](const T& e) { return e.*key == id; });
  return it == std::end(table) ? nullptr : &*it;
}

// Finds the first record field stored under a channel, or null for a channel the record table does
// not know.
const SurfaceRecordField* FieldOf(std::int32_t channel) {
  for (const SurfaceRecordField& f : SurfaceRecordFields())
    if (f.channel == channel) return &f;
  return nullptr;
}

}  // namespace

std::span<const MaterialValueControl> MaterialValueControls() { return kValues; }
const MaterialValueControl* MaterialValueByField(std::int32_t field) {
  return Find(kValues, &MaterialValueControl::field, field);
}
const MaterialValueControl* MaterialValueBySlider(std::int32_t slider) {
  return Find(kValues, &MaterialValueControl::slider, slider);
}
std::span<const MaterialColourControl> MaterialColourControls() { return kColours; }
const MaterialColourControl* MaterialColourByButton(std::int32_t button) {
  return Find(kColours, &MaterialColourControl::button, button);
}
std::span<const MaterialSwitchControl> MaterialSwitchControls() { return kSwitches; }
const MaterialSwitchControl* MaterialSwitchByControl(std::int32_t control) {
  return Find(kSwitches, &MaterialSwitchControl::control, control);
}

// Null for an unknown channel and for one whose field is not a real, so callers can probe by type.
// The pointer leads into the record passed in and lasts no longer than that record.
double* MaterialRecordReal(MaterialRecord& r, std::int32_t channel) {
  const SurfaceRecordField* f = FieldOf(channel);
  return f && f->real ? f->real(r) : nullptr;
}
std::int32_t* MaterialRecordInteger(MaterialRecord& r, std::int32_t channel) {
  const SurfaceRecordField* f = FieldOf(channel);
  return f && f->integer ? f->integer(r) : nullptr;
}
MaterialColor* MaterialRecordColour(MaterialRecord& r, std::int32_t channel) {
  const SurfaceRecordField* f = FieldOf(channel);
  return f && f->colour ? f->colour(r) : nullptr;
}

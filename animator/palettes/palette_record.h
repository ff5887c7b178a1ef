#pragma once
// The palettes' record of the project file: FORM 'pall' with one FORM per
// stored palette ('vers', 'wndw', and 'pitv' for the browser palettes).  A
// record of a kind this program has no palette for yet is kept as read and
// written back on the next save.
#include <cstdint>

#include "base/fourcc.h"

namespace Atlas {
class Strm_Stream;
}
struct ProjectReadContext;

// The project form type a palette kind is stored under; 0 for a kind the
// project does not keep.
Atlas::FourCC PaletteFormType(std::int32_t kind);

void PaletteRecord_Write(Atlas::Strm_Stream& s);
// A cut or damaged record changes no palette and leaves the rest of the
// project to be read.
void PaletteRecord_Read(Atlas::Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context);
// Drops the records kept for palettes not built.
void PaletteRecord_Forget();
// After a project was read: the palettes it marks visible are shown, at their
// default places when it came from a screen of another size; all refreshed.
void PalettesShowAfterRead(bool screenDiffers);

// Registers the record with the project's reader and writer.
void PaletteRecord_Install();

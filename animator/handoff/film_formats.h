#pragma once
// The film formats ('Cine' resources, film_formats/cine_record.h) as the
// dialogs and the output settings use them: their sizes, aspect, smaller
// side and names, and the film-format popup menu.
#include <cstdint>

#include "animator/handoff/film_formats/cine_record.h"

class FWOpMenu;
class FWString;
struct ImageOutputSpec;

// The 'Cine' resource's record; false when the resource cannot be loaded.
bool ReadCineResource(std::int32_t n, CineRecord* out);
// Its two sizes divided by 1,000,000; the outputs stay as they were when the
// resource cannot be loaded or a size is not positive.
void ReadCineResource(std::int32_t n, double* first, double* second);
// Second over first; 1 for a format that cannot be read or has no width.
double GetCineAspect(std::int32_t n);
// The smaller of the two sizes of format n; for n = 0 the smaller of a and b.
double CineSmallerSize(std::int32_t n, double a, double b);
bool GetCineName(std::int32_t n, FWString* out);
// Entry 1 of 'STR#' 25206 (the custom format), then the name of every
// format from 1 up to the number of 'Cine' resources with ids 1 to 9999 whose
// name can be read.  The caller owns the menu; null when it cannot be built.
FWOpMenu* BuildFilmFormatMenu();
// Format n with its companion value; the format's two sizes become the
// spec's film width and height.
void SetFilmFormat(ImageOutputSpec* spec, std::int32_t n, std::int32_t value);

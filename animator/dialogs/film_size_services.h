#pragma once
// The custom film size dialog: the film width and height (always in unit 1)
// and the unit it shows them in; true on OK, with the values changed.
#include <cstdint>

#include "base/service_slot.h"

class FilmSizeServices {
 public:
  virtual ~FilmSizeServices() = default;
  virtual bool AskForFilmSize(double* filmWidth, double* filmHeight, std::int16_t* units) = 0;
};

using FilmSizeDialog = ServiceSlot<FilmSizeServices>;

#include "animator/materials/maps/map_display_image.h"

#include <algorithm>

void FitRectInSize(const FWRect& source, FWRect& out, int maximum, int minimum) {
  int w = source.Width(), h = source.Height();
  const int longer = std::max(w, h);
  // An empty or small enough source keeps its size (and no side divides).
  if (longer > maximum && longer > 0) {
    const double s = double(maximum) / double(longer);
    w = std::max(int(s * w + 0.5), minimum);
    h = std::max(int(s * h + 0.5), minimum);
  }
  out.Set(0, 0, w, h);
}

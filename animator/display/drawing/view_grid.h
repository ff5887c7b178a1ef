#pragma once
// The construction grid of a view, as the geometry drawer draws it: two
// spacings with the steps between drawn lines chosen so that lines never
// crowd closer than a minimum distance, the drawn line nearest the view's
// top left corner, and for perspective views the cells the extent holds.
#include <cstdint>

#include "animator/views/TriD/trid_math.h"

struct ViewRecord;

struct ViewGrid {
  std::int32_t wordA = 0;
  std::int32_t phase = 0;  // drawing phase, 0 not started, 7 done
  std::int32_t words[2] = {0, 0};
  float origin[3] = {0, 0, 0};
  float firstSpacing[3] = {1, 1, 1}, secondSpacing[3] = {1, 1, 1};
  float firstMultiplier = 1, secondMultiplier = 1;
  float firstCountH = 0, firstCountV = 0, secondCountH = 0, secondCountV = 0;
  float firstLineH = 0, firstLineV = 0, secondLineH = 0, secondLineV = 0;
  Engine3D::Fcolor colours[3];
};

// The steps of one spacing for a view.
struct ViewGridSteps {
  float countH = 0, countV = 0, lineH = 0, lineV = 0, multiplier = 1;
  bool linesSet = false;  // false for view kinds without a grid
  // False when a spacing component or the view's scale the steps divide
  // by is 0 (or no number): no grid is drawn.
  bool drawable = true;
};

void ViewGridReset(ViewGrid* grid);
// A grid either of whose spacings is not drawable is set up finished
// (phase 7): the view shows no grid.
void ViewGridSetup(ViewGrid* grid, const ViewRecord& view, const double firstSpacing[3],
                   const double secondSpacing[3], const double origin[3], std::int16_t minimum, double extent);
ViewGridSteps ViewGridAxis(const ViewRecord& view, const double spacing[3], const double origin[3],
                           std::int16_t minimum, double extent);
// 1 where the spacing on screen is 0 or no number.
float ViewGridMultiplier(const ViewRecord& view, const double spacing[3], std::int16_t minimum);
// Each colour a 32-bit word: its second, third and fourth bytes are red,
// green and blue.
void ViewGridSetColors(ViewGrid* grid, std::uint32_t first, std::uint32_t second, std::uint32_t third);
// The horizontal and vertical axes of an orthographic view kind (1-6);
// false for other kinds.
bool ViewGridPlaneAxes(std::int32_t kind, int* horizontal, int* vertical);

#pragma once
// A benchmark scene: layers of flat, overlapping quadrilaterals.

// Adds `layers` groups, each of rows x columns flat quadrilaterals of side
// `size` set `step` apart around the view axis at depth 10; each layer is a
// little shifted, tilted and nearer than the one before.  The frame's facet
// count grows by theirs.
void AddQuadLayers(int layers, int rows, int columns, double step, double size);

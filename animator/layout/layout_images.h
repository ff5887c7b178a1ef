#pragma once
// The disclosure triangles of the name column: the shared closed and open
// pictures and a dimmed copy of the closed one for rows without children.
// Every layout view loads them when it is made and releases them when it
// goes; the last release frees them.
#include "base/fw_rect.h"

class FWDrawContext;
struct LayoutCell;

void LayoutImages_Load();
void LayoutImages_Release();

// By the cell's state: 1 closed, 2 open, 0 and 3 dimmed, others nothing;
// centred in the rectangle. Nothing while the images are not loaded.
void LayoutDraw_TriangleCell(FWDrawContext& context, const LayoutCell& cell, const FWRect& rect);

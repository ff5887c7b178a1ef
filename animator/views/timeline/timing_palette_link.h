#pragma once
// The layout's side of the timing palette: its markers, menus and ruler
// drawing, and the views' live update during its drags.
void TimingPaletteLink_Install(bool install);

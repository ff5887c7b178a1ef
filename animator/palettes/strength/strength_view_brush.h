#pragma once
// The strength palette's brush in the 3-D views: while the palette is active
// with a vertex map, a press in a view paints the map along the drag (or
// drags the radius or strength with the context modifier).

// Fills the views' brush slot (on) or empties it (off).
void StrengthViewBrush_Install(bool on);

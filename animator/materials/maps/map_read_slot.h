#pragma once
// Fills the MapReading slot the project reader asks once a map's settings
// are in: older maps get the HDR and displacement-offset channels they lack,
// texture maps of older files their automatic bump scale (when the
// preferences ask for it), and messages the name of the map's type.
void MapReading_Install();

#pragma once
// The solved groups as the renderer reads them.  A solution may hold byte
// colours, 'RVRT' or coordinates the renderer does not read ('WCOR',
// 'XCOR'); the renderer takes a solved group's colours as its light, packed
// with a shared exponent under 'CVRT', after coordinates it reads.  So each
// render job gets a file of its program's own with one FORM 'GRUP' per
// solved group, written from the solutions as read (what the views draw); a
// group keeping its own geometry gets its object file's form with the
// solved colours.
#include "animator/files/radiosity_settings.h"

// Writes the file in the temporary folder and notes each group's form in
// it; false when nothing was written: no solved group, or the write failed,
// with the reason in the reader's last error and a caution alert.
bool RadiosityWriteRenderCopy(RadiositySettings* settings);

#pragma once
// The frame's layer output as far as it is built: whether the control
// stream gives the frame a 'layr' record.

// Reads the frame's optional 'layr' record; without it the frame has no
// layer output and nothing is read.
void ReadLayers();

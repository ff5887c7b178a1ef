#pragma once
// The parts of a light record that the light reader hands to its helpers.
struct LightRec;

// The light's extension: its sub-records, up to the extension's length.
void ReadLightExtension(LightRec* light);
// A glow record (slot 0 for flag 0x4, 1 for flag 0x8) into a new glow block.
void ReadLightGlow(LightRec* light, int slot);

#pragma once
// A light's lens flare as LightWave scenes ask for it: the flare plug-in
// "LightFlare" from the flare gallery, and its fade switches.
#include <cstdint>

struct Element;

// Gives the light a new instance of the flare plug-in (the gallery's file
// "LightFlare" with any extension) in place of the one it had; nothing when the plug-in is not in the gallery or does not load.
void LightWaveAttachFlare(Element* light);
// "LensFlareFade": the file's fade bits as the light's flare switches; only
// for a light with a flare.
void LightWaveSetFlareFade(Element* light, std::int32_t fade);

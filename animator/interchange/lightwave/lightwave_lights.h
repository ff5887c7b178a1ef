#pragma once
// The light and camera sections, and the ambient light keywords the object
// section shares with the light section.
#include <string>

class LightWaveSceneReader;

// "AmbientColor", "AmbIntensity", "AmbientIntensity": true when the keyword
// was one of them (its values read).
bool LightWaveReadAmbient(LightWaveSceneReader& reader, const std::string& keyword);

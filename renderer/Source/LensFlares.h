#pragma once
// The per-light lens flare record and the flare stage: the set-up decides
// each flare's strength, visibility samples and screen box, the facet
// stages hide samples behind geometry, the drawing runs each light's flare
// plug-in into a whole-frame image kept in a temporary file, and the
// foreground image is added onto the finished pixels.
#include <cstdint>

struct LightRec;
struct LRect;
struct PlugInSetFlareRecord;

struct FlareRec {
  std::uint32_t sampleCount = 0;     // sample points on the light's disc
  std::int32_t visibleSamples = 0;   // of which still visible
  float (*samples)[3] = nullptr;     // eye space; a hidden point has z = NaN
  float screenBounds[4] = {0, 0, 0, 0};  // minimum x, minimum y, maximum x, maximum y
  float intensity = 1;               // the strength computed for this frame
};

// Per frame, after the lights: every flare's intensity, samples and screen
// box; flares that cannot show are hidden.
void PrepareLensFlares();
// The 256 samples of the disc of a light with a radius; false (the flare
// hidden) when none is visible.  Reports LENS 9 when memory runs out.
bool CreateVisibilitySamples(LightRec* light);
// The 'SETF' record of a light (its call header left as it is).
void FillFlareSetup(const LightRec* light, PlugInSetFlareRecord* record);
// The flares behind the scene (background) or the others, each drawn by its
// plug-in into one frame image kept in the frame's flare file.
void DrawFlares(bool background);
// Adds the foreground flare image onto the band's pixel rows.
void ApplyForegroundFlares(unsigned char** rows, const LRect* rectangle);

#pragma once
// The start-up step that registers the seven format engines.
namespace VideoImage {

// Registers one inventory of each format, in the order every selection rule
// probes them: TWDI, TWDF, IFF, HDR, EXR, JPEG, and the movie engine last.
void Vid_RegisterEngines();

}  // namespace VideoImage

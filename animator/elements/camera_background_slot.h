#pragma once
// Fills the camera-background slot: a camera's background source is its
// match-move footage when it has a match-move record, else its first
// rotoscope layer.
void CameraBackgrounds_Install();

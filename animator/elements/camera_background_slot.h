#pragma once
// Fills the camera-background slot: a camera's background source is its
// match-move footage when it has a match-move record, else its first
// rotoscope layer.  Also tells the maps which map a camera's window shows.
void CameraBackgrounds_Install();

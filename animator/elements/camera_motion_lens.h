#pragma once
// Start-up: the camera's lens and film for the motion files.
void CameraMotionLens_Install();

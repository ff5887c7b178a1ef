#pragma once
// Start-up: the camera's lens for the motion files' fields of view.
void CameraMotionLens_Install();

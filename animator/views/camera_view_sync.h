#pragma once
// The camera window follows its view element when the element changes
// (change codes 7, 8 and 10 through the scene's camera-sync slot).

// Fills the camera-sync slot (on) or empties it (off).
void CameraViewSync_Install(bool on);
// The camera window (when there is one) takes the view element's placement
// and lens shift and refits its image frame.
void SyncCameraWindowToViewElement();

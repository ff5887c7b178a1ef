#pragma once
// The lens model.  Channel 2000 stores the focal length divided by the
// film's short side; dialogs show the focal length, and the field of view
// follows from it and the frame's proportions along the measured axis (1
// horizontal, 2 vertical, 3 diagonal).  A null camera leaves values as they
// are.
#include <optional>

struct Element;

// The film's short side of the camera's effective output settings.
double CameraFilmShortSide(const Element* camera);
double CameraLensToDisplay(const Element* camera, double stored);
double CameraLensFromDisplay(const Element* camera, double shown);
// Degrees; 180 for a lens <= 0, 0 for a null camera.  The axis defaults to
// the camera's viewFrameMode.
double CameraFieldOfView(const Element* camera, double shownLens, std::optional<int> fitAxis = std::nullopt);
// The shown lens of a field of view: 1e-10 at 180 degrees or more, 1e10 at
// 0 or less.
double CameraLensFromFieldOfView(const Element* camera, double fov, std::optional<int> fitAxis = std::nullopt);
double CameraLensRadius(const Element* camera, double lens, double fNumber);

#pragma once
// The camera's own output format and how it overrides the program's default
// output settings (the render hand-off's ImageOutputSpec).
#include <cstdint>

struct CameraFilmFormat;
struct Element;
struct ImageOutputSpec;

// The default format of a new camera: the size of the main screen, pixel
// aspect 1, film format 5 with its film sizes, film units 1.
void CameraFilmFormatInit(CameraFilmFormat* format);
// The default settings, with the camera's own size, pixel aspect, film sizes,
// film format and units in place of the default ones while the camera has
// its own format.
void CameraGetImageOutputSpec(const Element* camera, ImageOutputSpec* out);
// (width, height) / the smaller of the two (at least 1).
void CameraGetFrameAspect(const Element* camera, double* x, double* y);
bool CameraHasOwnFilmFormat(const Element* camera);

#pragma once
// The camera's view geometry: look-at angles and matrices from a position, a
// target and a roll; the stereo eye and depth-of-field lens offsets; cube
// faces and pan-and-tilt tiles of multi-view output; pan and tilt of cameras
// and lights and the aim that matches them.  Matrices are changed in place;
// angles given in degrees are turned into radians with 0.017453292.
#include <cstdint>
#include <vector>

#include "base/fw_rect.h"
#include "base/math/matrix4.h"

class TWWindowView;
struct Element;

// Radians: the angle of (p, q) measured from the p axis, negated for q >= 0.
double AngleFromComponents(double p, double q);
// (-pitch, yaw, -roll in radians); the roll is 0 when none is given.
void CameraLookAngles(const double from[3], const double to[3], const double* rollDegrees, double out[3]);
void CameraLookAtMatrix(const double from[3], const double to[3], const double* rollDegrees, Atlas::Matrix4* m);
void CameraViewMatrix(const double from[3], const double to[3], const double* rollDegrees, Atlas::Matrix4* m);
// The roll (degrees) that, with the look-at matrix of from and to, gives the
// rotation of m.
void CameraLookRoll(const Atlas::Matrix4& m, const double from[3], const double to[3], double* rollDegrees);

// Eye 1 or 2 of a stereo pair; the convergence mode is the camera's
// stereoConvergence.
void CameraStereoEyeMatrix(std::int16_t eye, std::int16_t convergenceMode, double separation, double convergence,
                           Atlas::Matrix4* m);
// The lens offset of depth-of-field sample `index` of (angle, radius) pairs;
// an index outside the samples, or a focus of 0 or less, leaves m.
void CameraDofLensMatrix(std::int32_t index, const std::vector<double>& samples, double lensRadius, double focus,
                         Atlas::Matrix4* m);
void CameraCubeFaceMatrix(std::int32_t face, const double position[3], Atlas::Matrix4* m);
void CameraCubeFaceRotate(std::int32_t face, Atlas::Matrix4* m);
// Tile 1.. of rows x columns, row by row: pans spread over the columns, tilts
// from tiltMin to tiltMax over the rows (tiltMin for one row).
void TiledViewMatrix(std::int32_t tile, double distance, Atlas::Matrix4* m, std::int32_t rows, double tiltMin,
                     double tiltMax, std::int32_t columns, double panMin, double panMax);

// Cameras and lights: pan and tilt (degrees) of the line from the position
// to the second point, and the second point that keeps its distance and has
// the given pan and tilt.  Other elements leave the outputs.
void ElementPanTilt(Element* element, double* pan, double* tilt);
void ElementAimFromPanTilt(Element* element, double pan, double tilt, double out[3]);
// The second point moved along the line from the position to the given
// distance; a distance of 0, and an old distance of 0, count as 0.00001 (a
// second point on the position stays there).
void ElementAimAtDistance(const double position[3], const double second[3], double distance, double out[3]);

// A new element's position at time 0 by its position mode: mode 1 in
// channel 1010, mode 2 in 1030-1050, other modes nowhere.
void ElementStoreCreationPoint(Element* element, const double point[3]);

// The new-camera tool: a camera at the view point, in one undo step; a
// failure takes the camera back out and shows the alert.
Element* CameraCreateAtViewPoint(TWWindowView* view, const FWPoint& point);

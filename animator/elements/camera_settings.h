#pragma once
// The camera settings the render hand-off, the views and the dialog read and
// set.  Each accepts any element and answers false, 0, null or (0, 0) for one
// that is not a camera; setters then do nothing.
#include <cstdint>
#include <vector>

struct Element;
struct SelectionSet;
namespace Atlas {
struct ObjectNode;
}

void CameraSetMapTarget(Element* camera, std::int32_t mode, Atlas::ObjectNode* target);
void CameraSetRenderBackgroundMaps(Element* camera, std::uint8_t on);
void CameraSetStereoOn(Element* camera, std::uint8_t on);
void CameraSetStereoOutput(Element* camera, std::int16_t form);
void CameraSetDofOn(Element* camera, std::uint8_t on);
void CameraSetDofFocusMode(Element* camera, std::int16_t mode);
void CameraSetJitterAmount(Element* camera, double amount);
void CameraSetOwnShutter(Element* camera, std::uint8_t on);
void CameraSetOwnFilmFormat(Element* camera, std::uint8_t on);

// Whether the camera's projected maps reach the element: mode 1 every
// element, mode 2 the members of the target set or the target itself.
bool CameraProjectionReaches(const Element* camera, const Element* element);
// The elements of the kind the camera's maps reach, in kind order (mode 1)
// or in the target set's order (mode 2).
void CameraCollectMapTargets(const Element* camera, std::int32_t kind, std::vector<Element*>* out);
// One of the element's maps is on, projects from the camera (code 6) and has
// its camera-projection option.
bool CameraHasRenderedMap(const Element* element);
bool CameraRenderOption(const Element* camera, int n);
void CameraSetRenderOption(Element* camera, int n, bool on);
std::int32_t CameraRenderOptionNumber(const Element* camera);
void CameraSetRenderOptionNumber(Element* camera, std::int32_t number);
// The camera's maps of types 21 and 22.
std::int32_t CameraCountBackgroundMaps(const Element* camera);
// Drops the object when it is the picture source (change code 10).
void CameraDropPictureSource(Element* camera, Atlas::ObjectNode* object);
bool CameraPictureIsMap(const Element* camera);
bool CameraHasTrackPoints(const Element* camera);
// Position to second point at the time; 0 in second-point mode 3, which has
// no target.
double CameraTargetDistance(Element* camera, double time);
void CameraStereoSettings(Element* camera, double time, double* separation, double* convergence);
// Each output may be null.
void CameraDofSettings(Element* camera, double time, const std::vector<double>** samples, std::int32_t* sampleIndex,
                       double* lensRadius, double* focus);
// The jitter table's pair at the current index; (0, 0) without one.
void CameraJitterOffset(const Element* camera, double* x, double* y);
// The n-th selection set of the scene (1-based); null for n <= 0.
SelectionSet* SelectionSetAt(std::int32_t n);

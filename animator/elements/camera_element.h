#pragma once
// The camera's operations (element kind 1) on its record (camera_record.h).
// Accessors take any element and answer false, 0 or null for one that is not
// a camera.
#include <cstdint>
#include <span>

#include "animator/elements/records/camera_record.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/kind_channel_tables.h"
#include "base/math/matrix4.h"

class FWString;
struct Channel;

// Life cycle (the camera's entries of the scene's kind table).  A new camera
// named by the text, or numbered from 'STR#' 30009 entry 1 for none; a
// failure frees the partial camera and passes on.
Element* NewCameraElement(const FWString* name);
void FreeCameraElement(Element* camera);
// Copies the settings of source into target, a camera the caller made and
// owns: a failure leaves the target valid for its owner and passes on.
void CopyCameraElement(const Element* source, Element* target);
ElementKindRoutines& Camera_KindRoutines();

// The camera's matrix from its channels: CameraGetTransformChannels, then
// CameraBuildMatrix.
void CameraUpdate(Element* camera);
// Builds the world matrix from a position, a second point (target, or
// rotation angles in second-point mode 3) and a roll in degrees, stores it
// in the matrix cache and answers it.
Atlas::Matrix4 CameraBuildMatrix(Element* camera, const double position[3], const double second[3], double roll);
// The cached values of the transform channels by the element's position and
// second-point modes; a mode without channels leaves its outputs.
void CameraGetTransformChannels(Element* camera, double position[3], double second[3], double* roll);
bool CameraIsShown(const Element* camera);

// Channels.  The camera channels are appended to the camera's list and the
// list recounted; eulerRotation declares the angles 1120-1140 in place of
// the target point and leaves the roll out.
void CameraDeclareChannels(Element* camera, bool eulerRotation);
// Appends the background folder 3030 and its sub-tree to the list (the
// camera's own when null); with store, stores the list in the camera.
Channel* CameraDeclareBackgroundChannels(Element* camera, Channel* list, bool store);
// The value handler of channel 2000: stored lens to shown (message 1) and
// back (message 2), never storing a value <= 0.
void CameraLensChannelHandler(Channel* channel, int message, std::int16_t valueType, void* value);

// The channel-name and channel-list tables of the kind.
std::int32_t CameraChannelNameId(std::int32_t id);
std::int32_t CameraChannelNameIdB(std::int32_t id);
std::int32_t CameraChannelAt(std::int32_t index);
std::int32_t CameraChannelCountEnabled(std::span<const std::uint8_t> mask);
std::int32_t CameraChannelFirstEnabled(std::span<const std::uint8_t> mask);
bool CameraChannelIsEnabled(std::span<const std::uint8_t> mask, std::int32_t id);
void CameraChannelSetEnabled(std::span<std::uint8_t> mask, std::int32_t id, bool on);
const KindChannelTable& Camera_ChannelTable();

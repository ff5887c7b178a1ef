#pragma once
// An element's position, rotation, second point and scale, read and written
// through its transform channels by the element's transform modes, and the
// kind routines that build its local matrix from them.
//
// Reads take a time request (null: each channel's current value).  A part
// whose mode keeps no channels reads as its default: position, rotation and
// second point (0, 0, 0), scale (1, 1, 1).  Writes take an axis mask (bit 0
// x, 1 y, 2 z; a vector channel is always written whole) and the set mode of
// Channel_SetValue.
#include <cstdint>

struct Channel;
struct ChannelTiming;
struct Element;

void Element_GetPosition(Element* element, const ChannelTiming* time, double out[3]);
void Element_GetRotation(Element* element, const ChannelTiming* time, double out[3]);
// The roll of rotation modes 1 and 2 (channel 1110); 0 in other modes.
void Element_GetRotationRoll(Element* element, const ChannelTiming* time, double out[3], double* roll);
void Element_GetPivot(Element* element, const ChannelTiming* time, double out[3]);
void Element_GetScale(Element* element, const ChannelTiming* time, double out[3]);
void Element_SetPosition(Element* element, const double value[3], std::uint32_t axisMask, std::int32_t setMode);
void Element_SetRotation(Element* element, const double value[3], std::uint32_t axisMask, std::int32_t setMode);
void Element_SetPivot(Element* element, const double value[3], std::uint32_t axisMask, std::int32_t setMode);
void Element_SetScale(Element* element, const double value[3], std::uint32_t axisMask, std::int32_t setMode);
// The current values of all four parts, each by its mode; a part or axis
// without a channel reads as its default.  Any output may be null.
void Element_GetPositionAndSecondPoint(Element* element, double position[3], double rotation[3], double scale[3],
                                       double secondPoint[3]);
// Any channel of the element by id; a camera's channel 2000 reads 0.5 while
// its output settings have output mode 1.
bool Element_GetChannelValue(Element* element, std::int32_t id, const ChannelTiming* time, std::int16_t valueType,
                             void* out);

// Whether a constraint engine of the channel's element drives it (false for
// null and for constraint nodes without an engine).
bool ChannelIsConstrained(const Channel* channel);
// Whether something other than keys drives a transform channel: axis code 1
// x, 2 y, 4 z, 7 the whole part, any other code a channel id.
bool Element_TestPositionChannel(Element* element, std::int32_t axisCode);
bool Element_TestRotationChannel(Element* element, std::int32_t axisCode);
bool Element_TestScaleChannel(Element* element, std::int32_t axisCode);
bool Element_IsSkinDriven(const Element* element);
bool Element_TestIKGoalChannels(Element* element);

// Local matrices by kind (scale may be null).
int Element_DragTransform(Element* element, const double position[3], const double rotation[3], const double* scale,
                          const double secondPoint[3]);
int Element_CameraLightTransform(Element* element, const double position[3], const double rotation[3], double roll);
void Group_SetTransform(Element* group, const double position[3], const double rotation[3], const double* scale,
                        const double secondPoint[3]);
void Group_UpdateTransform(Element* group);

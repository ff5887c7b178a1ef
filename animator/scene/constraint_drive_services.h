#pragma once
// What the scene's transform access asks of constraints, IK handles, forces
// and smoke, besides what rigging_services.h declares.
#include <cstdint>
#include <span>

#include "base/service_slot.h"

class ConstraintEngine;
struct Element;

class ConstraintDriveServices {
 public:
  virtual ~ConstraintDriveServices() = default;
  // Whether the engine drives the channel (honouring its component flags).
  virtual bool DrivesChannel(ConstraintEngine* engine, std::int32_t channelId) = 0;
  // Whether the channels of the element kind match the engine's channel list
  // for one of the ids.
  virtual bool ConstraintChannelsMatch(std::int32_t kind, ConstraintEngine* engine,
                                       std::span<const std::int32_t> ids) = 0;
  // An IK handle's follow-target option byte.
  virtual std::uint8_t IKHandleFollowOption(Element* handle) = 0;
  // The matrix of a force, smoke element or lighting stage from position and
  // angles (degrees), stored with the scale.
  virtual int ForceSetTransform(Element* element, const double position[3], const double rotation[3],
                                const double* scale) = 0;
  virtual int IKHandleSnapToTarget(Element* handle, const double position[3], const double rotation[3],
                                   const double* scale) = 0;
  // An IK handle's goal position.
  virtual void IKHandleGoalPosition(Element* handle, double out[3]) = 0;
  // The position channels of a smoke element, lighting stage or force by its
  // transform mode.
  virtual void ElementReadPositionChannels(Element* element, double out[3]) = 0;
};

using ConstraintDrives = ServiceSlot<ConstraintDriveServices>;

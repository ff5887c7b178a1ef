#pragma once
// The records of cameras, lights and effectors that object files carry: each
// kind makes its record from an element at the current time and applies a
// record read to a new element (position and aim channels by their modes,
// the light's switches, the effector's style).
#include <cstdint>

#include "base/service_slot.h"

struct Element;
struct CameraInfoRecord;
struct CameraAttributesRecord;
struct CameraFrameRecord;
struct LightFileRecords;
struct EffectorStyleRecord;
struct GroupInfoRecord;

class ObjectRecordServices {
 public:
  virtual ~ObjectRecordServices() = default;
  // 'CINF': flags, name, channels 2000 and 1110, position and aim by their
  // modes (the child counts are the writer's).
  virtual void CameraInfoMake(Element* camera, CameraInfoRecord* out) = 0;
  virtual void CameraInfoApply(Element* camera, const CameraInfoRecord& info) = 0;
  virtual void CameraAttributesApply(Element* camera, const CameraAttributesRecord& attributes) = 0;  // 'CATR'
  virtual void CameraFrameMake(Element* camera, CameraFrameRecord* out) = 0;  // 'ffrm'
  // 'LINF', 'LATR', 'LSHD', 'LGLW', 'LFOG' with the shadow, glow and fog
  // switches; applying switches on what was read.
  virtual void LightRecordsMake(Element* light, LightFileRecords* out) = 0;
  virtual void LightRecordsApply(Element* light, const LightFileRecords& records) = 0;
  // An effector's header ('GINF': flags, name, box).
  virtual void EffectorHeaderMake(Element* effector, GroupInfoRecord* out) = 0;
  virtual void EffectorHeaderApply(Element* effector, const GroupInfoRecord& header) = 0;
  // The effector's style, its box, joint point and bone values.
  virtual void EffectorStyleMake(Element* effector, EffectorStyleRecord* out) = 0;
  virtual void EffectorStyleApply(Element* effector, const EffectorStyleRecord& style) = 0;
};

using ObjectRecords = ServiceSlot<ObjectRecordServices>;

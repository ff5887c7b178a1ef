#pragma once
// The records of cameras, lights and effectors that object files carry: each
// kind makes its record from an element at the current time and applies a
// record read to a new element (position and aim channels by their modes,
// the light's switches, the effector's style).
#include <cstdint>

#include "base/service_slot.h"

struct Element;
struct CameraInfoRecord;
struct CameraRenderRecord;
struct CameraFrameRecord;
struct LightInfoRecord;
struct LightAttributesRecord;
struct LightGlowFogRecord;
struct LightShadowRecord;
struct EffectorStyleRecord;
struct GroupInfoRecord;

class ObjectRecordServices {
 public:
  virtual ~ObjectRecordServices() = default;
  // 'CINF' at a time, with the writer's two integers (its child counts);
  // applied, the integers come back.
  virtual void CameraInfoRecordFromCamera(CameraInfoRecord* out, Element* camera, double time, std::int32_t value1,
                                          std::int32_t value2) = 0;
  virtual void CameraFromInfoRecord(const CameraInfoRecord& info, Element* camera, std::int32_t* value1,
                                    std::int32_t* value2) = 0;
  // 'CATR': the program's default output settings and the camera's format.
  virtual void CameraRenderRecordFromCamera(CameraRenderRecord* out, Element* camera) = 0;
  virtual void CameraFromRenderRecord(const CameraRenderRecord& record, Element* camera) = 0;
  virtual void CameraFrameMake(Element* camera, CameraFrameRecord* out) = 0;  // 'ffrm'
  // 'LINF', 'LATR', 'LGLW', 'LFOG', 'LSHD'.  A glow, fog or shadow record
  // applied turns its switch on first: the file holds it only for a light
  // that had it on.
  virtual void LightInfoRecordFromLight(LightInfoRecord* out, Element* light, double time, std::int32_t value1,
                                        std::int32_t value2) = 0;
  virtual void LightFromInfoRecord(const LightInfoRecord& info, Element* light, std::int32_t* value1,
                                   std::int32_t* value2) = 0;
  virtual void LightAttributesRecordFromLight(LightAttributesRecord* out, Element* light, double time) = 0;
  virtual void LightFromAttributesRecord(const LightAttributesRecord& record, Element* light) = 0;
  virtual void LightGlowRecordFromLight(LightGlowFogRecord* out, Element* light, double time) = 0;
  virtual void LightFogRecordFromLight(LightGlowFogRecord* out, Element* light, double time) = 0;
  virtual void LightFromGlowRecord(const LightGlowFogRecord& record, Element* light) = 0;
  virtual void LightFromFogRecord(const LightGlowFogRecord& record, Element* light) = 0;
  virtual void LightShadowRecordFromLight(LightShadowRecord* out, Element* light, double time) = 0;
  virtual void LightFromShadowRecord(const LightShadowRecord& record, Element* light) = 0;
  // An effector's header ('GINF': flags, name, box).
  virtual void EffectorFillGroupHeader(Element* effector, GroupInfoRecord* out) = 0;
  virtual void EffectorFromGroupHeader(Element* effector, const GroupInfoRecord& header) = 0;
  // The effector's style, its box, joint point and bone values.
  virtual void EffectorStyleMake(Element* effector, EffectorStyleRecord* out) = 0;
  virtual void EffectorStyleApply(Element* effector, const EffectorStyleRecord& style) = 0;
};

using ObjectRecords = ServiceSlot<ObjectRecordServices>;

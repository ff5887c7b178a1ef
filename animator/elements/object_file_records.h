#pragma once
// The camera and light records of object files ('CINF', 'CATR'; 'LINF',
// 'LATR', 'LGLW', 'LFOG', 'LSHD'): their defaults, the records filled from
// an element at a time, and the records applied to an element.  The chunk
// layouts are the object files'; these fill and apply the records only.
#include <cstdint>

#include "animator/scene/fact_records.h"

struct Element;

void CameraInfoRecordInit(CameraInfoRecord* r);
void CameraInfoRecordFromCamera(CameraInfoRecord* r, Element* camera, double time, std::int32_t value1,
                                std::int32_t value2);
void CameraFromInfoRecord(const CameraInfoRecord& r, Element* camera, std::int32_t* value1, std::int32_t* value2);
void CameraRenderRecordInit(CameraRenderRecord* r);
// The writer's 'CATR': the program's default output settings with the
// camera's own size, pixel aspect and film preset, the members applying the
// record takes back.
void CameraRenderRecordFromCamera(CameraRenderRecord* r, Element* camera);
// The record's settings become the program's default output settings (the
// output kind and the members the record does not hold stay), and its size,
// pixel aspect and film preset the camera's own format.
void CameraFromRenderRecord(const CameraRenderRecord& r, Element* camera);

void LightInfoRecordInit(LightInfoRecord* r);
void LightInfoRecordFromLight(LightInfoRecord* r, Element* light, double time, std::int32_t value1,
                              std::int32_t value2);
// The type goes through LightSetType, so that the light's engine state is
// the new type's.
void LightFromInfoRecord(const LightInfoRecord& r, Element* light, std::int32_t* value1, std::int32_t* value2);
void LightAttributesRecordInit(LightAttributesRecord* r);
void LightAttributesRecordFromLight(LightAttributesRecord* r, Element* light, double time);
void LightFromAttributesRecord(const LightAttributesRecord& r, Element* light);
void LightGlowFogRecordInit(LightGlowFogRecord* r);
void LightGlowRecordFromLight(LightGlowFogRecord* r, Element* light, double time);
void LightFogRecordFromLight(LightGlowFogRecord* r, Element* light, double time);
void LightFromGlowRecord(const LightGlowFogRecord& r, Element* light);
void LightFromFogRecord(const LightGlowFogRecord& r, Element* light);
void LightShadowRecordInit(LightShadowRecord* r);
void LightShadowRecordFromLight(LightShadowRecord* r, Element* light, double time);
void LightFromShadowRecord(const LightShadowRecord& r, Element* light);

// Puts these conversions, with the effector's records, into the object
// files' slot while nothing else answers it.
void ObjectFileRecords_Install();

#pragma once
// The records every rendered frame carries after its render options, read
// from the control stream into the scene state in this order: the camera,
// (the gamma tables, FrameSetup.h), the lights, the background.  Each reads
// nothing once the abort flag is set.
#include <cstdint>

struct LightRec;

void ReadCamera();
// The camera record's frame number.
std::int32_t CameraFrameNumber();
// Light kinds as the writer gives them ('TABL' 1000 of the animation
// program): 0 at the camera, 1 ambient, 2 normal, 3 parallel; an area light
// is a kind-2 light with an 'AREA' record.
void ReadLights();
void ReadBackgroundColor();
// The light's shadow record (flag 0x10), read while the light is read.
void ReadLightShadow(LightRec* light);
// The fog amount of the background record at an eye depth: the amount at
// the start, rising linearly to the amount at the end.
float FogAmount(float depth);

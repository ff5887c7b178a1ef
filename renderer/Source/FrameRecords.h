#pragma once
// The records of one rendered frame and the frame set-up around them, as the
// command loop calls them: camera, lights and background; the frame's scene
// state; FACT objects and model plug-in objects.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct UFFileRec;

LATER_STAGE void InitFrame();
LATER_STAGE void SetupScreen(std::int32_t mode, std::int32_t output, std::int32_t renderFlags, std::int32_t width,
                             std::int32_t height, std::int32_t lowLevel, std::int32_t highLevel, float filter);
LATER_STAGE void ReadCamera();
// The camera's frame number (the frame seed when render-flags bit 18 is set).
LATER_STAGE std::int32_t CameraFrameNumber();
LATER_STAGE void SetupGammaTables();
// Light kinds as the writer gives them ('TABL' 1000 of the animation
// program): 0 at the camera, 1 ambient, 2 normal, 3 parallel; an area light
// is a kind-2 light with an 'AREA' record.
LATER_STAGE void ReadLights();
LATER_STAGE void ReadBackgroundColor();
// Reads the object's group at offset P of its object file's stream.
LATER_STAGE void ReadGRUP(UFFileRec* stream, std::int32_t offset, std::int32_t fileIndex);
LATER_STAGE void ReadPluginModel(std::int32_t fileIndex, void* control);
// After the objects: the depth tolerance from the scene size, and the check
// that no model plug-in is still pending.
LATER_STAGE void FinishFrameObjects();
LATER_STAGE void SetupFrame();
LATER_STAGE void FinishFrame();

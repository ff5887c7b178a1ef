#pragma once
// OpenEXR pictures read for maps (built with the output stage's readers).
#include <cstdint>

#include "renderer/Source/LaterStage.h"
#include "renderer/Util_Libs/ValueHelpers.h"

struct UFFileRec;

// 1 for an EXR picture: rect (0, 0, height, width), depth 65 with alpha, else 49.
LATER_STAGE std::int32_t ImportEXRInfo(UFFileRec* file, LRect* rect, std::int32_t* depth);
// Reads the whole picture as half floats into *block (a memory-budget block,
// which may be replaced); 1 when read.
LATER_STAGE std::int32_t ImportEXRFrame64(UFFileRec* file, LRect* rect, std::int32_t rowBytes, void** block);

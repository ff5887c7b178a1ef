#pragma once
// What the renderer's input side and process use of the shading stage.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct UFFileRec;

// A model or flare plug-in's control block read from the control stream.
struct PluginControlRecord {
  void* block;
  std::int32_t size;
};

// Reads the block into the record; its size (0 when there is none).
LATER_STAGE std::int32_t ReadPluginControl(PluginControlRecord* control);
// Renders the frame that the scene state describes into the output file.
LATER_STAGE void RenderFrame(UFFileRec* output);

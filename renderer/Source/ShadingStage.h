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

// Reads a length-prefixed block of the control stream (inline, or in the
// frame-data block) into a new block of the record; its size, 0 when there is
// none.  A block that cannot be had leaves the record's block null, not
// reported.
std::int32_t ReadPluginControl(PluginControlRecord* control);
// Renders the frame that the scene state describes into the output file.
LATER_STAGE void RenderFrame(UFFileRec* output);

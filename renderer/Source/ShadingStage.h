#pragma once
// What the renderer's input side and process use of the shading stage.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct GroupAttachment;
struct GroupRec;
struct LightRec;
struct ShadowRec;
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
void RenderFrame(UFFileRec* output);

// Shadow maps of the shadowed and separate lights.  The first finds or makes
// the light's entry in the shadow cache (true for a new entry); the second
// reads the file when the entry has no pages yet (true when it did) and sets
// the light's shadow state up from the entry.
bool ShadowMapToLoad(ShadowRec* shadow);
using MapLoadProgress = bool (*)(double fraction, void* record);
bool LoadShadowMaps(ShadowRec* shadow, MapLoadProgress progress, void* record);


#pragma once
// What the renderer's input side and process use of the output stage.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct GroupRec;
struct UFFileRec;

// The frame's layer output: set up before the frame is prepared, written
// after a glow record, freed at the end of the frame.
LATER_STAGE void SetupLayers();
LATER_STAGE void WriteLayers();
LATER_STAGE void FinishLayers();
// Adds the frame's written image to the job's movie through the host.
LATER_STAGE void CompressFrame(UFFileRec* frame, UFFileRec* output);
// Bytes of cache pages the frame's layer output will use (its
// layerCacheNeed); 0 while layers are off.
LATER_STAGE std::int64_t LayerCacheNeed();
// Bytes the frame writers have written in this job.
LATER_STAGE std::int64_t FrameWriterBytes();
// A copied group joins the layer sets of the given membership record (the
// layer data of the group it copies).
LATER_STAGE void CopyGroupLayers(GroupRec* group, void* membership);
// Reads a group's 'layr' override record (its tag consumed) into its layer data.
LATER_STAGE void ReadGroupLayers(GroupRec* group);
// Removes the group from its layer sets and frees its membership record.
LATER_STAGE void DoneGroupLayers(GroupRec* group);
// Whether a light's photon settings need the ray tracer.
LATER_STAGE bool CheckPhotonLights();

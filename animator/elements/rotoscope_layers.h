#pragma once
// A camera's rotoscope layers in the scene: each keeps its own channels
// (offset, scale, opacity, blur) in a folder under the camera's background
// folder 3030; where a layer lies in a view and which source frame a scene
// frame shows.
#include <cstdint>

#include "animator/elements/records/rotoscope_layer_record.h"

// The layer's folder and six channels under the camera's folder 3030; false,
// with none left, when any could not be made.
bool RotoscopeLayerCreateChannels(RotoscopeLayer* layer, bool recordUndo);
// Drops the layer's folder, and 3030 when nothing is left under it.
void RotoscopeLayerRemoveChannels(RotoscopeLayer* layer, bool recordUndo);

void RotoscopeLayerUpdateFrameCount(RotoscopeLayer* layer);
// The 0-based source frame of a 0-based scene frame; 1 for no layer.
std::int32_t RotoscopeLayerFrameAt(const RotoscopeLayer* layer, std::int32_t frame);
// Where the layer lies in the view rectangle at the time.
void RotoscopeLayerPlacement(const RotoscopeLayer* layer, double time, const FWRect& viewRect, FWRect* out);

// A layer of the file added to the camera, with its channels; null for no
// camera.
RotoscopeLayer* CameraAddRotoscopeLayer(Element* camera, std::int32_t layerKind,
                                        const VideoImage::Vid_FileLocator& locator);

// Moves the layers' channel folders, in list order, right behind the
// camera's folder 3030, before its other sub-channels.
void RotoscopeLayersReorderChannels(RotoscopeLayer* head);
// Copies the curve of each value channel both layers have; `from`'s
// channels are looked up in `fromChannels`, or in its camera's list.
void RotoscopeLayerCopyChannelCurves(const RotoscopeLayer* from, RotoscopeLayer* to, Channel* fromChannels);
// Copies of the layers (kind `forceKind` when non-zero) join the camera,
// each with new channels taking the source's curves, as one undo step's
// creations.
void CameraPasteRotoscopeLayers(Element* camera, const RotoscopeLayer* layers, Channel* fromChannels,
                                std::int32_t forceKind);
// The camera whose list holds the layer, and its 1-based place there (null
// and 0 when no camera of the scene has it).
Element* CameraFindRotoscopeLayer(const Atlas::ObjectNode* layer, std::int32_t* position);
// Undoing a layer's creation: the layer at the camera's place leaves the
// list with its channels (and 3030 when it was the last) and is freed;
// false when there is none.
bool CameraRemoveRotoscopeLayerAt(Element* camera, std::int32_t position);
// Files older than the current layer layout: layers of kinds 1 and 2 become
// the camera's background maps (types 21 and 22); every layer is freed.
void CameraConvertRotoscopeLayersToMaps(Element* camera);

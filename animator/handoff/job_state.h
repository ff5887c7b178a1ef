#pragma once
// What the record writers remember about elements and map records while one
// control file is written: pool references, file indices, light numbers,
// the images of earlier passes, stored deformation geometry.  Cleared when a
// control file starts (PrepareGroupsForJob).
#include <cstdint>
#include <vector>

#include "animator/materials/maps/image_frame_count_cache.h"
#include "base/files/fs_locator.h"

struct Element;
namespace Atlas {
struct ObjectNode;
}

struct MapJobState {
  std::int32_t cached = 0;      // pool reference word of the body
  std::int32_t fileIndex = -1;  // image file, registered once
  std::int32_t lightNumber = 0;  // as a projector light; 0 for none
  // A cube or mirror image made in an earlier pass: its number and file.
  std::int32_t reflectionNumber = 0;
  Atlas::FS_Locator image;
};

struct GroupJobState {
  std::int32_t infoRef = 0, blurRef = 0, attributeRef = 0, outlineRef = 0;
  std::int32_t modelFileIndex = -1;  // a model plug-in's file
  bool live = false;
  // Deformed geometry: the first frame's bytes, pooled at geometryRef.
  std::vector<std::uint8_t> geometry;
  std::int32_t geometryRef = 0;
  std::int32_t layerNumber = -1;  // 'GLYR': -1 while no layer is rendered
};

struct LightJobState {
  std::int32_t number = 0;
  std::int32_t plugInRef = 0;
  std::int32_t plugInFileIndex = -1;
  // The shadow image (a stage: the base of its lights' names) and its number.
  Atlas::FS_Locator shadowImage;
  std::int32_t mapNumber = 0;
};

MapJobState& MapState(const Atlas::ObjectNode* map);
GroupJobState& GroupState(const Element* group);
LightJobState& LightState(const Element* light);
// The file index cached for a model-file element or the radiosity output
// (null element); -1 until registered.
std::int32_t& ModelFileIndex(const Element* modelFile);
// The frame totals of the image files this control file names.
ImageFrameCountCache& JobFrameCounts();
void ClearJobState();

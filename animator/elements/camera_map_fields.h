#pragma once
// The fields of a texture-map record the camera reads: its on switch (bit 0
// of the flag word clear), projection code (6 projects from a camera), map
// type (21 and 22 the background forms) and camera-projection option.
#include <cstdint>

namespace Atlas {
struct ObjectNode;
}

constexpr std::int16_t kCameraProjection = 6;

bool CameraMap_IsOn(const Atlas::ObjectNode* map);
std::int16_t CameraMap_Projection(const Atlas::ObjectNode* map);
std::int16_t CameraMap_Type(const Atlas::ObjectNode* map);
bool CameraMap_ProjectsFromCamera(const Atlas::ObjectNode* map);
bool CameraMap_IsBackground(const Atlas::ObjectNode* map);

// The map's option word: bit 23 set while its projection is locked.
std::uint32_t CameraMap_OptionWord(const Atlas::ObjectNode* map);
constexpr std::uint32_t kCameraMapLocked = 1u << 23;

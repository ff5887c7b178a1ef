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

// The map's mode (its kind: 2 the projected forms) and type as popup 102 of
// the camera dialog sets them, and the list mark (list mark bit 2) that the
// map lists put on the maps of selected rows.
std::int16_t CameraMap_Mode(const Atlas::ObjectNode* map);
void CameraMap_SetModeAndType(Atlas::ObjectNode* map, std::int16_t mode, std::int16_t type);
bool CameraMap_IsMarked(const Atlas::ObjectNode* map);

#pragma once
// The frame's layer shader lists, as the 'layr' record names them: each
// list's shaders, its layer set once a shader made one, and the groups
// whose membership names it.
#include <cstdint>

#include "renderer/Util_Libs/TVector.h"

struct GroupRec;
struct ShaderInstance;

struct CLayerShaderList {
  std::int32_t setIndex = -1;    // the list's set in the layer manager; -1 until made
  TVector<unsigned char> name;   // counted string, capacity = length + 1
  ShaderInstance* shaders = nullptr;  // linked through their attachment heads
  TVector<GroupRec*> groups;
};

// The frame's lists and the layer output's switches.
struct LayerOutputState {
  bool enabled = false;
  bool hasFillShaders = false, hasSlabShaders = false, hasProcShaders = false;
  TVector<CLayerShaderList> lists;
  // The list and shader whose layer entry runs (read by the callbacks).
  std::int32_t currentList = -1;
  ShaderInstance* currentShader = nullptr;
  std::int64_t layerCacheNeed = 0;
};

extern LayerOutputState gLayerOutput;

struct TWLayerInfo;
// Callbacks of a layer shader's set-up entry: makes a layer in the current
// list's set (the set is made on the first call), and walks that set.
std::int32_t TWLayerCreate(TWLayerInfo* info);
std::int32_t TWLayerEnum(TWLayerInfo* info);

// Appends the group to every existing list its membership names; the number added.
std::int32_t AddGroup2Sets(TVector<CLayerShaderList>& lists, GroupRec* group);
// Removes the group's first occurrence from every list, keeping the order.
void RemoveGroupFromSets(TVector<CLayerShaderList>& lists, GroupRec* group);
// List i's name as a C string (at most 255 characters); when k lists before
// it have the same name, "(k + 1)" follows it.
void OutputNameOfSet(const TVector<CLayerShaderList>& lists, std::uint32_t i, char buffer[272]);

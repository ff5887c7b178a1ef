#pragma once
// The frame's layer shader lists, as the 'layr' record names them: each
// list's shaders, its layer set once a shader made one, and the groups
// whose membership names it.
#include <cstdint>
#include <string>

#include "renderer/services/memory/TVector.h"

struct GroupRec;
struct ShaderInstance;
struct ShaderVarsRec;
struct ShadeContext;

struct CLayerShaderList {
  std::int32_t setIndex = -1;    // the list's set in the layer manager; -1 until made
  TVector<unsigned char> name;   // counted string, capacity = length + 1
  ShaderInstance* shaders = nullptr;  // linked through their attachment heads
  TVector<GroupRec*> groups;
};

// The frame's lists and what the layer output keeps between its calls.
// Whether the output is on is the render scene's LayersOutput.
struct LayerOutputState {
  bool hasFillShaders = false, hasSlabShaders = false, hasProcShaders = false;
  TVector<CLayerShaderList> lists;
  // The list and shader whose layer entry runs (read by the callbacks).
  std::int32_t currentList = -1;
  ShaderInstance* currentShader = nullptr;
  // Layers are made only while the set-up entries run: later, the pages
  // are laid out for the records as they stand.
  bool inLayerSetup = false;
  std::int64_t layerCacheNeed = 0;
  // The PSD's full path, kept when no PSD is written at the end of the record.
  std::string psdPath;
  // Per render thread: the sample whose layer pixel is being accepted.
  TVector<ShaderVarsRec*> pixelContext;
  // Post-processing: the band being rendered again and its status line.
  ShadeContext* band = nullptr;
  unsigned char statusText[256] = {};
  bool statusPending = false;
  std::int32_t linesDelivered = 0;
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

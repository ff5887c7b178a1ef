#pragma once
// The callback of the model plug-ins: it reads the frame's groups for the
// plug-in and builds the groups the plug-in outputs.  The refcon of every
// record is the run's ModelPluginContext.
#include <cstdint>

#include "plugins/abi/plugin_records.h"
#include "renderer/services/math/Matrix.h"

struct GroupRec;
struct UFFileRec;

struct ModelPluginContext {
  Matrix4 duplicate{};      // set by 'DUPG'
  Matrix4 duplicateBlur{};
  GroupRec* source = nullptr;   // the group that carries the plug-in
  GroupRec* output = nullptr;   // receives 'ADDV' and 'ADDF'; null once completed
  GroupRec* pending = nullptr;  // copied into the output group when that completes ('DUPG')
  const UFFileRec* file = nullptr;
  PlugInCallHeader header{};    // the values the next call carries
};

std::int32_t ModelHost(std::uint32_t code, std::uint32_t size, void* block);

// The rotation part of the group's inverse transform T1, transposed (what
// turns its normals), as the records carry it.
void CopyNormalRotation(const GroupRec* group, double out[16]);

// Finishes the last output group of a run (after 'FINI' and the close).
void PluginCompleteGroup(ModelPluginContext* context);

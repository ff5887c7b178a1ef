#pragma once
// The probe shader set to grey by a smooth graph, and the 'SHA2' custom-data
// table that carries the graph in the slot after the shader's parameters.
#include <cstdint>
#include <vector>

#include "base/custom_streams.h"
#include "base/gradient_data.h"
#include "control_file_builder.h"
#include "renderer/tests/shaders/probe_shader.h"

struct GraphProbeData {
  ProbeParameters parameters;
  std::vector<std::uint8_t> table;
};

inline GraphProbeData MakeGraphProbeData() {
  GraphData graph;
  graph.kind = 1;
  std::vector<std::uint8_t> serial(static_cast<std::size_t>(graph.GetStreamSize()));
  CMemStream stream(serial.data(), static_cast<std::int64_t>(serial.size()));
  graph.Write(stream);
  GraphProbeData data;
  data.parameters.flags = kShaderColourResult;
  data.parameters.mode = kProbeGraph;
  data.parameters.customSlot = sizeof data.parameters;
  ByteWriter table;
  table.BE32(static_cast<std::uint32_t>(8 + 8 + 8 + serial.size())).BE32(1);
  table.BE32(sizeof data.parameters).BE32(static_cast<std::uint32_t>(8 + serial.size())).BE32(2).BE32(0).Append(serial);
  data.table = table.Bytes();
  return data;
}

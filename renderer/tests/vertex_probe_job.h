#pragma once
// A one-frame job of the two test cubes under the probe shader in its vertex
// mode: each facet is greyed by the camera-space distance of its first
// corner, as the model callback gives it (red where the callback refuses).
// A 160 x 120 PNG frame at shading level 4, with ray tracing on or off.
#include <cstddef>
#include <string>
#include <vector>

#include "control_file_builder.h"
#include "frame_builder.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/tests/shaders/probe_shader.h"

// The corners lie 7 to 10 units from the eye.
inline constexpr float kVertexProbeWhite = 12;

inline ProbeParameters VertexProbeParameters() {
  ProbeParameters p;
  p.flags = kShaderColourResult;
  p.mode = kProbeVertex;
  p.whiteDistance = kVertexProbeWhite;
  p.sampleGroupOffset = offsetof(ShaderVarsRec, group);
  p.sampleFacetOffset = offsetof(ShaderVarsRec, facet);
  return p;
}

// Into folder + name + ".png", with the probe shader library at `shader`
// (a path as the control file names it).
inline ControlJobFile VertexProbeJob(const std::string& folder, const std::string& name, const std::string& shader,
                                     bool rayTraced, const ProbeParameters& p = VertexProbeParameters(),
                                     const CameraFields& camera = {}) {
  std::int64_t group = 0;
  ControlJobFile file = CubesPngJob(folder, name, {PathEntry(shader)}, &group);
  RenderOptionsFields options;
  options.flags = 3;  // level 4
  if (!rayTraced) options.mode |= 0xFu << 21;  // no ray-traced shadows, reflections, refractions, shaders
  options.width = 160;
  options.height = 120;
  AddAmbientScene(file.commands, options, camera);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&p);
  ByteWriter shad;
  shad.Text("SHAD").Append(ShaderBlock(3, std::vector<std::uint8_t>(bytes, bytes + sizeof p)));
  AddTwoCubes(file.commands, group, shad.Bytes());
  file.commands.Text("QUIT");
  return file;
}

#pragma once
// The tests' caustics scenes: a floor, a glass sphere and a mirror as FACT
// models with their attribute records, and a 160 x 120 frame (antialiasing
// level 2, ray-traced shadows and transparency) under one caustics light,
// written as a control file with its object file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "control_file_builder.h"
#include "frame_builder.h"
#include "renderer/services/fact_records/FactRecords.h"

namespace caustics_scene {

using Points = std::vector<std::array<float, 3>>;

struct Model {
  Points points;
  std::vector<std::array<std::uint32_t, 4>> faces;  // 1-based, 0 ends a triangle
  std::array<std::uint8_t, 3> colour;
  GATRRecord attributes;
};

// The 'GATR' record of the decoded one, field by field in stored order.
std::vector<std::uint8_t> AttributeRecord(const GATRRecord& record);

// A grey floor at y = 1.5 from z = 3 to 13, receiving caustics.
Model Floor();
// A glass sphere (index 1.5) of radius 0.6 about (0, 0.6, 6): the floor 1.5
// radii below its centre.
Model Sphere();
// A mirror quad at 45 degrees about (0, 0.5, 6) turning light that falls
// down (+y) towards +x, and a wall at x = 2 facing it.
Model MirrorQuad();
Model Wall();
// Writes the groups (FACT forms) as folder + "scene.fact" and starts a PNG
// job of one frame to folder + "frame.png", up to its 'MAIN' record; the
// groups' FORM offsets in `offsets`.
ControlJobFile StartJob(const std::string& folder, const std::vector<std::vector<std::uint8_t>>& forms,
                        std::vector<std::int64_t>* offsets);
// The frame's job, writing folder + "scene.fact"; the frame goes to folder +
// "frame.png".
ControlJobFile Job(const std::string& folder, const std::vector<Model>& models, const LightFields& light);
// A light of the kind (2 point, 3 parallel) shining down from the point,
// with its 'PHOT' record: density and reference distance.
LightFields CausticLight(std::int32_t kind, double x, double y, double z, float density, float reference);

}  // namespace caustics_scene

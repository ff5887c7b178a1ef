#pragma once
// Triangle meshes for the rasteriser benchmark: a generated torus and the
// mesh file the bunny script writes.
#include <array>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

struct BenchMesh {
  std::vector<std::array<float, 3>> positions, normals;
  std::vector<std::array<std::uint32_t, 3>> triangles;
};

// A torus of rings x sides quads as triangles, tilted towards the viewer.
BenchMesh TorusMesh(int rings, int sides);

// Reads "<vertices> <triangles>", then x y z per vertex and a b c per
// triangle; false with a reason for a missing or damaged file.
bool ReadMeshFile(const std::string& path, BenchMesh& mesh, std::string& error);

// Area-weighted vertex normals.
void ComputeNormals(BenchMesh& mesh);

// Fits the mesh into x, y in [-1, 1] (keeping its proportions) and puts its
// depth between 1 and 3, facing the viewer, who looks down +z.
void FitToView(BenchMesh& mesh);

// A frame's colour at (x, y) as three bytes.
using FrameRgbAt = std::function<void(int x, int y, std::uint8_t out[3])>;

// Compares an engine's size x size frame with a reference one: an empty
// string when they agree, else the reason. Covered (not background) pixels
// must be the same but for 0.5 %; colours agree within 3 levels, and a pixel
// where two surfaces meet may show a neighbour's colour, which counts as a
// coverage difference.
std::string CompareFrames(const FrameRgbAt& engine, const FrameRgbAt& reference, const std::uint8_t background[3],
                          int size, long& covered);

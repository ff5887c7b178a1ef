#pragma once
// Triangle meshes for the rasteriser benchmark: a generated torus and the
// mesh file the bunny script writes.
#include <array>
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

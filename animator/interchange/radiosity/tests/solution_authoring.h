#pragma once
// Solution files as a solver writes them, for the reader's tests: FORM
// '3DFL' with 'RAID', 'RAMS' and one FORM 'GRUP' per object.
#include <cstdint>
#include <string>
#include <vector>

namespace radiosity_test {

struct AuthoredGroup {
  std::string name;             // the object id in decimal
  std::uint32_t headerFlags = 0;  // bit 16: packed colours
  std::string coordinateId = "CORD";
  std::vector<double> coordinates;  // x, y, z
  std::vector<float> normals;
  std::vector<float> texture;
  std::vector<std::uint32_t> colours;  // ARGB, or packed words
  std::string colourId = "CVRT";
  std::vector<std::vector<std::uint32_t>> polygons;  // 1-based
  // Damage: bytes added to the size field of this chunk id.
  std::string oversizedChunk;
  std::uint32_t oversizedBy = 0;
};

struct AuthoredSolution {
  std::int32_t id = 2;
  bool withId = true;
  std::string title = "Test solution";
  int titleLength = -1;  // the length byte, when not the title's
  std::vector<AuthoredGroup> groups;
};

std::string SolutionBytes(const AuthoredSolution& solution);
// A square of two triangles named by an object id, with its colours.
AuthoredGroup Square(std::int32_t objectId);

}  // namespace radiosity_test

// Build-time writer of the icon models: a readable source of groups,
// vertices and faces becomes an object file (FORM '3DFL', one FORM 'GRUP'
// per group with 'CORD' and 'SURF').
//
// Source lines: "g" starts a group, "v x y z" adds a vertex, "f a b c [d]"
// a face of 1-based vertex numbers of its group; "#" starts a comment.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/files/chunk_io.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_memory_stream.h"
#include "base/fourcc.h"

namespace {

struct Group {
  std::vector<float> coordinates;
  std::vector<std::vector<int>> faces;
};

bool Parse(const char* path, std::vector<Group>& groups) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind)) continue;
    if (kind == "g") {
      groups.emplace_back();
      continue;
    }
    if (groups.empty()) groups.emplace_back();
    Group& g = groups.back();
    if (kind == "v") {
      float x, y, z;
      if (!(words >> x >> y >> z)) return std::fprintf(stderr, "%s:%d: a vertex needs x y z\n", path, number), false;
      g.coordinates.insert(g.coordinates.end(), {x, y, z});
    } else if (kind == "f") {
      std::vector<int> face;
      int index;
      while (words >> index) {
        if (index < 1 || std::size_t(index) > g.coordinates.size() / 3 || index > 65535)
          return std::fprintf(stderr, "%s:%d: vertex %d is not in the group\n", path, number, index), false;
        face.push_back(index);
      }
      if (face.size() < 2 || face.size() > 4)
        return std::fprintf(stderr, "%s:%d: a face has two to four vertices\n", path, number), false;
      g.faces.push_back(face);
    } else {
      return std::fprintf(stderr, "%s:%d: unknown line \"%s\"\n", path, number, kind.c_str()), false;
    }
  }
  return true;
}

void WriteModel(Atlas::Strm_Stream& s, const std::vector<Group>& groups) {
  FormScope model(s, Atlas::MakeFourCC("3DFL"));
  for (const Group& g : groups) {
    FormScope group(s, Atlas::MakeFourCC("GRUP"));
    ChunkWriteHeader(s, Atlas::MakeFourCC("CORD"), std::uint32_t(g.coordinates.size() * 4));
    for (float v : g.coordinates) Atlas::Strm_WriteFloat(s, v);
    // 'SURF' entries: two bytes, four attribute bytes, four 16-bit vertex
    // numbers (0 for none) and six bytes to the entry's twenty.
    ChunkWriteHeader(s, Atlas::MakeFourCC("SURF"), std::uint32_t(g.faces.size() * 20));
    for (const std::vector<int>& face : g.faces) {
      Atlas::Strm_Write16(s, 0);
      Atlas::Strm_Write32(s, 0);
      for (std::size_t k = 0; k < 4; ++k) Atlas::Strm_Write16(s, std::uint16_t(k < face.size() ? face[k] : 0));
      Atlas::Strm_Write32(s, 0);
      Atlas::Strm_Write16(s, 0);
    }
    group.Complete();
  }
  model.Complete();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: icon_model_writer source model\n");
    return 2;
  }
  std::vector<Group> groups;
  if (!Parse(argv[1], groups)) return 1;
  try {
    Atlas::FS_SafeSave save(Atlas::FS_Locator(argv[2]), Atlas::kStrmReadWrite);
    WriteModel(save.Stream(), groups);
    save.Commit();
  } catch (...) {
    std::fprintf(stderr, "icon_model_writer: %s could not be written\n", argv[2]);
    return 1;
  }
  return 0;
}

// polyhedra_resources <resource source out> <golden folder or ->: writes the
// polyhedra as 'objc' scene texts and 'plyc' triangle counts (1001 on),
// and each text as a file of its own to compare against.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "plugins/shapes/tools/polyhedra/polyhedron_text.h"
#include "plugins/shapes/tools/polyhedra/uniform_polyhedra.h"

namespace {

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 48 == 0) out += "\n    ";
    out += digits[std::uint8_t(bytes[i]) >> 4];
    out += digits[std::uint8_t(bytes[i]) & 15];
  }
  return out + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: polyhedra_resources <out.r> <golden folder or ->\n");
    return 2;
  }
  std::ostringstream source;
  source << "# Made by polyhedra_resources from the Wythoff symbols: do not edit.\n";
  int id = 1001;
  for (const polyhedra::Symbol& symbol : polyhedra::Symbols()) {
    const polyhedra::Polyhedron p = polyhedra::Build(symbol);
    if (p.vertices.empty()) {
      // Its number stays free: the kind answers that the resource is missing.
      if (symbol.bar != polyhedra::Bar::FourCorners) {
        std::fprintf(stderr, "polyhedra_resources: %s has no solution\n", symbol.name);
        return 1;
      }
      source << "\n# " << p.name << ": not built\n";
      ++id;
      continue;
    }
    const std::string text = polyhedra::SceneText(p);
    const std::uint32_t triangles = std::uint32_t(polyhedra::Triangles(p).size());
    source << "\n# " << p.name << ": " << p.vertices.size() << " vertices, " << p.edges.size() << " edges, "
           << p.faces.size() << " faces, " << triangles << " triangles\n";
    source << "resource 'objc' " << id << " raw {" << Hex(text) << "}\n";
    char count[9];
    std::snprintf(count, sizeof count, "%08x", triangles);
    source << "resource 'plyc' " << id << " raw { " << count << " }\n";
    if (std::string(argv[2]) != "-") {
      std::ofstream golden(std::filesystem::path(argv[2]) / (std::to_string(id) + ".txt"), std::ios::binary);
      golden << text;
      if (!golden) return 1;
    }
    ++id;
  }
  const std::filesystem::path out(argv[1]), temporary = out.string() + ".new";
  {
    std::ofstream file(temporary, std::ios::binary);
    file << source.str();
    if (!file.flush()) return 1;
  }
  std::error_code e;
  std::filesystem::rename(temporary, out, e);
  return e ? 1 : 0;
}

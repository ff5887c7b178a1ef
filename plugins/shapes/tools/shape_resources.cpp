// shape_resources <folder> <golden folder or ->: writes into the folder the
// resource sources the build compiles with the hand-written ones: the
// polyhedra as 'objc' scene texts and 'plyc' triangle counts (1001 on) in
// polyhedra.r, the preview pictures ('PICT' 128 to 142 by kind, 1001 on by
// polyhedron) as PNG files and previews.r; and each text as a golden file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/image_codec/png_file.h"
#include "plugins/shapes/tools/polyhedra/polyhedron_text.h"
#include "plugins/shapes/tools/previews/preview_pictures.h"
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

// A source file put in place whole, or not at all.
bool WriteWhole(const std::filesystem::path& out, const std::string& text) {
  const std::filesystem::path temporary = out.string() + ".new";
  {
    std::ofstream file(temporary, std::ios::binary);
    file << text;
    if (!file.flush()) return false;
  }
  std::error_code e;
  std::filesystem::rename(temporary, out, e);
  return !e;
}

// The picture as a PNG beside the sources, and its line in previews.r.
bool Picture(const std::filesystem::path& folder, int id, const std::vector<previews::Segment>& wireframe,
             std::ostringstream& source) {
  const std::vector<std::uint8_t> pixels = previews::Draw(wireframe);
  const std::string name = "preview_" + std::to_string(id) + ".png";
  std::string error;
  const int n = previews::kPictureSize;
  if (!FWWritePngBGRA(folder / name, pixels.data(), n, n, 4 * n, error)) {
    std::fprintf(stderr, "shape_resources: %s: %s\n", name.c_str(), error.c_str());
    return false;
  }
  source << "resource 'PICT' " << id << " { png \"" << name << "\" }\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: shape_resources <folder> <golden folder or ->\n");
    return 2;
  }
  std::ostringstream source;
  const std::filesystem::path folder(argv[1]);
  source << "# Made by shape_resources from the Wythoff symbols: do not edit.\n";
  std::ostringstream pictures;
  pictures << "# Made by shape_resources from the shapes: do not edit.\n";
  for (int id = 128; id <= 142; ++id)
    if (!Picture(folder, id, previews::KindWireframe(id), pictures)) return 1;
  int id = 1001;
  for (const polyhedra::Symbol& symbol : polyhedra::Symbols()) {
    const polyhedra::Polyhedron p = polyhedra::Build(symbol);
    if (p.vertices.empty()) {
      std::fprintf(stderr, "shape_resources: %s has no solution\n", symbol.name);
      return 1;
    }
    const std::string text = polyhedra::SceneText(p);
    const std::uint32_t triangles = std::uint32_t(polyhedra::Triangles(p).size());
    source << "\n# " << p.name << ": " << p.vertices.size() << " vertices, " << p.edges.size() << " edges, "
           << p.faces.size() << " faces, " << triangles << " triangles\n";
    source << "resource 'objc' " << id << " raw {" << Hex(text) << "}\n";
    char count[9];
    std::snprintf(count, sizeof count, "%08x", triangles);
    source << "resource 'plyc' " << id << " raw { " << count << " }\n";
    if (!Picture(folder, id, previews::PolyhedronWireframe(p), pictures)) return 1;
    if (std::string(argv[2]) != "-") {
      std::ofstream golden(std::filesystem::path(argv[2]) / (std::to_string(id) + ".txt"), std::ios::binary);
      golden << text;
      if (!golden) return 1;
    }
    ++id;
  }
  return WriteWhole(folder / "polyhedra.r", source.str()) && WriteWhole(folder / "previews.r", pictures.str()) ? 0 : 1;
}

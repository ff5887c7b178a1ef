// A stand-in radiosity solver for the program's tests: it reads the scene
// text beside itself (or the file named on its command line) and writes a
// solution where the scene asks: the scene's solution id, a title, and per
// solved object its colour times 0.5 at every vertex, with its own geometry
// (each triangle split into four) for the objects it may tessellate.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "animator/files/object_file_format.h"
#include "animator/interchange/radiosity/tests/solution_authoring.h"

namespace fs = std::filesystem;
using radiosity_test::AuthoredGroup;
using radiosity_test::AuthoredSolution;

namespace {

// A word with the words in the braces after it.
struct Node {
  std::string word;
  std::vector<Node> children;
  // Returns the first child with the word, so later duplicates are ignored; callers that need
  // repeated entries loop over the children themselves.
  const Node* Find(const std::string& w) const {
    for (const Node& c : children)
      if (c.word == w) return &c;
    return nullptr;
  }
  // A missing child reads as an empty string. Number conversions of that string throw, which is
  // how absent values end as errors in the callers.
  std::string Value(std::size_t i = 0) const { return i < children.size() ? children[i].word : std::string(); }
};

std::string HexName(const std::string& hex) {
  std::string out;
  // Starts after the "x" and takes whole pairs, so x4142 gives "AB" and an odd last digit is
  // dropped.
  for (std::size_t i = 1; i + 1 < hex.size(); i += 2) out.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Splits the text into words and braces for Parse. Comments are recognised only where a token
// would start, so a//b stays one word.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '{' || c == '}') {
      out.emplace_back(1, c);
      ++i;
    } else if (c == '"') {
      const std::size_t end = text.find('"', i + 1);
      if (end == std::string::npos) throw std::runtime_error("an unterminated name");
      // A quoted name is taken as it stands, without the hexadecimal decoding that bare words get,
      // and it may be empty or contain spaces.
      out.push_back(text.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      std::size_t end = i;
      while (end < text.size() && std::string(" \t\r\n{}").find(text[end]) == std::string::npos) ++end;
      std::string word = text.substr(i, end - i);
      // The hexadecimal form of a name: "x" and two digits per byte.
      if (word.size() > 1 && word[0] == 'x' && word.find_first_not_of("0123456789ABCDEF", 1) == std::string::npos)
        word = HexName(word);
      out.push_back(word);
      i = end;
    }
  }
  return out;
}

// Reads siblings until a closing brace or the end of the tokens. The brace is left for the caller
// to step over, which lets a nested call tell its parent whether the block was closed. The
// position is shared by reference, so each level resumes where the inner one stopped.
void Parse(const std::vector<std::string>& tokens, std::size_t& at, Node& into) {
  while (at < tokens.size() && tokens[at] != "}") {
    Node n{tokens[at++], {}};
    if (at < tokens.size() && tokens[at] == "{") {
      ++at;
      Parse(tokens, at, n);
      if (at >= tokens.size()) throw std::runtime_error("a block without its end");
      ++at;
    }
    into.children.push_back(std::move(n));
  }
}

fs::path FilePath(const Node& file) {
  // The name entries are joined in order, so "out" followed by "a.sol" gives out/a.sol.
  fs::path path;
  for (const Node& c : file.children)
    if (c.word == "name") path /= c.Value();
  return path;
}

std::vector<std::uint8_t> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::uint32_t Big32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

struct Geometry {
  // Counted from the start of the whole file, also for nested forms, so it can be compared with
  // the index in the scene.
  std::size_t position = 0;  // the group form's header in its file
  std::vector<double> vertices;
  std::vector<std::vector<std::uint32_t>> polygons;  // 0-based
};

// The group forms of an object file, in order, walked through nested forms.
void GroupForms(const std::vector<std::uint8_t>& file, std::size_t begin, std::size_t end,
                std::vector<Geometry>& groups) {
  // Decoding waits until the loop has ended, because the polygons need the vertex count and either
  // chunk may come first. The buffers are local to the call, so one group's data does not leak
  // into the next.
  std::vector<std::uint8_t> coords, elem;
  std::uint32_t coordId = 0;
  for (std::size_t at = begin; at + 8 <= end;) {
    const std::uint32_t id = Big32(&file[at]), size = Big32(&file[at + 4]);
    // Checked before the body is touched, so a size that is too large ends as an error instead of
    // a read past the buffer.
    if (at + 8 + size > end) throw std::runtime_error("a chunk past its form");
    const std::size_t body = at + 8;
    if (id == Atlas::MakeFourCC("FORM") && size >= 4) {
      if (Big32(&file[body]) == Atlas::MakeFourCC("GRUP")) {
        // The group gets a list of its own, so that what is found inside it can be given this
        // form's position.
        std::vector<Geometry> inner;
        GroupForms(file, body + 4, body + size, inner);
        // A group without coordinates still gets an empty entry, so its position can be found.
        groups.push_back(inner.empty() ? Geometry{} : inner.front());
        groups.back().position = at;
      } else {
        GroupForms(file, body + 4, body + size, groups);
      }
    } else if (IsCoordinateChunk(id)) {
      coordId = id;
      coords.assign(file.begin() + long(body), file.begin() + long(body + size));
    } else if (id == Atlas::MakeFourCC("ELEM")) {
      elem.assign(file.begin() + long(body), file.begin() + long(body + size));
    }
    // The next header is expected directly after the body, with no padding after odd sizes.
    at = body + size;
  }
  if (!coordId) return;
  Geometry g;
  for (const Cxyz& c : DecodeCoordinates(coordId, coords)) g.vertices.insert(g.vertices.end(), {c.x, c.y, c.z});
  for (const ObjectPolygon& p : DecodeElemChunk(elem, std::uint32_t(g.vertices.size() / 3))) {
    // A zero index names no vertex and is dropped; the others go down by one, so {1, 3, 4} becomes
    // {0, 2, 3}.
    std::vector<std::uint32_t> zeroBased;
    for (std::uint32_t i : p.indices)
      if (i) zeroBased.push_back(i - 1);
    g.polygons.push_back(zeroBased);
  }
  groups.push_back(g);
}

// Geometry written in the scene text takes precedence. The object file is read only when the scene
// gives no vertices, and an object with neither comes back empty.
Geometry ObjectGeometry(const Node& object) {
  Geometry g;
  if (const Node* geometry = object.Find("geometry")) {
    if (const Node* vertex = geometry->Find("vertex"))
      for (const Node& v : vertex->children) g.vertices.push_back(std::stod(v.word));
    const Node* rows = geometry->Find("polygon");
    // A cpolygon row has one extra value before its count. In "c 3 0 1 2 c 4 0 1 2 3" the counts
    // are at 1 and 6: reading starts at 1, the first row ends at 5, and one more step skips the
    // next extra value.
    const bool coloured = !rows && (rows = geometry->Find("cpolygon"));
    if (rows) {
      std::size_t at = coloured ? 1 : 0;
      while (at < rows->children.size()) {
        const std::size_t n = std::stoul(rows->Value(at++));
        std::vector<std::uint32_t> p;
        // A row shorter than its count reaches an empty value, and stoul throws on it.
        for (std::size_t k = 0; k < n; ++k) p.push_back(std::uint32_t(std::stoul(rows->Value(at++))));
        g.polygons.push_back(p);
        at += coloured ? 1 : 0;
      }
    }
  }
  if (!g.vertices.empty()) return g;
  const Node* fileBlock = object.Find("geometry_file");
  if (!fileBlock || !fileBlock->Find("file")) return g;
  std::vector<Geometry> groups;
  const std::vector<std::uint8_t> file = Bytes(FilePath(*fileBlock->Find("file")));
  // The walk begins after 12 bytes, the size of a form's id, size and type, so a shorter file has
  // nothing to walk.
  if (file.size() < 12) throw std::runtime_error("an object file too short");
  GroupForms(file, 12, file.size(), groups);
  // The index is where the group's form lies in the file.
  const Node* index = fileBlock->Find("index");
  // The index may point at the form's header, at its type 8 bytes on, or at its first inner chunk
  // 12 bytes on: a group at 40 answers to 40, 48 and 52.
  const std::size_t wanted = index ? std::stoul(index->Value()) : 0;
  for (const Geometry& group : groups)
    if (group.position == wanted || group.position + 8 == wanted || group.position + 12 == wanted) return group;
  throw std::runtime_error("no group form at " + std::to_string(wanted));
}

// Each triangle (a polygon as a fan of them) into four, with a new vertex at the middle of each edge.
Geometry SplitInFour(const Geometry& in) {
  // The original vertices keep their indices, and the middles are appended after them. A square of
  // two triangles has five distinct edges, so it grows from 4 vertices to 9 and from 2 triangles
  // to 8.
  Geometry out{in.position, in.vertices, {}};
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> middles;
  const auto middle = [&](std::uint32_t a, std::uint32_t b) {
    // The smaller index comes first in the key, so the edge 0-2 of one triangle and 2-0 of its
    // neighbour share one middle vertex and no seam appears.
    const auto key = std::minmax(a, b);
    auto found = middles.find(key);
    if (found != middles.end()) return found->second;
    const std::uint32_t index = std::uint32_t(out.vertices.size() / 3);
    for (int k = 0; k < 3; ++k) out.vertices.push_back((in.vertices[a * 3 + k] + in.vertices[b * 3 + k]) / 2);
    middles[key] = index;
    return index;
  };
  for (const auto& p : in.polygons)
    for (std::size_t k = 1; k + 1 < p.size(); ++k) {  // a polygon as a fan of triangles
      const std::uint32_t a = p[0], b = p[k], c = p[k + 1];
      const std::uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
      // The three corner triangles and the inner one keep the winding of the triangle they
      // replace.
      out.polygons.push_back({a, ab, ca});
      out.polygons.push_back({ab, b, bc});
      out.polygons.push_back({ca, bc, c});
      out.polygons.push_back({ab, bc, ca});
    }
  return out;
}

// Packs the halved colour as opaque ARGB; without a colour the result is black, 0xFF000000.
std::uint32_t HalfColour(const Node* colour) {
  std::uint32_t argb = 0xFF000000u;
  for (int k = 0; k < 3; ++k) {
    const double c = colour ? std::stod(colour->Value(std::size_t(k))) : 0.0;
    // A component of 1.0 gives 127.5, which lround takes away from zero to 128, so pure red
    // becomes 0xFF800000.
    const long byte = std::lround(std::clamp(c * 0.5, 0.0, 1.0) * 255.0);
    argb |= std::uint32_t(byte) << (16 - 8 * k);
  }
  return argb;
}

// Only a tessellated object carries coordinates and polygons in the solution. Otherwise the group
// holds colours alone, one per vertex in the order of the object's own geometry.
AuthoredGroup Solve(const Node& object) {
  AuthoredGroup out;
  out.name = object.Find("name") ? object.Find("name")->Value() : "";
  const Node* control = object.Find("solution_control");
  const std::string solve = control && control->Find("solve") ? control->Find("solve")->Value() : "original";
  Geometry g = ObjectGeometry(object);
  if (solve == "tesselate") {
    g = SplitInFour(g);
    out.coordinates = g.vertices;
    for (const auto& p : g.polygons) {
      std::vector<std::uint32_t> oneBased;
      // The solution counts vertices from 1, while the geometry here counts from 0.
      for (std::uint32_t i : p) oneBased.push_back(i + 1);
      out.polygons.push_back(oneBased);
    }
  }
  // Sized after any split, so the new middle vertices get colours too: nine for the split square.
  out.colours.assign(g.vertices.size() / 3, HalfColour(object.Find("color")));
  return out;
}

fs::path OwnFolder() {
  std::error_code ignored;
  // If the link cannot be read the path is empty, and the scene is then looked for in the working
  // directory.
  return fs::read_symlink("/proc/self/exe", ignored).parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const fs::path scenePath = argc > 1 ? fs::path(argv[1]) : OwnFolder() / "RadScene.rcn";
    std::ifstream in(scenePath, std::ios::binary);
    if (!in) throw std::runtime_error("no scene at " + scenePath.string());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::string> tokens = Tokens(text);
    std::size_t at = 0;
    // A nameless root that holds the outermost words of the scene as its children.
    Node top;
    Parse(tokens, at, top);
    const Node* scene = top.Find("scene");
    if (!scene || !scene->Find("file")) throw std::runtime_error("no scene block with its solution file");
    AuthoredSolution solution;
    solution.id = scene->Find("solution_id") ? std::stoi(scene->Find("solution_id")->Value()) : 1;
    solution.title = "Fixture solution";
    for (const Node& c : scene->children)
      if (c.word == "object") {
        const Node* control = c.Find("solution_control");
        // A skipped object leaves no group at all in the solution.
        if (control && control->Find("solve") && control->Find("solve")->Value() == "skip") continue;
        solution.groups.push_back(Solve(c));
      }
    // Written aside and renamed: the program reads the file at idle time.
    const fs::path target = FilePath(*scene->Find("file"));
    // The side file is in the target's own folder, so the rename stays on one file system and
    // replaces the target in a single step.
    const fs::path aside = target.string() + ".part";
    {
      std::ofstream out(aside, std::ios::binary);
      out << radiosity_test::SolutionBytes(solution);
      // A failed open or write shows in the stream state here. The throw comes before the rename,
      // so an earlier solution at the target stays as it was.
      if (!out.flush()) throw std::runtime_error("cannot write " + aside.string());
    }
    fs::rename(aside, target);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fixture solver: %s\n", e.what());
    return 1;
  }
}

// Loading a large model's mesh parts from its object file: a group of a
// million quads must come in within the time a user waits for an import.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "animator/display/mesh/display_mesh.h"
#include "animator/files/mesh_part_loading.h"
#include "animator/files/object_file_format.h"
#include "animator/scene/element.h"
#include "animator/scene/model_file_element.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"

namespace {

namespace fs = std::filesystem;
using namespace FactIds;

// A grid of side x side quads, written as an object file of one group.
fs::path WriteGrid(std::uint32_t side) {
  // The process id in the name keeps two runs at the same time from writing over one another's
  // file.
  const fs::path path = fs::temp_directory_path() / ("grid-" + std::to_string(::getpid()) + ".fct");
  // One vertex more than quads along both sides: side 1000 gives 1001 x 1001 = 1,002,001 vertices
  // for 1,000,000 quads.
  const std::uint32_t n = (side + 1) * (side + 1);
  std::vector<ObjectPolygon> quads;
  quads.reserve(std::size_t(side) * side);
  for (std::uint32_t y = 0; y < side; ++y)
    for (std::uint32_t x = 0; x < side; ++x) {
      ObjectPolygon p;
      // Corner numbers start at 1, and one row holds side + 1 vertices. With side 1000 the quad at
      // x 0, y 1 has a = 1002 and the corners 1002, 1003, 2004, 2003, which go round the quad;
      // swapping the last two would cross its edges.
      const std::uint32_t a = y * (side + 1) + x + 1;
      p.indices = {a, a + 1, a + side + 2, a + side + 1};
      quads.push_back(std::move(p));
    }
  Atlas::Strm_FileStream s(Atlas::FS_Locator(path.c_str()), Atlas::kStrmWrite);
  {
    FormScope top(s, k3DFL);
    {
      FormScope group(s, kGRUP);
      {
        ChunkScope coordinates(s, kCORD);
        for (std::uint32_t i = 0; i < n; ++i) {
          // Vertex i lies at column i % (side + 1) and row i / (side + 1), the same row order the
          // quads' corner numbers count on.
          Atlas::Strm_WriteFloat(s, float(i % (side + 1)));
          Atlas::Strm_WriteFloat(s, float(i / (side + 1)));
          Atlas::Strm_WriteFloat(s, 0);
        }
        coordinates.Complete();
      }
      {
        ChunkScope elem(s, kELEM);
        EncodeElemChunk(s, quads, n);
        elem.Complete();
      }
      group.Complete();
    }
    top.Complete();
  }
  s.Flush();
  return path;
}

void BM_LoadMeshPartsMillionQuads(benchmark::State& state) {
  const fs::path path = WriteGrid(1000);
  Element* modelFile = ModelFile_Create();
  Atlas::FS_Locator file(path.c_str());
  ModelFile_SetFileSpec(modelFile, &file);
  auto* mesh = new GroupDisplayMesh;
  {
    Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
    // `left` bounds the outer chunk and `body`, which starts as that chunk's size, bounds the
    // group inside it. This walk stays outside the timed loop.
    std::uint32_t left = s.GetSize();
    FactChunk top, group;
    NextFactChunk(s, left, top);
    std::uint32_t body = top.size;
    NextFactChunk(s, body, group);
    ReadGroupSources(s, group.size, &mesh->source);
  }
  // LoadMeshParts is handed the model file and not the mesh, so the mesh gets its owner and its
  // place in the list before the first load.
  MeshSourceSetOwner(&mesh->source, modelFile, 0);
  MeshListAdd(nullptr, mesh);
  for (auto _ : state) {
    LoadMeshParts(modelFile, kMeshHoldsVertices | kMeshHoldsFaceSet | kMeshHoldsFaceList, true);
    // A load that brings fewer faces would look fast; it is reported as an error instead.
    if (!mesh->faceSet || mesh->faceSet->PolygonCount() != 1000000) state.SkipWithError("the faces did not load");
  }
  MeshListFreeAll();
  ModelFile_Free(modelFile);
  fs::remove(path);
}
BENCHMARK(BM_LoadMeshPartsMillionQuads)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

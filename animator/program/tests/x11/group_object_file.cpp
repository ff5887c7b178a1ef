/*
 * Builds an object file of one group in a memory stream out of nested forms and chunks, then
 * writes the finished bytes to disk in one piece. The square and box writers work out a bounding
 * box, facets and a vertex callback, and WriteGroupObjectFile sets the order around them: file
 * header, group header, vertex chunks, facets. The bytes of a square are had by writing it to a
 * temporary file and reading that back.
 */
#include "animator/program/tests/x11/group_object_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "animator/files/fact_record_transfer.h"
#include "animator/scene/fact_records.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"

namespace group_file {

namespace fs = std::filesystem;

ObjectPolygon WhiteFacet(std::initializer_list<std::uint32_t> indices) {
  ObjectPolygon p;
  p.indices = indices;
  std::fill(std::begin(p.attributes), std::end(p.attributes), std::uint8_t(255));
  return p;
}

void WriteGroupObjectFile(const fs::path& path, const float (&box)[6], std::int32_t vertexCount,
                          const std::vector<ObjectPolygon>& facets,
                          const std::function<void(Atlas::Strm_Stream&)>& vertices) {
  using namespace FactIds;
  Atlas::Strm_MemoryStream s;
  {
    // Sizes are patched as the scopes close.
    FormScope file(s, k3DFL);
    {
      FormScope header(s, kFHDR);
      ChunkWriteHeader(s, kTVER, 8);
      for (int i = 0; i < 8; ++i) Atlas::Strm_Write8(s, 0);
      header.Complete();
    }
    {
      FormScope group(s, kGRUP);
      {
        FormScope ghdr(s, kGHDR);
        GroupInfoRecord info;
        // The count must equal the number of vertices the callback writes; the two are not
        // compared here.
        info.coordinateCount = vertexCount;
        info.polygonCount = std::int32_t(facets.size());
        std::copy(std::begin(box), std::end(box), info.box);
        ChunkScope c(s, Atlas::MakeFourCC("GINF"));
        TransferObjectHeader(s, &info, kGroupInfoSize, 1);
        c.Complete();
        ghdr.Complete();
      }
      // Called once, with the group form still open, so its chunks land between the group header
      // and the facets. It is done before this function returns, so a callback may refer to its
      // caller's locals.
      vertices(s);
      {
        ChunkScope c(s, kELEM);
        EncodeElemChunk(s, facets, std::uint32_t(vertexCount));
        c.Complete();
      }
      group.Complete();
    }
    file.Complete();
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(s.Data()), std::streamsize(s.Size()));
}

void WriteSquareObjectFile(const fs::path& path, float side, float centreX) {
  // Side 100 round centre 0 gives h = 50, l = -50, r = 50.
  const float h = side / 2, l = centreX - h, r = centreX + h;
  const float box[6] = {l, 0, -h, r, 0, h};
  WriteGroupObjectFile(path, box, 4, {WhiteFacet({1, 2, 3, 4})}, [=](Atlas::Strm_Stream& s) {
    ChunkScope c(s, FactIds::kCORD);
    // The corners go round the edge, so facet 1, 2, 3, 4 does not cross itself.
    for (float v : {l, 0.f, -h, r, 0.f, -h, r, 0.f, h, l, 0.f, h}) Atlas::Strm_WriteFloat(s, v);
    c.Complete();
  });
}

void WriteBoxObjectFile(const fs::path& path, const float (&size)[3]) {
  const float h[3] = {size[0] / 2, size[1] / 2, size[2] / 2};
  const float box[6] = {-h[0], -h[1], -h[2], h[0], h[1], h[2]};
  // 1-based vertices; vertex v has bit a set where its axis a is +h.
  WriteGroupObjectFile(path, box, 8,
                       {WhiteFacet({1, 3, 4, 2}), WhiteFacet({5, 6, 8, 7}), WhiteFacet({1, 2, 6, 5}),
                        WhiteFacet({3, 7, 8, 4}), WhiteFacet({1, 5, 7, 3}), WhiteFacet({2, 4, 8, 6})},
                       [&h](Atlas::Strm_Stream& s) {
                         ChunkScope c(s, FactIds::kCORD);
                         // For example v = 5 (binary 101) lies at +x, -y, +z and is vertex 6 in
                         // the facets above.
                         for (int v = 0; v < 8; ++v)
                           for (int axis = 0; axis < 3; ++axis)
                             Atlas::Strm_WriteFloat(s, (v >> axis) & 1 ? h[axis] : -h[axis]);
                         c.Complete();
                       });
}

void WriteCubeObjectFile(const fs::path& path, float side) { WriteBoxObjectFile(path, {side, side, side}); }

std::string SquareObjectFileBytes(float side, float centreX) {
  // The process id keeps test programs running side by side off each other's file.
  const fs::path model = fs::temp_directory_path() / ("square" + std::to_string(::getpid()) + ".fac");
  WriteSquareObjectFile(model, side, centreX);
  std::ifstream in(model, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  fs::remove(model);
  return bytes;
}

}  // namespace group_file

#include "animator/interchange/radiosity/radiosity_render_copy.h"

#include <exception>

#include "animator/files/fact_record_transfer.h"
#include "animator/files/object_file_format.h"
#include "animator/interchange/radiosity/radiosity_lists.h"
#include "animator/interchange/radiosity/radiosity_reader.h"
#include "animator/scene/fact_records.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_memory_stream.h"
#include "base/fourcc.h"
#include "base/pixel_utils.h"

namespace {

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;

// A chunk or form whose size is written once its body is.
class Chunk {
 public:
  Chunk(Strm_MemoryStream& s, Atlas::FourCC id, Atlas::FourCC formType = 0) : s_(s) {
    Atlas::WriteFourCC(s_, id);
    sizeAt_ = s_.GetPosition();
    Atlas::Strm_Write32(s_, 0);
    if (formType) Atlas::WriteFourCC(s_, formType);
  }
  ~Chunk() {
    const std::uint32_t end = s_.GetPosition();
    s_.SetPosition(sizeAt_);
    Atlas::Strm_Write32(s_, end - sizeAt_ - 4);
    s_.SetPosition(end);
  }

 private:
  Strm_MemoryStream& s_;
  std::uint32_t sizeAt_;
};

std::int32_t ObjectIdOf(const RadiositySettings* r, const Element* element) {
  std::int32_t id = 0;
  for (const RadiosityObjectEntry& e : r->objects)
    if (e.element == element) id = e.objectId;  // the last entry wins, as when the solution was bound
  return id;
}

void WriteHeader(Strm_MemoryStream& s, const RadiositySolution& solution, std::int32_t objectId) {
  GroupInfoRecord header;
  header.coordinateCount = std::int32_t(solution.vertices.size() / 3);
  header.polygonCount = std::int32_t(solution.polygons.size());
  header.flags = 1u << 16;  // the colours are packed
  const std::string name = std::to_string(objectId);
  header.name[0] = std::uint8_t(name.size());
  std::copy(name.begin(), name.end(), header.name + 1);
  Chunk form(s, MakeFourCC("FORM"), MakeFourCC("GHDR"));
  Chunk info(s, MakeFourCC("GINF"));
  TransferObjectHeader(s, &header, -1, 1);
}

void WriteGroup(Strm_MemoryStream& s, const RadiositySolution& solution, std::int32_t objectId) {
  const std::size_t vertices = solution.vertices.size() / 3;
  Chunk form(s, MakeFourCC("FORM"), MakeFourCC("GRUP"));
  WriteHeader(s, solution, objectId);
  {
    Chunk coordinates(s, MakeFourCC("DCOR"));
    for (double v : solution.vertices) Atlas::Strm_WriteDouble(s, v);
  }
  if (solution.normals.size() == 3 * vertices) {
    Chunk normals(s, MakeFourCC("NVRT"));
    for (float v : solution.normals) Atlas::Strm_WriteFloat(s, v);
  }
  // The renderer refuses a colour list of another length than the
  // coordinates ('RFAC' 1): a solution that has one is drawn without it.
  if (solution.colours.size() == 4 * vertices) {
    Chunk colours(s, MakeFourCC("CVRT"));
    for (std::size_t i = 0; i < vertices; ++i) {
      std::uint8_t ergb[4];
      PackSharedExponentRGB(ergb, solution.colours[4 * i], solution.colours[4 * i + 1], solution.colours[4 * i + 2]);
      s.Write(ergb, 4);
    }
  }
  std::vector<ObjectPolygon> polygons;
  for (const std::vector<std::int32_t>& p : solution.polygons) {
    ObjectPolygon polygon;
    for (std::int32_t index : p) polygon.indices.push_back(std::uint32_t(index) + 1);
    polygons.push_back(std::move(polygon));
  }
  Chunk elements(s, MakeFourCC("ELEM"));
  EncodeElemChunk(s, polygons, std::uint32_t(vertices));
}

}  // namespace

bool RadiosityWriteRenderCopy(RadiositySettings* r) {
  if (!r) return false;
  RadiosityReader& reader = RadiosityReaderOf(r);
  reader.renderCopy.Clear();
  Strm_MemoryStream s;
  std::vector<std::pair<RadiositySolution*, std::uint32_t>> placed;
  {
    Chunk file(s, MakeFourCC("FORM"), MakeFourCC("3DFL"));
    for (const auto& solution : reader.solutions) {
      solution->renderPosition = 0;
      // Keeping its own geometry, the group is read from its own file.
      if (!solution->ownGeometry || solution->vertices.empty() || !RadiosityElementSolved(r, solution->element))
        continue;
      placed.emplace_back(solution.get(), s.GetPosition());
      WriteGroup(s, *solution, ObjectIdOf(r, solution->element));
    }
  }
  if (placed.empty()) return false;
  Atlas::FS_Locator place;
  Atlas::FS_ResolveFolder(Atlas::kFolderTemp, place);
  FWStr<255> name = r->resultName;
  name.AppendCString(".render");
  place.Append(name);
  place.SetKind(MakeFourCC("FACT"));
  try {
    Atlas::FS_SafeSave save(place, Atlas::kStrmWrite);
    save.Stream().Write(s.Data(), s.Size());
    save.Commit();
  } catch (const std::exception& e) {
    reader.lastError = e.what();
    return false;
  }
  for (auto& [solution, position] : placed) solution->renderPosition = position;
  reader.renderCopy = place;
  return true;
}

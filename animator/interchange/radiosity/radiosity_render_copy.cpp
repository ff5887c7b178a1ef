#include "animator/interchange/radiosity/radiosity_render_copy.h"

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <string>

#include "animator/feedback/user_feedback_services.h"
#include "animator/files/fact_record_transfer.h"
#include "animator/files/object_file_format.h"
#include "animator/interchange/radiosity/radiosity_lists.h"
#include "animator/interchange/radiosity/radiosity_reader.h"
#include "animator/interchange/radiosity/radiosity_texts.h"
#include "animator/scene/fact_records.h"
#include "animator/scene/element_access.h"
#include "animator/scene/model_file_services.h"
#include "base/byte_order.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_file_stream.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_memory_stream.h"
#include "base/fourcc.h"
#include "base/pixel_utils.h"
#include "base/platform_text.h"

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

void WriteHeader(Strm_MemoryStream& s, const RadiositySolution& solution, std::int32_t objectId,
                 std::size_t facets) {
  GroupInfoRecord header;
  header.coordinateCount = std::int32_t(solution.vertices.size() / 3);
  header.polygonCount = std::int32_t(facets);
  header.flags = 1u << 16;  // the colours are packed
  const std::string name = std::to_string(objectId);
  header.name[0] = std::uint8_t(name.size());
  std::copy(name.begin(), name.end(), header.name + 1);
  Chunk form(s, MakeFourCC("FORM"), MakeFourCC("GHDR"));
  Chunk info(s, MakeFourCC("GINF"));
  TransferObjectHeader(s, &header, -1, 1);
}

// One colour per coordinate, as the renderer takes no list of another
// length ('RFAC' 1): the solved ones, white past their end, as the views
// draw them.
void WriteColours(Strm_MemoryStream& s, const RadiositySolution& solution, std::size_t vertices) {
  Chunk colours(s, MakeFourCC("CVRT"));
  const std::vector<float>& c = solution.colours;
  for (std::size_t i = 0; i < vertices; ++i) {
    std::uint8_t ergb[4];
    if (4 * i + 3 < c.size()) PackSharedExponentRGB(ergb, c[4 * i], c[4 * i + 1], c[4 * i + 2]);
    else PackSharedExponentRGB(ergb, 1, 1, 1);
    s.Write(ergb, 4);
  }
}

// The renderer draws faces only from facets of up to four vertices (a
// closed polygon entry is an outline): a longer polygon, drawn whole in the
// views, goes as a fan of triangles.
std::vector<ObjectPolygon> Facets(const std::vector<std::vector<std::int32_t>>& polygons) {
  std::vector<ObjectPolygon> facets;
  const auto add = [&facets](const std::vector<std::int32_t>& indices) {
    ObjectPolygon& facet = facets.emplace_back();
    for (std::int32_t index : indices) facet.indices.push_back(std::uint32_t(index) + 1);
  };
  for (const std::vector<std::int32_t>& p : polygons) {
    if (p.size() <= 4) add(p);
    else
      for (std::size_t k = 1; k + 1 < p.size(); ++k) add({p[0], p[k], p[k + 1]});
  }
  return facets;
}

void WriteGroup(Strm_MemoryStream& s, const RadiositySolution& solution, std::int32_t objectId) {
  const std::size_t vertices = solution.vertices.size() / 3;
  const std::vector<ObjectPolygon> facets = Facets(solution.polygons);
  Chunk form(s, MakeFourCC("FORM"), MakeFourCC("GRUP"));
  WriteHeader(s, solution, objectId, facets.size());
  {
    Chunk coordinates(s, MakeFourCC("DCOR"));
    for (double v : solution.vertices) Atlas::Strm_WriteDouble(s, v);
  }
  if (solution.normals.size() == 3 * vertices) {
    Chunk normals(s, MakeFourCC("NVRT"));
    for (float v : solution.normals) Atlas::Strm_WriteFloat(s, v);
  }
  WriteColours(s, solution, vertices);
  Chunk elements(s, MakeFourCC("ELEM"));
  EncodeElemChunk(s, facets, std::uint32_t(vertices));
}

// Bit 16 of the 'GINF' flag word in a header form's body: its 'CVRT' holds
// packed colours.
void MarkPackedColours(std::vector<std::uint8_t>& header) {
  constexpr std::size_t kFlagsByte = 36 + 1;  // bits 23-16 of the big-endian word at 36
  for (std::size_t at = 0; at + 8 <= header.size();) {
    const std::uint32_t size = Atlas::LoadBE32(&header[at + 4]);
    if (size > header.size() - at - 8) return;
    if (Atlas::LoadBE32(&header[at]) == MakeFourCC("GINF") && size > kFlagsByte) header[at + 8 + kFlagsByte] |= 0x01;
    at += 8 + size;
  }
}

// The vertex count of a coordinate chunk the renderer reads; -1 for one it
// does not read.
std::int64_t RenderedVertices(Atlas::FourCC id, std::uint32_t size) {
  if (id == FactIds::kCORD) return size / 12;
  if (id == FactIds::kDCOR) return size / 24;
  return -1;
}

// A group keeping its own geometry: the FORM 'GRUP' of its object file with
// the solution's colours in place of its own.  False when the form cannot
// be read: the group is then read from its own file.
bool WriteOwnGroup(Strm_MemoryStream& file, const RadiositySolution& solution) {
  Element* modelFile = nullptr;
  std::int32_t value2 = 0, value3 = 0, offset = 0;
  Element_GetDeformLinks(solution.element, &modelFile, &value2, &value3, &offset);
  ModelFileServices* files = ModelFiles::Get();
  Atlas::FS_Locator place;
  if (!modelFile || !files || !files->ModelFile_GetFileSpec(modelFile, &place) || offset < 0) return false;
  Strm_MemoryStream out;
  try {
    Atlas::Strm_FileStream in(place, Atlas::kStrmRead);
    if (std::uint32_t(offset) >= in.GetSize()) return false;
    in.SetPosition(std::uint32_t(offset));
    std::uint32_t left = in.GetSize() - std::uint32_t(offset);
    FactChunk group;
    if (!NextFactChunk(in, left, group) || !group.IsForm() || group.formType != FactIds::kGRUP) return false;
    Chunk form(out, MakeFourCC("FORM"), FactIds::kGRUP);
    std::uint32_t inner = group.size;
    FactChunk c;
    bool coloured = false;
    while (NextFactChunk(in, inner, c)) {
      std::vector<std::uint8_t> body = ReadChunkBody(in, c.size);
      if (c.id == FactIds::kCVRT || c.id == MakeFourCC("RVRT") || c.id == MakeFourCC("rVRT")) continue;
      if (c.IsForm() && c.formType == FactIds::kGHDR) MarkPackedColours(body);
      {
        Chunk copy(out, c.id, c.formType);
        if (!body.empty()) out.Write(body.data(), std::uint32_t(body.size()));
      }
      const std::int64_t vertices = c.IsForm() ? -1 : RenderedVertices(c.id, c.size);
      if (vertices >= 0 && !coloured) WriteColours(out, solution, std::size_t(vertices));
      coloured = coloured || vertices >= 0;
    }
  } catch (const std::exception&) {
    return false;
  }
  file.Write(out.Data(), out.Size());
  return true;
}

// The copy's place: a name of its own in the temporary folder whatever the
// result name holds (slashes, "..", more bytes than a name takes, which
// would otherwise cut the suffix and name the solution itself), with the
// process id, as two programs of one user may render at once.
Atlas::FS_Locator RenderCopyPlace(const FWString& resultName) {
  std::string leaf(resultName.Data(), resultName.Length());
  std::replace(leaf.begin(), leaf.end(), '/', '_');
  const std::string suffix = " " + std::to_string(::getpid()) + ".render";
  constexpr std::uint32_t kLongestName = 255;
  leaf.resize(FWWholeCharsWithin(leaf.c_str(), std::uint32_t(leaf.size()), kLongestName - std::uint32_t(suffix.size())));
  Atlas::FS_Locator place;
  Atlas::FS_ResolveFolder(Atlas::kFolderTemp, place);
  place.Append((leaf + suffix).c_str());
  place.SetKind(MakeFourCC("FACT"));
  return place;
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
      if (!RadiosityElementSolved(r, solution->element)) continue;
      const std::uint32_t at = s.GetPosition();
      if (!solution->ownGeometry) {
        if (!WriteOwnGroup(s, *solution)) continue;
      } else {
        if (solution->vertices.empty()) continue;
        WriteGroup(s, *solution, ObjectIdOf(r, solution->element));
      }
      placed.emplace_back(solution.get(), at);
    }
  }
  if (placed.empty()) return false;
  const Atlas::FS_Locator place = RenderCopyPlace(r->resultName);
  try {
    // Written beside and renamed into place: a symbolic link under the
    // copy's name is replaced, never followed to another file.
    Atlas::FS_SafeSave save(place, Atlas::kStrmWrite, 0, Atlas::FS_NewFilePlacement::kBeside,
                            Atlas::FS_LinkHandling::kReplaceLink);
    save.Stream().Write(s.Data(), s.Size());
    save.Commit();
  } catch (const std::exception& e) {
    reader.lastError = e.what();
    if (UserFeedbackServices* feedback = UserFeedback::Get()) {
      FWDynamicString text = RadiosityText(kRadiosityAlertList, kRadiosityRenderCopyFailed);
      text.SubstituteParam(FWDynamicString(e.what()), 0);
      feedback->ShowAlert(kAlertCaution, text);
    }
    return false;
  }
  for (auto& [solution, position] : placed) solution->renderPosition = position;
  reader.renderCopy = place;
  return true;
}

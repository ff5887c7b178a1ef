// Shader plug-ins reading the model they shade.
#include "renderer/Source/TWShaderModel.h"

#include <cstring>

#include "plugins/abi/plugin_records.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShaderLifecycle.h"

namespace {

constexpr std::uint32_t kStoresColours = 0x10000000;  // group flags
constexpr std::uint32_t kStoresNormals = 0x20000000;
constexpr std::uint32_t kStoresTexture = 0x40000000;
constexpr std::uint32_t kStoresFourth = 0x80000000u;

std::uint32_t Pages(std::uint32_t count) { return (count + kChunkRecords - 1) / kChunkRecords; }

unsigned char* Element(void* page, std::uint32_t slot, std::uint32_t stride) {
  return static_cast<unsigned char*>(page) + kChunkHeaderSize + std::size_t(slot) * stride;
}

// References of elements first .. first + n - 1 of a paged store whose
// table the frame set-up built.
std::int32_t References(const ShaderModelRefRecord* r, std::uint32_t count, void* const* table,
                        std::uint32_t tableLength, std::uint32_t stride) {
  if (r->first < 1 || r->count > count || r->first - 1 > count - r->count) return -3;
  if (r->count == 0) return 0;
  if (!table || tableLength < Pages(count)) return 1;
  if (!r->references) return -3;
  for (std::uint32_t i = 0; i < r->count; ++i) {
    const std::uint32_t b = r->first - 1 + i;
    void* element = Element(table[b / kChunkRecords], b % kChunkRecords, stride);
    std::memcpy(reinterpret_cast<unsigned char*>(r->references) + std::size_t(i) * sizeof(void*), &element,
                sizeof element);
  }
  return 0;
}

std::uint32_t GroupAttributesOf(const GroupRec* g) {
  std::uint32_t bits = 0;
  if (g->flags & kStoresNormals) bits |= kShaderModelNormals;
  if (g->flags & kStoresTexture) bits |= kShaderModelTexture;
  if (g->flags & kStoresColours) bits |= kShaderModelColours;
  if (g->flags & kStoresFourth) bits |= kShaderModelFourth;
  return bits;
}

void CopyWords(const unsigned char* from, std::uint32_t out[3]) { std::memcpy(out, from, 3 * sizeof(std::uint32_t)); }

// The position in the space the calling shader works in.  A displacing
// call (its record's flag is set for that call only) moves the coordinates
// as they are stored; any other call, and a request outside any call, gets
// camera space, which a ray-traced frame keeps beside the screen coordinates
// and a scanline frame has to take back from them.  The vertex is only read:
// other threads read it too.
void VertexPosition(const Coord* c, double out[3]) {
  const ShaderCallRecord* caller = ShaderGetGlobalShaderThread();
  if (caller && (caller->resultFlags & kShaderDisplaces)) {
    std::memcpy(out, c->position, 3 * sizeof(double));
  } else if (gRenderScene.RayTracingActive) {
    std::memcpy(out, c->eyePosition, 3 * sizeof(double));
  } else {
    std::memcpy(out, c->position, 3 * sizeof(double));
    PointUnperspective(&out[0], &out[1], &out[2]);
  }
}

std::int32_t GetVertex(ShaderModelVertexRecord* r) {
  const auto* g = static_cast<const GroupRec*>(r->group);
  if (!r->vertex || !g) return -3;
  const auto* v = static_cast<const unsigned char*>(r->vertex);
  VertexPosition(static_cast<const Coord*>(r->vertex), r->position);
  if (g->flags & kStoresNormals) CopyWords(v + g->normalOffset, r->normal);
  if (g->flags & kStoresTexture) CopyWords(v + g->textureOffset[0], r->texture);
  if (g->flags & kStoresColours) std::memcpy(&r->colour, v + g->colorOffset, sizeof r->colour);
  if (g->flags & kStoresFourth) CopyWords(v + g->blurOffset, r->fourth);
  return 0;
}

std::int32_t GetFacet(ShaderModelFacetRecord* r) {
  if (!r->facet) return -3;
  const auto* f = static_cast<const Facet*>(r->facet);
  const ARGB c = f->color;
  r->attributes = std::uint32_t(c.alpha) << 24 | std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue;
  r->corners = (f->flags & kFacetVertexMask) + 1;
  for (int i = 0; i < 4; ++i) r->vertex[i] = f->vertex[i];
  return 0;
}

// Only shaders read the model.
bool HasShader(const GroupRec* g) {
  for (const GroupAttachment* a = g->attachments; a; a = a->next)
    if (a->kind == kAttachShader) return true;
  return false;
}

// The plug-in's record may sit at any address: the request works on an
// aligned copy, written back only when it succeeds.
template <class Record, class Request>
std::int32_t OnCopy(void* record, Request request) {
  Record r;
  std::memcpy(&r, record, sizeof r);
  const std::int32_t result = request(&r);
  if (result == 0) std::memcpy(record, &r, sizeof r);
  return result;
}

std::int32_t GetGroup(ShaderModelGroupRecord* r) {
  const auto* g = static_cast<const GroupRec*>(r->group);
  if (!g) return -3;
  r->vertexCount = g->coordCount;
  r->facetCount = g->facetCount;
  r->attributes = GroupAttributesOf(g);
  return 0;
}

std::int32_t GetFacetReferences(ShaderModelRefRecord* r) {
  const auto* g = static_cast<const GroupRec*>(r->group);
  if (!g) return -3;
  return References(r, g->facetCount, reinterpret_cast<void* const*>(g->facetIndex), g->facetIndexLength,
                    g->facetSize);
}

std::int32_t GetVertexReferences(ShaderModelRefRecord* r) {
  const auto* g = static_cast<const GroupRec*>(r->group);
  if (!g) return -3;
  return References(r, g->coordCount, reinterpret_cast<void* const*>(g->coordIndex), g->coordIndexLength,
                    g->coordSize);
}

}  // namespace

bool BuildShaderModelTables() {
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) {
    if (!HasShader(g)) continue;
    if (!FacetIndexReady(g)) return false;
    if (g->coordCount > 0 && !GetCoordIndex(g, g->coordCount - 1)) return false;
  }
  return true;
}

std::int32_t TWModelShade(std::uint32_t selector, std::uint32_t size, void* record) {
  if (!record) return -3;
  std::uint32_t expected = 0;
  switch (selector) {
    case kShaderModel_GETG: expected = sizeof(ShaderModelGroupRecord); break;
    case kShaderModel_FREF:
    case kShaderModel_VREF: expected = sizeof(ShaderModelRefRecord); break;
    case kShaderModel_GETF: expected = sizeof(ShaderModelFacetRecord); break;
    case kShaderModel_GETV: expected = sizeof(ShaderModelVertexRecord); break;
    default: return -1;
  }
  if (size != expected) return -2;
  switch (selector) {
    case kShaderModel_GETG: return OnCopy<ShaderModelGroupRecord>(record, GetGroup);
    case kShaderModel_FREF: return OnCopy<ShaderModelRefRecord>(record, GetFacetReferences);
    case kShaderModel_VREF: return OnCopy<ShaderModelRefRecord>(record, GetVertexReferences);
    case kShaderModel_GETF: return OnCopy<ShaderModelFacetRecord>(record, GetFacet);
    default: return OnCopy<ShaderModelVertexRecord>(record, GetVertex);
  }
}

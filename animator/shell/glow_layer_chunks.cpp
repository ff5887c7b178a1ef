/*
 * Writes the glow layers to the project file and reads them back in two stages. Reading fills in
 * each layer's own values at once but keeps its element references as stored numbers in a pending
 * list, keyed by the layer's id. The resolver then looks up each layer by that id, turns the
 * numbers into elements and empties the pending list. A discarded read empties the list without
 * resolving. Registration connects the writer, the reader, the resolver and the discard step to
 * the project's file handling.
 */
#include "animator/shell/glow_layer_chunks.h"

#include <memory>
#include <vector>

#include "animator/files/chunk_body.h"
#include "animator/files/element_chunks.h"
#include "animator/files/object_set_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection_set.h"
#include "animator/shell/glow_layers.h"
#include "base/files/chunk_io.h"
#include "base/fw_string.h"

using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::uint32_t kSourceVersion = 1;
constexpr std::uint32_t kNameField = 256;
// A layer read from a file keeps these two defaults if its radius or intensity chunk is absent.
constexpr double kDefaultRadius = 2.0;
constexpr double kDefaultIntensity = 1.0;

// What a read layer names by number until the references are resolved.
struct StoredLayerRefs {
  StoredElementRef source;
  std::vector<std::pair<StoredElementRef, std::uint32_t>> members;
  PairVector sets;  // an older file's member sets, stored positions
};

// By the layer's id: layers read in this read and not yet resolved.
std::vector<std::pair<std::int32_t, StoredLayerRefs>>& Pending() {
  // Lives across calls because reading and resolving are separate steps; both the resolver and the
  // discard step clear it, so that no entry reaches the next read.
  static std::vector<std::pair<std::int32_t, StoredLayerRefs>> pending;
  return pending;
}

// Fills the layer from its chunks in whatever order they come; unknown chunks and forms are passed
// over. Element references go to refs and leave the layer's pointers untouched.
void ReadLayerInto(Strm_Stream& s, std::uint32_t size, GlowLayer& layer, StoredLayerRefs& refs) {
  bool wideName = false;
  // Declared outside the walk, wideName carries over from one name chunk to the next.
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm(MakeFourCC("datl"))) {
      ReadObjectSet(b, refs.sets, c.size);
      return;
    }
    if (c.IsForm() || ReadNameFieldChunk(c, b, kNameField, layer.name, wideName)) return;
    switch (c.id) {
      case MakeFourCC("flag"): layer.flags = Atlas::Strm_Read32(b); return;
      case MakeFourCC("radi"): layer.radius = Atlas::Strm_ReadDouble(b); return;
      case MakeFourCC("inte"): layer.intensity = Atlas::Strm_ReadDouble(b); return;
      case MakeFourCC("chid"):
        (void)Atlas::Strm_Read32(b);
        // The leading version number has been read and dropped. The channel ids that follow are
        // plain numbers and can go into the layer now, while the element has to wait for the
        // resolver.
        refs.source = ReadElementRef(b);
        layer.folderChannel = std::int32_t(Atlas::Strm_Read32(b));
        layer.radiusChannel = std::int32_t(Atlas::Strm_Read32(b));
        layer.intensityChannel = std::int32_t(Atlas::Strm_Read32(b));
        return;
      case MakeFourCC("gmem"): {
        const StoredElementRef member = ReadElementRef(b);
        // One chunk stands for one member, so repeated chunks build up the list in file order.
        refs.members.push_back({member, Atlas::Strm_Read32(b)});
        return;
      }
      default: return;
    }
  });
}

// Skips references that gave no element and elements already present. The first entry wins: an
// element met with flags 1 and then with flags 0 keeps 1.
void AddMember(GlowLayer& layer, Element* element, std::uint32_t flags) {
  if (!element) return;
  for (const GlowMember& m : layer.members)
    if (m.element == element) return;
  layer.members.push_back({flags, element});
}

}  // namespace

void WriteGlowLayer(Strm_Stream& s, const GlowLayer& layer) {
  FormScope form(s, MakeFourCC("glay"));
  // Masks out the other bits, among them the mark used while reordering, so they don't reach the
  // file.
  WriteChunkU32(s, MakeFourCC("flag"), layer.flags & kGlowLayerEnabled);
  WriteNameFieldChunks(s, layer.name, kNameField);
  WriteChunkDouble(s, MakeFourCC("radi"), layer.radius);
  WriteChunkDouble(s, MakeFourCC("inte"), layer.intensity);
  // A layer keeps its elements past their deletion: only those still in the
  // scene are written.
  if (Element_IfInScene(layer.element)) {
    // The 24 bytes are 4 for the version, 8 for the element reference and 12 for three channel
    // ids. The size is written before the body, so a field added here must change it too.
    ChunkWriteHeader(s, MakeFourCC("chid"), 24);
    Atlas::Strm_Write32(s, kSourceVersion);
    WriteElementRef(s, layer.element);
    Atlas::Strm_Write32(s, std::uint32_t(layer.folderChannel));
    Atlas::Strm_Write32(s, std::uint32_t(layer.radiusChannel));
    Atlas::Strm_Write32(s, std::uint32_t(layer.intensityChannel));
  }
  for (const GlowMember& m : layer.members) {
    if (!Element_IfInScene(m.element)) continue;
    // 12 bytes: the 8-byte reference and 4 bytes of flags.
    ChunkWriteHeader(s, MakeFourCC("gmem"), 12);
    WriteElementRef(s, m.element);
    Atlas::Strm_Write32(s, m.flags);
  }
  form.Complete();
}

void WriteGlowLayerList(Strm_Stream& s) {
  // An empty list leaves no form in the file at all.
  if (!GlowLayers_Head()) return;
  FormScope form(s, MakeFourCC("glll"));
  for (auto* layer = GlowLayers_Head(); layer; layer = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(layer))) {
    PollUserCancel();
    WriteGlowLayer(s, *layer);
  }
  form.Complete();
}

void ReadGlowLayer(Strm_Stream& s, std::uint32_t size, GlowLayer& layer) {
  // The caller owns the layer. Its references are resolved only if it is in the project's list,
  // under the same id, when the resolver runs.
  StoredLayerRefs refs;
  ReadLayerInto(s, size, layer, refs);
  Pending().push_back({layer.id, std::move(refs)});
}

void ReadGlowLayerList(Strm_Stream& s, std::uint32_t size) {
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (!c.IsForm(MakeFourCC("glay"))) return;
    // Whole or not at all: a layer joins the list once it is read.
    std::unique_ptr<GlowLayer> layer(GlowLayer_New(nullptr, kDefaultRadius, kDefaultIntensity));
    // The id must be set before the pending entry is made, since it is the only link between the
    // stored references and the layer.
    Atlas::ObjectNodeNewID(layer.get());
    StoredLayerRefs refs;
    ReadLayerInto(b, c.size, *layer, refs);
    Pending().push_back({layer->id, std::move(refs)});
    // Ownership passes to the list here; a throw earlier in the read frees the layer instead.
    GlowLayers_Append(layer.release());
  });
}

void GlowLayersResolve() {
  for (auto& [id, refs] : Pending()) {
    GlowLayer* layer = GlowLayer_FindById(GlowLayers_Head(), id);
    // A layer that has left the list since the read is skipped and its references are dropped.
    if (!layer) continue;
    layer->element = ResolveElementRef(refs.source);
    // Direct members come before those from sets, so on a duplicate the flags of the direct entry
    // stay.
    for (const auto& [member, flags] : refs.members) AddMember(*layer, ResolveElementRef(member), flags);
    for (const PairVectorEntry& entry : refs.sets) {
      const SelectionSet* set = SelectionSet_AtIndex(StoredNumberOf(entry.object));
      // Positions in a set count from 1. A set that isn't found ends the loop at once, and each
      // element of a found set takes the flags of the set's entry.
      for (std::int32_t n = 1; set && n <= SelectionSet_Count(set); ++n)
        AddMember(*layer, SelectionSet_At(set, n), entry.flags);
    }
  }
  Pending().clear();
}

void GlowLayerChunks_Register() {
  ProjectForms_Register(
      MakeFourCC("glll"), [](Strm_Stream& s) { WriteGlowLayerList(s); },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext&) { ReadGlowLayerList(s, size); });
  // The resolver turns stored numbers into elements, so it is registered as a step of its own and
  // is not called by the list reader.
  ProjectResolvers_Register(kResolveGlowLayers, GlowLayersResolve);
  ProjectResolvers_RegisterDiscard([] { Pending().clear(); });
}

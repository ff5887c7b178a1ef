#pragma once
// The project's glow layers in the project file: top-level FORM 'glll' with
// one FORM 'glay' per layer, in list order: 'flag' (bit 0), 'name' (a
// 256-byte counted-string field, 'unom' for wide characters), 'radi',
// 'inte', 'chid' (the element carrying the layer's channels and their three
// ids) and one 'gmem' per member element (kind, 1-based index, flags).
// Older files name the members by selection sets (FORM 'datl'); their
// elements become the members.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct GlowLayer;

// Nothing for an empty list.
void WriteGlowLayerList(Atlas::Strm_Stream& s);
void WriteGlowLayer(Atlas::Strm_Stream& s, const GlowLayer& layer);
// Appends every layer read to the project's list; elements stay stored
// references until the read's references are resolved.
void ReadGlowLayerList(Atlas::Strm_Stream& s, std::uint32_t size);
void ReadGlowLayer(Atlas::Strm_Stream& s, std::uint32_t size, GlowLayer& layer);
// The stored references of every layer of the project's list.
void GlowLayersResolve();

// Registers 'glll' and the layers' step of the reference resolution.
void GlowLayerChunks_Register();

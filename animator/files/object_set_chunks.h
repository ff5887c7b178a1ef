#pragma once
// Two sub-FORMs several element kinds share: the object set (one 'iset' and
// 'iflg' per pair of a flag word and a selection set) and the shadow
// settings 'shdw' of lights and lighting stages.
#include <cstdint>

#include "animator/scene/selection_set.h"
#include "base/fourcc.h"

namespace Atlas {
class Strm_Stream;
}
struct Channel;
struct ShadowSettings;

// Nothing for an empty set.
void WriteObjectSet(Atlas::Strm_Stream& s, Atlas::FourCC formType, const PairVector& set);
// Appends every entry as stored, its selection set as the stored position
// (reference resolution turns it into the set).
void ReadObjectSet(Atlas::Strm_Stream& s, PairVector& set, std::uint32_t size);

// The 'type' chunk goes through ShadowSettingsInit, which resets the words
// that type carries.
void WriteShadowSettings(Atlas::Strm_Stream& s, const ShadowSettings& shadow, Atlas::FourCC formType);
// Older files keep the numeric parameters here; they go to the owner's
// channels.
void ReadShadowSettings(Atlas::Strm_Stream& s, ShadowSettings& shadow, Channel* channels, std::uint32_t size,
                        std::int16_t version);

#pragma once
// FORM 'time' of the project file: the project's time base (ProjectTime)
// with the frame-rate preset kept beside it.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}

void WriteTimeForm(Atlas::Strm_Stream& s);
// Reads the body into the project's time, then repairs what older files and
// damaged ones hold: a start after the end is swapped and the range reversed.
void ReadTimeForm(Atlas::Strm_Stream& s, std::uint32_t size, std::int16_t version);
// The five time chunks that files of version 111 and older keep in the
// render settings FORM; true when `id` was one of them (its body was read).
bool ReadOldTimeChunk(Atlas::Strm_Stream& s, std::uint32_t id, std::uint32_t size, std::int16_t version);

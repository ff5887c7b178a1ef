#pragma once
// Sound elements in the project file: list FORM 'sndl' with one FORM 'sndt'
// per sound (flags, name, playback settings, the sound file and the cues).
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct Element;

void WriteSoundList(Atlas::Strm_Stream& s);
void WriteSoundElement(Atlas::Strm_Stream& s, Element* sound);
void ReadSoundList(Atlas::Strm_Stream& s, std::uint32_t size, std::int16_t version);
// A 'cues' whose count its chunk cannot hold raises Atlas::Strm_FormatErrorX
// and leaves the cues as they were.
void ReadSoundElement(Atlas::Strm_Stream& s, std::uint32_t size, Element* sound, std::int16_t version);

// Registers 'sndl'.
void SoundChunks_Register();

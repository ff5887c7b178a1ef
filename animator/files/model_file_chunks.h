#pragma once
// The model files of the project file: list FORM 'fobl' with one FORM
// 'fobj' per model file (flags, name, its file as a locator FORM, its number
// and channels).  Elements made from a model file refer to it by number.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct Element;

// Every model file's number becomes its 1-based place in the list.
void NumberModelFiles();
void WriteModelFileList(Atlas::Strm_Stream& s);
void WriteModelFile(Atlas::Strm_Stream& s, Element* modelFile);
void ReadModelFileList(Atlas::Strm_Stream& s, std::uint32_t size, std::int16_t version);
void ReadModelFile(Atlas::Strm_Stream& s, Element* modelFile, std::uint32_t size, std::int16_t version);

// Registers 'fobl'.
void ModelFileChunks_Register();

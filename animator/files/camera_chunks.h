#pragma once
// The cameras of the project file: list FORM 'caml' ('prim' with the icon
// sizes, then one FORM 'cama' per camera) with the common chunks, the
// camera's own settings and its channel list.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct Element;

void WriteCameraList(Atlas::Strm_Stream& s);
void WriteCameraElement(Atlas::Strm_Stream& s, Element* camera);
void ReadCameraList(Atlas::Strm_Stream& s, std::uint32_t size, std::int16_t version);
void ReadCameraElement(Atlas::Strm_Stream& s, Element* camera, std::uint32_t size, std::int16_t version);

// Registers 'caml' with the project container.
void CameraChunks_Register();

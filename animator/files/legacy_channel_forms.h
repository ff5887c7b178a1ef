#pragma once
// Projects of very old versions stored each animated parameter of cameras
// and lights in a FORM of its own, named after the parameter, inside the
// element's 'geom', 'misc' and 'attr' FORMs.  They are read into the
// element's matching channel; they are never written.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct Channel;
struct Element;

// A value FORM body ('sngl', 'cord' or 'colr' by the channel's kind) into
// the channel.  Projects of version 2 or lower had every flagged scalar
// or three-component channel on a velocity curve; those of version 6 or
// lower may hold a velocity curve out of step with the keys, made again.
void ReadLegacyChannelForm(Atlas::Strm_Stream& s, std::uint32_t size, Channel* channel, bool velocityFix);

// The enclosing FORMs; every other chunk, and a parameter whose channel the
// element lacks, is skipped by its size.
void ReadCameraGeometryForm(Atlas::Strm_Stream& s, Element* camera, std::uint32_t size);
void ReadCameraMiscForm(Atlas::Strm_Stream& s, Element* camera, std::uint32_t size);
void ReadCameraAttributeForm(Atlas::Strm_Stream& s, Element* camera, std::uint32_t size);
void ReadLightGeometryForm(Atlas::Strm_Stream& s, Element* light, std::uint32_t size);
void ReadLightMiscForm(Atlas::Strm_Stream& s, Element* light, std::uint32_t size);
void ReadLightAttributeForm(Atlas::Strm_Stream& s, Element* light, std::uint32_t size);

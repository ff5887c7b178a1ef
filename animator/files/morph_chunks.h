#pragma once
// The morph deformations of groups and model files in the project file:
// FORM 'morf' with one FORM 'mgrp' per deformation (name, flag word,
// channel), one FORM 'mtag' per morph record inside it (its file, flag word,
// channel, weight) and one FORM 'mgeo' per target (the vertex, normal and
// surface parts, each with its position, size, type and, when kept in the
// project, its vertex list; the owner group by its 1-based place among
// groups).
#include <cstdint>

namespace Atlas {
class ObjectNode;
class Strm_Stream;
}  // namespace Atlas
struct Element;

// Bit 30 of a morph record's flag word: its target data must be read again
// from its file.
constexpr std::int32_t kMorphReloadBit = 1 << 30;

// Nothing for an empty list.  Target data is written only with
// `withTargetData` (the project keeps display meshes).
void WriteMorphList(Atlas::Strm_Stream& s, Atlas::ObjectNode* firstDeformation, bool withTargetData);
// The element's deformations, without target data: the project file does
// not keep display meshes yet, so targets are read again from their files.
void WriteElementMorphList(Atlas::Strm_Stream& s, const Element* element);
// The deformations of a 'morf' body; owners stay stored places until the
// read's references are resolved.  A cut or damaged body frees what was
// read and passes the error on.
Atlas::ObjectNode* ReadMorphList(Atlas::Strm_Stream& s, std::uint32_t size);
// Every target's stored owner becomes the group at that place.
void MorphOwnersResolve();

// Routes the 'morf' sub-FORM of element FORMs to the reader (the list read
// replaces the element's deformations) and registers the owners' step of
// the reference resolution.
void MorphChunks_Register();

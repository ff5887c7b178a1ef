#pragma once
// The display meshes of the project file: FORM 'dpll' with one FORM 'dply'
// per mesh of the global list.  Meshes are stored by identity (version,
// model file number, own number, source record, revision) and rebuilt from
// their model files after loading; the geometry chunks of files that carry
// them are read with their counts and indices checked.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct GroupDisplayMesh;

// Every mesh's number becomes its 1-based place in the list.
void NumberDisplayMeshes();
void WriteDisplayMeshes(Atlas::Strm_Stream& s);
void WriteDisplayMesh(Atlas::Strm_Stream& s, GroupDisplayMesh* mesh);
void ReadDisplayMeshes(Atlas::Strm_Stream& s, std::uint32_t size);
// A damaged body discards the geometry, marks the mesh for rebuilding and
// passes the error on.
void ReadDisplayMesh(Atlas::Strm_Stream& s, GroupDisplayMesh* mesh, std::uint32_t size);

// Registers 'dpll' and the resolvers of mesh and group references.
void DisplayMeshChunks_Register();

#pragma once
// The model callback of shader plug-ins: a group's counts and attribute
// bits, references to runs of its facets and vertices, and one facet or
// vertex by reference.  The records are laid out in plugins/abi.
#include <cstdint>

// Answers one request; see ShaderModelProc for the results.
std::int32_t TWModelShade(std::uint32_t selector, std::uint32_t size, void* record);
// Builds the facet and vertex page tables of every group with a shader, so
// that the callback only reads during the parallel shading; false when one
// could not be built (reported).
bool BuildShaderModelTables();

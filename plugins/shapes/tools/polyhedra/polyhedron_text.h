#pragma once
// A polyhedron as the shapes plug-in reads it from its resource file: a
// 22-character name line, one cylinder line per edge, one sphere line per
// vertex and one triangle line per face triangle, lines ended by CR.
#include <string>

#include "plugins/shapes/tools/polyhedra/uniform_polyhedra.h"

namespace polyhedra {

std::string SceneText(const Polyhedron& p);

}  // namespace polyhedra

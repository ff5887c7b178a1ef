#pragma once
// Reorganising imported groups: one group per material and/or connected
// piece, and a hierarchy from names that share leading words.
#include <string>
#include <vector>

#include "animator/translators/mesh/poly_mesh.h"
#include "animator/translators/mesh_import_options.h"

class TW_Translator;
namespace GroupSpace {
class Group;
}

// Writes the mesh into new groups after groupIndex (or back into it when no
// split applies); groupIndex becomes the last inserted group's id.
void ImportExtractSurfaces(TW_Translator& translator, int& groupIndex, const MeshImportOptions& options,
                           PolyMesh& mesh);
bool ImportMaterialNames(TW_Translator& translator, const PolyMesh& mesh, std::vector<int>& materials,
                         std::vector<std::string>& names);
void ImportBuildNameHierarchy(TW_Translator& translator);
// The length of the leading words two names share; 0 when none.
int CommonWordPrefix(const std::string& a, const std::string& b);
bool NameExtendsPrefix(const GroupSpace::Group& prefixGroup, const GroupSpace::Group& group);

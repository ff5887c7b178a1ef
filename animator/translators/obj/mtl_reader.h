#pragma once
// Wavefront material libraries: the colours, transparency, refraction index
// and image textures of the materials an OBJ file's "usemtl" statements
// made.  Materials the file does not use are passed over.
#include <string>
#include <vector>

namespace BabelLib {

class Bab_ImportTarget;

// Reads the libraries named (relative to the OBJ file's folder, in order),
// or, when none of them opens, the one beside the OBJ file under its name
// with ".mtl".  0 when a library was read, negative otherwise; a missing or
// damaged library never fails the import.
int ReadMaterialLibrary(Bab_ImportTarget& target, const std::string& objPath,
                        const std::vector<std::string>& libraries);

}  // namespace BabelLib

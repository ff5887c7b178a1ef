#pragma once
// The importers the program starts with, in the order the importer search
// tries them, each extension known to the file-type registry under its
// module's format code.  RegisterImporters holds the registry started until
// ReleaseImporters.
namespace BabelLib {

class Bab_Importer;

void RegisterImporterWithFileType(Bab_Importer& importer);
void RegisterImporters();
void ReleaseImporters();

}  // namespace BabelLib

#pragma once
// The importers the program starts with, in the order the importer search
// tries them, each extension known to the file-type registry under its
// module's format code, and the exporters in the order of the export menu
// (after the object file's own item).  RegisterImporters holds the registry
// started until ReleaseImporters; RegisterExporters comes after it.
namespace BabelLib {

class Bab_Importer;

void RegisterImporterWithFileType(Bab_Importer& importer);
void RegisterImporters();
void RegisterExporters();
void ReleaseImporters();

}  // namespace BabelLib

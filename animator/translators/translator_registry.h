#pragma once
// One instance of every registered module, in registration order, which
// decides the importer search and the order of the export menu.  The
// registry exists between the first TranslatorRegistryStartup and the last
// TranslatorRegistryShutdown; entries are only appended.
#include <cstdint>
#include <vector>

#include "animator/translators/bab_modules.h"

namespace Atlas {
class Strm_Stream;
}

namespace BabelLib {

class TranslatorRegistry {
 public:
  // Each keeps a clone; the caller keeps its own instance.  Raises
  // std::logic_error while the registry is not started.
  static void RegisterImporter(const Bab_Importer& importer);
  static void RegisterExporter(const Bab_Exporter& exporter);
  // The importer for a file: first among those of the code, then among all,
  // the first whose probe accepts the stream; null when none does.  A probe
  // that raises (an empty or short file) answers no, and the stream goes
  // back to where it was.  The result stays the registry's.
  static Bab_Importer* FindImporter(std::uint32_t code, Atlas::Strm_Stream& stream);
};

// Copies of the lists of the registry's modules, which stay its own; empty
// while it is not started.
void TranslatorGetImporterList(std::vector<Bab_Importer*>& out);
void TranslatorGetExporterList(std::vector<Bab_Exporter*>& out);

// Counted start and stop: the library's pair (the program's run) and the
// registry's (held by start-up registration too).  Stopping more often than
// starting does nothing; a start that fails undoes its steps.
void TranslatorStartup();
void TranslatorShutdown();
void TranslatorRegistryStartup();
void TranslatorRegistryShutdown();

}  // namespace BabelLib

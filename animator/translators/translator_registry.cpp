/*
 * Keeps the single table of importer and exporter clones and picks the importer that reads a given
 * stream. Two counters control its life: the library's first start takes the base modules and then
 * starts the registry, which takes the base modules again and creates the table. Registration
 * needs that table to exist, while lookup and listing come back empty without it.
 */
#include "animator/translators/translator_registry.h"

#include <memory>
#include <stdexcept>

#include "base/files/atlas_modules.h"
#include "base/files/strm_stream.h"

namespace BabelLib {

namespace {

struct Registry {
  std::vector<std::unique_ptr<Bab_Importer>> importers;
  std::vector<std::unique_ptr<Bab_Exporter>> exporters;
};

std::unique_ptr<Registry> gRegistry;
std::int32_t gLibraryUsers = 0;
std::int32_t gRegistryUsers = 0;

Registry& Started() {
  if (!gRegistry) throw std::logic_error("the translator registry is not started");
  return *gRegistry;
}

// Only a raising probe is rewound here; after a normal answer the stream stands where Probe left
// it.
bool Accepts(Bab_Importer& importer, Atlas::Strm_Stream& stream) {
  const std::uint32_t position = stream.GetPosition();
  try {
    return importer.Probe(stream);
  } catch (...) {
    stream.SetPosition(position);
    return false;
  }
}

// The base modules the translators read and write files through.
void AcquireBaseModules() {
  AtlasAcquireModule();
  try {
    FS_ModuleAcquire();
  } catch (...) {
    AtlasReleaseModule();
    throw;
  }
}

void ReleaseBaseModules() {
  FS_ModuleRelease();
  AtlasReleaseModule();
}

// The counter is taken back when the first start fails.
template <class Start>
void AcquireCounted(std::int32_t& counter, Start start) {
  if (!InitCounterAcquire(counter)) return;
  try {
    start();
  } catch (...) {
    // Back to zero, so that the next attempt counts as a first start and runs the start steps
    // again.
    --counter;
    throw;
  }
}

// The test for a positive count comes first, so a surplus stop never takes the counter below zero.
bool ReleaseCounted(std::int32_t& counter) { return counter > 0 && InitCounterRelease(counter); }

}  // namespace

void TranslatorRegistry::RegisterImporter(const Bab_Importer& importer) {
  Registry& registry = Started();
  registry.importers.push_back(importer.Clone());
}

void TranslatorRegistry::RegisterExporter(const Bab_Exporter& exporter) {
  Registry& registry = Started();
  registry.exporters.push_back(exporter.Clone());
}

Bab_Importer* TranslatorRegistry::FindImporter(std::uint32_t code, Atlas::Strm_Stream& stream) {
  if (!gRegistry) return nullptr;
  for (const auto& importer : gRegistry->importers) {
    if (importer->GetFormatCode() == code && Accepts(*importer, stream)) return importer.get();
  }
  // Asks the importers of the code a second time too; this pass lets a file with an unknown or
  // misleading code be recognised by its content.
  for (const auto& importer : gRegistry->importers) {
    if (Accepts(*importer, stream)) return importer.get();
  }
  return nullptr;
}

void TranslatorGetImporterList(std::vector<Bab_Importer*>& out) {
  out.clear();
  if (!gRegistry) return;
  for (const auto& importer : gRegistry->importers) out.push_back(importer.get());
}

void TranslatorGetExporterList(std::vector<Bab_Exporter*>& out) {
  out.clear();
  if (!gRegistry) return;
  for (const auto& exporter : gRegistry->exporters) out.push_back(exporter.get());
}

void TranslatorRegistryStartup() {
  AcquireCounted(gRegistryUsers, [] {
    AcquireBaseModules();
    try {
      gRegistry = std::make_unique<Registry>();
    } catch (...) {
      ReleaseBaseModules();
      throw;
    }
  });
}

void TranslatorRegistryShutdown() {
  if (!ReleaseCounted(gRegistryUsers)) return;
  // The global is emptied before the modules are destroyed, so a lookup made meanwhile finds the
  // registry not started. The base modules go last, after the modules that use them.
  std::unique_ptr<Registry> registry = std::move(gRegistry);
  registry->importers.clear();
  registry->exporters.clear();
  registry.reset();
  ReleaseBaseModules();
}

void TranslatorStartup() {
  AcquireCounted(gLibraryUsers, [] {
    AcquireBaseModules();
    try {
      // This holds one registry start of its own. With RegisterImporters also called the count is
      // 2, so ReleaseImporters leaves 1 and the table lives on until TranslatorShutdown.
      TranslatorRegistryStartup();
    } catch (...) {
      ReleaseBaseModules();
      throw;
    }
  });
}

void TranslatorShutdown() {
  if (!ReleaseCounted(gLibraryUsers)) return;
  TranslatorRegistryShutdown();
  ReleaseBaseModules();
}

}  // namespace BabelLib

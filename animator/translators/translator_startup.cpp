/*
 * Fills the registry at program start. Each importer is built as a temporary, has its file types
 * recorded and is then cloned into the registry, while the exporters are cloned directly.
 * RegisterImporters has to run first because it starts the registry that both need, and
 * ReleaseImporters gives back that one start.
 */
#include "animator/translators/translator_startup.h"

#include <string>

#include "animator/translators/3ds/fm_3ds_importer.h"
#include "animator/translators/ai/fm_ai_importer.h"
#include "animator/translators/dxf/fm_dxf_importer.h"
#include "animator/translators/export/fm_dxf_exporter.h"
#include "animator/translators/export/fm_lightwave_exporter.h"
#include "animator/translators/export/fm_obj_exporter.h"
#include "animator/translators/fm_fact_importer.h"
#include "animator/translators/goz/fm_goz_importer.h"
#include "animator/translators/lightwave/fm_lightwave_importer.h"
#include "animator/translators/obj/fm_obj_importer.h"
#include "animator/translators/translator_registry.h"
#include "base/files/fs_file_types.h"
#include "base/fourcc.h"

namespace BabelLib {

void RegisterImporterWithFileType(Bab_Importer& importer) {
  const std::string extension = importer.GetExtensions();
  std::uint32_t creator = Atlas::FS_CreatorForType(importer.GetFormatCode());
  if (creator == 0) creator = Atlas::MakeFourCC("????");
  Atlas::FS_RegisterFileType(importer.GetFormatCode(), extension.c_str(), creator);
  importer.RegisterFileTypes();
  // The clone is taken last, so if recording the file types raises, the registry gains no entry.
  TranslatorRegistry::RegisterImporter(importer);
}

namespace {

// The temporary lives only for its own registration.
template <class Module, class... Arguments>
void Register(Arguments... arguments) {
  Module module(arguments...);
  RegisterImporterWithFileType(module);
}

}  // namespace

void RegisterImporters() {
  TranslatorRegistryStartup();
  // When several probes accept the same file, the earlier line wins, so reordering these changes
  // which module reads it.
  Register<Fm_FactImporter>();
  Register<Fm_3DSImporter>(true);
  Register<Fm_LightwaveImporter>();
  Register<Fm_DXFImporter>();
  Register<Fm_OBJImporter>();
  Register<Fm_AI_Importer>();
  Register<Fm_GoZ_Importer>();
}

void RegisterExporters() {
  TranslatorRegistry::RegisterExporter(Fm_LightwaveExporter());
  TranslatorRegistry::RegisterExporter(Fm_OBJExporter());
  TranslatorRegistry::RegisterExporter(Fm_DXFExporter());
}

void ReleaseImporters() { TranslatorRegistryShutdown(); }

}  // namespace BabelLib

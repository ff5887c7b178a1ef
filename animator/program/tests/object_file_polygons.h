/*
 * Imports an object file into a fresh translator and adds up the polygon starts of its groups, so
 * a test can check a written file by its count.
 */
#pragma once
// The polygons an object file holds, read back through the FACT importer.
#include "animator/translators/fm_fact_importer.h"
#include "animator/translators/import_options.h"
#include "animator/translators/tw_translator.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"

inline int ObjectFilePolygons(const Atlas::FS_Locator& objectFile) {
  TW_Translator t;
  Atlas::Strm_FileStream in(objectFile, Atlas::kStrmRead);
  ImportOptions options;
  BabelLib::Fm_FactImporter().Import(t, in, options);
  int polygons = 0;
  // FirstGroup and NextGroup walk the translator's own list; with no groups the sum stays 0.
  for (GroupSpace::Group* g = t.FirstGroup(); g; g = t.NextGroup()) polygons += int(g->polygonStarts->items.size());
  return polygons;
}

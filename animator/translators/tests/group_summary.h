#pragma once
// What an importer left in a translator, in one line for the tests:
// "name:points:polygons" per group in id order, apart by blanks.
#include <string>

#include "animator/translators/tw_translator.h"

inline std::string GroupSummary(TW_Translator& translator) {
  std::string out;
  for (GroupSpace::Group* g = translator.FirstGroup(); g; g = translator.NextGroup())
    out += (out.empty() ? "" : " ") + g->name + ":" + std::to_string(g->points->items.size()) + ":" +
           std::to_string(g->polygonStarts->items.size());
  return out;
}

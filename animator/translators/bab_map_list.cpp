/*
 * Links map records through the Atlas list helpers, which return the new head, and frees them as a
 * whole through the materials service.
 */
#include "animator/translators/bab_map_list.h"

#include "animator/files/map_record_rules.h"
#include "animator/scene/materials_services.h"
#include "animator/scene/map_record.h"

namespace BabelLib {

Bab_MapList& Bab_MapList::operator=(Bab_MapList&& other) noexcept {
  if (this != &other) {
    // Frees the records held so far, which overwriting the head would lose.
    Clear();
    head_ = other.head_;
    other.head_ = nullptr;
  }
  return *this;
}

void Bab_MapList::Append(MapRecord* map) { head_ = Atlas::ListAppend(head_, map); }

void Bab_MapList::InsertOrdered(MapRecord* map) { head_ = Atlas::ListInsertOrdered(head_, map, MapSortCompare); }

void Bab_MapList::Clear() {
  // An empty list, such as a moved-from one, never asks for the materials service.
  if (!head_) return;
  Materials::Require("materials").MapRecordListFree(head_);
  head_ = nullptr;
}

int Bab_MapList::Count() const {
  int n = 0;
  for (const Atlas::ObjectNode* node = head_; node; node = node->next) ++n;
  return n;
}

}  // namespace BabelLib

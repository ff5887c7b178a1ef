#pragma once
// The texture maps a group header decoded, as a list of the scene's map
// records that the list owns: freed through the materials when the list is
// cleared or goes, handed on by moving.
#include "animator/scene/map_record.h"
#include "base/object_list.h"

namespace BabelLib {

class Bab_MapList {
 public:
  Bab_MapList() = default;
  Bab_MapList(const Bab_MapList&) = delete;
  Bab_MapList& operator=(const Bab_MapList&) = delete;
  Bab_MapList(Bab_MapList&& other) noexcept : head_(other.head_) { other.head_ = nullptr; }
  Bab_MapList& operator=(Bab_MapList&& other) noexcept;
  ~Bab_MapList() { Clear(); }

  // At the end of the list.
  void Append(MapRecord* map);
  // Before the first map whose sort key is not below its own.
  void InsertOrdered(MapRecord* map);
  void Clear();
  const MapRecord* First() const { return static_cast<const MapRecord*>(head_); }
  int Count() const;

 private:
  Atlas::ObjectNode* head_ = nullptr;
};

}  // namespace BabelLib

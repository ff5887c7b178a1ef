#pragma once
// Finding elements by name, and the unique names exporters give elements.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/name_pattern.h"
#include "base/unique_name.h"

class FWString;
struct Element;

// Find options: bit 0 the whole name must equal the pattern (else it only
// has to occur in it); bit 1 case-sensitive; bit 2 a wildcard pattern
// (bits 0 and 1 then do not apply).
constexpr uint32_t kFindWholeName = 1u << 0;
constexpr uint32_t kFindCaseSensitive = 1u << 1;
constexpr uint32_t kFindWildcard = 1u << 2;

// The program's find state: pattern, wildcard character (item 1 of string
// list 25122), options (1) and the last element found (none).
struct FindState {
  std::string pattern;
  char wildcard = '*';
  uint32_t options = kFindWholeName;
  Element* lastFound = nullptr;
};
FindState& ElementFind_State();
void ElementFind_Init();

// The first element after start (from the head for null) whose name matches.
Element* Element_FindByName(Element* start, const FWString& pattern, uint32_t options, const NamePattern* matcher);
Element* Element_FindNamed(Element* start, const FWString& name);
// The find command: searches on from the last element found with the state's
// pattern and options and remembers the result.
Element* ElementFind_Next();
// An element that leaves the scene is no longer the last one found.
void ElementFind_Forget(Element* element);

// The names of one export: the first element with a name keeps it, each
// further one with the same first 32 characters gets "_1", "_2" ...
class ExportNameTable {
 public:
  Atlas::UniqueName names;
  std::unordered_map<const Element*, Atlas::UniqueName::Reference> entered;
};
void Element_ExportName(ExportNameTable& table, const Element* element, FWString& out);
bool Element_ExportNameKnown(const ExportNameTable& table, const Element* element, FWString& out);

// Upper-cases each byte with the C library's toupper.
void String_ToUpper(std::string& text);
// Whether `find` occurs in `text`: for equal lengths the locale comparison of
// the two, else byte by byte; an empty `find` is always found.
bool String_ContainsText(const std::string& find, const std::string& text);

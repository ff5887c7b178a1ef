/*
 * Searches the scene's element list by name and hands out unique export names. Interactive finds
 * run through one shared state: ElementFind_Next compiles its pattern if needed, walks the list
 * from the last hit, stores the new hit and selects it. Export names depend only on the table the
 * caller passes in, which remembers each element it has named.
 */
#include "animator/scene/element_find.h"

#include <cctype>

#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection_services.h"
#include "base/fw_string.h"
#include "base/platform_text.h"
#include "base/string_lists.h"

namespace {

constexpr int16_t kFindTextList = 25122;
constexpr int16_t kWildcardItem = 1;

std::string NameOf(const Element* e) {
  const FWDynamicString name = Element_NameString(e);
  return std::string(name.CString(), name.Length());
}

// A counted copy of a text for the pattern matcher (at most 255 bytes).
void Counted(const std::string& text, unsigned char (&out)[256]) {
  // The length must fit the single byte in front, so a 300-byte name is matched on its first 255
  // bytes only.
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  out[0] = static_cast<unsigned char>(n);
  std::copy(text.begin(), text.begin() + n, out + 1);
}

bool Matches(const std::string& name, const std::string& pattern, uint32_t options, const NamePattern* matcher) {
  if (options & kFindWildcard) {
    // A wildcard search without a compiled pattern matches nothing.
    if (!matcher) return false;
    unsigned char counted[256];
    Counted(name, counted);
    return MatchPattern(*matcher, counted);
  }
  std::string text = name;
  // Only the name is folded here; the pattern must arrive already in upper case, which
  // Element_FindByName sees to once before its loop.
  if (!(options & kFindCaseSensitive)) String_ToUpper(text);
  if (options & kFindWholeName)
    return FWCompareStrings(pattern.data(), uint32_t(pattern.size()), text.data(), uint32_t(text.size()));
  return String_ContainsText(pattern, text);
}

}  // namespace

void String_ToUpper(std::string& text) {
  // The cast keeps bytes above 127 from reaching toupper as negative values, for which its
  // behaviour is undefined.
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
}

bool String_ContainsText(const std::string& find, const std::string& text) {
  if (find.empty()) return true;
  if (find.size() == text.size())
    return FWCompareStrings(find.data(), uint32_t(find.size()), text.data(), uint32_t(text.size()));
  // "LEG" in "LEFT LEG" tries starts 0 to 5 and hits at 5; a find text longer than the name never
  // enters the loop.
  for (std::size_t start = 0; start + find.size() <= text.size(); ++start)
    if (text.compare(start, find.size(), find) == 0) return true;
  return false;
}

FindState& ElementFind_State() {
  static FindState state;
  return state;
}

void ElementFind_Init() {
  FindState& state = ElementFind_State();
  state = FindState{};
  FWStr<255> text;
  GetIndStringToFWString(text, kFindTextList, kWildcardItem);
  // An empty list item leaves the default '*' set by the reset above.
  if (text.Length() > 0) state.wildcard = text.CString()[0];
}

Element* Element_FindByName(Element* start, const FWString& patternText, uint32_t options, const NamePattern* matcher) {
  std::string pattern(patternText.CString(), patternText.Length());
  if (!(options & (kFindWildcard | kFindCaseSensitive))) String_ToUpper(pattern);
  // The start element itself is not tested, and the walk ends at the list's end without wrapping.
  for (Element* e = start ? Element_Next(start) : Element_ListHead(); e; e = Element_Next(e))
    if (Matches(NameOf(e), pattern, options, matcher)) return e;
  return nullptr;
}

Element* Element_FindNamed(Element* start, const FWString& name) {
  return Element_FindByName(start, name, kFindWholeName, nullptr);
}

Element* ElementFind_Next() {
  FindState& state = ElementFind_State();
  NamePattern matcher;
  if (state.options & kFindWildcard) {
    unsigned char counted[256];
    Counted(state.pattern, counted);
    CompilePattern(matcher, counted, state.wildcard, state.options & kFindCaseSensitive);
  }
  FWDynamicString pattern(state.pattern.c_str());
  Element* found = Element_FindByName(state.lastFound, pattern, state.options, &matcher);
  // A miss stores null, so the next call begins again at the head; the selection then stays as it
  // was.
  state.lastFound = found;
  if (found)
    if (SelectionServices* selection = Selection::Get()) {
      selection->Selection_Empty();
      selection->Selection_Add(found);
    }
  return found;
}

void ElementFind_Forget(Element* element) {
  FindState& state = ElementFind_State();
  // The next search steps on from this pointer, so it must be cleared before the element goes
  // away.
  if (element && state.lastFound == element) state.lastFound = nullptr;
}

void Element_ExportName(ExportNameTable& table, const Element* element, FWString& out) {
  // An element already entered keeps its first reference, even if it was renamed since; only a new
  // one adds its name to the table.
  auto found = table.entered.find(element);
  if (found == table.entered.end())
    found = table.entered.emplace(element, table.names.FindOrAdd(NameOf(element))).first;
  out = table.names.BuildName(found->second).c_str();
}

bool Element_ExportNameKnown(const ExportNameTable& table, const Element* element, FWString& out) {
  const auto found = table.entered.find(element);
  if (found == table.entered.end()) return false;
  out = table.names.BuildName(found->second).c_str();
  return true;
}

#pragma once
// The project file's relations across element kinds, written after every
// element list: FORM 'ulst' (the global order) and FORM 'olst' with one FORM
// 'oelm' per full element (parent, link method, option word, hierarchy
// state, link and joint records, cached matrix).  Older files carry a FORM
// 'hlst' of 'helm' records instead.  Elements are named by kind and 1-based
// index within the kind and resolved at once.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct Element;

// Alert items of string list 25102 (caution alerts; ^0 the kind, ^1 the
// index).
constexpr std::int16_t kAlertLegacyHierarchyElementMissing = 112;
constexpr std::int16_t kAlertHierarchyElementMissing = 113;

void WriteElementOrder(Atlas::Strm_Stream& s);
// Reorders the global list after the elements the body names; names of no
// existing element are passed over, and a body naming none changes nothing.
void ReadElementOrder(Atlas::Strm_Stream& s, std::uint32_t bodySize);

// One FORM 'oelm'; WriteHierarchyList writes FORM 'olst' with one per full
// element, polling the cancel key before each.
void WriteHierarchyRecord(Atlas::Strm_Stream& s, Element* element);
void WriteHierarchyList(Atlas::Strm_Stream& s);
// An 'oelm' body; answers the element it was applied to, or null (after a
// caution alert when the element named is missing, with nothing changed).
// `version` is the project file's.
Element* ReadHierarchyRecord(Atlas::Strm_Stream& s, std::uint32_t bodySize, std::int32_t version);
// The 'olst' body; an element left without a parent gets the default parent
// when one is given (a merge under an element).
void ReadHierarchyList(Atlas::Strm_Stream& s, std::uint32_t bodySize, Element* defaultParent,
                       std::int32_t version);
// The old 'hlst' body of 'helm' records, placed in the hierarchy by their
// child counts.
void ReadLegacyHierarchyList(Atlas::Strm_Stream& s, std::uint32_t bodySize, Element* defaultParent,
                             std::int32_t version);

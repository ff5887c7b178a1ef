#pragma once
// A group mesh's vertex colours as an undo record holds them: the encoding,
// then the entries, each four bytes in memory order; an empty record is a
// mesh without colours.
#include <cstdint>
#include <vector>

struct Element;
struct VertexColorList;

std::vector<std::uint8_t> GroupVertexColoursRecord(const VertexColorList* colours);
// False, nothing changed, for a group without a mesh or a record that does
// not read whole.
bool GroupRestoreVertexColours(Element* group, const std::vector<std::uint8_t>& bytes);

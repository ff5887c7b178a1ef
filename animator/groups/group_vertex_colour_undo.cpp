/*
 * Copies a vertex colour list byte for byte into a flat buffer and rebuilds a fresh list from such
 * a buffer, replacing the mesh's own.
 */
#include "animator/groups/group_vertex_colour_undo.h"

#include <cstring>
#include <memory>

#include "animator/display/mesh/display_mesh.h"
#include "animator/display/vertex/vertex_color_list.h"
#include "animator/scene/group_element.h"

std::vector<std::uint8_t> GroupVertexColoursRecord(const VertexColorList* colours) {
  std::vector<std::uint8_t> bytes;
  if (!colours) return bytes;
  bytes.resize(4 + 4 * colours->colours.size());
  std::memcpy(bytes.data(), &colours->encoding, 4);
  if (!colours->colours.empty()) std::memcpy(bytes.data() + 4, colours->colours.data(), 4 * colours->colours.size());
  return bytes;
}

bool GroupRestoreVertexColours(Element* group, const std::vector<std::uint8_t>& bytes) {
  GroupElement* g = group ? Group_Record(group) : nullptr;
  // Checked before the mesh is touched. 12 bytes read as the encoding and two entries, 4 as a list
  // with no entries, and 6 are refused.
  if (!g || !g->mesh || (!bytes.empty() && (bytes.size() < 4 || bytes.size() % 4 != 0))) return false;
  if (bytes.empty()) {
    g->mesh->colours.reset();
    return true;
  }
  auto list = std::make_unique<VertexColorList>();
  std::memcpy(&list->encoding, bytes.data(), 4);
  list->colours.resize((bytes.size() - 4) / 4);
  if (!list->colours.empty()) std::memcpy(list->colours.data(), bytes.data() + 4, bytes.size() - 4);
  g->mesh->colours = std::move(list);
  return true;
}

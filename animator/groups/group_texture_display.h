#pragma once
// What a group's texture maps ask of their group in the texture dialog and
// the views: whether it shows its maps textured, and whether its display
// mesh brings a second texture-coordinate source of its own, and by which
// of its coordinate sets a map places itself.
#include <cstdint>

struct Element;

// The group's display mode is one of the textured ones (7 and up); false
// for null or any other element.
bool Group_ShowsTextures(const Element* group);
// The group's display mesh holds the second set of texture vertices (the
// model plug-ins' set beside the file's).
bool Group_HasSecondSource(const Element* group);
// The coordinate set (0 the file's, 1 the plug-ins') a map of that
// texture-coordinate flags word maps the group by: -1 for a map placed by
// the world (flag bit 1); else set 1 when the group's 'dtxl' byte is clear
// or flag bit 9 is set, otherwise 0; -1 when the mesh has no such set.
std::int32_t Group_MapUVIndex(const Element* group, std::uint32_t uvFlags);

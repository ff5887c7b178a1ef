#pragma once
// What a group's texture maps ask of their group in the texture dialog and
// the views: whether it shows its maps textured, and whether its display
// mesh brings a second texture-coordinate source of its own.
struct Element;

// The group's display mode is one of the textured ones (7 and up); false
// for null or any other element.
bool Group_ShowsTextures(const Element* group);
// The group's display mesh holds the second set of texture vertices (the
// model plug-ins' set beside the file's).
bool Group_HasSecondSource(const Element* group);

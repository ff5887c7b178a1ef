#pragma once
// Conversions the group reader applies to a group of an older project after
// reading it, each under its version condition; `version` is the project
// version read from the file.
#include <cstdint>

struct Element;

// 2808 or lower: with a transform folder 1970 that holds nothing, the
// transform channels move, in their order, into it.
void Group_RegroupTransformChannels(Element* group, std::int16_t version);
// 2750 or lower: the second colour 2020 multiplied into the colour 2010,
// then dropped.
void Group_MergeColourChannels(Element* group, std::int16_t version);
// 2801 or lower: each region of the group's deformer list gets a folder
// named after it in the deformation folder, each of its deformers a folder
// of its kind's name inside the region's; their ids become these
// folders' (0 for one that cannot be made) and the channels each lists
// move, in order, into its folder.
void Group_FolderOldDeformerChannels(Element* group, std::int16_t version);
// 2801 to 2805 channel 2330, and 2801 to 2811 channel 2100, stored the other
// way round: their values become 1 - value.
void Group_ReverseOldChannels(Element* group, std::int16_t version);
// Texture maps of no type (up to 2802, and from object files always) lose
// bits 1 and 7 of their first flag word.  No such map is split into a typed
// one: which type a map of no type would become is not known here, so every
// map keeps its record and none is added.
void Group_ClearUntypedMapFlags(Element* group);
// All of the above in the reader's order.
void Group_ConvertOldChannels(Element* group, std::int16_t version);

// Projects older than version 252 stored no file type with their images:
// every image file of the groups' texture maps and of the cameras' image
// layers is of the system's own still-image type.
void Project_MarkOldImageFileTypes();

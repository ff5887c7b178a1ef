#pragma once
// Channels added to an element at run time (by plug-ins, by element kinds
// that declare channels late, by the transform-mode conversion), in a block:
// begin for an element, add labels (folders), values and folder ends in
// declaration order, end.  One block at a time.
#include <cstdint>

struct Element;

// Types of Channel_AddCustom, with the plug-in parameter code of each.
enum CustomChannelType : std::int32_t {
  CustomLabel = 1,           // 'LABL' a folder, opened
  CustomLabelEnd = 2,        // 'LEND' closes the open folder
  CustomReal = 3,            // 'REAL'
  CustomUnsignedReal = 4,    // 'UREL'
  CustomSignedInteger = 5,   // 'SINT'
  CustomUnsignedInteger = 6, // 'UINT'
  CustomBoolean = 7,         // 'BOOL'
  CustomRGB = 8,             // 'CRGB' colour without alpha
  CustomARGB = 9,            // 'ARGB' colour with alpha
  CustomCoordinates = 12,    // 'CORD' three coordinates
};

// Begins a block: every channel takes the group number, value channels the
// selection number, ids are the free steps of 10 from the base id; a root
// folder (root id not 0) is made on the first add when the element lacks it,
// after the run of the channel `rootAfter` (at the end for 0).
void CustomChannels_Begin(Element* element, std::int16_t group, std::int16_t selection, std::int32_t rootId,
                          std::int32_t rootAfter, std::int16_t rootName, std::int32_t baseId);
void CustomChannels_BeginAtEnd(Element* element, std::int16_t group, std::int16_t selection, std::int32_t rootId,
                               std::int16_t rootName, std::int32_t baseId);
// Caps the open block's ids below `end` until the next begin: with no free
// id below it an add creates nothing and answers 0, so that a block's
// channels never take the ids of the range above it.
void CustomChannels_LimitIds(std::int32_t end);
// Answers the new channel's id; 0 for a folder end and unknown types; types
// 10 and 11 answer the id a channel would get and change nothing.  Ending a
// folder with none open throws Atlas::StackException code 2.
std::int32_t Channel_AddCustom(std::int32_t type, const void* source, const char* name, std::int32_t interpolation,
                               bool nameIsEditable, bool speedWanted, const void* defaultValue,
                               std::int32_t insertAfterId, std::int32_t parentId);
std::int32_t CustomChannels_EndFolder();
void CustomChannels_End();

#pragma once

#include <cstdint>

namespace Atlas {
struct ColorARGB;
struct Matrix4;
}  // namespace Atlas
struct Element;
struct VertexList;

// Display and orientation helpers shared by effectors, groups, the element
// update and the undo replay. They work on the kind display data of full
// elements (KindDisplayData) and on their transform channels.

int16_t Element_GetSubtype(const Element* element);
// Converts between the joint (3) and bone (4) forms and stores the subtype.
void Element_ConvertSubtype(Element* element, int16_t subtype);
// The orientation used to draw the element.
void Element_GetOrientationMatrix(const Element* element, Atlas::Matrix4* out);
// The box region from the box corner and size.
void Group_UpdateBoundingBox(Element* element);
void Element_GetVertexListInfo(const Element* element, int32_t* value, VertexList** list);
bool Element_HasSetList(const Element* element);
void Element_GetDisplayColorIndex(const Element* element, int32_t* index, int32_t* color);
void Element_SetDisplayColorIndex(Element* element, const int32_t* index, const int32_t* color);
// Fills a colour (alpha, red, green, blue) with the next display hue and
// advances the hue by 60 degrees.
void Element_AssignNextHue(Atlas::ColorARGB& color);
bool Element_TestVisibleBit(const Element* element);

// The transform channels' current values by the element's transform modes
// (Element_GetPositionAndSecondPoint): every part by its own mode, and a part
// or axis without a channel as its default.
void Element_GetCurrentTransform(Element* element, double position[3], double rotation[3], double scale[3],
                                 double secondPoint[3]);
// Builds the local matrix (about the pivot, in the element's rotation order;
// angles in degrees) and stores it with the scale, when given, as the
// animated local matrix.
void Element_SetLocalMatrix(Element* element, const double position[3], const double rotation[3],
                            const double* scale, const double pivot[3]);
void Element_RefreshLocalMatrix(Element* element);

// Tests: the next display hue starts at 0 again.
void Element_ResetDisplayHue();

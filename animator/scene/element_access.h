#pragma once

#include <cstdint>

#include "animator/scene/element_name.h"

struct Channel;
struct DeformerContext;
struct Element;
struct GeometryBuffer;
struct HierarchyLink;
struct JointConstraint;
namespace Atlas {
struct Matrix4;
struct ObjectNode;
}  // namespace Atlas
struct SkinData;
struct TransformRecord;

// Accessors of the element record. Each takes any element or null and
// answers a neutral value (null, 0, false, an empty name, a freshly
// initialised record, the identity) where the element's storage class lacks
// the field; setters then change nothing.

// Name (classes 1-4).
void Element_GetName(const Element* element, FWString& out);
void Element_CopyName(const Element* element, uint8_t (&out)[kElementNameMax + 1]);
FWDynamicString Element_NameString(const Element* element);
void Element_SetName(Element* element, const FWString& name);
void Element_SetNameRaw(Element* element, const uint8_t* countedName);

// Flag word and label (classes 1-4).
uint32_t Element_GetFlags(const Element* element);
void Element_SetFlags(Element* element, uint32_t flags);
int32_t Element_GetLabel(const Element* element);
void Element_SetLabel(Element* element, int32_t label);

// Kind links (classes 1-4).
Element* Element_NextOfKindLink(const Element* element);
Element* Element_PrevOfKindLink(const Element* element);
void Element_SetKindLinks(Element* element, Element* previous, Element* next);

// Flag bits.
bool Element_IsVisible(const Element* element);
void Element_SetVisible(Element* element, bool on);
bool Element_IsLocked(const Element* element);  // class 3 always answers true
void Element_SetLocked(Element* element, bool on);
bool Element_FlagBit2(const Element* element);
void Element_SetFlagBit2(Element* element, bool on);
bool Element_FlagBit16(const Element* element);
void Element_SetFlagBit16(Element* element, bool on);
bool Element_FlagBit17(const Element* element);
void Element_SetFlagBit17(Element* element, bool on);
bool Element_FlagBit18(const Element* element);
void Element_SetFlagBit18(Element* element, bool on);
bool Element_FlagBit19(const Element* element);
void Element_SetFlagBit19(Element* element, bool on);
bool Element_FlagBit20(const Element* element);
void Element_SetFlagBit20(Element* element, bool on);
bool Element_FlagBit21(const Element* element);
void Element_SetFlagBit21(Element* element, bool on);
bool Element_FlagBit28(const Element* element);
void Element_SetFlagBit28(Element* element, bool on);
bool Element_FlagBit29(const Element* element);  // classes 1 and 2 answer true
void Element_SetFlagBit29(Element* element, bool on);

// Selection bit (bit 0 of the selection word).
bool Element_IsSelected(const Element* element);
void Element_SetSelected(Element* element, bool on);

// Owned lists (classes 3 and 4).
Channel* Element_GetChannels(const Element* element);
void Element_SetChannels(Element* element, Channel* channels);
// The current value of the element's channel of the id as one number; 0
// without such a channel.
double Element_CurrentChannelValue(const Element* element, std::int32_t id);
Atlas::ObjectNode* Element_GetTextureMaps(const Element* element);
void Element_SetTextureMaps(Element* element, Atlas::ObjectNode* maps);
Atlas::ObjectNode* Element_GetDeformations(const Element* element);
void Element_SetDeformations(Element* element, Atlas::ObjectNode* deformations);
bool Element_HasDeformations(const Element* element);
bool Element_HasDeformationsAny(const Element* element);

// Full elements.
SkinData* Element_GetSkin(const Element* element);
void Element_SetSkin(Element* element, SkinData* skin);
bool Element_HasSkin(const Element* element);
DeformerContext* Element_GetDeformerData(const Element* element);
void Element_SetDeformerData(Element* element, DeformerContext* data);
bool Element_HasDeformerData(const Element* element);
GeometryBuffer* Element_GetDeformedGeometry(const Element* element);
void Element_SetDeformedGeometry(Element* element, GeometryBuffer* buffer);
GeometryBuffer* Element_GetRenderGeometryA(const Element* element);
void Element_SetRenderGeometryA(Element* element, GeometryBuffer* buffer);
GeometryBuffer* Element_GetRenderGeometryB(const Element* element);
void Element_SetRenderGeometryB(Element* element, GeometryBuffer* buffer);
uint32_t Element_GetOptionBits(const Element* element);
void Element_SetOptionBlock(Element* element, uint32_t transformModes);
int32_t Element_GetRotationMode(const Element* element);
void Element_SetRotationMode(Element* element, int32_t order);
bool Element_HasDisplayOption(const Element* element, int option);
void Element_SetDisplayOption(Element* element, int option, bool on);
// Link value 1 is the model-file element the element follows.
void Element_GetDeformLinks(const Element* element, Element** modelFile, int32_t* value2, int32_t* value3,
                            int32_t* value4);
void Element_AssignLinkValues(Element* element, Element* const* modelFile, const int32_t* value2,
                              const int32_t* value3, const int32_t* value4);
Atlas::ObjectNode* Element_GetLinkedObject(const Element* element);
void Element_SetLinkedObject(Element* element, Atlas::ObjectNode* constraints);
bool Element_HasConstraints(const Element* element);

void Element_GetBaseFrame(const Element* element, HierarchyLink* out);
void Element_SetBaseFrame(Element* element, const HierarchyLink& link);
void Element_GetPivotRecord(const Element* element, JointConstraint* out);
void Element_SetPivotRecord(Element* element, const JointConstraint& joint);
void Element_CopyMatrixCache(const Element* element, TransformRecord* out);
void Element_SetMatrixCache(Element* element, const TransformRecord& record);

// Matrices of the transform record (counted from 0; 5 is the world matrix).
// Elements that are not full, or have skin, give the identity.
bool Element_GetCachedMatrix0(const Element* element, Atlas::Matrix4* out);  // true when not the identity
void Element_GetCachedMatrix1(const Element* element, Atlas::Matrix4* out);
void Element_GetCachedMatrix2(const Element* element, Atlas::Matrix4* out);
void Element_GetCachedMatrix4(const Element* element, Atlas::Matrix4* out);
void Element_GetWorldMatrix(const Element* element, Atlas::Matrix4* out);
void Element_GetCachedMatrix6(const Element* element, Atlas::Matrix4* out);
void Element_GetWorldPosition(const Element* element, Atlas::Matrix4* out);
// The rotation that carries a world-space displacement into the element's
// parent space (of the inverse of matrix 4, the parent's world matrix).
void Element_GetParentDeltaMatrix(const Element* element, Atlas::Matrix4* out);
// The link offset's translation, then the world matrix; the identity for
// elements that are not full or have skin.
void Element_GetPivotFrame(const Element* element, Atlas::Matrix4* out);

bool Element_InMarkedBranch(const Element* element);
bool Element_ShowsFoldedChildren(const Element* element);
Element* Element_FindDeformingAncestor(const Element* element);

// Hierarchy words of full elements (null or 0 for other elements).
Element* Element_GetParent(const Element* element);
uint32_t Element_GetHierarchyFlags(const Element* element);
void Element_SetHierarchyFlags(Element* element, uint32_t flags);
// The element's hierarchy word with the `taken` bits replaced by those of
// the new elements' preferred word (the bits as they are without a shell).
uint32_t Element_HierarchyFlagsWithPreferred(const Element* element, uint32_t taken);
Atlas::ObjectNode* Element_GetAttachment(const Element* element, int32_t key);

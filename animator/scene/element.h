#pragma once

#include <cstdint>

#include "animator/scene/element_kind.h"
#include "animator/scene/element_name.h"
#include "animator/scene/element_records.h"
#include "animator/scene/kind_display_data.h"
#include "base/object_list.h"

class ElementPrimitive;  // the element's drawing and picking object, made and freed by its kind
// Records other subsystems own; the element only holds their list heads.
struct Channel;         // channels
struct DeformerContext;
struct GeometryBuffer;  // deformed and render geometry caches
struct SkinData;        // skin data

// Bits of the element flag word.
enum ElementFlagBit : int {
  kFlagVisible = 0,
  kFlagLocked = 1,
  kFlagAnimationLocked = 2,
  kFlagScratchMark = 16,
  kFlagDuplicated = 17,
  kFlagMarkedForRemoval = 18,
  kFlagPendingScale = 19,
  kFlagSavedActive = 20,
  kFlagLoadBoneChannels = 21,
  kFlagSolved = 28,
  kFlagActive = 29,
};

// Bits of the hierarchy flag word of full elements.
enum HierarchyFlagBit : int {
  kHierActiveWithParent = 6,
  kHierDeformFromAncestor = 7,
  kHierBone = 8,
  kHierMarkSelf = 14,
  kHierMarkBranch = 15,
  kHierChainJoint = 31,
};

// Attachment keys of full elements.
enum ElementAttachmentKey : int32_t {
  kAttachIKHandle = 1,
  kAttachLightOrMaterial = 3,
};

// The scene element record. Every kind's record starts with it; which of the
// fields below a record uses depends on its storage class, and every
// accessor tests the class before it touches a field.
//
// The node header gives: previous/next in the global list, the id, kind and
// class, the scratch word `data` (the dependency collector's per-element
// index) and the node's flag word `flags`, which is the element's selection
// word (bit 0 selected; bit 1 the branch mark of elements that are not
// full). Full elements use the node's hierarchy block: parent, first child,
// next sibling, the hierarchy flag word (the node's option word), the link
// mode (1 at creation), depth, child count, descendant count and the
// attachment table (an IK handle under key 1, a light or material under
// key 3). Records of every class carry the block; only class 4 uses it.
struct Element : Atlas::ObjectNodeFull {
  // A name: a length byte and up to 31 bytes (the project file's 'name'
  // chunk holds the same 32 bytes).
  uint8_t name[kElementNameMax + 1] = {};
  uint32_t flagWord = 1;  // ElementFlagBit
  int32_t label = 0;

  // Every class: neighbours in the list of the element's kind.
  Element* prevOfKind = nullptr;
  Element* nextOfKind = nullptr;

  // Classes 3 and 4: owned lists.
  Channel* channels = nullptr;
  Atlas::ObjectNode* textureMaps = nullptr;   // map records (object kind 12)
  Atlas::ObjectNode* deformations = nullptr;  // deformation records (object kind 18)

  // Class 4.
  HierarchyLink link;
  JointConstraint joint;
  TransformRecord transform;
  SkinData* skin = nullptr;                   // freed by the kind
  DeformerContext* deformerData = nullptr;       // owned
  GeometryBuffer* deformedGeometry = nullptr; // owned cache of the bone deformers
  GeometryBuffer* renderGeometryA = nullptr;  // render hand-off caches
  GeometryBuffer* renderGeometryB = nullptr;
  uint32_t transformModes = 0;  // position 0-3, rotation 4-7, second point 8-11, scale 12-15
  int32_t rotationOrder = 0;
  uint32_t displayOptions = 0;  // bit 0 option 1, bit 1 option 2
  Element* modelFile = nullptr; // link value 1: the model file whose deformations it follows
  int32_t linkValue2 = 0;       // project chunk 'flst'
  int32_t linkValue3 = 0;       // ordinal among the groups of the model file ('glst'/'alst')
  int32_t linkValue4 = 0;       // position of the group chunk in the object file
  Atlas::ObjectNode* constraints = nullptr;  // constraint nodes (object kind 23)

  // Start of the kind data: the members the display and orientation helpers
  // share across kinds.
  KindDisplayData kindData;
  ElementPrimitive* primitive = nullptr;
};

// Initialisers: prepare a freshly allocated record of the storage class.
void Element_InitFull(Element* element, int kind);
void Element_InitLight(Element* element, int kind);
void Element_InitSmall(Element* element, int kind);

// Frees the lists and blocks an element owns (classes 3 and 4).
void Element_FreeParts(Element* element);
// Copies the common part of source into target (same storage class).
void Element_CopyCommon(const Element* source, Element* target);
// Recomputes the transform-mode word from the element's channel ids.
void Element_DeriveTransformModes(Element* element);

bool Element_IsFull(const Element* element);
bool Element_HasChannelList(const Element* element);  // classes 3 and 4

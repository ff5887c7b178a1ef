#pragma once

#include <cstdint>

// Element kinds: the 16-bit kind field of an element's node header.
enum ElementKind : uint16_t {
  kKindCamera = 1,
  kKindModelFile = 3,
  kKindLight = 4,
  kKindGroup = 5,
  kKindEffector = 6,
  kKindSound = 8,
  kKindSmoke = 10,
  kKindWorld = 13,
  kKindMaterial = 16,
  kKindIKHandle = 21,
  kKindLightingStage = 22,
  kKindForce = 30,
};

// Storage classes: the 16-bit class field. Class 1 is used by no kind; its
// accessors behave as for class 2.
enum ElementStorageClass : uint16_t {
  kStorageMinimal = 1,
  kStorageSmall = 2,  // no channels (sound)
  kStorageLight = 3,  // channels, no transform (model file, world, material)
  kStorageFull = 4,   // transformable (every other kind)
};

// The storage class every record of the kind is made with; 0 for a code that
// is no element kind.
uint16_t ElementKind_StorageClass(int kind);

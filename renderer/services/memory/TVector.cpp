// The default storage of TVector: the memory budget.
#include "renderer/services/memory/TVector.h"

#include "renderer/Source/UMemory.h"

TVectorHooks& TVectorAllocator() {
  static TVectorHooks hooks{AllocateMemoryBlock, ReleaseMemoryBlock};
  return hooks;
}

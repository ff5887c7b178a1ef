// The bridge's memory budget: every block the plug-in or the conversion
// holds is counted against it, so a plug-in cannot take the process's
// whole address space and allocation failures are answered, not crashed on.
#include <cstdlib>
#include <cstring>

#include "renderer/bridge32/process/BridgeProcess.h"

namespace Bridge32 {
namespace {

std::size_t gBudget = std::size_t(512) << 20;
std::size_t gUsed = 0;

// Each block carries its size in front, 8 bytes so the data stays 8-aligned.
constexpr std::size_t kFront = 8;

std::size_t SizeOf(void* block) {
  std::size_t size;
  std::memcpy(&size, static_cast<unsigned char*>(block) - kFront, sizeof size);
  return size;
}

}  // namespace

void SetBridgeBudget(std::size_t bytes) { gBudget = bytes; }
std::size_t BudgetLeft() { return gBudget - gUsed; }

void* BudgetAllocate(std::size_t size) {
  if (size > BudgetLeft()) return nullptr;
  auto* p = static_cast<unsigned char*>(std::calloc(1, size + kFront));
  if (!p) return nullptr;
  std::memcpy(p, &size, sizeof size);
  gUsed += size;
  return p + kFront;
}

void* BudgetResize(void* block, std::size_t size) {
  if (!block) return BudgetAllocate(size);
  const std::size_t old = SizeOf(block);
  if (size > old && size - old > BudgetLeft()) return nullptr;
  auto* p = static_cast<unsigned char*>(std::realloc(static_cast<unsigned char*>(block) - kFront, size + kFront));
  if (!p) return nullptr;
  if (size > old) std::memset(p + kFront + old, 0, size - old);
  std::memcpy(p, &size, sizeof size);
  gUsed = gUsed - old + size;
  return p + kFront;
}

void BudgetFree(void* block) {
  if (!block) return;
  gUsed -= SizeOf(block);
  std::free(static_cast<unsigned char*>(block) - kFront);
}

}  // namespace Bridge32

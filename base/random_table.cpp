#include "base/random_table.h"

#include <memory>
#include <new>

namespace {

std::unique_ptr<float[]> gTable;

}  // namespace

int CreateRandomTable(bool allocate, std::uint32_t* state) {
  if (!allocate) return gTable ? 1 : 0;
  std::unique_ptr<float[]> table(new (std::nothrow) float[kRandomTableSize]);
  if (!table) return 0;
  std::uint32_t x = state ? *state : 1u;
  for (std::int32_t i = 0; i < kRandomTableSize; ++i) {
    x = x * 1103515245u + 12345u;
    table[i] = float(x * 2.328306436e-10);
  }
  if (state) *state = x;
  gTable = std::move(table);
  return 1;
}

void FreeRandomTable(bool free) {
  if (free) gTable.reset();
}

const float* RandomTable() { return gTable.get(); }

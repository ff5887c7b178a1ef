#pragma once
// A stack of pointer-sized values that is also indexed and edited in place
// (the scene's element stacks are built on it), and the sort of such values.
#include <cstdint>
#include <vector>

namespace Atlas {

class ValueStack {
 public:
  // Element pointers and plain numbers alike.
  using Value = std::intptr_t;

  bool IsEmpty() const { return values_.empty(); }
  // The index of the top value; -1 when empty.
  std::int32_t TopIndex() const { return std::int32_t(values_.size()) - 1; }
  // Throws StackException 1 when the stack cannot grow (it is left as it was).
  void Push(Value value);
  // Throws StackException 2 when empty.
  Value Pop();
  // The top value; 0 when empty.
  Value Top() const { return values_.empty() ? 0 : values_.back(); }
  void SetTop(Value value);
  // Throws StackException 4 outside 0 .. top.
  Value At(std::int32_t index) const;
  // Ignored outside 0 .. top.
  void Set(std::int32_t index, Value value);
  // The lowest index holding value; -1 when none.
  std::int32_t Find(Value value) const;
  void Reverse();
  // Empties the stack, keeping its storage.
  void Clear() { values_.clear(); }
  // Empties the stack and releases its storage.
  void ClearAndRelease();
  // Exchanges the blocks of m values at a and n values at b.  Nothing happens
  // when a start is negative, a block reaches past the top or the blocks
  // overlap.  Throws StackException 5 when the new order cannot be built.
  void ExchangeBlocks(std::int32_t a, std::int32_t m, std::int32_t b, std::int32_t n);

  // The values, bottom first, for sorting in place.
  Value* Data() { return values_.data(); }

 private:
  bool InRange(std::int32_t index) const { return index >= 0 && index <= TopIndex(); }
  std::vector<Value> values_;
};

// compare(a, b): 1 when a belongs after b in ascending order, -1 before, 0 equal.
using ValueCompare = std::int16_t (*)(ValueStack::Value a, ValueStack::Value b);

// Sorts count values ascending (order -1) or descending (order 1) by the
// comparison, or as signed integers without one; other orders do nothing.
// Returns true when the values were out of order and have been sorted.
bool SortValues(ValueStack::Value* values, std::int32_t count, std::int32_t order, ValueCompare compare);

}  // namespace Atlas

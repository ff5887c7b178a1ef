#include "base/value_stack.h"

#include <algorithm>
#include <new>

#include "base/container_exceptions.h"

namespace Atlas {

void ValueStack::Push(Value value) {
  try {
    values_.push_back(value);
  } catch (const std::bad_alloc&) {
    throw StackException(1);
  }
}

ValueStack::Value ValueStack::Pop() {
  if (values_.empty()) throw StackException(2);
  const Value value = values_.back();
  values_.pop_back();
  return value;
}

void ValueStack::SetTop(Value value) {
  if (!values_.empty()) values_.back() = value;
}

ValueStack::Value ValueStack::At(std::int32_t index) const {
  if (!InRange(index)) throw StackException(4);
  return values_[std::size_t(index)];
}

void ValueStack::Set(std::int32_t index, Value value) {
  if (InRange(index)) values_[std::size_t(index)] = value;
}

std::int32_t ValueStack::Find(Value value) const {
  const auto found = std::find(values_.begin(), values_.end(), value);
  return found == values_.end() ? -1 : std::int32_t(found - values_.begin());
}

void ValueStack::Reverse() { std::reverse(values_.begin(), values_.end()); }

void ValueStack::ClearAndRelease() { std::vector<Value>().swap(values_); }

void ValueStack::ExchangeBlocks(std::int32_t a, std::int32_t m, std::int32_t b, std::int32_t n) {
  if (a > b) {
    std::swap(a, b);
    std::swap(m, n);
  }
  const std::int64_t top = TopIndex();
  if (a < 0 || m < 0 || n < 0 || std::int64_t(a) + m - 1 > top || std::int64_t(b) + n - 1 > top) return;
  if (std::int64_t(a) + m > b) return;  // overlapping blocks have no exchange
  try {
    const auto start = values_.begin();
    std::vector<Value> exchanged;
    exchanged.reserve(values_.size());
    exchanged.insert(exchanged.end(), start, start + a);
    exchanged.insert(exchanged.end(), start + b, start + b + n);
    exchanged.insert(exchanged.end(), start + a + m, start + b);
    exchanged.insert(exchanged.end(), start + a, start + a + m);
    exchanged.insert(exchanged.end(), start + b + n, values_.end());
    values_.swap(exchanged);
  } catch (const std::bad_alloc&) {
    throw StackException(5);
  }
}

bool SortValues(ValueStack::Value* values, std::int32_t count, std::int32_t order, ValueCompare compare) {
  if ((order != -1 && order != 1) || !values || count < 2) return false;
  // A positive answer: a belongs after b in the requested order.
  auto after = [order, compare](ValueStack::Value a, ValueStack::Value b) {
    int c = compare ? compare(a, b) : (a > b) - (a < b);
    return order == -1 ? c > 0 : c < 0;
  };
  bool ordered = true;
  for (std::int32_t i = 0; i + 1 < count; ++i)
    if (after(values[i], values[i + 1])) {
      ordered = false;
      break;
    }
  if (ordered) return false;
  // A merge sort stays within the array even for a comparison that is not
  // a consistent order.
  std::stable_sort(values, values + count, [&after](ValueStack::Value a, ValueStack::Value b) { return after(b, a); });
  return true;
}

}  // namespace Atlas

/*
 * Grows and releases the array's pointer storage; the objects pointed to are left alone.
 */
#include "plugins/cloth/collision/sequence.h"

#include <algorithm>

void (*g_sequenceBlockAllocHook)(int32_t capacity) = nullptr;

void PtrArray::Resize(int32_t n) {
    if (n <= capacity) {
        count = n;
        return;
    }
    // With a step of 10, both n = 20 and n = 21 give 30.
    const int32_t newCapacity = n - (n % step) + step;
    void **grown = new void *[newCapacity]();
    if (count > 0) std::copy(items, items + count, grown);
    delete[] items;
    items = grown;
    capacity = newCapacity;
    count = n;
}

void PtrArray::Clear() {
    delete[] items;
    items = nullptr;
    capacity = 0;
    count = 0;
}

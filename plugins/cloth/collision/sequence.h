#pragma once
// Block pools for the collision code's records, the growable pointer array
// of the detector, and the small vector helpers the trees and tests share.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <type_traits>

#include "plugins/cloth/collision/collision_mesh.h"

// Thrown when a pool block or its element array cannot be had; the
// simulation run turns every engine exception into its error status.
class SequenceAllocError : public std::exception {
public:
    const char *what() const noexcept override { return "[_SequenceBlock] Could not allocate memory"; }
};

// Called before every block a Sequence allocates, with the block's element
// count; null in the product.  Tests install one that throws std::bad_alloc
// to reach the pool's failure path.
extern void (*g_sequenceBlockAllocHook)(int32_t capacity);

template <typename T>
struct SequenceBlock {
    SequenceBlock *next = nullptr;
    SequenceBlock *previous = nullptr;
    int32_t used = 0;
    int32_t capacity = 0;
    T *elements = nullptr;
};

// Hands out elements of T from blocks of a fixed capacity.  An element never
// moves and is never freed on its own; Reset rewinds for reuse with the old
// contents in place, FreeAll releases every block.  The lock is not taken by
// the Sequence itself: callers that need exclusion hold it (through
// SequenceLockGuard) around NewElement and RemoveLast.
template <typename T>
class Sequence {
    // Blocks are deleted without element destructors.
    static_assert(std::is_trivially_destructible_v<T>);

public:
    explicit Sequence(int32_t blockCapacity = 100) : blockCapacity_(blockCapacity) {}
    ~Sequence() { FreeAll(); }
    Sequence(const Sequence &) = delete;
    Sequence &operator=(const Sequence &) = delete;

    T *NewElement() {
        Block *last = current_ ? current_->previous : nullptr;
        while (current_) {
            if (current_->used < current_->capacity) {
                ++count;
                return &current_->elements[current_->used++];
            }
            last = current_;
            current_ = current_->next;
        }
        Block *block = MakeBlock();
        if (last) {
            last->next = block;
            block->previous = last;
        } else {
            first_ = block;
        }
        current_ = block;
        ++count;
        ++block->used;
        return &block->elements[0];
    }

    void Reset() {
        for (Block *b = first_; b; b = b->next) b->used = 0;
        current_ = first_;
        iterBlock_ = first_;
        iterIndex_ = 0;
        count = 0;
    }

    void FreeAll() {
        for (Block *b = first_; b;) {
            Block *next = b->next;
            delete[] b->elements;
            delete b;
            b = next;
        }
        first_ = current_ = iterBlock_ = nullptr;
        iterIndex_ = 0;
        count = 0;
    }

    void StartIteration() {
        iterBlock_ = first_;
        iterIndex_ = 0;
    }

    T *Next() {
        while (iterBlock_) {
            if (iterIndex_ < iterBlock_->used) return &iterBlock_->elements[iterIndex_++];
            if (!iterBlock_->next) return nullptr;
            iterBlock_ = iterBlock_->next;
            iterIndex_ = 0;
        }
        return nullptr;
    }

    void RemoveLast() {
        if (!current_) return;
        if (current_->used == 0) {
            current_ = current_->previous;
            if (!current_) return;
        }
        --current_->used;
        --count;
    }

    void Lock() { lock_.lock(); }
    void Unlock() { lock_.unlock(); }

    int32_t BlockCapacity() const { return blockCapacity_; }

    // Number of elements handed out since construction, Reset or FreeAll.
    int32_t count = 0;

private:
    using Block = SequenceBlock<T>;

    Block *MakeBlock() {
        Block *block = nullptr;
        try {
            if (g_sequenceBlockAllocHook) g_sequenceBlockAllocHook(blockCapacity_);
            block = new Block;
            block->capacity = blockCapacity_;
            block->elements = new T[blockCapacity_]();
        } catch (const std::bad_alloc &) {
            delete block;
            throw SequenceAllocError();
        }
        return block;
    }

    Block *first_ = nullptr;
    Block *current_ = nullptr;
    Block *iterBlock_ = nullptr;
    int32_t iterIndex_ = 0;
    int32_t blockCapacity_;
    std::mutex lock_;
};

// Holds a Sequence's lock for one scope, so an exception thrown while it is
// held (an allocation failure inside NewElement) releases it.
template <typename T>
class SequenceLockGuard {
public:
    explicit SequenceLockGuard(Sequence<T> &s) : s_(s) { s_.Lock(); }
    ~SequenceLockGuard() { s_.Unlock(); }
    SequenceLockGuard(const SequenceLockGuard &) = delete;
    SequenceLockGuard &operator=(const SequenceLockGuard &) = delete;

private:
    Sequence<T> &s_;
};

// A growable array of native pointers that grows in whole steps.
class PtrArray {
public:
    explicit PtrArray(int32_t step) : step(step) {}
    ~PtrArray() { Clear(); }
    PtrArray(const PtrArray &) = delete;
    PtrArray &operator=(const PtrArray &) = delete;

    // Sets count to n; storage grows to the next multiple of the step
    // strictly above n and never shrinks.  New slots are null.
    void Resize(int32_t n);
    void Clear();

    void *&operator[](int32_t i) { return items[i]; }
    void *operator[](int32_t i) const { return items[i]; }

    int32_t count = 0;
    int32_t step;
    int32_t capacity = 0;
    void **items = nullptr;
};

inline float FloatAbs(float x) { return std::fabs(x); }

// The index of the component of largest magnitude; ties keep the lower
// index and a NaN never wins.
inline int32_t LargestAxis(const Vec3 &v) {
    int32_t i = 0;
    if (FloatAbs(v.y) > FloatAbs(v.x)) i = 1;
    if (FloatAbs(v.z) > FloatAbs(v.At(i))) i = 2;
    return i;
}

/*
 * Pins down the block storage of Sequence, the growth rule of PtrArray and a few vector helpers.
 * The Sequence tests keep the pointers NewElement hands out and compare them with what later calls
 * return, which shows when a block is reused and that elements stay where they are. Small block
 * sizes put the block boundaries within a few elements. One test swaps in a global allocation hook
 * and has to put it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "plugins/cloth/collision/sequence.h"

namespace {

struct Rec {
    int value;
};

TEST(Sequence, NewElementFillsBlocksAndKeepsPointersAcrossABlockBoundary) {
    Sequence<Rec> s(100);
    s.StartIteration();
    // Walking a sequence that has no block yet ends at once instead of failing.
    EXPECT_EQ(s.Next(), nullptr);
    std::vector<Rec *> handed;
    for (int i = 0; i < 101; ++i) {
        Rec *r = s.NewElement();
        r->value = i;
        handed.push_back(r);
    }
    EXPECT_EQ(s.count, 101);
    for (int i = 1; i < 100; ++i) {
        EXPECT_EQ(handed[i], handed[0] + i) << i;  // one block of 100
    }
    // The block of 100 is full, so element 100 opens a second block and does not follow its
    // predecessor in memory.
    EXPECT_NE(handed[100], handed[99] + 1);
    s.StartIteration();
    for (int i = 0; i < 101; ++i) {
        Rec *r = s.Next();
        ASSERT_EQ(r, handed[i]);
        EXPECT_EQ(r->value, i);
    }
    EXPECT_EQ(s.Next(), nullptr);
    // A finished walk stays finished: Next keeps returning null until StartIteration.
    EXPECT_EQ(s.Next(), nullptr);
}

TEST(Sequence, ResetHandsOutTheSameElementsWithOldContentsAndIterationPassesEmptyBlocks) {
    Sequence<Rec> s(4);
    std::vector<Rec *> handed;
    for (int i = 0; i < 10; ++i) {
        handed.push_back(s.NewElement());
        handed.back()->value = 100 + i;
    }
    s.Reset();
    EXPECT_EQ(s.count, 0);
    // Ten elements filled blocks of 4, 4 and 2. Six after the reset fill 4 and 2, and their old
    // values 100 to 105 show that Reset clears nothing.
    for (int i = 0; i < 6; ++i) {
        Rec *r = s.NewElement();
        EXPECT_EQ(r, handed[i]);
        EXPECT_EQ(r->value, 100 + i);
    }
    // The third block is empty now; the walk stops after six.
    s.StartIteration();
    int seen = 0;
    while (s.Next()) ++seen;
    EXPECT_EQ(seen, 6);
    // Reused blocks before a new one: elements 7..10 again, then a new block.
    for (int i = 6; i < 10; ++i) {
        EXPECT_EQ(s.NewElement(), handed[i]);
    }
    Rec *fresh = s.NewElement();
    for (Rec *h : handed) {
        EXPECT_NE(fresh, h);
    }
}

TEST(Sequence, RemoveLastAtABlockStartStepsBackOneBlock) {
    Sequence<Rec> s(3);
    std::vector<Rec *> handed;
    for (int i = 0; i < 4; ++i) handed.push_back(s.NewElement());
    s.RemoveLast();  // takes element 3 (block 2, used 1 -> 0)
    s.RemoveLast();  // block 2 is empty: back to block 1, takes element 2
    EXPECT_EQ(s.count, 2);
    // The two removed slots come back in order, first the last slot of block 1, then the first
    // slot of block 2, which was kept.
    EXPECT_EQ(s.NewElement(), handed[2]);
    EXPECT_EQ(s.NewElement(), handed[3]);

    Sequence<Rec> empty;
    // Removing from an empty sequence does nothing, so the count stops at 0 instead of reaching
    // -1. The same holds below, once the only element has been taken.
    empty.RemoveLast();
    EXPECT_EQ(empty.count, 0);
    empty.NewElement();
    empty.RemoveLast();
    empty.RemoveLast();
    EXPECT_EQ(empty.count, 0);
}

TEST(Sequence, FreeAllLeavesTheCursorNullAndTheSequenceReusable) {
    Sequence<Rec> s(5);
    for (int i = 0; i < 7; ++i) s.NewElement();
    s.FreeAll();
    EXPECT_EQ(s.count, 0);
    Rec *r = s.NewElement();
    r->value = 9;
    // FreeAll gives up the blocks but keeps the block size given at construction.
    EXPECT_EQ(s.BlockCapacity(), 5);
    // The cursor is still null until StartIteration.
    EXPECT_EQ(s.Next(), nullptr);
    s.StartIteration();
    EXPECT_EQ(s.Next(), r);
    EXPECT_EQ(s.Next(), nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.NewElement(), r + 1 + i);  // one new block of 5
    }
}

// This holds for the first use of a slot only; after Reset a slot still has its old contents.
TEST(Sequence, ElementsOfANewBlockAreValueInitialised) {
    Sequence<Rec> s(8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(s.NewElement()->value, 0);
    }
}

void FailingAlloc(int32_t) { throw std::bad_alloc(); }

TEST(Sequence, AFailedBlockBecomesTheSequenceErrorAndTheBlocksStayFreeable) {
    Sequence<Rec> s(2);
    s.NewElement();
    s.NewElement();
    // Both slots of the only block are taken, so the next NewElement must allocate and runs into
    // the hook.
    g_sequenceBlockAllocHook = FailingAlloc;
    try {
        s.NewElement();
        ADD_FAILURE() << "no exception";
    } catch (const SequenceAllocError &e) {
        EXPECT_STREQ(e.what(), "[_SequenceBlock] Could not allocate memory");
    }
    // The hook is global: left in place, it would also make the NewElement after FreeAll throw.
    g_sequenceBlockAllocHook = nullptr;
    s.FreeAll();
    EXPECT_NE(s.NewElement(), nullptr);
}

TEST(PtrArray, ResizeGrowsInWholeStepsAndKeepsPointers) {
    PtrArray a(100);
    struct Case {
        int32_t n;
        int32_t capacity;
        int32_t count;
    };
    // Only the addresses are used, as distinct pointer values; the ints are never read.
    int marker[150];
    // Applied in order to one array.
    // Applied in order to one array; pointers are written after Resize(100).
    const Case cases[] = {{1, 100, 1}, {100, 100, 100}, {101, 200, 101}, {7, 200, 7}, {200, 200, 200},
                          {201, 300, 201}};
    // Each row starts from the capacity the previous one left. Shrinking to 7 lowers the count but
    // keeps the 200 slots, so the next row needs no growth.
    for (const Case &c : cases) {
        a.Resize(c.n);
        EXPECT_EQ(a.capacity, c.capacity) << c.n;
        EXPECT_EQ(a.count, c.count) << c.n;
        if (c.n == 100) {
            for (int i = 0; i < 100; ++i) a[i] = &marker[i];
        }
        if (c.n == 101) {
            for (int i = 0; i < 100; ++i) {
                ASSERT_EQ(a[i], &marker[i]);
            }
        }
    }
    a.Clear();
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.items, nullptr);
    EXPECT_EQ(a.step, 100);
    a.Resize(100);
    // From an empty array, a request for exactly 100 ends at 200, although 100 fitted in the table
    // above, where the capacity was already 100.
    EXPECT_EQ(a.capacity, 200);
}

TEST(VectorUtilities, LargestAxisKeepsTheLowerIndexOnTiesAndNaNNeverWins) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vec3 v;
        int32_t axis;
    };
    // Magnitudes are compared, so {1, 2, -2} is a tie that stays with axis 1. Comparisons with NaN
    // are false: a NaN in y or z is passed over, while one in x leaves the answer at 0.
    const Case cases[] = {{{1, -1, 0}, 0},   {{0, 0, 0}, 0},   {{1, 2, -2}, 1}, {{1, 2, -3}, 2},
                          {{nan, 1, 0}, 0},  {{0, nan, 1}, 2}, {{5, 1, nan}, 0}, {{-4, 0, 4}, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(LargestAxis(c.v), c.axis) << c.v.x << " " << c.v.y << " " << c.v.z;
    }
    EXPECT_EQ(FloatAbs(-0.0f), 0.0f);
    // -0.0f equals 0.0f, so only the sign bit shows that the sign was removed.
    EXPECT_FALSE(std::signbit(FloatAbs(-0.0f)));
    Vec3 v{1, 2, 3};
    v.At(2) = 7;
    EXPECT_EQ(v.z, 7);
}

}  // namespace

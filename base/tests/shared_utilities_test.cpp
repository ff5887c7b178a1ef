/*
 * Checks small helpers from several modules: exception texts, counted strings, the scope that
 * switches resource files, modifier flags, and the geometry and orderings for mesh import. The
 * resource file test works on state shared by the whole program, namely the open files and the
 * current one, so its opens and closes must stay in sequence. The orderings return either a sign
 * or a less-than answer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "base/files/resource_file.h"
#include "base/mesh_import_helpers.h"
#include "base/pstring.h"
#include "base/tests/resource_test_files.h"
#include "base/translator_services.h"
#include "base/tw_exception.h"

namespace {

TEST(TWException, MessageCarriesTheCodeAndCopiesOwnTheirText) {
  auto original = std::make_unique<TW_Exception>(7, false);
  EXPECT_STREQ(original->GetMessage(), "an error (7) occurred");
  EXPECT_FALSE(original->IsReported());
  const TW_Exception copy(*original);
  // Destroying the original before reading the copy reveals a copy that merely points at the
  // original's text.
  original.reset();
  EXPECT_STREQ(copy.GetMessage(), "an error (7) occurred");
  EXPECT_EQ(copy.Code(), 7);
  // The lowest value has no positive counterpart in 32 bits, so number formatting that negates
  // first would fail here.
  const TW_Exception lowest(std::numeric_limits<std::int32_t>::min(), true);
  EXPECT_STREQ(lowest.GetMessage(), "an error (-2147483648) occurred");
  EXPECT_TRUE(lowest.IsReported());
  try {
    throw TW_Exception(-2, false);
  } catch (const FWException& e) {
    EXPECT_STREQ(e.GetMessage(), "an error (-2) occurred");
  }
}

TEST(SharedUtilities, CountedStringRecords) {
  // One element holds the length and 31 the characters, so the 40 given are cut to fit.
  PStr record[32] = {};
  FWStringToPString31(FWStr<63>(std::string(40, 'k').c_str()), record);
  EXPECT_EQ(record[0], 31);
  EXPECT_EQ(record[31], 'k');
  PStr full[256];
  FWStringToPString255(FWDynamicString(std::string(300, 'm').c_str()), full);
  EXPECT_EQ(full[0], 255);
}

TEST(SharedUtilities, ResourceFileScopeRestoresTheCurrentFile) {
  const int first = OpenResourceFileByName(resource_test::WriteScratchFile("scope.rsrc", resource_test::SampleFile()).string());
  ASSERT_NE(first, 0);
  {
    ResourceFileScope scope(Atlas::FS_Locator(resource_test::WriteScratchFile("scope2.rsrc", resource_test::SampleFile()).c_str()));
    EXPECT_EQ(scope.ReferenceNumber(), first + 1);
    EXPECT_EQ(CurrentResourceFile(), first + 1);
  }
  EXPECT_EQ(CurrentResourceFile(), first);
  EXPECT_EQ(OpenResourceFileByName(resource_test::WriteScratchFile("scope3.rsrc", resource_test::SampleFile()).string()),
            first + 1);  // the scope's slot was freed
  // This file was opened without a scope, so nothing restores the current file by itself: it is
  // closed and the first one selected by hand.
  CloseResourceFile(first + 1);
  UseResourceFile(first);
  {
    // A failed open gives reference number 0, and the scope's end must then neither close a file
    // nor change the current one.
    ResourceFileScope failed(Atlas::FS_Locator("/no/such/file.rsc"));
    EXPECT_EQ(failed.ReferenceNumber(), 0);
    EXPECT_NE(ResourceError(), 0);
  }
  EXPECT_EQ(CurrentResourceFile(), first);
  EXPECT_NE(GetResourceInCurrentFile(Atlas::MakeFourCC("ABCD"), -3), nullptr);  // nothing closed
  CloseResourceFile(first);
}

TEST(TranslatorServices, PointOrderAndModifiers) {
  // same repeats the values of a at another address, which shows that points compare by value.
  const float a[3] = {1, 2, 3}, b[3] = {1, 2, 4}, c[3] = {0, 9, 9}, same[3] = {1, 2, 3};
  EXPECT_EQ(MeshPointsCompare(a, a), 0);
  EXPECT_EQ(MeshPointsCompare(a, same), 0);
  EXPECT_EQ(MeshPointsCompare(a, b), -1);
  EXPECT_EQ(MeshPointsCompare(b, a), 1);
  // The first differing coordinate decides: 0 against 1 puts c first despite its 9s.
  EXPECT_EQ(MeshPointsCompare(c, a), -1);
  struct Case {
    std::uint16_t word;
    std::uint32_t flags;
  };
  // Each bit maps on its own, and 0x1000 sets two flags. 0x1B02 combines all four known bits, and
  // its 0x0002 is ignored just like 0x0402 as a whole.
  for (const Case& k : {Case{0x0200, 1}, Case{0x1000, 2 | 16}, Case{0x0100, 4}, Case{0x0800, 8},
                        Case{0x1B02, 1 | 2 | 16 | 4 | 8}, Case{0x0402, 0}}) {
    EXPECT_EQ(PlatformModifierFlags(k.word), k.flags) << std::hex << k.word;
  }
}

TEST(MeshImportHelpers, GeometryAndChains) {
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  const float p[3] = {-1, 2, -3};
  BoxExtendMin(lo, p);
  BoxExtendMax(hi, p);
  // Each axis grows separately: y = 2 leaves the minimum at 0 and raises only the maximum.
  EXPECT_EQ(std::vector<float>(lo, lo + 3), (std::vector<float>{-1, 0, -3}));
  EXPECT_EQ(std::vector<float>(hi, hi + 3), (std::vector<float>{0, 2, 0}));
  // The comparison with the tolerance is strict, so at 0 not even a point and itself count as
  // near.
  EXPECT_FALSE(Vector3NearlyEqual(p, p, 0.0f));
  const float q[3] = {-1.05f, 2, -3};
  EXPECT_TRUE(Vector3NearlyEqual(p, q, 0.1f));
  EXPECT_FALSE(Vector3NearlyEqual(p, q, 0.01f));

  std::vector<MeshPoint3> points{{1, 2, 3}, {-1, 0, 0.5f}};
  EXPECT_EQ(ScalePoints(points, 2.0f), 2u);
  EXPECT_EQ(points[1], (MeshPoint3{-2, 0, 1}));
  int x = 0;
  const std::vector<void*> list{&x};
  EXPECT_EQ(PointerAt(list, 0), &x);
  EXPECT_EQ(PointerAt(list, 1), nullptr);
  EXPECT_EQ(PointerAt(list, -1), nullptr);

  BlockChainPool pool;
  for (int i = 0; i < 3; ++i) {
    // The start of each block holds the pointer to the next one, so the chain needs no separate
    // list nodes.
    void* block = std::malloc(64);
    *static_cast<void**>(block) = pool.head;
    pool.head = block;
  }
  pool.current = pool.used = pool.count = 5;
  pool.blockSize = 64;
  FreeBlockChain(pool);  // the leak checker sees every block freed
  EXPECT_EQ(pool.head, nullptr);
  EXPECT_EQ(pool.current + pool.used + pool.count, 0u);
  EXPECT_EQ(pool.blockSize, 64u);
}

TEST(MeshImportHelpers, Orderings) {
  const float a[3] = {0, 0, 1}, b[3] = {0, 1, 0};
  EXPECT_TRUE(PointLess(a, b));
  EXPECT_FALSE(PointLess(b, a));
  int r1 = 0, r2 = 0;
  const void* s1 = &r1;
  const void* s2 = &r2;
  EXPECT_EQ(CompareByAddress(&s1, &s1), 0);
  EXPECT_EQ(CompareByAddress(&s1, &s2), &r1 < &r2 ? -1 : 1);
  const MeshCornerRecord c1{9, {1, 0, 0}}, c2{1, {1, 0, 5}};
  // The leading 9 and 1 play no part; the triples decide, with 0 before 5 in the last place.
  EXPECT_EQ(CompareCorners(&c1, &c2), -1);
  EXPECT_EQ(CompareCorners(&c2, &c1), 1);

  std::vector<MeshQuadRecord> quads{{{1, 0, 0, 0, 1}}, {{2, 0, 0, 0, 1}}, {{0, 5, 0, 0, 0}}, {{0, 0, 0, 0, -1}}};
  std::sort(quads.begin(), quads.end(), [](auto& x, auto& y) { return CompareQuads(x, y) < 0; });
  EXPECT_EQ(quads[0].values[1], 5);  // descending on the second value first
  EXPECT_EQ(quads[1].values[0], 1);  // ties broken ascending on the first
  EXPECT_EQ(quads[2].values[0], 2);
  // This quad starts with 0 yet sorts last, because its -1 in the fifth value is weighed before
  // the first value.
  EXPECT_EQ(quads[3].values[4], -1);

  const float* p1[2] = {a, b};
  const float* p2[2] = {a, a};
  // Both pairs begin with a, so the second point decides, and b sorts after a.
  EXPECT_EQ(ComparePairs(p1, p2), 1);
  EXPECT_EQ(ComparePairs(p2, p1), -1);
  EXPECT_EQ(ComparePairs(p1, p1), 0);

  // Read as signed, 0x80000000 would be negative and sort first.
  EXPECT_TRUE(UnsignedLess(1, 0x80000000u));
  EXPECT_TRUE(EdgeKeyLess({{1, 2, 3, 9, 0}}, {{1, 2, 4, 0, 0}}));
  EXPECT_TRUE(EdgeKeyLess({{1, 2, 3, 9, 0}}, {{1, 2, 3, 8, 0}}));  // descending on word 4
  EXPECT_TRUE(EdgeKeyLess({{1, 2, 3, 8, 2}}, {{1, 2, 3, 8, 1}}));
  // Equal keys must not be less than each other, or std::sort could not use this ordering.
  EXPECT_FALSE(EdgeKeyLess({{1, 2, 3, 8, 1}}, {{1, 2, 3, 8, 1}}));
  EXPECT_TRUE(FloatLess(-1.5f, 0.0f));
}

}  // namespace

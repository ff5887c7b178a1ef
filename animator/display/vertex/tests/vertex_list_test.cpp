/*
 * Checks the vertex list container in its three element forms, the matrix operations and bounds
 * built on it, and the colour list's decoding and index checks. Each test builds its own lists and
 * shares no state with the others. Values go in through one accessor and come back through
 * another, so the expected numbers also show where precision or w is lost along the way. Results
 * that went through a rotation are compared within a tolerance, and plain stores and conversions
 * mostly exactly.
 */
#include "animator/display/vertex/vertex_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "animator/display/vertex/vertex_color_list.h"
#include "base/math/matrix.h"

namespace {

// Default elements have w = 1, not 0, so a resized four-float list already holds usable points at
// the origin.
TEST(VertexListTest, DataIsNullWhenEmptyAndPointsAtDefaultsAfterResize) {
  CVertexListVec<Fxyzw> list;
  EXPECT_EQ(list.Data(), nullptr);
  list.Resize(3);
  const auto* items = static_cast<const Fxyzw*>(list.Data());
  ASSERT_NE(items, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i].x, 0.0f);
    EXPECT_EQ(items[i].w, 1.0f);
  }
  list.PopBack();
  list.PopBack();
  list.PopBack();
  list.PopBack();  // an empty list stays empty
  EXPECT_EQ(list.Count(), 0);
}

TEST(VertexListTest, BoundsOfEmptySingleAndTranslatedLists) {
  CVertexListVec<Fxyz> list;
  // The nines show that the call writes all six values: an empty list must give zeros, not leave
  // the box as it was.
  double box[6] = {9, 9, 9, 9, 9, 9};
  list.Bounds(box);
  for (double v : box) EXPECT_EQ(v, 0.0);

  // With a single point both corners coincide, so box[0] (min x) is 1 and box[5] (max z) is 3.
  const double p[3] = {1, 2, 3};
  list.PushBack(p);
  list.Bounds(box);
  EXPECT_EQ(box[0], 1.0);
  EXPECT_EQ(box[5], 3.0);

  const double q[3] = {-1, 5, 0};
  list.PushBack(q);
  Atlas::Matrix4 move;
  Atlas::MatrixTranslate(move, 10, 20, 30);
  list.Bounds(box, &move);
  // The points (1,2,3) and (-1,5,0) move to (11,22,33) and (9,25,30); the smaller of each
  // coordinate comes first, then the larger.
  const double want[6] = {9, 22, 30, 11, 25, 33};
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(box[k], want[k]) << k;
}

// With 100 reserved, 95 elements leave the storage alone, while 94 make it shrink to exactly 94.
// Capacity() is what tells the two apart.
TEST(VertexListTest, CompactFollowsTheNinetyFivePercentRule) {
  struct Case {
    int count;
    bool reallocates;
  } cases[] = {{95, false}, {94, true}, {100, false}};
  for (const Case& c : cases) {
    CVertexListVec<Cxyz> list;
    list.Reserve(100);
    list.Resize(c.count);
    list.Compact();
    EXPECT_EQ(list.Capacity(), c.reallocates ? std::size_t(c.count) : 100u) << c.count;
  }
  CVertexListVec<Cxyz> empty;
  empty.Compact();
  EXPECT_EQ(empty.Count(), 0);
}

// One input is read back from all three forms: only the 16-byte form stores a w, and only the
// 24-byte form keeps a double unrounded.
TEST(VertexListTest, ElementFormsConvertAsTheirPrecisionAllows) {
  CVertexListVec<Fxyzw> four(1);
  const float given[4] = {1, 2, 3, 0.5f};
  four.SetFloats(0, given);
  float out[4];
  four.GetFloat4(0, out);
  EXPECT_EQ(out[3], 0.5f);  // SetFloats keeps w
  const double p[3] = {4, 5, 6};
  four.PushBack(p);
  four.GetFloat4(1, out);
  EXPECT_EQ(out[3], 1.0f);  // PushBack gives w = 1

  // The given w of 0.5 has nowhere to go in these two forms, so reading four floats back supplies
  // 1.
  CVertexListVec<Fxyz> three(1);
  CVertexListVec<Cxyz> wide(1);
  three.SetFloats(0, given);
  wide.SetFloats(0, given);
  three.GetFloat4(0, out);
  EXPECT_EQ(out[3], 1.0f);
  wide.GetFloat4(0, out);
  EXPECT_EQ(out[3], 1.0f);

  // 0.1 has no exact binary form, so the float list returns the widened 0.1f, a different double
  // from the 0.1 that the wide list returns.
  const double fine[4] = {0.1, 0.2, 0.3, 1};
  three.Set(0, fine);
  wide.Set(0, fine);
  double back[4];
  three.Get(0, back);
  EXPECT_EQ(back[0], double(0.1f));
  wide.Get(0, back);
  EXPECT_EQ(back[0], 0.1);

  // The clone must carry the element form and the stored w, not just the coordinates, hence the
  // check for 0.5.
  auto clone = four.Clone();
  EXPECT_EQ(clone->ElementSize(), 16);
  EXPECT_EQ(clone->Count(), 2);
  clone->GetFloat4(0, out);
  EXPECT_EQ(out[3], 0.5f);
}

// The matrix turns by 90 degrees and then moves by 5 in x. TransformInto takes (1,0,0) to (5,1,0);
// RotateInto leaves out the move and gives (0,1,0).
TEST(VertexListTest, TransformsUseTheAffineOrLinearPart) {
  Atlas::Matrix4 m;
  Atlas::MatrixRotateZ(m, M_PI / 2);
  Atlas::MatrixTranslate(m, 5, 0, 0);
  CVertexListVec<Cxyz> list;
  const double p[3] = {1, 0, 0};
  list.PushBack(p);
  CVertexListVec<Cxyz> moved(1), turned(1);
  list.TransformInto(m, &moved);
  list.RotateInto(m, &turned);
  double v[4];
  moved.Get(0, v);
  EXPECT_NEAR(v[0], 5, 1e-12);
  EXPECT_NEAR(v[1], 1, 1e-12);
  turned.Get(0, v);
  EXPECT_NEAR(v[0], 0, 1e-12);
  EXPECT_NEAR(v[1], 1, 1e-12);
}

TEST(VertexListTest, RotateNormalizeKeepsUnitLengthAndLeavesZeroVectors) {
  Atlas::Matrix4 m;
  Atlas::MatrixRotateX(m, 0.7);
  Atlas::MatrixTranslate(m, 3, 4, 5);  // ignored
  CVertexListVec<Fxyz> list;
  // The zero vector also exposes a translation that leaks in: (3,4,5) would be added, normalised
  // and stored, and x would no longer be 0.
  const double unit[3] = {0, 0.6, 0.8}, zero[3] = {0, 0, 0};
  list.PushBack(unit);
  list.PushBack(zero);
  list.RotateNormalize(m);
  double v[4];
  list.Get(0, v);
  EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1.0, 1e-6);
  list.Get(1, v);
  EXPECT_EQ(v[0], 0.0);
  EXPECT_FALSE(std::isnan(v[1]));
}

// The scale applies before the move, so x is 1 * 2 + 1 = 3; the other order would give 4.
TEST(VertexListTest, TransformFloatPointByMatrix) {
  Atlas::Matrix4 m;
  Atlas::MatrixScale(m, 2, 2, 2);
  Atlas::MatrixTranslate(m, 1, 0, 0);
  float p[3] = {1, 1, 1};
  TransformFloatPointByMatrix(m, p);
  EXPECT_EQ(p[0], 3.0f);
  EXPECT_EQ(p[1], 2.0f);
}

// Indices come from polygon sets and edge tables, which a damaged file can
// fill with anything: every element access checks, in every form.
TEST(VertexListTest, ElementAccessOutsideTheListThrows) {
  for (std::int32_t size : {12, 16, 24}) {
    auto list = VertexList_New(size, 2);
    ASSERT_NE(list, nullptr);
    const double in[4] = {1, 2, 3, 1};
    const float fin[4] = {1, 2, 3, 1};
    double out[4];
    float fout[4];
    // The first index past the end, a negative one, and one so large that a byte offset computed
    // in 32 bits would wrap: 16 * 2^30 is 2^34.
    for (std::int32_t index : {2, -1, 1 << 30}) {
      SCOPED_TRACE(testing::Message() << "size " << size << " index " << index);
      EXPECT_THROW(list->Get(index, out), std::out_of_range);
      EXPECT_THROW(list->GetFloat4(index, fout), std::out_of_range);
      EXPECT_THROW(list->GetFloat3(index, fout), std::out_of_range);
      EXPECT_THROW(list->Set(index, in), std::out_of_range);
      EXPECT_THROW(list->SetFloats(index, fin), std::out_of_range);
    }
    EXPECT_EQ(list->Count(), 2);
    // A destination shorter than the source is refused, not overrun.
    auto shorter = VertexList_New(size, 1);
    // Element 0 still fits; the store of element 1 is what throws.
    EXPECT_THROW(list->TransformInto(Atlas::Matrix4{}, shorter.get()), std::out_of_range);
  }
}

TEST(VertexColorListTest, GetColorDecodesBothEncodingsAndChecksTheIndex) {
  VertexColorList list;
  // The bytes lie in memory as red, green, blue, alpha, while GetColor returns alpha first: 0x80
  // comes out in out[0] as about 0.502 and 0xFF in out[1] as 1.
  const std::uint8_t rgba[4] = {0xFF, 0x00, 0x00, 0x80};
  std::uint32_t word;
  std::memcpy(&word, rgba, 4);
  list.colours.push_back(word);
  float out[4] = {};
  list.GetColor(0, out);
  EXPECT_NEAR(out[0], 0.50196f, 1e-5);
  EXPECT_NEAR(out[1], 1.0f, 1e-6);
  EXPECT_EQ(out[2], 0.0f);
  EXPECT_THROW(list.GetColor(1, out), std::out_of_range);
  EXPECT_THROW(list.GetColor(-1, out), std::out_of_range);

  list.encoding = 2;
  list.GetColor(0, out);
  EXPECT_EQ(out[0], 1.0f);

  // An encoding that GetColor doesn't know must leave the caller's array alone, so the 42
  // survives.
  list.encoding = 7;
  out[0] = 42;
  list.GetColor(0, out);
  EXPECT_EQ(out[0], 42.0f);
}

}  // namespace

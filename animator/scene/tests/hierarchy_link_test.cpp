// Link and joint records: link matrices, joint tests, file forms and the
// project chunks 'hlnk' and 'hcns'.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animator/scene/hierarchy_link.h"
#include "animator/scene/link_chunks.h"
#include "animator/scene/link_file_records.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"
#include "base/math/matrix.h"

namespace {

using Atlas::MakeFourCC;
using Atlas::Matrix4;

// Uses EXPECT, so one call reports each differing entry with its row and column. A tolerance of 0
// demands equal values.
void ExpectMatrixNear(const Matrix4& a, const Matrix4& b, double tolerance, const char* what) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << what << " [" << r << "][" << c << "]";
}

TEST(LinkMatrixTest, NinetyDegreesUseTheSinglePrecisionFactor) {
  HierarchyLink link;
  HierarchyLinkInit(&link);
  link.lrot[2] = 90;
  Matrix4 l;
  HierarchyLinkMatrix(&link, &l);
  // 90 times the factor is 1.5707963146, which falls short of pi/2 by about 1.2168e-08, and near
  // pi/2 the cosine equals that shortfall. A full-precision factor would give about 6e-17 and miss
  // the 1e-11 tolerance.
  EXPECT_NEAR(l.m[0][0], 1.2168e-08, 1e-11) << "cos of 90 x 0.01745329238474369";
  EXPECT_NE(l.m[0][0], std::cos(M_PI / 2));
  EXPECT_NEAR(l.m[0][1], 1.0, 1e-12) << "+X turns towards +Y";
}

TEST(LinkMatrixTest, TheInverseUndoesTheLinkMatrixAndTheOthersFollowTheirDefinitions) {
  HierarchyLink link;
  HierarchyLinkInit(&link);
  link.loff[0] = 1, link.loff[1] = -2, link.loff[2] = 3;
  link.lrot[0] = 10, link.lrot[1] = 20, link.lrot[2] = 30;
  Matrix4 l, li, product, rotation;
  HierarchyLinkMatrix(&link, &l);
  HierarchyLinkMatrixInverse(&link, &li);
  Atlas::MatrixMultiply(l, li, product);
  // A default Matrix4 is the identity, so this checks that the two builders cancel out, offset
  // included.
  ExpectMatrixNear(product, Matrix4{}, 1e-12, "L x Li");
  // The link point maps to the origin.
  double x = 1, y = -2, z = 3;
  Atlas::TransformPointInPlace(x, y, z, l);
  EXPECT_NEAR(std::abs(x) + std::abs(y) + std::abs(z), 0.0, 1e-12);
  HierarchyLinkRotationMatrix(&link, &rotation);
  Matrix4 expected;
  Atlas::MatrixRotationPart(li, expected);
  ExpectMatrixNear(rotation, expected, 1e-15, "rotation part of the inverse");
  // Rotated by the negated angles, Z first: not the transpose for three angles.
  Matrix4 negated;
  // The output comes first here, unlike in the other link matrix calls. The translation row still
  // carries loff, hence the 1 at [3][0].
  HierarchyLinkInverseRotation(&negated, &link);
  EXPECT_NEAR(negated.m[3][0], 1.0, 1e-15);
  EXPECT_FALSE(Atlas::MatrixNearlyEqual(negated, li));
}

// In a mask type, bit 15 marks the value as a mask and bits 0 to 5 each lock one axis, translation
// x y z first and then rotation x y z. So 0x8038 has bits 3, 4 and 5 set: all rotation is locked
// and all translation is free. Move or rotate is allowed when at least one of its three axes is
// free, except for type 12, which allows neither although its axis tests all report free.
TEST(JointTypeTest, PresetsAndMasksAnswerTheTable) {
  struct Case {
    int32_t type;
    bool move, rotate;
    bool axes[6];  // translation x y z, rotation x y z free
  };
  const Case cases[] = {
      {0, true, true, {true, true, true, true, true, true}},
      {1, true, true, {true, false, true, true, true, true}},
      {2, true, true, {true, false, true, false, true, true}},
      {3, true, true, {true, false, true, false, true, false}},
      {4, false, true, {false, false, false, true, true, true}},
      {5, true, true, {false, false, true, false, false, true}},
      {6, false, true, {false, false, false, false, true, true}},
      {7, true, false, {false, false, true, false, false, false}},
      {8, false, true, {false, false, false, false, false, true}},
      {9, false, false, {false, false, false, false, false, false}},
      {0x8007, false, true, {false, false, false, true, true, true}},  // as preset 4
      {0x8038, true, false, {true, true, true, false, false, false}},
      {12, false, false, {true, true, true, true, true, true}},  // neither preset nor mask
  };
  // Must stay in the column order of Case::axes, since the loop below pairs the two by index.
  bool (*axisTests[6])(const JointConstraint*) = {JointAxisTest1, JointAxisTest2, JointAxisTest3,
                                                   JointAxisTest4, JointAxisTest5, JointAxisTest6};
  for (const Case& c : cases) {
    JointConstraint joint;
    JointConstraintInit(&joint, c.type);
    EXPECT_EQ(JointTypeAllowsMove(&joint), c.move) << c.type;
    EXPECT_EQ(JointTypeAllowsRotate(&joint), c.rotate) << c.type;
    for (int axis = 0; axis < 6; ++axis) EXPECT_EQ(axisTests[axis](&joint), c.axes[axis]) << c.type << " axis " << axis;
    // Bit 15 also switches the limits on. Preset 4 and mask 0x8007 therefore free the same axes
    // but differ here.
    EXPECT_EQ(JointLimitsEnabled(&joint), (c.type & 0x8000) != 0);
  }
  EXPECT_EQ(JointTypeToLockMask(4), 0x8007);
  // An unknown type turns into a mask with no axis locked, in line with its row in the table.
  EXPECT_EQ(JointTypeToLockMask(12), 0x8000);
}

TEST(JointTypeTest, AMoveOnALockedJointIsAllowedExactlyWhenTheParentsPositionIsNotTaken) {
  JointConstraint joint;
  // Preset 9 locks all six axes, so whatever is allowed below comes from the flags argument alone.
  JointConstraintInit(&joint, 9);
  // Bit 2 of the flags releases the move codes and bit 1 the rotation codes. Each loop also passes
  // the other kind's bit, to show that it does not help.
  for (int32_t move : {1, 3, 5, 13, 17, 18, 40, 42}) {
    EXPECT_FALSE(JointAllowsChannel(&joint, 0, move)) << move;
    EXPECT_TRUE(JointAllowsChannel(&joint, 1u << 2, move)) << move;
    EXPECT_FALSE(JointAllowsChannel(&joint, 1u << 1, move)) << move;
  }
  for (int32_t rotation : {19, 24, 25, 27, 31}) {
    EXPECT_FALSE(JointAllowsChannel(&joint, 1u << 2, rotation)) << rotation;
    EXPECT_TRUE(JointAllowsChannel(&joint, 1u << 1, rotation)) << rotation;
  }
  EXPECT_TRUE(JointAllowsChannel(&joint, 0, 4)) << "codes outside the table are allowed";
  JointConstraintInit(&joint, 3);  // rotation Z locked only
  // In the table above, preset 3 still has rotation Y free, so the joint as a whole allows
  // rotation. Code 22 is refused all the same while 25 passes: the answer depends on the code, not
  // just on the joint.
  EXPECT_FALSE(JointAllowsChannel(&joint, 0, 22));
  EXPECT_TRUE(JointAllowsChannel(&joint, 0, 25));
}

TEST(LinkFileRecordTest, AZeroMatrixStandsForTheRestTurnedBackByThePivotAngles) {
  LinkFileRecord record;
  InitObjectTransformRecord(&record);
  // All sixteen entries must be zero, the corner [3][3] included, for the matrix to count as
  // wholly zero.
  for (auto& row : record.matrix.m)
    for (double& v : row) v = 0;
  record.prot[2] = 90;
  HierarchyLink link;
  JointConstraint joint;
  JointConstraintInit(&joint, 0);
  uint32_t flags = 0;
  HierarchyLinkFromFileRecord(&record, &link, &joint, 0, &flags);
  Matrix4 expected;
  Atlas::MatrixRotateZ(expected, -90 * kLinkRadiansPerDegree);
  ExpectMatrixNear(link.restMatrix, expected, 1e-12, "rest turned -90 about Z");
  // Checks the sign on its own, because the comparison above relies on MatrixRotateZ for its
  // expected value: the sine of -90 degrees is -1.
  EXPECT_NEAR(link.restMatrix.m[0][1], -1.0, 1e-12);
}

TEST(LinkFileRecordTest, LinkAndFlagsSurviveTheFileFormAndInvalidFlagsComeFromTheElement) {
  HierarchyLink link;
  HierarchyLinkInit(&link);
  link.loff[0] = 1, link.poff[1] = 2, link.prot[2] = 3, link.lrot[0] = 4, link.pres[1] = 5;
  Atlas::MatrixRotateX(link.restMatrix, 0.5);
  link.restMatrix.m[3][0] = 7;  // not carried: the form holds the rotation part
  JointConstraint joint;
  JointConstraintInit(&joint, 0x8003);
  joint.pmin[0] = -1, joint.rmax[2] = 45;
  // Bits 0, 2 and 6 are carried by the file form. Bit 3 is not, so it must be absent from the
  // record.
  const uint32_t linkFlags = 1u << 0 | 1u << 2 | 1u << 6 | 1u << 3;
  LinkFileRecord record;
  HierarchyLinkToFileRecord(&link, &joint, linkFlags, &record);
  // Bit 30 marks a record whose carried flags are valid. Bit 31 is clear in linkFlags and
  // therefore set in the record.
  EXPECT_EQ(record.flags, (1u << 0 | 1u << 2 | 1u << 6 | 1u << 30 | 1u << 31)) << "bit 31 stored inverted";

  HierarchyLink back;
  JointConstraint backJoint;
  uint32_t flags = 0;
  // The element brings bits 3 and 1. Bit 3 is not carried and stays; bit 1 is carried and clear in
  // the record, so it is dropped. The record's set bit 31 comes back as clear.
  HierarchyLinkFromFileRecord(&record, &back, &backJoint, 1u << 3 | 1u << 1, &flags);
  EXPECT_EQ(flags, (1u << 0 | 1u << 2 | 1u << 6 | 1u << 3)) << "carried bits from the record, others kept";
  EXPECT_EQ(back.loff[0], 1);
  EXPECT_EQ(back.poff[1], 2);
  EXPECT_EQ(back.prot[2], 3);
  EXPECT_EQ(back.lrot[0], 4);
  EXPECT_EQ(back.pres[1], 5);
  EXPECT_EQ(back.restMatrix.m[3][0], 0.0);
  EXPECT_NEAR(back.restMatrix.m[1][2], std::sin(0.5), 1e-15);
  EXPECT_EQ(backJoint.jointType, 0x8003);
  EXPECT_EQ(backJoint.pmin[0], -1);
  EXPECT_EQ(backJoint.rmax[2], 45);

  // With bit 30 clear, the record's bit 1 is ignored and the element's bit 7 stays. Bit 31 is
  // still taken from the record and inverted, so the element's own bit 31 is cleared.
  record.flags = 1u << 31 | 1u << 1;  // an old record: bit 30 clear
  HierarchyLinkFromFileRecord(&record, &back, &backJoint, 1u << 7 | 1u << 31, &flags);
  EXPECT_EQ(flags, 1u << 7) << "the element's own bits; bit 31 the inverse of the record's";
}

TEST(LinkFileRecordTest, TwoPointsHangTheLinkAtTheirMiddle) {
  const double a[3] = {0, 0, 0}, b[3] = {2, 4, 6};
  LinkFileRecord link;
  ScaleRecord scale;
  LinkRecordFromTwoPoints(false, a, b, &link, &scale);
  // The middle of (0,0,0) and (2,4,6) is (1,2,3): loff takes it as it is, and poff is its
  // negative.
  EXPECT_EQ(link.loff[1], 2);
  EXPECT_EQ(link.poff[2], -3);
  EXPECT_EQ(scale.vectors[0][0], 1);
  // The same records are passed again, still holding -3 and 1 from the first call, so the zeros
  // below must have been written by this one.
  LinkRecordFromTwoPoints(true, a, b, &link, &scale);
  EXPECT_EQ(link.poff[2], 0);
  EXPECT_EQ(scale.vectors[0][0], 0);
  EXPECT_EQ(scale.scale[0], 1);
}

TEST(LinkFileRecordTest, JointFormsKeepOnlyTheirFlagBits) {
  JointConstraint joint;
  JointConstraintInit(&joint, 5);
  // With every bit set, the record must end up equal to the mask itself: a dropped carried bit or
  // a leaked extra one both fail.
  joint.jointFlags = 0xffffffff;
  joint.grvt[2] = -9.8;
  JointFileRecord record;
  JointConstraintToFileRecord(&joint, &record);
  EXPECT_EQ(record.jointFlags, kJointFileCarriedBits);
  JointConstraint back;
  JointConstraintFromFileRecord(&record, &back);
  EXPECT_EQ(back.jointType, 5);
  EXPECT_EQ(back.grvt[2], -9.8);
}

// A FORM's body (after its type) of sub-chunks.
struct Body {
  Atlas::Strm_MemoryStream stream;
  void Chunk(const char (&id)[5], const std::vector<double>& values, uint32_t extraBytes = 0) {
    // The header states the padding as part of the size: three values and 5 extra bytes give 29. A
    // reader that stops after the 24 bytes it needs would then be out of step.
    ChunkWriteHeader(stream, MakeFourCC(id), uint32_t(values.size() * 8 + extraBytes));
    for (double v : values) Atlas::Strm_WriteDouble(stream, v);
    for (uint32_t i = 0; i < extraBytes; ++i) Atlas::Strm_Write8(stream, 0xee);
  }
  // The body, then a marker the next reader would see.
  uint32_t Finish() {
    // Taken before the marker is written, so the marker lies outside the size handed to the
    // reader. Call this once, after the last Chunk, because it rewinds the stream and a later
    // write would land on the start of the body.
    const uint32_t size = stream.GetPosition();
    Atlas::Strm_Write32(stream, 0x4d41524b);
    stream.SetPosition(0);
    return size;
  }
};

TEST(LinkChunkTest, AConstraintChunkReadsBackEveryField) {
  JointConstraint joint;
  JointConstraintInit(&joint, 0x801f);
  joint.jointFlags = 0x12345678;
  double* vectors[] = {joint.rmin, joint.rmax, joint.rcnt, joint.stif, joint.vscs, joint.pmin, joint.pmax, joint.grvt};
  double v = 0.5;
  for (double* vector : vectors)
    for (int i = 0; i < 3; ++i) vector[i] = (v += 1.25);
  // The 24 values run from 1.75 to 30.5 in steps of 1.25. All differ, so swapped vectors or
  // components show, and all are exact in binary, so they can be compared with EXPECT_EQ.
  Atlas::Strm_MemoryStream s;
  LinkWriteConstraintChunk(s, joint);
  s.SetPosition(0);
  ChunkReader outer(s);
  ASSERT_TRUE(outer.Next());
  EXPECT_EQ(outer.FormType(), MakeFourCC("hcns"));
  JointConstraint back;
  LinkReadConstraintChunk(s, outer.Size(), 0, &back);
  EXPECT_EQ(back.jointType, joint.jointType);
  EXPECT_EQ(back.jointFlags, joint.jointFlags);
  // Must list the vectors in the same order as the array above, since they are compared by index.
  const double* backVectors[] = {back.rmin, back.rmax, back.rcnt, back.stif, back.vscs, back.pmin, back.pmax, back.grvt};
  for (int n = 0; n < 8; ++n)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(backVectors[n][i], vectors[n][i]) << n;
  EXPECT_FALSE(outer.Next());
}

TEST(LinkChunkTest, ALinkChunkRoundTripsAndAMissingSubChunkKeepsItsInitialValue) {
  HierarchyLink link;
  HierarchyLinkInit(&link);
  link.loff[2] = 3, link.poff[0] = -1, link.lrot[1] = 15, link.prot[0] = 5, link.pres[2] = 2;
  Atlas::MatrixRotateY(link.restMatrix, 0.25);
  Atlas::Strm_MemoryStream s;
  LinkWriteLinkChunk(s, link);
  s.SetPosition(0);
  ChunkReader outer(s);
  ASSERT_TRUE(outer.Next());
  HierarchyLink back;
  EXPECT_FALSE(LinkReadLinkChunk(s, outer.Size(), &back).has_value()) << "the writer writes no 'type'";
  // The values are stored as whole doubles, so the round trip is held to a tolerance of 0.
  ExpectMatrixNear(back.restMatrix, link.restMatrix, 0, "rest matrix");
  EXPECT_EQ(back.loff[2], 3);
  EXPECT_EQ(back.pres[2], 2);

  // The second read goes into the same link, which still holds the turned rest matrix. Finding the
  // identity afterwards shows that a read starts from initial values and not from what the link
  // held before.
  Body only;
  only.Chunk("loff", {1, 2, 3});
  const uint32_t size = only.Finish();
  LinkReadLinkChunk(only.stream, size, &back);
  EXPECT_TRUE(Atlas::MatrixIsIdentity(back.restMatrix));
  EXPECT_EQ(back.pres[0], 1);
  EXPECT_EQ(back.poff[1], 0);
  EXPECT_EQ(back.loff[2], 3);
}

TEST(LinkChunkTest, SubChunksAreReadWithinTheirSize) {
  // A longer sub-chunk is skipped past its values, an unknown one by its
  // size, and an old 'type' answered: every later read stays in step.
  Body longer;
  longer.Chunk("loff", {1, 2, 3}, 5);
  ChunkWriteHeader(longer.stream, MakeFourCC("type"), 2);
  // 0xfff9 read as a signed 16-bit number is 65529 - 65536 = -7, so the value must be
  // sign-extended on its way out.
  Atlas::Strm_Write16(longer.stream, 0xfff9);
  longer.Chunk("what", {9});
  // Nine values fill the 3x3 rotation part row by row: the second lands in [0][1] and the fourth
  // in [1][0].
  longer.Chunk("prer", {0, 1, 0, -1, 0, 0, 0, 0, 1});
  longer.Chunk("poff", {4, 5, 6});
  const uint32_t size = longer.Finish();
  HierarchyLink link;
  const auto type = LinkReadLinkChunk(longer.stream, size, &link);
  ASSERT_TRUE(type.has_value());
  EXPECT_EQ(*type, -7);
  EXPECT_EQ(link.loff[2], 3);
  EXPECT_EQ(link.restMatrix.m[0][1], 1);
  EXPECT_EQ(link.restMatrix.m[1][0], -1);
  EXPECT_EQ(link.poff[0], 4);
  EXPECT_EQ(Atlas::Strm_Read32(longer.stream), 0x4d41524bu) << "the reader ends at the FORM's end";

  // A shorter one, or one that runs past the body, breaks the layout; the
  // link given is left as it was.
  for (uint32_t loffSize : {16u, 200u}) {
    Atlas::Strm_MemoryStream s;
    ChunkWriteHeader(s, MakeFourCC("loff"), loffSize);
    // The stream holds 24 bytes of values in both rounds and only the stated size is wrong: 16 is
    // too small for three doubles, and 200 reaches past the body.
    for (int i = 0; i < 3; ++i) Atlas::Strm_WriteDouble(s, 8);
    const uint32_t body = s.GetPosition();
    s.SetPosition(0);
    HierarchyLink kept;
    HierarchyLinkInit(&kept);
    // Differs from the 8s in the stream, so a link written before the error was raised would show.
    kept.loff[0] = 42;
    EXPECT_THROW(LinkReadLinkChunk(s, body, &kept), Atlas::Strm_FormatErrorX) << loffSize;
    EXPECT_EQ(kept.loff[0], 42);
  }
  Body shortJoint;
  shortJoint.Chunk("rmin", {1, 2});
  const uint32_t jointSize = shortJoint.Finish();
  JointConstraint joint;
  EXPECT_THROW(LinkReadConstraintChunk(shortJoint.stream, jointSize, 3, &joint), Atlas::Strm_FormatErrorX);
}

// Damaged link chunks: whatever a byte turns into, the reader either reads
// the FORM body to its end or raises, and never reads past the body.
TEST(LinkChunkTest, DamagedBodiesAreReadWithinTheFormOrRefused) {
  HierarchyLink link;
  HierarchyLinkInit(&link);
  Atlas::Strm_MemoryStream original;
  LinkWriteLinkChunk(original, link);
  // Skips the FORM's id, size and type, four bytes each, because the reader is given the body
  // only.
  const std::vector<uint8_t> bytes(original.Data() + 12, original.Data() + original.Size());  // the body
  uint32_t seed = 12345;
  // A fixed seed and wrapping unsigned arithmetic give the same damage on every run, so a failing
  // round can be repeated by its number.
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> damaged = bytes;
    // The bound is drawn anew on each pass but is at least 1 and at most 4, so one to four bytes
    // are overwritten.
    for (int n = 0; n < 1 + int(next() % 4); ++n) damaged[next() % damaged.size()] = uint8_t(next() >> 16);
    damaged.insert(damaged.end(), {0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB});  // what follows the FORM
    Atlas::Strm_MemoryStream s;
    s.SetContents(damaged.data(), uint32_t(damaged.size()));
    s.SetPosition(0);
    try {
      LinkReadLinkChunk(s, uint32_t(bytes.size()), &link);
      // Reached only when nothing was raised. Stopping short and running on into the 0xAB bytes
      // both fail here; an exception outside the Env_ExceptionX family is not caught and fails the
      // test as well.
      EXPECT_EQ(s.GetPosition(), bytes.size()) << round;
    } catch (const Atlas::Env_ExceptionX&) {
    }
  }
}

TEST(TransformRecordTest, SavedMatricesTurnIntoTheMotionSinceTheLastFrame) {
  TransformRecord record;
  ElementMotionRecordInit(&record);
  Atlas::MatrixTranslate(record.m[5], 1, 0, 0);
  TransformSaveCurrentMatrices(&record);
  EXPECT_TRUE(record.m[8].Equals(record.m[5]));
  // MatrixTranslate adds to the matrix it is given, so 1 and 2 make 3, while the saved copy in
  // m[8] stays at 1.
  Atlas::MatrixTranslate(record.m[5], 2, 0, 0);  // now at 3
  TransformSaveForRender(&record);
  // C x inverse(S) x C: translations 3 - 1 + 3.
  EXPECT_EQ(record.m[8].m[3][0], 5);
  // A saved matrix that cannot be inverted means no motion.
  record.m[9] = Matrix4{};
  // Clearing one diagonal entry of the identity makes the matrix singular. With no inverse to use,
  // the current matrix m[6] is copied into m[9] unchanged.
  record.m[9].m[0][0] = 0;
  Atlas::MatrixTranslate(record.m[6], 0, 4, 0);
  TransformSaveForRender(&record);
  EXPECT_TRUE(record.m[9].Equals(record.m[6]));
  // The name counts matrices from one: the sixth is m[5] and the fourth is m[3].
  TransformCopyMatrix6To4(&record);
  EXPECT_TRUE(record.m[3].Equals(record.m[5]));
}

}  // namespace

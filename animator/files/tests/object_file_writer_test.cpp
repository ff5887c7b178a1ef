#include "animator/files/object_file_writer.h"

#include <gtest/gtest.h>

#include <limits>

#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/files/object_file_import.h"
#include "animator/files/object_group_forms.h"
#include "animator/files/tests/object_file_test_support.h"
#include "animator/rigging/force_element.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/linking.h"
#include "animator/scene/transform_access.h"
#include "base/byte_order.h"
#include "base/env_exception.h"
#include "base/file_info_record.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_memory_stream.h"

namespace {

using namespace object_file_test;
using namespace FactIds;
using Atlas::MakeFourCC;

std::uint32_t Be32(const Bytes& b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}
float BeFloat(const Bytes& b, std::size_t at) {
  const std::uint32_t w = Be32(b, at);
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}
std::string Id(const Bytes& b, std::size_t at) { return std::string(b.begin() + long(at), b.begin() + long(at) + 4); }

// The chunks of a body: id (or FORM type), offset of the body, size.
struct Piece {
  std::string id;
  std::size_t body;
  std::uint32_t size;
};
std::vector<Piece> Pieces(const Bytes& b, std::size_t at, std::size_t end) {
  std::vector<Piece> out;
  while (at + 8 <= end) {
    const std::string id = Id(b, at);
    const std::uint32_t size = Be32(b, at + 4);
    if (id == "FORM") out.push_back({Id(b, at + 8), at + 12, size - 4});
    else out.push_back({id, at + 8, size});
    at += 8 + size;
  }
  return out;
}

void SetScalar(Element* e, std::int32_t id, double v) {
  Channel_SetValue(Channel_FindById(Element_GetChannels(e), id), ValueTypeDouble, &v, 5);
}
double Scalar(Element* e, std::int32_t id) {
  double v = -1;
  Element_GetChannelValue(e, id, nullptr, ValueTypeDouble, &v);
  return v;
}

class ObjectFileWriterTest : public ObjectFileFixture {};

TEST_F(ObjectFileWriterTest, ExportWritesHeaderTotalsAndObjectsInListOrder) {
  const Bytes elem = CubeElem();
  const fs::path cube = Path("cube");
  WriteBytes(cube, ObjectFile({CubeGroup()}));
  ASSERT_TRUE(ImportObjectFile(kImportSilent, Atlas::FS_Locator(cube.c_str()), Atlas::FS_Locator()));
  ASSERT_EQ(OfKind(kKindGroup).size(), 1u);
  Element* group = OfKind(kKindGroup)[0];
  Element* camera = Make(kKindCamera);
  Element* light = Make(kKindLight);

  const fs::path out = Path("export");
  ASSERT_TRUE(WriteObjectFile(Atlas::FS_Locator(out.c_str()), {camera, light, group}, kObjectListHierarchy, 0));
  const Bytes b = ReadBytes(out);
  ASSERT_EQ(Id(b, 0), "FORM");
  ASSERT_EQ(Id(b, 8), "3DFL");
  ASSERT_EQ(Be32(b, 4) + 8, b.size());
  const std::vector<Piece> top = Pieces(b, 12, b.size());
  ASSERT_EQ(top.size(), 4u);
  EXPECT_EQ(top[0].id, "FHDR");
  EXPECT_EQ(top[1].id, "CAMR");
  EXPECT_EQ(top[2].id, "LITE");
  EXPECT_EQ(top[3].id, "GRUP");

  const std::vector<Piece> header = Pieces(b, top[0].body, top[0].body + top[0].size);
  ASSERT_EQ(header.size(), 2u);
  EXPECT_EQ(header[0].id, "TVER");
  ASSERT_EQ(header[0].size, 8u);
  EXPECT_EQ(Be32(b, header[0].body) | Be32(b, header[0].body + 4), 0u);
  EXPECT_EQ(header[1].id, "FINF");
  ASSERT_EQ(header[1].size, 52u);
  const std::size_t f = header[1].body;
  EXPECT_EQ(Be32(b, f), 8u);
  EXPECT_EQ(Be32(b, f + 4), 6u);
  EXPECT_EQ(Be32(b, f + 8), 1u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(BeFloat(b, f + 12 + 4 * std::size_t(i)), -1.f);
    EXPECT_EQ(BeFloat(b, f + 24 + 4 * std::size_t(i)), 1.f);
  }

  const std::vector<Piece> grup = Pieces(b, top[3].body, top[3].body + top[3].size);
  ASSERT_EQ(grup.size(), 3u);
  EXPECT_EQ(grup[0].id, "GHDR");
  const std::vector<Piece> ghdr = Pieces(b, grup[0].body, grup[0].body + grup[0].size);
  ASSERT_FALSE(ghdr.empty());
  EXPECT_EQ(ghdr[0].id, "GINF");
  EXPECT_EQ(ghdr[0].size, 858u);
  EXPECT_EQ(grup[1].id, "CORD");
  EXPECT_EQ(grup[1].size, 96u);
  EXPECT_EQ(grup[2].id, "ELEM");
  ASSERT_EQ(grup[2].size, elem.size());
  EXPECT_TRUE(std::equal(elem.begin(), elem.end(), b.begin() + long(grup[2].body)));  // one-byte indices

  // Reading the file back gives its model file the header's totals.
  Element* again = ImportObjectFile(kImportSilent, Atlas::FS_Locator(out.c_str()), Atlas::FS_Locator());
  ASSERT_TRUE(again);
  EXPECT_EQ(owners_.fileInfos[again].coordinateCount, 8);
  EXPECT_EQ(owners_.fileInfos[again].polygonCount, 6);
  EXPECT_EQ(owners_.fileInfos[again].objectCount, 1);
}

TEST_F(ObjectFileWriterTest, WorldSpaceExportMovesTheVerticesAndTheHeaderBox) {
  const fs::path cube = Path("cube");
  WriteBytes(cube, ObjectFile({CubeGroup()}));
  ASSERT_TRUE(ImportObjectFile(kImportSilent, Atlas::FS_Locator(cube.c_str()), Atlas::FS_Locator()));
  Element* group = OfKind(kKindGroup).at(0);
  TransformRecord moved;
  Element_CopyMatrixCache(group, &moved);
  moved.m[kWorldMatrixIndex].m[3][0] = 10;  // a move along x
  Element_SetMatrixCache(group, moved);

  const fs::path out = Path("world");
  ASSERT_TRUE(WriteObjectFile(Atlas::FS_Locator(out.c_str()), {group}, kObjectListGiven, kExportWorldSpace));
  const Bytes b = ReadBytes(out);
  const std::vector<Piece> top = Pieces(b, 12, b.size());
  const std::vector<Piece> grup = Pieces(b, top[1].body, top[1].body + top[1].size);
  ASSERT_EQ(grup.size(), 3u);
  ASSERT_EQ(grup[1].id, "DCOR");
  ASSERT_EQ(grup[1].size, 8u * 24);
  double x0;
  const std::uint64_t bits = std::uint64_t(Be32(b, grup[1].body)) << 32 | Be32(b, grup[1].body + 4);
  std::memcpy(&x0, &bits, 8);
  EXPECT_EQ(x0, 9);  // the first corner, -1 moved by 10
  EXPECT_EQ(grup[2].id, "ELEM");
  const std::vector<Piece> ghdr = Pieces(b, grup[0].body, grup[0].body + grup[0].size);
  EXPECT_EQ(BeFloat(b, ghdr[0].body + 12), 9.f);   // box minimum x
  EXPECT_EQ(BeFloat(b, ghdr[0].body + 24), 11.f);  // box maximum x
  for (const Piece& p : ghdr) {
    if (p.id != "GSTR") continue;
    // The neutral scale record: no position, unit scale.
    double position;
    const std::uint64_t w = std::uint64_t(Be32(b, p.body)) << 32 | Be32(b, p.body + 4);
    std::memcpy(&position, &w, 8);
    EXPECT_EQ(position, 0);
  }
}

TEST_F(ObjectFileWriterTest, ALightAndASoundWriteOneLightAndNoObjects) {
  Element* light = Make(kKindLight);
  Element* sound = Make(kKindSound);
  const fs::path out = Path("light");
  ASSERT_TRUE(WriteObjectFile(Atlas::FS_Locator(out.c_str()), {light, sound}, kObjectListGiven, 0));
  const Bytes b = ReadBytes(out);
  const std::vector<Piece> top = Pieces(b, 12, b.size());
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[1].id, "LITE");
  const Piece finf = Pieces(b, top[0].body, top[0].body + top[0].size)[1];
  for (std::size_t at = finf.body; at < finf.body + 36; at += 4) EXPECT_EQ(Be32(b, at), 0u) << at - finf.body;

  // Nothing to write leaves the target alone.
  EXPECT_FALSE(WriteObjectFile(Atlas::FS_Locator(out.c_str()), {sound}, kObjectListGiven, 0));
  EXPECT_FALSE(WriteObjectFile(Atlas::FS_Locator(out.c_str()), {}, kObjectListGiven, 0));
  EXPECT_EQ(ReadBytes(out), b);
}

// Forces go into object files (and are not read back from them): a FORM
// 'FORC' whose header opens with 'FRNF', the force's settings and then its
// current parameters.
TEST_F(ObjectFileWriterTest, AForceWritesItsFormWithItsSettingsFirst) {
  Element* force = Make(kKindForce);
  Force_Record(force)->serial = 7;
  const fs::path out = Path("force");
  ASSERT_TRUE(WriteObjectFile(Atlas::FS_Locator(out.c_str()), {force}, kObjectListGiven, 0));
  const Bytes b = ReadBytes(out);
  const std::vector<Piece> top = Pieces(b, 12, b.size());
  ASSERT_EQ(top.size(), 2u);
  ASSERT_EQ(top[1].id, "FORC");
  const std::vector<Piece> form = Pieces(b, top[1].body, top[1].body + top[1].size);
  ASSERT_FALSE(form.empty());
  ASSERT_EQ(form[0].id, "SHDR");
  const std::vector<Piece> header = Pieces(b, form[0].body, form[0].body + form[0].size);
  ASSERT_FALSE(header.empty());
  ASSERT_EQ(header[0].id, "FRNF");
  Atlas::Strm_MemoryStream record;
  ForceObjectRecordWrite(record, force);
  ASSERT_EQ(header[0].size, record.GetSize());
  EXPECT_EQ(Bytes(b.begin() + long(header[0].body), b.begin() + long(header[0].body + header[0].size)),
            Bytes(record.Data(), record.Data() + record.GetSize()));
}

TEST_F(ObjectFileWriterTest, AFailingWriterLeavesTheTargetAsItWas) {
  Element* light = Make(kKindLight);
  Element* camera = Make(kKindCamera);
  const fs::path out = Path("kept");
  ASSERT_TRUE(WriteObjectFile(Atlas::FS_Locator(out.c_str()), {light}, kObjectListGiven, 0));
  const Bytes before = ReadBytes(out);
  owners_.failCameras = true;
  EXPECT_THROW(WriteObjectFile(Atlas::FS_Locator(out.c_str()), {light, camera}, kObjectListGiven, 0), InvalidFactFile);
  EXPECT_EQ(ReadBytes(out), before);
}

TEST_F(ObjectFileWriterTest, RoundTripKeepsRecordsChannelsAndHierarchy) {
  Element* camera = Make(kKindCamera);
  CameraInfoRecord info;
  info.position[0] = 1, info.position[1] = 2, info.position[2] = 3;
  info.rotation[0] = 4, info.rotation[1] = 5, info.rotation[2] = 6;
  info.parameter = 0.25f;
  info.roll = 12;
  owners_.cameras[camera] = info;
  SetScalar(camera, 2060, 30);
  SetScalar(camera, 2070, 40);
  Element* light = Make(kKindLight);
  owners_.lights[light].glowOn = true;
  owners_.lights[light].fogOn = true;
  Element* effector = Make(kKindEffector);
  EffectorStyleRecord bone;
  bone.style = kEffectorBone;
  for (int i = 0; i < 8; ++i) bone.boneOptions[i] = std::uint8_t(i + 1);
  for (int i = 0; i < 6; ++i) bone.boneValues[i] = i;
  owners_.styles[effector] = bone;
  Element* smoke = Make(kKindSmoke);
  Element_SetParentAll(camera, {light, effector});
  Element_SetParentAll(effector, {smoke});
  Element_RenumberHierarchy();

  const fs::path first = Path("roundtrip1");
  ASSERT_TRUE(WriteObjectFile(Atlas::FS_Locator(first.c_str()), {}, kObjectListHierarchy, 0));
  ASSERT_TRUE(ImportObjectFile(kImportSilent, Atlas::FS_Locator(first.c_str()), Atlas::FS_Locator()));
  EXPECT_TRUE(feedback_.alerts.empty());

  ASSERT_EQ(OfKind(kKindCamera).size(), 2u);
  Element* camera2 = OfKind(kKindCamera)[1];
  const CameraInfoRecord& read = owners_.cameras[camera2];
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(read.position[i], info.position[i]);
    EXPECT_EQ(read.rotation[i], info.rotation[i]);
  }
  EXPECT_EQ(read.parameter, 0.25f);
  EXPECT_EQ(read.roll, 12.f);
  EXPECT_EQ(Scalar(camera2, 2060), 30);
  EXPECT_EQ(Scalar(camera2, 2070), 40);
  Element* light2 = OfKind(kKindLight)[1];
  EXPECT_TRUE(owners_.lights[light2].glowOn);
  EXPECT_TRUE(owners_.lights[light2].fogOn);
  EXPECT_FALSE(owners_.lights[light2].shadowOn);
  Element* effector2 = OfKind(kKindEffector)[1];
  EXPECT_EQ(owners_.styles[effector2].style, kEffectorBone);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(owners_.styles[effector2].boneOptions[i], i + 1);
  // The bone's channels take the second to sixth closing values.
  const std::int32_t boneChannels[] = {2010, 2020, 2060, 2040, 2050};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Scalar(effector2, boneChannels[i]), i + 1) << boneChannels[i];
  Element* smoke2 = OfKind(kKindSmoke)[1];
  EXPECT_EQ(Element_GetParent(camera2), nullptr);
  EXPECT_EQ(Element_GetParent(light2), camera2);
  EXPECT_EQ(Element_GetParent(effector2), camera2);
  EXPECT_EQ(Element_GetParent(smoke2), effector2);

  const fs::path second = Path("roundtrip2");
  ASSERT_TRUE(WriteObjectFile(Atlas::FS_Locator(second.c_str()), {camera2}, kObjectListHierarchy, 0));
  EXPECT_EQ(ReadBytes(second), ReadBytes(first));
}

}  // namespace

namespace {

TEST_F(ObjectFileWriterTest, FileTotalsOfHugeGroupHeadersStopAtTheLargestCount) {
  // Headers as a damaged file may have left them: counts near the limit.
  std::vector<ObjectListEntry> list;
  for (int i = 0; i < 3; ++i) {
    Element* group = Make(kKindGroup);
    owners_.headers[group].coordinateCount = std::numeric_limits<std::int32_t>::max() - 1;
    owners_.headers[group].polygonCount = std::numeric_limits<std::int32_t>::max() / 2 + 1;
    list.push_back({group, 0, 0});
  }
  FileInfoRecord info;
  BuildFileInfo(info, list);
  EXPECT_EQ(info.coordinateCount, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(info.polygonCount, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(info.objectCount, 3);
}

TEST_F(ObjectFileWriterTest, AFolderThatTakesNoFilesIsReportedAsAFailure) {
  Element* light = Make(kKindLight);
  // A read-only file system even for the super-user.
  EXPECT_THROW(WriteObjectFile(Atlas::FS_Locator("/proc/object-export.fct"), {light}, kObjectListGiven, 0),
               Atlas::Env_ExceptionX);
  EXPECT_FALSE(fs::exists("/proc/object-export.fct"));
}

}  // namespace

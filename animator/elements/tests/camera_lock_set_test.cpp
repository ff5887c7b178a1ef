// The projection lock set: chains and indexes, locking, removal with undo,
// and the project FORM with its damaged forms.
#include <array>

#include "animator/elements/camera_lock_set.h"
#include "animator/scene/cl_set_services.h"
#include "animator/elements/camera_settings.h"
#include "animator/elements/tests/camera_test_support.h"
#include "animator/scene/map_record.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"
#include "base/math/matrix.h"

namespace {

using camera_test::CameraTest;
using Atlas::Matrix4;
using Atlas::Strm_MemoryStream;

class LockSetTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    FreeMapsWithTheirElements();
  }
  void TearDown() override {
    CLSet_FreeAll();
    CameraTest::TearDown();
  }
  // A map appended to the camera's texture maps.
  static MapRecord* AddMap(Element* camera) {
    auto* map = new MapRecord;
    Atlas::ObjectNodeInit(map, kObjectTextureMap, 0);
    Atlas::ObjectNodeNewID(map);
    Atlas::ObjectNode* head = Element_GetTextureMaps(camera);
    if (head)
      Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeLast(head), map);
    else
      Element_SetTextureMaps(camera, map);
    return map;
  }
  static Matrix4 Moved(double x) {
    Matrix4 m;
    m.m[3][0] = x;
    m.m[0][1] = 0.1;  // a value a float cannot hold exactly
    return m;
  }
  static std::vector<CLSetEntry*> Chain(CLSet& set, Atlas::ObjectNode* group) {
    std::vector<CLSetEntry*> out;
    set.Collect(nullptr, group, nullptr, &out);
    return out;
  }
};

TEST_F(LockSetTest, EntriesJoinTheirChainBehindTheHead) {
  CLSet set;
  Element* camera = NewCamera();
  Element* group = Add(kKindGroup);
  MapRecord* m1 = AddMap(camera);
  MapRecord* m2 = AddMap(camera);
  MapRecord* m3 = AddMap(camera);
  CLSetEntry* a = set.Add(camera, group, m1, nullptr);
  CLSetEntry* b = set.Add(camera, group, m2, nullptr);
  EXPECT_EQ(Chain(set, group), (std::vector<CLSetEntry*>{a, b}));
  CLSetEntry* c = set.Add(camera, group, m3, nullptr);
  EXPECT_EQ(Chain(set, group), (std::vector<CLSetEntry*>{a, c, b}));
  set.Unlink(a);
  EXPECT_EQ(set.FindFirst(nullptr, group, nullptr), c);
  EXPECT_EQ(Chain(set, group), (std::vector<CLSetEntry*>{c, b}));
  EXPECT_EQ(set.FindFirst(nullptr, nullptr, m2), b);
  EXPECT_EQ(set.FindFirst(nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(set.Count(), 2);
  // An identity matrix is not stored but still answers the identity.
  Matrix4 out = Moved(9);
  EXPECT_TRUE(set.FindMatrix(nullptr, group, nullptr, &out));
  EXPECT_TRUE(out.Equals(Matrix4{}));
  EXPECT_FALSE(set.FindMatrix(nullptr, nullptr, m1, &out));
}

TEST_F(LockSetTest, LockingRecordsTheReachedGroupsAndUndoTakesAllOfThemBack) {
  CLSet& set = GetGlobalCLSet();
  CameraElement* camera = NewCamera();
  MapRecord* map = AddMap(camera);
  Element* group = Add(kKindGroup);
  const std::int32_t depth = Undo_Depth();
  set.LockMap(camera, map);  // the camera reaches no group
  EXPECT_EQ(set.Count(), 0);
  EXPECT_EQ(Undo_Depth(), depth);

  CameraSetMapTarget(camera, 1, nullptr);
  group->transform.m[kWorldMatrixIndex] = Moved(3);
  set.LockMap(camera, map);
  ASSERT_EQ(set.Count(), 1);
  Matrix4 held;
  ASSERT_TRUE(set.FindMatrix(camera, group, map, &held));
  EXPECT_EQ(held.m[3][0], 3);
  // An entry added later for the same pair goes with the undo too.
  set.Add(camera, Add(kKindGroup), map, nullptr);
  Undo_PerformStep();
  EXPECT_EQ(set.Count(), 0);
}

// Undo that cannot take the lock's record (a throw while it is written)
// must not leave a lock that no undo removes.
TEST_F(LockSetTest, ALockWhoseUndoRecordFailsIsNotMade) {
  struct Failing : CLSetServices {
    bool CLSet_CollectForUndo(Atlas::ObjectNode*, Atlas::ObjectNode*, Atlas::ObjectNode*) override { return true; }
    void CLSet_WriteUndoEntries(Atlas::Strm_Stream&) override { throw std::bad_alloc(); }
    void CLSet_ReplayUndo(Atlas::Strm_Stream&) override {}
  } failing;
  CLSet& set = GetGlobalCLSet();
  CameraElement* camera = NewCamera();
  MapRecord* map = AddMap(camera);
  Add(kKindGroup);
  Add(kKindGroup);
  CameraSetMapTarget(camera, 1, nullptr);
  CLSets::Install(&failing);
  Undo::Get()->Undo_BeginStep();
  EXPECT_THROW(set.LockMap(camera, map), std::bad_alloc);
  Undo::Get()->Undo_EndStep();
  CLSets::Install(nullptr);
  EXPECT_EQ(set.Count(), 0);
  EXPECT_EQ(set.FindFirst(camera, nullptr, nullptr), nullptr);
}

TEST_F(LockSetTest, RemovingAKeysElementDropsItsEntriesAndUndoBringsThemBack) {
  struct Case {
    const char* removed;
    int role;
  };
  for (const Case& k : {Case{"camera", 1}, Case{"group", 5}, Case{"map", 12}}) {
    SCOPED_TRACE(k.removed);
    CLSet& set = GetGlobalCLSet();
    CameraElement* camera = NewCamera();
    MapRecord* map = AddMap(camera);
    Element* group = Add(kKindGroup);
    const Matrix4 m = Moved(2);
    set.Add(camera, group, map, &m);
    Atlas::ObjectNode* key = k.role == 1 ? static_cast<Atlas::ObjectNode*>(camera)
                             : k.role == 5 ? static_cast<Atlas::ObjectNode*>(group)
                                           : map;
    Undo::Get()->Undo_BeginStep();
    CLSet_Forget(key, k.role, true);
    Undo::Get()->Undo_EndStep();
    EXPECT_EQ(set.Count(), 0);
    Undo_PerformStep();
    ASSERT_EQ(set.Count(), 1);
    Matrix4 back;
    ASSERT_TRUE(set.FindMatrix(camera, group, map, &back));
    EXPECT_EQ(back.m[3][0], 2);
    EXPECT_EQ(back.m[0][1], double(0.1f));
    CLSet_FreeAll();
    ElementList_DeleteAll();
  }
}

class LockSetFormTest : public LockSetTest {
 protected:
  // The FORM's bytes after its header.
  static std::vector<std::uint8_t> Body(const std::function<void(Atlas::Strm_Stream&)>& write) {
    Strm_MemoryStream s;
    write(s);
    return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
  }
  static void Read(const std::vector<std::uint8_t>& body) {
    Strm_MemoryStream s;
    s.Write(body.data(), std::uint32_t(body.size()));
    s.SetPosition(0);
    CLSet_ReadProjectForm(s, std::uint32_t(body.size()));
  }
  static void Record(Atlas::Strm_Stream& s, std::uint32_t tag, std::int32_t camera, std::int32_t group,
                     std::int32_t map, std::uint32_t flags) {
    Atlas::Strm_Write32(s, tag);
    for (std::int32_t r : {camera, group, map}) Atlas::Strm_Write32(s, std::uint32_t(r));
    Atlas::Strm_Write32(s, flags);
  }
};

TEST_F(LockSetFormTest, ASavedTableComesBackWithFloatMatrices) {
  Add(kKindWorld);
  CameraElement* camera = NewCamera();
  MapRecord* map = AddMap(camera);
  Element* group = Add(kKindGroup);
  const Matrix4 m = Moved(1.0 / 3);
  GetGlobalCLSet().Add(camera, group, map, &m);
  Strm_MemoryStream file;
  CLSet_WriteProjectForm(file);
  const std::vector<std::uint8_t> all(file.Data(), file.Data() + file.Size());
  ASSERT_GT(all.size(), 12u);
  EXPECT_EQ(std::string(all.begin() + 8, all.begin() + 12), "CMLS");
  const std::vector<std::uint8_t> body(all.begin() + 12, all.end());
  Read(body);
  GetGlobalCLSet().ResolveAfterLoad();
  Matrix4 back;
  ASSERT_TRUE(GetGlobalCLSet().FindMatrix(camera, group, map, &back));
  EXPECT_EQ(back.m[3][0], double(float(1.0 / 3)));
  EXPECT_EQ(back.m[0][1], double(0.1f));
  EXPECT_EQ(back.m[3][3], 1.0);
}

TEST_F(LockSetFormTest, WithoutAWorldReferencesAreOneLower) {
  CameraElement* camera = NewCamera();  // global 1
  MapRecord* map = AddMap(camera);
  Element* group = Add(kKindGroup);     // global 2
  Read(Body([](Atlas::Strm_Stream& s) {
    Atlas::Strm_Write32(s, 2);
    Record(s, Atlas::MakeFourCC("LINF"), 2, 3, 1, 0);
    Record(s, Atlas::MakeFourCC("LINF"), 2, 2, 1, 0);  // names the camera as its group: dropped
  }));
  GetGlobalCLSet().ResolveAfterLoad();
  EXPECT_EQ(GetGlobalCLSet().Count(), 1);
  EXPECT_NE(GetGlobalCLSet().FindFirst(camera, group, map), nullptr);
  // A second resolution (another reference pass) keeps what the first found.
  GetGlobalCLSet().ResolveAfterLoad();
  EXPECT_EQ(GetGlobalCLSet().Count(), 1);
  EXPECT_NE(GetGlobalCLSet().FindFirst(camera, group, map), nullptr);
}

// Undo entries whose references do not name a camera, a group and one of
// the camera's maps are left out; a removal whose references do not
// resolve removes nothing (with a key missing it would match more).
TEST_F(LockSetFormTest, UndoEntriesThatDoNotResolveChangeNothing) {
  CameraElement* camera = NewCamera();  // global 1
  MapRecord* map = AddMap(camera);
  Element* group = Add(kKindGroup);     // global 2
  CLSet& set = GetGlobalCLSet();
  set.Add(camera, group, map, nullptr);
  auto replay = [&](std::uint32_t tag, const std::function<void(Atlas::Strm_Stream&)>& entries) {
    Strm_MemoryStream s;
    Atlas::Strm_Write32Native(s, tag);
    entries(s);
    s.SetPosition(0);
    set.ReplayUndo(s);
  };
  replay(2, [](Atlas::Strm_Stream& s) {
    Atlas::Strm_Write32Native(s, 2);
    Record(s, Atlas::MakeFourCC("LINF"), 2, 2, 1, 0);  // the group as its camera
    Record(s, Atlas::MakeFourCC("LINF"), 1, 2, 4, 0);  // a map the camera does not have
  });
  EXPECT_EQ(set.Count(), 1);
  replay(1, [](Atlas::Strm_Stream& s) { Record(s, Atlas::MakeFourCC("LINF"), 1, 0, 5, 0); });
  EXPECT_EQ(set.Count(), 1);
  replay(1, [](Atlas::Strm_Stream& s) { Record(s, Atlas::MakeFourCC("LINF"), 1, 0, 1, 0); });
  EXPECT_EQ(set.Count(), 0);
}

TEST_F(LockSetFormTest, DamagedFormsFailTheRead) {
  const std::vector<std::vector<std::uint8_t>> damaged = {
      Body([](Atlas::Strm_Stream& s) { Atlas::Strm_Write32(s, std::uint32_t(-1)); }),
      Body([](Atlas::Strm_Stream& s) {
        Atlas::Strm_Write32(s, 1);
        Record(s, Atlas::MakeFourCC("LINX"), 1, 2, 1, 0);
      }),
      // A huge count with one record: entries are read one at a time.
      Body([](Atlas::Strm_Stream& s) {
        Atlas::Strm_Write32(s, 0x7fffffff);
        Record(s, Atlas::MakeFourCC("LINF"), 1, 2, 1, 0);
      }),
      // A matrix cut short.
      Body([](Atlas::Strm_Stream& s) {
        Atlas::Strm_Write32(s, 1);
        Record(s, Atlas::MakeFourCC("LINF"), 1, 2, 1, kCLSetHasMatrix);
        Atlas::Strm_WriteFloat(s, 1);
      }),
  };
  for (const auto& body : damaged) EXPECT_ANY_THROW(Read(body));
  // Content that does not end at the FORM's size.
  std::vector<std::uint8_t> longer = Body([](Atlas::Strm_Stream& s) { Atlas::Strm_Write32(s, 0); });
  longer.resize(longer.size() + 4, 0);
  EXPECT_THROW(Read(longer), Atlas::Strm_FormatErrorX);
}

}  // namespace

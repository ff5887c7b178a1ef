// Lights through a whole project's save and open: the picture maps of a
// light and a camera, a light's constraint, and a damaged light FORM.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/project_reader.h"
#include "animator/files/project_references.h"
#include "animator/files/light_chunks.h"
#include "animator/files/project_writer.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/rigging/constraint_engine.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ByteEngine;
using element_records_test::ElementRecordTest;

namespace {

// A constraint kind whose engines carry bytes.
class ByteKind : public ConstraintEngineInventory {
 public:
  const char* GetName() const override { return "bytes"; }
  std::int32_t GetTypeCode() const override { return 0; }
  const ConstraintChannel* GetChannelList() const override { return nullptr; }
  bool IsApplicable(const Element*) const override { return true; }
  bool IsAttached(Element*) const override { return false; }
  bool Attach(Element*) override { return false; }
  // The one member that yields an object. Attach refuses and IsAttached answers false, so a
  // constraint enters a scene here only by a hand-built node or by reading a project. The tests
  // cast the engine of an opened constraint to ByteEngine unchecked, so the type made here must
  // stay that one.
  ConstraintEngine* CreateEngine(Element*) override { return new ByteEngine; }
};

class LightProjectTest : public ElementRecordTest {
 protected:
  // The inventory is cleared before kind_ is registered, so no kind left by another test can take
  // the place of this one when a project is opened.
  void SetUp() override {
    ElementRecordTest::SetUp();
    StartProjectFiles();
    Project_State().version = 4500;
    ConstraintInventoryClear();
    ConstraintInventoryRegister(&kind_, 1);
  }
  // Constraint lists go first, while the elements that link to them still exist. The inventory was
  // given the address of kind_, a member of this fixture, so it is cleared before the fixture is
  // destroyed.
  void TearDown() override {
    FreeConstraints();
    StopProjectFiles();
    ConstraintInventoryClear();
    ElementRecordTest::TearDown();
  }
  static std::vector<std::uint8_t> Save() {
    Strm_MemoryStream s;
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. A
    // failed write is reported and the bytes written so far are still returned.
    EXPECT_TRUE(WriteProject(s, FWStr<15>("Lights.prj"), FWStr<15>("")));
    return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
  }
  // The scene's elements leave their constraint lists to the rigging
  // services, which this fixture stands in for.
  static void FreeConstraints() {
    for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
      if (Atlas::ObjectNode* list = Element_GetLinkedObject(e)) ConstraintListFree(list);
      // The link is cleared once its list is freed, so that a later call, such as TearDown after
      // Open, doesn't free the same list again.
      Element_SetLinkedObject(e, nullptr);
    }
  }
  // Replaces the scene with the one in the bytes. Every element pointer taken before the call
  // dangles afterwards, so the tests look elements up again with NthLight or Element_FirstOfKind.
  static int Open(const std::vector<std::uint8_t>& bytes) {
    FreeConstraints();
    ElementList_DeleteAll();
    Strm_MemoryStream s;
    s.Write(bytes.data(), std::uint32_t(bytes.size()));
    // Writing leaves the position at the end, and the reader has to start from the first byte.
    s.SetPosition(0);
    const int result = ReadProjectStream(s, FWStr<15>("Lights.prj"), false, nullptr);
    // Links between elements can be bound only when all elements have been read. After a failed
    // read they stay unresolved, so a test must check the result before it compares pointers.
    if (result == kProjectReadComplete) ResolveProjectReferences();
    return result;
  }
  LightElement* LightWithTwoMaps() {
    auto* l = Make<LightElement>(kKindLight);
    AppendMap(l, NewMap(l, 1, 1));
    AppendMap(l, NewMap(l, 1, 2));
    return l;
  }
  static LightElement* NthLight(std::int32_t n) { return static_cast<LightElement*>(Element_NthOfKind(kKindLight, n)); }
  // Places count from 1: for a light with two maps, place 2 is the last one.
  static Atlas::ObjectNode* MapAt(Element* e, std::int32_t n) {
    return Atlas::ObjectNodeAt(Element_GetTextureMaps(e), n);
  }
  // The project's bytes with the first run equal to `from` replaced.
  static std::vector<std::uint8_t> Replaced(const std::vector<std::uint8_t>& project, const std::string& from,
                                            const std::vector<std::uint8_t>& to) {
    auto at = std::search(project.begin(), project.end(), from.begin(), from.end());
    EXPECT_NE(at, project.end());
    std::vector<std::uint8_t> out(project.begin(), at);
    out.insert(out.end(), to.begin(), to.end());
    out.insert(out.end(), at + std::ptrdiff_t(from.size()), project.end());
    return out;
  }
  FeedbackScope ui_;
  ByteKind kind_;
};

TEST_F(LightProjectTest, PictureMapsOfLightsAndCamerasAndALightsConstraintComeBackWithTheProject) {
  LightElement* key = LightWithTwoMaps();
  // The second map is chosen, not the first, so a reader that just took the head of the list would
  // fail the test.
  key->pictureMap = MapAt(key, 2);
  key->pictureMapMode = 5;
  // This light has maps but no picture chosen; its pictureMap must come back null and not as one
  // of its maps.
  LightElement* fill = LightWithTwoMaps();
  auto* camera = Make<CameraElement>(kKindCamera);
  AppendMap(camera, NewMap(camera, 2, 7));
  camera->pictureSource = MapAt(camera, 1);
  camera->pictureMode = 2;
  auto* node = ConstraintNodeNew();
  auto* engine = new ByteEngine;
  engine->bytes = {4, 5, 6};
  node->engine = engine;
  // The target is the light that follows the constrained one, so the link points forward to an
  // element further on in the scene.
  node->targets = {{fill, 0, 0}};
  Element_SetLinkedObject(key, node);

  const std::vector<std::uint8_t> first = Save();
  ASSERT_EQ(Open(first), kProjectReadComplete);
  ASSERT_EQ(Element_CountOfKind(kKindLight), 2);
  EXPECT_EQ(NthLight(1)->pictureMap, MapAt(NthLight(1), 2));
  EXPECT_EQ(NthLight(1)->pictureMapMode, 5);
  EXPECT_EQ(NthLight(2)->pictureMap, nullptr);
  auto* c = static_cast<CameraElement*>(Element_FirstOfKind(kKindCamera));
  EXPECT_EQ(c->pictureSource, MapAt(c, 1));
  EXPECT_EQ(c->pictureMode, 2);
  auto* read = static_cast<ConstraintNode*>(Element_GetLinkedObject(NthLight(1)));
  // The next checks dereference the node, so a lost constraint has to stop the test here.
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(static_cast<ByteEngine*>(read->engine)->bytes, (std::vector<std::uint8_t>{4, 5, 6}));
  ASSERT_EQ(read->targets.size(), 1u);
  EXPECT_EQ(read->targets[0].element, NthLight(2));
}

TEST_F(LightProjectTest, ADamagedPictureOrFolderListGivesNoPictureMapOrADamagedFile) {
  LightElement* key = LightWithTwoMaps();
  key->pictureMap = MapAt(key, 2);
  LightWithTwoMaps();
  const std::vector<std::uint8_t> saved = Save();
  // The explicit length of 8 keeps the zero bytes, at which a plain literal would end. The whole
  // pattern is 12 bytes: the id, the size 4 and the place 2 chosen above. The replacement with
  // place 99 is also 12 bytes, so only the place changes.
  const std::string indx = std::string("indx") + std::string("\0\0\0\4\0\0\0\2", 8);

  // A place beyond the list: no picture map, and both lights read.
  ASSERT_EQ(Open(Replaced(saved, indx, std::vector<std::uint8_t>{'i', 'n', 'd', 'x', 0, 0, 0, 4, 0, 0, 0, 99})),
            kProjectReadComplete);
  ASSERT_EQ(Element_CountOfKind(kKindLight), 2);
  EXPECT_EQ(NthLight(1)->pictureMap, nullptr);
  EXPECT_EQ(Atlas::ObjectNodeCount(Element_GetTextureMaps(NthLight(2))), 2);

  // A light whose folder list names more than its chunk holds, after a
  // sound one: the project read fails as for any damaged file.
  Strm_MemoryStream project;
  WriteVersion(project, 2000);
  {
    FormScope lights(project, MakeFourCC("litl"));
    WriteLightElement(project, Make<LightElement>(kKindLight));
    FormScope light(project, MakeFourCC("lite"));
    FormScope list(project, MakeFourCC("fllt"));
    FormScope folder(project, MakeFourCC("flel"));
    // The first byte is the length of the name: it claims 200 characters where 3 follow in the
    // chunk.
    WriteChunk(project, "flnm", {200, 'a', 'b', 'c'});
    // The scopes are completed from the innermost outwards, so every FORM is finished before the
    // one that encloses it.
    folder.Complete();
    list.Complete();
    light.Complete();
    lights.Complete();
  }
  EXPECT_EQ(Open({project.Data(), project.Data() + project.Size()}), kProjectReadFailed);
}

}  // namespace

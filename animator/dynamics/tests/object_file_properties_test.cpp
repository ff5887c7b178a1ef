// A group's or effector's rigid-body properties in an object file's 'BULL' chunk.
#include <gtest/gtest.h>

#include <numeric>
#include <utility>
#include <vector>

#include "animator/dynamics/dynamics_install.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/files/object_group_forms.h"
#include "animator/files/tests/object_file_test_support.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_start.h"
#include "animator/shell/startup_sequence.h"
#include "base/env_exception.h"
#include "base/files/strm_memory_stream.h"

namespace {

using namespace object_file_test;

// Adds a running scene and the installed dynamics module to the object file fixture, with helpers
// that write one element to bytes and read it back. The module is installed last and removed
// before the base fixture is torn down.
class ObjectFilePropertiesTest : public ObjectFileFixture {
 protected:
  void SetUp() override {
    ObjectFileFixture::SetUp();
    Scene_Start();  // the effector reader sets channels
    Dynamics_Install();
  }
  void TearDown() override {
    // The records are freed while the element list still exists. The exchange leaves null behind,
    // so no element points to a freed record, and deleting null does nothing for elements without
    // one.
    for (Element* e = Element_ListHead(); e; e = static_cast<Element*>(e->next)) delete std::exchange(Field(e), nullptr);
    Dynamics_Uninstall();
    App_ClearAddedWork();
    ObjectFileFixture::TearDown();
  }
  // The plain elements of the fixture are made without a record.
  static RigidBodyProperties*& Field(Element* e) {
    // The function returns a reference so that callers can assign or exchange the field. Other
    // kinds need something to refer to after the call, and it is set to null again on each
    // request.
    static RigidBodyProperties* none = nullptr;
    switch (Atlas::ObjectNodeKind(e)) {
      case kKindGroup: return Group_Record(e)->rigidBody;
      case kKindEffector: return static_cast<EffectorElement*>(e)->rigidBody;
      default: return none = nullptr;
    }
  }
  // The element's FORM, and where its 'BULL' chunk's size lies.
  Bytes Written(Element* element, std::size_t* sizeAt) {
    Bytes grup = Build([&](Atlas::Strm_Stream& s) {
      if (Atlas::ObjectNodeKind(element) == kKindGroup) WriteObjectGroup(s, element, 0, 0, 0);
      else WriteObjectEffector(s, element, 0, 0, true, 0);
    });
    // The offset is left alone when the tag is not found. Callers start it at 0, which a hit can
    // never produce because it is at least 4. The bound of 8 keeps the tag and its four size bytes
    // inside the buffer.
    for (std::size_t i = 0; i + 8 <= grup.size(); ++i)
      if (std::equal(grup.begin() + long(i), grup.begin() + long(i) + 4, "BULL")) *sizeAt = i + 4;
    return grup;
  }
  static ObjectReadResult Read(Bytes& grup, int kind) {
    Atlas::Strm_MemoryStream s(grup.data(), std::uint32_t(grup.size()));
    // Reading starts 24 bytes in, and the size handed to the reader is what remains from there, so
    // both uses of 24 must change together.
    s.SetPosition(24);
    const std::uint32_t size = std::uint32_t(grup.size() - 24);
    return kind == kKindGroup ? ReadObjectGroup(s, size, nullptr, 0) : ReadObjectEffector(s, size, 0);
  }
};

TEST_F(ObjectFilePropertiesTest, AGroupsOrEffectorsPropertiesGoOutAsBULLAndComeBack) {
  for (int kind : {int(kKindGroup), int(kKindEffector)}) {
    Element* element = Make(kind);
    // A record is made only if the new element came without one; replacing an existing record
    // would leak it.
    if (!Field(element)) Field(element) = new RigidBodyProperties;
    RigidBodyProperties* p = Field(element);
    p->kind = kRigidBodyDynamic;
    p->density = 7.5;
    // The marker is a special value in the exclusion field and has to come back as that same
    // marker.
    p->exclusion = RigidBodyParentMarker();
    std::size_t sizeAt = 0;
    Bytes grup = Written(element, &sizeAt);
    ASSERT_NE(sizeAt, 0u) << "no BULL chunk, kind " << kind;
    // The size is stored with its high byte first, so a length of 76 shows up in the last of the
    // four bytes.
    EXPECT_EQ(grup[sizeAt + 3], 76);
    const ObjectReadResult read = Read(grup, kind);
    ASSERT_NE(read.element, nullptr);
    RigidBodyProperties* back = Field(read.element);
    ASSERT_NE(back, nullptr) << kind;
    EXPECT_TRUE(IsOne(back)) << kind;
    EXPECT_EQ(back->density, 7.5) << kind;
    EXPECT_EQ(back->exclusion, RigidBodyParentMarker()) << kind;
    // The test frees the record itself and clears the field before deleting the element, as the
    // teardown does for elements still in the list.
    delete std::exchange(Field(read.element), nullptr);
    Element_Delete(read.element);
  }
}

// Every length short of the chunk's 76 bytes, and a size past the form's end.
TEST_F(ObjectFilePropertiesTest, ACutBULLChunkIsAReadError) {
  for (int kind : {int(kKindGroup), int(kKindEffector)}) {
    Element* element = Make(kind);
    if (!Field(element)) Field(element) = new RigidBodyProperties;
    std::size_t sizeAt = 0;
    const Bytes grup = Written(element, &sizeAt);
    ASSERT_NE(sizeAt, 0u);
    std::vector<std::uint8_t> sizes(76);
    // This fills in the lengths 0 to 75; the correct 76 is left out because it would read without
    // error.
    std::iota(sizes.begin(), sizes.end(), std::uint8_t(0));
    sizes.push_back(250);
    for (std::uint8_t size : sizes) {
      // Each length patches a fresh copy, so one damaged size cannot carry over into the next
      // read.
      Bytes cut = grup;
      cut[sizeAt + 3] = size;  // the rest of the 76 bytes read as other chunks
      EXPECT_THROW(Read(cut, kind), Atlas::Env_ExceptionX) << "kind " << kind << " size " << int(size);
    }
  }
}

}  // namespace

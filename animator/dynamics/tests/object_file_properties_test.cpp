// A group's rigid-body properties in an object file's 'BULL' chunk.
#include <gtest/gtest.h>

#include "animator/dynamics/dynamics_install.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/files/object_group_forms.h"
#include "animator/files/tests/object_file_test_support.h"
#include "animator/scene/group_element.h"
#include "animator/shell/startup_sequence.h"
#include "base/env_exception.h"
#include "base/files/strm_memory_stream.h"

namespace {

using namespace object_file_test;

class ObjectFilePropertiesTest : public ObjectFileFixture {
 protected:
  void SetUp() override {
    ObjectFileFixture::SetUp();
    Dynamics_Install();
  }
  void TearDown() override {
    for (Element* e = Element_ListHead(); e; e = static_cast<Element*>(e->next))
      if (Atlas::ObjectNodeKind(e) == kKindGroup) {
        delete Group_Record(e)->rigidBody;
        Group_Record(e)->rigidBody = nullptr;
      }
    Dynamics_Uninstall();
    App_ClearAddedWork();
    ObjectFileFixture::TearDown();
  }
  // The group's FORM, and where its 'BULL' chunk's size lies.
  Bytes Written(Element* group, std::size_t* sizeAt) {
    Bytes grup = Build([&](Atlas::Strm_Stream& s) { WriteObjectGroup(s, group, 0, 0, 0); });
    for (std::size_t i = 0; i + 8 <= grup.size(); ++i)
      if (std::equal(grup.begin() + long(i), grup.begin() + long(i) + 4, "BULL")) *sizeAt = i + 4;
    return grup;
  }
  static ObjectReadResult Read(Bytes& grup) {
    Atlas::Strm_MemoryStream s(grup.data(), std::uint32_t(grup.size()));
    s.SetPosition(24);
    return ReadObjectGroup(s, std::uint32_t(grup.size() - 24), nullptr, 0);
  }
};

TEST_F(ObjectFilePropertiesTest, AGroupsPropertiesGoOutAsBULLAndComeBack) {
  Element* group = Make(kKindGroup);
  auto* p = new RigidBodyProperties;
  Group_Record(group)->rigidBody = p;
  p->kind = kRigidBodyDynamic;
  p->density = 7.5;
  p->exclusion = RigidBodyParentMarker();
  std::size_t sizeAt = 0;
  Bytes grup = Written(group, &sizeAt);
  ASSERT_NE(sizeAt, 0u) << "no BULL chunk";
  EXPECT_EQ(grup[sizeAt + 3], 76);
  const ObjectReadResult read = Read(grup);
  ASSERT_NE(read.element, nullptr);
  RigidBodyProperties* back = Group_Record(read.element)->rigidBody;
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(IsOne(back));
  EXPECT_EQ(back->density, 7.5);
  EXPECT_EQ(back->exclusion, RigidBodyParentMarker());
  delete back;
  Group_Record(read.element)->rigidBody = nullptr;
  Element_Delete(read.element);
}

TEST_F(ObjectFilePropertiesTest, ACutBULLChunkIsAReadError) {
  Element* group = Make(kKindGroup);
  Group_Record(group)->rigidBody = new RigidBodyProperties;
  std::size_t sizeAt = 0;
  Bytes grup = Written(group, &sizeAt);
  ASSERT_NE(sizeAt, 0u);
  grup[sizeAt + 3] = 40;  // says 40 of its 76 bytes: the rest reads as other chunks
  EXPECT_THROW(Read(grup), Atlas::Env_ExceptionX);
}

}  // namespace

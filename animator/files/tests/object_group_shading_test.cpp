#include <gtest/gtest.h>

#include "animator/files/fact_record_transfer.h"
#include "animator/files/object_group_forms.h"
#include "animator/files/tests/object_file_test_support.h"

namespace {

using namespace object_file_test;
using namespace FactIds;
using Atlas::MakeFourCC;

class ObjectGroupShadingTest : public ObjectFileFixture {};

TEST_F(ObjectGroupShadingTest, EveryHeaderOfTheGroupFormIsAppliedOnlyWithTheMaterialsFlag) {
  // Two headers around a geometry chunk; the second's attributes hold.
  auto header = [](Atlas::Strm_Stream& s, float shininess) {
    Form(s, kGHDR, [&] {
      Chunk(s, MakeFourCC("GINF"), Bytes(16));
      MaterialAttributes a;
      a.real14 = shininess;
      ChunkScope c(s, MakeFourCC("GATR"));
      TransferMaterialAttributes(s, &a, kMaterialAttributesSize, 1);
      c.Complete();
    });
  };
  Bytes body = Build([&](Atlas::Strm_Stream& s) {
    header(s, 10);
    Chunk(s, kCORD, Bytes(12));
    header(s, 20);
  });
  Element* group = Make(kKindGroup);
  for (bool materials : {false, true}) {
    Atlas::Strm_MemoryStream s(body.data(), std::uint32_t(body.size()));
    ReadGroupShading(s, std::uint32_t(body.size()), group, true, materials);
    EXPECT_EQ(s.GetPosition(), body.size());
  }
  EXPECT_EQ(owners_.shadingApplied, 2);
  EXPECT_EQ(owners_.materials[group].real14, 20.f);
}

}  // namespace

/*
 * Checks how a translator looks to importers and exporters through its interfaces: which kinds of
 * data a cast finds, how the group walk restarts, what material lookups answer for a missing name,
 * and when the Current and Next calls add a record. PointsOnlyTarget stands for a host with a
 * single kind of data, TW_Translator for one with all that are asked for here.
 */
#include <gtest/gtest.h>

#include "animator/translators/bab_export_source.h"
#include "animator/translators/bab_import_target.h"
#include "animator/translators/tw_translator.h"

using namespace BabelLib;

namespace {

// A target of points only, as a host that takes no other data would be.
class PointsOnlyTarget : public Bab_CoordinateTarget {
 public:
  int GetCurrentGroup() override { return -1; }
  void SelectGroup(int) override {}
  GroupSpace::Group* GetGroup(int) override { return nullptr; }
  void RemoveGroup(int) override {}
  void RemoveEmptyGroups() override {}
  void CenterEmptyGroupPivots() override {}
  const char* GetGroupName() override { return ""; }
  int GetGroupCount() override { return 0; }
  int CountChildGroups(int, bool) override { return 0; }
  void CopyPoint(int, int) override {}
  int GetPointCount() override { return 0; }
  void ClearGroup(int) override {}
};

// The casts start from the base pointer, so the object's real type decides. A null result is how a
// caller learns that a kind is not taken.
TEST(TranslatorInterfaces, AKindTheHostDoesNotTakeFailsItsCast) {
  PointsOnlyTarget pointsOnly;
  Bab_ImportTarget* target = &pointsOnly;
  EXPECT_NE(dynamic_cast<Bab_CoordinateTarget*>(target), nullptr);
  EXPECT_EQ(dynamic_cast<Bab_PolygonTarget*>(target), nullptr);
  EXPECT_EQ(dynamic_cast<Bab_CoordinateSource*>(target), nullptr);
  EXPECT_EQ(dynamic_cast<Bab_ExportSource*>(target), nullptr);
  // The base versions accept everything and keep nothing.
  pointsOnly.SetPoint(0, 1, 2, 3);
  // PointsOnlyTarget overrides neither setter, so both calls run inherited code.
  pointsOnly.SetColor(0, 1, 2, 3, 4);

  // The host takes every kind, through one target and one source base.
  TW_Translator translator;
  Bab_ImportTarget* hostTarget = &translator;
  Bab_ExportSource* hostSource = &translator;
  EXPECT_NE(dynamic_cast<Bab_EffectorTarget*>(hostTarget), nullptr);
  EXPECT_NE(dynamic_cast<Bab_SceneSource*>(hostSource), nullptr);
  // This casts across from the target side to the source side. It can succeed only while the
  // object holds a single Bab_ExportSource; with two the cast would be ambiguous and give null.
  EXPECT_EQ(dynamic_cast<Bab_ExportSource*>(dynamic_cast<Bab_LightTarget*>(hostTarget)), hostSource);
}

TEST(TranslatorInterfaces, TheGroupWalkStartsAgainAfterItsEnd) {
  TW_Translator translator;
  EXPECT_EQ(translator.FirstGroup(), nullptr);
  EXPECT_EQ(translator.NextGroup(), nullptr);
  translator.SelectGroup(0);
  translator.SelectGroup(1);
  GroupSpace::Group* first = translator.GetGroup(0);
  GroupSpace::Group* second = translator.GetGroup(1);
  EXPECT_EQ(translator.NextGroup(), first);  // no walk yet: as FirstGroup
  EXPECT_EQ(translator.NextGroup(), second);
  EXPECT_EQ(translator.NextGroup(), nullptr);
  // The null above marked the end, so this call begins a new walk at the first group.
  EXPECT_EQ(translator.NextGroup(), first);
  // A removal ends the walk rather than leave it on a freed entry.
  translator.RemoveGroup(0);
  // Group 0 is gone, so the restarted walk begins at the group with key 1.
  EXPECT_EQ(translator.NextGroup(), second);
}

TEST(TranslatorInterfaces, MaterialLookups) {
  TW_Translator translator;
  EXPECT_EQ(translator.FindMaterialIndex("wood"), 0);
  EXPECT_EQ(translator.FindMaterial("wood"), nullptr);
  for (const char* name : {"stone", "glass", "steel"}) {
    Bab_Material material;
    material.name = name;
    translator.AddMaterial(material);
  }
  // A missing name answers the material count, 0 in the empty list and 3 here, so an index must be
  // compared with the count before use.
  EXPECT_EQ(translator.FindMaterialIndex("wood"), 3);
  EXPECT_EQ(translator.FindMaterialIndex("glass"), 1);
  EXPECT_EQ(translator.FindMaterial("steel"), translator.GetMaterial(2));
  Bab_Material out;
  translator.GetMaterial(7u, out);  // past the count: nothing
  EXPECT_EQ(out.name, "");
  translator.GetMaterial(0u, out);
  EXPECT_EQ(out.name, "stone");
  EXPECT_STREQ(translator.GetMaterialName(1), "glass");
}

TEST(TranslatorInterfaces, CurrentRecordsGrowByOneUntilNext) {
  TW_Translator translator;
  Bab_CameraRecord* camera = translator.CurrentCamera();
  // Asking again without a Next gives the same record, and the count stays 1.
  EXPECT_EQ(translator.CurrentCamera(), camera);
  EXPECT_EQ(translator.GetCameraCount(), 1);
  translator.CurrentLight();
  translator.NextLight();
  translator.CurrentLight();
  EXPECT_EQ(translator.GetLightCount(), 2);
  // A Next without its Current leaves a record in its default state.
  translator.NextSmoke();
  translator.NextSmoke();
  ASSERT_NE(translator.CurrentSmoke(), nullptr);
  // The two Next calls added a record each and CurrentSmoke opened the third.
  EXPECT_EQ(translator.GetSmokeCount(), 3);
  EXPECT_EQ(translator.CurrentEffector()->rotationOrder, 5);
  EXPECT_EQ(translator.CurrentEffector()->boneFlags[7], 255);
  Bab_GroupHeaderRecord* header = translator.NewGroupHeader();
  // The pointer is compared before another header is added, so the check does not rest on it
  // surviving the list's growth.
  EXPECT_EQ(translator.GetGroupHeader(0), header);
  translator.NewGroupHeader();
  EXPECT_EQ(translator.GetGroupHeaderCount(), 2);
  EXPECT_TRUE(translator.GetGroupHeader(1)->worldMatrix.Equals(Atlas::kIdentityMatrix4));
  translator.SetSourceCode(12);
  EXPECT_EQ(translator.GetSourceCode(), 12);
}

}  // namespace

// The preset records' helpers: light sections, light directions and a map's
// angles and opacity.
#include <gtest/gtest.h>

#include <cmath>

#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ibl_records.h"
#include "animator/scene/map_record.h"

namespace {

TEST(IBLRecordsTest, LightSectionsReadTheirOwnKeysWithDefaultsForWhatIsMissing) {
  CFileIBL ibl;
  ibl.DeclareSections();
  // The sun's keys begin with SUN and those of a numbered light with LIGHT, yet the same helpers
  // must read both.
  CINISection* sun = ibl.FindSection("Sun");
  sun->FindEntry("SUNmulti")->SetReal(3.5);
  sun->FindEntry("SUNcolor")->SetColor(10, 20, 30);
  sun->FindEntry("SUNu")->SetReal(0.25);
  CINISection* named = ibl.DeclareLightSection(1);
  named->FindEntry("LIGHTname")->SetText("  key\t");
  // This name is made up of white space alone, so trimming leaves nothing and the placeholder is
  // shown, just as for a section with no name entry.
  CINISection* blank = ibl.DeclareLightSection(2);
  blank->FindEntry("LIGHTname")->SetText(" \r\n ");
  // A section without any entries, which makes every helper fall back on its default: white,
  // intensity 1 and direction 0, 0.
  CINISection bare("Light9");

  EXPECT_EQ(LightDisplayName(*sun), "Sun");
  EXPECT_EQ(LightDisplayName(*named), "key");
  EXPECT_EQ(LightDisplayName(*blank), "<Unnamed Light>");
  EXPECT_EQ(LightDisplayName(bare), "<Unnamed Light>");
  std::uint8_t rgb[3];
  LightColor(*sun, rgb);
  EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{10, 20, 30}));
  LightColor(bare, rgb);
  EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(LightIntensity(*sun), 3.5);
  EXPECT_EQ(LightIntensity(bare), 1.0);
  // Both start at -1, which no result can be, so an output left unwritten would show.
  double u = -1, v = -1;
  LightDirectionUV(*sun, &u, &v);
  EXPECT_EQ(u, 0.25);
  // SUNv was not given a value, so v takes its default while u comes from the section.
  EXPECT_EQ(v, 0.0);
  LightDirectionUV(bare, &u, &v);
  EXPECT_EQ(u, 0.0);
}

TEST(IBLRecordsTest, DirectionsAndImageCoordinatesAreEachOthersInverse) {
  const Atlas::Vector3 pole = UVToDirection(0, 0);
  EXPECT_NEAR(pole.x, 0, 1e-12);
  EXPECT_NEAR(pole.y, 0, 1e-12);
  EXPECT_NEAR(pole.z, 1, 1e-12);
  double u = -1, v = -1;
  // A zero vector has no direction; it must give 0, 0 and not the NaN that dividing by its length
  // would produce.
  DirectionToUV(Atlas::Vector3(0, 0, 0), &u, &v);
  EXPECT_EQ(u, 0);
  EXPECT_EQ(v, 0);
  // v runs from 0 at the +z pole to 1 at the opposite one, so a horizontal direction has v = 0.5.
  // Negative x is half a turn round, hence u = 0.5.
  DirectionToUV(Atlas::Vector3(-1, 0, 0), &u, &v);
  EXPECT_NEAR(u, 0.5, 1e-12);
  EXPECT_NEAR(v, 0.5, 1e-12);
  // Away from the poles every (u, v) comes back.
  for (int i = 0; i < 9; ++i) {
    // j stops at 1 and 5, so v0 runs from 1/6 to 5/6. At the poles all values of u give the same
    // direction, and u could not come back.
    for (int j = 1; j <= 5; ++j) {
      const double u0 = i / 9.0, v0 = j / 6.0;
      const Atlas::Vector3 d = UVToDirection(u0, v0);
      EXPECT_NEAR(std::hypot(d.x, d.y, d.z), 1.0, 1e-12);
      // The direction is made four times as long, since the conversion must not depend on its
      // length.
      DirectionToUV(Atlas::Vector3(d.x * 4, d.y * 4, d.z * 4), &u, &v);
      // Near the seam u may come back as 0.9999999 for 0. The remainder turns that difference into
      // about -1e-7, where a plain subtraction would give almost 1.
      EXPECT_NEAR(std::remainder(u - u0, 1.0), 0.0, 1e-6) << u0 << " " << v0 << ": u is periodic";
      EXPECT_TRUE(u >= 0 && u < 1) << u;
      EXPECT_NEAR(v, v0, 1e-6) << u0 << " " << v0;
    }
  }
}

TEST(IBLRecordsTest, AnEntrysMapCodeIsOneWithoutAUsableMapKey) {
  CFileIBL ibl;
  ibl.DeclareSections();
  CINISection* background = ibl.FindSection("Background");
  EXPECT_EQ(IBLMapEntry(background).MapCode(), 1) << "no value";
  background->FindEntry("BGmap")->SetInteger(203);
  EXPECT_EQ(IBLMapEntry(background).MapCode(), 203);
  CINISection texts("Background2");
  // The text reads 203 but the entry is of the text kind, so it is not converted and the code
  // falls back to 1.
  texts.AddEntry("BGmap", kINIText)->SetText("203");
  EXPECT_EQ(IBLMapEntry(&texts).MapCode(), 1) << "not an integer entry";
  CINISection none("Background3");
  EXPECT_EQ(IBLMapEntry(&none).MapCode(), 1) << "no entry";
  EXPECT_EQ(IBLMapEntry(nullptr).MapCode(), 1);
}

TEST(IBLRecordsTest, AMapWithoutChannelsKeepsItsAnglesAndOpacityInTheRecord) {
  MapRecord map;
  // Index 0 holds the vertical angle and index 1 the horizontal one; different values reveal a
  // swap.
  map.rotation[0] = 15;
  map.rotation[1] = 40;
  map.opacity = 0.75;
  double vertical = 0, horizontal = 0;
  MapRecordGetAngles(map, &vertical, &horizontal);
  EXPECT_EQ(vertical, 15);
  EXPECT_EQ(horizontal, 40);
  const double turned = 270;
  // Null for the vertical angle means leave it alone, so one angle can be set without reading the
  // other first.
  MapRecordSetAngles(map, nullptr, &turned);
  EXPECT_EQ(map.rotation[0], 15) << "a null angle stays";
  EXPECT_EQ(map.rotation[1], 270);
  EXPECT_EQ(MapRecordGetOpacity(map), 0.75);
  MapRecordSetOpacity(map, 0.5);
  EXPECT_EQ(map.opacity, 0.5);
}

}  // namespace

// Foreign model files through the program's roads: a LightWave LWO2 object
// imported into a new project renders with its surface's colour, and the
// scene's model exported as DXF, OBJ and LightWave reads back with its
// polygons.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "animator/files/object_file_import.h"
#include "animator/files/project_operations.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/translators/export/fm_dxf_exporter.h"
#include "animator/translators/export/fm_lightwave_exporter.h"
#include "animator/translators/export/fm_obj_exporter.h"
#include "animator/translators/fm_fact_importer.h"
#include "animator/translators/import_options.h"
#include "animator/translators/model_road.h"
#include "animator/translators/tests/lightwave_writer.h"
#include "animator/translators/translator_registry.h"
#include "animator/translators/translator_startup.h"
#include "animator/translators/tw_translator.h"
#include "base/files/strm_file_stream.h"
#include "object_file_polygons.h"
#include "imported_model_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace lightwave_test;
using rendered_scene::Rgb;

// A red square of side 2 across the origin in the plane x = 0, as two
// triangles seen from either side, with texture coordinates.
Bytes RedSquareLwo2() { return UvSquareLwo2({0, -1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1}, true, {1, 0, 0}); }

// The translators start before the program, as in it, with every module.
class ImportedForeignModel : public rendered_scene::ImportedModelTest {
 protected:
  ImportedForeignModel() : ImportedModelTest(true) {}
  static int PolygonsOf(const Atlas::FS_Locator& objectFile) { return ObjectFilePolygons(objectFile); }
};

TEST_F(ImportedForeignModel, AnLwo2ObjectRendersAndEveryExportReadsBackWithItsPolygons) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "paint.prj").c_str()))) << LastAlert();
  UseTestOutput();
  gProjectTime.rangeMode = 3;
  MapsOff();
  const fs::path source = folder_ / "paint.lwo";
  {
    const Bytes bytes = RedSquareLwo2();
    std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  }
  const Atlas::FS_Locator objectFile = ImportThroughRoad(source);
  ASSERT_FALSE(objectFile.IsEmpty());
  EXPECT_EQ(objectFile.PathString(), (folder_ / "paint_lwo.fac").string());
  // The import's clean-up keeps one of each pair of opposite triangles (the
  // pair makes a double-sided polygon).
  const int polygons = PolygonsOf(objectFile);
  EXPECT_EQ(polygons, 2);
  Element* model = ImportObjectFile(kImportSilent, objectFile, Atlas::FS_Locator());
  ASSERT_TRUE(model) << LastAlert();

  AimCameraAtOrigin();
  const Rgb frame = RenderFrameZero();
  ASSERT_EQ(frame.width, 320);
  const std::uint8_t* middle = frame.At(160, 120);
  EXPECT_GT(middle[0], 100) << int(middle[0]) << ", " << int(middle[1]) << ", " << int(middle[2]);
  EXPECT_LT(middle[1], middle[0] / 4);
  EXPECT_LT(middle[2], middle[0] / 4);
  EXPECT_EQ(frame.At(0, 0)[2], 128);  // the background in the corner

  // File > Export of the model's groups, selected, in each format, and back.
  std::vector<Element*> groups;
  for (Element* e = Element_FirstOfKind(kKindGroup); e; e = Element_NextOfKind(e)) groups.push_back(e);
  ASSERT_FALSE(groups.empty());
  BabelLib::Fm_DXFExporter dxf;
  BabelLib::Fm_OBJExporter obj;
  BabelLib::Fm_LightwaveExporter lwo;
  for (BabelLib::Bab_Exporter* exporter : std::vector<BabelLib::Bab_Exporter*>{&dxf, &obj, &lwo}) {
    const fs::path exported = folder_ / (std::string("exported.") + exporter->GetExtensions());
    ASSERT_TRUE(BabelLib::ExportElementsCommand(groups, Atlas::FS_Locator(exported.c_str()), exporter)) << LastAlert();
    const Atlas::FS_Locator back = ImportThroughRoad(exported);
    ASSERT_FALSE(back.IsEmpty()) << exported;
    EXPECT_EQ(PolygonsOf(back), polygons) << exported;
  }
}

}  // namespace

// Element names as users give them, with quotes, spaces and bytes of other
// scripts, written in each motion format and read back onto a new scene.
#include "animator/interchange/motion/motion_export.h"
#include "animator/interchange/motion/tests/motion_scene_test.h"
#include "animator/interchange/motion/twa_file.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"

using namespace motion_test;

namespace {

using MotionNamesRoundTrip = MotionSceneTest;

TEST_F(MotionNamesRoundTrip, EveryFormatReadsBackWhatItWroteWhateverTheNames) {
  const char* names[] = {"Arm \"L\"", "Hand \xE9\xFF", "Foot\\"};
  for (const std::int16_t format : {kExportBVA, kExportBVH, kExportTWA}) {
    SCOPED_TRACE(format);
    ElementList_DeleteAll();
    feedback_.alerts.clear();
    std::vector<Element*> candidates;
    for (const char* name : names) {
      Element* e = Element_CreateNamed(kKindEffector, FWStr<31>(name));
      Element_AddToScene(e);
      candidates.push_back(e);
    }
    if (format == kExportBVH) candidates.resize(1);  // one skeleton
    MotionExportSettings settings;
    MotionExportSettings_Init(settings, format);
    settings.selectionMode = kExportWholeList;
    settings.lastFrame = 2;
    ASSERT_TRUE(MotionExport_BuildList(settings, &candidates));
    const auto out = ScratchPath("names.motion");
    ASSERT_TRUE(MotionExport_WriteFile(settings, Atlas::FS_Locator(out.c_str())));
    // The formats that end a name at a space write another character for it,
    // TWA one for a quote.
    std::vector<std::string> written;
    for (const MotionExportEntry& entry : settings.entries) {
      FWDynamicString name;
      MotionExport_WrittenName(entry.element, name);
      written.push_back(format == kExportTWA ? TwaFile_WrittenName(entry.element)
                                             : std::string(name.CString(), name.Length()));
    }
    ElementList_DeleteAll();
    MotionImportState state;
    EXPECT_TRUE(ImportOntoNewScene(state, out.string())) << ReadText(out);
    EXPECT_TRUE(feedback_.alerts.empty()) << (feedback_.alerts.empty() ? "" : feedback_.alerts[0]) << "\n" << ReadText(out);
    for (const std::string& name : written) EXPECT_NE(Named(name.c_str()), nullptr) << name << "\n" << ReadText(out);
    MotionImport_Release(state);
  }
}

}  // namespace

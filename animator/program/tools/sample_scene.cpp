// Writes the sample project the README opens and renders: a red ball and a
// blue box on a grey floor, two lights (the key light casts ray-traced
// shadows) and a camera that moves round them over five frames.  The models
// go through the model import road, the project through the project writer
// and the render job through the render hand-off, as the program's own
// commands do, so the files are the program's own.
// The same frames go to the render manager as a farm job, published by the
// hand-off into the job tree as the Render menu's farm render does.
// Usage: sample_scene RESOURCE_FILE FOLDER
// FOLDER gets sample.prj with its model files, sample.ccn (the job: PNG
// frames into FOLDER/frames), farm-job/ with the published farm job (PNG
// frames into FOLDER/farm-frames) and models/ (the import sources).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/records/light_record.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/object_file_import.h"
#include "animator/files/project_operations.h"
#include "animator/handoff/handoff_job.h"
#include "animator/handoff/render_driver.h"
#include "animator/media/image_output_spec.h"
#include "animator/program/headless_program.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/translators/fm_fact_exporter.h"
#include "animator/translators/fm_fact_importer.h"
#include "animator/translators/import_options.h"
#include "animator/translators/model_road.h"
#include "animator/translators/translator_registry.h"
#include "animator/translators/tw_translator.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/files/strm_file_stream.h"

namespace {

namespace fs = std::filesystem;

// Alerts and questions go to standard error; every question is declined.
class PrintedFeedback : public UserFeedbackServices {
 public:
  std::int16_t ShowAlert(std::int16_t, const FWString& text) override {
    std::fprintf(stderr, "sample_scene: %s\n", text.CString());
    return 1;
  }
  ThreeWayAnswer AskThreeWay(const FWString& text) override {
    std::fprintf(stderr, "sample_scene: declined: %s\n", text.CString());
    return kAnswerCancel;
  }
  bool AskYesNo(const FWString& text) override {
    std::fprintf(stderr, "sample_scene: declined: %s\n", text.CString());
    return false;
  }
  void StatusStackPush(const FWString&) override {}
  void User_PopStatus() override {}
  void User_PushProgressPhase(const FWString&, const FWString&, std::int32_t, std::int32_t, std::int32_t) override {}
  void User_SetProgress(std::int32_t) override {}
  void User_PopProgressPhase() override {}
};

BabelLib::Bab_Material Coloured(double r, double g, double b) {
  BabelLib::Bab_Material m;
  m.diffuseColor = {1, float(r), float(g), float(b)};
  m.ambientColor = {1, float(r), float(g), float(b)};
  m.specularLevel = 0.3;
  return m;
}

// A model file of one group; `add` gives its points and polygons.
template <class Add>
fs::path WriteModel(const fs::path& folder, const char* name, const BabelLib::Bab_Material& material, Add add) {
  TW_Translator model;
  model.AddMaterial(material);
  model.SetCurrentMaterial(0);
  model.SelectGroup(0);
  model.SetGroupName(name);
  add(model);
  const fs::path path = folder / (std::string(name) + ".fac");
  Atlas::Strm_FileStream out(Atlas::FS_Locator(path.c_str()), Atlas::kStrmWrite);
  BabelLib::Fm_FactExporter().Export(model, out);
  out.Flush();
  return path;
}

constexpr BabelLib::Bab_ARGB kWhite{255, 255, 255, 255};

// A box from (x0, y0, z0) to (x1, y1, z1), y up, faces turned outwards.
void AddBox(TW_Translator& t, double x0, double y0, double z0, double x1, double y1, double z1) {
  for (int i = 0; i < 8; ++i) t.SetPoint(i, i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0);
  const unsigned long faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (int f = 0; f < 6; ++f) t.AddPolygon(f, {faces[f][0], faces[f][1], faces[f][2], faces[f][3]}, kWhite);
}

// A sphere of `radius` about (cx, cy, cz): `segments` round, half as many rings.
void AddSphere(TW_Translator& t, double radius, double cx, double cy, double cz, int segments) {
  const int rings = segments / 2;
  int n = 0;
  t.SetPoint(n++, cx, cy + radius, cz);
  for (int i = 1; i < rings; ++i) {
    const double theta = M_PI * i / rings;
    for (int j = 0; j < segments; ++j) {
      const double phi = 2 * M_PI * j / segments;
      t.SetPoint(n++, cx + radius * std::sin(theta) * std::cos(phi), cy + radius * std::cos(theta),
                 cz + radius * std::sin(theta) * std::sin(phi));
    }
  }
  const unsigned long bottom = static_cast<unsigned long>(n);
  t.SetPoint(n++, cx, cy - radius, cz);
  auto at = [&](int ring, int j) { return static_cast<unsigned long>(1 + (ring - 1) * segments + (j % segments)); };
  int p = 0;
  for (int j = 0; j < segments; ++j) {
    t.AddPolygon(p++, {0, at(1, j + 1), at(1, j)}, kWhite);
    for (int i = 1; i + 1 < rings; ++i) t.AddPolygon(p++, {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)}, kWhite);
    t.AddPolygon(p++, {at(rings - 1, j), at(rings - 1, j + 1), bottom}, kWhite);
  }
}

bool Import(const fs::path& source, const fs::path& folder) {
  Atlas::FS_Locator target((folder.string() + "/").c_str());
  ImportOptions options;
  BabelLib::ImportOptionsInit(options);
  options.skipOptionsDialog = true;
  options.skipReport = true;
  return BabelLib::ImportModelWithReport(Atlas::FS_Locator(source.c_str()), target, true, options) &&
         ImportObjectFile(kImportSilent, target, Atlas::FS_Locator()) != nullptr;
}

Channel* ChannelOf(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }

void SetThree(Element* e, std::int32_t id, double x, double y, double z) {
  const double v[3] = {x, y, z};
  Channel_SetValue(ChannelOf(e, id), ValueTypeThree, v, 0);
}

void KeyThree(Element* e, std::int32_t id, std::int32_t frame, double x, double y, double z) {
  const double v[3] = {x, y, z};
  Channel_InsertKey(ChannelOf(e, id), Time_FrameToTime(frame), ValueTypeThree, v);
}

// The farm job goes into the job tree of this run's own data folder, and
// from there into FOLDER/farm-job whole: a user copies it into the manager's
// job folder.
bool WriteFarmJob(Element* camera, ImageOutputSpec output, const fs::path& folder) {
  fs::create_directories(folder / "farm-frames");
  output.outputFolder = Atlas::FS_Locator((folder / "farm-frames").c_str());
  SetDefaultImageOutputSpec(output);
  Atlas::FS_Locator jobs;
  Atlas::FS_FarmJobsFolder(jobs);
  if (jobs.IsEmpty()) return false;
  if (!RenderToRenderer(camera, Atlas::FS_Locator(), kRenderFarm, FWStr<16>("Sample"))) return false;
  std::vector<fs::path> published;
  std::error_code listed;
  for (const auto& e : fs::directory_iterator(jobs.PathString(), listed))
    if (e.path().filename().string().rfind("Sample", 0) == 0) published.push_back(e.path());
  if (published.size() != 1) return false;
  std::error_code error;
  fs::create_directories(folder / "farm-job", error);
  if (!error) fs::rename(published.front(), folder / "farm-job" / published.front().filename(), error);
  if (error) std::fprintf(stderr, "sample_scene: the farm job could not be moved: %s\n", error.message().c_str());
  return !error;
}

bool WriteSample(const fs::path& folder) {
  const fs::path sources = folder / "models";
  fs::create_directories(sources);
  fs::create_directories(folder / "frames");
  if (!NewProject(Atlas::FS_Locator((folder / "sample.prj").c_str()))) return false;

  // Five PNG frames of 320 x 240 into "frames".
  ImageOutputSpec output;
  GetDefaultImageOutputSpec(&output);
  output.formatCode = kOutputPng;
  output.name = "sample.png";
  output.qualityLevel = 7;  // no alpha channel: the background is painted
  output.outputFolder = Atlas::FS_Locator((folder / "frames").c_str());
  SetDefaultImageOutputSpec(output);
  gProjectTime.rangeMode = 2;
  gProjectTime.rangeFirst = 1;
  gProjectTime.rangeLast = 5;

  const fs::path floor = WriteModel(sources, "floor", Coloured(0.6, 0.6, 0.6),
                                    [](TW_Translator& t) { AddBox(t, -5, -0.1, -5, 5, 0, 5); });
  const fs::path ball = WriteModel(sources, "ball", Coloured(0.9, 0.15, 0.1),
                                   [](TW_Translator& t) { AddSphere(t, 1, 0, 1, -0.8, 48); });
  const fs::path box = WriteModel(sources, "box", Coloured(0.15, 0.3, 0.9),
                                  [](TW_Translator& t) { AddBox(t, 0.6, 0, 1, 2.0, 1.4, 2.4); });
  for (const fs::path& model : {floor, ball, box})
    if (!Import(model, folder)) return false;

  Element* camera = Element_FirstOfKind(kKindCamera);
  if (!camera) return false;
  CameraElement* record = Camera_Record(camera);
  record->ownFilmFormat = 1;
  record->filmFormat.width = 320;
  record->filmFormat.height = 240;
  record->filmFormat.filmPreset = 0;
  record->filmFormat.filmWidth = 4.0 / 3.0;
  record->filmFormat.filmHeight = 1;
  record->renderOptionBits |= 1u;  // the background colour on: a dusk blue
  const std::uint8_t dusk[4] = {255, 40, 56, 84};
  Channel_SetColorValue(ChannelOf(camera, 3070), dusk, 1);
  // The camera swings from the front to the side, looking at the ball.
  KeyThree(camera, 1010, 1, 10, 4, 0);
  KeyThree(camera, 1010, 5, 7, 4, 7);
  SetThree(camera, 1100, 0, 0.8, 0);

  // The key light, a radial light up on the left, casts traced shadows; a
  // second, dimmer light fills from the camera's side.
  Element* key = Element_FirstOfKind(kKindLight);
  if (!key) return false;
  LightSetType(key, 3);
  SetThree(key, 1010, -3, 6, 2);
  SetThree(key, 1100, 0, 0, 0);
  LightElement* keyRecord = Light_Record(key);
  keyRecord->flags[kLightShadowsOn] = 1;
  keyRecord->shadow.type = 1;
  Element* fill = Element_Create(kKindLight);
  if (!fill) return false;
  Element_AddToScene(fill);
  LightSetType(fill, 3);
  SetThree(fill, 1010, 8, 3, 4);
  SetThree(fill, 1100, 0, 0, 0);
  const std::uint8_t dim[4] = {255, 90, 90, 100};
  Channel_SetColorValue(ChannelOf(fill, 2050), dim, 1);

  if (!SaveProject(FWStr<1>(""))) return false;
  if (!RenderToRenderer(camera, Atlas::FS_Locator((folder / "sample.ccn").c_str()), kRenderLocal)) return false;
  return WriteFarmJob(camera, output, folder);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: sample_scene RESOURCE_FILE FOLDER\n");
    return 2;
  }
  const int resources = OpenResourceFileByName(argv[1]);
  if (resources <= 0) {
    std::fprintf(stderr, "sample_scene: cannot open the resource file %s\n", argv[1]);
    return 1;
  }
  PrintedFeedback feedback;
  UserFeedback::Install(&feedback);
  BabelLib::TranslatorStartup();
  StartHeadlessProgram();
  BabelLib::TranslatorRegistry::RegisterImporter(BabelLib::Fm_FactImporter());
  const bool written = WriteSample(fs::absolute(argv[2]));
  if (!written) std::fprintf(stderr, "sample_scene: the sample could not be written\n");
  BabelLib::TranslatorShutdown();
  UserFeedback::Install(nullptr);
  CloseResourceFile(resources);
  return written ? 0 : 1;
}

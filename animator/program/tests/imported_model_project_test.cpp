// Models brought in through the import road, as the program's File >
// Import Model... does: found by the registered importers, read, written as
// object files, loaded as a model, kept by the saved project, rendered by
// the renderer process where the camera sees them, and exported again.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/channels/tests/channel_test_support.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/shader_values.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/fact_record_transfer.h"
#include "animator/files/object_file_import.h"
#include "animator/files/project_operations.h"
#include "animator/handoff/render_driver.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/map_record.h"
#include "animator/translators/fm_fact_exporter.h"
#include "animator/translators/fm_fact_importer.h"
#include "animator/translators/group.h"
#include "animator/translators/mesh/import_pipeline.h"
#include "animator/translators/import_options.h"
#include "animator/translators/model_road.h"
#include "animator/translators/tests/three_ds_writer.h"
#include "animator/translators/translator_registry.h"
#include "animator/translators/translator_startup.h"
#include "animator/translators/tw_translator.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_memory_stream.h"
#include "framework/application.h"
#include "framework/dependable.h"
#include "framework/event_manager.h"
#include "framework/headless/headless_window_system.h"
#include "framework/image_codec/png_file.h"
#include "framework/modal_stack.h"
#include "framework/window_system.h"
#include "imported_model_fixture.h"

namespace {

namespace fs = std::filesystem;
using rendered_scene::ReadRgbPng;
using rendered_scene::Rgb;

bool Background(const std::uint8_t* p) { return p[0] == 0 && p[1] == 64 && p[2] == 128; }

// The translators start first, as in the program: their first start takes
// up the file module, which the program's folders live in.
class ImportedModelProject : public rendered_scene::ImportedModelTest {
 protected:
  // The model file: a cube of side 2 about the origin, six white quads.
  fs::path WriteCube(const char* name) {
    TW_Translator cube;
    cube.SelectGroup(0);
    cube.SetGroupName("box");
    for (int i = 0; i < 8; ++i) cube.SetPoint(i, i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    const unsigned long faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int f = 0; f < 6; ++f)
      cube.AddPolygon(f, {faces[f][0], faces[f][1], faces[f][2], faces[f][3]}, BabelLib::Bab_ARGB{255, 255, 255, 255});
    const fs::path path = folder_ / name;
    Atlas::Strm_FileStream out(Atlas::FS_Locator(path.c_str()), Atlas::kStrmWrite);
    BabelLib::Fm_FactExporter().Export(cube, out);
    out.Flush();
    return path;
  }
  static int ScenePolygons() {
    int polygons = 0;
    for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g))
      if (GroupDisplayMesh* mesh = Group_GetModel(g); mesh && mesh->faceSet) polygons += mesh->faceSet->PolygonCount();
    return polygons;
  }

  // A new project with the file imported into it; the object file written.
  // The options dialog is run when `throughDialogs` (its answers typed ahead).
  Atlas::FS_Locator ImportIntoNewProject(const fs::path& source, bool throughDialogs = false) {
    Atlas::FS_Locator target((folder_.string() + "/").c_str());
    EXPECT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "model.prj").c_str()))) << LastAlert();
    UseTestOutput();
    gProjectTime.rangeMode = 3;
    MapsOff();
    ImportOptions options;
    BabelLib::ImportOptionsInit(options);
    options.skipOptionsDialog = !throughDialogs;
    EXPECT_TRUE(BabelLib::ImportModelWithReport(Atlas::FS_Locator(source.c_str()), target, true, options))
        << LastAlert();
    EXPECT_NE(ImportObjectFile(kImportSilent, target, Atlas::FS_Locator()), nullptr) << LastAlert();
    return target;
  }
  void SaveAndReopen() {
    EXPECT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
    FreeScene();
    EXPECT_TRUE(OpenProject()) << LastAlert();
  }
  static void ExpectBackgroundCorners(const Rgb& frame) {
    for (const auto& [x, y] : {std::pair{0, 0}, {319, 0}, {0, 239}, {319, 239}})
      EXPECT_TRUE(Background(frame.At(x, y))) << x << ", " << y;
  }
  // A checker of two red and two blue texels as the diffuse map of a
  // square facing the camera, imported with its maps switched on.
  void ImportCheckerSquare();
};

TEST_F(ImportedModelProject, AnImportedModelIsSavedReopenedAndRendered) {
  const Atlas::FS_Locator target = ImportIntoNewProject(WriteCube("box.fac"));
  EXPECT_EQ(fs::path(target.PathString()).filename(), "box_fac.fac");
  ASSERT_EQ(ScenePolygons(), 6);
  AimCameraAtOrigin();
  SaveAndReopen();
  EXPECT_EQ(ScenePolygons(), 6) << "the model is in the reopened project";
  const Rgb frame = RenderFrameZero();
  ASSERT_EQ(frame.width, 320);
  EXPECT_FALSE(Background(frame.At(160, 120))) << "the model in the middle";
  ExpectBackgroundCorners(frame);

  // The model exported as FACT again: the same group and polygons.  (The
  // program installs no camera and light record services for object files
  // yet, so the model's group is exported alone.)
  std::vector<Element*> models;
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g)) models.push_back(g);
  const fs::path again = folder_ / "again.fac";
  BabelLib::Fm_FactExporter fact;
  ASSERT_TRUE(BabelLib::ExportElementsCommand(models, Atlas::FS_Locator(again.c_str()), &fact)) << LastAlert();
  TW_Translator back;
  {
    Atlas::Strm_FileStream in(Atlas::FS_Locator(again.c_str()), Atlas::kStrmRead);
    ImportOptions readOptions;
    BabelLib::Fm_FactImporter().Import(back, in, readOptions);
  }
  int groups = 0, polygons = 0;
  for (GroupSpace::Group* g = back.FirstGroup(); g; g = back.NextGroup()) {
    if (g->polygonStarts->items.empty()) continue;
    ++groups;
    polygons += int(g->polygonStarts->items.size());
  }
  EXPECT_EQ(groups, 1);
  EXPECT_EQ(polygons, 6);
}

// A cube of side 2 about the origin.
const float kCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                              {-1, -1, 1},  {1, -1, 1},  {-1, 1, 1},  {1, 1, 1}};
const int kQuads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void ImportedModelProject::ImportCheckerSquare() {
  std::vector<std::uint8_t> bgra(4 * 2 * 2, 255);
  for (int texel = 0; texel < 4; ++texel) {
    const bool red = texel == 0 || texel == 3;
    bgra[4 * texel + 0] = red ? 0 : 255;
    bgra[4 * texel + 1] = 0;
    bgra[4 * texel + 2] = red ? 255 : 0;
  }
  std::string message;
  EXPECT_TRUE(FWWritePngBGRA(folder_ / "checker.png", bgra.data(), 2, 2, 8, message)) << message;
  WriteText(folder_ / "square.mtl", "newmtl checker\nKd 1 1 1\nmap_Kd checker.png\n");
  WriteText(folder_ / "square.obj",
            "mtllib square.mtl\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
            "g square\nusemtl checker\nf 1/1 2/2 3/3 4/4\nf 4/4 3/3 2/2 1/1\n");
  ImportIntoNewProject(folder_ / "square.obj");
  SwitchMaps(true);
  AimCameraAtOrigin();
  // The map is projected flat along z: the camera looks at the square along z.
  SetThree(Element_FirstOfKind(kKindCamera), 1010, 0, 0, 10);
}

// usemtl "red" from the library the file names.
fs::path WriteObj(const fs::path& folder) {
  std::string text = "mtllib cube colours.mtl\n";
  for (const auto& c : kCorners)
    text += "v " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + "\n";
  text += "g cube\nusemtl red\n";
  for (const auto& q : kQuads)
    text += "f " + std::to_string(q[0] + 1) + " " + std::to_string(q[1] + 1) + " " + std::to_string(q[2] + 1) + " " +
            std::to_string(q[3] + 1) + "\n";
  WriteText(folder / "cube.obj", text);
  WriteText(folder / "cube colours.mtl", "newmtl red\nKd 1 0 0\n");
  return folder / "cube.obj";
}

// Six 3DFACEs on the layer "Box", red (colour 1) in the layer table.
fs::path WriteDxf(const fs::path& folder) {
  std::string text = "999\nmade by hand\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nBox\n62\n1\n0\nENDTAB\n"
                     "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (const auto& q : kQuads) {
    text += "0\n3DFACE\n8\nBox\n";
    for (int k = 0; k < 4; ++k)
      for (int axis = 0; axis < 3; ++axis)
        text += std::to_string(10 * (axis + 1) + k) + "\n" + std::to_string(kCorners[q[k]][axis]) + "\n";
  }
  text += "0\nENDSEC\n0\nEOF\n";
  WriteText(folder / "cube.dxf", text);
  return folder / "cube.dxf";
}

// One mesh object "Box" of twelve triangles with the red material.
fs::path Write3ds(const fs::path& folder) {
  using namespace three_ds;
  std::vector<std::array<float, 3>> points;
  for (const auto& c : kCorners) points.push_back({c[0], c[1], c[2]});
  std::vector<std::array<std::uint16_t, 3>> faces;
  for (const auto& q : kQuads) {
    faces.push_back({std::uint16_t(q[0]), std::uint16_t(q[1]), std::uint16_t(q[2])});
    faces.push_back({std::uint16_t(q[2]), std::uint16_t(q[3]), std::uint16_t(q[0])});
  }
  std::vector<std::uint16_t> all(faces.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = std::uint16_t(i);
  const std::string editor =
      Chunk(kEditor, Material("red", 255, 0, 0) + Object("Box", Mesh(Points(points) + Faces(faces, FaceMaterials("red", all)))));
  WriteText(folder / "cube.3ds", Chunk(kMain, Chunk(kVersion, U32(3)) + editor));
  return folder / "cube.3ds";
}

struct Format {
  const char* name;
  std::function<fs::path(const fs::path&)> write;
};
void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

class ImportedFormatsProject : public ImportedModelProject, public ::testing::WithParamInterface<Format> {
 protected:
  // Groups of the scene, and those with polygons.
  static std::pair<int, int> SceneGroups() {
    int groups = 0, withPolygons = 0;
    for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g)) {
      ++groups;
      GroupDisplayMesh* mesh = Group_GetModel(g);
      if (mesh && mesh->faceSet && mesh->faceSet->PolygonCount() > 0) ++withPolygons;
    }
    return {groups, withPolygons};
  }
};

TEST_P(ImportedFormatsProject, TheModelIsImportedSavedReopenedAndRenderedInItsColour) {
  ImportIntoNewProject(GetParam().write(folder_));
  EXPECT_EQ(SceneGroups(), (std::pair{1, 1})) << "one model of one group";
  AimCameraAtOrigin();
  SaveAndReopen();
  EXPECT_EQ(SceneGroups(), (std::pair{1, 1})) << "the model is in the reopened project";
  // An imported material's reflection flags (8 by default) land in the
  // group's render flags, whose bit 3 keeps a group out of the camera's
  // image; until the two meanings are parted the test clears the bit.
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g))
    if (GroupElement* record = Group_Record(g)) record->material.values[1] &= ~8;
  const Rgb frame = RenderFrameZero();
  ASSERT_EQ(frame.width, 320);
  const std::uint8_t* middle = frame.At(160, 120);
  EXPECT_GT(int(middle[0]), int(middle[1]) + 40) << "red: " << int(middle[0]) << " " << int(middle[1]) << " "
                                                << int(middle[2]);
  EXPECT_GT(int(middle[0]), int(middle[2]) + 40);
  ExpectBackgroundCorners(frame);
}

INSTANTIATE_TEST_SUITE_P(Formats, ImportedFormatsProject,
                         ::testing::Values(Format{"obj", WriteObj}, Format{"dxf", WriteDxf}, Format{"3ds", Write3ds}),
                         [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

// The cube's faces as OBJ statements, one line each, with the corners'
// texture coordinates when `withUVs`.
std::string ObjCube(bool withUVs) {
  std::string text;
  for (const auto& c : kCorners)
    text += "v " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + "\n";
  if (withUVs) text += "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
  for (const auto& q : kQuads) {
    text += "f";
    for (int k = 0; k < 4; ++k)
      text += " " + std::to_string(q[k] + 1) + (withUVs ? "/" + std::to_string(k + 1) : std::string());
    text += "\n";
  }
  return text;
}

// A material whose diffuse map is a picture beside the model: the model's
// group gets the map with the picture's own place and size, which the
// renderer is handed (an empty size hands it no picture).  The renderer's
// map shading itself is not in yet, so the render is not looked at.
// An older object file's parameter map ('MAPP': a map record, its
// extension and the map's opacity) comes through the import road as the
// model's texture map and stays with the saved project.
TEST_F(ImportedModelProject, AParameterMapOfAnObjectFileReachesTheModelAndIsKept) {
  TW_Translator holder;
  {
    Atlas::Strm_FileStream in(Atlas::FS_Locator(WriteCube("plain.fac").c_str()), Atlas::kStrmRead);
    ImportOptions options;
    BabelLib::Fm_FactImporter().Import(holder, in, options);
  }
  ASSERT_EQ(holder.GetGroupHeaderCount(), 1);
  Atlas::Strm_MemoryStream mapp;
  {
    FormScope form(mapp, Atlas::MakeFourCC("MAPP"));
    MapRecordBody record;
    record.projection = 1;
    ChunkWriteHeader(mapp, Atlas::MakeFourCC("TMAP"), kTextureMapSize);
    TransferTextureMap(mapp, &record, kTextureMapSize, 1);
    MapExtraRecord extension;
    ChunkWriteHeader(mapp, Atlas::MakeFourCC("TMEI"), kTextureMapExtraSize);
    TransferTextureMapExtra(mapp, &extension, kTextureMapExtraSize, 1);
    ChunkWriteHeader(mapp, Atlas::MakeFourCC("OPAC"), 8);
    Atlas::Strm_WriteDouble(mapp, 0.5);
    form.Complete();
  }
  holder.GetGroupHeader(0)->mapForms.emplace_back(mapp.Data(), mapp.Data() + mapp.Size());
  const fs::path mapped = folder_ / "mapped.fac";
  {
    Atlas::Strm_FileStream out(Atlas::FS_Locator(mapped.c_str()), Atlas::kStrmWrite);
    BabelLib::Fm_FactExporter().Export(holder, out);
    out.Flush();
  }
  ImportIntoNewProject(mapped);
  SaveAndReopen();
  Element* group = Element_FirstOfKind(kKindGroup);
  ASSERT_NE(group, nullptr);
  const auto* map = static_cast<const MapRecord*>(Element_GetTextureMaps(group));
  ASSERT_NE(map, nullptr) << "the parameter map";
  EXPECT_EQ(Atlas::ObjectNodeNext(map), nullptr);
  EXPECT_EQ(map->role, 1);
  EXPECT_EQ(map->projection, 1);
  EXPECT_EQ(map->opacity, 0.5);
  EXPECT_EQ(ScenePolygons(), 6);
}

TEST_F(ImportedModelProject, AnObjDiffuseMapReachesTheModelWithItsPicture) {
  std::vector<std::uint8_t> bgra(4 * 3 * 4, 0);
  for (std::size_t i = 0; i < bgra.size(); i += 4) bgra[i + 1] = bgra[i + 3] = 255;
  std::string message;
  ASSERT_TRUE(FWWritePngBGRA(folder_ / "leaf.png", bgra.data(), 4, 3, 16, message)) << message;
  WriteText(folder_ / "cube.mtl", "newmtl leaf\nKd 1 1 1\nmap_Kd leaf.png\n");
  WriteText(folder_ / "cube.obj", "mtllib cube.mtl\ng cube\nusemtl leaf\n" + ObjCube(true));
  ImportIntoNewProject(folder_ / "cube.obj");
  SaveAndReopen();
  Element* group = Element_FirstOfKind(kKindGroup);
  ASSERT_NE(group, nullptr);
  const auto* map = static_cast<const MapRecord*>(Element_GetTextureMaps(group));
  ASSERT_NE(map, nullptr) << "the diffuse map";
  EXPECT_EQ(Atlas::ObjectNodeNext(map), nullptr);
  std::error_code error;
  EXPECT_TRUE(fs::equivalent(map->imageFile.Locator().PathString(), folder_ / "leaf.png", error))
      << map->imageFile.Locator().PathString();
  for (const FWRect& r : {map->imageRect, map->cropRect}) {
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.Width(), 4);
    EXPECT_EQ(r.Height(), 3);
  }
}

// A checker of two red and two blue texels on a square that faces the
// camera: the material's diffuse map colours the render, one texel a
// quarter.  The picture is a PNG, which the renderer asks its host to read.
TEST_F(ImportedModelProject, AnObjDiffuseMapOfAPngColoursTheRender) {
  ImportCheckerSquare();
  SaveAndReopen();
  const Rgb frame = RenderFrameZero();
  ASSERT_EQ(frame.width, 320);
  int reds = 0, blues = 0;
  std::string seen;
  for (const auto& [x, y] : {std::pair{130, 90}, {190, 90}, {130, 150}, {190, 150}}) {
    const std::uint8_t* p = frame.At(x, y);
    seen += " (" + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + ")";
    reds += p[0] > 2 * p[2] + 40 && p[1] < p[0] / 2;
    blues += p[2] > 2 * p[0] + 40 && p[1] < p[2] / 2;
  }
  EXPECT_EQ(reds, 2) << seen;
  EXPECT_EQ(blues, 2) << seen;
  EXPECT_NEAR(frame.At(130, 90)[0], frame.At(190, 150)[0], 8) << "the diagonal quarters match:" << seen;
  ExpectBackgroundCorners(frame);
}

// A group with a flat checker map, a cylinder map whose offset is keyed at
// frames 0 and 10 and a shader map, saved, opened again and rendered at
// frame 5: the control file carries the cylinder's offset of frame 5 in its
// placement and the shader's saved values in its parameter block, and the
// picture is not the one of the same square without maps.
TEST_F(ImportedModelProject, AFlatAnAnimatedCylinderAndAShaderMapRenderAtFrame5AfterSaveAndOpen) {
  ImportCheckerSquare();
  Element* group = Element_FirstOfKind(kKindGroup);
  auto* flat = static_cast<MapRecord*>(Element_GetTextureMaps(group));
  ASSERT_NE(flat, nullptr);
  ASSERT_EQ(flat->projection, 1);
  MapRecord* cylinder = MapRecordCreate(group, 1, 2, 5, 3, nullptr);
  cylinder->imageFile = flat->imageFile;
  cylinder->imageRect = flat->imageRect;
  cylinder->cropRect = flat->cropRect;
  constexpr std::int32_t kOffsetChannel = 1000201;
  // The map's channels live in a folder of its own, as the map code makes them.
  constexpr std::int32_t kMapFolder = 1000200;
  Channel* folder = channel_test::AppendChannel(group, ChannelFolder, kMapFolder);
  const double at0[3] = {0, 0, 0}, at10[3] = {4, 8, 12};
  Channel* offset = channel_test::AppendChannel(group, ChannelThree, kOffsetChannel, folder, at0);
  ASSERT_NE(offset, nullptr);
  ASSERT_TRUE(Channel_InsertKey(offset, Time_FrameToTime(0), ValueTypeThree, at0));
  ASSERT_TRUE(Channel_InsertKey(offset, Time_FrameToTime(10), ValueTypeThree, at10));
  cylinder->channelFolder = kMapFolder;
  cylinder->placementChannels[MapChannels::kOffset] = kOffsetChannel;
  Atlas::ObjectNodeInsertAfter(flat, cylinder);
#ifdef TEST_SHADER_DIR
  // A shader map through the renderer's probe shader: its values come from
  // the shader's own template, and two of them are changed before the save.
  for (const char* file : {"probe_template_64.so", "probe_template_64.rsc"})
    fs::copy_file(fs::path(TEST_SHADER_DIR) / file, folder_ / file, fs::copy_options::overwrite_existing);
  MapRecord* shader = MapRecordCreate(group, 1, kProjectionShaderMap, 5, 3, nullptr);
  shader->imageFile.SetSource(Atlas::FS_Locator((folder_ / "probe_template_64.so").c_str()), false);
  ASSERT_TRUE(MapRecordLoadShaderValues(*shader)) << "the template read from the shader's resource file";
  ASSERT_EQ(shader->params.shaderValues->values.size(), 3u);
  const float scale = 2.5f;
  std::memcpy(&shader->params.shaderValues->values[0].value, &scale, 4);
  shader->params.shaderValues->values[2].value = 7;
  Atlas::ObjectNodeInsertAfter(cylinder, shader);
#endif
  SaveAndReopen();

  group = Element_FirstOfKind(kKindGroup);
  ASSERT_NE(group, nullptr);
  const auto* first = static_cast<const MapRecord*>(Element_GetTextureMaps(group));
  ASSERT_NE(first, nullptr);
  const auto* second = static_cast<const MapRecord*>(Atlas::ObjectNodeNext(first));
  ASSERT_NE(second, nullptr) << "the cylinder map is in the opened project";
  EXPECT_EQ(second->projection, 2);
  EXPECT_EQ(second->placementChannels[MapChannels::kOffset], kOffsetChannel);
#ifdef TEST_SHADER_DIR
  const auto* third = static_cast<const MapRecord*>(Atlas::ObjectNodeNext(second));
  ASSERT_NE(third, nullptr) << "the shader map is in the opened project";
  EXPECT_EQ(third->projection, kProjectionShaderMap);
  ASSERT_NE(third->params.shaderValues, nullptr);
#endif
  gProjectTime.rangeMode = 2;
  gProjectTime.rangeFirst = gProjectTime.rangeLast = 5;
  // The control file as the hand-off wrote it: the renderer deletes it.
  PlaceRenderer(REZARO_PATH);
  for (const auto& e : fs::directory_iterator(folder_ / "out")) fs::remove_all(e.path());
  ASSERT_TRUE(RenderToRenderer(Element_FirstOfKind(kKindCamera), Atlas::FS_Locator(Control().c_str()), 0))
      << LastAlert();
  const std::string control = ControlBytes();
  const std::string log = RunHost();
  EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << log;
  EXPECT_NE(log.find("error 0  0"), std::string::npos) << log;
  std::vector<fs::path> outputs;
  for (const auto& e : fs::directory_iterator(folder_ / "out")) outputs.push_back(e.path());
  ASSERT_EQ(outputs.size(), 1u) << log;
  const Rgb mapped = rendered_scene::ReadRgbPng(outputs.front());
  ASSERT_EQ(mapped.width, 320);
  // The placement's last row: minus the offset channel's value at frame 5,
  // which lies between the two keys'.
  double at5[3] = {};
  ChannelTiming request;
  ChannelTiming_Init(&request, 2, TimingNoStoreBit, 0, Time_FrameToTime(5), 0);
  Channel* offsetRead = Channel_FindById(Element_GetChannels(group), kOffsetChannel);
  ASSERT_NE(offsetRead, nullptr) << "the offset channel is in the opened project";
  Channel_Evaluate(offsetRead, &request, ValueTypeThree, at5);
  EXPECT_GT(at5[2], 0.5);
  EXPECT_LT(at5[2], 11.5);
  std::string row;
  for (double v : {-at5[0], -at5[1], -at5[2], 1.0}) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int b = 7; b >= 0; --b) row += char(bits >> (8 * b) & 0xFF);
  }
  EXPECT_NE(control.find(row), std::string::npos) << "the cylinder's placement at frame 5";
#ifdef TEST_SHADER_DIR
  // The shader's parameter block: the template's id and version, then the
  // values saved (Scale 2.5, Lit on, Count 7) a word each.
  const std::size_t block = control.find(std::string("PRB1\0\0\0\1", 8));
  ASSERT_NE(block, std::string::npos) << "the shader map's parameter block";
  const std::string words = control.substr(block + 8, 12);
  EXPECT_NE(words.find(std::string("\x40\x20\0\0", 4)), std::string::npos) << "Scale 2.5";
  EXPECT_NE(words.find(std::string("\0\0\0\x07", 4)), std::string::npos) << "Count 7";
  EXPECT_NE(words.find(std::string("\x80\0\0\0", 4)), std::string::npos) << "Lit on, the first bit of its word";
  EXPECT_NE(control.find("probe_template_64.so"), std::string::npos) << "the shader's file in the table";
#endif

  Atlas::ObjectNode* maps = Element_GetTextureMaps(group);
  Element_SetTextureMaps(group, nullptr);
  MapRecordListFree(maps);
  const Rgb plain = RenderFrameZero();
  ASSERT_EQ(plain.width, 320);
  EXPECT_NE(mapped.bytes, plain.bytes) << "the maps change the picture";
}

// The face towards the camera has a fifth corner in the middle of an edge:
// the road breaks it into triangles the object file can hold.
TEST_F(ImportedModelProject, AnObjFaceOfFiveCornersIsImportedAndRendered) {
  std::string text = "mtllib cube.mtl\ng cube\nusemtl red\n" + ObjCube(false);
  const std::string front = "f 2 4 8 6\n";
  ASSERT_NE(text.find(front), std::string::npos);
  text.replace(text.find(front), front.size(), "v 1 0 1\nf 2 4 8 9 6\n");
  WriteText(folder_ / "cube.mtl", "newmtl red\nKd 1 0 0\n");
  WriteText(folder_ / "cube.obj", text);
  ImportIntoNewProject(folder_ / "cube.obj");
  EXPECT_GE(ScenePolygons(), 8) << "five quads and the pentagon's triangles";
  AimCameraAtOrigin();
  SaveAndReopen();
  const Rgb frame = RenderFrameZero();
  ASSERT_EQ(frame.width, 320);
  for (const auto& [x, y] : {std::pair{160, 120}, {160, 100}, {160, 140}, {140, 120}, {180, 120}}) {
    const std::uint8_t* p = frame.At(x, y);
    EXPECT_GT(int(p[0]), int(p[1]) + 40) << x << ", " << y << " red: " << int(p[0]) << " " << int(p[1]) << " "
                                         << int(p[2]);
  }
  ExpectBackgroundCorners(frame);
}

// The import road as File > Import Model runs it, its dialogs answered by
// keys typed ahead on the headless window system: OK in the options, OK in
// the report.  The dialogs need the application object the program makes.
class ImportedModelThroughDialogs : public ImportedModelProject {
 protected:
  void SetUp() override {
    ImportedModelProject::SetUp();
    new FWApp;  // owns itself until FWDeleteApp
    ImportReportList().clear();
  }
  void TearDown() override {
    ImportReportList().clear();
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
    FWGetEventManager()->ResetQuit();
    FWGetModalStack() = {};
    ImportedModelProject::TearDown();
  }
  static FWHeadlessWindowSystem& Headless() { return dynamic_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem()); }
  static void Press(std::uint16_t key) {
    Headless().InjectKeyDown(key);
    Headless().InjectKeyUp(key);
  }
  // Whether no typed key is left over, the queue emptied.
  static bool KeysTaken() {
    FWNativeMessage m;
    const bool left = Headless().PeekMessage(m, false, [](const FWNativeMessage& x) { return x.kind == FWNativeKind::kKeyDown; });
    while (Headless().PeekMessage(m, true, [](const FWNativeMessage&) { return true; })) {
    }
    return !left;
  }
  static BabelLib::Bab_Importer* ObjImporter() {
    std::vector<BabelLib::Bab_Importer*> importers;
    BabelLib::TranslatorGetImporterList(importers);
    for (BabelLib::Bab_Importer* i : importers)
      if (std::string(i->GetExtensions()).find("obj") != std::string::npos) return i;
    return nullptr;
  }
};

// The cube's face towards the camera is wound inward; beside the cube a
// pentagon of another material faces the camera.  The renderer draws both
// sides of a face in its group's colour, so the face kept (the polygon
// count) and the winding fixed (the report) are what the pictures cannot
// tell.
TEST_F(ImportedModelThroughDialogs, AnObjWithAFlippedFaceAndAPentagonIsReportedAndRenderedWhole) {
  std::string text = "mtllib cube.mtl\ng cube\nusemtl red\n" + ObjCube(false);
  const std::string front = "f 2 4 8 6\n";
  ASSERT_NE(text.find(front), std::string::npos);
  text.replace(text.find(front), front.size(), "f 6 8 4 2\n");
  text += "v 1 -1 1.5\nv 1 0.5 1.5\nv 1 1.2 2.15\nv 1 0.5 2.8\nv 1 -1 2.8\ng pentagon\nusemtl green\nf 9 10 11 12 13\n";
  WriteText(folder_ / "cube.mtl", "newmtl red\nKd 1 0 0\nnewmtl green\nKd 0 1 0\n");
  WriteText(folder_ / "cube.obj", text);
  BabelLib::Bab_Importer* obj = ObjImporter();
  ASSERT_NE(obj, nullptr);
  obj->meshImportOptions.Chk_ReportProbs = true;

  Press(FWKey::kReturn);  // the options
  Press(FWKey::kReturn);  // the report
  ImportIntoNewProject(folder_ / "cube.obj", true);
  EXPECT_TRUE(KeysTaken()) << "both dialogs shown and answered";

  ASSERT_EQ(ImportReportList().size(), 2u);
  const ImportReportEntry& cube = ImportReportList()[0];
  EXPECT_EQ(cube.name, "cube");
  EXPECT_EQ(cube.message, "cube.obj");
  for (int k = 0; k < kReportKindCount; ++k)
    EXPECT_EQ(cube.counters[k], k == kReportMixedWindOrder || k == kReportNoInputNormals ? 1 : 0) << kImportReportLabels[k];
  EXPECT_EQ(ImportReportList()[1].name, "pentagon");
  EXPECT_EQ(ImportReportList()[1].counters[kReportMixedWindOrder], 0);

  EXPECT_EQ(ScenePolygons(), 6 + 3) << "the cube's quads, the flipped one kept, and the pentagon's triangles";
  AimCameraAtOrigin();
  SaveAndReopen();
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g))
    if (GroupElement* record = Group_Record(g)) record->material.values[1] &= ~8;  // as the formats' test
  const Rgb frame = RenderFrameZero();
  ASSERT_EQ(frame.width, 320);
  const auto colour = [&frame](int x, int y) {
    const std::uint8_t* p = frame.At(x, y);
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
  };
  // The flipped face, red over its whole square: no hole to the background.
  for (const auto& [x, y] : {std::pair{160, 120}, {115, 75}, {205, 75}, {115, 165}, {205, 165}}) {
    const std::uint8_t* p = frame.At(x, y);
    EXPECT_TRUE(p[0] > 200 && p[1] < 60 && p[2] < 60) << x << ", " << y << ": " << colour(x, y);
  }
  // The pentagon green in each of its triangles, its peak included.
  for (const auto& [x, y] : {std::pair{275, 70}, {275, 120}, {245, 165}, {305, 165}}) {
    const std::uint8_t* p = frame.At(x, y);
    EXPECT_TRUE(p[1] > 200 && p[0] < 60 && p[2] < 60) << x << ", " << y << ": " << colour(x, y);
  }
  EXPECT_TRUE(Background(frame.At(227, 120))) << "between the two";
  ExpectBackgroundCorners(frame);
}

}  // namespace

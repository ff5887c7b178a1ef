// The vector-art importer: what its probe claims, the lines and facets it
// makes of strokes and fills, the groups it keeps, and damaged or hostile
// files refused or read without harm.
#include "animator/translators/ai/fm_ai_importer.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/translators/bab_exceptions.h"
#include "animator/translators/group.h"
#include "animator/translators/model_import_dialog_services.h"
#include "animator/translators/model_road.h"
#include "animator/translators/tw_translator.h"
#include "animator/vectorart/tests/side_reset.h"
#include "animator/vectorart/translated_art.h"
#include "base/env_exception.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_memory_stream.h"

namespace BabelLib {

// Builds groups from translated art made by hand, as the import does after
// translating.
class ArtImporterTestAccess {
 public:
  static void Build(Fm_AI_Importer& importer, Bab_ImportTarget& target, const VUZ::Object<VUZ::AObject>* art) {
    importer.groupStack_.clear();
    importer.BuildGroup(target, art);
  }
};

}  // namespace BabelLib

using namespace BabelLib;

namespace {

namespace fs = std::filesystem;

const std::string kHeader = "%!PS-Adobe-3.0\n%%Creator: test\n%%EndComments\n";

struct BuiltGroup {
  int key;
  GroupSpace::Group* group;
};

// Answers the art importer's questions as the test says.
class ArtDialogs : public ModelImportDialogServices {
 public:
  bool RunImportOptionsDialog(Bab_Importer&, int) override { return true; }
  bool ImportOptionsForArt(Bab_Importer&, int) override { return optionsAnswer; }
  bool ConfirmIgnoredArt(const std::vector<std::string>& kinds) override {
    asked = kinds;
    return ignoredAnswer;
  }
  bool ShowImportReport(int) override { return true; }
  bool optionsAnswer = true;
  bool ignoredAnswer = true;
  std::vector<std::string> asked;
};

class ArtImport : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("art-import-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    previous_ = ModelImportDialogs::Get();
    ModelImportDialogs::Install(&dialogs_);
  }
  void TearDown() override {
    ModelImportDialogs::Install(previous_);
    ImportSettingsGet() = ImportSettings{};
    fs::remove_all(folder_);
  }

  // The file through the importer as the road hands it over.
  void Import(const std::string& body, const std::string& name = "shapes.ai") {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << body;
    ImportSettingsGet().importSourcePath = path.string();
    ImportSettingsGet().importSourceName = name;
    Atlas::Strm_FileStream in(Atlas::FS_Locator(path.string().c_str()), Atlas::kStrmRead);
    ImportOptions options;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    try {
      importer_.Import(target_, in, options);
    } catch (...) {
      stdout_ = ::testing::internal::GetCapturedStdout();
      ::testing::internal::GetCapturedStderr();
      throw;
    }
    stdout_ = ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
  }
  std::string FailureOf(const std::string& body, const std::string& name = "shapes.ai") {
    try {
      Import(body, name);
    } catch (const Bab_FormatErrorX& e) {
      return e.Text();
    }
    return "no failure";
  }
  // The groups left, by key.
  std::vector<BuiltGroup> Groups() {
    std::vector<BuiltGroup> out;
    for (int key = -1; key < 1000; ++key)
      if (GroupSpace::Group* g = target_.GetGroup(key)) out.push_back({key, g});
    return out;
  }
  static int Vertices(const GroupSpace::Group& g) { return int(g.points->items.size()); }

  fs::path folder_;
  ArtDialogs dialogs_;
  ModelImportDialogServices* previous_ = nullptr;
  Fm_AI_Importer importer_;
  TW_Translator target_;
  std::string stdout_;
};

TEST_F(ArtImport, TheProbeLooksForPostScriptInTheFirstBytes) {
  struct Case {
    std::string bytes;
    const char* name;
    bool claimed;
  } cases[] = {
      {"%!PS-Ado", "a.ai", false},
      {std::string(245, ' ') + "%!PS-Adobe", "a.ai", true},
      {std::string(246, ' ') + "%!PS-Adobe-3.0", "a.ai", false},
      {std::string(40, '\0') + "%!PS-Adobe-3.0", "a.ai", true},
      {std::string(200, '\0') + "%!PS-Adobe-3.0", "a.ai", true},
      {"%PDF-1.4 and more", "logo.AI", true},
      {"%PDF-1.4 and more", "logo.pdf", false},
      {"%PDF-1.4 and more", "logo.Eps", true},
  };
  for (Case& c : cases) {
    ImportSettingsGet().importSourceName = c.name;
    Atlas::Strm_MemoryStream in(c.bytes.data(), std::uint32_t(c.bytes.size()));
    EXPECT_EQ(importer_.Probe(in), c.claimed) << c.name << " " << c.bytes.size();
    EXPECT_EQ(in.GetPosition(), 0u);
  }
}

// The probe's note on PDF under an art name belongs to that file: its own
// import fails with it once; a note left by a file another importer then
// took does not fail the next, unrelated import.
TEST_F(ArtImport, APdfUnderAnArtNameFailsOnlyItsOwnImport) {
  std::string pdf = "%PDF-1.4\n1 0 obj << >> endobj\n";
  auto probe = [&](const std::string& name) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << pdf;
    ImportSettingsGet().importSourcePath = path.string();
    ImportSettingsGet().importSourceName = name;
    Atlas::Strm_MemoryStream in(pdf.data(), std::uint32_t(pdf.size()));
    return importer_.Probe(in);
  };
  const std::string note = "It's PDF file saved with .ai extension. Please re-save it as a native .ai (or .eps) file";
  ASSERT_TRUE(probe("art.AI"));
  EXPECT_EQ(FailureOf(pdf, "art.AI"), note);
  EXPECT_NE(FailureOf(pdf, "art.AI"), note);  // used once
  ASSERT_TRUE(probe("x.ai"));
  EXPECT_EQ(FailureOf(kHeader + "0 0 m\n10 0 l\nS\n", "y.eps"), "no failure");
  EXPECT_FALSE(Groups().empty());
  // A later probe of plain art clears a note it did not make.
  ASSERT_TRUE(probe("z.eps"));
  std::string header = kHeader;
  Atlas::Strm_MemoryStream art(header.data(), std::uint32_t(header.size()));
  ASSERT_TRUE(importer_.Probe(art));
  EXPECT_EQ(FailureOf(kHeader, "z.eps"), "no failure");
}

TEST_F(ArtImport, FilesTheReaderRefuses) {
  EXPECT_EQ(FailureOf("just some text\n"), "Unrecognized file format");
  EXPECT_EQ(FailureOf(""), "Unrecognized file format");
  // An empty document adds nothing and is no failure.
  EXPECT_EQ(FailureOf(kHeader), "no failure");
  EXPECT_TRUE(Groups().empty());
}

// A filled square with a square hole: triangles within the group's
// vertices, wound against the normal (0, 0, -1) as seen from +z, covering
// the square less the hole, with the fill colour on the material.
TEST_F(ArtImport, AFilledSquareWithAHoleBecomesReversedTriangles) {
  Import(kHeader + "*u\n0 0 1 0 k\n0 0 m\n10 0 L\n10 10 L\n0 10 L\n0 0 L\nf\n"
                   "3 3 m\n3 6 L\n6 6 L\n6 3 L\n3 3 L\nf\n*U\n");  // the hole wound the other way
  const auto groups = Groups();
  std::vector<const GroupSpace::Group*> solid;
  for (const BuiltGroup& g : groups)
    if (Vertices(*g.group) > 0) solid.push_back(g.group);
  ASSERT_EQ(solid.size(), 1u);
  const GroupSpace::Group& g = *solid[0];
  double area = 0;
  const unsigned polygons = unsigned(g.polygonStarts->items.size());
  ASSERT_GT(polygons, 0u);
  for (unsigned i = 0; i < polygons; ++i) {
    std::vector<unsigned long> corners;
    g.GetPolygonPoints(int(i), corners);
    ASSERT_EQ(corners.size(), 3u);
    TW_Point3<float> p[3];
    for (int k = 0; k < 3; ++k) {
      ASSERT_LT(corners[k], unsigned(Vertices(g)));
      g.GetPoint(int(corners[k]), p[k]);
      EXPECT_EQ(p[k].z, 0.0f);
    }
    const double twice = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    EXPECT_LT(twice, 0) << "triangle " << i;
    area -= twice / 2;
    TW_Point3<float> n;
    g.GetNormal(int(corners[0]), n);
    EXPECT_EQ(n.z, -1.0f);
  }
  EXPECT_NEAR(area, 100 - 9, 1e-3);
  ASSERT_EQ(target_.GetMaterialCount(), 1);
  const Bab_Material* m = target_.GetMaterial(0);
  EXPECT_EQ(m->diffuseColor.a, 1.0f);
  EXPECT_EQ(m->diffuseColor.r, 1.0f);
  EXPECT_EQ(m->diffuseColor.g, 1.0f);
  EXPECT_EQ(m->diffuseColor.b, 0.0f);
  EXPECT_EQ(g.GetPolygonMaterial(0), 0);
  EXPECT_NE(stdout_.find("1. numHulls = 2"), std::string::npos) << stdout_;
}

// Loops the clean-up leaves with fewer than three points: sampling and
// clipping drop such hulls before the importer, so they are built by hand.
// A flat outline makes no facets and its group goes; a flat hole is left
// out and the outline is still triangulated.
TEST_F(ArtImport, LoopsTooSmallToTriangulateAreReportedAndSkipped) {
  using VUZ::PathPoint;
  const std::vector<PathPoint> square{{0, {0, 0}}, {1, {10, 0}}, {2, {10, 10}}, {3, {0, 10}}};
  const std::vector<PathPoint> flat{{0, {2, 2}}, {1, {4, 2}}, {2, {6, 2}}, {3, {4, 2}}};
  struct Case {
    const char* what;
    std::vector<std::vector<PathPoint>> hulls;
    const char* message;
    int triangles;
  } cases[] = {
      {"flat outline", {flat}, "Outer Loop is too small\n", 0},
      {"flat outline with a hole", {flat, square}, "Outer Loop is too small\n", 0},
      {"square with a flat hole", {square, flat}, "Inner Loop is too small\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VUZ::testing::emptySide<VUZ::AObject>();
    TW_Translator target;
    VUZ::Id<VUZ::AObject> document = VUZ::Document<VUZ::AObject>::create();
    auto& surface = *VUZ::deref_cast<VUZ::ASurface>(VUZ::ASurface::create(document));
    for (const auto& hull : c.hulls) surface.addHull(hull);
    ::testing::internal::CaptureStdout();
    ArtImporterTestAccess::Build(importer_, target, document.get());
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    int triangles = 0, withVertices = 0;
    for (GroupSpace::Group* g = target.FirstGroup(); g; g = target.NextGroup()) {
      triangles += int(g->polygonStarts->items.size());
      withVertices += Vertices(*g) > 0;
    }
    EXPECT_EQ(triangles, c.triangles);
    EXPECT_EQ(withVertices, c.triangles > 0 ? 1 : 0);
  }
  VUZ::testing::emptySide<VUZ::AObject>();
}

// A target of groups alone, without the material interfaces.
class GroupsOnlyTarget : public Bab_ImportTarget {
 public:
  int GetCurrentGroup() override { return groups.GetCurrentGroup(); }
  void SelectGroup(int id) override { groups.SelectGroup(id); }
  GroupSpace::Group* GetGroup(int id) override { return groups.GetGroup(id); }
  void RemoveGroup(int id) override { groups.RemoveGroup(id); }
  void RemoveEmptyGroups() override { groups.RemoveEmptyGroups(); }
  void CenterEmptyGroupPivots() override {}
  const char* GetGroupName() override { return groups.GetGroupName(); }
  int GetGroupCount() override { return groups.GetGroupCount(); }
  int CountChildGroups(int parentId, bool recursive) override { return groups.CountChildGroups(parentId, recursive); }
  void CopyPoint(int from, int to) override { groups.CopyPoint(from, to); }
  int GetPointCount() override { return groups.GetPointCount(); }
  void ClearGroup(int id) override { groups.ClearGroup(id); }
  TW_Translator groups;
};

// Each path and surface gets a material of its own in its colour; a target
// that keeps no materials gets polygons of material -1.
TEST_F(ArtImport, MaterialsPerPathAndSurfaceOrNoneWithoutMaterialInterfaces) {
  for (bool materials : {true, false}) {
    SCOPED_TRACE(materials ? "materials" : "groups only");
    VUZ::testing::emptySide<VUZ::AObject>();
    VUZ::Id<VUZ::AObject> document = VUZ::Document<VUZ::AObject>::create();
    auto& surface = *VUZ::deref_cast<VUZ::ASurface>(VUZ::ASurface::create(document));
    surface.setFillColor(VUZ::Color(0, 1, 0));
    surface.addHull(std::vector<VUZ::PathPoint>{{0, {0, 0}}, {1, {10, 0}}, {2, {10, 10}}, {3, {0, 10}}});
    auto& path = *VUZ::deref_cast<VUZ::ADiscretizedPath>(VUZ::ADiscretizedPath::create(document));
    for (const VUZ::Point& p : {VUZ::Point(0, 0), VUZ::Point(5, 5), VUZ::Point(9, 0)}) path.append(1, p);
    path.setStrokeColor(VUZ::Color(0, 0, 1));
    path.setStrokeWidth(3);
    GroupsOnlyTarget bare;
    TW_Translator& groups = materials ? target_ : bare.groups;
    ::testing::internal::CaptureStdout();
    ArtImporterTestAccess::Build(importer_, materials ? static_cast<Bab_ImportTarget&>(target_) : bare, document.get());
    ::testing::internal::GetCapturedStdout();
    std::vector<int> used;
    for (GroupSpace::Group* g = groups.FirstGroup(); g; g = groups.NextGroup())
      for (int i = 0; i < int(g->polygonStarts->items.size()); ++i) used.push_back(g->GetPolygonMaterial(i));
    ASSERT_EQ(used.size(), 2u + 2u) << "two triangles and two lines";
    if (!materials) {
      EXPECT_EQ(used, std::vector<int>(4, -1));
      continue;
    }
    EXPECT_EQ(used, (std::vector<int>{0, 0, 1, 1}));
    ASSERT_EQ(target_.GetMaterialCount(), 2);
    const Bab_Material* fill = target_.GetMaterial(0);
    const Bab_Material* stroke = target_.GetMaterial(1);
    EXPECT_EQ(fill->diffuseColor.a, 1.0f);
    EXPECT_EQ(fill->diffuseColor.g, 1.0f);
    EXPECT_EQ(fill->diffuseColor.r, 0.0f);
    EXPECT_EQ(stroke->diffuseColor.a, 1.0f);
    EXPECT_EQ(stroke->diffuseColor.b, 1.0f);
    EXPECT_EQ(stroke->lwdhValue, 3.0f);
  }
  VUZ::testing::emptySide<VUZ::AObject>();
}

// A colour out of range below (the parser's unset marker is negative too):
// the material takes no negative channel.
TEST_F(ArtImport, AnUnreadColourGivesABlackMaterial) {
  Import(kHeader + "-0.5 -1 -123.456 Xa\n0 0 m\n1 0 l\n1 1 l\nf\n");
  ASSERT_EQ(target_.GetMaterialCount(), 1);
  const Bab_Material* m = target_.GetMaterial(0);
  EXPECT_EQ(m->diffuseColor.r, 0.0f);
  EXPECT_EQ(m->diffuseColor.g, 0.0f);
  EXPECT_EQ(m->diffuseColor.b, 0.0f);
}

TEST_F(ArtImport, AStrokeIsAChainOfLinesWithoutRepeatedPoints) {
  // The sampled midpoint of the last segment lies within 0.00001 of its ends.
  Import(kHeader + "0 0 1 0 K\n2.5 w\n0 0 m\n4 0 l\n4 0 l\n4.000001 0 l\nS\n");
  // Its material: the stroke colour at strength 1, the stroke width as line width.
  ASSERT_EQ(target_.GetMaterialCount(), 1);
  const Bab_Material* m = target_.GetMaterial(0);
  EXPECT_EQ(m->lwdhValue, 2.5f);
  EXPECT_EQ(m->diffuseColor.a, 1.0f);
  EXPECT_EQ(m->diffuseColor.b, 0.0f);
  EXPECT_EQ(m->diffuseColor.r, 1.0f);
  const GroupSpace::Group* path = nullptr;
  for (const BuiltGroup& g : Groups())
    if (Vertices(*g.group) > 0) path = g.group;
  ASSERT_NE(path, nullptr);
  // The file's name moves down from the document to the one group with geometry.
  EXPECT_EQ(path->name, "shapes");
  std::vector<float> xs;
  for (const auto& p : path->points->items) xs.push_back(p.x);
  EXPECT_EQ(xs, (std::vector<float>{0, 2, 4}));
  ASSERT_EQ(path->polygonStarts->items.size(), 2u);
  std::vector<unsigned long> corners;
  path->GetPolygonPoints(1, corners);
  EXPECT_EQ(corners, (std::vector<unsigned long>{1, 2}));
}

TEST_F(ArtImport, SingleChildWrappersCollapseAndTheFileNameMovesDown) {
  const std::string layer = "1 1 1 1 0 0 3 10 20 30 Lb\n";
  const std::string threePaths = "u\n0 0 m\n1 0 l\nS\n0 1 m\n1 1 l\nS\n0 2 m\n1 2 l\nS\nU\n";
  Import(kHeader + layer + threePaths + "LB\n");
  std::map<int, const GroupSpace::Group*> byId;
  for (const BuiltGroup& g : Groups()) byId[g.group->id] = g.group;
  ASSERT_EQ(byId.size(), 4u);
  const GroupSpace::Group* top = nullptr;
  for (const auto& [id, g] : byId)
    if (g->name == "shapes") top = g;
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(Vertices(*top), 0);
  std::vector<std::string> children;
  for (const auto& [id, g] : byId)
    if (g != top) {
      EXPECT_EQ(g->parentId, top->id);
      children.push_back(g->name);
    }
  EXPECT_EQ(children, (std::vector<std::string>{"Path 1", "Path 2", "Path 3"}));

  // Two layers: the document's group stays, the layers go, and their
  // groups come up under it with their own names.
  target_.BeginImport();
  Import(kHeader + layer + threePaths + "LB\n" + layer + threePaths + "LB\n");
  std::vector<std::string> names;
  for (const BuiltGroup& g : Groups())
    if (Vertices(*g.group) == 0) names.push_back(g.group->name);
  EXPECT_EQ(names, (std::vector<std::string>{"shapes", "Group 1", "Group 2"}));
}

// Surfaces and paths under one group are numbered apart, each from 1.
TEST_F(ArtImport, SurfacesAndPathsAreNumberedApart) {
  // A compound path (its name does not begin with "Path"), filled and
  // stroked: a region of two outlines and one surface.
  Import(kHeader + "*u\n0 0 m\n10 0 L\n10 10 L\n0 10 L\nB\n3 3 m\n3 6 L\n6 6 L\n6 3 L\nB\n*U\n");
  std::vector<std::string> names;
  for (const BuiltGroup& g : Groups())
    if (Vertices(*g.group) > 0) names.push_back(g.group->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Path 1", "Path 2", "Surface 1"}));
}

TEST_F(ArtImport, LeftOutArtIsConfirmedFirst) {
  const std::string body = kHeader + "0 To\n(Hello) Tx\nTO\n0 0 m\n1 0 l\nS\n";
  dialogs_.ignoredAnswer = false;
  EXPECT_EQ(FailureOf(body), "no failure");
  EXPECT_EQ(dialogs_.asked, (std::vector<std::string>{"Text Object"}));
  EXPECT_TRUE(Groups().empty());
  dialogs_.ignoredAnswer = true;
  Import(body);
  EXPECT_FALSE(Groups().empty());
  // A cancelled options dialog cancels the import.
  dialogs_.optionsAnswer = false;
  EXPECT_THROW(Import(kHeader + "0 0 m\n1 0 l\nS\n"), User_KeyCancelX);
}

// Counts the open statuses and phases; the cancel key is held from the
// given poll on.
class HeldEscape : public UserFeedbackServices, public BusyCursorServices {
 public:
  std::int16_t ShowAlert(std::int16_t, const FWString&) override { return 1; }
  ThreeWayAnswer AskThreeWay(const FWString&) override { return ThreeWayAnswer{}; }
  bool AskYesNo(const FWString&) override { return true; }
  void StatusStackPush(const FWString&) override { ++statuses; }
  void User_PopStatus() override { --statuses; }
  void User_PushProgressPhase(const FWString& title, const FWString&, std::int32_t, std::int32_t, std::int32_t) override {
    ++phases;
    titles.emplace_back(title.Data(), title.Length());
  }
  void User_SetProgress(std::int32_t) override {}
  void User_PopProgressPhase() override { --phases; }
  void User_PushCursorAnimated(std::int16_t, std::int32_t) override {}
  void AnimateBusyCursor() override {}
  void User_PopCursor() override {}
  void User_CheckCancel() override {
    if (!titles.empty() && titles.back() == heldFrom) throw User_KeyCancelX();
  }
  std::string heldFrom;
  int statuses = 0, phases = 0;
  std::vector<std::string> titles;
};

// Escape held while the polygons are made: the import is cancelled and
// every status and phase it opened is closed again.
TEST_F(ArtImport, EscapeHeldWhileBuildingCancelsAndClosesThePhase) {
  for (const char* phase : {"Translating Document", "Creating Polygons"}) {
    HeldEscape feedback;
    feedback.heldFrom = phase;
    UserFeedback::Install(&feedback);
    BusyCursor::Install(&feedback);
    EXPECT_THROW(Import(kHeader + "0 0 m\n1 0 l\nS\n0 1 m\n1 1 l\nS\n"), User_KeyCancelX) << phase;
    UserFeedback::Install(nullptr);
    BusyCursor::Install(nullptr);
    EXPECT_EQ(feedback.titles.back(), phase);
    EXPECT_EQ(feedback.statuses, 0) << phase;
    EXPECT_EQ(feedback.phases, 0) << phase;
  }
}

TEST(ArtCurveQuality, AngleToleranceInDegrees) {
  for (auto [quality, degrees] : {std::pair{0.5f, 3.0}, {0.0f, 5.0}, {1.0f, 1.0}, {2.0f, 0.5}, {4.0f, 0.25}})
    EXPECT_NEAR(ArtAngleTolerance(quality) / 0.017453293, degrees, 1e-6) << quality;
}

// Cut and flipped files, huge numbers and deep nesting: each is refused
// with a message or read, under the sanitizers, and nothing hangs.
TEST_F(ArtImport, DamagedAndHostileFilesEndCleanly) {
  std::string art = kHeader + "%%BeginSetup\n%%EndSetup\n1 1 1 1 0 0 3 10 20 30 Lb\n(Shapes) Ln\n"
                              "*u\n0.2 0.4 0.6 0 k\n0 0 m\n10 0 10 10 0 10 c\n0 0 L\nf\n2 2 m\n4 2 L\n4 4 L\nf\n*U\n"
                              "q\n0 0 m\n5 0 l\n5 5 l\nn\n0 0 m\n9 0 l\n5 5 9 9 y\nf\nQ\n"
                              "2 w\n0 0 0 1 K\n0 0 m\n3 4 5 6 7 8 C\n8 8 9 9 v\nS\nLB\n";
  Import(art);
  int withGeometry = 0;
  for (const BuiltGroup& g : Groups()) withGeometry += Vertices(*g.group) > 0;
  // The compound fill, the masked fill and the stroke; the mask itself is unpainted.
  EXPECT_EQ(withGeometry, 3);
  std::vector<std::string> hostile = {
      kHeader + "3e38 3e38 m\n-3e38 3e38 l\n-3e38 -3e38 l\nf\n",
      kHeader + "0 0 m\n" + std::string(200000, '1') + " 0 l\nS\n",
      kHeader + "(" + std::string(100000, 'x') + "\n",
  };
  std::string deep = kHeader;
  for (int i = 0; i < 50000; ++i) deep += "q\n";
  hostile.push_back(deep + "0 0 m\n1 0 l\n1 1 l\nf\n");
  std::mt19937 random(7);
  for (std::size_t cut = 1; cut < art.size(); ++cut) hostile.push_back(art.substr(0, cut));
  for (int i = 0; i < 300; ++i) {
    std::string flipped = art;
    for (int k = 0; k < 3; ++k) flipped[random() % flipped.size()] = char(random() % 256);
    hostile.push_back(flipped);
  }
  for (const std::string& body : hostile) {
    target_.BeginImport();
    try {
      Import(body);
    } catch (const Bab_FormatErrorX& e) {
      EXPECT_NE(std::string(e.Text()), "");
    }
  }
}

// Numbers past a double's range or no numbers at all, names that are no
// UTF-8 and many paths: each file is read or refused with a message.
TEST_F(ArtImport, HostileNumbersNamesAndCounts) {
  const std::string square = "0 0 m\n1 0 l\n1 1 l\nf\n";
  std::string many = kHeader;
  for (int i = 0; i < 100000; ++i) many += std::to_string(i % 300) + " 0 m\n" + std::to_string(i % 300 + 1) + " 1 l\nS\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1e300", kHeader + "1e300 1e300 m\n-1e300 1e300 l\n0 -1e300 l\nf\n" + square},
      {"1e308 curve", kHeader + "0 0 m\n1e308 1e308 -1e308 1e308 1 1 c\nf\n" + square},
      {"nan", kHeader + "nan 0 m\nNaN nan l\n0 inf l\nf\n" + square},
      {"huge width", kHeader + "1e300 w\n0 0 m\n1 0 l\nS\n" + square},
      {"huge colour", kHeader + "1e300 -1e300 nan 1e300 k\n" + square},
      {"huge layer fields", kHeader + "99999999999 1e300 -1 -1 nan 0 99999999999 1e300 1e300 1e300 Lb\n" + square + "LB\n"},
      {"latin-1 name", kHeader + "1 1 1 1 0 0 3 10 20 30 Lb\n(\xe9t\xe9 \xff\xfe) Ln\n" + square + "LB\n"},
      {"cut utf-8 name", kHeader + "1 1 1 1 0 0 3 10 20 30 Lb\n(\xe2\x82) Ln\n" + square + "LB\n"},
      {"deep groups", kHeader + [] {
         std::string d;
         for (int i = 0; i < 20000; ++i) d += "u\n";
         return d;
       }() + square},
      {"deep compound", kHeader + [] {
         std::string d;
         for (int i = 0; i < 20000; ++i) d += "*u\n";
         return d;
       }() + square},
      {"100 000 paths", many},
  };
  for (const auto& [what, body] : cases) {
    target_.BeginImport();
    try {
      Import(body);
    } catch (const Bab_FormatErrorX& e) {
      EXPECT_NE(std::string(e.Text()), "") << what;
    }
    for (const BuiltGroup& g : Groups())
      for (const auto& p : g.group->points->items)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << what << " in " << g.group->name;
  }
}

}  // namespace

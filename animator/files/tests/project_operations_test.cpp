/*
 * Drives new, open, save and merge of projects through real files in a temporary folder, and
 * checks both the resulting scene and the alerts shown. SetUp resets the global project state,
 * registers simple list FORMs for four element kinds and installs a double for the services that
 * opening calls on. A typical test saves a scene, deletes the elements and opens or merges the
 * file, so that what it finds must have come from disk. The failure tests cut, patch or block the
 * file and expect one alert, with the old file or the open scene unchanged. Two sweeps read
 * damaged data straight from memory.
 */
#include "animator/files/project_operations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "animator/channels/channel.h"
#include "animator/channels/curves/project_time.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/element_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_open_services.h"
#include "animator/files/project_reader.h"
#include "animator/files/project_references.h"
#include "animator/files/project_state.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/selection_set.h"
#include "base/files/fs_exceptions.h"
#include "base/files/resource_file.h"
#include "base/files/strm_memory_stream.h"
#include "base/tests/resource_test_files.h"

using Atlas::FS_Locator;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;
using namespace project_test;

namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so the bytes compared or patched are exactly those on disk.
std::vector<char> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Stands in for the program around the project code: it counts or records the calls and answers
// the two questions from flags that a test can turn off.
class OwnersDouble : public ProjectOpenServices {
 public:
  bool CheckReferencedFiles() override {
    ++checks;
    return filesFound;
  }
  void MakeViewCamera(Element* camera) override { viewCamera = camera; }
  void SetAsideForMerge() override { ++setAside; }
  void RestoreAfterFailedMerge() override { ++restored; }
  // Holds the size of the latest merge and is not a running total.
  void JoinAfterMerge(const std::vector<Element*>& merged) override { joined = merged.size(); }
  bool ConfirmGroupsWithoutModel() override { return groupsConfirmed; }
  // Both answers start as yes, so opens and merges go through unless a test says otherwise.
  bool filesFound = true;
  bool groupsConfirmed = true;
  int checks = 0, setAside = 0, restored = 0;
  std::size_t joined = 0;
  Element* viewCamera = nullptr;
};

// Cameras, lights, effectors and worlds with their common chunks and
// channels, as the kinds' own FORMs will store them.
void RegisterKind(std::int32_t kind, const char (&list)[5], const char (&element)[5]) {
  // The array parameters of five characters accept a four-letter literal with its terminator, so a
  // code of the wrong length doesn't compile. The types are worked out here and captured by value,
  // because the registered functions run long after this call has returned.
  const auto listType = MakeFourCC(list), elementType = MakeFourCC(element);
  ProjectForms_Register(
      listType,
      [=](Strm_Stream& s) {
        WriteElementList(s, kind, listType, nullptr, [=](Strm_Stream& out, Element* e) {
          FormScope form(out, elementType);
          WriteCommonChunks(out, e);
          WriteChannelList(out, e);
          form.Complete();
        });
      },
      [=](Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
        ReadElementList(s, size, kind, elementType, [&](Strm_Stream& b, std::uint32_t n, Element* e) {
          // Made anew for each element, so nothing carried between the chunks of one element leaks
          // into the next.
          CommonChunkState state;
          WalkChunks(b, n, [&](const ProjectChunk& c, Strm_Stream& body) {
            ReadCommonChunk(c, body, e, context.version, state);
          });
        });
      });
}

class ProjectOperationsTest : public ::testing::Test {
 protected:
  // The resource file is opened once for the whole suite and closed after its last test.
  static void SetUpTestSuite() { resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath()); }
  static void TearDownTestSuite() { CloseResourceFile(resources_); }
  static inline int resources_ = 0;

  void SetUp() override {
    // The process id and the test name keep runs that go on at the same time out of each other's
    // folders.
    folder_ = fs::temp_directory_path() / ("f30-ops-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    // Project state, forms and resolvers are global, so they are put back to a known start before
    // the kinds are registered; a reset after RegisterKind would drop them again.
    Project_State() = ProjectState();
    ProjectForms_Reset();
    ProjectResolvers_Reset();
    RegisterKind(kKindCamera, "caml", "cama");
    RegisterKind(kKindLight, "litl", "lite");
    RegisterKind(kKindEffector, "afcl", "afct");
    RegisterKind(kKindWorld, "wrll", "wrld");
    ProjectOpen::Install(&owners_);
    Time_ResetDefaults();
  }
  void TearDown() override {
    // The services hold a pointer to a member of this fixture, so it is withdrawn before the
    // fixture is destroyed.
    ProjectOpen::Install(nullptr);
    ProjectForms_Reset();
    ProjectResolvers_Reset();
    SelectionSet_FreeAll();
    fs::remove_all(folder_);
  }
  FS_Locator File(const std::string& name) { return FS_Locator((folder_ / name).c_str()); }
  // Saves the present elements without calling NewProject, so the file holds what the test added
  // and not the default world, light and camera.
  bool SaveAs(const std::string& name) {
    Project_State().locator = File(name);
    Project_State().open = true;
    return SaveProject(FWStr<1>(""));
  }
  std::vector<std::int16_t> AlertKinds() {
    std::vector<std::int16_t> kinds;
    for (auto& a : ui_.feedback.alerts) kinds.push_back(a.first);
    return kinds;
  }
  // Gives an empty string when no alert was shown, so it can be streamed into a failure message at
  // any time.
  std::string LastAlert() { return ui_.feedback.alerts.empty() ? "" : ui_.feedback.alerts.back().second; }
  // In a new project, a merge of the file (which holds effectors) fails with
  // the read alert and leaves the project's elements as they were.
  void ExpectMergeRefused(const std::string& name) {
    // A failed assertion here leaves this helper but not the test that called it. The alert check
    // wants exactly one alert in total, so a caller that has already caused some must clear the
    // list first.
    ASSERT_TRUE(NewProject(File("open.prj")));
    const std::int32_t before = Element_CountAll();
    EXPECT_FALSE(MergeProjectFromFile(File(name), nullptr));
    EXPECT_EQ(Element_CountAll(), before);
    EXPECT_EQ(Element_CountOfKind(kKindEffector), 0);
    EXPECT_EQ(AlertKinds(), std::vector<std::int16_t>{kAlertNote});
  }

  fs::path folder_;
  FeedbackScope ui_;
  OwnersDouble owners_;
  PlainKinds kinds_{{kKindCamera, kKindLight, kKindEffector, kKindWorld, kKindModelFile}};
};

TEST_F(ProjectOperationsTest, ANewProjectHasAWorldALightAndTheViewCamera) {
  ASSERT_TRUE(NewProject(File("new.prj")));
  EXPECT_EQ(Element_CountOfKind(kKindWorld), 1);
  EXPECT_EQ(Element_CountOfKind(kKindLight), 1);
  EXPECT_EQ(owners_.viewCamera, Element_FirstOfKind(kKindCamera));
  EXPECT_TRUE(Project_State().open);
}

// The effector is parented to the camera, so the test covers the link between two lists as well as
// the element itself.
TEST_F(ProjectOperationsTest, ASavedProjectOpensAgainWithItsElements) {
  ASSERT_TRUE(NewProject(File("scene.prj")));
  Element* effector = kinds_.Add(kKindEffector);
  Element_SetName(effector, FWStr<15>("Mover"));
  Atlas::ObjectNodeSetParent(effector, Element_FirstOfKind(kKindCamera));
  // A count other than zero, so that the check after the save shows it was cleared.
  Project_State().changeCount = 4;
  ASSERT_TRUE(SaveProject(FWStr<1>("")));
  EXPECT_EQ(Project_State().changeCount, 0);

  ElementList_DeleteAll();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  EXPECT_EQ(Element_CountOfKind(kKindEffector), 1);
  Element* back = Element_FirstOfKind(kKindEffector);
  EXPECT_EQ(std::string(Element_NameString(back).CString()), "Mover");
  EXPECT_EQ(Element_GetParent(back), Element_FirstOfKind(kKindCamera));
  // The referenced files are checked once per open; the save before it does not ask.
  EXPECT_EQ(owners_.checks, 1);
  EXPECT_TRUE(ui_.feedback.alerts.empty()) << LastAlert();
  EXPECT_TRUE(Project_State().ready);
}

// Opening succeeds and still shows a note: the missing camera is made up for, and the user is
// told.
TEST_F(ProjectOperationsTest, AProjectSavedWithoutACameraOpensWithANewOne) {
  kinds_.Add(kKindLight);
  ASSERT_TRUE(SaveAs("nocamera.prj"));
  ElementList_DeleteAll();
  ASSERT_TRUE(OpenProject());
  EXPECT_EQ(Element_CountOfKind(kKindCamera), 1);
  EXPECT_EQ(owners_.viewCamera, Element_FirstOfKind(kKindCamera));
  EXPECT_EQ(Element_CountOfKind(kKindWorld), 1) << "a world is made too";
  EXPECT_EQ(AlertKinds(), std::vector<std::int16_t>{kAlertNote});
}

TEST_F(ProjectOperationsTest, AFileCutShortFailsWithTheReadAlertAndNoFollowUp) {
  ASSERT_TRUE(NewProject(File("cut.prj")));
  ASSERT_TRUE(SaveProject(FWStr<1>("")));
  // Three bytes off the end leave the outer sizes promising more than the file holds.
  fs::resize_file(folder_ / "cut.prj", fs::file_size(folder_ / "cut.prj") - 3);
  bool resolved = false;
  // A resolver that would set the flag if it ran. Together with the check count of 0 it shows that
  // a failed read stops the open before references are resolved or files looked for.
  ProjectResolvers_Register(kResolveIKHandles, [&] { resolved = true; });
  ElementList_DeleteAll();
  EXPECT_FALSE(OpenProject());
  EXPECT_FALSE(resolved);
  EXPECT_EQ(owners_.checks, 0);
  ASSERT_EQ(AlertKinds(), std::vector<std::int16_t>{kAlertNote});
  EXPECT_NE(LastAlert().find("cut.prj"), std::string::npos) << LastAlert();
}

TEST_F(ProjectOperationsTest, AParentCycleFromTheFileCancelsTheOpen) {
  // The hierarchy list refuses loops itself; a reader of another FORM that
  // links elements from damaged data is what can still make one.
  ProjectForms_Register(MakeFourCC("blst"), nullptr, [](Strm_Stream&, std::uint32_t, const ProjectReadContext&) {
    Element* a = Element_NthOfKind(kKindEffector, 1);
    Element* b = Element_NthOfKind(kKindEffector, 2);
    Atlas::ObjectNodeSetParent(a, b);
    Atlas::ObjectNodeSetParent(b, a);
  });
  ASSERT_TRUE(NewProject(File("cycle.prj")));
  kinds_.Add(kKindEffector);
  kinds_.Add(kKindEffector);
  ASSERT_TRUE(SaveProject(FWStr<1>("")));
  ElementList_DeleteAll();
  EXPECT_FALSE(OpenProject());
  ASSERT_EQ(AlertKinds(), std::vector<std::int16_t>{kAlertNote});
  EXPECT_NE(LastAlert().find("cycle.prj"), std::string::npos) << LastAlert();
  // Takes the loop apart, so that the cleanup after the test meets a hierarchy that ends.
  for (Element* e = Element_FirstOfKind(kKindEffector); e; e = Element_NextOfKind(e))
    Atlas::ObjectNodeSetParent(e, nullptr);
}

TEST_F(ProjectOperationsTest, AParentCycleInAMergedFileLeavesTheSceneAsItWas) {
  kinds_.Add(kKindEffector);
  kinds_.Add(kKindEffector);
  ASSERT_TRUE(SaveAs("loop.prj"));
  ElementList_DeleteAll();
  // Registered after the save, so the file is written normally and the loop arises only while the
  // merge reads it.
  ProjectForms_Register(MakeFourCC("blst"), nullptr, [](Strm_Stream&, std::uint32_t, const ProjectReadContext&) {
    Element* a = Element_NthOfKind(kKindEffector, 1);
    Element* b = Element_NthOfKind(kKindEffector, 2);
    Atlas::ObjectNodeSetParent(a, b);
    Atlas::ObjectNodeSetParent(b, a);
  });
  ExpectMergeRefused("loop.prj");
  // The same answer as an untouched new project gives, so no loop remains in the scene.
  EXPECT_FALSE(Element_RenumberHierarchy());
}

TEST_F(ProjectOperationsTest, AMergeRefusedAfterItsHierarchyWasBuiltLeavesTheParentAsItWas) {
  kinds_.Add(kKindEffector);
  kinds_.Add(kKindEffector);
  ASSERT_TRUE(SaveAs("under.prj"));
  ElementList_DeleteAll();

  ASSERT_TRUE(NewProject(File("open.prj")));
  Element* parent = Element_FirstOfKind(kKindLight);
  // Numbers the open scene before the merge, so the counts checked at the end start from a settled
  // hierarchy.
  ASSERT_FALSE(Element_RenumberHierarchy());
  owners_.groupsConfirmed = false;  // the last step of the merge says no
  EXPECT_FALSE(MergeProjectFromFile(File("under.prj"), parent));
  EXPECT_EQ(Element_CountOfKind(kKindEffector), 0);
  // The merged elements are gone: nothing of the open scene may still
  // point at them.
  EXPECT_EQ(Atlas::ObjectNodeFirstChild(parent), nullptr);
  EXPECT_EQ(Atlas::ObjectNodeChildCount(parent), 0);
  EXPECT_EQ(Atlas::ObjectNodeDescendantCount(parent), 0);
}

// A scene whose file holds every kind of channel data: keys of several
// curve types, a speed curve, a sample table, a colour.
void AddAnimatedEffector(PlainKinds& kinds) {
  Element* effector = kinds.Add(kKindEffector);
  Element_SetName(effector, FWStr<15>("Mover"));
  Channel* head = nullptr;
  // Makes one channel and appends it to the list being built. The append returns the head, which
  // is null before the first call, so the result has to be stored each time.
  auto add = [&](std::int16_t kind, std::int32_t id, std::int32_t type, bool speed) {
    ChannelDeclaration d;
    d.valueKind = kind;
    d.id = id;
    d.element = effector;
    d.interpolation = type;
    d.speedOn = speed;
    Channel* c = Channel_Create(d);
    head = ChannelList_Append(head, c, nullptr);
    return c;
  };
  Channel* scalar = add(ChannelScalar, 2010, CurveBezier, true);
  CurveBlock* value = &Channel_ScalarPart(scalar)->valueCurve;
  // Seven keys at times 0 to 60 with the values 0, 1, 2, 0, 1, 2, 0.
  for (int i = 0; i < 7; ++i) Curve_AppendKey(value, Key_Create(i % 3, i * 10, CurveBezier));
  Curve_FrameTableAlloc(value, 5);
  CurveBlock* speed = &Channel_ScalarPart(scalar)->speedCurve;
  for (int i = 0; i < 3; ++i) Curve_AppendKey(speed, Key_Create(i, i * 20, CurveSpeed));
  Channel* three = add(ChannelThree, 1010, CurveTCB, false);
  // The components are numbered 2 to 4 here. Component 3, for example, gets the values 0, 3, 6, 9
  // at times 0, 5, 10, 15, so the three curves differ.
  for (int component = 2; component <= 4; ++component)
    for (int i = 0; i < 4; ++i)
      Curve_AppendKey(Channel_GetCurve(three, component), Key_Create(component * i, i * 5, CurveTCB));
  add(ChannelColour, 3000, CurveTCB, false);
  // Attached at the end, when the list is complete and its head is final.
  Element_SetChannels(effector, head);
}

TEST_F(ProjectOperationsTest, EveryCutAndEveryDamagedByteOfAProjectReadsWithoutHarm) {
  ASSERT_TRUE(NewProject(File("whole.prj")));
  AddAnimatedEffector(kinds_);
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  const std::vector<char> bytes = Bytes(folder_ / "whole.prj");
  // Guards the sweeps below: with a nearly empty file they would pass without having tested much.
  ASSERT_GT(bytes.size(), 500u);
  auto read = [&](const std::vector<char>& data) {
    ElementList_DeleteAll();
    Atlas::Strm_MemoryStream s;
    s.SetContents(reinterpret_cast<const std::uint8_t*>(data.data()), std::uint32_t(data.size()));
    return ReadProjectStream(s, FWStr<15>("whole.prj"), false, nullptr);
  };
  // The undamaged bytes must read first; otherwise the failures further down would say nothing
  // about the damage.
  ASSERT_EQ(read(bytes), kProjectReadComplete);
  ASSERT_EQ(Element_CountOfKind(kKindEffector), 1);
  int failed = 0;
  // Runs from an empty file up to one that lacks just its last byte. Each result may be complete
  // or failed, but not cancelled, since nobody cancels here.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    const int result = read(std::vector<char>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));
    EXPECT_NE(result, kProjectReadCancelled) << cut;
    failed += result == kProjectReadFailed;
  }
  // Asks for some failures and not for one per cut, which leaves room for cuts that still read as
  // complete.
  EXPECT_GT(failed, 0);
  for (std::uint8_t damage : {std::uint8_t(0xFF), std::uint8_t(0x00), std::uint8_t(0x7F)}) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      // Starts from the good bytes each time, so just one position is damaged. Where the byte
      // already has the damage value, the file is unchanged and simply reads again.
      std::vector<char> damaged = bytes;
      damaged[at] = char(damage);
      const int result = read(damaged);
      EXPECT_NE(result, kProjectReadCancelled) << at;
    }
  }
  ElementList_DeleteAll();
  ui_.feedback.alerts.clear();
}

// A key value in the file that is no number or an infinity is damage: the
// open fails as any damaged read does, and a merge leaves the scene as it was.
TEST_F(ProjectOperationsTest, AProjectWhoseKeyValueIsNotANumberIsRefused) {
  // A sum of powers of two (0.0625 is 1/16), so the value is held exactly and can be compared with
  // == after the round trip.
  constexpr double kMarked = 1234.0625;
  const auto save = [&](const std::string& name) {
    ASSERT_TRUE(NewProject(File(name)));
    Element* effector = kinds_.Add(kKindEffector);
    ChannelDeclaration d;
    d.valueKind = ChannelScalar;
    d.id = 2010;
    d.element = effector;
    d.interpolation = CurveLinear;
    Channel* c = Channel_Create(d);
    CurveBlock* curve = &Channel_ScalarPart(c)->valueCurve;
    // The count is read before each append, so the keys lie at times 0, 10 and 20 and the marked
    // value is the second of the three.
    for (double v : {-77.5, kMarked, 9.25}) Curve_AppendKey(curve, Key_Create(v, curve->count * 10.0, CurveLinear));
    Element_SetChannels(effector, c);
    ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
    ElementList_DeleteAll();
  };
  // Encodes through the stream's own writer, so the pattern has the byte order that the file uses.
  const auto doubleBytes = [](double v) {
    Atlas::Strm_MemoryStream m;
    Atlas::Strm_WriteDouble(m, v);
    return std::string(reinterpret_cast<const char*>(m.Data()), m.Size());
  };
  // The saved file with the marked key's value bytes replaced.
  const auto patched = [&](const std::string& from, const std::string& to, double value) {
    std::vector<char> bytes = Bytes(folder_ / from);
    const std::string text(bytes.begin(), bytes.end()), marked = doubleBytes(kMarked);
    const std::size_t at = text.find(marked);
    EXPECT_NE(at, std::string::npos);
    // Looks again from one byte further on: the pattern must occur once only, or the patch might
    // hit something other than the key.
    EXPECT_EQ(text.find(marked, at + 1), std::string::npos);
    const std::string replacement = doubleBytes(value);
    // The replacement is as long as the original, so the chunk sizes in the file remain right and
    // the value is the only damage.
    std::copy(replacement.begin(), replacement.end(), bytes.begin() + std::ptrdiff_t(at));
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is opened.
    std::ofstream(folder_ / to, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  };
  save("keys.prj");

  // The marked bytes are the key's value: written back unchanged, it opens.
  patched("keys.prj", "same.prj", kMarked);
  Project_State().locator = File("same.prj");
  ASSERT_TRUE(OpenProject()) << LastAlert();
  Channel* read = Element_GetChannels(Element_FirstOfKind(kKindEffector));
  ASSERT_TRUE(read);
  // Keys are counted from 1 here, so 2 is the marked one.
  EXPECT_EQ(Curve_KeyValue(&Channel_ScalarPart(read)->valueCurve, 2), kMarked);
  ElementList_DeleteAll();

  for (double damage : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(damage);
    patched("keys.prj", "damaged.prj", damage);
    ui_.feedback.alerts.clear();
    Project_State().locator = File("damaged.prj");
    EXPECT_FALSE(OpenProject());
    ASSERT_EQ(AlertKinds(), std::vector<std::int16_t>{kAlertNote});
    EXPECT_NE(LastAlert().find("damaged.prj"), std::string::npos) << LastAlert();
    ElementList_DeleteAll();

    // The failed open above has left an alert, and the helper accepts just its own.
    ui_.feedback.alerts.clear();
    ExpectMergeRefused("damaged.prj");
    ElementList_DeleteAll();
  }
}

// The same project stamped as each older version the conversions read runs
// those conversions (from 2750 on the chunks' layout is today's; before, the
// file does not hold what the old readers expect and fails as damage); cut
// anywhere, each still reads or fails as damage.
TEST_F(ProjectOperationsTest, EveryCutOfAProjectStampedAsAnOlderVersionReadsWithoutHarm) {
  ASSERT_TRUE(NewProject(File("old.prj")));
  AddAnimatedEffector(kinds_);
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  const std::vector<char> saved = Bytes(folder_ / "old.prj");
  const std::string text(saved.begin(), saved.end());
  // Finds the version chunk by its id. The number itself starts 8 bytes on, after the id and the
  // 4-byte size.
  const std::size_t vrsn = text.find("vrsn");
  ASSERT_NE(vrsn, std::string::npos);
  auto read = [&](const std::vector<char>& data) {
    ElementList_DeleteAll();
    Atlas::Strm_MemoryStream s;
    s.SetContents(reinterpret_cast<const std::uint8_t*>(data.data()), std::uint32_t(data.size()));
    return ReadProjectStream(s, FWStr<15>("old.prj"), false, nullptr);
  };
  for (std::uint16_t version : {2, 6, 110, 251, 252, 280, 2750, 2801, 2805, 2808, 2812}) {
    std::vector<char> bytes = saved;
    // High byte first: 2750 is 0x0ABE, so 0x0A goes in front of 0xBE.
    bytes[vrsn + 8] = char(version >> 8);
    bytes[vrsn + 9] = char(version & 0xFF);
    const int whole = read(bytes);
    // Settles what the whole file gives for this version before the cuts, where complete and
    // failed are both accepted.
    if (version >= 2750) EXPECT_EQ(whole, kProjectReadComplete) << version;
    else EXPECT_EQ(whole, kProjectReadFailed) << version;
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
      EXPECT_NE(read(std::vector<char>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut))), kProjectReadCancelled)
          << version << " cut at " << cut;
  }
  ElementList_DeleteAll();
  ui_.feedback.alerts.clear();
}

// Three ways for a save to fail, each followed by the same checks: the file on disk still has its
// old bytes, and the change count stays at 3, so the project still counts as changed.
TEST_F(ProjectOperationsTest, SaveFailuresAreReportedAndLeaveTheOldFile) {
  ASSERT_TRUE(NewProject(File("keep.prj")));
  ASSERT_TRUE(SaveProject(FWStr<1>("")));
  const std::vector<char> before = Bytes(folder_ / "keep.prj");
  Project_State().changeCount = 3;

  // A write error in the middle of the file.
  ProjectForms_Register(MakeFourCC("rndr"), [](Strm_Stream&) { throw Atlas::FS_WriteErrorX(); }, nullptr);
  EXPECT_FALSE(SaveProject(FWStr<1>("")));
  EXPECT_EQ(AlertKinds(), std::vector<std::int16_t>{kAlertStop});
  EXPECT_EQ(Bytes(folder_ / "keep.prj"), before);
  EXPECT_EQ(Project_State().changeCount, 3);
  // Without this the throwing writer would also break the saves below, and they would fail for the
  // wrong reason.
  ProjectForms_Unregister(MakeFourCC("rndr"));

  // A cancel.
  {
    // Lives just for this block, so the later save is not cancelled too.
    CancelAfter cancel(2);
    EXPECT_FALSE(SaveProject(FWStr<1>("")));
  }
  EXPECT_EQ(Bytes(folder_ / "keep.prj"), before);
  EXPECT_EQ(Project_State().changeCount, 3);

  // A curve the file cannot hold.
  Element* effector = kinds_.Add(kKindEffector);
  ChannelDeclaration d;
  d.valueKind = ChannelScalar;
  d.id = 2010;
  d.element = effector;
  Channel* c = Channel_Create(d);
  Element_SetChannels(effector, c);
  // 70,000 keys are more than the 65,535 that the alert names as the limit.
  for (int i = 0; i < 70000; ++i) Curve_AppendKey(&Channel_ScalarPart(c)->valueCurve, Key_Create(i, i, CurveLinear));
  // Drops the alert of the write error, so the next check sees just the one for the curve.
  ui_.feedback.alerts.clear();
  EXPECT_FALSE(SaveProject(FWStr<1>("")));
  EXPECT_EQ(AlertKinds(), std::vector<std::int16_t>{kAlertStop});
  EXPECT_NE(LastAlert().find("65,535"), std::string::npos) << LastAlert();
  EXPECT_EQ(Bytes(folder_ / "keep.prj"), before);
  EXPECT_EQ(Project_State().changeCount, 3);
}

// The disk filling while the file is written: the system's file-size limit
// refuses the write past it, as a full disk does.
TEST_F(ProjectOperationsTest, ASaveCutByTheFileSizeLimitIsReportedAndLeavesTheOldFileWhole) {
  ASSERT_TRUE(NewProject(File("keep.prj")));
  ASSERT_TRUE(SaveProject(FWStr<1>("")));
  const std::vector<char> before = Bytes(folder_ / "keep.prj");
  Project_State().changeCount = 3;
  // The project grows past what the limit lets through.
  ProjectForms_Register(MakeFourCC("rndr"), [](Strm_Stream& s) {
    ChunkScope bulk(s, MakeFourCC("bulk"));
    // 64 KiB is far more than the 4096 bytes of room that the limit below leaves above the old
    // file's size.
    const std::vector<std::uint8_t> block(64 * 1024, 0x5A);
    s.Write(block.data(), std::uint32_t(block.size()));
    bulk.Complete();
  }, nullptr);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default this signal ends the process. While it is ignored, the write past the limit returns
  // an error, which the save can then report.
  void (*oldSignal)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit capped = old;
  // Lowers just the soft limit, which a process may raise again up to the hard one. An old file of
  // 2,000 bytes would give a limit of 6,096.
  capped.rlim_cur = before.size() + 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &capped), 0);
  // The result is kept and checked later, so the limit and the signal handler are back in place
  // before any expectation is evaluated.
  const bool saved = SaveProject(FWStr<1>(""));
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  ProjectForms_Unregister(MakeFourCC("rndr"));

  EXPECT_FALSE(saved);
  EXPECT_EQ(AlertKinds(), std::vector<std::int16_t>{kAlertStop});
  EXPECT_EQ(Bytes(folder_ / "keep.prj"), before);
  EXPECT_EQ(Project_State().changeCount, 3);
  // No part-written file is left beside it.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder_)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"keep.prj"});
}

TEST_F(ProjectOperationsTest, SavingWhereTheFolderIsGoneShowsTheVolumeAlert) {
  // The two folders in this path are not created, yet the new project is accepted: the missing
  // folder matters only when it is saved.
  ASSERT_TRUE(NewProject(File("gone/away/x.prj")));
  Project_State().changeCount = 2;
  EXPECT_FALSE(SaveProject(FWStr<1>("")));
  // A note and not the stop alert of the other save failures, with the missing folder's name in
  // its text.
  EXPECT_EQ(AlertKinds(), std::vector<std::int16_t>{kAlertNote});
  EXPECT_NE(LastAlert().find("gone"), std::string::npos) << LastAlert();
  EXPECT_EQ(Project_State().changeCount, 2);
}

TEST_F(ProjectOperationsTest, AMergeAddsTheOtherFilesElementsButNotItsWorld) {
  // The file to merge: a world, a light and two effectors, one set.
  kinds_.Add(kKindWorld);
  kinds_.Add(kKindLight);
  kinds_.Add(kKindEffector);
  kinds_.Add(kKindEffector);
  ASSERT_TRUE(SaveAs("other.prj"));
  ElementList_DeleteAll();

  ASSERT_TRUE(NewProject(File("open.prj")));
  SelectionSet* kept = SelectionSet_Create(nullptr);
  SelectionSet_PushFront(kept);
  // Set after the other file was saved, so the check below shows that the merge keeps the open
  // project's own rate.
  gProjectTime.framesPerSecond = 24;
  const std::int32_t before = Element_CountAll();
  ASSERT_TRUE(MergeProjectFromFile(File("other.prj"), nullptr)) << LastAlert();
  // The file holds four elements; its world is left out, which makes three more here and three in
  // the joined list.
  EXPECT_EQ(Element_CountAll(), before + 3);
  EXPECT_EQ(Element_CountOfKind(kKindWorld), 1);
  EXPECT_EQ(Element_CountOfKind(kKindEffector), 2);
  EXPECT_EQ(owners_.joined, 3u);
  EXPECT_EQ(SelectionSet_ListHead(), kept);
  EXPECT_EQ(gProjectTime.framesPerSecond, 24);

  // Cancelled at the file check: everything as it was.
  owners_.filesFound = false;
  const std::int32_t now = Element_CountAll();
  EXPECT_FALSE(MergeProjectFromFile(File("other.prj"), nullptr));
  EXPECT_EQ(Element_CountAll(), now);
  EXPECT_EQ(SelectionSet_ListHead(), kept);
  EXPECT_EQ(SelectionSet_ListCount(), 1);
  EXPECT_EQ(owners_.restored, 1);
}

}  // namespace

// Photon-map files: the probe over files cut and damaged, the light record
// built from lights and compared, the default names beside the project, the
// file dialog (layout 428) and the bake options (layout 805).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "animator/elements/photon_dialogs.h"
#include "animator/elements/photon_light_record.h"
#include "animator/elements/photon_map_files.h"
#include "animator/elements/tests/light_dialog_test_support.h"
#include "animator/files/project_state.h"
#include "animator/scene/element_access.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/dialog_helpers.h"
#include "base/byte_order.h"
#include "base/files/fs_actions.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/radio_button_set.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"
#include "framework/controls/control_access.h"
#include "framework/controls/static_text.h"
#include "framework/event.h"
#include "framework/view_manager.h"

namespace {

namespace fs = std::filesystem;
using Atlas::FS_Locator;
using Atlas::MakeFourCC;
using light_test::LightDialogTest;

// False for a disabled view and also for an id that the window does not have, so a check that a
// control is inactive does not prove that it exists.
bool Active(FWWindow* w, std::int32_t id) {
  FWView* v = w->ViewMngr().FindViewById(id);
  return v && !v->IsDisabled();
}

// Rows count from 0. A row past the end gives null, just like a row without an icon, so callers
// check the number of rows first.
ImageBuffer* RowIcon(ListBox* box, int row) {
  ListNode<ListBoxItem>* n = box->Items().Head();
  for (int i = 0; n && i < row; ++i) n = n->next;
  return n ? n->item->GetIcon() : nullptr;
}

// Rewinds the stream, reads it whole and leaves the position at the end. An empty stream skips the
// read, as the vector's data pointer may then be null.
std::vector<std::uint8_t> Bytes(Atlas::Strm_MemoryStream& s) {
  std::vector<std::uint8_t> out(s.GetSize());
  s.SetPosition(0);
  if (!out.empty()) s.Read(out.data(), std::uint32_t(out.size()));
  return out;
}

// A file's bytes: a light record and a body put together word by word.
struct PhmBuilder {
  // The constructor writes the light record first and the other methods append to the same stream,
  // so the order of the chained calls is the order of the bytes in the file. Sizes are written as
  // the caller gives them, which lets a test claim more or fewer bytes than follow.
  Atlas::Strm_MemoryStream s;
  explicit PhmBuilder(const PhotonLightRecord& r) { r.Write(s); }
  PhmBuilder& Word(std::uint32_t v) { return Atlas::Strm_Write32(s, v), *this; }
  PhmBuilder& Id(const char (&id)[5]) { return Word(MakeFourCC(id)); }
  PhmBuilder& Zeros(std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) Atlas::Strm_Write8(s, 0);
    return *this;
  }
  // A photon body of N stored photons, 24 bytes each as the renderer writes
  // them.
  PhmBuilder& Photons(std::uint32_t n) { return Id("PHOT").Word(n).Zeros(24 * n); }
  // A database group of P points and F face words, its size as written.
  PhmBuilder& Group(std::uint32_t p, std::uint32_t f) {
    // The size counts everything after itself: three words (12 bytes), the headers of VERT and
    // FACE (16) and the two payloads. For 10 points and 4 face words that is 28 + 80 + 16 = 124,
    // and the whole group takes 132 bytes with its own header.
    Id("GRUP").Word(28 + 8 * p + 4 * f).Word(3).Word(1).Word(8 * p + 4 * f);
    Id("VERT").Word(8 * p).Zeros(8 * p);
    return Id("FACE").Word(4 * f).Zeros(4 * f);
  }
  // The bytes, less the last `cut`.
  std::vector<std::uint8_t> Done(std::size_t cut = 0) {
    std::vector<std::uint8_t> out = Bytes(s);
    // The cut must not be larger than the file, because the unsigned subtraction would wrap to a
    // huge size.
    out.resize(out.size() - cut);
    return out;
  }
};

// With these two flags a file that ends right after its light record is valid and reports no
// groups. The same file made from a plain record is refused.
PhotonLightRecord DatabaseRecord() {
  PhotonLightRecord r;
  r.flags = 1u << PhotonMapSettings::kBaking | 1u << PhotonMapSettings::kBakeToDatabase;
  r.segmentLength = 1.5f;
  r.segmentsCount = 100;
  return r;
}

// Each test works in a folder of its own. The project's locator and the current bake settings are
// shared by the whole process, so they are saved before a test and put back after it.
class PhotonFilesTest : public LightDialogTest {
 protected:
  void SetUp() override {
    LightDialogTest::SetUp();
    // The process id and the test's name together keep test programs running at the same time out
    // of each other's files.
    dir_ = fs::temp_directory_path() / ("phm-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run with the same process id would upset the tests that expect
    // to start from an empty one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    savedProject_ = Project_State().locator;
    savedBake_ = PhotonBakeSettings::Current();
  }
  void TearDown() override {
    Project_State().locator = savedProject_;
    PhotonBakeSettings::Current() = savedBake_;
    // A test may have taken the write permission from a folder, and remove_all could then not
    // delete what lies in it. The rights are given back first, from the top folder down, and only
    // then is the tree removed.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    for (auto& e : fs::recursive_directory_iterator(dir_))
      if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
    LightDialogTest::TearDown();
  }
  // Creates the parent folders as needed and replaces a file that is already there. The stream is
  // a temporary, so the file is flushed and closed at the end of that statement and can be probed
  // at once.
  FS_Locator Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path p = dir_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return FS_Locator(p.c_str());
  }
  std::string Status(const FS_Locator& file) {
    const FWDynamicString t = PhotonMapFile_StatusText(file);
    return std::string(t.Data(), t.Length());
  }
  // Only the folder is made and the locator set. No Scene.prj is written, so these tests rest on
  // the project having a path, not on a project file being there.
  void SaveProjectIn(const fs::path& folder) {
    fs::create_directories(folder);
    Project_State().locator = FS_Locator((folder / "Scene.prj").c_str());
  }
  void NameLight(Element* e, const char* name) { Element_SetName(e, FWDynamicString(name)); }

  fs::path dir_;
  FS_Locator savedProject_;
  PhotonBakeSettings savedBake_;
};

// One small file for each kind of body, each checked by the text the dialog would show. The valid
// ones also show how the counts are derived, and the damaged ones are mostly a byte or a size away
// from a valid file.
TEST_F(PhotonFilesTest, TheProbeDescribesEachBodyAndRefusesDamagedOnes) {
  PhotonLightRecord radial;
  PhotonLightRecord area;
  area.type = 3;
  std::vector<std::uint8_t> shortArea;
  {
    // An 'AREA' sub-chunk that claims 4 bytes: its payload would read the
    // end marker as falloffs.
    Atlas::Strm_MemoryStream s;
    PhmBuilder b(radial);
    std::vector<std::uint8_t> head = b.Done();
    // The last 8 bytes of a record are its end marker. They are taken off so that another
    // sub-chunk can be added, and a new marker is written after it.
    head.resize(head.size() - 8);  // without the end marker
    s.Write(head.data(), std::uint32_t(head.size()));
    Atlas::Strm_Write32(s, MakeFourCC("AREA"));
    // Going by this size, the reader would take one float, then meet the end marker and a photon
    // body of 5. The chunks follow one another without a gap, so only the check of the sub-chunk's
    // size can refuse the file.
    Atlas::Strm_Write32(s, 4);
    Atlas::Strm_WriteFloat(s, 2.0f);
    Atlas::Strm_Write32(s, 0);
    Atlas::Strm_Write32(s, 0);
    Atlas::Strm_Write32(s, MakeFourCC("PHOT"));
    Atlas::Strm_Write32(s, 5);
    shortArea = Bytes(s);
  }
  // Vertices take 4 bytes each in a bare VERT chunk, so payloads of 8 and 4 bytes give 2 + 1 = 3
  // vertices in 2 groups. Data points take 8 bytes, and groups of 10 and 5 add up to 15. A photon
  // body must match its count exactly: 3 photons need 72 bytes, and 71 are refused.
  const struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* status;
  } cases[] = {
      {"photons", PhmBuilder(radial).Photons(3).Done(), "Photons 3"},
      {"photons a byte short", PhmBuilder(radial).Photons(3).Done(1), "Invalid file"},
      {"photons past the file", PhmBuilder(radial).Id("PHOT").Word(1234567).Zeros(24).Done(), "Invalid file"},
      {"light only", PhmBuilder(radial).Done(), "Invalid file"},
      {"database of no group", PhmBuilder(DatabaseRecord()).Done(), "DataPoints 0   Groups 0"},
      {"vertices", PhmBuilder(radial).Id("VERT").Word(8).Zeros(8).Id("VERT").Word(4).Zeros(4).Done(),
       "Vertices 3   Groups 2"},
      {"vertices a byte short", PhmBuilder(radial).Id("VERT").Word(8).Zeros(7).Done(), "Invalid file"},
      {"vertices a byte over", PhmBuilder(radial).Id("VERT").Word(8).Zeros(9).Done(), "Invalid file"},
      {"vertex size 6", PhmBuilder(radial).Id("VERT").Word(6).Zeros(6).Done(), "Invalid file"},
      {"groups", PhmBuilder(DatabaseRecord()).Group(10, 4).Group(5, 2).Done(), "DataPoints 15   Groups 2"},
      {"group past the file", PhmBuilder(DatabaseRecord()).Id("GRUP").Word(4000).Word(3).Word(1).Word(8).Id("VERT")
                                  .Word(8).Zeros(8).Done(), "Invalid file"},
      {"area of size 4", shortArea, "Invalid file"},
      {"area", PhmBuilder(area).Photons(0).Done(), "Photons 0"},
      {"other body", PhmBuilder(radial).Id("FACE").Word(0).Done(), "Invalid file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a file named after it, so one case cannot read what another left behind.
    EXPECT_EQ(Status(Write(std::string(c.name) + ".phm", c.bytes)), c.status);
  }
  // A million photons: the file holds every one (sparse, not written).
  Write("million.phm", PhmBuilder(radial).Id("PHOT").Word(1234567).Done());
  // The file is extended by 1,234,567 x 24 = 29,629,608 bytes without writing them. The probe
  // compares the count with the file's length, so the length has to be right while the contents
  // may stay zero.
  fs::resize_file(dir_ / "million.phm", fs::file_size(dir_ / "million.phm") + 1234567ull * 24);
  EXPECT_EQ(Status(FS_Locator((dir_ / "million.phm").c_str())), "Photons 1,234,567");
  // A missing folder and a missing file in an existing folder are reported with different texts.
  EXPECT_EQ(Status(FS_Locator((dir_ / "none" / "Key.phm").c_str())), "Path not found");
  EXPECT_EQ(Status(FS_Locator((dir_ / "Key.phm").c_str())), "File not found");
}

// What sits at a file's name need not be a file: a pipe must not block the
// dialog's probe, a folder is no file, a link is followed.
TEST_F(PhotonFilesTest, APipeAFolderOrALinkAtTheNameProbeWithoutBlocking) {
  const std::string pipe = (dir_ / "Pipe.phm").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Opening a pipe to read normally waits until someone opens it to write. The probe therefore
  // runs on a thread of its own, where a hang becomes a failed test after five seconds and does
  // not stop the whole run.
  auto probe = std::async(std::launch::async, [&] { return Status(FS_Locator(pipe.c_str())); });
  // On a timeout, opening the other end releases the waiting thread. Without this, get() below, or
  // the future's destructor, would wait for ever.
  if (probe.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // Let the blocked open go before failing.
    const int fd = ::open(pipe.c_str(), O_WRONLY);
    if (fd >= 0) ::close(fd);
    ADD_FAILURE() << "the probe blocked on a pipe";
  }
  EXPECT_EQ(probe.get(), "Invalid file");

  fs::create_directories(dir_ / "Folder.phm");
  EXPECT_EQ(Status(FS_Locator((dir_ / "Folder.phm").c_str())), "File not found");

  Write("Target.phm", PhmBuilder(PhotonLightRecord{}).Photons(7).Done());
  fs::create_symlink(dir_ / "Target.phm", dir_ / "Link.phm");
  // The link exists but its target does not. Since links are followed, this counts as a missing
  // file and not as a damaged one.
  fs::create_symlink(dir_ / "Gone.phm", dir_ / "Dangling.phm");
  EXPECT_EQ(Status(FS_Locator((dir_ / "Link.phm").c_str())), "Photons 7");
  EXPECT_EQ(Status(FS_Locator((dir_ / "Dangling.phm").c_str())), "File not found");
}

// Takes three valid files and probes every shorter beginning of them, from no bytes at all to one
// byte less than the whole. Each must be invalid, except at the lengths where the remaining bytes
// form a complete file again.
TEST_F(PhotonFilesTest, EveryValidFileCutShortProbesAsInvalid) {
  PhotonLightRecord spot;
  spot.type = 2;
  spot.cosInner = 0.9f;
  spot.softRadius = 0.5f;
  const PhotonLightRecord database = DatabaseRecord();
  // The lengths of the bare records are measured from the builder, so the cut positions below
  // follow if the record's length changes.
  const std::size_t databaseHead = PhmBuilder(database).Done().size(), spotHead = PhmBuilder(spot).Done().size();
  const struct Case {
    std::vector<std::uint8_t> whole;
    // Cuts that leave a whole file: a cut after a vertex chunk or a group,
    // or a database cut after its record, is the bake of fewer groups.
    std::vector<std::size_t> wholeAt;
  } cases[] = {
      {PhmBuilder(spot).Photons(2).Done(), {}},
      {PhmBuilder(spot).Id("VERT").Word(8).Zeros(8).Id("VERT").Word(4).Zeros(4).Done(), {spotHead + 16}},
      {PhmBuilder(database).Group(2, 1).Group(1, 1).Done(), {databaseHead, databaseHead + 56}},
  };
  for (const Case& c : cases) {
    // The whole file must be valid first. If it were not, all its cut versions would be invalid
    // for the wrong reason and prove nothing.
    ASSERT_EQ(PhotonMapFile_Probe(Write("whole.phm", c.whole), nullptr, nullptr), kPhotonMapValid);
    for (std::size_t n = 0; n < c.whole.size(); ++n) {
      const std::vector<std::uint8_t> cut(c.whole.begin(), c.whole.begin() + std::ptrdiff_t(n));
      const bool whole = std::find(c.wholeAt.begin(), c.wholeAt.end(), n) != c.wholeAt.end();
      EXPECT_EQ(PhotonMapFile_Probe(Write("cut.phm", cut), nullptr, nullptr),
                whole ? kPhotonMapValid : kPhotonMapInvalid)
          << n;
    }
  }
}

// Writes a filled record, reads it, and writes it again. Then single words of its bytes are
// changed, to show that a wrong sub-chunk size or an unknown id makes Read fail.
TEST_F(PhotonFilesTest, TheLightRecordRoundTripsAndTheSizesOfItsSubChunksAreChecked) {
  PhotonLightRecord r;
  r.type = 3;
  r.matrix[12] = 4.5;
  r.photons = 20000;
  r.flags = 0x440;
  r.bounces = 3;
  r.energyBias = 0.25f;
  r.areaSize[0] = 2, r.areaSize[1] = 3, r.areaFalloff[0] = 0.5f, r.areaFalloff[1] = 0.75f;
  r.softRadius = 0.125f;
  r.parallelSize[1] = 7;
  r.segmentLength = 1.5f, r.segmentsCount = 64, r.lookupRadius = 0.5f, r.lookupRadius2 = 0.6f;
  Atlas::Strm_MemoryStream s;
  r.Write(s);
  std::vector<std::uint8_t> bytes = Bytes(s);
  // The word at byte 4 is the size of the main block, 148. With the 8 bytes of its header the
  // first sub-chunk starts at 156, which is the offset used below.
  EXPECT_EQ(Atlas::LoadBE32(&bytes[4]), 148u);
  s.SetPosition(0);
  PhotonLightRecord back;
  ASSERT_TRUE(back.Read(s));
  // Reading has to stop exactly behind the end marker, because in a file the body starts there.
  EXPECT_EQ(s.GetPosition(), s.GetSize());
  Atlas::Strm_MemoryStream again;
  back.Write(again);
  // Comparing the bytes of a second writing covers the fields the writer stores, with no need to
  // list them one by one.
  EXPECT_EQ(Bytes(again), bytes);
  // A sub-chunk size other than its payload's, and an unknown id.
  const std::size_t area = 156;
  // The loops below overwrite words at this offset. If the layout moved, they would damage
  // something else and could still pass, so the place is confirmed first.
  ASSERT_EQ(Atlas::LoadBE32(&bytes[area]), MakeFourCC("AREA"));
  for (std::uint32_t size : {4u, 20u}) {
    std::vector<std::uint8_t> bad = bytes;
    Atlas::StoreBE32(&bad[area + 4], size);
    Atlas::Strm_MemoryStream m(bad.data(), std::uint32_t(bad.size()));
    EXPECT_FALSE(PhotonLightRecord().Read(m)) << size;
  }
  std::vector<std::uint8_t> unknown = bytes;
  // The size stays right and only the id is wrong, so the refusal can come from nothing but the
  // id.
  Atlas::StoreBE32(&unknown[area], MakeFourCC("AREB"));
  Atlas::Strm_MemoryStream m(unknown.data(), std::uint32_t(unknown.size()));
  EXPECT_FALSE(PhotonLightRecord().Read(m));
}

// The record's count is the renderer's (the thousands as a float, times
// 1000 in double precision): a file baked with the light's own count matches.
TEST_F(PhotonFilesTest, ARecordFromALightCountsItsPhotonsAsTheRendererDoes) {
  // The float nearest to 20000.002 is 20000.001953125. Times 1000 that is 20000001.953, cut to
  // 20000001, while working in double throughout would come to about 20000002. A negative number
  // gives 0, and so does NaN. 3e6 thousands are 3,000,000,000, more than a 32-bit signed integer
  // holds, and give 0 as well.
  const struct Case {
    double thousands;
    std::int32_t photons;
  } cases[] = {{5, 5000}, {20000.002, 20000001}, {-3, 0}, {3e6, 0}, {NAN, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.thousands);
    LightElement* l = NewLight(kLightRadial);
    SetScalar(l, 5220, c.thousands);
    PhotonLightRecord r;
    r.FromLight(l);
    EXPECT_EQ(r.photons, c.photons);
  }
}

// Checks which parts of the record get filled for each type of light. A part that does not belong
// to the type stays zero, and the tests on zero below rely on that.
TEST_F(PhotonFilesTest, ARecordFromALightHoldsItsTypesBlocks) {
  LightElement* fresh = NewLight(kLightRadial);
  // A new light starts with bits 6 and 10 set, which is 0x440, and with no file.
  EXPECT_EQ(fresh->photonMapSettings.flags, 1u << 6 | 1u << 10);
  EXPECT_TRUE(fresh->photonMapSettings.file.IsEmpty());
  EXPECT_EQ(fresh->photonMapSettings.factor, 1.0f);
  // FromLight takes no bake settings as an argument, so the target is changed in the shared
  // current settings before any record is built. TearDown puts them back.
  PhotonBakeSettings::Current().bakeTarget = 1;
  // The codes are the record's own numbers: a radial light gives 0, an infinite one 1, a spot 2
  // and an area light 3. A tube shares the radial light's 0 and differs from it in the lookup
  // radius, which stays 0.
  const struct Case {
    std::int16_t type;
    std::int32_t code;
    bool parallel, cone, area;
  } cases[] = {{kLightRadial, 0, false, false, false}, {kLightInfinite, 1, true, false, false},
               {kLightSpot, 2, false, true, false},    {kLightArea, 3, false, false, true},
               {kLightTube, 0, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    LightElement* l = NewLight(c.type);
    // The shadow cone is switched on for every light. Where bit 5 is missing from the record, that
    // is due to the type of the light and not to its settings.
    l->photonMapSettings.SetFlag(PhotonMapSettings::kUseShadowCone, true);
    // The infinite light is given a size here, so that its parallel block is expected to be
    // nonzero.
    if (c.type == kLightInfinite) SetScalar(l, 5460, 12);
    PhotonLightRecord r;
    r.FromLight(l);
    EXPECT_EQ(r.type, c.code);
    EXPECT_EQ(r.parallelSize[0] != 0, c.parallel);
    EXPECT_EQ(r.cosInner != 0, c.cone);
    EXPECT_EQ(r.areaSize[0] != 0 || r.areaFalloff[0] != 0, c.area);
    const bool shadowCone = (r.flags & 1u << 5) != 0;
    EXPECT_EQ(shadowCone, c.type != kLightSpot && c.type != kLightArea);
    EXPECT_EQ(r.segmentLength, 0.0f) << "baking into the vertices keeps no step";
    EXPECT_EQ(r.lookupRadius > 0.0f, c.type != kLightTube) << "a tube shoots no photons";
  }
}

// The comparison takes the record from the file and the one built from the light now, and returns
// a labelled list with a match mark for each item. The second half goes through a real file and
// the alert shown when something differs.
TEST_F(PhotonFilesTest, TheComparisonMarksWhatDiffersAndLeavesOutTheShadowConeOfSpots) {
  LightElement* spot = NewLight(kLightSpot);
  PhotonLightRecord now;
  now.FromLight(spot);
  PhotonLightRecord file = now;
  // Matrix entries match within a tolerance: 0.0001 on each of them is accepted. Further down one
  // entry gets another 0.001, which is refused.
  for (double& v : file.matrix) v += 0.0001;
  EXPECT_TRUE(PhotonLightRecord_Compare(spot, file, now).AllMatch());
  file.photons += 1000;
  file.flags ^= 1u << 5;  // not compared for a spot
  const PhotonCompareList list = PhotonLightRecord_Compare(spot, file, now);
  std::vector<std::string> differing, labels;
  for (const auto& item : list.items) {
    labels.push_back(item.label);
    if (!item.match) differing.push_back(item.label);
  }
  // Two fields were changed but only one is listed as different. For a spot the shadow cone has no
  // line at all, neither as a match nor as a mismatch.
  EXPECT_EQ(differing, std::vector<std::string>{"# Photons"});
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "Use Shadow Cone"), 0);
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "Inner Cone"), 1);
  file.matrix[3] += 0.001;
  EXPECT_FALSE(PhotonLightRecord_MatricesMatch(file.matrix, now.matrix));

  // Through a file: Cancel of the warning refuses it, OK takes it.
  Atlas::Strm_MemoryStream s;
  file.Write(s);
  // A photon body with a count of 0 completes the file, so what is compared afterwards is a valid
  // photon map.
  Atlas::Strm_Write32(s, MakeFourCC("PHOT"));
  Atlas::Strm_Write32(s, 0);
  const FS_Locator phm = Write("Spot.phm", Bytes(s));
  // The answer has to be queued before the call, because the call does not return until its alert
  // has been answered.
  AnswerNextAlert(FWKey::kEscape);
  EXPECT_FALSE(ComparePhotonMapWithLight(spot, phm));
  AnswerNextAlert(FWKey::kReturn);
  EXPECT_TRUE(ComparePhotonMapWithLight(spot, phm));
  // With no file there is nothing to compare, so the result is true and no answer needs to be
  // queued.
  EXPECT_TRUE(ComparePhotonMapWithLight(spot, FS_Locator((dir_ / "Gone.phm").c_str())));
}

// Every item is listed, the matching ones too. Rows 1 and 2 both differ and row 1 gets the
// selection. The icon marks a mismatch, so row 0 has none.
TEST_F(PhotonFilesTest, TheWarningListsEveryItemAndSelectsTheFirstMismatch) {
  PhotonCompareList list;
  list.Add(true, "Light Type");
  list.Add(false, "# Photons");
  list.Add(false, "Bounces");
  DPhotonCompareWarning warning;
  ASSERT_TRUE(warning.Build(list));
  auto* box = FWFindControl<ListBox>(&warning, DPhotonCompareWarning::kList);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->Items().Count(), 3);
  EXPECT_EQ(box->GetFirstSelectedIndex(), 1);
  EXPECT_EQ(RowIcon(box, 0), nullptr);
  EXPECT_NE(RowIcon(box, 1), nullptr);
}

// A default path exists only for a project that has been saved. The call creates the folder beside
// the project but not the file, and it steps over names already taken.
TEST_F(PhotonFilesTest, NewFilesAreNamedInTheFolderBesideTheProject) {
  Project_State().locator.Clear();
  FS_Locator p;
  const fs::path here = fs::current_path();
  // The working folder is moved to the empty test folder, so that a photon map folder wrongly
  // created relative to it would be found there. It belongs to the whole process and is put back
  // right after the call.
  fs::current_path(dir_);
  EXPECT_FALSE(DefaultPhotonMapPath(FWDynamicString("Key"), &p));
  fs::current_path(here);
  EXPECT_TRUE(fs::is_empty(dir_)) << "no folder where the program runs";
  SaveProjectIn(dir_ / "project");
  ASSERT_TRUE(DefaultPhotonMapPath(FWDynamicString("Key"), &p));
  EXPECT_TRUE(fs::is_directory(dir_ / "project" / kPhotonMapsFolder));
  // The first proposal is the bare name without an extension. Numbered proposals carry both the
  // number and ".phm".
  EXPECT_EQ(p.PathString(), (dir_ / "project" / kPhotonMapsFolder / "Key").string());
  Write("project/Photon Maps Folder/Key", {1});
  Write("project/Photon Maps Folder/Key(2).phm", {1});
  ASSERT_TRUE(DefaultPhotonMapPath(FWDynamicString("Key"), &p));
  // "Key" and "Key(2).phm" are both taken, so the count goes on to 3.
  EXPECT_EQ(p.PathString(), (dir_ / "project" / kPhotonMapsFolder / "Key(3).phm").string());
}

// Lights whose file's folder has gone are listed in list order; the
// actions then take the new file, drop the reference (clearing file mode 2)
// or drop it only while its folder is still missing.
TEST_F(PhotonFilesTest, MissingFoldersAreListedAndTheirFixesApplied) {
  const FS_Locator kept = Write("kept/Key.phm", {1});
  const FS_Locator gone1((dir_ / "gone1" / "A.phm").c_str());
  const FS_Locator gone2((dir_ / "gone2" / "B.phm").c_str());
  const FS_Locator gone3((dir_ / "gone3" / "C.phm").c_str());
  LightElement* present = NewLight();
  present->photonMapSettings.file = kept;
  // A light that names no file has no folder to miss, and it must not appear in the list.
  NewLight();  // no file
  LightElement* moved = NewLight();
  LightElement* dropped = NewLight();
  LightElement* back = NewLight();
  LightElement* stillGone = NewLight();
  // Only the first pair spells out std::pair, and the braces after it take their types from it.
  // The last two lights share one missing folder and still get an entry each.
  for (auto [l, f] : {std::pair{moved, gone1}, {dropped, gone2}, {back, gone3}, {stillGone, gone3}}) {
    l->photonMapSettings.file = f;
    l->photonMapSettings.SetFileMode(2);
  }
  PhotonMapFixList list;
  CollectMissingPhotonMapFolders(list);
  // The test stops here if the number is wrong, because the entries are then used by index up to
  // 3.
  ASSERT_EQ(list.entries.size(), 4u);
  const LightElement* order[] = {moved, dropped, back, stillGone};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(list.entries[i].light, order[i]) << i;
    // An entry starts with action 0 and with its new file equal to the old one.
    EXPECT_EQ(list.entries[i].action, 0) << i;
    EXPECT_TRUE(list.entries[i].oldFile.Equals(list.entries[i].newFile)) << i;
  }
  // Action 1 takes the entry's new file and action 2 drops the reference. SetActionFrom then gives
  // action 3 to the entries from index 2 on, which are back and stillGone.
  list.entries[0].action = 1;
  list.entries[0].newFile = kept;
  list.entries[1].action = 2;
  list.SetActionFrom(3, 2);
  EXPECT_EQ(list.entries[1].action, 2) << "before the first index";
  fs::create_directories(dir_ / "gone3");  // found again before the fixes
  back->photonMapSettings.file = FS_Locator((dir_ / "gone3" / "C.phm").c_str());
  // The folder of this entry's old file, gone3, exists again by now, but the light itself points
  // into gone4, which does not. The reference is dropped all the same, so the check has to look at
  // the light's present file and not at the one stored in the list.
  stillGone->photonMapSettings.file = FS_Locator((dir_ / "gone4" / "D.phm").c_str());
  ApplyPhotonMapFixes(list);

  EXPECT_TRUE(present->photonMapSettings.file.Equals(kept));
  EXPECT_TRUE(moved->photonMapSettings.file.Equals(kept));
  // Taking a new file leaves file mode 2 on. Dropping the reference, checked next, clears it.
  EXPECT_EQ(moved->photonMapSettings.GetFileMode(), 2);
  EXPECT_TRUE(dropped->photonMapSettings.file.IsEmpty());
  EXPECT_FALSE(dropped->photonMapSettings.TestFlag(PhotonMapSettings::kFileMode2));
  EXPECT_FALSE(back->photonMapSettings.file.IsEmpty()) << "its folder is there again";
  EXPECT_TRUE(stillGone->photonMapSettings.file.IsEmpty());
}

// The dialog with the file pickers and the error alert answered here.
class ScriptedFileDialog : public DPhotonMapFileDialog {
 public:
  using DPhotonMapFileDialog::DPhotonMapFileDialog;
  // The file the picker will return. While it is empty the picker behaves as if it had been
  // cancelled.
  FS_Locator pick;
  // The path the dialog offered to the picker on the last call.
  FS_Locator proposed;
  bool savesProject = false, askedToSave = false;
  std::vector<std::string> errors;

 protected:
  // Stands in for the file picker, which would wait for a user. The proposal is noted before the
  // early return, so it is recorded for a cancelled pick too.
  bool PickFile(bool, const FS_Locator& proposal, FS_Locator* chosen) override {
    proposed = proposal;
    if (pick.IsEmpty()) return false;
    *chosen = pick;
    return true;
  }
  // With a project path set, this says yes without asking. Without one it notes that the question
  // came up and gives the prepared answer, which is no unless a test changes it.
  bool ProjectSavedFirst() override {
    if (!Project_State().locator.IsEmpty()) return true;
    askedToSave = true;
    return savesProject;
  }
  // Collecting the messages keeps an error from opening an alert that nothing would answer, and
  // lets the tests look at the wording.
  void ReportError(const FWString& message) override { errors.emplace_back(message.Data(), message.Length()); }
};

TEST_F(PhotonFilesTest, ANewFileNamedOverAnotherReplacesItOnlyOnOK) {
  SaveProjectIn(dir_);
  LightElement* key = NewLight(kLightSpot);
  NameLight(key, "Key");
  const FS_Locator old = Write("Photon Maps Folder/Key.phm", PhmBuilder(PhotonLightRecord()).Photons(0).Done());
  key->photonMapSettings.file = old;
  key->photonMapSettings.SetFileMode(2);
  {
    // The dialog lives only inside this block and goes away without Commit, the way Cancel leaves
    // it.
    ScriptedFileDialog d(key);
    ASSERT_TRUE(d.Build());
    d.pick = old;
    // True asks for a new file and false for an existing one.
    d.ChooseFile(true);
    EXPECT_TRUE(d.File().Equals(old));
    // Cancel: the dialog is left without Commit.
  }
  EXPECT_TRUE(fs::exists(fs::path(old.PathString()))) << "Cancel keeps the light's file";
  // Choosing a name that is in use changes only the dialog's own reference. Both the file and the
  // light stay as they were until Commit, which deletes the old file so that the new one can take
  // its place.
  EXPECT_TRUE(key->photonMapSettings.file.Equals(old));
  ScriptedFileDialog d(key);
  ASSERT_TRUE(d.Build());
  d.pick = old;
  d.ChooseFile(true);
  d.Commit();
  EXPECT_FALSE(fs::exists(fs::path(old.PathString())));
  EXPECT_TRUE(d.errors.empty());
  // Deleted by someone else while the dialog showed it: OK reports nothing.
  Write("Photon Maps Folder/Key.phm", {1});
  ScriptedFileDialog e(key);
  ASSERT_TRUE(e.Build());
  e.pick = old;
  e.ChooseFile(true);
  // The file vanishes between the choice and OK. Commit wanted it gone anyway, so its absence is
  // no error.
  fs::remove(fs::path(old.PathString()));
  e.Commit();
  // front() needs at least one message. It is evaluated only when the expectation fails, and then
  // there is one.
  EXPECT_TRUE(e.errors.empty()) << e.errors.front();
  EXPECT_TRUE(key->photonMapSettings.file.Equals(old));
}

TEST_F(PhotonFilesTest, ANewFileInAProjectNeverSavedAsksToSaveAndMakesNothingWhenDeclined) {
  Project_State().locator.Clear();
  const fs::path here = fs::current_path();
  // As in the test of the default names, the program runs in the empty test folder for a while, so
  // that anything created relative to it is noticed.
  fs::current_path(dir_);
  LightElement* key = NewLight(kLightRadial);
  NameLight(key, "Key");
  ScriptedFileDialog d(key);
  ASSERT_TRUE(d.Build());
  // A pick is prepared, so the dialog stays without a file because saving was declined and not
  // because the picker was cancelled.
  d.pick = FS_Locator((dir_ / "Key.phm").c_str());
  d.ChooseFile(true);
  fs::current_path(here);
  EXPECT_TRUE(d.askedToSave);
  EXPECT_TRUE(d.File().IsEmpty());
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(PhotonFilesTest, AFileWhereTheFolderGoesIsReportedAndTheDialogGoesOn) {
  SaveProjectIn(dir_);
  // A plain file now has the name the photon map folder needs, so the folder cannot be created.
  Write(kPhotonMapsFolder, {1, 2, 3});
  LightElement* key = NewLight(kLightRadial);
  NameLight(key, "Key");
  FS_Locator p;
  EXPECT_FALSE(DefaultPhotonMapPath(FWDynamicString("Key"), &p));
  ScriptedFileDialog d(key);
  ASSERT_TRUE(d.Build());
  const FS_Locator elsewhere((dir_ / "Key.phm").c_str());
  d.pick = elsewhere;
  d.ChooseFile(true);
  // Exactly one message is expected, and it names the folder. The dialog still goes on to the
  // picker afterwards, which is why the picked place is accepted.
  ASSERT_EQ(d.errors.size(), 1u);
  EXPECT_NE(d.errors[0].find(kPhotonMapsFolder), std::string::npos) << d.errors[0];
  EXPECT_TRUE(d.File().Equals(elsewhere)) << "another place can still be picked";
  // The size of 3 bytes shows that the file in the way was neither emptied nor replaced.
  EXPECT_EQ(fs::file_size(dir_ / kPhotonMapsFolder), 3u);
}

// The help over the shortened path gives the whole of it, only over item 4
// and only while a file is chosen.
TEST_F(PhotonFilesTest, TheHelpOverThePathIsTheChosenFilesFullPath) {
  LightElement* key = NewLight(kLightRadial);
  const FS_Locator file = Write("a/very/deep/folder/for/the/photon/maps/Key.phm", {1});
  key->photonMapSettings.file = file;
  ScriptedFileDialog d(key);
  ASSERT_TRUE(d.Build());
  FWRect path;
  Dialog_GetControlBounds(&d, DPhotonMapFileDialog::kPath, path);
  // These points hold the vertical coordinate first, so the middle of top and bottom goes before
  // the middle of left and right.
  const FWPoint inside{std::int16_t((path.top + path.bottom) / 2), std::int16_t((path.left + path.right) / 2)};
  const FWPoint outside{std::int16_t(path.bottom + 5), std::int16_t(path.left)};
  FWDynamicString help;
  ASSERT_TRUE(d.GetHelpPath(inside, help));
  EXPECT_EQ(std::string(help.Data(), help.Length()), file.PathString());
  EXPECT_FALSE(d.GetHelpPath(outside, help));
  // The same point is tried again without a file, so the position cannot be what makes the answer
  // false.
  key->photonMapSettings.file.Clear();
  ScriptedFileDialog empty(key);
  ASSERT_TRUE(empty.Build());
  EXPECT_FALSE(empty.GetHelpPath(inside, help));
}

TEST_F(PhotonFilesTest, ADeleteThatFailsIsReportedAndTheFileStays) {
  SaveProjectIn(dir_);
  LightElement* key = NewLight(kLightRadial);
  FS_Locator file = Write("Photon Maps Folder/Key.phm", {1, 2, 3});
  // Whether a file can be deleted depends on the write permission of its folder, and that does not
  // hold back the superuser. For root the test uses a file under /proc, which cannot be unlinked
  // by anyone. Other users get a read-only folder.
  if (::geteuid() == 0) {
    // A read-only folder does not stop the superuser; no one unlinks here.
    file = FS_Locator("/proc/self/status");
  } else {
    fs::permissions(dir_ / kPhotonMapsFolder, fs::perms::owner_write, fs::perm_options::remove);
  }
  key->photonMapSettings.file = file;
  ScriptedFileDialog d(key);
  ASSERT_TRUE(d.Build());
  AnswerNextAlert(FWKey::kReturn);  // yes, delete
  d.DeleteFile();
  ASSERT_EQ(d.errors.size(), 1u);
  FWDynamicString leaf;
  file.GetLeaf(leaf);
  // The message has to contain the file's own name, which is Key.phm or the one under /proc,
  // depending on the user.
  EXPECT_NE(d.errors[0].find(std::string(leaf.Data(), leaf.Length())), std::string::npos) << d.errors[0];
  EXPECT_TRUE(fs::exists(fs::path(file.PathString())));
  // After a failed deletion the dialog still holds the file and its delete button stays active, so
  // the user can try again.
  EXPECT_TRUE(d.File().Equals(file));
  EXPECT_TRUE(Active(&d, DPhotonMapFileDialog::kDelete));
  // A file that can go: the file and the dialog's reference go.
  fs::permissions(dir_ / kPhotonMapsFolder, fs::perms::owner_write, fs::perm_options::add);
  // The light gets the path of a file that can be deleted, which matters when the first half ran
  // as root with the file under /proc.
  key->photonMapSettings.file = Write("Photon Maps Folder/Key.phm", {1, 2, 3});
  ScriptedFileDialog e(key);
  ASSERT_TRUE(e.Build());
  AnswerNextAlert(FWKey::kReturn);
  e.DeleteFile();
  EXPECT_TRUE(e.errors.empty());
  EXPECT_FALSE(fs::exists(dir_ / kPhotonMapsFolder / "Key.phm"));
  EXPECT_TRUE(e.File().IsEmpty());
  EXPECT_FALSE(Active(&e, DPhotonMapFileDialog::kDelete));
  EXPECT_TRUE(key->photonMapSettings.file.Equals(FS_Locator((dir_ / kPhotonMapsFolder / "Key.phm").c_str())))
      << "the light's reference changes on OK only";
}

TEST_F(PhotonFilesTest, AFileOfAnotherLightIsRefusedAndOKRecordsOnlyChanges) {
  SaveProjectIn(dir_);
  LightElement* key = NewLight(kLightRadial);
  LightElement* fill = NewLight(kLightRadial);
  NameLight(fill, "Fill");
  const FS_Locator taken = Write("Photon Maps Folder/Fill.phm", PhmBuilder(PhotonLightRecord()).Photons(7).Done());
  fill->photonMapSettings.file = taken;
  ScriptedFileDialog d(key);
  ASSERT_TRUE(d.Build());
  d.pick = taken;
  d.ChooseFile(false);
  // The refusal names the light that already uses the file, in parentheses, and the dialog's own
  // reference stays empty.
  ASSERT_EQ(d.errors.size(), 1u);
  EXPECT_NE(d.errors[0].find("(Fill)"), std::string::npos) << d.errors[0];
  EXPECT_TRUE(d.File().IsEmpty());
  // The depth of the undo ring is noted before the first Commit. A Commit without a change must
  // leave it alone, and one that changes file and mode together must add exactly one step.
  const std::int32_t depth = Undo_Depth();
  d.Commit();
  EXPECT_EQ(Undo_Depth(), depth) << "nothing changed";
  // A file of its own: the status shows it and OK takes it in one step.
  const FS_Locator own = Write("Photon Maps Folder/Key.phm", PhmBuilder(PhotonLightRecord()).Photons(1234).Done());
  d.pick = own;
  AnswerNextAlert(FWKey::kReturn);  // the record differs from the light's: use it anyway
  d.ChooseFile(false);
  auto* status = FWFindControl<StaticText>(&d, DPhotonMapFileDialog::kStatus);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(std::string(status->GetLabelText().Data(), status->GetLabelText().Length()), "Photons 1,234");
  d.Commit();
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_TRUE(key->photonMapSettings.file.Equals(own));
  EXPECT_EQ(key->photonMapSettings.GetFileMode(), 2);
  // Undo gives the light back its want of a file.
  Undo_PerformStep();
  // The file and the mode were recorded as a single step, so one undo takes both back.
  EXPECT_TRUE(key->photonMapSettings.file.IsEmpty());
  EXPECT_EQ(key->photonMapSettings.GetFileMode(), 0);
}

// Step length and percentage describe the same distance: length = radius x percentage / 100. The
// master switch, 1 for percentage and 0 for length, says which one the user edits, and the dialog
// works out the other. It writes to the settings it was given while fields are edited.
TEST_F(PhotonFilesTest, TheBakeOptionsDeriveTheFieldThatIsNotTheMaster) {
  PhotonBakeSettings s;
  s.mode = 2;
  s.useSegmentPercent = 1;
  s.segmentPercent = 200;
  {
    DPhotonMapBakeDialog d(&s, 0);
    // A radius of 0 is raised to 0.0001. The percentage is worked out by dividing by the radius,
    // so 0 could not be used.
    EXPECT_DOUBLE_EQ(d.MinimumRadius(), 0.0001);
    ASSERT_TRUE(d.Build(FWDynamicString("Key")));
    // The length is inactive because the percentage is the master here.
    EXPECT_FALSE(Active(&d, DPhotonMapBakeDialog::kLength));
  }
  DPhotonMapBakeDialog d(&s, 0.5);
  ASSERT_TRUE(d.Build(FWDynamicString("Key")));
  auto* radius = FWFindControl<StaticText>(&d, DPhotonMapBakeDialog::kMinRadius);
  ASSERT_NE(radius, nullptr);
  EXPECT_EQ(std::string(radius->GetLabelText().Data(), radius->GetLabelText().Length()), "Min Radius = 0.50 (Key)");
  FWSetEditTextString(&d, DPhotonMapBakeDialog::kPercent, FWStr<63>("300"), nullptr);
  // Setting the text alone derives nothing. Passing the control to the handler does what typing
  // would do: 300 percent of the radius 0.5 gives a length of 1.5.
  d.HandleControl(d.ViewMngr().FindViewById(DPhotonMapBakeDialog::kPercent));
  EXPECT_FLOAT_EQ(s.segmentLength, 1.5f);
  FWSetRadioButtonSetValue(&d, DPhotonMapBakeDialog::kMaster, 0, nullptr);
  d.DoControl(d.ViewMngr().FindViewById(DPhotonMapBakeDialog::kMaster));
  EXPECT_EQ(s.useSegmentPercent, 0);
  EXPECT_TRUE(Active(&d, DPhotonMapBakeDialog::kLength));
  FWSetEditTextString(&d, DPhotonMapBakeDialog::kLength, FWStr<63>("0.25"), nullptr);
  // Now the derivation runs the other way: a length of 0.25 over the radius 0.5 gives 50 percent.
  d.HandleControl(d.ViewMngr().FindViewById(DPhotonMapBakeDialog::kLength));
  EXPECT_FLOAT_EQ(s.segmentPercent, 50.0f);
  // The scene's record changes only on OK.
  PhotonBakeSettings scene = s;
  // The queued Escape closes the dialog, so the call returns false and the scene's settings must
  // equal the copy they came from.
  AnswerNextAlert(FWKey::kEscape);
  EXPECT_FALSE(RunPhotonMapBakeDialog(&scene, FWDynamicString("Key"), -1));
  EXPECT_EQ(scene, s);
}

// Whatever is typed, OK leaves settings that the project's reader takes
// back (it refuses a step, a percentage or a count that is not positive).
TEST_F(PhotonFilesTest, TheBakeOptionsKeepOnlyValuesTheProjectReadsBack) {
  // Writes the settings and reads them back with the project's three reading functions. The result
  // is true only if no reader refuses a value and everything read equals what was written, so a
  // value silently changed on the way counts as a failure too.
  auto readsBack = [](const PhotonBakeSettings& s) {
    Atlas::Strm_MemoryStream m;
    PhotonBakeSettings_WritePhm3(m, s);
    // The rest is written by hand in the order the readers take it, the count first and then the
    // percentage and the switch. Another order would hand the readers the wrong values.
    Atlas::Strm_Write32(m, std::uint32_t(s.segmentsCount));
    Atlas::Strm_WriteFloat(m, s.segmentPercent);
    Atlas::Strm_Write32(m, std::uint32_t(s.useSegmentPercent));
    m.SetPosition(0);
    PhotonBakeSettings r;
    try {
      // The readers report a value they refuse by throwing, and the handler below turns that into
      // a plain false.
      PhotonBakeSettings_ReadPhm3(m, r);
      PhotonBakeSettings_ReadPhm4(m, r);
      PhotonBakeSettings_ReadPhm5(m, r);
    } catch (const std::exception&) {
      return false;
    }
    return r == s;
  };
  // Each case edits a field with the master set so that the field may be typed in. The values
  // include zero, negatives and "nan" as well as extremes: a length of 1e38 at radius 0.5 would be
  // 2e40 percent, beyond the range of a float, and 1e-40 is below the smallest normal one.
  const struct Case {
    std::int32_t master;  // 1 percent, 0 length
    std::int32_t item;
    const char* text;
  } cases[] = {
      {1, DPhotonMapBakeDialog::kPercent, "0"},     {1, DPhotonMapBakeDialog::kPercent, "-5"},
      {1, DPhotonMapBakeDialog::kPercent, "nan"},   {0, DPhotonMapBakeDialog::kLength, "0"},
      {0, DPhotonMapBakeDialog::kLength, "-1"},     {0, DPhotonMapBakeDialog::kLength, "1e38"},
      {0, DPhotonMapBakeDialog::kLength, "1e-40"},  {1, DPhotonMapBakeDialog::kCount, "0"},
      {1, DPhotonMapBakeDialog::kCount, "-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PhotonBakeSettings s;
    s.mode = 2;
    // The text goes into the field that this master value leaves open. A derived field would not
    // take the user's input.
    s.useSegmentPercent = c.master;
    DPhotonMapBakeDialog d(&s, 0.5);
    ASSERT_TRUE(d.Build(FWDynamicString("Key")));
    FWSetEditTextString(&d, c.item, FWStr<63>(c.text), nullptr);
    d.HandleControl(d.ViewMngr().FindViewById(c.item));
    // The result is collected the way OK does it, so whatever is corrected at that point counts as
    // well.
    d.GetOKResult(nullptr);
    EXPECT_TRUE(readsBack(s)) << s.segmentLength << " " << s.segmentPercent << " " << s.segmentsCount;
  }
  // A light of no photon power has an endless radius: no step follows from
  // it, and switching the master stores none.
  for (const double radius : {double(INFINITY), double(NAN)}) {
    PhotonBakeSettings s;
    s.mode = 2;
    DPhotonMapBakeDialog d(&s, radius);
    ASSERT_TRUE(d.Build(FWDynamicString("Key")));
    // With no finite radius a percentage has no length to refer to, so its field stays inactive.
    EXPECT_FALSE(Active(&d, DPhotonMapBakeDialog::kPercent)) << radius;
    // Switching to length is the moment when a step would be derived from the radius. An infinite
    // or NaN step stored here would be refused by the project's reader.
    FWSetRadioButtonSetValue(&d, DPhotonMapBakeDialog::kMaster, 0, nullptr);
    d.DoControl(d.ViewMngr().FindViewById(DPhotonMapBakeDialog::kMaster));
    d.GetOKResult(nullptr);
    EXPECT_TRUE(readsBack(s)) << radius << ": " << s.segmentLength << " " << s.segmentPercent;
  }
}

}  // namespace

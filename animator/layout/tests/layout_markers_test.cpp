// Time markers: the list, the menus' choices and the 'kmrk' payload.
#include "animator/layout/layout_markers.h"

#include <cstring>

#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/ask_for_name_services.h"
#include "animator/layout/tests/layout_test_support.h"
#include "base/byte_order.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"
#include "framework/menu_resources.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"

namespace layout_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Drives the time marker list through its add, delete, select and menu calls, and through writing
// and reading its chunk in memory. NameDouble stands in for the name dialog: it records what was
// offered, then either cancels with the name untouched or returns the typed name. MarkersTest
// installs it after the base set-up, and List() exposes the module's own vector, so checks see the
// live state. Payload tests take bytes from Write(), or build them by hand, and pass them to
// Read(). The list is cleared or replaced in between, so that what is found afterwards can be told
// from what was there before.
class NameDouble : public AskForNameServices {
 public:
  bool AskForName(std::string& name, std::int32_t maximum) override {
    offered = name;
    limit = maximum;
    if (!answer) return false;
    name = typed;
    return true;
  }
  bool answer = true;
  std::string typed = "Renamed", offered;
  std::int32_t limit = 0;
};

class MarkersTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    AskForNameDialogs::Install(&names);
  }
  // The installed pointer refers to a member of this fixture, so it is withdrawn before the
  // fixture is destroyed.
  void TearDown() override {
    AskForNameDialogs::Install(nullptr);
    LayoutTest::TearDown();
  }
  static std::vector<TimeMarker>& List() { return Layout_ModuleState().markers; }
  // Copies the bytes out because the stream is local and its buffer cannot be used after the
  // return.
  static Bytes Write() {
    Atlas::Strm_MemoryStream s;
    TimeMarkers_WriteChunk(s);
    return Bytes(s.Data(), s.Data() + s.Size());
  }
  // The whole vector is given as the chunk's length, so a count inside the payload that reaches
  // further runs past the chunk.
  static void Read(Bytes bytes) {
    Atlas::Strm_MemoryStream s(bytes.data(), std::uint32_t(bytes.size()));
    TimeMarkers_ReadChunk(s, std::uint32_t(bytes.size()));
  }
  NameDouble names;
};

// Times 2, 1, 3 are added out of order, so a list sorted by time would fail. Deleting index 0
// removes "a", and "b" moves from index 1 to 0.
TEST_F(MarkersTest, TheListKeepsInsertionOrderAndIndexesMoveDown) {
  TimeMarkers_Add(2, "a");
  TimeMarkers_Add(1, "b");
  TimeMarkers_Add(3, "c");
  EXPECT_TRUE(Layout_ModuleState().markersShown);
  TimeMarkers_Delete(0);
  ASSERT_EQ(List().size(), 2u);
  EXPECT_EQ(List()[0].name, "b");
  EXPECT_EQ(List()[1].name, "c");
  TimeMarkers_Delete(7);  // outside the list: nothing
  EXPECT_EQ(List().size(), 2u);
}

TEST_F(MarkersTest, TheSelectedRangeTakesTheEarliestAndLatestFirstInListOrder) {
  double first = -1, last = -1;
  std::int32_t fi = -1, li = -1;
  TimeMarkers_Add(5, "x");
  // With nothing selected the count is 0 and the outputs keep their -1, so a caller must look at
  // the count before using them.
  EXPECT_EQ(TimeMarkers_SelectedRange(&first, &last, &fi, &li), 0);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(fi, -1);
  // The list now holds times 5, 3, 1, 4, 1 and all but index 0 are selected. The earliest time, 1,
  // is at indexes 2 and 4, and the lower index is reported. The latest is 4 at index 3, as the 5
  // is not selected.
  for (double t : {3.0, 1.0, 4.0, 1.0}) TimeMarkers_Add(t, "m");
  for (std::int32_t i : {1, 2, 3, 4}) TimeMarker_SetSelected(i, true);
  EXPECT_EQ(TimeMarkers_SelectedRange(&first, &last, &fi, &li), 4);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(fi, 2);
  EXPECT_EQ(last, 4);
  EXPECT_EQ(li, 3);
}

// The second argument is the item's number counted from 1, and the result tells whether to redraw.
// Item 3 does nothing. Item 1 takes one of the two markers away, and item 2 then empties a list of
// one.
TEST_F(MarkersTest, TheMarkerMenusChoices) {
  TimeMarkers_Add(1, "one");
  TimeMarkers_Add(2, "two");
  // Lock: answers false, as nothing needs redrawing; choosing it again unlocks.
  EXPECT_FALSE(TimeMarker_Choose(1, 5));
  EXPECT_TRUE(TimeMarker_IsLocked(1));
  EXPECT_FALSE(TimeMarker_Choose(1, 5));
  EXPECT_FALSE(TimeMarker_IsLocked(1));
  // Rename with the current name offered; Cancel keeps it.
  names.answer = false;
  EXPECT_FALSE(TimeMarker_Choose(0, 4));
  EXPECT_EQ(names.offered, "one");
  EXPECT_EQ(List()[0].name, "one");
  names.answer = true;
  EXPECT_TRUE(TimeMarker_Choose(0, 4));
  EXPECT_EQ(List()[0].name, "Renamed");
  // 255 is the most a name field can hold: 256 bytes, of which the first is the length.
  EXPECT_EQ(names.limit, 255);
  EXPECT_FALSE(TimeMarker_Choose(0, 3));
  EXPECT_TRUE(TimeMarker_Choose(0, 1));
  EXPECT_EQ(List().size(), 1u);
  EXPECT_TRUE(TimeMarker_Choose(0, 2));
  EXPECT_TRUE(List().empty());
}

// Ties the menu resource to the code that checks the item: text number 5 of the resource is the
// item GetItem(4) returns, since menu items here count from 0 and resource items from 1.
TEST_F(MarkersTest, ALockedMarkersMenuShowsTheLockChecked) {
  const int resources = scene_test::OpenProgramResources();
  ASSERT_NE(resources, 0);
  FWDynamicString text;
  EXPECT_TRUE(FWGetMenuResourceText(535, 5, text));
  EXPECT_STREQ(text.CString(), "Locked");
  CloseResourceFile(resources);
  auto* menu = new FWOpMenu("marker", 0, 0);
  for (const char* item : {"1", "2", "-", "4", "5"}) menu->AppendItem(new FWUserOp(item, 0, 0));
  FWPopupMenu popup(menu, true);
  // Both markers have the same time, and flag value 1 is what makes the second one locked.
  TimeMarkers_AddWithFlags(1, "free", 0);
  TimeMarkers_AddWithFlags(1, "locked", 1);
  MarkerPopupModify(0).Prepare(&popup);
  EXPECT_FALSE(menu->GetItem(4)->flags & kOpChecked);
  MarkerPopupModify(1).Prepare(&popup);
  EXPECT_TRUE(menu->GetItem(4)->flags & kOpChecked);
}

// Item 1 adds a marker at the current time under the name given in the dialog, and item 2 switches
// the markers' display. Items 5 and 6 pick time display modes 1 and 2, the item number less 4. A
// cancelled dialog adds nothing.
TEST_F(MarkersTest, TheCurrentTimeFlagsMenu) {
  gProjectTime.currentTime = 1.5;
  names.typed = "Cue";
  EXPECT_TRUE(Layout_MarkerMenuChoose(1));
  EXPECT_EQ(names.offered, "Marker");
  ASSERT_EQ(List().size(), 1u);
  EXPECT_EQ(List()[0].time, 1.5);
  EXPECT_EQ(List()[0].name, "Cue");
  EXPECT_TRUE(Layout_ModuleState().markersShown);
  EXPECT_TRUE(Layout_MarkerMenuChoose(2));
  EXPECT_FALSE(Layout_ModuleState().markersShown);
  // The mode shown is no change; another one is.
  Layout_ModuleState().timeDisplayMode = 1;
  EXPECT_FALSE(Layout_MarkerMenuChoose(5));
  EXPECT_TRUE(Layout_MarkerMenuChoose(6));
  EXPECT_EQ(Layout_ModuleState().timeDisplayMode, 2);
  names.answer = false;
  EXPECT_FALSE(Layout_MarkerMenuChoose(1));
  EXPECT_EQ(List().size(), 1u);
}

TEST_F(MarkersTest, APayloadReadsBackEqual) {
  TimeMarkers_AddWithFlags(0.5, "locked", 1);
  TimeMarkers_AddWithFlags(1.25, "selected", 2);
  // The hex escape ends at "n" because that is no hex digit; a letter from a to f there would be
  // taken into the escape.
  TimeMarkers_AddWithFlags(2, "\xC3\x9Cnter", 0);  // "Ünter"
  const Bytes bytes = Write();
  // A copy, not a reference, as the list is cleared on the next line.
  const std::vector<TimeMarker> before = List();
  TimeMarkers_Clear();
  Read(bytes);
  ASSERT_EQ(List().size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(List()[i].time, before[i].time);
    EXPECT_EQ(List()[i].name, before[i].name);
    EXPECT_EQ(List()[i].flags, before[i].flags);
  }
  // Only the third name is written wide as well.
  EXPECT_EQ(bytes.size(), 8 + 3 * (8 + 4 + 4 + 256) + 8 + 2 * 5);
  EXPECT_EQ(Write(), bytes);
}

// A name longer than the field is cut to 255 bytes between characters,
// and the cut name reads back whole from its wide copy.
TEST_F(MarkersTest, ALongNameIsCutOnACharacterBoundary) {
  // 200 characters of two bytes make 400 bytes. A cut at 255 would split the 128th character, so
  // 127 whole ones remain, 254 bytes. The cut is already made when the marker is added, before
  // anything is written.
  std::string name;
  for (int i = 0; i < 200; ++i) name += "\xC3\x9C";
  TimeMarkers_Add(1, name);
  ASSERT_EQ(List()[0].name.size(), 254u);
  EXPECT_EQ(List()[0].name, name.substr(0, 254));
  const Bytes bytes = Write();
  TimeMarkers_Clear();
  Read(bytes);
  ASSERT_EQ(List().size(), 1u);
  EXPECT_EQ(List()[0].name, name.substr(0, 254));
}

TEST_F(MarkersTest, AVersionOnePayloadHasNoFlags) {
  // Version and count take 8 bytes, then one record follows: 8 for the time, 4 left at zero, and
  // 256 for the name. A version 2 record has 4 more, for the flags.
  Bytes b(8 + 8 + 4 + 256, 0);
  Atlas::StoreBE32(b.data(), 1);
  Atlas::StoreBE32(b.data() + 4, 1);
  const double t = 0.75;
  std::uint64_t bits;
  std::memcpy(&bits, &t, 8);
  // The double is stored big-endian, so its high word comes first.
  Atlas::StoreBE32(b.data() + 8, std::uint32_t(bits >> 32));
  Atlas::StoreBE32(b.data() + 12, std::uint32_t(bits));
  // The name starts with its length byte: 2, then the two characters.
  b[20] = 2, b[21] = 'A', b[22] = 'B';
  Read(b);
  ASSERT_EQ(List().size(), 1u);
  EXPECT_EQ(List()[0].time, 0.75);
  EXPECT_EQ(List()[0].name, "AB");
  EXPECT_EQ(List()[0].flags, 0u);
}

// A name field of another program may hold bytes of no UTF-8, or a length
// byte that cuts a character: the names read are whole UTF-8.
TEST_F(MarkersTest, NamesOfNoUTF8ReadAsWholeText) {
  // 0xFF never occurs in UTF-8, and 0xE9 needs continuation bytes that "t" is not, so each becomes
  // one replacement character (EF BF BD) and the "t" survives. In the second case 0xC3 opens a
  // two-byte character that the length ends too early.
  const struct {
    const char* name;
    std::string field;  // the length byte's characters
    std::string expected;
  } cases[] = {
      {"bytes of no UTF-8", "\xFF\xE9t", "\xEF\xBF\xBD\xEF\xBF\xBDt"},
      {"a character cut by the length byte", "ab\xC3", "ab\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b(8 + 8 + 4 + 256, 0);
    Atlas::StoreBE32(b.data(), 1);
    Atlas::StoreBE32(b.data() + 4, 1);
    b[20] = std::uint8_t(c.field.size());
    std::memcpy(b.data() + 21, c.field.data(), c.field.size());
    // There is no clear between the cases: reading replaces the list, so the second pass still
    // finds one marker.
    Read(b);
    ASSERT_EQ(List().size(), 1u);
    EXPECT_EQ(List()[0].name, c.expected);
  }
}

// A damaged payload is a read error, and the open markers stay.
TEST_F(MarkersTest, DamagedPayloadsLeaveTheMarkersUnchanged) {
  // The name is not plain ASCII so that the payload ends in a wide copy, which two of the damaged
  // versions need.
  TimeMarkers_AddWithFlags(2, "\xC3\x9Cnter", 0);
  const Bytes good = Write();
  // A million markers are announced but only 12 bytes follow the header, less than a single
  // record.
  Bytes huge(20, 0);
  Atlas::StoreBE32(huge.data(), 2);
  Atlas::StoreBE32(huge.data() + 4, 1000000);
  Bytes widePast = good;
  // The last 10 bytes are the five wide characters and the 4 before them their byte count, hence
  // 14 from the end. 4000 reaches far past the payload.
  Atlas::StoreBE32(widePast.data() + good.size() - 14, 4000);  // the wide byte count
  Bytes version3 = good;
  Atlas::StoreBE32(version3.data(), 3);
  // Leaves 7 of the 10 bytes of wide text.
  Bytes cut(good.begin(), good.end() - 3);
  TimeMarkers_Clear();
  TimeMarkers_Add(9, "open");
  // In some of these the marker's fixed record is intact and the damage comes later, so markers
  // already parsed must not reach the list before the whole payload has been read.
  for (const Bytes* b : {&huge, &widePast, &version3, &cut}) {
    EXPECT_THROW(Read(*b), Atlas::Strm_FormatErrorX);
    ASSERT_EQ(List().size(), 1u);
    EXPECT_EQ(List()[0].name, "open");
  }
}

}  // namespace
}  // namespace layout_test

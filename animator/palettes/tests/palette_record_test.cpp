/*
 * Builds palette records byte by byte, hands them to the palette reader and checks which palettes
 * moved, took a size, were marked shown or stayed as they were. The Put helpers nest: window bytes
 * go into a 'wndw' chunk, that and 'vers' into one FORM for a palette, and such FORMs stand side
 * by side inside a 'pall' FORM. Written returns the whole 'pall' FORM while Read takes its body
 * alone, so 12 bytes are dropped between them. Reading and showing are separate steps, with
 * PalettesShowAfterRead called after Read. The fixture clears the state that would otherwise pass
 * from one test to the next.
 */
#include "animator/palettes/palette_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "animator/files/project_forms.h"
#include "animator/files/project_reader.h"
#include "animator/palettes/tw_palette.h"
#include "animator/scene/change_queue.h"
#include "animator/shell/tests/shell_test_support.h"
#include "base/files/strm_memory_stream.h"
#include "framework/application.h"
#include "framework/platform_utilities.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A framed palette: the content starts 3 units in and 24 down, and its
// default place is (10, 40).
class TestPalette : public TWPalette {
 public:
  // The kind ties a palette to its four-letter record: here 1000 goes with 'spal', 1001 with
  // 'lpal' and 1102 with 'cpal', while 1003 has none. The rectangle below is left, top, right,
  // bottom, so a palette starts 100 wide and 80 high.
  TestPalette(std::int32_t kind, bool restorable) : TWPalette(kind) {
    sizeRestorable = restorable;
    CreateInRect(nullptr, FWRect(40, 10, 140, 90));
    SetOriginH(3);
    SetOriginV(24);
  }
  // The count tells a fall back to the default place from a record that merely holds the same
  // position.
  void ResetLayout() override {
    ++resets;
    MoveTo(10, 40);
  }
  // Counted instead of done, so a test can see that a record was applied once or not at all.
  void RebuildContents() override { ++rebuilds; }
  int resets = 0, rebuilds = 0;
};

// Numbers in a record are big-endian. The shift runs from 24 down to 0, so 1003 (0x3EB) becomes 00
// 00 03 EB.
void Put32(Bytes& b, std::uint32_t v) {
  for (int k = 3; k >= 0; --k) b.push_back(std::uint8_t(v >> (8 * k)));
}
// The array of five holds four letters and the terminating zero, which is left out. An id of
// another length does not compile.
void PutId(Bytes& b, const char (&id)[5]) { b.insert(b.end(), id, id + 4); }
// The length counts the body alone, not the 8 bytes of id and length ahead of it.
void PutChunk(Bytes& b, const char (&id)[5], const Bytes& body) {
  PutId(b, id);
  Put32(b, std::uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
}
// Here the length also counts the 4-byte type. A FORM with a 12-byte 'vers' chunk and a 22-byte
// 'wndw' chunk says 4 + 12 + 22 = 38 and takes up 46 bytes.
void PutForm(Bytes& b, const char (&type)[5], const Bytes& body) {
  PutId(b, "FORM");
  Put32(b, std::uint32_t(body.size() + 4));
  PutId(b, type);
  b.insert(b.end(), body.begin(), body.end());
}
Bytes Version(std::uint32_t v) {
  Bytes b;
  Put32(b, v);
  return b;
}
// A 'wndw' body: shown, layout state, position and size.
Bytes Window(bool shown, std::int16_t layout, std::int16_t left, std::int16_t top, std::int16_t w, std::int16_t h) {
  // Splitting the unsigned value keeps the bit pattern of a negative coordinate: -500 becomes FE
  // 0C.
  auto put16 = [](Bytes& b, std::int16_t v) {
    b.push_back(std::uint8_t(std::uint16_t(v) >> 8));
    b.push_back(std::uint8_t(v));
  };
  // The body comes to 14 bytes: 2 for the shown flag and a filler, 2 for the state, then a 1 with
  // 4 bytes of position and a 1 with 4 bytes of size.
  Bytes b{std::uint8_t(shown ? 1 : 0), 0};
  put16(b, layout);
  b.push_back(1);
  put16(b, left);
  put16(b, top);
  b.push_back(1);
  put16(b, w);
  put16(b, h);
  return b;
}
Bytes PaletteForm(const char (&type)[5], std::uint32_t version, const Bytes& window) {
  Bytes body, form;
  PutChunk(body, "vers", Version(version));
  PutChunk(body, "wndw", window);
  PutForm(form, type, body);
  return form;
}

class PaletteRecord : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    new FWApp;
    ChangeQueue_Clear();
    // Records of palettes that are not built are kept after a reading. Without this call those of
    // an earlier test would turn up in Written().
    PaletteRecord_Forget();
  }
  void TearDown() override {
    PaletteRecord_Forget();
    // One test registers a handler that refers to its own local counter, so the registrations must
    // not outlast the test.
    ProjectForms_Reset();
    ChangeQueue_Clear();
    ShellTest::TearDown();
  }
  // Copies the bytes out, because the stream ends with the call.
  static Bytes Written() {
    Atlas::Strm_MemoryStream s;
    PaletteRecord_Write(s);
    return Bytes(s.Data(), s.Data() + s.GetSize());
  }
  // Reads the body of a 'pall' FORM.
  static void Read(Bytes body) {
    // The body is taken by value, so the stream works on writable bytes that last through the
    // whole reading.
    Atlas::Strm_MemoryStream s(body.data(), std::uint32_t(body.size()));
    PaletteRecord_Read(s, std::uint32_t(body.size()), ProjectReadContext{});
  }
  // Horizontal first, in the order MoveTo takes them.
  static std::pair<std::int32_t, std::int32_t> Place(const TWPalette& p) {
    std::int32_t h = 0, v = 0;
    p.GetPosition(h, v);
    return {h, v};
  }
};

TEST_F(PaletteRecord, TheShownToolsPaletteIsWrittenAsGivenAndReadBack) {
  auto* tools = new TestPalette(1000, true);
  // The record has 16 bits for the state, so 0x12345 is written as 23 45 and comes back as 0x2345.
  tools->layoutState = 0x12345;
  tools->MoveTo(200, 150);
  tools->Show();
  auto* message = new TestPalette(1003, false);  // not stored
  (void)message;
  const FWRect client = tools->UpdateClientRect();
  // Both sizes must stay below 256, because the expected bytes have 0 as their high half.
  const auto w = std::uint8_t(client.Width()), h = std::uint8_t(client.Height());
  // The outer length of 50 is 4 for 'pall' and 8 + 38 for the palette FORM. The position (200,
  // 150) appears as C8 and 96.
  const Bytes expected = {'F', 'O', 'R', 'M', 0, 0, 0, 50, 'p', 'a', 'l', 'l', 'F', 'O', 'R', 'M', 0, 0, 0, 38,
                          's', 'p', 'a', 'l', 'v', 'e', 'r', 's', 0, 0, 0, 4, 0x00, 0x00, 0x03, 0xEB,
                          'w', 'n', 'd', 'w', 0, 0, 0, 14, 0x01, 0x00, 0x23, 0x45, 0x01, 0x00, 0xC8, 0x00,
                          0x96, 0x01, 0x00, w, 0x00, h};
  const Bytes written = Written();
  ASSERT_EQ(written, expected);

  // Visibility, place and state are all changed first, so the values found after reading must come
  // from the record.
  tools->Hide();
  tools->MoveTo(400, 300);
  tools->layoutState = 0;
  // The 12 bytes left out are 'FORM', its length and 'pall'.
  Read(Bytes(written.begin() + 12, written.end()));
  EXPECT_TRUE(tools->shown);
  EXPECT_EQ(tools->layoutState, 0x2345);
  EXPECT_EQ(Place(*tools), std::make_pair(200, 150));
  EXPECT_EQ(tools->rebuilds, 1);
  PalettesShowAfterRead(false);
  EXPECT_TRUE(tools->IsVisible());
  EXPECT_TRUE(tools->shown);
  EXPECT_EQ(tools->resets, 0);
}

// Versions 1002 and 1003 use the stored corner unchanged. In 1000 and 1001 it moves by the frame:
// 60 + 6 = 66 across, where 6 is twice the horizontal origin, and 70 + 24 = 94 down. A place or a
// size that the screen cannot hold leads to one ResetLayout.
TEST_F(PaletteRecord, TheStoredPlaceByVersionAndScreen) {
  struct Case {
    const char* name;
    std::uint32_t version;
    std::int16_t left, top, width, height;
    std::pair<std::int32_t, std::int32_t> place;
    int resets;
  } cases[] = {
      {"1003 as stored", 1003, 60, 70, 100, 80, {60, 70}, 0},
      {"1002 as stored", 1002, 60, 70, 100, 80, {60, 70}, 0},
      {"1000 offset by the frame", 1000, 60, 70, 100, 80, {66, 94}, 0},
      {"1001 offset by the frame", 1001, 60, 70, 100, 80, {66, 94}, 0},
      {"beyond every screen", 1003, 30000, 30000, 100, 80, {10, 40}, 1},
      {"above and left of every screen", 1003, -500, -500, 100, 80, {10, 40}, 1},
      {"larger than the screen", 1003, 60, 70, 30000, 30000, {10, 40}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* tools = new TestPalette(1000, true);
    // This place differs from every expected one, so a palette that was not moved fails the case.
    tools->MoveTo(300, 200);
    Read(PaletteForm("spal", c.version, Window(false, 0, c.left, c.top, c.width, c.height)));
    EXPECT_EQ(Place(*tools), c.place);
    EXPECT_EQ(tools->resets, c.resets);
    // One palette of kind 1000 exists at a time, so each record meets the palette of its own case.
    delete tools;
  }
}

// A stored corner on the screen with no room for the title strip after it
// is as good as off the screen.
TEST_F(PaletteRecord, AStoredPlaceWithTheTitleStripOffTheScreenTakesTheDefaultPlace) {
  const FWRect screen = MainScreenBounds();
  // In the last case a palette 100 wide starts 40 before the right edge. It hangs 60 over, yet
  // keeps its place, while 4 units on the screen are too few.
  struct Case {
    const char* name;
    std::int32_t left, top;
    int resets;
  } cases[] = {
      {"four units inside the right edge", screen.right - 4, 70, 1},
      {"four units above the bottom edge", 60, screen.bottom - 4, 1},
      {"partly beyond the right edge", screen.right - 40, 70, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* tools = new TestPalette(1000, false);
    Read(PaletteForm("spal", 1003, Window(false, 0, std::int16_t(c.left), std::int16_t(c.top), 100, 80)));
    EXPECT_EQ(tools->resets, c.resets);
    if (!c.resets) EXPECT_EQ(Place(*tools), std::make_pair(c.left, c.top));
    delete tools;
  }
}

TEST_F(PaletteRecord, OnlyARestorablePaletteTakesTheStoredSize) {
  auto* tools = new TestPalette(1000, true);
  auto* cameraIcons = new TestPalette(1102, false);
  const FWRect before = cameraIcons->UpdateClientRect();
  Bytes body = PaletteForm("spal", 1003, Window(true, 0, 50, 60, 150, 120));
  const Bytes camera = PaletteForm("cpal", 1003, Window(true, 0, 50, 60, 150, 120));
  // Both palette FORMs go through one reading, and each must reach its own palette.
  body.insert(body.end(), camera.begin(), camera.end());
  Read(body);
  EXPECT_EQ(tools->UpdateClientRect().Width(), 150);
  EXPECT_EQ(tools->UpdateClientRect().Height(), 120);
  EXPECT_EQ(cameraIcons->UpdateClientRect().Width(), before.Width());
  EXPECT_EQ(cameraIcons->UpdateClientRect().Height(), before.Height());
  EXPECT_EQ(Place(*cameraIcons), std::make_pair(50, 60));
  // Version 1000 held no size at all.
  Read(PaletteForm("spal", 1000, Window(true, 0, 50, 60, 90, 70)));
  // The 90 x 70 in this record is ignored, so the size from the reading before remains.
  EXPECT_EQ(tools->UpdateClientRect().Width(), 150);
}

TEST_F(PaletteRecord, ANineByteRecordOfVersion1000KeepsTheSizeAndMovesByTheFrame) {
  auto* tools = new TestPalette(1000, true);
  // Neither the created 100 x 80 nor the zeros cut from the record, so this size shows that
  // reading left it alone.
  tools->SizeTo(150, 120);
  Bytes place = Window(true, 0, 60, 70, 0, 0);
  place.resize(9);  // shown, a byte, the state, valid, x, y: no size
  Read(PaletteForm("spal", 1000, place));
  EXPECT_EQ(Place(*tools), std::make_pair(66, 94));
  EXPECT_EQ(tools->UpdateClientRect().Width(), 150);
  EXPECT_EQ(tools->UpdateClientRect().Height(), 120);
  delete tools;
}

TEST_F(PaletteRecord, AProjectFromAnotherScreenPutsPalettesAtDefaultPlacesAndShowsTheVisible) {
  auto* tools = new TestPalette(1000, true);
  auto* locator = new TestPalette(1001, false);
  Bytes body = PaletteForm("spal", 1003, Window(true, 0, 200, 150, 100, 80));
  const Bytes second = PaletteForm("lpal", 1003, Window(false, 0, 220, 160, 100, 80));
  body.insert(body.end(), second.begin(), second.end());
  Read(body);
  // With true the stored places give way to the default ones, but the stored shown flags still
  // decide what becomes visible.
  PalettesShowAfterRead(true);
  EXPECT_EQ(Place(*tools), std::make_pair(10, 40));
  EXPECT_EQ(Place(*locator), std::make_pair(10, 40));
  EXPECT_TRUE(tools->IsVisible());
  EXPECT_FALSE(locator->IsVisible());
}

// Damage has two grades. Lengths that do not fit inside each other void the whole record, while a
// window body of the wrong size costs just its own palette.
TEST_F(PaletteRecord, ADamagedRecordChangesNoPalette) {
  const Bytes good = PaletteForm("lpal", 1003, Window(true, 7, 220, 160, 100, 80));
  Bytes cutWindow;  // 'wndw' says 14 bytes, its FORM holds 10
  {
    Bytes body;
    PutChunk(body, "vers", Version(1003));
    PutId(body, "wndw");
    Put32(body, 14);
    const Bytes w = Window(true, 7, 220, 160, 100, 80);
    body.insert(body.end(), w.begin(), w.begin() + 10);
    PutForm(cutWindow, "spal", body);
  }
  Bytes shortWindow;
  {
    Bytes w = Window(true, 7, 220, 160, 100, 80);
    w.resize(13);
    shortWindow = PaletteForm("spal", 1003, w);
  }
  Bytes longWindow;
  {
    Bytes w = Window(true, 7, 220, 160, 100, 80);
    w.resize(40, 0xFF);
    longWindow = PaletteForm("spal", 1003, w);
  }
  Bytes oversizedForm = PaletteForm("spal", 1003, Window(true, 7, 220, 160, 100, 80));
  // Byte 7 is the lowest byte of the FORM's length, so 38 becomes 240.
  oversizedForm[7] = 0xF0;  // the palette FORM claims more than the record holds
  struct Case {
    const char* name;
    Bytes body;
    bool othersApply;
  } cases[] = {
      {"window cut inside its form", cutWindow, false},
      {"form running past the record", oversizedForm, false},
      {"window of 13 bytes", shortWindow, true},
      {"window of 40 bytes", longWindow, true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* tools = new TestPalette(1000, true);
    auto* locator = new TestPalette(1001, false);
    tools->MoveTo(300, 200);
    locator->MoveTo(310, 210);
    const FWRect size = tools->UpdateClientRect();
    // The sound record goes first. Where it must not apply either, the reader has to check the
    // whole body before it changes a palette.
    Bytes body = good;
    body.insert(body.end(), c.body.begin(), c.body.end());
    Read(body);
    EXPECT_EQ(Place(*tools), std::make_pair(300, 200));
    EXPECT_EQ(tools->UpdateClientRect().Width(), size.Width());
    EXPECT_FALSE(tools->shown);
    EXPECT_EQ(tools->layoutState, 0);
    EXPECT_EQ(tools->rebuilds, 0);
    EXPECT_EQ(Place(*locator), c.othersApply ? std::make_pair(220, 160) : std::make_pair(310, 210));
    delete tools;
    delete locator;
  }
}

TEST_F(PaletteRecord, ADamagedRecordLosesNothingElseOfTheProject) {
  ProjectForms_Register(Atlas::MakeFourCC("pall"), PaletteRecord_Write, PaletteRecord_Read);
  int laterForms = 0;
  // This form follows the damaged one in the file. Its handler running once shows that the reader
  // still found where the next form begins.
  ProjectForms_Register(Atlas::MakeFourCC("prfs"), nullptr,
                        [&](Atlas::Strm_Stream&, std::uint32_t, const ProjectReadContext&) { ++laterForms; });
  auto* tools = new TestPalette(1000, true);
  tools->MoveTo(300, 200);
  Bytes record;
  PutId(record, "wndw");
  Put32(record, 200);  // runs past the record
  const Bytes w = Window(true, 0, 50, 60, 100, 80);
  record.insert(record.end(), w.begin(), w.end());
  Bytes file = {'v', 'r', 's', 'n', 0, 0, 0, 2, 0, 100};
  Bytes body;
  PutForm(body, "spal", record);
  PutForm(file, "pall", body);
  PutForm(file, "prfs", {});
  Atlas::Strm_MemoryStream s(file.data(), std::uint32_t(file.size()));
  FWStr<8> name("p");
  EXPECT_EQ(ReadProjectStream(s, name, false, nullptr), kProjectReadComplete);
  EXPECT_EQ(laterForms, 1);
  EXPECT_EQ(Place(*tools), std::make_pair(300, 200));
}

TEST_F(PaletteRecord, ARecordOfAPaletteNotBuiltIsWrittenBackAsRead) {
  auto* tools = new TestPalette(1000, true);
  tools->MoveTo(200, 150);
  Bytes shaders = PaletteForm("dpal", 1003, Window(true, 1, 400, 100, 300, 250));
  {
    // With its view arrangement, which this program does not read yet.
    Bytes extra;
    PutChunk(extra, "pitv", {0, 0, 0, 2, 0, 0, 0, 1});
    shaders.insert(shaders.end(), extra.begin(), extra.end());
    // The added chunk takes 16 bytes, so the length goes from 38 to 54 and still fits its lowest
    // byte.
    shaders[7] = std::uint8_t(shaders[7] + extra.size());
  }
  Bytes body = PaletteForm("spal", 1003, Window(false, 0, 200, 150, 100, 80));
  body.insert(body.end(), shaders.begin(), shaders.end());
  Read(body);
  const Bytes written = Written();
  // The kept record is written after those of the built palettes, so it forms the end of the
  // output.
  const Bytes tail(written.end() - std::ptrdiff_t(shaders.size()), written.end());
  EXPECT_EQ(tail, shaders);
  EXPECT_EQ(written.size(), 12 + body.size());
  EXPECT_TRUE(alerts.alerts.empty());
  // A new project lets go of it.
  PaletteRecord_Forget();
  EXPECT_EQ(Written().size(), 12 + body.size() - shaders.size());
}

TEST_F(PaletteRecord, ARecordOfNoKnownPaletteIsSkippedWithACaution) {
  auto* tools = new TestPalette(1000, true);
  Bytes body = PaletteForm("xpal", 1003, Window(true, 0, 50, 60, 100, 80));
  const Bytes next = PaletteForm("spal", 1003, Window(true, 0, 70, 80, 100, 80));
  body.insert(body.end(), next.begin(), next.end());
  Read(body);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].first, kAlertCaution);
  EXPECT_NE(alerts.alerts[0].second.find("palette"), std::string::npos) << alerts.alerts[0].second;
  EXPECT_EQ(Place(*tools), std::make_pair(70, 80));
  // Unlike the record of a known palette that is not built, an unknown one is not kept for
  // writing.
  EXPECT_EQ(Written().size(), 12 + next.size());
}

// The older form: the palette's id as a chunk holding the window record,
// versioned by a 'vers' before it.
TEST_F(PaletteRecord, TheOlderPlainChunkFormIsRead) {
  auto* tools = new TestPalette(1000, true);
  Bytes body;
  PutChunk(body, "vers", Version(1003));
  PutChunk(body, "spal", Window(true, 3, 70, 80, 100, 80));
  Read(body);
  EXPECT_EQ(Place(*tools), std::make_pair(70, 80));
  EXPECT_EQ(tools->layoutState, 3);
  EXPECT_TRUE(tools->shown);
}

}  // namespace

namespace {

TEST_F(PaletteRecord, PlacesAtTheEndsOf16BitsTakeTheDefaultPlace) {
  // Adding the frame's 6 to 32767 passes the 16-bit range, and a sum that wrapped round would give
  // a negative place.
  const struct {
    const char* name;
    std::uint32_t version;
    std::int16_t left, top, width, height;
  } cases[] = {
      {"far right and down", 1003, 32767, 32767, 100, 80},
      {"far left and up", 1003, -32767, -32767, 100, 80},
      {"far right moved on by the frame", 1000, 32767, 32767, 100, 80},
      {"on the screen but the widest size", 1003, 60, 70, 32767, 32767},
      {"on the screen but a size inside out", 1003, 60, 70, -32767, -32767},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* tools = new TestPalette(1000, true);
    tools->MoveTo(300, 200);
    const FWRect size = tools->UpdateClientRect();
    Read(PaletteForm("spal", c.version, Window(false, 0, c.left, c.top, c.width, c.height)));
    const auto [h, v] = Place(*tools);
    const FWRect screen = MainScreenBounds();
    // FWPoint takes the vertical coordinate first, the reverse of MoveTo.
    EXPECT_TRUE(screen.Contains(FWPoint(std::int16_t(v), std::int16_t(h)))) << h << ", " << v;
    EXPECT_LE(tools->UpdateClientRect().Width(), screen.Width());
    // A negative width is not applied, so the width from before the reading stays.
    if (c.width < 0) EXPECT_EQ(tools->UpdateClientRect().Width(), size.Width());
    delete tools;
  }
}

TEST_F(PaletteRecord, ARecordCutAnywhereMovesEachPaletteToItsStoredPlaceOrNone) {
  auto* tools = new TestPalette(1000, true);
  auto* locator = new TestPalette(1001, false);
  tools->MoveTo(200, 150);
  locator->MoveTo(220, 160);
  const Bytes written = Written();
  const Bytes body(written.begin() + 12, written.end());
  // Two FORMs of 46 bytes make 92, so the loop reads 93 times, from no bytes at all up to the
  // complete body.
  for (std::size_t held = 0; held <= body.size(); ++held) {
    SCOPED_TRACE(held);
    // The places set here share no coordinate with the stored ones, so a half-applied position
    // such as (300, 150) matches neither allowed pair.
    tools->MoveTo(300, 200);
    locator->MoveTo(310, 210);
    // Exactly the bytes held, so that a read past them is caught.
    Bytes cut(body.begin(), body.begin() + std::ptrdiff_t(held));
    Atlas::Strm_MemoryStream s(cut.data(), std::uint32_t(cut.size()));
    PaletteRecord_Read(s, std::uint32_t(cut.size()), ProjectReadContext{});
    EXPECT_TRUE(Place(*tools) == std::make_pair(300, 200) || Place(*tools) == std::make_pair(200, 150));
    EXPECT_TRUE(Place(*locator) == std::make_pair(310, 210) || Place(*locator) == std::make_pair(220, 160));
    // Just the uncut body must move the second palette, since its FORM ends with the last byte.
    if (held == body.size()) EXPECT_EQ(Place(*locator), std::make_pair(220, 160));
  }
  delete tools;
  delete locator;
}

}  // namespace

// Windows built from 'WINT' layouts: the tree, the tab order and focus,
// records of unknown classes, fitting the window, and damaged layouts,
// which plug-ins' resource files may carry.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/fw_exception.h"
#include "framework/tests/headless_fixture.h"
#include "framework/tests/layout_test_support.h"
#include "framework/view_containers.h"
#include "framework/view_containers_layout_codec.h"
#include "framework/view_factory.h"
#include "framework/view_manager.h"

namespace {

// A layout's records, taken apart and put together again, for layouts the
// compiler would never write.
struct LayoutRecord {
  std::string className;
  std::vector<std::uint8_t> data;
};

// table is the size of the object number table. Numbers start at 1, so it is one more than the
// highest number: a root and 300 views need 302.
struct LayoutParts {
  std::int32_t table = 0, format = 0, ids = 0;
  std::vector<LayoutRecord> records;
};

// Reads a leading byte, four big-endian words (table, format, ids, record count) and then for each
// record a zero-terminated class name, a length and the data. Nothing is checked, so it is meant
// for compiled layouts only, not for the damaged ones that Join makes.
LayoutParts Split(const std::vector<std::uint8_t>& bytes) {
  FWMemoryStream in(FWStream::kReadOnly, FWStream::kBigEndian, bytes.data(), std::uint32_t(bytes.size()));
  LayoutParts p;
  // The leading byte is dropped here; Join always writes it back as 1.
  in.ReadUInt8();
  p.table = in.ReadInt32();
  p.format = in.ReadInt32();
  p.ids = in.ReadInt32();
  const std::int32_t n = in.ReadInt32();
  for (std::int32_t i = 0; i < n; ++i) {
    LayoutRecord r;
    for (char c; (c = char(in.ReadUInt8())) != '\0';) r.className += c;
    r.data.resize(std::size_t(in.ReadInt32()));
    // An empty vector may have a null data pointer, so the stream is not asked to read into it.
    if (!r.data.empty()) in.Read(r.data.data(), std::uint32_t(r.data.size()));
    p.records.push_back(std::move(r));
  }
  return p;
}

// count and lengths as given (defaults: the real ones).
std::vector<std::uint8_t> Join(const LayoutParts& p, std::optional<std::int32_t> count = {},
                               std::optional<std::int32_t> firstLength = {}) {
  FWMemoryStream out(FWStream::kReadWrite, FWStream::kBigEndian);
  out.WriteUInt8(1);
  out.WriteInt32(p.table);
  out.WriteInt32(p.format);
  out.WriteInt32(p.ids);
  // A given count replaces the real one in the header only; the records that follow are still all
  // written.
  out.WriteInt32(count.value_or(std::int32_t(p.records.size())));
  for (std::size_t i = 0; i < p.records.size(); ++i) {
    const LayoutRecord& r = p.records[i];
    out.Write(r.className.data(), std::uint32_t(r.className.size()));
    out.WriteUInt8(0);
    // Only the first record's length can be falsified, and its data are written in full all the
    // same, so the length and the bytes disagree.
    out.WriteInt32(i == 0 && firstLength ? *firstLength : std::int32_t(r.data.size()));
    if (!r.data.empty()) out.Write(r.data.data(), std::uint32_t(r.data.size()));
  }
  return {out.Data(), out.Data() + out.GetSize()};
}

// Offsets within an FWView record without dependents.
constexpr std::size_t kNumberAt = 3, kDependentCountAt = 7, kLinksAt = 11;

// Overwrites 4 bytes in the stream's big-endian order: 50 becomes 00 00 00 32. Going through
// unsigned keeps the shift well defined for negative values.
void Put32(std::vector<std::uint8_t>& data, std::size_t at, std::int32_t value) {
  for (int i = 0; i < 4; ++i) data[at + std::size_t(i)] = std::uint8_t(std::uint32_t(value) >> (24 - 8 * i));
}

// A branching control with a class name and factory of its own.
class TestPages : public FWBranchingControl {
 public:
  // The name has to be the same here, in the factory below and in the codec, as records refer to
  // their class by name alone.
  void GetClassName(FWString& name) const override { name = "TestPages"; }
};
// Constructed during static initialization, so the factory exists before the first test loads a
// layout.
const SubClassFactory<FWView, TestPages> testPagesFactory("TestPages");

std::shared_ptr<FWLayoutCodecs> CodecsWithPages() {
  auto codecs = FrameworkCodecs();
  // Only compiling and dumping need this codec; loading a window goes through the factory instead.
  codecs->Register("TestPages", FWBranchingRecordCodec("TestPages"));
  return codecs;
}

// Three focusable views with tab indices 3, 1 and 2, a record of a class
// without a factory between the first two, and one view stored hidden.
const char* const kTabLayout = R"(
    ids 1010
    view ParentWindow {
        frame 0 0 300 200
        view FWView three { frame 10 10 80 30 focusable tab 3 id 3 dependent meter }
        view Meter meter raw { 00010203 }
        view FWView one { frame 10 40 80 60 focusable tab 1 id 1 hidden }
        view FWView two { frame 10 70 80 90 focusable tab 2 id 2 dependent three }
    }
)";

class LayoutLoad : public HeadlessTest {
 protected:
  FWWindow* Open(int id) {
    auto* w = new FWWindow(0);
    // The answer is kept in a member so that Open can hand back the window even when creation
    // fails.
    created = w->Create(nullptr, id);
    return w;
  }
  // The window's tree is the empty one a window made in code gets.
  static void ExpectEmptyTree(FWWindow* w) {
    FWView* root = w->ViewMngr().GetViewTree();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(dynamic_cast<ParentWindow*>(root), nullptr);
    EXPECT_EQ(root->FirstChild(), nullptr);
    // 1001 is where a fresh tree starts counting. A layout with its own start, such as 1010, would
    // show here if any of it had been kept.
    EXPECT_EQ(w->ViewMngr().GetIdCounter(), 1001);
    EXPECT_EQ(w->ViewMngr().TabList().Count(), 0);
    EXPECT_EQ(w->ViewMngr().GetFocusView(), nullptr);
    EXPECT_EQ(FWGetLoadingWindow(), nullptr);
  }
  std::int32_t FocusTab(FWWindow* w) {
    FWView* f = w->ViewMngr().GetFocusView();
    return f ? f->GetTabIndex() : -1;
  }
  bool created = false;
};

TEST_F(LayoutLoad, UnknownRecordsYieldNoViewAndTheTabOrderFollowsTheIndices) {
  const std::vector<std::uint8_t> bytes = CompileLayout(kTabLayout);
  LayoutFile file({{128, bytes}});
  FWWindow* w = Open(128);
  ASSERT_TRUE(created);
  FWViewMngr& m = w->ViewMngr();
  FWView* root = m.GetViewTree();
  ASSERT_NE(dynamic_cast<ParentWindow*>(root), nullptr);
  // The layout's own ids statement replaces the default start of 1001.
  EXPECT_EQ(m.GetIdCounter(), 1010);
  std::vector<std::int32_t> ids;
  for (FWView* c = root->FirstChild(); c; c = c->NextPeer()) {
    ids.push_back(c->GetItemId());
    // View 1 is stored hidden, yet it must be visible like its siblings once loaded.
    EXPECT_TRUE(c->IsVisible()) << "view " << c->GetItemId();
    EXPECT_EQ(c->GetParent(), root);
    EXPECT_EQ(c->GetWindow(), w);
  }
  // The children keep the order of the file, not that of their tab indices, and the unknown Meter
  // record leaves no gap.
  EXPECT_EQ(ids, (std::vector<std::int32_t>{3, 1, 2}));
  // The reference to the unknown record is gone; the one to a view holds.
  EXPECT_EQ(m.FindViewById(3)->DependentCount(), 0u);
  EXPECT_EQ(m.FindViewById(2)->DependentCount(), 1u);
  EXPECT_FALSE(root->IsVisible());  // until the window shows it
  // Focus goes to the lowest tab index, although that view comes second in the file.
  EXPECT_EQ(FocusTab(w), 1);

  w->Show();
  // The typed keys below go to the window that has the native focus.
  ws->SetFocus(w->GetNativeWindow());
  EXPECT_TRUE(root->IsVisible());
  std::vector<std::int32_t> tabs{FocusTab(w)};
  for (int i = 0; i < 3; ++i) {
    Type(FWKey::kTab);
    DispatchAll();
    tabs.push_back(FocusTab(w));
  }
  // The fourth entry shows that Tab wraps from the last view to the first.
  EXPECT_EQ(tabs, (std::vector<std::int32_t>{1, 2, 3, 1}));
  ws->InjectKeyDown(FWKey::kShift);
  Type(FWKey::kTab);
  // Shift is released before anything is dispatched, so the Tab has to carry the modifier state
  // from the moment it was typed.
  ws->InjectKeyUp(FWKey::kShift);
  DispatchAll();
  EXPECT_EQ(FocusTab(w), 3);
}

TEST_F(LayoutLoad, TheDumpCompilesToTheSameBytes) {
  const std::vector<std::uint8_t> bytes = CompileLayout(kTabLayout);
  const std::optional<std::string> dumped = DumpLayout(bytes);
  ASSERT_TRUE(dumped);
  // Unnamed references are written as v and the object number. Meter is the third record, after
  // the root and the first view, hence v3. Having no codec, it is dumped as raw bytes.
  EXPECT_NE(dumped->find("view Meter v3 raw"), std::string::npos) << *dumped;
  EXPECT_NE(dumped->find("hidden"), std::string::npos) << *dumped;
  EXPECT_EQ(CompileLayout(*dumped), bytes) << *dumped;
}

TEST_F(LayoutLoad, AWindowIsFittedToItsLayoutAndCentredOnTheDesktop) {
  LayoutFile file({{128, CompileLayout(kTabLayout)}});
  FWWindow* w = Open(128);
  // 490 is (1280 - 300) / 2 and 412 is (1024 - 200) / 2, so it is the layout's own size that sets
  // the corner. The frame then makes the window 300 + 6 wide and 200 + 28 high, and the border
  // adds 1 on each side.
  const FWPixelRect b = ws->GetBounds(w->GetNativeWindow());
  // The 300 x 200 root with the frame around it (3 each side, 25 above),
  // centred on the 1280 x 1024 desktop; the border lies outside.
  EXPECT_EQ(b, (FWPixelRect{490 - 1, 412 - 1, 490 + 306 + 1, 412 + 228 + 1}));
  EXPECT_EQ(w->ViewMngr().GetViewTree()->GetFrame(), FWRect(0, 0, 300, 200));
}

TEST_F(LayoutLoad, AMissingLayoutKeepsTheTreeAndAnswersFalse) {
  LayoutFile file({{128, CompileLayout(kTabLayout)}});
  FWWindow* w = Open(129);
  EXPECT_FALSE(created);
  // A window whose layout is missing has no tree at all, unlike the empty tree left by a damaged
  // layout.
  EXPECT_EQ(w->ViewMngr().GetViewTree(), nullptr);
  FWWindow* loaded = Open(128);
  FWView* root = loaded->ViewMngr().GetViewTree();
  // The lookup fails before anything is replaced, so the tree already loaded stays, the very same
  // object.
  EXPECT_FALSE(loaded->ViewMngr().LoadFromResource(130));
  EXPECT_EQ(loaded->ViewMngr().GetViewTree(), root);
}

TEST_F(LayoutLoad, ALayoutWhoseFirstRecordIsUnknownLeavesAnEmptyTree) {
  LayoutFile file({{128, CompileLayout(R"(
      view Meter raw { 00 }
      view FWView { frame 1 1 5 5 focusable }
  )")}});
  FWWindow* w = Open(128);
  // An unknown class is not damage: Create still answers true, and the known view behind the
  // unknown root is dropped with it.
  EXPECT_TRUE(created);
  ExpectEmptyTree(w);
}

// The same control from a format 1 and a format 2 layout.
TEST_F(LayoutLoad, Format1And2RecordsReadToTheSameControl) {
  const std::vector<std::uint8_t> format2 = CompileLayout(R"(
      view ParentWindow {
          frame 0 0 200 100
          view TestPages pages {
              frame 10 10 110 60 current second
              view BranchItem { frame 0 0 1 1 view FWView { frame 20 20 30 30 id 7 } }
              view BranchItem second { frame 0 0 1 1 }
              view BranchItem { frame 0 0 1 1 }
          }
      }
  )", CodecsWithPages());
  // Format 1: the current page is a bare reference.
  LayoutParts parts = Split(format2);
  parts.format = 1;
  // Records follow the order of the text with parents before children, so 0 is the root and 1 the
  // TestPages control.
  std::vector<std::uint8_t>& pages = parts.records[1].data;
  ASSERT_EQ(pages[pages.size() - 5], 1);  // the reference block's version
  // The record ends in a version byte and a 4-byte reference to the current page. Erasing the byte
  // leaves the bare reference, and Join takes the new length from the data.
  pages.erase(pages.end() - 5);
  LayoutFile file({{128, format2}, {129, Join(parts)}});

  for (int id : {128, 129}) {
    FWWindow* w = Open(id);
    ASSERT_TRUE(created);
    auto* control = dynamic_cast<TestPages*>(w->ViewMngr().GetViewTree()->FirstChild());
    ASSERT_NE(control, nullptr) << "layout " << id;
    EXPECT_EQ(control->GetBranchCount(), 3) << id;
    // The reference names the second page, which is index 1.
    EXPECT_EQ(control->GetCurrentBranch(), 1) << id;
    for (int n = 0; n < 3; ++n) {
      EXPECT_EQ(control->GetBranch(n)->IsVisible(), n == 1) << id << " page " << n;
      // The pages are written with a frame of 0 0 1 1, but each takes over the frame of the
      // control.
      EXPECT_EQ(control->GetBranch(n)->GetFrame(), FWRect(10, 10, 110, 60)) << id << " page " << n;
    }
    EXPECT_EQ(w->ViewMngr().FindViewById(7)->GetParent(), control->GetBranch(0)) << id;
  }
}

struct Damage {
  const char* what;
  // Takes the parts by value, so every case damages a copy of its own and the good layout stays
  // intact for the next.
  std::function<std::vector<std::uint8_t>(LayoutParts)> make;
};

// A damaged layout raises the read error after deleting the views read; the
// window keeps an empty tree and no window stays the loading one.
TEST_F(LayoutLoad, DamagedLayoutsRaiseTheReadErrorAndLeaveAnEmptyTree) {
  // Gives three records: 0 is the root, 1 is view a and 2 is view b, with the object numbers 1, 2
  // and 3.
  const LayoutParts good = Split(CompileLayout(R"(
      ids 1010
      view ParentWindow {
          frame 0 0 300 200
          view FWView a { frame 10 10 80 30 focusable tab 1 }
          view FWView b { frame 10 40 80 60 focusable tab 2 default }
      }
  )"));
  // The index counts from 0 but object numbers from 1. Link values in the cases are object
  // numbers, so writing 2 into record 1 makes view a refer to itself.
  auto withView = [](LayoutParts p, std::size_t record, auto change) {
    change(p.records[record].data);
    return Join(p);
  };
  const std::vector<Damage> cases = {
      {"a view count beyond the resource", [](LayoutParts p) { return Join(p, 0x7FFFFFFF); }},
      {"a negative view count", [](LayoutParts p) { return Join(p, -1); }},
      {"a record length beyond the resource", [](LayoutParts p) { return Join(p, {}, 1 << 20); }},
      {"a negative record length", [](LayoutParts p) { return Join(p, {}, -4); }},
      {"a view reading past its record",
       [](LayoutParts p) {
         // Join writes 20 as the length too, so the records still line up and only the reading
         // inside this view goes wrong.
         p.records[0].data.resize(20);  // the view's record is cut; the next record's bytes follow
         return Join(p);
       }},
      {"a layout cut short", [](LayoutParts p) {
         std::vector<std::uint8_t> bytes = Join(p);
         bytes.resize(bytes.size() - 3);
         return bytes;
       }},
      {"a dependents count beyond the record",
       [&](LayoutParts p) { return withView(p, 1, [](auto& d) { Put32(d, kDependentCountAt, 1 << 28); }); }},
      {"an object number outside the table",
       [&](LayoutParts p) { return withView(p, 1, [](auto& d) { Put32(d, kNumberAt, 50); }); }},
      {"a view that is its own first child",
       [&](LayoutParts p) { return withView(p, 1, [](auto& d) { Put32(d, kLinksAt + 4, 2); }); }},
      {"a view that is its own next sibling",
       [&](LayoutParts p) { return withView(p, 2, [](auto& d) { Put32(d, kLinksAt + 12, 3); }); }},
      {"a child naming another parent",
       [&](LayoutParts p) { return withView(p, 2, [](auto& d) { Put32(d, kLinksAt, 2); }); }},
  };
  std::vector<std::pair<int, std::vector<std::uint8_t>>> layouts;
  // All layouts are made first because the resource file takes them as one list; case i becomes
  // layout 200 + i.
  for (std::size_t i = 0; i < cases.size(); ++i) layouts.emplace_back(200 + int(i), cases[i].make(good));
  LayoutFile file(layouts);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The window is made here and not by Open, since Create throws and the pointer is still needed
    // for the checks after it.
    auto* w = new FWWindow(0);
    EXPECT_THROW(w->Create(nullptr, 200 + int(i)), FWReadFailedException) << cases[i].what;
    ExpectEmptyTree(w);
    // View b is the default, and some cases fail only after b has been read, so a pointer to the
    // deleted view would show up here.
    EXPECT_EQ(w->ViewMngr().GetDefaultView(), nullptr) << cases[i].what;
  }
}

// A chain of views nested deeper than any layout: refused, not recursed
// into, by the view manager and by the dump.
TEST_F(LayoutLoad, NestingBeyondAnyLayoutIsDamage) {
  const LayoutParts two = Split(CompileLayout("view ParentWindow { frame 0 0 10 10 view FWView { frame 0 0 1 1 } }"));
  LayoutParts deep = two;
  // Keeps the root only. Its first child link already names object 2, the first view of the chain.
  deep.records.resize(1);
  constexpr std::int32_t kViews = 300;
  for (std::int32_t number = 2; number < kViews + 2; ++number) {
    LayoutRecord r = two.records[1];
    // Views 2 to 301 each name number - 1 as parent and number + 1 as first child; the last one
    // names 0, which is no view. All links therefore agree, and only the depth is wrong.
    Put32(r.data, kNumberAt, number);
    Put32(r.data, kLinksAt, number - 1);
    Put32(r.data, kLinksAt + 4, number + 1 < kViews + 2 ? number + 1 : 0);
    deep.records.push_back(r);
  }
  deep.table = kViews + 2;
  const std::vector<std::uint8_t> bytes = Join(deep);
  // The dump reads the records by a route of its own, so it has to refuse the depth as well.
  EXPECT_FALSE(DumpLayout(bytes));
  LayoutFile file({{128, bytes}});
  auto* w = new FWWindow(0);
  EXPECT_THROW(w->Create(nullptr, 128), FWReadFailedException);
  ExpectEmptyTree(w);
}

// Views whose sibling chain an unknown record cut keep their place under
// their parent; views whose parent is unknown go with it.
TEST_F(LayoutLoad, ViewsUnderAnUnknownRecordGoWithIt) {
  LayoutFile file({{128, CompileLayout(R"(
      view ParentWindow {
          frame 0 0 300 200
          view Meter raw { 00 view FWView { frame 1 1 5 5 focusable tab 4 id 40 } }
          view FWView { frame 10 10 80 30 id 41 }
      }
  )")}});
  FWWindow* w = Open(128);
  EXPECT_EQ(w->ViewMngr().FindViewById(40), nullptr);
  ASSERT_NE(w->ViewMngr().FindViewById(41), nullptr);
  // The root's first child link named the Meter record, so view 41 has to be put in first place
  // without it.
  EXPECT_EQ(w->ViewMngr().GetViewTree()->FirstChild(), w->ViewMngr().FindViewById(41));
  // View 40 was the only focusable one, and its tab entry must disappear along with it.
  EXPECT_EQ(w->ViewMngr().TabList().Count(), 0);
}

TEST(LayoutText, MistakesNameTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  // An empty message is found in every text, so those cases ask only for the error itself and not
  // for its wording.
  for (const Case& c : {Case{"view Gauge { }", "no codec for the view class \"Gauge\""},
                        Case{"view FWView a { }\nview FWView a { }", "a second view is named \"a\""},
                        Case{"view FWView { dependent nobody }", "no view is named \"nobody\""},
                        Case{"view FWView { frame 1 2 3 }", ""},
                        Case{"view FWView { colour 3 }", "\"colour\" is no statement of a FWView"},
                        Case{"format 3", ""},
                        Case{"view FWView {", "is not closed"},
                        Case{"view FWView { view FWView { view FWView {", "is not closed"}}) {
    try {
      CompileLayout(c.text);
      // Reached only if no error was raised. The failure is recorded and the loop goes on to the
      // next case.
      ADD_FAILURE() << "compiled: " << c.text;
    } catch (const Atlas::ResourceSourceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(LayoutText, TheCompilerRefusesNestingDeeperThanLayoutsAreRead) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "view FWView { ";
  // Closes every block, so the text is balanced and the error can only come from its depth.
  text += std::string(300, '}');
  try {
    CompileLayout(text);
    ADD_FAILURE() << "compiled";
  } catch (const Atlas::ResourceSourceError& e) {
    EXPECT_NE(std::string(e.what()).find("nest deeper than 256"), std::string::npos) << e.what();
  }
}

TEST(LayoutText, BranchingControlsAreWrittenInFormat2Only) {
  const char* text = "format 1 view TestPages { frame 0 0 1 1 }";
  // Even with the codec registered, asking for format 1 is an error and not a silent change of
  // format.
  EXPECT_THROW(CompileLayout(text, CodecsWithPages()), Atlas::ResourceSourceError);
  // A format 1 layout that holds one is dumped with that record raw.
  LayoutParts parts = Split(CompileLayout("view TestPages { frame 0 0 1 1 }", CodecsWithPages()));
  parts.format = 1;
  // Removes the version byte of the trailing reference block, as the record of a format 1 layout
  // has none.
  parts.records[0].data.erase(parts.records[0].data.end() - 5);
  const std::vector<std::uint8_t> format1 = Join(parts);
  const std::optional<std::string> dumped = DumpLayout(format1, CodecsWithPages());
  ASSERT_TRUE(dumped);
  EXPECT_NE(dumped->find("view TestPages raw"), std::string::npos) << *dumped;
  // The raw record must compile back to the same format 1 bytes, although a codec for its class is
  // at hand.
  EXPECT_EQ(CompileLayout(*dumped, CodecsWithPages()), format1);
}

}  // namespace

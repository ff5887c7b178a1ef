// Point and rectangle picks, the pickable-kinds word, name search, export
// names and the primitives' path operations.
#include <set>

#include "animator/scene/deformation_records.h"
#include "animator/scene/element_find.h"
#include "animator/scene/element_pick.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/kind_pick_table.h"
#include "animator/scene/scene_display_services.h"
#include "animator/scene/selection_services.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/math/matrix.h"

namespace {

using ::testing::_;
using ::testing::Return;

// Per-kind picks that hit the elements listed and record which kinds were asked.
class KindPicks : public KindPickRoutines {
 public:
  // The set belongs to the fixture and is shared by the KindPicks objects, so it gathers the kinds
  // asked over a whole pick. This class keeps a bare pointer and never frees it.
  explicit KindPicks(std::set<int32_t>* asked) : asked_(asked) {}
  bool PickAll(ViewRecord*, DrawContext*, const FWPoint&, Element** hit, int32_t* code) override {
    // Recorded before the miss test, so a kind counts as asked even when nothing of it is hit.
    asked_->insert(kind);
    if (overAllMisses) return false;
    // The list may hold elements of other kinds, and the kind check keeps this object from
    // reporting them. The first match in list order wins, with part code 7.
    for (Element* e : hits)
      if (Atlas::ObjectNodeKind(e) == kind) {
        *hit = e;
        *code = 7;
        return true;
      }
    return false;
  }
  // Code 9 differs from PickAll's 7, so a test can tell from the part code which of the two
  // routines gave the hit.
  int32_t PickOne(ViewRecord*, DrawContext*, Element* e, const FWPoint&) override {
    return std::count(hits.begin(), hits.end(), e) ? 9 : 0;
  }
  bool PickRect(ViewRecord*, DrawContext*, Element* e, const FWRect&) override {
    return std::count(hits.begin(), hits.end(), e) > 0;
  }
  bool DrawAll(ViewRecord*, DrawContext*) override { return true; }
  int32_t kind = 0;
  std::vector<Element*> hits;
  bool overAllMisses = false;  // hits count only for single elements

 private:
  std::set<int32_t>* asked_;
};

// Keeps the selection in a plain vector that a test can fill or read. The manipulated element is
// the first entry whatever mode is passed, and null when nothing is selected. Toggling appends, as
// adding does, and takes nothing out.
class SelectionDouble : public SelectionServices {
 public:
  std::vector<Element*> Selection_Elements() override { return selected; }
  Element* Selection_ManipulatedElement(int32_t) override { return selected.empty() ? nullptr : selected.front(); }
  int32_t Selection_Mode() override { return 0; }
  void Selection_Add(Element* e) override { selected.push_back(e); }
  void Selection_Toggle(Element* e) override { selected.push_back(e); }
  void Selection_Empty() override { selected.clear(); }
  std::vector<Element*> selected;
};

// Answers from three numbers a test sets beforehand: the manipulator mode, the part under the
// click and the raw path-curve hit. At their starting value of 0 there is neither a part nor a
// path key under the point.
class ManipulatorDisplay : public DisplayServices {
 public:
  bool HasFlaggedKind4Ancestor(const Element*) override { return false; }
  int32_t Manipulator_ActiveMode() override { return mode; }
  int32_t Manipulator_PartAt(int32_t, ViewRecord*, const FWPoint&, const double*) override { return part; }
  void PathCurve_SetPath(const ElementPathCurves&, bool, bool) override {}
  bool PathCurve_Draw(ViewRecord*, DrawContext*, const Atlas::Matrix4&, int32_t, int32_t, int32_t) override {
    return true;
  }
  // The key becomes 2 whatever raw holds, so a miss writes it too. The return value alone tells a
  // hit from a miss.
  int32_t PathCurve_HitTest(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWPoint&, int32_t* key) override {
    if (key) *key = 2;
    return raw;
  }
  void CopyVertexList(const VertexList*, VertexList*) override {}
  int32_t mode = 0, part = 0, raw = 0;
};

// Every filter bit except those of kPickPathKeys, so a pick with this filter does not ask for path
// keys.
constexpr uint32_t kAll = 0xffffffff & ~kPickPathKeys;

// Replaces what a pick consults with doubles: one KindPicks for each of eight kinds, a selection
// and a manipulator display. They are members registered by address, so they must be taken out
// again before the fixture is destroyed.
class PickTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // In the tests below, 1 holds cameras, 4 lights and 5 groups. Each double learns its kind
    // before it is registered, since PickAll both records that number and filters by it.
    for (int32_t kind : {1, 4, 5, 6, 10, 21, 22, 30}) {
      picks_[kind] = std::make_unique<KindPicks>(&asked_);
      picks_[kind]->kind = kind;
      Kind_SetPickRoutines(kind, picks_[kind].get());
    }
    Selection::Install(&selection_);
    Display::Install(&display_);
  }
  void TearDown() override {
    // These registrations outlive the fixture. Left in place, they would point at destroyed
    // members when the next test runs.
    for (auto& [kind, p] : picks_) Kind_SetPickRoutines(kind, nullptr);
    Selection::Install(nullptr);
    Display::Install(nullptr);
    // Tests narrow the pickable-kinds word, which is not part of the fixture. Without the reset
    // the next test would start with its kinds already restricted.
    PickKinds_Reset();
    SceneTest::TearDown();
  }
  // The doubles ignore the view, the draw context and the point, so nulls and a fixed point will
  // do. Results depend on the filter and on what the test put into the doubles.
  bool Pick(uint32_t filter, Element** e, int16_t* code) {
    return Element_PickInView(nullptr, nullptr, 1, filter, FWPoint{10, 10}, false, e, code);
  }
  std::map<int32_t, std::unique_ptr<KindPicks>> picks_;
  std::set<int32_t> asked_;
  SelectionDouble selection_;
  ManipulatorDisplay display_;
};

// With no kind set, the camera is picked. Setting one kind turns the word into a restriction: once
// groups are on, the camera still listed in picks_[1] is no longer found.
TEST_F(PickTest, WithOnlyGroupsPickableACameraIsNeverPicked) {
  Element* camera = Add(kKindCamera);
  picks_[1]->hits = {camera};
  Element* e = nullptr;
  int16_t code = 0;
  ASSERT_TRUE(Pick(kAll, &e, &code));
  EXPECT_EQ(e, camera);
  EXPECT_EQ(code, 7);

  PickKinds_Set(kKindGroup, true);
  // The first pick has already filled the set. Clearing it leaves just the kinds asked under the
  // restriction for the comparison below.
  asked_.clear();
  EXPECT_FALSE(Pick(kAll, &e, &code));
  // A miss overwrites the result, because e still held the camera from the first pick.
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(asked_, (std::set<int32_t>{kKindGroup})) << "effectors, smoke, forces and stages are not tested";
  EXPECT_TRUE(PickKinds_Allows(kKindGroup));
  EXPECT_FALSE(PickKinds_Allows(kKindEffector));
  EXPECT_FALSE(PickKinds_Test(kKindForce));
  PickKinds_Set(kKindForce, true);  // not in the word
  EXPECT_FALSE(PickKinds_Allows(kKindForce));
}

TEST_F(PickTest, KindsAreAskedInOrderAndOnlyThroughTheirFilterBits) {
  Element* light = Add(kKindLight);
  Element* group = Add(kKindGroup);
  picks_[4]->hits = {light};
  picks_[5]->hits = {group};
  Element* e = nullptr;
  int16_t code = 0;
  // Both doubles would hit, so the answer shows that kind 4 is asked before kind 5. With
  // kPickGroups alone the light is passed over, and with kPickEffectors neither double gets to
  // answer.
  ASSERT_TRUE(Pick(kAll, &e, &code));
  EXPECT_EQ(e, light) << "lights before groups";
  ASSERT_TRUE(Pick(kPickGroups, &e, &code));
  EXPECT_EQ(e, group);
  EXPECT_FALSE(Pick(kPickEffectors, &e, &code));
}

TEST_F(PickTest, ASelectedGroupUnderTheClickIsAHitWhenNothingElseIs) {
  Element* small = Add(kKindGroup);
  Element* other = Add(kKindGroup);
  selection_.selected = {other, small};
  picks_[5]->hits = {small};
  // The kind-wide picks now miss, which leaves the selected elements to be asked one by one. The
  // first, other, is not in hits and gives 0; small gives 9.
  picks_[5]->overAllMisses = true;
  display_.part = 0;  // no manipulator part under the click
  Element* e = nullptr;
  int16_t code = 0;
  ASSERT_TRUE(Pick(kAll, &e, &code));
  EXPECT_EQ(e, small);
  EXPECT_EQ(code, 9) << "its own part code";
}

TEST_F(PickTest, ManipulatorPartsAndThePartCodeAdjustment) {
  Element* camera = Add(kKindCamera);
  Element* light = Add(kKindLight);
  Element* group = Add(kKindGroup);
  Element* e = nullptr;
  int16_t code = 0;
  selection_.selected = {camera};
  // No double has hits yet, so the codes come from the manipulator part. The same part 1 gives a
  // different code for the camera, for the camera with the key held, and for the light.
  display_.part = 1;
  ASSERT_TRUE(Pick(kAll, &e, &code));
  EXPECT_EQ(code, kPartTranslateAimed);
  ON_CALL(views_, PickKeysHeld()).WillByDefault(Return(1u << 3));  // 'V'
  Pick(kAll, &e, &code);
  EXPECT_EQ(code, kPartTranslateAimedV);
  // Releases the key, so that the next change of code comes from selecting the light and not from
  // the keyboard.
  ON_CALL(views_, PickKeysHeld()).WillByDefault(Return(0));
  selection_.selected = {light};
  Pick(kAll, &e, &code);
  EXPECT_EQ(code, kPartTranslateUnaimedLight);
  display_.part = 3;
  Pick(kAll, &e, &code);
  EXPECT_EQ(code, 102);

  // The scale manipulator turns another element's code into 32, unless Shift is held.
  display_.mode = 2;
  display_.part = 0;
  // The light is still selected, so the group is another element. Its code 7 becomes 32 in mode 2
  // and stays 7 once the Shift bit is held.
  picks_[5]->hits = {group};
  ASSERT_TRUE(Pick(kAll, &e, &code));
  EXPECT_EQ(e, group);
  EXPECT_EQ(code, 32);
  ON_CALL(views_, PickKeysHeld()).WillByDefault(Return(1u << 2));
  Pick(kAll, &e, &code);
  EXPECT_EQ(code, 7);
}

TEST_F(PickTest, ARectangleSelectionPostsItsChangesEvenWhenNothingIsInside) {
  Element* group = Add(kKindGroup);
  Element* camera = Add(kKindCamera);
  // Discards the events posted by adding the two elements, so that the codes compared below belong
  // to the rectangle call.
  Drain();
  EXPECT_FALSE(Element_SelectInRect(nullptr, nullptr, 1, kAll, FWRect{0, 0, 10, 10}, false, 0));
  auto codes = Codes(Drain());
  EXPECT_EQ(codes, (std::vector<int32_t>{1, 26}));
  picks_[5]->hits = {group};
  picks_[1]->hits = {camera};
  // The camera is in its double's hits as well, so leaving it out of the selection is due to this
  // answer alone.
  ON_CALL(views_, GetViewElement()).WillByDefault(Return(camera));
  EXPECT_TRUE(Element_SelectInRect(nullptr, nullptr, 1, kAll, FWRect{0, 0, 10, 10}, false, 0));
  EXPECT_EQ(selection_.selected, (std::vector<Element*>{group})) << "not the element the view looks through";
  // The first and third values are equal, so the rectangle has no extent. The call fails although
  // the group is still in its double's hits.
  EXPECT_FALSE(Element_SelectInRect(nullptr, nullptr, 1, kAll, FWRect{5, 5, 5, 9}, false, 0)) << "empty";
}

TEST_F(PickTest, FindMatchesByTheOptions) {
  Element* a = Add(kKindCamera);
  Element* b = Add(kKindCamera);
  Element_SetName(a, FWStr<31>("Spot Light"));
  Element_SetName(b, FWStr<31>("light"));
  struct Case {
    const char* pattern;
    uint32_t options;
    Element* found;
  };
  // Element a was added first, so it wins when both names match. In the case-sensitive row "Spot
  // Light" has a capital L, so the search passes on to b.
  const Case cases[] = {
      {"ligh", 0, a},                        // part of the name, any case
      {"ligh", kFindWholeName, nullptr},     // the whole name only
      {"LIGHT", kFindWholeName, b},
      {"light", kFindCaseSensitive, b},      // contained, case kept
      {"", 0, a},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Element_FindByName(nullptr, FWDynamicString(c.pattern), c.options, nullptr), c.found) << c.pattern;
  // Were the start element searched too, a would be found again, since "Spot Light" contains the
  // word in another case.
  EXPECT_EQ(Element_FindByName(a, FWStr<31>("light"), 0, nullptr), b) << "from after the start";

  // The find command goes on from the last element found and selects it.
  FindState& state = ElementFind_State();
  ElementFind_Init();
  EXPECT_EQ(state.wildcard, '*') << "from the resources";
  // The star also matches nothing at all, so the pattern covers both "Spot Light" and "light";
  // case is ignored because kFindCaseSensitive is not set.
  state.pattern = "*light";
  state.options = kFindWildcard;
  EXPECT_EQ(ElementFind_Next(), a);
  EXPECT_EQ(ElementFind_Next(), b);
  // Each find replaces the selection, so a, selected by the call before, is gone.
  EXPECT_EQ(selection_.selected, (std::vector<Element*>{b}));
  ElementList_Remove(b);
  Element_Delete(b);
  EXPECT_EQ(state.lastFound, nullptr) << "a deleted element is forgotten";
}

TEST_F(PickTest, ExportNamesNumberTheRepeats) {
  std::vector<Element*> es;
  for (int i = 0; i < 3; ++i) {
    es.push_back(Add(kKindCamera));
    Element_SetName(es.back(), FWStr<31>("N"));
  }
  ExportNameTable table;
  FWStr<63> name;
  // Asking whether a name is known does not assign one, so es[0] still gets the plain "N" below.
  EXPECT_FALSE(Element_ExportNameKnown(table, es[0], name));
  const char* expected[] = {"N", "N_1", "N_2"};
  for (int i = 0; i < 3; ++i) {
    Element_ExportName(table, es[i], name);
    EXPECT_EQ(name, FWStr<63>(expected[i]));
  }
  // The table remembers names by element. A repeated request returns "N_1" again instead of moving
  // on to "N_3".
  Element_ExportName(table, es[1], name);
  EXPECT_EQ(name, FWStr<63>("N_1")) << "an element keeps its name";
  EXPECT_TRUE(Element_ExportNameKnown(table, es[2], name));
  EXPECT_EQ(name, FWStr<63>("N_2"));
}

TEST_F(PickTest, PathCurvesNeedSeveralKeysAndHitsMapByTheMode) {
  Element* e = Add(kKindCamera);
  ElementPrimitive primitive(e);
  Channel* position = AddChannel(e, 1010);
  // The lowest four bits hold the position mode, the next four the rotation mode and the next four
  // the second point's. Mode 1 reads the position from the single channel 1010.
  Element_SetOptionBlock(e, 1);
  ASSERT_TRUE(Channel_InsertKey(position, 0.0, ValueTypeThree, nullptr));
  ElementPathCurves curves;
  bool keyed = false, single = false;
  // With one key the call fails but still fills the curves and sets single, so a caller must go by
  // the return value and not by a non-null curve.
  EXPECT_FALSE(primitive.GetPositionPathCurves(&curves, &keyed, &single)) << "one key";
  EXPECT_TRUE(single);
  EXPECT_NE(curves.x, nullptr);
  ASSERT_TRUE(Channel_InsertKey(position, 1.0, ValueTypeThree, nullptr));
  EXPECT_TRUE(primitive.GetPositionPathCurves(&curves, &keyed, &single));

  // Rotation mode 3 has no aim path; only the second point's keys count.
  Element_SetOptionBlock(e, 3u << 4 | 1u << 8);
  Channel* second = AddChannel(e, 1020);
  EXPECT_FALSE(primitive.GetAimPathCurves(&curves, &keyed, &single));
  ASSERT_TRUE(Channel_InsertKey(second, 0.0, ValueTypeThree, nullptr));
  ASSERT_TRUE(Channel_InsertKey(second, 1.0, ValueTypeThree, nullptr));
  EXPECT_TRUE(primitive.GetAimPathCurves(&curves, &keyed, &single));
  // The earlier position call left this pointer set, so null here shows that the aim call cleared
  // it.
  EXPECT_EQ(curves.x, nullptr);

  int32_t channel = 0, key = 0;
  display_.raw = 5;
  Element_SetOptionBlock(e, 1);
  // With position mode 1, a raw hit of 5 comes back as 60 and the channel is 1010. In mode 2
  // below, raw 3 comes back unchanged and the channel is 1040.
  EXPECT_EQ(primitive.HitTestPathKeys(nullptr, nullptr, {}, {}, &channel, &key), 60);
  EXPECT_EQ(channel, 1010);
  // Separate channels: the channel whose key was hit.
  Element_SetOptionBlock(e, 2);
  display_.raw = 3;
  EXPECT_EQ(primitive.HitTestPathKeys(nullptr, nullptr, {}, {}, &channel, &key), 3);
  EXPECT_EQ(channel, 1040);
  Element_SetOptionBlock(e, 2u << 4);
  display_.raw = 4;
  EXPECT_EQ(primitive.HitTestAimPathKeys(nullptr, nullptr, {}, {}, &channel, &key), 4);
  EXPECT_EQ(channel, 1260);
  // The variable still holds 1260 from the hit above. Staying at 0 shows that a miss leaves it
  // unwritten.
  channel = 0;
  display_.raw = 0;
  EXPECT_EQ(primitive.HitTestAimPathKeys(nullptr, nullptr, {}, {}, &channel, &key), 0) << "a miss is no hit";
  EXPECT_EQ(channel, 0);
  EXPECT_FALSE(primitive.BuildVertexLists(nullptr, nullptr));
  EXPECT_EQ(primitive.Volume({}), 0.0);

  // A skinned element is drawn with the identity.
  Atlas::MatrixTranslate(e->transform.m[kWorldMatrixIndex], 1, 2, 3);
  SkinData skin;
  Element_SetSkin(e, &skin);
  Atlas::Matrix4 m;
  primitive.GetDrawMatrix(&m);
  EXPECT_TRUE(Atlas::MatrixIsIdentity(m));
  // The skin lives on this function's stack, so it is detached before it goes out of scope. The
  // draw matrix is then the world matrix again, with the z translation of 3 in row 3.
  Element_SetSkin(e, nullptr);
  primitive.GetDrawMatrix(&m);
  EXPECT_EQ(m.m[3][2], 3);
}

}  // namespace

// The dialogs' change notices, worked off the change queue, with double
// dialogs that record what they are asked.
#include "animator/shell/dialog_notices.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/shell/change_messages.h"
#include "animator/shell/tests/shell_test_support.h"
#include "animator/shell/tw_dialog.h"

namespace {

using Trace = std::vector<std::string>;

// All doubles append to one trace held by reference, so the order of calls across different
// dialogs can be read from a single list. Each line is the dialog's name, a space and the call,
// such as "link first page". The trace belongs to the fixture, so a double must not log once the
// fixture is gone.
class DialogDouble : public TWDialog, public ElementDialogNotices {
 public:
  DialogDouble(std::int32_t id, std::string name, Trace& trace)
      : TWDialog(id, 0), name_(std::move(name)), trace_(trace) {
    CreateInRect(nullptr, FWRect(10, 10, 210, 110));
  }
  // Compares pointers and logs nothing, so the question itself leaves no mark in a trace. Until an
  // element has been made current, a null element counts as the current one.
  bool Notice_IsCurrent(const Element* e) override { return e == current; }
  void Notice_MakeCurrent(Element* e) override {
    current = e;
    Log("current");
  }
  void Notice_UpdateTitle() override { Log("title"); }
  void Notice_Refresh() override { Log("refresh"); }
  void Notice_FirstPage() override { Log("first page"); }
  void Notice_RedrawPreview() override { Log("preview"); }
  void Notice_SelectionChanged() override { Log("selection"); }
  void Notice_Update() override { Log("update"); }
  void Notice_Redraw() override { Log("redraw"); }

  // Not owned and never dereferenced here. The tests point it at elements on their own stack.
  const Element* current = nullptr;

 private:
  void Log(const char* what) { trace_.push_back(name_ + " " + what); }
  std::string name_;
  Trace& trace_;
};

// Opens one double per dialog id, then lets a test post a change and read what the doubles logged.
// A test that calls a shell function directly, without Notice, has to clear the trace itself.
class DialogNotices : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    new FWApp;
    // The queue is not a member of the fixture, so it is emptied at both ends of a test. A message
    // left waiting would be worked off by the next Notice and show up in its trace.
    ChangeQueue_Clear();
    const std::pair<std::int32_t, const char*> ids[] = {
        {kDialogCamera, "camera"},   {kDialogLight, "light"},        {kDialogGroup, "group"},
        {kDialogLink, "link"},       {kDialogTexture, "texture"},    {kDialogSound, "sound"},
        {kDialogEffector, "effector"}, {kDialogSmoke, "smoke"},      {kDialogWorld, "world"},
        {kDialogMaterial, "material"}, {kDialogSelectionSets, "sets"}, {kDialogMorph, "morph"},
        {kDialogModel, "model"},     {kDialogIKHandle, "ik"},        {kDialogConstraint, "constraint"},
        {kDialogLightingStage, "stage"}, {kDialogSkin, "skin"},      {kDialogRadiosity, "radiosity"},
        {kDialogForce, "force"},     {kDialogGlobalIllumination, "gi"}, {kDialogDynamics, "dynamics"},
        {kDialogEnvironment, "environment"}, {kDialogDeform, "deform"},
    };
    for (const auto& [id, name] : ids) {
      auto* d = new DialogDouble(id, name, trace);
      // Every dialog starts out shown; a test about a hidden one hides it before it posts.
      d->Show();
      dialogs[name] = d;
    }
  }
  void TearDown() override {
    ChangeQueue_Clear();
    ShellTest::TearDown();
  }
  // Clears the trace, posts one change and works the queue off before returning, so the trace then
  // holds only what came of this call.
  void Notice(std::int32_t code, ChangeObject object) {
    trace.clear();
    Element_PostChange(code, object, 0x7fffffff);
    App_ProcessAllChangeMessages();
  }
  void Notice(std::int32_t code, std::intptr_t number) { Notice(code, ChangeNumber(number)); }
  // The dialogs named in the trace, each once, in the order they first come.
  Trace Order() const {
    Trace order;
    for (const std::string& line : trace) {
      // The name ends at the first space, so the names given in SetUp must not contain one. "link
      // first page" and "link title" both come down to "link".
      const std::string name = line.substr(0, line.find(' '));
      if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
    }
    return order;
  }
  std::map<std::string, DialogDouble*> dialogs;
  Trace trace;
};

// The kind of the element picks the followers, and the hidden texture dialog comes last with a
// single line. The link's four lines stand together at the front, which shows that one dialog is
// finished before the next is asked.
TEST_F(DialogNotices, AChangedGroupRunsItsFollowersInOrderAndAClosedTextureDialogOnlyTakesTheGroup) {
  dialogs["texture"]->Hide();
  Element group;
  group.kind = kKindGroup;
  Notice(kChangeShowInEditor, &group);
  EXPECT_EQ(Order(), (Trace{"link", "skin", "constraint", "material", "group", "morph", "deform", "texture"}));
  const Trace linkAndTexture = {"link current", "link title", "link refresh", "link first page"};
  EXPECT_EQ(Trace(trace.begin(), trace.begin() + 4), linkAndTexture);
  EXPECT_EQ(trace.back(), "texture current");
  EXPECT_NE(std::find(trace.begin(), trace.end(), "material preview"), trace.end());
  EXPECT_EQ(dialogs["texture"]->current, &group);

  // The same group again: the shown dialogs refresh, the texture dialog and
  // the link's page stay as they are.
  Notice(kChangeShowInEditor, &group);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "link first page"), 0);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "link current"), 0);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "texture current"), 0);
  // Exactly one: the refresh still goes out for an element that is already current, and it is not
  // sent twice.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "group refresh"), 1);
}

// Calls the shell function directly, so no queue is involved. The three calls cover a new element,
// the same element again, and a new element while the dialog is hidden; only a change of element
// logs "current", and only a shown dialog logs the rest.
TEST_F(DialogNotices, EnsuringTheMaterialDialogMakesTheElementCurrentAndRefreshesItOnlyWhileOpen) {
  Element material;
  material.kind = kKindMaterial;
  trace.clear();
  EnsureMaterialDialogFor(&material);
  EXPECT_EQ(trace, (Trace{"material current", "material title", "material update", "material preview"}));
  trace.clear();
  EnsureMaterialDialogFor(&material);
  EXPECT_EQ(trace, (Trace{"material title", "material update", "material preview"})) << "already current";
  dialogs["material"]->Hide();
  Element other;
  other.kind = kKindMaterial;
  trace.clear();
  EnsureMaterialDialogFor(&other);
  EXPECT_EQ(trace, Trace{"material current"}) << "a hidden dialog only takes the element";
}

// A kind without followers reaches nobody, while the number 0 in place of an element reaches 18 of
// the 23 doubles. The material, selection sets, skin, radiosity and dynamics dialogs stay silent.
// The expected order differs from the order of creation in SetUp, so it comes from the notice
// code.
TEST_F(DialogNotices, ElementsWithoutFollowersAndNoElementAtAll) {
  Element other;
  other.kind = 7;
  Notice(kChangeShowInEditor, &other);
  EXPECT_TRUE(trace.empty());
  Notice(kChangeShowInEditor, std::intptr_t(0));
  EXPECT_EQ(Order(), (Trace{"camera", "light", "stage", "group", "model", "effector", "smoke", "force", "link",
                            "texture", "deform", "sound", "world", "morph", "ik", "constraint", "gi", "environment"}));
}

// Two dialogs are hidden but only the selection sets still get their refresh; the hidden link logs
// nothing. The dynamics dialog was never hidden and shows the ordinary case.
TEST_F(DialogNotices, RefreshesReachOpenDialogsAndTheSelectionSetsEvenHidden) {
  dialogs["sets"]->Hide();
  dialogs["link"]->Hide();
  Notice(kChangeRefreshDialog, kDialogSelectionSets);
  EXPECT_EQ(trace, (Trace{"sets refresh"}));
  Notice(kChangeRefreshDialog, kDialogLink);
  EXPECT_TRUE(trace.empty());
  Notice(kChangeRefreshDialog, kDialogDynamics);
  EXPECT_EQ(trace, (Trace{"dynamics refresh"}));
  Notice(kChangeRefreshDialog, 421);  // no dialog refreshes for it
  EXPECT_TRUE(trace.empty());
}

TEST_F(DialogNotices, AModelFileOpensTheModelDialogOnIt) {
  // Hidden first, so that being visible afterwards can only come from the notice.
  dialogs["model"]->Hide();
  Element model;
  model.kind = kKindModelFile;
  Notice(kChangeOpenEditor, &model);
  EXPECT_TRUE(dialogs["model"]->IsVisible());
  EXPECT_EQ(dialogs["model"]->current, &model);
  EXPECT_EQ(trace, (Trace{"model current", "model title", "model refresh"}));
}

// The number posted with a code is an element kind for some codes and a dialog id for others;
// kChangeRefreshEditors takes 0 for its whole list or one dialog id. The same code can also end in
// different calls: kChangeDialogPage gives the link its first page, the texture a preview and the
// deform dialog a redraw. The sound dialog is open in the last row, so its empty list means that
// this code has nothing for it.
TEST_F(DialogNotices, TitlesPreviewsUpdatesAndRedrawsGoToTheirDialogsInOrder) {
  const struct {
    std::int32_t code;
    std::intptr_t object;
    Trace expected;
  } cases[] = {
      {kChangeCreateEditor, kKindGroup,
       {"group title", "link title", "skin title", "texture title", "deform title", "material title", "morph title",
        "constraint title"}},
      {kChangeCreateEditor, kKindSound, {"sound title"}},
      {kChangeRefreshEditors, 0,
       {"radiosity update", "sets update", "constraint update", "effector update", "ik update", "model update",
        "skin update"}},
      {kChangeRefreshEditors, kDialogModel, {"model update"}},
      {kChangeRebuildDialogs, kKindGroup,
       {"group preview", "link preview", "morph preview", "texture preview", "model preview"}},
      {kChangeRebuildDialogs, kKindMaterial, {"material preview"}},
      {kChangeRebuildDialogs, kKindLight, {"light preview"}},
      {kChangeRebuildDialogs, kKindSmoke, {"link preview", "smoke preview", "model preview"}},
      {kChangeDialogPage, kDialogLink, {"link first page"}},
      {kChangeDialogPage, kDialogTexture, {"texture preview"}},
      {kChangeDialogPage, kDialogDeform, {"deform redraw"}},
      {kChangeRefreshDialogItems, kDialogConstraint, {"constraint selection"}},
      {kChangeRefreshDialogItems, kDialogEnvironment, {"environment refresh"}},
      {kChangeRefreshDialogItems, kDialogSound, {}},
  };
  for (const auto& c : cases) {
    Notice(c.code, c.object);
    // Each Notice clears the trace, so the rows do not build on each other; the message names the
    // failing row by code and number.
    EXPECT_EQ(trace, c.expected) << c.code << "/" << c.object;
  }
  // Hidden dialogs are left alone.
  dialogs["light"]->Hide();
  Notice(kChangeRefreshDialogItems, kDialogLight);
  EXPECT_TRUE(trace.empty());
}

}  // namespace

// The settings dialog on the program's own host API and the headless
// window system: each case scripts what the user does while the dialog
// runs, and compares the instance's record afterwards.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "animator/plugin_host/api/dialog_access.h"
#include "animator/plugin_host/api/tests/host_api_fixture.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "base/files/resource_file.h"
#include "base/files/resource_fork.h"
#include "framework/controls/tab_control.h"
#include "framework/draw_context.h"
#include "framework/idle.h"
#include "framework/image_codec/png_file.h"
#include "framework/window.h"
#include "framework/modal_stack.h"
#include "plugins/abi/plugin_records.h"
#include "plugins/shapes/source/shape_entry.h"
#include "plugins/shapes/source/shape_params.h"
#include "plugins/shapes/source/shape_prefs.h"
#include "plugins/kit/tests/host/instance_blocks.h"

namespace {

namespace fs = std::filesystem;

// The instance's two blocks and what the plug-in asked of the host.
struct Host : InstanceBlocks {
  // Counts the plug-in's requests for a new model. SetUp clears it between tests, but a test that
  // checks it after several dialogs must allow for the earlier ones or zero it by hand.
  int resets = 0;
  // The program the plug-in is told it runs in. A test that changes it has to put it back before
  // its next dialog.
  std::uint32_t kind = kHostKindAnimator;
} gHost;

// Requests for memory fall to the default: they are answered 0 with the block left as it came, so
// a generation gets no memory here.
std::int32_t Answer(std::uint32_t code, std::uint32_t, void* block) {
  switch (code) {
    case kHost_ALOC: return gHost.Allocate(block);
    case kHost_CREA: static_cast<HostCreatorBlock*>(block)->kind = gHost.kind; return 0;
    case kHost_RSET: ++gHost.resets; return 0;
    default: return 0;
  }
}

// One thing the user does while the settings dialog runs.
using Step = std::function<void(TW_Dialog)>;

// Fires while dialogs run: a message box has its text noted and is closed
// with OK; the settings dialog gets the next step.
class Script : public FWIdleTimer {
 public:
  std::vector<Step> steps;
  // Texts of the message boxes in the order they appeared. RunDialog does not clear them, so a
  // test that loops over cases has to.
  std::vector<std::string> messages;
  void Fire() override {
    // The timer may fire while no dialog is up or another kind of modal window is on top. The cast
    // then gives null and the step is kept for a later firing.
    auto* top = dynamic_cast<TW_ModalDialog*>(FWGetModalStack().topmost);
    if (!top) return;
    const TW_Dialog d = top->Handle();
    // Item 193, the preview, exists only in the settings dialog, so its absence marks a message
    // box, whose text is item 3.
    if (!TW_FindControlByID(d, 193)) {
      char text[257] = {};
      std::int32_t size = sizeof text;
      TW_GetControlTitle(TW_FindControlByID(d, 3), text, &size);
      messages.push_back(text);
      TW_StopDialog(d, 1);
      return;
    }
    // The index moves on before the step is called, so a firing during that step cannot start it a
    // second time. Once the steps run out nothing more is done to the dialog, so the last step has
    // to close it.
    if (next < steps.size()) steps[next++](d);
  }
  std::size_t next = 0;
};

// The buffer starts zeroed, so a title that is not written reads as an empty string.
std::string Title(TW_Dialog d, std::int32_t item) {
  char text[257] = {};
  std::int32_t size = sizeof text;
  TW_GetControlTitle(TW_FindControlByID(d, item), text, &size);
  return text;
}
void SetText(TW_Dialog d, std::int32_t item, const char* text) { TW_SetEditTextString(TW_FindControlByID(d, item), text); }
std::int32_t Value(TW_Dialog d, std::int32_t item) { return TW_GetControlValue(TW_FindControlByID(d, item)); }
// This sets the value only; where a test wants the reaction to a user's pick, it calls Hit on the
// same item afterwards.
void SetValue(TW_Dialog d, std::int32_t item, std::int32_t v) { TW_SetControlValue(TW_FindControlByID(d, item), v); }
// The control's hit function, as a click calls it.
void Hit(TW_Dialog d, std::int32_t item) {
  // Looks up the function registered for the control and calls it directly, without any mouse
  // event. The assertion leaves only this helper, so after a missing function the calling step
  // carries on with the test marked failed.
  TW_Control c = TW_FindControlByID(d, item);
  TW_ModalDialog* dialog = HostApi::DialogOf(d);
  const auto it = dialog->controlHits.find(HostApi::ControlOf(c));
  ASSERT_NE(it, dialog->controlHits.end()) << item;
  it->second(c, nullptr);
}
// Goes straight to the dialog's key filter with no modifier bits set.
void Key(TW_Dialog d, char key) { HostApi::DialogOf(d)->keyFilter(d, key, 0); }
Step Ok() {
  return [](TW_Dialog d) { TW_StopDialog(d, 1); };
}
Step Cancel() {
  // The plug-in answers a dialog stopped with 0 by kPlugInCanceledErr, and one stopped with 1 by 0
  // once the rules accept it.
  return [](TW_Dialog d) { TW_StopDialog(d, 0); };
}

// The host-API tests' headless program, with the plug-in's resource file in
// its home folder.
class ShapeDialog : public host_api_test::HostApiTest {
 protected:
  void SetUp() override {
    // The base comes first, because the home folder in dir_ is used on the next line.
    HostApiTest::SetUp();
    home = dir_;
    fs::copy_file(fs::path(GANDRY_RESOURCES), home / "Gandry.rsc");
    // gHost outlives each test, so it is replaced whole: the blocks, the reset count and the kind
    // all start afresh.
    gHost = Host{};
  }

  // A fresh instance with the record changed as the case wants, generated
  // or not.
  void MakeInstance(const std::function<void(ShapeParams&)>& change = {}, bool generated = true) {
    PlugInPlainRecord r{};
    r.header.callback = Answer;
    ASSERT_EQ(ShapeMain(kPlugIn_INIT, sizeof r, &r), 0);
    // The header as INIT leaves it is handed to the later calls, which is how they reach this same
    // instance.
    header = r.header;
    // The change has to follow INIT, which sets up the record it edits.
    if (change) change(Params());
    // This byte of the second block tells the plug-in whether a model has been generated. With it
    // set and the record unchanged, OK asks for no new model.
    gHost.second[792] = generated;
  }
  // The reference points into gHost.data, so tests take a copy of the record before anything may
  // rewrite it.
  ShapeParams& Params() { return *reinterpret_cast<ShapeParams*>(gHost.data.data()); }
  // ShapeMain returns only once the dialog has closed, and the steps run from the timer inside
  // that call. That is why steps may capture a test's local variables by reference.
  std::int32_t RunDialog(std::vector<Step> steps) {
    script.steps = std::move(steps);
    script.next = 0;
    FWIdleTimer::Start(&script, 10);
    PlugInPlainRecord r{};
    r.header = header;
    const std::int32_t answer = ShapeMain(kPlugIn_INTF, sizeof r, &r);
    // Stopped as soon as the dialog is gone, so the script cannot fire into anything that follows.
    FWIdleTimer::Stop(&script);
    return answer;
  }

  fs::path home;
  PlugInCallHeader header{};
  Script script;
};

// Reads the two estimates, item 32 for the display and item 33 for the renderer, as text from the
// open dialog.
TEST_F(ShapeDialog, TheEstimatesFollowTheKindAndTheDivisions) {
  struct Case {
    const char* what;
    std::function<void(ShapeParams&)> change;
    const char *display, *render;
  };
  // Some counts can be checked by hand. A cube's six sides cut in two give 12 triangles; the
  // truncated icosahedron has 12 pentagons of 3 triangles and 20 hexagons of 4, and 36 + 80 = 116.
  const Case cases[] = {
      {"plane defaults", {}, "16", "400"},
      {"sphere defaults", [](ShapeParams& p) { p.kind = kShapeSphere; }, "324", "1296"},
      {"triangulated cube", [](ShapeParams& p) { p.kind = kShapeCube; p.triangulate = 1; }, "12", "1200"},
      {"truncated icosahedron", [](ShapeParams& p) { p.kind = kShapePolyhedron; p.polyhedronIndex = 24; }, "116", "116"},
      // Products of typed divisions beyond an int are shown at its limit.
      {"huge plane", [](ShapeParams& p) { p.planeDivs = 100000, p.planeDivsRender = INT32_MIN; }, "2147483647",
       "2147483647"},
      {"open hemisphere of negative rings",
       [](ShapeParams& p) {
         p.kind = kShapeSphere, p.hemisphere = 1, p.hemisphereClosed = 0;
         // The product of -100000 and 100000 is far below an int's range, and the estimate stops
         // at -2147483647, one above INT32_MIN. The render divisions are untouched, so that
         // estimate stays an ordinary 1260.
         p.sphereLatDivs = -100000, p.sphereLongDivs = 100000;
       },
       "-2147483647", "1260"},
      {"teapot at the int's ends",
       [](ShapeParams& p) { p.kind = kShapeTeapot, p.teapotDetail = INT32_MIN, p.teapotDetailRender = INT32_MAX; },
       "2147483647", "2147483647"},
      {"geodesic of huge frequency", [](ShapeParams& p) { p.kind = kShapeGeodesic, p.geodesicFrequency = INT32_MAX; },
       "2147483647", "2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeInstance(c.change);
    std::string display, render;
    EXPECT_EQ(RunDialog({[&](TW_Dialog d) {
                           // The titles have to be read here, while the controls still exist.
                           display = Title(d, 32);
                           render = Title(d, 33);
                           TW_StopDialog(d, 0);
                         }}),
              kPlugInCanceledErr);
    EXPECT_EQ(display, c.display);
    EXPECT_EQ(render, c.render);
  }
}

// For each case the first step types the bad value and presses OK, and the second can run only if
// the dialog is still there to receive it.
TEST_F(ShapeDialog, ABrokenRuleShowsItsMessageAndKeepsTheDialogOpen) {
  struct Case {
    const char* what;
    std::function<void(ShapeParams&)> change;
    Step edit;
    const char* message;
  };
  // The message depends on the field as well as the number: 1e308 breaks the rock's own rule as a
  // rock radius, but the general range rule as a sphere radius.
  const Case cases[] = {
      {"letters in the rock radius", [](ShapeParams& p) { p.kind = kShapeRock; },
       [](TW_Dialog d) { SetText(d, 137, "abc"); }, "Rock radius must be greater than 0.0."},
      {"a buckyball of 4", [](ShapeParams& p) { p.kind = kShapeGeodesic; p.buckyball = 1; p.emitFaces = 0; },
       [](TW_Dialog d) { SetText(d, 144, "4"); }, "Buckyballs subdivisions must be a multiple of 3."},
      {"a power below 0", [](ShapeParams& p) { p.kind = kShapeSuperEllipse; },
       [](TW_Dialog d) { SetText(d, 167, "-1"); }, "Super Ellipse powers must be greater than 0.0."},
      // Beyond what a generation takes: the shape would come out empty.
      {"a rock radius of 1e308", [](ShapeParams& p) { p.kind = kShapeRock; },
       [](TW_Dialog d) { SetText(d, 137, "1e308"); }, "Rock radius must be greater than 0.0."},
      {"a sphere radius of 1e308", [](ShapeParams& p) { p.kind = kShapeSphere; },
       [](TW_Dialog d) { SetText(d, 79, "1e308"); }, "Numbers must be between -1e100 and 1e100."},
      {"letters in the eccentricity", [](ShapeParams& p) { p.kind = kShapeGeodesic; },
       [](TW_Dialog d) { SetText(d, 145, "e"); }, "Eccentricity must be greater than 0.0."},
      {"65 subdivisions", [](ShapeParams& p) { p.kind = kShapeGeodesic; },
       [](TW_Dialog d) { SetText(d, 144, "65"); }, "The shape cannot be generated from these numbers."},
      {"2^32 + 10 subdivisions, not 10", [](ShapeParams& p) { p.kind = kShapeGeodesic; },
       [](TW_Dialog d) { SetText(d, 144, "4294967306"); }, "The shape cannot be generated from these numbers."},
      {"render divisions past the bound", [](ShapeParams& p) { p.kind = kShapeSphere; },
       [](TW_Dialog d) { SetText(d, 81, "100001"); }, "The shape cannot be generated from these numbers."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeInstance(c.change);
    const ShapeParams before = Params();
    script.messages.clear();
    // Stays false if OK closes the dialog after all, since the second step is then never called.
    bool stillOpen = false;
    EXPECT_EQ(RunDialog({[&](TW_Dialog d) { c.edit(d), TW_StopDialog(d, 1); },
                         [&](TW_Dialog d) { stillOpen = d != nullptr, TW_StopDialog(d, 0); }}),
              kPlugInCanceledErr);
    EXPECT_TRUE(stillOpen);
    // Exactly one box: a refusal names one broken rule and stops there.
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0], c.message);
    // Compares the whole record, so a refused OK may not leave even an unrelated field changed.
    EXPECT_EQ(std::memcmp(&Params(), &before, sizeof before), 0);
  }
}

// Whatever the dialog takes, 'GENM' takes too, in the animation program and
// in the renderer: a size or count typed at either side of 'GENM''s limits,
// in any spelling, is either refused with a message (the record kept) or
// generated. (The test host has no memory to give, so a generation that
// passes the checks answers its memory error, never 3.)
TEST_F(ShapeDialog, WhatTheDialogTakesIsGenerated) {
  char above[40], below[40];
  // The next double beyond the limit, printed with 17 significant digits, which is enough for
  // reading it back to give that same double and not 1e100.
  std::snprintf(above, sizeof above, "%.17g", std::nextafter(1e100, 2e100));
  std::snprintf(below, sizeof below, "%.17g", std::nextafter(-1e100, -2e100));
  // Besides the limits and their neighbours there are a number with a letter after it, 1e400
  // beyond a double's range, 1e-400 below it, a negative zero and the smallest positive double.
  const std::vector<const char*> reals = {"1e100", above, "-1e100", below, "1e100x", "1E+100", "1e400", "1e-400",
                                          "", "-0", "abc", "nan", "-inf", "4.9e-324"};
  // Mostly pairs either side of a bound, such as 64 and 65 or 100000 and 100001, together with
  // zero, a negative number, the largest int and an empty field.
  const std::vector<const char*> counts = {"0", "-1", "8", "9", "64", "65", "256", "257", "100000", "100001",
                                           "16384", "2147483647", ""};
  struct Field {
    std::uint8_t kind;
    std::int32_t item;
    bool real;
  };
  std::vector<Field> fields;
  const std::pair<std::uint8_t, std::vector<std::int32_t>> realItems[] = {
      {kShapePlane, {39, 40, 12, 22}}, {kShapeCube, {45, 46, 47}}, {kShapeCylinder, {51, 52}}, {kShapeCone, {65, 66}},
      {kShapeSphere, {79, 92}}, {kShapeTorus, {94, 95}}, {kShapeTube, {106, 107, 116}}, {kShapeCapsule, {119, 120}},
      {kShapeTeapot, {133}}, {kShapeRock, {137, 139}}, {kShapeGeodesic, {143, 145}}, {kShapePolyhedron, {153}},
      {kShapeSuperEllipse, {155, 167, 168}}, {kShapeNuPlane, {171, 172}}, {kShapeNuCube, {181, 182, 183}},
  };
  const std::pair<std::uint8_t, std::vector<std::int32_t>> countItems[] = {
      {kShapePlane, {41, 42, 13, 14, 15, 16, 23, 24, 25, 26}}, {kShapeSphere, {80, 81, 82, 83}},
      {kShapeTeapot, {134, 135}}, {kShapeRock, {138}}, {kShapeGeodesic, {144}},
      {kShapeSuperEllipse, {156, 157}}, {kShapeNuCube, {184, 185}},
  };
  for (const auto& [kind, items] : realItems)
    for (std::int32_t item : items) fields.push_back({kind, item, true});
  for (const auto& [kind, items] : countItems)
    for (std::int32_t item : items) fields.push_back({kind, item, false});
  // Every pairing gets an instance and a dialog of its own: 34 real fields with 14 texts and 22
  // count fields with 13, or 476 + 286 = 762 dialogs.
  for (const Field& f : fields)
    for (const char* text : f.real ? reals : counts) {
      SCOPED_TRACE(testing::Message() << "kind " << int(f.kind) << " item " << f.item << " \"" << text << "\"");
      // Sticks and balls are switched on so that their fields, such as the stick radius in item
      // 12, matter to the shape being tried.
      MakeInstance([&](ShapeParams& p) { p.kind = f.kind, p.stickMode = p.ballMode = 1; });
      const ShapeParams before = Params();
      script.messages.clear();
      // Set only by the second step, which runs when OK has left the dialog open; an accepted
      // value closes it first.
      bool refused = false;
      const std::int32_t answer = RunDialog({[&](TW_Dialog d) { SetText(d, f.item, text), TW_StopDialog(d, 1); },
                                             [&](TW_Dialog d) { refused = true, TW_StopDialog(d, 0); }});
      EXPECT_EQ(answer, refused ? kPlugInCanceledErr : 0);
      // The limit itself, however spelt, is a size like any other.
      const bool limit = f.real && text[0] == '1' && std::strtod(text, nullptr) == 1e100;
      // Among the texts, "1e100", "1e100x" and "1E+100" count as the limit; the value just above
      // also starts with 1 but reads back as a different double. Item 120, the capsule's radius,
      // is let off.
      EXPECT_FALSE(refused && limit && f.item != 120) << (script.messages.empty() ? "" : script.messages[0]);
      if (refused) {
        EXPECT_FALSE(script.messages.empty());
        EXPECT_EQ(std::memcmp(&Params(), &before, sizeof before), 0);
        // The record is the old one, so there is no accepted value to generate from.
        continue;
      }
      // Copied before MakeInstance runs INIT again for each kind of host.
      const ShapeParams taken = Params();
      for (std::uint32_t host : {kHostKindAnimator, kHostKindRenderer}) {
        gHost.kind = host;
        MakeInstance([&](ShapeParams& p) { p = taken; });
        PlugInGenerateModelRecord genm{};
        genm.header = header;
        EXPECT_NE(ShapeMain(kPlugIn_GENM, sizeof genm, &genm), kPlugInBadRecordErr) << "host " << host;
      }
      // The loop ends on the renderer, and the next dialog has to run in the animation program
      // again.
      gHost.kind = kHostKindAnimator;
    }
}

// Sticks and balls a kind cannot make are noticed, not refused.
TEST_F(ShapeDialog, ATeapotWithSticksAndBallsIsNoticedAndTaken) {
  MakeInstance([](ShapeParams& p) { p.kind = kShapeTeapot, p.stickMode = 1, p.ballMode = 2; });
  // One step is enough although two boxes appear, because the script closes message boxes without
  // using up a step.
  EXPECT_EQ(RunDialog({Ok()}), 0);
  EXPECT_EQ(script.messages, (std::vector<std::string>{"Teapots do not generate Sticks.", "Teapots do not generate Balls."}));
  EXPECT_EQ(Params().stickMode, 1);
  EXPECT_EQ(Params().ballMode, 2);
}

// The boundary case: 150 is exactly half of 300, so a rule that demanded a radius strictly below
// half the height would fail here.
TEST_F(ShapeDialog, ACapsuleOfRadiusHalfItsHeightIsTaken) {
  MakeInstance([](ShapeParams& p) { p.kind = kShapeCapsule; });
  // Both fields are typed before OK, so the rules see the new height and radius together.
  EXPECT_EQ(RunDialog({[](TW_Dialog d) { SetText(d, 119, "300"), SetText(d, 120, "150"), TW_StopDialog(d, 1); }}), 0);
  EXPECT_TRUE(script.messages.empty());
  EXPECT_EQ(Params().capsuleHeight, 300.0);
  EXPECT_EQ(Params().capsuleRadius, 150.0);
}

// Item 3 holds the kind and item 152 the solid's number, and both are read straight after the key.
TEST_F(ShapeDialog, TheBracketKeysStepThroughKindsAndSolids) {
  struct Case {
    std::uint8_t kind, number;
    char key;
    std::int32_t kindAfter, numberAfter;
  };
  // Within kind 11 the keys move through the solids first: 74 goes to 75 and 5 to 4. Only at solid
  // 0 does '[' leave for kind 10. The order of kinds is not numeric everywhere, as ']' takes 14 to
  // 11.
  for (const Case& c : {Case{14, 0, ']', 11, 0}, Case{11, 0, '[', 10, 0}, Case{11, 74, ']', 11, 75}, Case{3, 0, ']', 4, 0},
                        Case{1, 0, '[', 0, 0}, Case{11, 5, '[', 11, 4}}) {
    SCOPED_TRACE(std::to_string(c.kind) + c.key);
    MakeInstance([&](ShapeParams& p) { p.kind = c.kind, p.polyhedronIndex = c.number; });
    // Neither -1 is an expected result, so a dialog that never opened cannot pass.
    std::int32_t kind = -1, number = -1;
    RunDialog({[&](TW_Dialog d) {
      Key(d, c.key);
      kind = Value(d, 3);
      number = Value(d, 152);
      TW_StopDialog(d, 0);
    }});
    EXPECT_EQ(kind, c.kindAfter);
    EXPECT_EQ(number, c.numberAfter);
  }
}

TEST_F(ShapeDialog, OKAsksForANewModelOnlyWhenItCan) {
  MakeInstance();
  EXPECT_EQ(RunDialog({Ok()}), 0);
  EXPECT_EQ(gHost.resets, 0);  // an unchanged plane already generated
  MakeInstance([](ShapeParams& p) { p.kind = kShapeSphere; });
  EXPECT_EQ(RunDialog({Ok()}), 0);
  // The count goes on from the first dialog, which added none, so 1 means that this OK asked once.
  EXPECT_EQ(gHost.resets, 1);
  // Nothing has been generated yet, so OK has to ask for a model although no setting changed.
  MakeInstance({}, false);
  gHost.resets = 0;
  EXPECT_EQ(RunDialog({Ok()}), 0);
  EXPECT_EQ(gHost.resets, 1);
  MakeInstance();
  gHost.resets = 0;
  EXPECT_EQ(RunDialog({[](TW_Dialog d) { SetText(d, 39, "150"), TW_StopDialog(d, 1); }}), 0);
  EXPECT_EQ(gHost.resets, 1);
  EXPECT_EQ(Params().planeWidth, 150.0);
}

// A record damaged past every table: the dialog opens on it, steps its
// keys and estimates, and a cancel leaves it byte for byte.
TEST_F(ShapeDialog, ADamagedRecordOpensAndCancelsUnchanged) {
  for (std::uint8_t kind : {std::uint8_t(kShapePolyhedron), std::uint8_t(200)}) {
    SCOPED_TRACE(int(kind));
    MakeInstance([&](ShapeParams& p) {
      p.kind = kind, p.polyhedronIndex = 250, p.sphereOrientation = 9, p.coneOrientation = 200;
      // A NaN is unequal even to itself, so comparing this field by value would fail on an
      // untouched record; the test compares raw bytes instead.
      p.geodesicClass = 0, p.geodesicPolyhedron = 77, p.sphereRadius = std::nan("");
      p.planeDivs = INT32_MIN, p.teapotDetail = INT32_MIN;
    });
    const std::vector<unsigned char> before = gHost.data;
    EXPECT_EQ(RunDialog({[](TW_Dialog d) {
                // Steps away from the damaged kind and back past it, so both directions start from
                // values outside the tables.
                Key(d, ']'), Key(d, '['), Key(d, '[');
                Hit(d, 41);
                TW_StopDialog(d, 0);
              }}),
              kPlugInCanceledErr);
    EXPECT_EQ(gHost.data, before);
  }
}

// Typed text that is no number, or none an int or a double holds: the
// record takes what the fields read as, and the rules still hold.
TEST_F(ShapeDialog, TypedNonsenseIsReadAsNumbersTheRulesJudge) {
  MakeInstance([](ShapeParams& p) { p.kind = kShapeSphere; });
  // Three fields are typed badly at once, but each OK reports one rule. The stick radius comes
  // first; with that corrected, the next OK stops at the count, and only the third is taken.
  EXPECT_EQ(RunDialog({[](TW_Dialog d) {
                         SetText(d, 80, "99999999999999999999");
                         SetText(d, 79, "nan");
                         SetText(d, 12, "abc");
                         // Calls the field's hit function while it still holds the overlong
                         // number, before any rule has judged it.
                         Hit(d, 80);
                         TW_StopDialog(d, 1);
                       },
                       // Twenty nines are read as the largest count.
                       [](TW_Dialog d) {
                         SetText(d, 12, "1");
                         TW_StopDialog(d, 1);
                       },
                       [](TW_Dialog d) {
                         SetText(d, 80, "12");
                         TW_StopDialog(d, 1);
                       }}),
            0);
  EXPECT_EQ(script.messages, (std::vector<std::string>{"Stick radius must be greater than 0.0.",
                                                       "The shape cannot be generated from these numbers."}));
  EXPECT_EQ(Params().sphereLatDivs, 12);
  EXPECT_EQ(Params().stickRadius, 1.0);
  // The typed "nan" was never corrected, so this shows that the field does not pass a NaN on to
  // the record.
  EXPECT_TRUE(std::isfinite(Params().sphereRadius)) << Params().sphereRadius;
}

TEST_F(ShapeDialog, CancelAfterApplyNowPutsTheRecordBack) {
  MakeInstance([](ShapeParams& p) { p.kind = kShapeTorus; });
  const ShapeParams before = Params();
  double applied = 0;
  EXPECT_EQ(RunDialog({[&](TW_Dialog d) {
                         SetText(d, 94, "321");
                         // Item 200 applies the settings while the dialog stays open, so the
                         // record has to be read inside the step, before the cancel restores it.
                         Hit(d, 200);
                         applied = Params().torusRingRadius;
                         TW_StopDialog(d, 0);
                       }}),
            kPlugInCanceledErr);
  EXPECT_EQ(applied, 321.0);
  EXPECT_EQ(gHost.resets, 2);  // the apply and the cancel
  EXPECT_EQ(std::memcmp(&Params(), &before, sizeof before), 0);
}

// One orientation is spread over two popups, items 84 and 85, and the one that does not hold it
// shows -1. Orientation 4 appears as value 1 of the second, while a pick of 2 in the first is
// stored as 2.
TEST_F(ShapeDialog, AnAxisOfTheSecondPopupShowsThereAndAPickClearsTheOther) {
  MakeInstance([](ShapeParams& p) { p.kind = kShapeSphere, p.sphereOrientation = 4; });
  std::int32_t first = 0, second = 0, firstAfter = 0;
  EXPECT_EQ(RunDialog({[&](TW_Dialog d) {
                         first = Value(d, 84);
                         second = Value(d, 85);
                         SetValue(d, 84, 2);
                         Hit(d, 84);
                         // Reads item 85, the second popup, which the pick in the first should
                         // have cleared.
                         firstAfter = Value(d, 85);
                         TW_StopDialog(d, 1);
                       }}),
            0);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, 1);  // "-Y"
  EXPECT_EQ(firstAfter, -1);
  EXPECT_EQ(Params().sphereOrientation, 2);
}

// The preferences: the box writes them even with nothing changed, and a
// failed write keeps the old file and says so.
TEST_F(ShapeDialog, TheSaveBoxWritesThePreferencesAndAFailedWriteIsShown) {
  MakeInstance([](ShapeParams& p) { p.kind = kShapeCone; });
  // Item 195 is the save box, which starts clear in every new dialog.
  EXPECT_EQ(RunDialog({[](TW_Dialog d) { SetValue(d, 195, 1), TW_StopDialog(d, 1); }}), 0);
  ShapeParams saved{};
  ASSERT_TRUE(ReadShapePrefs(&saved));
  EXPECT_EQ(saved.kind, kShapeCone);
  EXPECT_TRUE(script.messages.empty());

  // A disk that takes no more than 100 bytes a file: the old file stays byte
  // for byte.
  const char* prefs = std::getenv("XDG_CONFIG_HOME");
  ASSERT_NE(prefs, nullptr);
  fs::path file;
  // The file is searched for by the start of its name, so the test does not depend on the folder
  // it lies in.
  for (const auto& entry : fs::recursive_directory_iterator(prefs))
    if (entry.path().filename().string().rfind("Gandry6Prefs", 0) == 0) file = entry.path();
  ASSERT_FALSE(file.empty());
  std::ifstream in(file, std::ios::binary);
  const std::string old{std::istreambuf_iterator<char>(in), {}};
  // Makes sure that a complete file is there before the failing write, or the comparison at the
  // end would prove little.
  ASSERT_EQ(old.size(), kShapePrefsSize);
  MakeInstance([](ShapeParams& p) { p.kind = kShapeTube; });
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // The default action of SIGXFSZ ends the process. Ignored, a write past the limit fails with an
  // error that the plug-in can report.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  // Only the soft limit is lowered. The hard one stays, so the process may raise the limit again
  // without special rights.
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::int32_t answer = RunDialog({[](TW_Dialog d) { SetValue(d, 195, 1), TW_StopDialog(d, 1); }});
  // The limit and the signal are put back before anything is checked, because a failed assertion
  // leaves the test at once and would pass the limit on to later ones.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  // A failed save does not undo the OK: the dialog is still accepted and the record keeps its new
  // settings.
  EXPECT_EQ(answer, 0);
  ASSERT_EQ(script.messages.size(), 1u);
  EXPECT_EQ(script.messages[0], "The preferences could not be saved.");
  std::ifstream again(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), old);
  EXPECT_EQ(Params().kind, kShapeTube);
}

// A solid's estimate is the word of its 'plyc' resource; one shorter than
// a word gives 0 and is not read past its end.
TEST_F(ShapeDialog, APolyhedronsEstimateReadsOnlyTheBytesItsCountHas) {
  const int real = OpenResourceFileByName((home / "Gandry.rsc").string());
  ASSERT_NE(real, 0);
  UseResourceFile(real);
  std::vector<Atlas::ResourceBlock> blocks;
  const Handle layout = GetResourceInCurrentFile(Atlas::MakeFourCC("WINT"), 15000);
  ASSERT_NE(layout, nullptr);
  // The layout's bytes are copied here, ahead of closing the file that the handle came from. The
  // dialog needs this layout to open from the rebuilt file.
  blocks.push_back({Atlas::MakeFourCC("WINT"), 15000, 0, {layout->data, layout->data + layout->size}});
  CloseResourceFile(real);
  // Two bytes are too few for a word, so the expected estimate is 0 and not 9. The next block is a
  // full word, stored with the high byte first, and gives 7.
  blocks.push_back({Atlas::MakeFourCC("plyc"), 1001, 0, {0, 9}});
  blocks.push_back({Atlas::MakeFourCC("plyc"), 1002, 0, {0, 0, 0, 7}});
  const std::vector<std::uint8_t> file = Atlas::BuildResourceFile("Gandry.rsc", std::move(blocks));
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before a
  // dialog opens the file.
  std::ofstream(home / "Gandry.rsc", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  // Solid n uses resource 1001 + n, so number 2 asks for 1003, which was not written, and shows 0
  // as the short one does.
  for (const auto& [number, shown] : {std::pair{0, "0"}, std::pair{1, "7"}, std::pair{2, "0"}}) {
    SCOPED_TRACE(number);
    // The number goes in through an init-capture because C++17 does not let a lambda capture a
    // structured binding directly.
    MakeInstance([n = number](ShapeParams& p) { p.kind = kShapePolyhedron, p.polyhedronIndex = std::uint8_t(n); });
    std::string display;
    RunDialog({[&](TW_Dialog d) { display = Title(d, 32), TW_StopDialog(d, 0); }});
    EXPECT_EQ(display, shown);
  }
}

// Every kind and every solid has its preview.
TEST_F(ShapeDialog, ThePreviewsAreThereForEveryKindAndSolid) {
  TW_DirectoryRef folder = TW_GetHomeDirectory();
  TW_FileRef ref = TW_MakeFileRef(folder, "Gandry", Atlas::MakeFourCC("rsrc"), "rsc");
  TW_ResourceFileRef file = TW_OpenResourceFile(ref);
  TW_DestroyFileRef(ref);
  TW_DestroyDirectoryRef(folder);
  ASSERT_NE(file, nullptr);
  std::vector<std::int32_t> missing;
  // Visits 128 to 142, one for each of the 15 kinds, then jumps to 1001 and goes on to 1076, one
  // for each of the 76 solids. The jump follows the check of 142, so that one is not skipped.
  for (std::int32_t id = 128; id <= 1076; id = id == 142 ? 1001 : id + 1) {
    TW_DiskImageRef image = TW_MakeDiskImage(file, Atlas::MakeFourCC("PICT"), id);
    if (!image || !TW_GetDiskImageBuffer(image)) missing.push_back(id);
    if (image) TW_DestroyDiskImage(image);
  }
  TW_CloseResourceFile(file);
  // The message is built only on failure, when the list has a first element to show.
  EXPECT_TRUE(missing.empty()) << missing.front();
}

// The dialog as it stands, kept beside the test program: the preview of the
// solid drawn in its item.
TEST_F(ShapeDialog, ThePictureOfTheDialogShowsThePreview) {
  MakeInstance([](ShapeParams& p) { p.kind = kShapePolyhedron, p.polyhedronIndex = 24; });
  const fs::path png = fs::path(SHAPES_TEST_OUTPUT_DIR) / "shape_dialog_15000.png";
  // An old picture is removed first, or a failed write could pass on the file of an earlier run.
  fs::remove(png);
  TW_Rect preview{};
  RunDialog({[&](TW_Dialog d) {
    FWWindow* window = HostApi::DialogWindowOf(d);
    {
      // The inner scope ends the drawing context before the window's surface is written to the
      // file.
      FWDrawContext context(window);
      window->ViewMngr().Draw(&context);
    }
    std::string error;
    EXPECT_TRUE(ws->WriteSurfacePng(window->GetNativeWindow(), png.string(), error)) << error;
    // The bounds are kept for after the dialog, when its controls no longer exist but the picture
    // is examined.
    TW_GetControlBounds(TW_FindControlByID(d, 193), &preview);
    EXPECT_EQ(Value(d, 195), 0) << "the save box starts clear";
    TW_StopDialog(d, 0);
  }});
  FWDecodedImage image;
  std::string error;
  ASSERT_TRUE(FWReadPng(png, image, error)) << error;
  int dark = 0;
  // Counts the pixels of the preview's rectangle whose low byte is under 128, cut off at the
  // picture's edges so that no read falls outside it.
  for (int y = preview.top; y < preview.bottom && y < image.Height(); ++y)
    for (int x = preview.left; x < preview.right && x < image.Width(); ++x) dark += (image.At(x, y) & 0xFF) < 128;
  EXPECT_GT(dark, 100) << "the solid's lines";
}

// The row of tabs is laid out from the labels' widths; when they need more
// than the control's width it grows past the panel it draws.
TEST_F(ShapeDialog, EveryTabLiesOverThePanel) {
  MakeInstance();
  RunDialog({[](TW_Dialog d) {
    // Item 37 is the tab control itself, needed as its own class to get at the rectangles of the
    // tabs and the panel.
    const auto* tabs = HostApi::ControlAs<TabControl>(TW_FindControlByID(d, 37));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetTabCount(), 15);
    const FWRect panel = tabs->GetContentRect();
    // The control's right edge must still meet the panel's, which shows that the row of tabs has
    // not widened it.
    EXPECT_EQ(tabs->GetFrame().right, panel.right);
    for (std::int32_t t = 0; t < tabs->GetTabCount(); ++t)
      EXPECT_LE(tabs->GetTab(t).rect.right, panel.right) << tabs->GetLabel(t).CString();
    TW_StopDialog(d, 0);
  }});
}

// INTF then answers 0, the same as for an accepted dialog. The Cancel step is a guard: a dialog
// that did open would end in kPlugInCanceledErr and fail the check.
TEST_F(ShapeDialog, WithoutItsResourceFileThereIsNoDialog) {
  fs::remove(home / "Gandry.rsc");
  MakeInstance();
  EXPECT_EQ(RunDialog({Cancel()}), 0);
  EXPECT_EQ(gHost.resets, 0);
}

}  // namespace

// Xlib's macros last: they would rename the names above.
#include "framework/tests/x11/x11_test_display.h"

namespace {

// The dialog on the X11 test display (SUITE_TEST_DISPLAY), as the server
// shows it: its picture is kept beside the test program, and it must show a
// painted face, the solid in the preview and every tab over the panels.
TEST_F(ShapeDialog, OnX11TheDialogIsDrawnAndItsPictureKept) {
  const char* display = std::getenv("SUITE_TEST_DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "SUITE_TEST_DISPLAY is not set";
  MakeInstance([](ShapeParams& p) { p.kind = kShapePolyhedron, p.polyhedronIndex = 24; });
  x11_test::OnTestDisplay x11(display);
  const fs::path png = fs::path(SHAPES_TEST_OUTPUT_DIR) / "shape_dialog_15000_x11.png";
  fs::remove(png);
  int width = 0, height = 0, differing = 0, dark = 0;
  std::vector<std::uint32_t> pixels;
  RunDialog({[&](TW_Dialog d) {
    FWWindow* window = HostApi::DialogWindowOf(d);
    // The server gives only pixels on its screen: the whole window there.
    window->MoveTo(20, 20);
    {
      FWDrawContext context(window);
      window->ViewMngr().Draw(&context);
    }
    const FWRect client = window->GetClientRect();
    width = client.Width(), height = client.Height();
    // Under any other window system the cast gives null and pixels stays empty, which the size
    // check after the dialog reports.
    if (auto* system = dynamic_cast<FWX11WindowSystem*>(&FWGetWindowSystem()))
      pixels = x11_test::ShownPixels(*system, window->GetNativeWindow(), FWPixelRect{0, 0, width, height});
    // The count must match before the loops index by row and column, since the capture may have
    // given nothing.
    if (pixels.size() == std::size_t(width) * std::size_t(height)) {
      for (std::uint32_t pixel : pixels) differing += pixel != pixels.front();
      TW_Rect preview{};
      TW_GetControlBounds(TW_FindControlByID(d, 193), &preview);
      // A control's bounds are relative to the window's origin and the captured picture to its
      // client area, so the origin is added to find the preview.
      const int h = window->GetOriginH(), v = window->GetOriginV();
      for (int y = preview.top + v; y < preview.bottom + v && y < height; ++y)
        for (int x = preview.left + h; x < preview.right + h && x < width; ++x)
          dark += (pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFF) < 128;
    }
    TW_StopDialog(d, 0);
  }});
  ASSERT_EQ(pixels.size(), std::size_t(width) * std::size_t(height)) << "the display gave no picture";
  // A face that was never painted has one colour throughout. More than a twentieth of the pixels
  // must differ from the first, which is over 12000 in a picture of 600 by 400.
  EXPECT_GT(differing, width * height / 20) << "the dialog's face was never painted";
  EXPECT_GT(dark, 100) << "the solid's lines in the preview";
  // Blue, green, red, alpha in memory, as the encoder takes them.
  std::vector<std::uint8_t> bgra;
  // Takes each pixel apart from its lowest byte up and sets alpha to full: 0x00112233 becomes 33,
  // 22, 11, FF.
  for (std::uint32_t pixel : pixels)
    bgra.insert(bgra.end(), {std::uint8_t(pixel), std::uint8_t(pixel >> 8), std::uint8_t(pixel >> 16), 0xFF});
  std::string error;
  ASSERT_TRUE(FWWritePngBGRA(png, bgra.data(), width, height, std::ptrdiff_t(width) * 4, error)) << error;
  // Reading the file back shows that the kept picture can be decoded and has the window's size.
  FWDecodedImage kept;
  ASSERT_TRUE(FWReadPng(png, kept, error)) << error;
  EXPECT_EQ(kept.Width(), width);
  EXPECT_EQ(kept.Height(), height);
}

}  // namespace

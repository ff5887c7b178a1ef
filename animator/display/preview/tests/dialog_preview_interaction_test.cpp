// The preview's options menu and commands, its gestures driven by a
// scripted pointer, the drag protocol of mode 2 and the window mappings.
#include "animator/display/preview/dialog_preview_interaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "animator/display/preview/preview_subjects.h"
#include "animator/display/preview/tests/preview_test_support.h"
#include "animator/scene/drag_frame.h"
#include "framework/application.h"
#include "framework/window_system.h"
#include "framework/controls/icon_buttons.h"
#include "framework/menu_resources.h"
#include "framework/view_manager.h"
#include "framework/window.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"

namespace preview_test {
namespace {

constexpr std::uint32_t kModel = kPreviewModelMask;

// The menu as the popup would show it, prepared, then answered with the
// command the test chose.
struct MenuScript {
  std::int32_t answer = 0;
  std::int32_t shownMenu = 0;
  std::function<void(FWOpMenu*)> look;
  // The shower is a plain function pointer and can carry no object, so Show finds the running
  // test's script here. The fixture sets it before installing Show and clears it after putting the
  // previous shower back.
  static inline MenuScript* current = nullptr;

  static std::int32_t Show(std::int32_t menuId, FWPoint, FWMenuPopupPrep* prep) {
    MenuScript& s = *current;
    s.shownMenu = menuId;
    FWMenuResourceTable table;
    std::int32_t count = 0;
    const OpItemRecord* records = FWReadMenuResource(menuId, table, count, nullptr, nullptr, true);
    EXPECT_NE(records, nullptr) << "menu " << menuId << " is in the resource file";
    // EXPECT does not leave the function, so this return keeps a missing resource from reaching
    // the menu's constructor.
    if (!records) return 0;
    FWPopupMenu popup(new FWOpMenu(menuId, records, count), true);
    // Preparation runs before look, so a test inspects the marks and added items as the user would
    // see them.
    if (prep) prep->Prepare(&popup);
    if (s.look) s.look(popup.GetMenu());
    return s.answer;
  }
};

class PreviewInteractionTest : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    MenuScript::current = &menu;
    previous_ = SetPreviewMenuShower(&MenuScript::Show);
    preview = Preview();
    preview->SetSubject(Group(4), kModel);
  }
  void TearDown() override {
    // Any pointer states a test left unread are dropped before the preview and the shower go.
    ws->EndPointerScript();
    preview.reset();
    SetPreviewMenuShower(previous_);
    MenuScript::current = nullptr;
    PreviewTest::TearDown();
  }
  // The button down at `from`, then `to` held for a while, then released.
  void Drag(FWPoint from, FWPoint to) {
    std::vector<FWPointerState> script{PointerAt(from.h, from.v, true)};
    for (int n = 0; n < 12; ++n) script.push_back(PointerAt(to.h, to.v, true));
    script.push_back(PointerAt(to.h, to.v, false));
    ws->ScriptPointer(script);
  }
  // FWPoint takes the vertical coordinate first; this helper lets the tests write h, v.
  static FWPoint At(int h, int v) { return FWPoint(std::int16_t(v), std::int16_t(h)); }
  // The view's scale.
  double Scale() { return preview->GetViewRecord()->GetScale(); }

  MenuScript menu;
  std::unique_ptr<DialogDrawEngine3D> preview;

 private:
  PreviewMenuShower previous_ = nullptr;
};

TEST_F(PreviewInteractionTest, AZoomDragOf40PixelsDoublesOrHalvesAndVerticalMotionDoesNothing) {
  // The factors fit 1 + dh / 40 to the right: 40 gives 2 and 80 gives 3, not 4. To the left 40
  // pixels give the reciprocal, 1 / 2.
  preview->viewKind = 1;
  struct Case {
    int dh, dv;
    double factor;
  } cases[] = {{40, 0, 2}, {-40, 0, 0.5}, {80, 0, 3}, {0, 50, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dh << ", " << c.dv);
    // The scale is read after this refresh, so each case is measured against its own start and not
    // against the previous case's zoom.
    preview->RefreshSubject(kModel);
    const double k0 = Scale();
    Drag(At(100, 80), At(100 + c.dh, 80 + c.dv));
    EXPECT_TRUE(ZoomDrag(preview.get(), At(100, 80), nullptr, kModel));
    EXPECT_NEAR(Scale(), k0 * c.factor, k0 * 1e-5);
    // A finished gesture must have closed its drag, or the preview would go on drawing as if the
    // mouse were still down.
    EXPECT_FALSE(preview->dragging);
  }
}

TEST_F(PreviewInteractionTest, HoldingXPansHorizontallyOnly) {
  preview->viewKind = 5;
  float x0, y0;
  preview->GetViewRecord()->GetOrigin(&x0, &y0);
  // X has to be down before the pan runs, because the whole gesture takes place inside the PanDrag
  // call.
  ws->InjectKeyDown('X');
  Drag(At(100, 80), At(130, 110));
  EXPECT_TRUE(PanDrag(preview.get(), At(100, 80), nullptr, kModel));
  ws->InjectKeyUp('X');
  float x1, y1;
  preview->GetViewRecord()->GetOrigin(&x1, &y1);
  EXPECT_NE(x1, x0);
  // Compared exactly: the held axis must not be written at all, not merely move by little.
  EXPECT_EQ(y1, y0);

  Drag(At(100, 80), At(130, 110));
  EXPECT_TRUE(PanDrag(preview.get(), At(100, 80), nullptr, kModel));
  float x2, y2;
  preview->GetViewRecord()->GetOrigin(&x2, &y2);
  EXPECT_NE(y2, y1) << "without X both ways";

  // The first state read already has the button up, so the pan ends with no movement to report.
  ws->ScriptPointer({PointerAt(100, 80, false)});
  EXPECT_FALSE(PanDrag(preview.get(), At(100, 80), nullptr, kModel)) << "released without moving";
}

TEST_F(PreviewInteractionTest, OrbitTurnsOnlyTheOrbitViewAndResetClearsItsAngles) {
  // The view kind is not set here, so the test also relies on a new preview starting in the orbit
  // view, kind 7.
  Drag(At(100, 80), At(130, 80));
  EXPECT_TRUE(OrbitDrag(preview.get(), At(100, 80), false, nullptr, kModel));
  // Horizontal motion turns about y, which is index 1.
  EXPECT_GT(std::fabs(preview->angles[1]), 1);
  // A reset answers false although it did its work. It also leaves the angles at zero, so the last
  // loop would show any turn made by the drag in view kind 1.
  EXPECT_FALSE(OrbitDrag(preview.get(), At(100, 80), true, nullptr, kModel));
  for (double a : preview->angles) EXPECT_EQ(a, 0);
  preview->viewKind = 1;
  Drag(At(100, 80), At(130, 80));
  EXPECT_FALSE(OrbitDrag(preview.get(), At(100, 80), false, nullptr, kModel));
  for (double a : preview->angles) EXPECT_EQ(a, 0);
}

TEST_F(PreviewInteractionTest, Mode2LowersTheStyleWhileFramesOverrunDownToPointsAndEndDragRestoresIt) {
  Element* big = Group(3000);
  preview->SetSubject(big, kModel);
  preview->interactionMode = 2;
  preview->drawStyle = 6;
  // The test engine reports this time for every draw, which makes each pass overrun.
  PreviewEngine::msPerDraw = 100;
  BeginDrag(preview.get());
  EXPECT_EQ(preview->savedDrawStyle, 6);
  std::vector<int> styles;
  for (int pass = 0; pass < 8; ++pass) {
    // Each pass starts the drawing afresh, so each overrun is judged as a new frame.
    preview->RestartDrawing();
    preview->Draw(kModel);
    styles.push_back(preview->drawStyle);
  }
  // Starting from 6, each overrun costs one style; from the fifth pass on the style stays at 1,
  // the lowest allowed.
  EXPECT_EQ(styles, (std::vector<int>{5, 4, 3, 2, 1, 1, 1, 1}));
  EndDrag(preview.get());
  EXPECT_EQ(preview->drawStyle, 6);
  // Zero marks that no style is being kept for a later EndDrag.
  EXPECT_EQ(preview->savedDrawStyle, 0);
  // Outside a drag an overrun changes nothing.
  preview->RestartDrawing();
  // The draw time is still 100, so the unchanged style comes from having no open drag and not from
  // a faster frame.
  preview->Draw(kModel);
  EXPECT_EQ(preview->drawStyle, 6);
}

TEST_F(PreviewInteractionTest, TheMenuHandsTheDialogItsOwnCommandsAndCarriesOutThePreviews) {
  struct Client : FWMenuPopupPrep {
    void Prepare(FWPopupMenu* popup) override {
      ++prepared;
      // The command is (9000 << 16) | 1 = 589824001. Its menu number lies outside 244 to 248, so
      // the preview must hand it back to the dialog.
      item = AppendPreviewMenuItem(popup->GetMenu(), 0, PreviewCommand(9000, 1));
    }
    int prepared = 0;
    FWUserOp* item = nullptr;
  } client;
  menu.answer = PreviewCommand(9000, 1);
  EXPECT_EQ(ShowPreviewMenuWithClient(preview.get(), At(0, 0), &client), PreviewCommand(9000, 1));
  EXPECT_EQ(menu.shownMenu, kPreviewMenu);
  EXPECT_EQ(client.prepared, 1);
  EXPECT_NE(client.item, nullptr);

  // Cleared first, so that the 1 expected below can come only from this command.
  preview->surfacePassPending = 0;
  menu.answer = PreviewCommand(kPreviewMenu, 4);
  EXPECT_EQ(ShowPreviewMenuWithClient(preview.get(), At(0, 0), &client), 0);
  // Items count from 1 and draw styles from 0, so item 4 means style 3.
  EXPECT_EQ(preview->drawStyle, 3);
  EXPECT_EQ(preview->surfacePassPending, 1) << "the drawing restarts";

  menu.answer = 0;
  // With a client, 0 means either handled or nothing chosen; ShowPreviewMenu tells the two apart
  // by answering false when nothing was chosen.
  EXPECT_EQ(ShowPreviewMenuWithClient(preview.get(), At(0, 0), &client), 0) << "nothing chosen";
  EXPECT_FALSE(ShowPreviewMenu(preview.get(), At(0, 0)));
  menu.answer = PreviewCommand(kPreviewOptionsMenu, 1);
  EXPECT_TRUE(ShowPreviewMenu(preview.get(), At(0, 0)));
  // Options count from 0 and items from 1, so item 1 is option 0.
  EXPECT_FALSE(preview->GetOption(0));
}

TEST_F(PreviewInteractionTest, TheMenuIsMarkedFromThePreviewWithOneNormalsCheck) {
  const auto checked = [](FWOpMenu* m, int index) { return (m->GetItem(index)->flags & kOpChecked) != 0; };
  // The value 6 sets both normals bits at once, a state in which still only one item may be
  // checked.
  for (std::uint32_t flags : {0u, 2u, 4u, 6u}) {
    SCOPED_TRACE(flags);
    preview->displayFlags = flags;
    preview->drawStyle = 4;
    preview->engineKind = 2;
    preview->interactionMode = 2;
    // The value 2 sets bit 1 alone: option 0 must appear unchecked and option 1 checked.
    preview->options = 2;
    // The -1 stays if look never runs or leaves early, so the count expected below fails instead
    // of passing unnoticed.
    int checks = -1, which = -1;
    menu.look = [&](FWOpMenu* root) {
      // Indexes count from 0, so draw style 4 marks index 4, the entry whose command is item 5.
      for (int i = 0; i < 10; ++i) EXPECT_EQ(checked(root, i), i == 4) << i;
      auto* engine = dynamic_cast<FWOpMenu*>(root->GetItem(11));
      auto* interaction = dynamic_cast<FWOpMenu*>(root->GetItem(12));
      auto* options = dynamic_cast<FWOpMenu*>(root->GetItem(13));
      // A failed assertion leaves only this lambda, not the test; checks is then still -1 and the
      // comparison after the menu fails too.
      ASSERT_TRUE(engine && interaction && options);
      EXPECT_FALSE(checked(engine, 0));
      EXPECT_TRUE(checked(engine, 1));
      // Interaction mode 2 is marked at index 4, the entry that command item 5 sets.
      EXPECT_TRUE(checked(interaction, 4));
      EXPECT_FALSE(checked(interaction, 3));
      EXPECT_FALSE(checked(options, 0));
      EXPECT_TRUE(checked(options, 1));
      auto* normals = dynamic_cast<FWOpMenu*>(options->GetItem(2));
      ASSERT_NE(normals, nullptr);
      checks = 0;
      for (int i = 0; i < normals->CountItems(); ++i)
        if (checked(normals, i)) ++checks, which = i;
    };
    menu.answer = 0;
    ShowPreviewMenu(preview.get(), At(0, 0));
    EXPECT_EQ(checks, 1);
    // Bit 2 wins over bit 4, so flags 6 marks index 1 just as flags 2 does; with neither bit set
    // the mark is on index 0.
    EXPECT_EQ(which, flags & 2u ? 1 : flags & 4u ? 2 : 0);
  }
}

TEST_F(PreviewInteractionTest, CommandsOfTheMenusSetThePreview) {
  // The cases share one preview and run in order. The normals cases depend on that: item 3 must
  // drop the 2 that item 2 set to leave exactly 4, and item 1 then has to clear that 4 to reach 0.
  struct Case {
    std::int32_t menu, item;
    bool handled;
    std::function<bool(const DialogDrawView&)> effect;
  } cases[] = {
      {kPreviewMenu, 1, true, [](const DialogDrawView& v) { return v.drawStyle == 0; }},
      {kPreviewMenu, 10, true, [](const DialogDrawView& v) { return v.drawStyle == 9; }},
      {kPreviewMenu, 11, false, nullptr},
      {kPreviewInteractionMenu, 3, true, [](const DialogDrawView& v) { return v.interactionMode == 0; }},
      {kPreviewInteractionMenu, 5, true, [](const DialogDrawView& v) { return v.interactionMode == 2; }},
      {kPreviewInteractionMenu, 2, false, nullptr},
      {kPreviewOptionsMenu, 2, true, [](const DialogDrawView& v) { return !v.GetOption(1); }},
      {kPreviewOptionsMenu, 3, false, nullptr},
      {kPreviewNormalsMenu, 2, true, [](const DialogDrawView& v) { return v.displayFlags == 2; }},
      {kPreviewNormalsMenu, 3, true, [](const DialogDrawView& v) { return v.displayFlags == 4; }},
      {kPreviewNormalsMenu, 1, true, [](const DialogDrawView& v) { return v.displayFlags == 0; }},
      {kPreviewEngineMenu, 3, false, nullptr},
      {243, 1, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.menu << "/" << c.item);
    EXPECT_EQ(HandlePreviewCommand(PreviewCommand(c.menu, c.item), preview.get()), c.handled);
    // Refused commands carry no effect; an empty function would throw if called.
    if (c.effect) {
      EXPECT_TRUE(c.effect(*preview));
    }
  }
  EXPECT_EQ(AppendPreviewMenuItem(nullptr, 0, 1), nullptr);
}

TEST_F(PreviewInteractionTest, ZoomAtAPointDoublesOrHalvesTheScaleAndFittingFramesTheBoundsAgain) {
  preview->viewKind = 3;
  const double k0 = Scale();
  EXPECT_TRUE(ZoomAtPoint(preview.get(), At(90, 70), 0));
  EXPECT_NEAR(Scale(), 2 * k0, k0 * 1e-5);
  // Bit 3 is F1, which halves the scale and so returns the doubled view to where it began.
  EXPECT_TRUE(ZoomAtPoint(preview.get(), At(90, 70), 1u << 3));
  EXPECT_NEAR(Scale(), k0, k0 * 1e-5);
  // Fitting frames the bounds as a new subject is framed, from any zoom;
  // the zoom control fits with Alt.
  ZoomAtPoint(preview.get(), At(90, 70), 0);
  EXPECT_TRUE(FitView(preview.get()));
  // A looser tolerance than for the plain steps, as the scale is worked out again from the bounds
  // instead of being multiplied.
  EXPECT_NEAR(Scale(), k0, k0 * 1e-4);
  ZoomAtPoint(preview.get(), At(90, 70), 0);
  FWPoint global = At(90, 70);
  // The zoom control takes a global point, unlike ZoomAtPoint, which was given the same position
  // in window coordinates.
  window->LocalToGlobal(global);
  // The modifier value 1 is the Alt bit.
  EXPECT_TRUE(ZoomButtonClick(preview.get(), global, 1u, nullptr, kModel));
  EXPECT_NEAR(Scale(), k0, k0 * 1e-4);
}

TEST_F(PreviewInteractionTest, ARubberBandZoomsOntoItsRectangleAndAClickWithoutOneChangesNothing) {
  preview->viewKind = 3;
  const double k0 = Scale();
  // The band is 40 by 30 pixels.
  Drag(At(60, 50), At(100, 80));
  EXPECT_TRUE(ZoomToRect(preview.get(), At(60, 50)));
  EXPECT_GT(Scale(), 2 * k0) << "a band a quarter of the frame's size";
  const double k1 = Scale();
  // Down and up at the same point leave no rectangle, and the exact comparison below shows that
  // the scale was not touched.
  ws->ScriptPointer({PointerAt(60, 50, true), PointerAt(60, 50, false)});
  EXPECT_FALSE(ZoomToRect(preview.get(), At(60, 50)));
  EXPECT_EQ(Scale(), k1);
}

TEST_F(PreviewInteractionTest, WindowPointsAndWorldPointsMapBothWaysInEachView) {
  for (int kind : {1, 2, 3, 4, 5, 6}) {
    SCOPED_TRACE(kind);
    preview->viewKind = kind;
    // Three different values, so coordinates written to the wrong axis would be noticed.
    double world[3] = {0.25, 0.5, 0.75};
    const FWPoint at = PreviewWorldToWindow(preview.get(), world);
    EXPECT_TRUE(preview->frame.Contains(at)) << at.h << ", " << at.v;
    // The 9 marks a coordinate that was not written. It lies far from the point's own values, so
    // one mapped back near 0.25, 0.5 or 0.75 is not mistaken for it.
    double back[3] = {9, 9, 9};
    PreviewWindowToWorld(preview.get(), at, back);
    // Two of the coordinates come back within a pixel, the third is kept.
    int kept = 0;
    for (int k = 0; k < 3; ++k) {
      if (back[k] == 9) {
        ++kept;
        continue;
      }
      // Window points are whole pixels, so the way back may be off by a little; 2 / Scale() is two
      // pixels in world units.
      EXPECT_NEAR(back[k], world[k], 2 / Scale()) << k;
    }
    // Each of these views shows two axes, so exactly one coordinate, the depth, must keep its
    // value.
    EXPECT_EQ(kept, 1);
  }
  // An unknown view kind answers a default point instead of a mapped one.
  preview->viewKind = 9;
  const double world[3] = {1, 2, 3};
  EXPECT_EQ(PreviewWorldToWindow(preview.get(), world), FWPoint());
}

TEST_F(PreviewInteractionTest, TheRedrawIntervalIsAskedInSecondsAndKeptOnCancel) {
  // The application object exists only for this test; it is deleted at the end, after the deferred
  // deletes have been flushed.
  new FWApp;
  const auto key = [this](std::uint16_t vk) {
    ws->SetFocus(0);
    ws->InjectKeyDown(vk);
    ws->InjectKeyUp(vk);
  };
  // The typing is queued before the command, because the question opens and closes inside
  // HandlePreviewCommand and nothing could be typed from here meanwhile.
  ws->SetFocus(0);
  ws->InjectText("1.5");
  key(FWKey::kReturn);
  EXPECT_TRUE(HandlePreviewCommand(PreviewCommand(kPreviewInteractionMenu, 1), preview.get()));
  // The interval is kept in sixtieths of a second: 1.5 * 60 = 90.
  EXPECT_EQ(preview->redrawInterval, 90);
  key(FWKey::kEscape);
  // Cancelling still counts as handled; only the stored interval shows that nothing was taken
  // over.
  EXPECT_TRUE(HandlePreviewCommand(PreviewCommand(kPreviewInteractionMenu, 1), preview.get()));
  EXPECT_EQ(preview->redrawInterval, 90);
  FWFlushDeferredDeletes();
  FWDeleteApp();
}

TEST_F(PreviewInteractionTest, TheProjectionButtonShowsTheViewKind) {
  auto* button = new FWProjectionButton(window, FWRect(0, 0, 20, 20));
  button->SetItemId(31);
  // The button has to be in the window's view tree under its item id, since the sync is given
  // nothing but that id.
  window->ViewMngr().GetViewTree()->AddLastChild(button);
  const std::int32_t values[][2] = {{1, 33}, {2, 4129}, {3, 20}, {4, 16404}, {5, 17},
                                    {6, 4113}, {7, 273}, {9, 512}, {10, 1024}};
  for (const auto& [kind, value] : values) {
    preview->viewKind = kind;
    DialogPreview_SyncProjectionButton(preview.get(), 31);
    EXPECT_EQ(button->GetValue(), value) << kind;
  }
  // Kind 8 has no value of its own and gets the 0 of an unknown kind.
  EXPECT_EQ(PreviewProjectionButtonValue(8), 0);
  DialogPreview_SyncProjectionButton(preview.get(), 99);  // no such control: nothing
}

TEST_F(PreviewInteractionTest, ARotateDragTakesTheAxisOfItsPartAndView) {
  // Parts 2, 3 and 4 name the x, y and z axes outright, while part 5 takes its axis from the view,
  // which is why it appears once for each of five views. In all cases the mode is the part less
  // one.
  struct Case {
    std::int32_t viewKind, part;
    std::int16_t mode;
    double axis[3];
  } cases[] = {
      {1, 2, 1, {1, 0, 0}}, {1, 3, 2, {0, 1, 0}}, {3, 4, 3, {0, 0, 1}}, {1, 5, 4, {0, 1, 0}},
      {2, 5, 4, {0, -1, 0}}, {3, 5, 4, {-1, 0, 0}}, {6, 5, 4, {0, 0, -1}}, {7, 5, 4, {0, 0, 1}},
  };
  const double centre[3] = {0.5, 0.5, 0.5};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.viewKind << " part " << c.part);
    preview->viewKind = c.viewKind;
    DragFrame drag;
    SetupRotateDrag(preview.get(), centre, c.part, &drag);
    EXPECT_EQ(drag.constraintMode, c.mode);
    EXPECT_NEAR(drag.constraintAxisSource.x, c.axis[0], 1e-12);
    EXPECT_NEAR(drag.constraintAxisSource.y, c.axis[1], 1e-12);
    EXPECT_NEAR(drag.constraintAxisSource.z, c.axis[2], 1e-12);
    EXPECT_EQ(drag.sphereMode, c.viewKind);
    // The centre is stored as a window point, so it must agree with the mapping the preview itself
    // uses.
    EXPECT_EQ(drag.centre, PreviewWorldToWindow(preview.get(), centre));
  }
  // The orbit's axis turns with it: a quarter about y sends the view axis
  // along x.
  preview->viewKind = 7;
  preview->angles[1] = 90;
  DragFrame drag;
  SetupRotateDrag(preview.get(), centre, 5, &drag);
  // The absolute value accepts either direction along x; the z check confirms that nothing of the
  // unturned axis is left.
  EXPECT_NEAR(std::fabs(drag.constraintAxisSource.x), 1, 1e-6);
  EXPECT_NEAR(drag.constraintAxisSource.z, 0, 1e-6);
}

}  // namespace
}  // namespace preview_test

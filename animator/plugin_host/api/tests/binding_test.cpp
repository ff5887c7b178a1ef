// The kit's binding as the probe uses it: each family answers through the
// forwarders as a direct call does, a name is looked up once, a name the
// host lacks answers its failure value, and the shell's resource-file
// bracket opens "probe.rsc" once for a call and its nested calls.
#include <algorithm>
#include <stdexcept>

#include "animator/plugin_host/api/api_support.h"
#include "animator/plugin_host/api/gl_window_context_services.h"
#include "animator/plugin_host/tests/plugin_test_support.h"
#include "framework/application.h"
#include "framework/dependable.h"
#include "framework/event_manager.h"
#include "framework/headless/headless_window_system.h"
#include "framework/modal_stack.h"

namespace {

using plugin_test::PlugInHostTest;
namespace fs = std::filesystem;

class BindingTest : public PlugInHostTest {
 protected:
  void SetUp() override {
    PlugInHostTest::SetUp();
    FWSetWindowSystem(NewWindowSystem());
    app_ = new FWApp;
  }
  virtual std::unique_ptr<FWHeadlessWindowSystem> NewWindowSystem() {
    return std::make_unique<FWHeadlessWindowSystem>();
  }
  void TearDown() override {
    PlugInHostTest::TearDown();
    FWFlushDeferredDeletes();
    FWDeleteApp();
    FWGetEventManager()->ResetQuit();
    FWGetModalStack() = {};
    FWSetWindowSystem(nullptr);
  }

  // The probe with its resource file beside it, sent one selector with the
  // script; answers the call's result and leaves the log.
  std::int16_t Run(const std::string& script, std::uint32_t selector = kPlugIn_INIT, bool withResources = true) {
    const fs::path file = Install("probe.plm", "probe.plm", withResources);
    const Atlas::FS_Locator location(file.c_str());
    const std::int32_t library = PlugInLibraryFor(kPlugInKindModel, location);
    EXPECT_NE(library, 0);
    PlugInInstance* instance = PlugInInstanceNew(kPlugInKindModel, location, library, PlugInHostCallbackModel, &box_,
                                                 kPlugInCreatorModel, script.data(), std::int32_t(script.size()));
    PlugInListInsertAfter(nullptr, instance);
    PlugInPlainRecord record{};
    return PlugInStandardCall(instance, selector, sizeof record, &record.header);
  }

  // The log lines that begin with the word.
  std::vector<std::string> Logged(const std::vector<std::string>& log, const std::string& word) {
    std::vector<std::string> lines;
    for (const std::string& line : log)
      if (line.rfind(word + " ", 0) == 0) lines.push_back(line);
    return lines;
  }

  FWApp* app_ = nullptr;
};

std::string N(std::intptr_t v) { return std::to_string(v); }

TEST_F(BindingTest, EachFamilyAnswersThroughTheProbeAsADirectCallDoes) {
  const fs::path streamFile = dir_ / "values.bin";
  EXPECT_EQ(Run("resources INIT\n"
                "api INIT lookups\n"
                "api INIT rects\n"
                "api INIT home\n"
                "api INIT stream " +
                streamFile.string() +
                "\n"
                "api INIT resources\n"
                "api INIT dialog\n"
                "api INIT image\n"),
            0);
  const std::vector<std::string> log = TakeLog();

  // A name is looked up on its first use only.
  EXPECT_EQ(Logged(log, "version"), (std::vector<std::string>{"version 1 1 lookups 1"}));

  TW_Rect a, b, out{};
  TW_SetRect(&a, 0, 0, 10, 10);
  TW_SetRect(&b, 5, 5, 20, 20);
  const std::int32_t overlap = TW_IntersectRects(&a, &b, &out);
  EXPECT_EQ(Logged(log, "rects"), (std::vector<std::string>{"rects " + N(overlap) + " " + N(out.left) + " " +
                                                             N(out.top) + " " + N(out.right) + " " + N(out.bottom) +
                                                             " " + N(TW_IsPtInRect(&a, 10, 5)) + " 15"}));
  EXPECT_EQ(Logged(log, "rects").front(), "rects 1 5 5 10 10 0 15");

  // The home folder is the plug-in's, in folder form.
  const std::string home = dir_.string() + "/";
  EXPECT_EQ(Logged(log, "home"), (std::vector<std::string>{"home " + N(std::int32_t(home.size() + 1)) + " " + home}));

  // Values written big-endian, read back; past the end -1 with the output kept.
  EXPECT_EQ(Logged(log, "stream"), (std::vector<std::string>{"stream 0 0 9029 -2 0.500000 -1 7 14"}));
  std::ifstream in(streamFile, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 14u);
  EXPECT_EQ(std::uint8_t(bytes[0]), 0x23);
  EXPECT_EQ(std::uint8_t(bytes[1]), 0x45);

  // The picture of probe.rsc, from the file the shell opened for the call.
  const std::vector<std::string> resources = Logged(log, "resources");
  ASSERT_EQ(resources.size(), 1u);
  EXPECT_NE(resources[0].rfind("resources 0 ", 0), 0u) << "no file was open";
  EXPECT_NE(resources[0].find(" 1 "), std::string::npos) << resources[0];

  // Kinds of OK, edit text, scroller, list, popup, tabs, the panel-less
  // style-5 group (a user control), the one with panels, the GL view and a
  // button; the scroller's maximum; a ten-character text cut into 4 bytes;
  // a GL function refused by a button.
  EXPECT_EQ(Logged(log, "dialog"),
            (std::vector<std::string>{"dialog 1 10 8 12 13 6 15 5 16 1 max 100 text 012 4 gl 1"}));

  EXPECT_EQ(Logged(log, "image"), (std::vector<std::string>{"image 0 0 64 32 1"}));
  EXPECT_EQ(HostHandleCount(), 0u) << "the probe freed what it made";
}

// The gradient request was the last name the host lacked; now that the host
// exports it, the binding finds it once and keeps it (a null view answers -1).
TEST_F(BindingTest, TheGradientRequestIsFoundOnceAndAnswersANullViewsFailure) {
  EXPECT_EQ(Run("api INIT missing\napi INIT rects\n"), 0);
  const std::vector<std::string> log = TakeLog();
  EXPECT_EQ(Logged(log, "missing"), (std::vector<std::string>{"missing -1 -1 0"}));
  // The probe went on.
  EXPECT_EQ(Logged(log, "rects").size(), 1u);
}

TEST_F(BindingTest, TheResourceFileIsOpenedOnceForACallAndItsNestedCallsAndClosedAtItsEnd) {
  EXPECT_EQ(Run("resources INIT\nresources INTF\nnest INIT INTF\napi INTF resources\n"), 0);
  const std::vector<std::string> log = TakeLog();
  const std::vector<std::string> outer = Logged(log, "rsc"), inner = Logged(log, "resources"),
                                 after = Logged(log, "nested");
  ASSERT_EQ(outer.size(), 1u);
  ASSERT_EQ(inner.size(), 1u);
  ASSERT_EQ(after.size(), 1u);
  const std::string id = outer[0].substr(4);
  EXPECT_NE(id, "0");
  EXPECT_EQ(inner[0].rfind("resources " + id + " 1 ", 0), 0u) << inner[0];
  EXPECT_EQ(after[0], "nested 0 rsc " + id);
  // Closed when the opening call ended.
  EXPECT_EQ(HostHandleGet(HostApi::kResourceFileKind, std::uint32_t(std::stoul(id))), nullptr);
  EXPECT_EQ(HostHandleCount(), 0u);
}

TEST_F(BindingTest, WithoutItsResourceFileACallThatNeedsItAnswersSixAndRunsNothing) {
  EXPECT_EQ(Run("resources INIT\napi INIT rects\n", kPlugIn_INIT, false), 6);
  const std::vector<std::string> log = TakeLog();
  EXPECT_TRUE(Logged(log, "rects").empty());
  EXPECT_TRUE(Logged(log, "INIT").empty());
  // A selector that does not need it runs.
  EXPECT_EQ(Run("resources INIT\napi INTF rects\n", kPlugIn_INTF, false), 0);
  EXPECT_EQ(Logged(TakeLog(), "rects").size(), 1u);
}

// A framework that fails under the plug-in: every window surface and every
// buffer swap throws.
struct FailureCounts {
  int surfaces = 0, presents = 0;
};
FailureCounts gFailures;

class FailingSurfaces : public FWHeadlessWindowSystem {
 public:
  FWSurface GetSurface(FWNativeWindow) override {
    ++gFailures.surfaces;
    throw std::runtime_error("no surface");
  }
};

class FailingSwap : public GLViewContext {
 public:
  bool MakeCurrent() override { return true; }
  void SetViewport(int, int, int, int) override {}
  void Present() override {
    ++gFailures.presents;
    throw std::runtime_error("SwapBuffers failed");
  }
};

class FailingContexts : public GLWindowContextServices {
 public:
  std::unique_ptr<GLViewContext> NewWindowContext(FWWindow*, const FWRect&) override {
    return std::make_unique<FailingSwap>();
  }
};

class FailingFrameworkBinding : public BindingTest {
 protected:
  std::unique_ptr<FWHeadlessWindowSystem> NewWindowSystem() override {
    gFailures = {};
    return std::make_unique<FailingSurfaces>();
  }
  void TearDown() override {
    GLWindowContexts::Install(nullptr);
    BindingTest::TearDown();
  }
};

TEST_F(FailingFrameworkBinding, AFailingFrameAndSwapReturnToTheProbeWhichGoesOn) {
  FailingContexts contexts;
  GLWindowContexts::Install(&contexts);
  EXPECT_EQ(Run("resources INIT\napi INIT failures\napi INIT rects\n"), 0);
  const std::vector<std::string> log = TakeLog();
  // Dialog, context and OpenGL frame were had; the drawing and the swap threw inside.
  EXPECT_EQ(Logged(log, "failures"), (std::vector<std::string>{"failures 1 1 1"}));
  EXPECT_GE(gFailures.surfaces, 1);
  EXPECT_EQ(gFailures.presents, 1);
  EXPECT_EQ(Logged(log, "rects").size(), 1u);
  EXPECT_EQ(HostHandleCount(), 0u);
}

}  // namespace

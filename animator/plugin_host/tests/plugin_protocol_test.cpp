// The call protocol as the probe sees it: which selectors reach it, with
// which record sizes, and the alerts of failed calls.
#include "animator/plugin_host/tests/plugin_test_support.h"

#include "animator/plugin_host/api/plugin_home.h"

namespace plugin_test {
namespace {

// Drives scripted probe plug-ins through PlugInStandardCall and compares what reached them, what
// came back and what the user was shown. A test writes a script, gets an instance from Probe,
// calls Send, then reads the probe's log or the alerts kept in feedback_. The host asks 'CHEK'
// before it sends a selector and keeps back one the plug-in refuses; a failed start becomes one
// alert, compared line by line through Lines. Some tests put their own callback between plug-in
// and host, to free the instance or make a nested call, and pass results out through globals.
class PlugInCallTest : public PlugInHostTest {
 protected:
  // The record is zeroed, lives for this one call, and its size goes along with it; the probe logs
  // that size, 1088 for INFO and 48 for the plain record. Returns the call's result code.
  std::int16_t Send(PlugInInstance* instance, std::uint32_t selector) {
    if (selector == kPlugIn_INFO) {
      PlugInInfoRecord record{};
      return PlugInStandardCall(instance, selector, sizeof record, &record.header);
    }
    PlugInPlainRecord record{};
    return PlugInStandardCall(instance, selector, sizeof record, &record.header);
  }
  // The selectors the probe was sent (its 'CHEK's included), in order.
  std::vector<std::string> Sent() {
    std::vector<std::string> sent;
    // An entry counts when a space follows its first four characters and something follows the
    // space, as in "INIT 48". TakeLog empties the file, so a second call sees just what was logged
    // since.
    for (const std::string& line : TakeLog())
      if (line.size() > 5 && line[4] == ' ' && line.find("about") == std::string::npos) sent.push_back(line);
    return sent;
  }
};

TEST_F(PlugInCallTest, APlugInHandlingEverySelectorIsAskedOncePerSelector) {
  PlugInInstance* probe = Probe("chek * 0\n");
  for (std::uint32_t selector : {kPlugIn_INIT, kPlugIn_INFO, kPlugIn_INIT, kPlugIn_INFO}) Send(probe, selector);
  // The second INIT and INFO come without a 'CHEK': the answer to the first one is remembered per
  // selector.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"CHEK 56", "INIT 48", "CHEK 56", "INFO 1088", "INIT 48", "INFO 1088"}));
  // The host API's home directory is the plug-in's folder.
  EXPECT_TRUE(PluginHostHomeDirectory().Equals(Atlas::FS_Locator(dir_.c_str())));
}

// The refusal is remembered like a consent. The first 'CHEK' belongs to the first INTF, the second
// INTF is answered from memory, and the second 'CHEK' belongs to INIT. Refusing is no failure, so
// no alert appears.
TEST_F(PlugInCallTest, ASelectorThePlugInRefusesIsNeverSent) {
  PlugInInstance* probe = Probe("chek INTF 3\n");
  Send(probe, kPlugIn_INTF);
  Send(probe, kPlugIn_INTF);
  Send(probe, kPlugIn_INIT);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"CHEK 56", "CHEK 56", "INIT 48"}));
  EXPECT_TRUE(feedback_.alerts.empty());
}

// Answer 2 to 'CHEK' is taken as "ask me anything": INIT and INTF are sent, and that answer too is
// kept, so their second round has no 'CHEK'.
TEST_F(PlugInCallTest, APlugInThatDoesNotKnowCheckGetsEverySelector) {
  PlugInInstance* probe = Probe("chek * 2\n");
  for (std::uint32_t selector : {kPlugIn_INIT, kPlugIn_INTF, kPlugIn_INIT, kPlugIn_INTF}) Send(probe, selector);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"CHEK 56", "INIT 48", "CHEK 56", "INTF 48", "INIT 48", "INTF 48"}));
}

// PINF has selector index -1, so there is nowhere to remember the answer and 'CHEK' goes out
// before both sends.
TEST_F(PlugInCallTest, ASelectorWithoutACacheSlotIsCheckedEveryTime) {
  PlugInInstance* probe = Probe("");
  Send(probe, kPlugIn_PINF);
  Send(probe, kPlugIn_PINF);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"CHEK 56", "PINF 48", "CHEK 56", "PINF 48"}));
}

TEST_F(PlugInCallTest, TheHeaderCarriesTheInstance) {
  // A script of one character makes a data block of one byte, hence the dataSize of 1 below.
  PlugInInstance* probe = Probe("x");
  PlugInPlainRecord record{};
  PlugInFillHeader(probe, &record.header);
  EXPECT_EQ(record.header.data, probe->data);
  EXPECT_EQ(record.header.dataSize, 1);
  EXPECT_EQ(record.header.callback, &PlugInHostCallbackModel);
  // Callbacks find their instance through refcon, as FreeingCallback does further down, so it has
  // to be the instance itself.
  EXPECT_EQ(record.header.refcon, probe);
  EXPECT_EQ(PlugInSelectorIndex(kPlugIn_GENM), 14);
  EXPECT_EQ(PlugInSelectorIndex(kPlugIn_PINF), -1);
}

// One failing start: the script that makes the probe fail, the kind of plug-in it runs as, and the
// alert text as Lines shows it. The name becomes the last part of the test's name.
struct AlertCase {
  const char* name;
  std::string script;
  std::uint32_t kind;
  std::string expected;
};

class PlugInAlertTest : public PlugInCallTest, public ::testing::WithParamInterface<AlertCase> {};

// A block resizer that fails large requests by throwing, so a script can ask for 314572800 bytes
// without the memory being taken. A null block means a new one; both paths use the functions with
// a header, so a block made here can be resized here.
void* RefuseLargeBlocks(void* block, std::size_t size) {
  if (size > 100000000) throw Atlas::AllocException(size);
  return block ? Atlas::ReallocWithHeader(block, size) : Atlas::AllocWithHeader(size);
}

TEST_P(PlugInAlertTest, AFailedStartShowsOneNote) {
  // Installed before Send, because the script's 'ALOC' runs inside that call. TearDown puts the
  // default back.
  PlugInSetBlockResizer(RefuseLargeBlocks);
  // Kind, callback and file extension are chosen together; the file name also appears in the
  // expected text.
  PlugInInstance* probe = Probe(GetParam().script, GetParam().kind,
                                GetParam().kind == kPlugInKindFlare ? PlugInHostCallbackFlare : PlugInHostCallbackModel,
                                GetParam().kind == kPlugInKindFlare ? "probe.plf" : "probe.plm");
  Send(probe, kPlugIn_INIT);
  // Fatal on purpose: the next lines read alerts[0].
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(feedback_.alerts[0].kind, kAlertNote);
  EXPECT_EQ(Lines(feedback_.alerts[0].text), GetParam().expected);
}

// The first line of a report names the fixture's element and the plug-in's file. The closing " | "
// is the carriage return before the failure's own words.
const std::string kModelLine = "Element \"Box\", plug-in \"probe.plm\" | ";
const std::string kFlareLine = "Element \"Box\", plug-in \"probe.plf\" | ";
const std::string kStarted = "The plug-in could not be started.";

// Result 1 gets a memory line with the limit of the kind: 268435456 bytes (256 MiB) for a model,
// 52428800 (50 MiB) for a flare. When a block was refused in the same call, the line names that
// request instead: 314572800 bytes is 300 MiB, above the model's limit. Result 3 has words of its
// own, while 9 has none and leaves the report at two lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlugInAlertTest,
    ::testing::Values(
        AlertCase{"Memory", "answer INIT 1\n", kPlugInKindModel,
                  kModelLine + kStarted +
                      " | Plug-in could not allocate needed memory | The memory limit of this kind of plug-in is "
                      "268435456 bytes."},
        AlertCase{"FlareMemory", "answer INIT 1\n", kPlugInKindFlare,
                  kFlareLine + kStarted +
                      " | Plug-in could not allocate needed memory | The memory limit of this kind of plug-in is "
                      "52428800 bytes."},
        AlertCase{"RefusedBlock", "call INIT ALOC 314572800 0\n", kPlugInKindModel,
                  kModelLine + kStarted +
                      " | Plug-in could not allocate needed memory | The plug-in asked for 314572800 bytes for "
                      "block 1, more than the limit of 268435456 bytes."},
        AlertCase{"OtherRecordVersion", "answer INIT 3\n", kPlugInKindModel,
                  kModelLine + kStarted + " | Incompatible plug-in parameter record was received"},
        AlertCase{"OwnCode", "answer INIT 9\n", kPlugInKindModel, kModelLine + kStarted}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlugInCallTest, AnInstanceWithoutLibraryNamesTheMissingEntry) {
  const std::string script;
  // Built by hand because Probe loads a library. Here the library reference is 0 and there is no
  // data.
  PlugInInstance* orphan = PlugInInstanceNew(kPlugInKindModel, Atlas::FS_Locator((dir_ / "probe.plm").c_str()), 0,
                                             PlugInHostCallbackModel, &box_, kPlugInCreatorModel, nullptr, 0);
  PlugInListInsertAfter(nullptr, orphan);
  EXPECT_EQ(Send(orphan, kPlugIn_INIT), kPlugInNoEntry);
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(Lines(feedback_.alerts[0].text), kModelLine + "The plug-in cannot be started: its library has no entry.");
  // Asked on its own, the support check names the missing entry in its words
  // and counts the selector as not handled.
  EXPECT_FALSE(PlugInSupports(orphan, kPlugIn_INTF));
  ASSERT_EQ(feedback_.alerts.size(), 2u);
  EXPECT_EQ(Lines(feedback_.alerts[1].text),
            kModelLine + "The plug-in cannot be asked what it handles: its library has no entry.");
}

TEST_F(PlugInCallTest, AnExceptionLeavingThePlugInFailsTheCallAndTheHostGoesOn) {
  // The throwing module is installed under the probe's file name so that kModelLine fits its
  // report.
  const fs::path file = Install("bad_throwing.plm", "probe.plm");
  const Atlas::FS_Locator location(file.c_str());
  PlugInInstance* thrower = PlugInInstanceNew(kPlugInKindModel, location, PlugInLibraryFor(kPlugInKindModel, location),
                                              PlugInHostCallbackModel, &box_, kPlugInCreatorModel, nullptr, 0);
  PlugInListInsertAfter(nullptr, thrower);
  EXPECT_EQ(Send(thrower, kPlugIn_INIT), kPlugInStopped);
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(Lines(feedback_.alerts[0].text),
            kModelLine + kStarted + " | The plug-in stopped with an internal error.");
  // A 'CHEK' that throws counts as "not handled" and leaves no trace in the
  // next report.
  EXPECT_FALSE(PlugInSupports(thrower, kPlugIn_PINF));
  // Result 9 adds no words, so a text left over from the throwing 'CHEK' would show up in this
  // report. The other file name tells the two reports apart.
  PlugInInstance* probe = Probe("answer INIT 9\n", kPlugInKindModel, PlugInHostCallbackModel, "other.plm");
  Send(probe, kPlugIn_INIT);
  ASSERT_EQ(feedback_.alerts.size(), 2u);
  EXPECT_EQ(Lines(feedback_.alerts[1].text), "Element \"Box\", plug-in \"other.plm\" | " + kStarted);
}

TEST_F(PlugInCallTest, ReportsAreOffWhileSwitchedOffAndNeverStack) {
  PlugInInstance* probe = Probe("answer INIT 5\nanswer INTF 5\n");
  // The switch silences the alert, while the selector is still sent and still fails.
  PlugInSetReportSwitch(0);
  Send(probe, kPlugIn_INIT);
  EXPECT_TRUE(feedback_.alerts.empty());
  PlugInSetReportSwitch(1);
  // Runs while the first alert is showing and makes a second call fail. Without the guard its
  // alert would run this again, and so on without end; with it, one alert is counted.
  feedback_.onAlert = [&] { Send(probe, kPlugIn_INTF); };
  Send(probe, kPlugIn_INIT);
  EXPECT_EQ(feedback_.alerts.size(), 1u);
  // kPlugInAlertShowing is a bit number, not a mask. The bit has to be clear again, or later
  // failures of this instance would stay silent.
  EXPECT_EQ(probe->stateFlags & (1u << kPlugInAlertShowing), 0u);
}

// A refused block of a call that was not reported (reports switched off, as
// while a project is read) is no part of a later call's report.
TEST_F(PlugInCallTest, AnUnreportedFailureLeavesNothingForTheNextReport) {
  PlugInSetBlockResizer(RefuseLargeBlocks);
  PlugInInstance* quiet = Probe("call INIT ALOC 314572800 0\n");
  PlugInSetReportSwitch(0);
  Send(quiet, kPlugIn_INIT);
  PlugInSetReportSwitch(1);
  EXPECT_TRUE(feedback_.alerts.empty());
  // Fails with the memory result but asks for no block. A request remembered from the quiet call
  // would put "asked for 314572800 bytes" here instead of the plain limit.
  PlugInInstance* failing = Probe("answer INIT 1\n", kPlugInKindModel, PlugInHostCallbackModel, "other.plm");
  Send(failing, kPlugIn_INIT);
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(Lines(feedback_.alerts[0].text),
            "Element \"Box\", plug-in \"other.plm\" | " + kStarted +
                " | Plug-in could not allocate needed memory | The memory limit of this kind of plug-in is 268435456 "
                "bytes.");
}

// Names are the user's: a "^1" in an element or file name is text, not a
// place for the next value.
TEST_F(PlugInCallTest, NamesInTheReportAreTakenAsTheyStand) {
  CountedName_FromString(FWStr<31>("A^1"), box_.name);
  // Result 3 is used because it adds a further line, so the names must come through a report with
  // several inserted parts.
  PlugInInstance* probe = Probe("answer INIT 3\n", kPlugInKindModel, PlugInHostCallbackModel, "p^0^1.plm");
  Send(probe, kPlugIn_INIT);
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(Lines(feedback_.alerts[0].text), "Element \"A^1\", plug-in \"p^0^1.plm\" | " + kStarted +
                                                 " | Incompatible plug-in parameter record was received");
}

// A callback that frees the instance of the call it serves (as deleting the
// plug-in's own element would), or calls the same instance again and keeps
// a scratch record across that inner call.
PlugInInstance* gFreedInCall = nullptr;
// Points into the scratch memory of the outer call, which is gone when that call ends; afterwards
// the test compares it with null and does not read through it.
std::uint8_t* gHeldRecord = nullptr;
// 'ALOC' makes it free the calling instance, 'CREA' makes it call that instance again; both then
// go on to the model callback, which gives the answer.
std::int32_t FreeingCallback(std::uint32_t code, std::uint32_t size, void* block) {
  auto* instance = static_cast<PlugInInstance*>(static_cast<HostCallbackBlock*>(block)->refcon);
  // A second 'ALOC' from an instance that is gone must not free it twice.
  if (code == kHost_ALOC && PlugInIsLiveInstance(instance)) {
    gFreedInCall = instance;
    PlugInListRemove(instance);
    // The plug-in's code is still running at this point, so the host has to put off the real
    // release until the call returns.
    PlugInInstanceFree(instance, true);
  }
  if (code == kHost_CREA && PlugInIsLiveInstance(instance)) {
    gHeldRecord = static_cast<std::uint8_t*>(PlugInScratchAlloc(instance, 3000));
    PlugInPlainRecord record{};
    PlugInStandardCall(instance, kPlugIn_INTF, sizeof record, &record.header);
    // Writes the whole block after the inner call has ended. If the inner call released the
    // scratch memory of both, this would write to freed memory.
    std::memset(gHeldRecord, 7, 3000);  // still the outer call's
  }
  return PlugInHostCallbackModel(code, size, block);
}

TEST_F(PlugInCallTest, AnInstanceFreedDuringItsOwnCallIsFreedWhenTheCallEnds) {
  PlugInInstance* probe = Probe("call INIT ALOC 64 0\n", kPlugInKindModel, FreeingCallback);
  EXPECT_EQ(Send(probe, kPlugIn_INIT), kPlugInBadRecordErr);  // 'ALOC' was refused: the instance is gone
  // The instance is gone from here on. Its address is compared or looked up, and
  // PlugInIsLiveInstance and PlugInInstanceFree have to accept such a pointer.
  EXPECT_EQ(gFreedInCall, probe);
  EXPECT_FALSE(PlugInIsLiveInstance(probe));
  EXPECT_EQ(PlugInFirstInstance(), nullptr);
  EXPECT_TRUE(feedback_.alerts.empty());  // nothing is reported for an instance that is gone
  const std::vector<std::string> log = TakeLog();
  // The refusal as the probe saw it, and below it the 'FINI' that was still sent although the
  // instance was freed from inside its call.
  EXPECT_NE(std::find(log.begin(), log.end(), "ALOC -> 3"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "FINI 48"), log.end());
  PlugInInstanceFree(probe, true);  // freed already: nothing happens
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(PlugInCallTest, AnInnerCallOfTheSameInstanceKeepsTheOuterCallsRecords) {
  PlugInInstance* probe = Probe("call INIT CREA\n", kPlugInKindModel, FreeingCallback);
  EXPECT_EQ(Send(probe, kPlugIn_INIT), 0);
  ASSERT_NE(gHeldRecord, nullptr);
  EXPECT_TRUE(probe->scratch.empty());  // released when the outer call ended
}

// A selector with no words for its failure shows no empty alert.
TEST_F(PlugInCallTest, AFailedCallWithoutAContextIsNotReported) {
  PlugInInstance* probe = Probe("answer ABOU 5\nanswer PINF 9\n");
  // The result codes still reach the caller; just the alert is left out.
  EXPECT_EQ(Send(probe, kPlugIn_ABOU), 5);
  EXPECT_EQ(Send(probe, kPlugIn_PINF), 9);
  EXPECT_TRUE(feedback_.alerts.empty());
}

// A call into another plug-in made while one runs (from a callback) leaves
// the running plug-in's folder as the host API's home directory.
PlugInInstance* gInner = nullptr;
// Kept as text because it is read during the outer call and compared after it.
std::string gHomeAfterInner;
// On 'CREA' it starts gInner while the outer plug-in is still running, then notes the home
// directory before returning to it. With gInner null it passes the call straight on.
std::int32_t NestingCallback(std::uint32_t code, std::uint32_t size, void* block) {
  if (code == kHost_CREA && gInner) {
    PlugInPlainRecord record{};
    PlugInStandardCall(gInner, kPlugIn_INIT, sizeof record, &record.header);
    gHomeAfterInner = PluginHostHomeDirectory().PathString();
  }
  return PlugInHostCallbackModel(code, size, block);
}

TEST_F(PlugInCallTest, AnInnerCallLeavesTheRunningPlugInsHomeDirectory) {
  // Placed in a subfolder so that the two plug-ins have different home directories; in one folder
  // the test could not fail.
  gInner = Probe("", kPlugInKindModel, PlugInHostCallbackModel, "inner/probe.plm");
  PlugInInstance* outer = Probe("call INIT CREA\n", kPlugInKindModel, NestingCallback);
  EXPECT_EQ(Send(outer, kPlugIn_INIT), 0);
  // TearDown frees the instance, so the global must not keep its address.
  gInner = nullptr;
  EXPECT_TRUE(Atlas::FS_Locator(gHomeAfterInner.c_str()).Equals(Atlas::FS_Locator(dir_.c_str())))
      << gHomeAfterInner;
}

TEST_F(PlugInCallTest, ErrorTextsAreCountedStrings) {
  // Room for a length byte and up to 255 characters.
  std::uint8_t text[256];
  PluginErrorText(4, text);
  EXPECT_EQ(CountedText(text), "The user canceled the plug-in operation");
  PluginErrorText(7, text);
  // The length byte was 39 from the text before, so 0 shows that a code without words writes an
  // empty string rather than leaving the buffer as it was.
  EXPECT_EQ(text[0], 0);
  PluginErrorText(9, text);
  EXPECT_EQ(text[0], 0);
}

}  // namespace
}  // namespace plugin_test

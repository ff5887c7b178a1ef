// The kit's UI classes in the program's own host: each row is one run of the
// test plug-in through pluginrun on the headless backend, its script naming
// the case, its log read back line by line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
  std::string script;  // "case ..." lines apart by "\n"
  std::vector<std::string> lines;
  const char* options = "";
};

std::vector<std::string> RunPlugIn(const std::string& script, const std::string& options) {
  const std::string command = std::string(PLUGINRUN_PATH) + " '" + KITUI_DIR + "' kitui.plm " + options +
                              " --script '" + script + "' INIT INTF 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  const int status = pipe ? ::pclose(pipe) : -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << script << "\n" << output;
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every line of the row, in order, among the run's lines.
void Check(const Row& row) {
  const std::vector<std::string> lines = RunPlugIn(row.script, row.options);
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  std::size_t at = 0;
  for (const std::string& expected : row.lines) {
    while (at < lines.size() && lines[at] != expected) ++at;
    EXPECT_LT(at, lines.size()) << row.script << ": no line \"" << expected << "\" (in order) in\n" << all;
    if (at == lines.size()) return;
  }
  EXPECT_EQ(all.find("no case"), std::string::npos) << all;
}

void CheckAll(const std::vector<Row>& rows) {
  for (const Row& row : rows) Check(row);
}

TEST(KitUiRunTest, DrawingOnImageBuffers) {
  Check({"case drawing",
         {"inset 5: 0 0 0 0", "inset 4: 4 4 6 6", "point in: left-top 1 right 0 bottom 0 last 1",
          "colour index 205 a00000 unknown 000000", "channel 8080 paints 808080 reads 8000",
          // A 70000-pixel rectangle is clamped to an empty one: no buffer.
          "failed buffer 0 context 0", "failed buffer: pixels kept 1 target current 1",
          "buffered while drawing ffffff", "buffered at its end 0000ff target current 1"}});
}

// What a context draws into goes while it draws: nothing is drawn, copied
// or freed twice, and the dialog's context is current no longer.
TEST(KitUiRunTest, DrawingAfterItsTargetIsGone) {
  Check({"case stale", {"stale: current after a gone target 1, after a gone buffer pixel ffffff, after a gone dialog 0"}});
}

TEST(KitUiRunTest, TheFontsLineHeightIsAscentDescentAndLeading) {
  for (const std::string& line : RunPlugIn("case drawing", "")) {
    int height = 0, ascent = 0, descent = 0, leading = 0, size = 0;
    if (std::sscanf(line.c_str(), "font line %d ascent %d descent %d leading %d size %d", &height, &ascent, &descent,
                    &leading, &size) != 5)
      continue;
    EXPECT_GT(height, 0);
    EXPECT_EQ(height, ascent + descent + leading) << line;
    return;
  }
  ADD_FAILURE() << "no font line";
}

TEST(KitUiRunTest, TextsReadBackByKindAndLimits) {
  CheckAll({
      {"case text LONG 1 100 0 250 <empty> 12abc",
       {"text LONG 0 -> 1", "text LONG 250 -> 100", "text LONG <empty> -> 1", "text LONG 12abc -> 12"}},
      {"case text DOUB none none -2.5 3,5", {"text DOUB -2.5 -> -2.5", "text DOUB 3,5 -> 3"}},
      // An empty text keeps the previous value, limited.
      {"case text FLOT 0 10 from 50 <empty>", {"text FLOT <empty> -> 10"}},
      {"case text BYT1 10 40 300", {"text BYT1 300 -> 40"}},
      {"case text BYTE 10 40 300", {"text BYTE 300 -> 44"}},
      {"case text STRN none 32 a*40", {"text STRN a*40 -> 31"}},
  });
}

TEST(KitUiRunTest, ValuesMoveBetweenVariablesAndControls) {
  CheckAll({
      // Mask -4: the box shows bit 2 clear.
      {"case control flag",
       {"flag read checked 1 -> fb", "flag read checked 0 -> f4", "flag write 4 -> checked 0",
        "flag write fb -> checked 1"}},
      {"case control popup", {"popup host 0 reads 1", "popup write 1 -> host 0"}},
      {"case control tabs", {"tabs host 1 reads 1", "tabs write 0 -> host 0"}},
      {"case control same", {"same text: set 0 shown 7", "other text: set 1 shown 8"}},
  });
}

TEST(KitUiRunTest, TypingIsJudgedAsItGoes) {
  CheckAll({
      {"case typed LONG 0 10 - 5", {"typed LONG shown '-' -> 0 run 1"}},
      {"case typed LONG 0 10 1 1", {"typed LONG shown '1' -> 1 run 1"}},
      // No filter for a minimum of 0 without a maximum.
      {"case typed LONG 0 none - 5", {"typed LONG shown '-5' -> 0 run 1"}},
      // Only a 0 minimum is enforced while typing.
      {"case typed LONG 1 10 0", {"typed LONG shown '0' -> 1 run 1"}},
      // A negative maximum takes the minus and the digits after it.
      {"case typed LONG -10 -5 - 7", {"typed LONG shown '-7' -> -7 run 1"}},
      {"case typed STRN 0 32 a*33", {"typed STRN shown '" + std::string(32, 'a') + "' -> 31 run 1"}},
      // Characters are judged as the UTF-8 the host keeps: a dotless i is no
      // digit, an accented letter takes two of the maximum's bytes, and the
      // 3 bytes kept leave no half of one.
      {"case typed LONG 0 10 \u0131", {"typed LONG shown '' -> 0 run 1"}},
      {"case typed STRN 0 4 aaa \u00e9", {"typed STRN shown 'aaa' -> 3 run 1"}},
      {"case typed STRN 0 4 aa \u00e9", {"typed STRN shown 'aa\u00e9' -> 2 run 1"}},
      // A maximum past what the kit reads back: typing stops where it reads.
      {"case typed STRN 0 300 a*300", {"typed STRN shown '253 characters' -> 253 run 1"}},
  });
}

// A plug-in whose resource file lacks the layout: the window is inert, the
// box answers Cancel, nothing is called on a dialog that is not there.
TEST(KitUiRunTest, AWindowOverAMissingLayoutIsInert) {
  Check({"case missing", {"missing: dialog 0 size 0 0 key 1 run 0 box 2"}});
}

// A window moved to another dialog leaves none behind that names it.
TEST(KitUiRunTest, AWindowAttachedElsewhereLeavesItsFirstDialog) {
  Check({"case attach", {"attach: first names the window 0, second 1"}});
}

// The box runs its own modal loop inside the window's: each takes its own key.
TEST(KitUiRunTest, AQuestionAskedFromARunningWindowsCallbackAnswersItsOwnKey) {
  Check({"case nested", {"nested: inner 1 outer 0 dialog live 1"}});
}

TEST(KitUiRunTest, KeysRunsAndPlacement) {
  CheckAll({
      // OK disabled: Enter is taken and hits nothing; a letter is not taken.
      {"case keys", {"key 3 -> 1", "key 120 -> 0", "hit 2", "key 27 -> 1", "run 0"}},
      {"case run cancel", {"run 0 whole 5 flags 0 choice 2 text abc"}},
      // Every item is read back, also those the user left alone.
      {"case run ok", {"run 1 whole 9 flags 0 choice 2 text abc"}},
      {"case centre", {"screen 1920 1080 size 400 300 at 760 390"}, "--screen 1920x1080"},
  });
  for (const std::string& line : RunPlugIn("case keys", ""))
    EXPECT_NE(line, "hit 1");
}

TEST(KitUiRunTest, TheGripResizesInStepsOfTwoWithinItsLimits) {
  CheckAll({
      {"case grip up", {"grip up size 406 328 resized 0"}},
      {"case grip drag", {"resized 4 4", "grip drag size 410 332 resized 1"}},
      // A minimum above the maximum ends at the maximum.
      {"case grip limits", {"resized 14 -8", "grip limits size 420 320 resized 1"}},
  });
}

TEST(KitUiRunTest, ModalBoxesAndMessages) {
  CheckAll({
      {"case box markers", {"box markers: marker 'Hello' inside '^0x stays' found -1"}},
      {"case box empty", {"box empty: marker '^0' inside '^0x stays' found 6"}},
      // The check box does not end the box; another push button ends it without OK.
      {"case box clicks", {"box hit 8", "box hit 15", "box clicks: run 0"}},
      {"case box ok", {"box hit 1", "box ok: run 1"}},
      {"case message ask-ok", {"message ask-ok -> 1"}},
      {"case message ask-cancel", {"message ask-cancel -> 2"}},
      {"case message alert", {"message alert shows 'The frames are gone.'"}},
  });
}

TEST(KitUiRunTest, ItemsAndImageArrays) {
  CheckAll({
      {"case onebased", {"one-based: type 15 stored 0 reads 1", "one-based: set 5 stores 4 reads 5"}},
      {"case images",
       {"images: 25 ids load 20; after a 0 100; cicn only 1 10 x 8 pixel 209030; after a missing one 100"}},
  });
}

TEST(KitUiRunTest, PopupListsOpenTrackAndDraw) {
  const std::string entries = " +One - !Three Four";
  CheckAll({
      {"case popup 1 none", {"popup none: size 24 4 -> 0 checks  highlights 0 shown 0"}},
      // A separator and a disabled entry choose nothing and clear the checks.
      {"case popup 1 e1" + entries, {"popup e1: size 53 52 -> 0 checks 0000 highlights 0 shown 0"}},
      {"case popup 1 e2" + entries, {"popup e2: size 53 52 -> 0 checks 0000 highlights 0 shown 0"}},
      {"case popup 1 e3" + entries, {"popup e3: size 53 52 -> 4 checks 0001 highlights 1 shown 0"}},
      // Moving within one entry highlights it once; across two, off and on.
      {"case popup 1 within0" + entries,
       {"popup within0: size 53 52 -> 1 checks 1000 highlights 1 shown 0"}},
      {"case popup 1 e0+e3" + entries, {"popup e0+e3: size 53 52 -> 4 checks 0001 highlights 3 shown 0"}},
      {"case popup 1 none" + entries,
       {"popup frame: outline 000000 000000 top-left ffffff ffffff bottom-right 666666 666666"}},
  });
}

// Its draw and click callbacks would reach freed memory (the sanitizer's
// build stops there).
TEST(KitUiRunTest, APopupGoneBeforeItsDialogIsNeverCalled) {
  Check({"case gone", {"gone: held 1 then 0 run 0"}});
}

TEST(KitUiRunTest, TheScrollBarFollowsTheMouse) {
  CheckAll({
      // Disabled pictures (grounds e8, e9), the track where a thumb would be.
      {"case scroller disabled",
       {"scroller disabled: parts e8e8e8 e9e9e9 below the arrow ebebeb",
        "scroller disabled: click taken 1 value 0 reports 0"}},
      // Pressed pictures are base + 100 + part (grounds 78 to 7b).
      {"case scroller hold",
       {"scroller hold: taken 1 value 4 reports 2 (4 4) flags 0",
        "scroller hold: first report drew 787878 c9c9c9 cacaca cbcbcb"}},
      {"case scroller hold-second",
       {"scroller hold-second: taken 1 value 6 reports 2 (6 6) flags 0",
        "scroller hold-second: first report drew c8c8c8 797979 cacaca cbcbcb"}},
      {"case scroller reenter", {"scroller reenter: taken 1 value 3 reports 4 (4 4 3 3) flags 0"}},
      {"case scroller thumb-end",
       {"scroller thumb-end: taken 1 value 10 reports 4 (5 6 10 10) flags 0",
        "scroller thumb-end: first report drew c8c8c8 c9c9c9 7a7a7a cbcbcb",
        "scroller thumb-end: arrows 91-107 233-249 thumb 221-233"}},
      {"case scroller thumb-start",
       {"scroller thumb-start: taken 1 value 0 reports 3 (5 0 0) flags 0",
        "scroller thumb-start: arrows 91-107 233-249 thumb 107-119"}},
      // Damaged pictures: the one with a sound 'cicn' (10 x 8) falls back to
      // it and its arrow steps; the others are no pictures and draw nothing.
      {"case scroller damaged",
       {"scroller damaged: loaded 10000000000000000000 parts 91-99 249-249 159-159 click taken 1 value 4 reports 2"}},
      {"case scroller page-up",
       {"scroller page-up: taken 1 value 2 reports 2 (2 2) flags 0",
        "scroller page-up: first report drew c8c8c8 c9c9c9 cacaca 7b7b7b"}},
      {"case scroller page-down", {"scroller page-down: taken 1 value 8 reports 2 (8 8) flags 0"}},
  });
}

}  // namespace

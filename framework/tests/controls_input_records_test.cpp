// Layout records of the input controls: compiled, read and written back to
// the same bytes; older edit text records read as the current form.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "framework/controls/control_support.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/scroller.h"
#include "framework/controls/slider.h"
#include "framework/draw/fonts.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/layout_test_support.h"

namespace {

// Checks that the layout records of input controls survive a round trip: source text is compiled
// to bytes, loaded into the window's view tree and written back, and the two byte strings are
// compared. Compile wraps the views in a ParentWindow, Load turns the bytes into views and
// WriteLayout turns the tree back into bytes. The fixture's file member holds the resource that
// Load installed last. The version 1 test cuts up a version 2 record to build the old form and
// expects version 2 bytes from the writer.
class InputRecords : public ControlsTest {
 protected:
  // Window fitting is off only while the tree loads. It is turned on again before the assertion,
  // so that a load returning false does not leave it off for later tests. A failed assertion
  // returns from Load alone; the caller runs on.
  void Load(const std::vector<std::uint8_t>& bytes) {
    file = std::make_unique<LayoutFile>(std::vector<std::pair<int, std::vector<std::uint8_t>>>{{300, bytes}});
    FWSetWindowFitting(false);
    const bool loaded = control->ViewMngr().LoadFromResource(300);
    FWSetWindowFitting(true);
    ASSERT_TRUE(loaded);
    control->ViewMngr().ShowTree();
  }
  static std::vector<std::uint8_t> Compile(const std::string& views) {
    try {
      return CompileLayout("ids 1100 view ParentWindow { frame 0 0 400 300\n" + views + "\n}");
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    // Reached only after the failure was recorded. Compiling the same text again lets the
    // exception out, which ends the test.
    return CompileLayout("ids 1100 view ParentWindow { frame 0 0 400 300\n" + views + "\n}");
  }
  // The height is one line of the control font plus 6; leading is fetched but not added. Ascent 12
  // and descent 3 would give 21, and so a box from 20 to 41.
  static int LineHeight() {
    std::int32_t ascent = 0, descent = 0, leading = 0;
    FWGetFontMetrics(FWControlFont(), ascent, descent, leading);
    return ascent + descent + 6;
  }
  std::unique_ptr<LayoutFile> file;
};

TEST_F(InputRecords, CompiledReadAndWrittenBackGiveTheSameBytes) {
  const std::string bottom = std::to_string(20 + LineHeight());
  const int label = FWControlTextWidth(FWDynamicString("Size"));
  // The label stands left of the box at 100 with a gap of 2, so the frame starts that much
  // earlier: a label 24 wide gives 74.
  const std::string labelled = std::to_string(100 - label - 2);
  const std::vector<std::uint8_t> bytes = Compile(
      "view EditText { frame 10 20 90 " + bottom + " id 1 box 10 20 90 " + bottom + " numbermode kind 3 stored 9 }\n"
      "view EditText { frame " + labelled + " 20 180 " + bottom + " id 2 box 100 20 180 " + bottom +
      " label \"Size\" testmode expression kind -1 }\n" R"(
      view Scroller { frame 10 50 26 150 id 3 scroll 20 100 30 80 5 20 80 }
      view RadioButtonSet { frame 40 50 96 92 id 4 button "A" 41 51 53 63 40 50 97 65 56 61
                            button "B" 41 65 53 77 40 64 97 79 56 75 button "C" 41 79 53 91 40 78 97 93 56 89
                            value 2 stored 7 labelwidth 40 }
      )");
  const std::optional<std::string> dump = DumpLayout(bytes);
  ASSERT_TRUE(dump.has_value());
  EXPECT_EQ(CompileLayout(*dump), bytes) << *dump;
  Load(bytes);
  auto* real = dynamic_cast<EditText*>(control->ViewMngr().FindViewById(1));
  ASSERT_NE(real, nullptr);
  EXPECT_TRUE(real->IsNumberMode());
  EXPECT_EQ(real->GetNumberKind(), 3);
  auto* set = dynamic_cast<RadioButtonSet*>(control->ViewMngr().FindViewById(4));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetValue(), 2);
  EXPECT_EQ(set->GetLabel(1).text, FWDynamicString("B"));
  const std::vector<std::uint8_t> written = WriteLayout(control);
  EXPECT_EQ(written, bytes) << DumpLayout(written).value_or("(no text form)") << "\n---\n" << *dump;

  // A slider, which has no source form, comes back the same from its bytes.
  control->ViewMngr().NewViewTree();
  control->ViewMngr().ShowTree();
  auto* slider = Add(new Slider);
  slider->SetWindow(control);
  slider->SetFrame(FWRect(10, 10, 110, 26));
  slider->SetArrows(true, FWRect(10, 10, 20, 26), FWRect(100, 10, 110, 26));
  slider->SetRange(5, 45, 20, 5);
  slider->SetItemId(6);
  const std::vector<std::uint8_t> sliderBytes = WriteLayout(control);
  Load(sliderBytes);
  auto* back = dynamic_cast<Slider*>(control->ViewMngr().FindViewById(6));
  ASSERT_NE(back, nullptr);
  // SetRange was given 5, 45, 20 and 5, yet 25 and 10 are read back: each is 5 more than the
  // argument.
  EXPECT_EQ(back->GetValue(), 25);
  EXPECT_EQ(back->GetStep(), 10);
  EXPECT_EQ(WriteLayout(control), sliderBytes);
}

TEST_F(InputRecords, AVersion1EditTextReadsAsItsVersion2Form) {
  const std::string bottom = std::to_string(20 + LineHeight());
  const std::vector<std::uint8_t> current =
      Compile("view EditText { frame 10 20 90 " + bottom + " id 1 box 10 20 90 " + bottom +
              " label \"\" numbermode kind 1 stored 6 }");
  // The version 2 record: version, view record, box, label, three flags,
  // kind, stored value.  Version 1 has the text rectangle and the label
  // origin after the box, and a byte, two rectangles and a double before
  // the stored value.
  const std::string name = "EditText";
  auto at = std::search(current.begin(), current.end(), name.begin(), name.end());
  ASSERT_NE(at, current.end());
  // The class name is followed by a NUL, then a 4-byte length with the high byte first, then the
  // record.
  const std::size_t lengthAt = std::size_t(at - current.begin()) + name.size() + 1;
  const std::size_t recordAt = lengthAt + 4;
  const std::size_t length = std::size_t(current[lengthAt]) << 24 | std::size_t(current[lengthAt + 1]) << 16 |
                             std::size_t(current[lengthAt + 2]) << 8 | current[lengthAt + 3];
  const std::vector<std::uint8_t> record(current.begin() + std::ptrdiff_t(recordAt),
                                         current.begin() + std::ptrdiff_t(recordAt + length));
  ASSERT_EQ(record[0], 2);
  // After the box (8), the label's NUL (1), three flags, kind and stored value (8).
  const std::size_t tail = 8 + 1 + 3 + 1 + 4;
  const std::size_t viewEnd = record.size() - tail;
  std::vector<std::uint8_t> old{1};
  old.insert(old.end(), record.begin() + 1, record.begin() + std::ptrdiff_t(viewEnd));
  old.insert(old.end(), record.begin() + std::ptrdiff_t(viewEnd), record.begin() + std::ptrdiff_t(viewEnd + 8));
  // The filler is not zero, so bytes wrongly kept from it would show in the final comparison.
  old.insert(old.end(), 8 + 4, 0x11);  // text rectangle and label origin, recomputed
  old.push_back(0);                     // the label
  old.insert(old.end(), record.end() - 8, record.end() - 4);  // flags and kind
  old.insert(old.end(), 1 + 16 + 8, 0x22);                    // dropped fields
  old.insert(old.end(), record.end() - 4, record.end());      // stored value
  std::vector<std::uint8_t> bytes(current.begin(), current.begin() + std::ptrdiff_t(lengthAt));
  // The old record is 12 + 25 = 37 bytes longer than the new one, so its length is written anew;
  // 97 becomes 0, 0, 0, 97.
  for (int b = 0; b < 4; ++b) bytes.push_back(std::uint8_t(old.size() >> (24 - 8 * b)));
  bytes.insert(bytes.end(), old.begin(), old.end());
  bytes.insert(bytes.end(), current.begin() + std::ptrdiff_t(recordAt + length), current.end());
  Load(bytes);
  auto* edit = dynamic_cast<EditText*>(control->ViewMngr().FindViewById(1));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetNumberKind(), 1);
  EXPECT_NE(edit->Engine(), nullptr);
  EXPECT_EQ(WriteLayout(control), current) << DumpLayout(WriteLayout(control)).value_or("");
}

}  // namespace

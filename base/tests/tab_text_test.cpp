/*
 * Tests splitting tab-separated text into cells, and finding its size and where its rows start.
 * Cells collects what repeated ReadTabCell calls report, and the position carried between the
 * calls is what moves through the text.
 */
#include "base/tab_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Cells(const std::string& text) {
  std::vector<std::string> cells;
  std::int32_t position = 0;
  unsigned char cell[256];
  // The limit ends the loop if the position stops advancing and the end is not reported.
  for (int guard = 0; guard < 1000; ++guard) {
    // Preset to a value that is none of the expected ones, so a call that leaves it unset shows
    // up.
    int status = 99;
    ReadTabCell(cell, text.data(), std::int32_t(text.size()), position, status);
    if (status == kTabTextEnd) {
      EXPECT_EQ(cell[0], 0);
      cells.push_back("<end>");
      break;
    }
    cells.push_back(status == kTabRowEnd ? "<row>" : std::string(reinterpret_cast<char*>(cell + 1), cell[0]));
  }
  return cells;
}

TEST(TabText, CellsRowEndsAndTheEnd) {
  EXPECT_EQ(Cells("a\tb\rc\td\r"), (std::vector<std::string>{"a", "b", "<row>", "c", "d", "<row>", "<end>"}));
  // Line feeds belong to the cell; an empty cell before a row end is not reported.
  EXPECT_EQ(Cells("x\n\t\ry"), (std::vector<std::string>{"x\n", "<row>", "y", "<end>"}));
  EXPECT_EQ(Cells("\t\t"), (std::vector<std::string>{"", "", "<end>"}));
  EXPECT_EQ(Cells(""), (std::vector<std::string>{"<end>"}));
}

TEST(TabText, LongCellsAreSplitAt255Characters) {
  const std::string text = std::string(300, 'q') + "\tz";
  const auto cells = Cells(text);
  // 300 characters come as 255 and 45, followed by "z" and the end mark.
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[0].size(), 255u);
  EXPECT_EQ(cells[1], std::string(45, 'q'));
  EXPECT_EQ(cells[2], "z");
}

TEST(TabText, CountsAndRowPositions) {
  const std::string text = "a\tb\rc\td\r";
  std::int32_t columns = -1, rows = -1;
  CountTabTable(text.data(), std::int32_t(text.size()), columns, rows);
  EXPECT_EQ(columns, 2);
  // Each return starts another row, so two of them give three rows. The last is empty and starts
  // at 8, the length of the text. Empty text counts as one row without columns.
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(TabRowPosition(text.data(), std::int32_t(text.size()), 1), 0);
  EXPECT_EQ(TabRowPosition(text.data(), std::int32_t(text.size()), 2), 4);
  EXPECT_EQ(TabRowPosition(text.data(), std::int32_t(text.size()), 3), 8);
  EXPECT_EQ(TabRowPosition(nullptr, 10, 2), 0);
  CountTabTable(nullptr, 0, columns, rows);
  EXPECT_EQ(columns, 0);
  EXPECT_EQ(rows, 1);
}

}  // namespace

// Rows of the tests' table fixtures: fields apart by '|', '#' lines skipped.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace VUZ::testing {

// A file that cannot be opened gives no rows and no error.
inline std::vector<std::vector<std::string>> fixtureRows(const std::string& name) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream split(line);
    // Empty fields inside a row are kept, but a final '|' adds none: "a||b|" gives "a", "" and
    // "b".
    for (std::string field; std::getline(split, field, '|');) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

// Reads blank-separated numbers up to the first text that is none: "1 2.5 x 3" gives 1 and 2.5.
inline std::vector<double> numbers(const std::string& field) {
  std::vector<double> values;
  std::istringstream in(field);
  for (double v; in >> v;) values.push_back(v);
  return values;
}

}  // namespace VUZ::testing

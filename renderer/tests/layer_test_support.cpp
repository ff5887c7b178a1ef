/*
 * Runs the summary script unquoted, so each point becomes its own argument.
 */
#include "layer_test_support.h"

std::string PsdSummary(const std::string& psd, const std::string& points) {
  return Shell("/usr/bin/python3 " TEST_DATA_DIR "/layers/psd_summary.py " + psd + " " + points);
}

#pragma once
// The deformer tests' program: the table registered, the resources open,
// a headless window system, and a context whose element side records every
// request it is sent and answers them as a channel layer would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/deformers/deformer_records.h"
#include "animator/deformers/deformer_requests.h"

class FWHeadlessWindowSystem;

namespace deformers_test {

struct SentRequest {
  std::string code;      // the request code, e.g. "ADCH"
  std::string detail;    // the notification or value kind, when it has one
  std::string name;
  std::int32_t id = 0;
};

// Records requests; 'ADCH', 'ADRG' and 'ADFM' answer fresh ids from 100,
// 'GDCH' of a channel in `values` writes it.
class RecordingElement {
 public:
  static RecordingElement* current;
  std::vector<SentRequest> sent;
  std::int32_t nextId = 100;
  std::vector<std::pair<std::int32_t, std::vector<double>>> values;
  // The name the region had when its undo step was recorded ('UNST').
  std::vector<std::string> namesAtUndo;
  DeformerContext* context = nullptr;

  std::int32_t Count(const std::string& code) const;
  static std::int32_t Callback(Atlas::FourCC code, DeformerRequest* request);
};

class DeformersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A context with the recording element side.
  DeformerContext* NewContext();
  // The notices ('UDCH' codes) sent since the last clear, in order.
  std::vector<std::string> Notices() const {
    std::vector<std::string> out;
    for (const auto& s : element.sent)
      if (s.code == "UDCH") out.push_back(s.detail);
    return out;
  }

  RecordingElement element;
  FWHeadlessWindowSystem* ws = nullptr;
  std::vector<DeformerContext*> contexts_;
  static inline int resources_ = 0;
};

}  // namespace deformers_test

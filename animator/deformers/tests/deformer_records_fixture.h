#pragma once
// The deformers on real element records: their services installed, the
// built-in kinds registered and the project file's deformer chunks read;
// the slots they filled emptied again after each test.
#include <cstdint>

#include "animator/files/tests/element_record_fixture.h"

struct Element;

namespace deformers_test {

class DeformerRecordsTest : public element_records_test::ElementRecordTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // An element of the kind with an empty context of its own.
  Element* WithContext(std::int32_t kind);
};

}  // namespace deformers_test

#pragma once
// The groups an exporter writes, in the source's walk order, with their
// names: taken before writing, so that the walk is not disturbed by the
// calls that read each group.
#include <cstdint>
#include <string>
#include <vector>

#include "animator/translators/translator_status.h"

namespace BabelLib {

class Bab_ExportSource;

struct ExportedGroup {
  int id;
  std::string name;
};

std::vector<ExportedGroup> ExportedGroups(Bab_ExportSource& source);

// An exporter's status entry and its progress phase "Groups" of `steps`
// steps, both titled with the module's description, for one scope.
class ExportProgress {
 public:
  ExportProgress(const char* title, std::int32_t steps) {
    StatusScopeNew(status_, title, 60);
    StatusScopeNewB(phase_, title, "Groups", 0, steps, 60);
  }

 private:
  StatusHandle status_;
  PhaseHandle phase_;  // released first
};

}  // namespace BabelLib

/*
 * Collects the group ids before selecting any group, then reads each name; the last group stays
 * selected, so a writer must select each group again before reading it.
 */
#include "animator/translators/export/exported_groups.h"

#include "animator/translators/bab_export_source.h"
#include "animator/translators/group.h"

namespace BabelLib {

std::vector<ExportedGroup> ExportedGroups(Bab_ExportSource& source) {
  std::vector<int> ids;
  for (GroupSpace::Group* g = source.FirstGroup(); g; g = source.NextGroup()) ids.push_back(g->id);
  std::vector<ExportedGroup> groups;
  for (int id : ids) {
    source.SetCurrentGroup(id);
    std::string name;
    source.GetGroupName(name);
    groups.push_back({id, name});
  }
  return groups;
}

}  // namespace BabelLib

/*
 * Rearranges imported groups in two independent ways. One builds a tree from the parent ids, puts
 * neighbouring siblings whose names begin with the same words under a new parent, then empties the
 * translator's table and reinserts the tree with fresh ids. The other cuts one working mesh by
 * material, by connected piece or by both, and writes the non-empty parts into groups inserted
 * after the source. While the tree is reshaped the groups are held by raw pointer; nodes own only
 * the prefix groups made here.
 */
#include "animator/translators/mesh/group_split.h"

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "animator/feedback/busy_cursor_services.h"
#include "animator/translators/group.h"
#include "animator/translators/mesh/group_mesh_transfer.h"
#include "animator/translators/mesh/mesh_topology.h"
#include "animator/translators/translator_status.h"
#include "animator/translators/tw_translator.h"

using GroupSpace::Group;

namespace {

// Nodes live on the heap, so plain pointers to them stay good while their unique_ptrs move from
// list to list.
struct NameNode {
  Group* group = nullptr;
  std::unique_ptr<Group> made;  // a prefix group until the table takes it
  std::vector<std::unique_ptr<NameNode>> children;
};
using NameList = std::vector<std::unique_ptr<NameNode>>;

// Only adjacent siblings are joined, as the list is not sorted. "Arm Left", "Arm Right", "Leg"
// gives a prefix length of 3 and becomes "Arm", holding "Left" and "Right", followed by "Leg".
void RegroupList(NameList& list) {
  try {
    std::size_t a = 1;
    NameNode* current = nullptr;
    while (a < list.size()) {
      if (!current) {
        const int len = CommonWordPrefix(list[a - 1]->group->name, list[a]->group->name);
        if (len == 0) {
          ++a;
          continue;
        }
        auto node = std::make_unique<NameNode>();
        node->made = std::make_unique<Group>();
        node->group = node->made.get();
        node->group->name = list[a]->group->name.substr(0, len);
        // The extra 1 takes the space after the prefix. The names must be cut before the recursion
        // below, which compares what is left of them.
        for (std::size_t k : {a - 1, a}) list[k]->group->RemoveNamePrefix(static_cast<unsigned>(len) + 1);
        node->children.push_back(std::move(list[a - 1]));
        node->children.push_back(std::move(list[a]));
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(a));
        list[a - 1] = std::move(node);
        current = list[a - 1].get();
      } else if (NameExtendsPrefix(*current->group, *list[a]->group)) {
        list[a]->group->RemoveNamePrefix(static_cast<unsigned>(current->group->name.size()) + 1);
        current->children.push_back(std::move(list[a]));
        // After the erase, a already indexes the next candidate, so it is not advanced.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(a));
      } else {
        // The name that did not fit starts the next pair; the finished prefix group is not
        // compared again.
        ++a;
        current = nullptr;
      }
    }
  } catch (...) {
    // A list that cannot be regrouped keeps what was done; the others go on.
  }
  for (auto& node : list)
    if (node) RegroupList(node->children);
}

// Works depth first with one shared counter, so a parent enters the table before its children and
// has the lower id.
void Reinsert(TW_Translator& translator, NameList& list, int parentId, int& next) {
  for (auto& node : list) {
    if (!node) continue;
    node->group->parentId = parentId;
    const int id = next++;
    translator.InsertGroup(id, node->made ? node->made.release() : node->group);
    Reinsert(translator, node->children, id, next);
  }
}

}  // namespace

// A space counts only when both names have it and it ends a word. "Arm Left" and "Arm Lower" agree
// up to "Arm L" but give 3; two names that are both "Arm" give 0.
int CommonWordPrefix(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  int recorded = 0;
  for (std::size_t i = 0; i < n && a[i] == b[i]; ++i)
    if (i > 0 && a[i] == ' ' && a[i - 1] != ' ') recorded = static_cast<int>(i);
  return recorded;
}

// At least one character must follow the space, so cutting the prefix cannot leave an empty name.
bool NameExtendsPrefix(const Group& prefixGroup, const Group& group) {
  const std::string& p = prefixGroup.name;
  const std::string& n = group.name;
  return n.size() > p.size() + 1 && n.compare(0, p.size(), p) == 0 && n[p.size()] == ' ';
}

void ImportBuildNameHierarchy(TW_Translator& translator) {
  // All nodes first, then the links: a parent with a higher id than its
  // child is found too, and no group is left out of the tree.
  std::map<int, NameNode*> byId;
  std::vector<std::unique_ptr<NameNode>> nodes;
  for (Group* g = translator.FirstGroup(); g; g = translator.NextGroup()) {
    nodes.push_back(std::make_unique<NameNode>());
    nodes.back()->group = g;
    byId[g->id] = nodes.back().get();
  }
  // The seen set ends the walk when the chain runs into a loop that does not contain target.
  const auto reaches = [&](const Group* from, const Group* target) {
    std::set<const Group*> seen;
    for (const Group* g = from; g && seen.insert(g).second;) {
      if (g == target) return true;
      auto it = byId.find(g->parentId);
      g = g->parentId >= 0 && it != byId.end() ? it->second->group : nullptr;
    }
    return false;
  };
  NameList roots;
  std::vector<std::pair<NameNode*, std::unique_ptr<NameNode>>> links;
  for (auto& node : nodes) {
    const Group* g = node->group;
    auto parent = byId.find(g->parentId);
    // A parent chain that loops back makes the group a root rather than lose it.
    if (g->parentId < 0 || parent == byId.end() || reaches(parent->second->group, g))
      roots.push_back(std::move(node));
    else
      links.emplace_back(parent->second, std::move(node));
  }
  for (auto& [parent, child] : links) parent->children.push_back(std::move(child));
  RegroupList(roots);
  // The tree still points at the Group objects, so this step relies on them outliving their table
  // entries.
  translator.ForgetGroups();
  int next = 0;
  Reinsert(translator, roots, -1, next);
}

// On false, materials may already be overwritten, so the caller has to reset it; on true, names
// runs in step with materials.
bool ImportMaterialNames(TW_Translator& translator, const PolyMesh& mesh, std::vector<int>& materials,
                         std::vector<std::string>& names) {
  const int count = translator.GetMaterialCount();
  if (count == 0) return false;
  MeshMaterials(mesh, materials);
  if (materials.empty() || (materials.size() == 1 && materials[0] < 0)) return false;
  names.clear();
  for (int m : materials) names.push_back(m >= 0 && m < count ? translator.GetMaterialName(m) : "<unnamed>");
  return true;
}

void ImportExtractSurfaces(TW_Translator& translator, int& groupIndex, const MeshImportOptions& options,
                           PolyMesh& mesh) {
  bool byMaterial = options.SeparateMode == 1 || options.SeparateMode == 3;
  bool byPiece = options.SeparateMode == 2 || options.SeparateMode == 3;
  const std::string name = translator.GetGroup(groupIndex)->name;
  std::vector<int> materials{-1};
  std::vector<std::string> names{""};
  if (byMaterial) byMaterial = ImportMaterialNames(translator, mesh, materials, names);
  // A single placeholder entry lets the material loop below run once per piece.
  if (!byMaterial) materials = {-1}, names = {""};
  std::vector<int> labels, pieces{1};
  if (byPiece) {
    MeshBuildEdges(mesh);
    MeshLabelPieces(mesh, labels, false);
    SortedDistinct(labels, pieces);
    if (pieces.size() < 2) byPiece = false, pieces = {1};
  }
  if (!byMaterial && !byPiece) {
    ImportWriteGroup(*translator.GetGroup(groupIndex), mesh);
    return;
  }
  // New groups take consecutive places. For groupIndex 4 with two pieces of two materials each,
  // the pieces become 5 and 8, their materials 6, 7 and 9, 10, and groupIndex ends at 10.
  int next = groupIndex + 1;
  BabelLib::PhaseScope phase("Exracting Surfaces", "Surface", 0, static_cast<std::int32_t>(pieces.size()), 60);
  for (int piece : pieces) {
    BabelLib::StatusAdvanceProgress();
    PollUserCancel();
    int pieceGroup = -1;
    for (std::size_t m = 0; m < materials.size(); ++m) {
      PolyMesh part;
      const std::optional<int> material = byMaterial ? std::optional<int>(materials[m]) : std::nullopt;
      const std::optional<int> label = byPiece ? std::optional<int>(piece) : std::nullopt;
      // A piece need not use every material. Skipping here, before the piece group is made, avoids
      // empty groups.
      if (MeshExtractFacets(mesh, label, material, byPiece ? &labels : nullptr, part) == 0) continue;
      if (byPiece && pieceGroup < 0) {
        Group* g = translator.InsertGroupAt(static_cast<unsigned>(next));
        char text[64];
        std::snprintf(text, sizeof text, "_%ld", static_cast<long>(piece));
        g->name = name + text;
        g->parentId = groupIndex;
        pieceGroup = next++;
        // Without a material split the piece group holds the geometry itself.
        if (!byMaterial) {
          ImportWriteGroup(*g, part);
          break;
        }
      }
      Group* g = translator.InsertGroupAt(static_cast<unsigned>(next));
      g->name = names[m];
      g->parentId = pieceGroup >= 0 ? pieceGroup : groupIndex;
      ImportWriteGroup(*g, part);
      ++next;
    }
  }
  translator.GetGroup(groupIndex)->Clear();
  groupIndex = next - 1;
}

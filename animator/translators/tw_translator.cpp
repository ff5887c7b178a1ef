/*
 * Holds one file's groups, materials and element records between the importer that writes them and
 * the exporter that reads them. Groups are stored under the caller's key, and the coordinate and
 * polygon calls work on the group currentGroup_ selects: setters do nothing without one, while
 * reading an entry requires one. A group's own id, which parentId refers to, is separate from its
 * key. Removing groups resets the walk that FirstGroup and NextGroup share.
 */
#include "animator/translators/tw_translator.h"

#include <set>
#include <unordered_map>

namespace {

// The record at the index, appending default records up to it.
template <class Record>
Record* RecordAt(std::vector<std::unique_ptr<Record>>& records, int index) {
  while (static_cast<int>(records.size()) <= index) records.push_back(std::make_unique<Record>());
  // Records are held by pointer, so growing the list does not move those already handed out. Index
  // 2 on an empty list appends three records. The index must not be negative.
  return records[index].get();
}

}  // namespace

// Starting at the end makes a first NextGroup act as FirstGroup. groups_ is declared before
// walkPosition_ and so already exists here.
TW_Translator::TW_Translator() : walkPosition_(groups_.end()) {}

TW_Translator::~TW_Translator() = default;

void TW_Translator::BeginImport() {
  groups_.clear();
  ForgetWalk();
  cameras_.clear();
  materials_.clear();
  currentGroup_ = -1;
  currentMaterial_ = 0;
  cameraIndex_ = 0;
}

// Null when the selected key has no entry, as can happen after SetCurrentGroup; unlike
// SelectGroup, this creates nothing.
GroupSpace::Group* TW_Translator::Current() {
  auto found = groups_.find(currentGroup_);
  return found == groups_.end() ? nullptr : found->second.get();
}

void TW_Translator::SelectGroup(int id) {
  currentGroup_ = id;
  if (groups_.count(id)) return;
  auto group = std::make_unique<GroupSpace::Group>();
  // The id is the table's size before the insertion, not the key: selecting keys 10 and 20 in an
  // empty table gives ids 0 and 1.
  group->id = static_cast<int>(groups_.size());
  groups_.emplace(id, std::move(group));
}

GroupSpace::Group* TW_Translator::GetGroup(int id) {
  auto found = groups_.find(id);
  return found == groups_.end() ? nullptr : found->second.get();
}

void TW_Translator::RemoveGroup(int id) {
  auto found = groups_.find(id);
  if (found == groups_.end()) return;
  const GroupSpace::Group& removed = *found->second;
  // Children move up to the removed group's parent: with 0 above 1 above 2, removing 1 leaves 2
  // under 0. This has to precede the erase, which destroys the group that `removed` refers to.
  for (auto& [key, group] : groups_) {
    if (group.get() != &removed && group->parentId == removed.id) group->parentId = removed.parentId;
  }
  groups_.erase(found);
  ForgetWalk();
}

// One walk for all: removing them one by one walks every group each time.
void TW_Translator::RemoveGroups(const std::vector<int>& ids) {
  // Keeps the parent ids as they were before the loop below rewrites them, so the order in which
  // groups are visited does not matter.
  std::unordered_map<int, int> parentOfRemoved;  // group id -> its parent id
  for (int key : ids) {
    auto found = groups_.find(key);
    if (found != groups_.end()) parentOfRemoved.emplace(found->second->id, found->second->parentId);
  }
  if (parentOfRemoved.empty()) return;
  for (const auto& [key, group] : groups_) {
    // Up through removed groups, at most once past each, so a cycle ends.
    std::size_t steps = 0;
    // With 0 above 1 above 2 above 3 and both 1 and 2 removed, group 3 climbs from 2 to 1 to 0 and
    // stops, as 0 is not in the map. The id test keeps a group from becoming its own parent.
    for (auto up = parentOfRemoved.find(group->parentId);
         up != parentOfRemoved.end() && steps++ < parentOfRemoved.size() && up->first != group->id;
         up = parentOfRemoved.find(group->parentId))
      group->parentId = up->second;
  }
  for (int key : ids) groups_.erase(key);
  ForgetWalk();
}

void TW_Translator::RemoveEmptyGroups() {
  if (!IsDxfSource()) return;
  // Keys are collected first because RemoveGroup erases from the map being walked.
  std::vector<int> empty;
  for (const auto& [key, group] : groups_) {
    if (group->points->items.empty()) empty.push_back(key);
  }
  for (int key : empty) RemoveGroup(key);
}

void TW_Translator::RemoveGroupsWithoutGeometry() {
  std::vector<int> bare;
  for (const auto& [key, group] : groups_) {
    // Either list being empty is enough, so a group with points but no polygons goes too, whatever
    // the source format.
    if (group->points->items.empty() || group->polygonStarts->items.empty()) bare.push_back(key);
  }
  for (int key : bare) RemoveGroup(key);
}

void TW_Translator::SetGroupName(const char* name) {
  if (GroupSpace::Group* group = Current()) group->name = name ? name : "";
}

// The pointer leads into the group's own string and lasts only until the name changes or the group
// is removed.
const char* TW_Translator::GetGroupName() {
  GroupSpace::Group* group = Current();
  return group ? group->name.c_str() : "";
}

void TW_Translator::GetGroupName(std::string& out) { out = GetGroupName(); }

int TW_Translator::CountChildGroups(int parentId, bool recursive) {
  std::set<const GroupSpace::Group*> counted;
  return CountChildren(parentId, recursive, counted);
}

// Parent ids come from files: each group counts once, so that a cycle among
// them ends.
int TW_Translator::CountChildren(int parentId, bool recursive, std::set<const GroupSpace::Group*>& counted) {
  // Groups with a negative parentId are therefore nobody's children and cannot be counted through
  // this call.
  if (parentId < 0) return 0;
  int count = 0;
  for (const auto& [key, group] : groups_) {
    // The parent test comes before the insert, so only real children are marked as counted. With 0
    // above 1 above 2, group 0 has one direct child and two in all.
    if (group->parentId != parentId || !counted.insert(group.get()).second) continue;
    count += 1;
    if (recursive) count += CountChildren(group->id, true, counted);
  }
  return count;
}

void TW_Translator::GetChildGroupCounts(int* direct, int* all) {
  *direct = CountChildGroups(currentGroup_, false);
  *all = CountChildGroups(currentGroup_, true);
}

void TW_Translator::CopyPoint(int from, int to) {
  GroupSpace::Group* group = Current();
  if (!group || from < 0 || static_cast<std::size_t>(from) >= group->points->items.size()) return;
  // Taken by value, since a reference into the list would dangle if SetPoint had to grow it.
  const TW_Point3<float> point = group->points->items[from];
  group->SetPoint(to, point);
}

int TW_Translator::GetPointCount() {
  GroupSpace::Group* group = Current();
  return group ? static_cast<int>(group->points->items.size()) : 0;
}

void TW_Translator::ClearGroup(int id) {
  if (GroupSpace::Group* group = GetGroup(id)) group->Clear();
}

GroupSpace::Group* TW_Translator::FirstGroup() {
  walkPosition_ = groups_.begin();
  return walkPosition_ == groups_.end() ? nullptr : walkPosition_->second.get();
}

GroupSpace::Group* TW_Translator::NextGroup() {
  // After the null that ends a walk, the next call starts again: two groups give first, second,
  // null, first.
  if (walkPosition_ == groups_.end()) return FirstGroup();
  ++walkPosition_;
  return walkPosition_ == groups_.end() ? nullptr : walkPosition_->second.get();
}

void TW_Translator::SetPoint(int index, double x, double y, double z) {
  if (GroupSpace::Group* group = Current()) {
    group->SetPoint(index, {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
  }
}

void TW_Translator::SetNormal(int index, float x, float y, float z) {
  if (GroupSpace::Group* group = Current()) group->SetNormal(index, {x, y, z});
}

void TW_Translator::SetColor(int index, unsigned char a, unsigned char r, unsigned char g, unsigned char b) {
  if (GroupSpace::Group* group = Current()) group->SetPointColor(index, a, r, g, b);
}

void TW_Translator::SetTexCoord(int index, float u, float v, float w) {
  if (GroupSpace::Group* group = Current()) group->SetTexCoord(index, {u, v, w});
}

// Per point only: corner-indexed normals and texture coordinates (an OBJ
// file's) are no list of one entry per point to export.
bool TW_Translator::HasNormals() {
  GroupSpace::Group* group = Current();
  return group && group->PointNormalData();
}

bool TW_Translator::HasColors() {
  GroupSpace::Group* group = Current();
  return group && !group->pointColors->items.empty();
}

bool TW_Translator::HasTexCoords() {
  GroupSpace::Group* group = Current();
  return group && group->PointTexCoordData();
}

// This and the getters below check nothing: a group must be selected and the index must lie within
// its list.
void TW_Translator::GetPoint(int index, double* x, double* y, double* z) {
  const TW_Point3<float>& p = Current()->points->items[index];
  *x = p.x;
  *y = p.y;
  *z = p.z;
}

void TW_Translator::GetNormal(int index, float* x, float* y, float* z) {
  // The index is a point's number only if HasNormals answered true.
  const TW_Point3<float>& n = Current()->normals->items[index];
  *x = n.x;
  *y = n.y;
  *z = n.z;
}

void TW_Translator::GetColor(int index, unsigned char* a, unsigned char* r, unsigned char* g, unsigned char* b) {
  Current()->GetPointColor(index, a, r, g, b);
}

void TW_Translator::GetTexCoord(int index, float* u, float* v, float* w) {
  const TW_Point3<float>& t = Current()->texCoords->items[index];
  *u = t.x;
  *v = t.y;
  *w = t.z;
}

void TW_Translator::AddPolygonWithColor(int index, const std::vector<unsigned long>& points,
                                        const BabelLib::Bab_ARGB& color, unsigned char a, unsigned char r,
                                        unsigned char g, unsigned char b) {
  AddPolygon(index, points, color);
  // The colour lands in the point colours at the polygon's number.
  if (GroupSpace::Group* group = Current()) {
    // AddPolygon ignores the index it is given, so the number comes from the list after the
    // append: a third polygon sets colour 2.
    group->SetPointColor(static_cast<int>(group->polygonStarts->items.size()) - 1, a, r, g, b);
  }
}

void TW_Translator::AddPolygon(int, const std::vector<unsigned long>& points, const BabelLib::Bab_ARGB& color) {
  // The polygon takes the material selected at this moment, so SetCurrentMaterial has to come
  // before it.
  if (GroupSpace::Group* group = Current()) group->AddPolygon(points, color, currentMaterial_);
}

int TW_Translator::GetPolygonCount() {
  GroupSpace::Group* group = Current();
  return group ? static_cast<int>(group->polygonStarts->items.size()) : 0;
}

int TW_Translator::GetPolygon(int index, std::vector<unsigned long>& points) {
  GroupSpace::Group* group = Current();
  group->GetPolygonPoints(index, points);
  // Reading a polygon also selects its material, which GetCurrentMaterial then reports and a later
  // AddPolygon would use.
  currentMaterial_ = group->GetPolygonMaterial(index);
  return currentMaterial_;
}

void TW_Translator::GetPolygonColor(int index, BabelLib::Bab_ARGB* color) { Current()->GetPolygonColor(index, color); }

int TW_Translator::FindMaterialIndex(const std::string& name) {
  for (std::size_t i = 0; i < materials_.size(); ++i) {
    if (materials_[i].name == name) return static_cast<int>(i);
  }
  // An unknown name gives the count, which is the index the next AddMaterial will fill. Among
  // repeated names the first wins.
  return static_cast<int>(materials_.size());
}

BabelLib::Bab_Material* TW_Translator::FindMaterial(const std::string& name) {
  const int index = FindMaterialIndex(name);
  // Materials are stored by value, so an AddMaterial that makes the vector reallocate invalidates
  // this pointer.
  return index < GetMaterialCount() ? &materials_[index] : nullptr;
}

void TW_Translator::GetMaterial(unsigned index, BabelLib::Bab_Material& out) {
  // An index out of range leaves the caller's material untouched.
  if (index < materials_.size()) out = materials_[index];
}

int TW_Translator::GetGroupMaterial() {
  GroupSpace::Group* group = Current();
  if (!group || group->polygonMaterials->items.empty()) return 0;
  // The first polygon's material stands for the whole group; the 0 given for a group without any
  // is also a valid index.
  return group->polygonMaterials->items.front();
}

// The record is created on first use. NextCamera only moves the index, so advancing past the last
// camera adds nothing until this is called again.
BabelLib::Bab_CameraRecord* TW_Translator::CurrentCamera() { return RecordAt(cameras_, cameraIndex_); }
BabelLib::Bab_LightRecord* TW_Translator::CurrentLight() { return RecordAt(lights_, lightIndex_); }
BabelLib::Bab_SmokeRecord* TW_Translator::CurrentSmoke() { return RecordAt(smokes_, smokeIndex_); }
BabelLib::Bab_EffectorRecord* TW_Translator::CurrentEffector() { return RecordAt(effectors_, effectorIndex_); }

BabelLib::Bab_GroupHeaderRecord* TW_Translator::NewGroupHeader() {
  // Group headers have no current index: each call appends a new one, and earlier pointers stay
  // valid as the list grows.
  groupHeaders_.push_back(std::make_unique<BabelLib::Bab_GroupHeaderRecord>());
  return groupHeaders_.back().get();
}

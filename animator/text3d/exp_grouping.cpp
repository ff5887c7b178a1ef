/*
 * Turns group numbers into lists of parts and answers vertex and facet queries over them. A
 * strategy's SelectGroup finds the character, gathers its parts and hands both to Select; the
 * shared queries then walk that list. The list is empty until a group is selected, so counts read
 * zero before that. Group numbers run over the characters that have facets, while the stored
 * character index counts every character, because the name is looked up in the full text.
 */
#include "animator/text3d/exp_grouping.h"

namespace Glyphar {

namespace {

bool IsEmpty(const CharacterParts& set) {
  for (const auto& part : set.parts)
    if (part->NumFacets() > 0) return false;
  return true;
}

std::uint8_t Byte(float component) { return std::uint8_t(component * 255); }

}  // namespace

// Multiplied by the groups per character, this gives NumGroups, so it must skip the same sets as
// NonEmptyCharacter.
std::int32_t Exp_Grouping::NonEmptyCount() const {
  std::int32_t count = 0;
  for (const CharacterParts& set : parts_) count += IsEmpty(set) ? 0 : 1;
  return count;
}

std::int32_t Exp_Grouping::NonEmptyCharacter(std::int32_t m) const {
  // The countdown in m moves only on sets with facets, since the emptiness test comes first. For
  // "A B", m = 1 passes A, skips the space and returns 2. An m past the last such set falls
  // through to the last index.
  for (std::size_t i = 0; i < parts_.size(); ++i)
    if (!IsEmpty(parts_[i]) && m-- == 0) return std::int32_t(i);
  return std::int32_t(parts_.size()) - 1;
}

// The pointers are borrowed from the part sets, and all later queries dereference them, so none
// may be null.
void Exp_Grouping::Select(std::int32_t character, std::vector<const Mod_Part*> groupParts) {
  character_ = character;
  groupParts_ = std::move(groupParts);
}

void Exp_Grouping::GetGroupName(std::string& name) const {
  name = "Group ";
  std::size_t position = 0;
  // Characters can take several bytes, so the byte position is found by adding up the lengths of
  // those before.
  for (std::int32_t i = 0; i < character_; ++i) position += TextCharLength(text_, position);
  AppendCharText(TextCharCode(text_, position), name);
}

std::int32_t Exp_Grouping::NumVertices() const {
  std::int32_t n = 0;
  for (const Mod_Part* p : groupParts_) n += p->NumVertices();
  return n;
}

std::int32_t Exp_Grouping::NumFacets() const {
  std::int32_t n = 0;
  for (const Mod_Part* p : groupParts_) n += p->NumFacets();
  return n;
}

// Rewrites the argument to the part's own numbering. With parts of 8 and 4 vertices, vertex 10
// becomes vertex 2 of the second part.
const Mod_Part* Exp_Grouping::PartOfVertex(std::int32_t& vertex) const {
  for (const Mod_Part* p : groupParts_) {
    if (vertex < p->NumVertices()) return p;
    vertex -= p->NumVertices();
  }
  return nullptr;
}

void Exp_Grouping::GetVertex(std::int32_t vertex, Bvl_Point& position) const {
  if (const Mod_Part* p = PartOfVertex(vertex)) p->GetVertex(vertex, position);
}

void Exp_Grouping::GetVertexNormal(std::int32_t vertex, Bvl_Point& normal) const {
  if (const Mod_Part* p = PartOfVertex(vertex)) p->GetVertexNormal(vertex, normal);
}

void Exp_Grouping::GetVertexColor(std::int32_t vertex, std::array<std::uint8_t, 4>& argb) const {
  if (const Mod_Part* p = PartOfVertex(vertex)) {
    const RGBColor& c = p->GetColor();
    argb = {255, Byte(c.red), Byte(c.green), Byte(c.blue)};
  }
}

void Exp_Grouping::GetFacet(std::int32_t facet, IndexList& vertices) const {
  vertices.clear();
  std::int32_t offset = 0;
  for (const Mod_Part* p : groupParts_) {
    if (facet < p->NumFacets()) {
      p->GetFacet(facet, vertices);
      // The part numbers its vertices from 0, so they shift by the vertices of the parts before
      // it: after a part of 8, facet 0 1 2 becomes 8 9 10.
      for (std::int32_t& v : vertices) v += offset;
      return;
    }
    facet -= p->NumFacets();
    offset += p->NumVertices();
  }
}

Exp_Default::Exp_Default(const TextParts& parts, const TextBytes& text)
    : Exp_Grouping(parts, text), partsPerCharacter_(parts.empty() ? 0 : std::int32_t(parts[0].parts.size())) {}

std::int32_t Exp_Default::NumGroups() const { return partsPerCharacter_ == 0 ? 0 : NonEmptyCount() * partsPerCharacter_; }

void Exp_Default::SelectGroup(std::int32_t group) {
  // With 5 parts per character, group 7 is part 2 of the second character that has facets.
  const std::int32_t character = NonEmptyCharacter(group / partsPerCharacter_);
  part_ = group % partsPerCharacter_;
  const CharacterParts& set = parts_[std::size_t(character)];
  Select(character, {set.parts[std::size_t(part_)].get()});
}

void Exp_Default::GetLinkCounts(std::int32_t& first, std::int32_t& second) const {
  // The extrusion's group stands as parent of the character's other groups: with 5 parts it
  // reports 4 children, and the others report none.
  first = second = (groupParts_.size() == 1 && groupParts_[0] == Current().extrusionPart) ? partsPerCharacter_ - 1 : 0;
}

void Exp_Default::GetGroupName(std::string& name) const {
  Exp_Grouping::GetGroupName(name);
  const Mod_Part* part = groupParts_.empty() ? nullptr : groupParts_[0];
  if (dynamic_cast<const Mod_Extrusion*>(part)) return;
  if (dynamic_cast<const Mod_FrontFace*>(part)) name += " FrontFace";
  else if (dynamic_cast<const Mod_BackFace*>(part)) name += " BackFace";
  else if (dynamic_cast<const Mod_FrontBevel*>(part)) name += " FrontBevel";
  else if (dynamic_cast<const Mod_BackBevel*>(part)) name += " BackBevel";
  else name += " NEW PART";
}

namespace {
constexpr std::int32_t kExtrusionGroup = 0, kFacesGroup = 1, kBevelsGroup = 2;

// The first set speaks for all characters. Three parts make two groups, extrusion and faces; a
// fourth or fifth part adds the bevel group.
std::int32_t GroupsPerCharacter(const TextParts& parts) {
  if (parts.empty()) return 0;
  const std::size_t n = parts[0].parts.size();
  return n == 3 ? 2 : (n == 4 || n == 5) ? 3 : 0;
}
}  // namespace

Exp_SimilarSides::Exp_SimilarSides(const TextParts& parts, const TextBytes& text)
    : Exp_Grouping(parts, text), groupsPerCharacter_(GroupsPerCharacter(parts)) {}

std::int32_t Exp_SimilarSides::NumGroups() const { return NonEmptyCount() * groupsPerCharacter_; }

void Exp_SimilarSides::SelectGroup(std::int32_t group) {
  const std::int32_t character = NonEmptyCharacter(group / groupsPerCharacter_);
  kind_ = group % groupsPerCharacter_;
  const CharacterParts& set = parts_[std::size_t(character)];
  std::vector<const Mod_Part*> chosen;
  if (kind_ == kExtrusionGroup) chosen = {set.extrusionPart};
  else if (kind_ == kFacesGroup) chosen = {set.frontFacePart, set.backFacePart};
  else chosen = {set.frontBevelPart, set.backBevelPart};
  // A character may have just one of the two bevels, and the queries need real parts.
  std::erase(chosen, nullptr);
  Select(character, std::move(chosen));
}

void Exp_SimilarSides::GetLinkCounts(std::int32_t& first, std::int32_t& second) const {
  first = second = kind_ == kExtrusionGroup ? groupsPerCharacter_ - 1 : 0;
}

void Exp_SimilarSides::GetGroupName(std::string& name) const {
  Exp_Grouping::GetGroupName(name);
  name += kind_ == kExtrusionGroup ? " Extrusion" : kind_ == kFacesGroup ? " Faces" : kind_ == kBevelsGroup ? " Bevels" : " NEW PART";
}

void Exp_WholeCharacters::SelectGroup(std::int32_t group) {
  const std::int32_t character = NonEmptyCharacter(group);
  std::vector<const Mod_Part*> all;
  for (const auto& p : parts_[std::size_t(character)].parts) all.push_back(p.get());
  Select(character, std::move(all));
}

}  // namespace Glyphar

#pragma once
// How the characters' parts become the model's groups: one group per part,
// front and back sides of a kind together, or one group per character.  A
// group is selected, then queried; its vertices are its parts' vertices in
// part order and its facets refer to them.  Characters without facets
// (spaces, line breaks) get no group.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "animator/text3d/character_parts.h"

namespace Glyphar {

class Exp_Grouping {
 public:
  // The part sets must outlive the strategy; the text is copied.
  Exp_Grouping(const TextParts& parts, const TextBytes& text) : parts_(parts), text_(text) {}
  virtual ~Exp_Grouping() = default;

  virtual void SelectGroup(std::int32_t group) = 0;
  virtual std::int32_t NumGroups() const = 0;
  virtual void GetLinkCounts(std::int32_t& first, std::int32_t& second) const = 0;
  // "Group " and the group's character.
  virtual void GetGroupName(std::string& name) const;
  std::int32_t CharacterIndex() const { return character_; }

  std::int32_t NumVertices() const;
  std::int32_t NumFacets() const;
  // Outputs stay unchanged for a vertex beyond the group.
  void GetVertex(std::int32_t vertex, Bvl_Point& position) const;
  void GetFacet(std::int32_t facet, IndexList& vertices) const;
  // 255, then red, green and blue of the part's colour, each x 255 truncated.
  void GetVertexColor(std::int32_t vertex, std::array<std::uint8_t, 4>& argb) const;
  void GetVertexNormal(std::int32_t vertex, Bvl_Point& normal) const;

 protected:
  // The index in the part-set list of the m-th non-empty part set.
  std::int32_t NonEmptyCharacter(std::int32_t m) const;
  std::int32_t NonEmptyCount() const;
  // Makes the character and its parts the current group.
  void Select(std::int32_t character, std::vector<const Mod_Part*> groupParts);
  const CharacterParts& Current() const { return parts_[std::size_t(character_)]; }

  const TextParts& parts_;
  TextBytes text_;
  std::int32_t character_ = 0;
  std::vector<const Mod_Part*> groupParts_;

 private:
  // The part that holds the vertex, and the vertex's number in it.
  const Mod_Part* PartOfVertex(std::int32_t& vertex) const;
};

// grouping 0 (and any value but 1 and 2): extrusion, front face, back face,
// front bevel, back bevel, each a group.
class Exp_Default : public Exp_Grouping {
 public:
  Exp_Default(const TextParts& parts, const TextBytes& text);
  void SelectGroup(std::int32_t group) override;
  std::int32_t NumGroups() const override;
  void GetLinkCounts(std::int32_t& first, std::int32_t& second) const override;
  void GetGroupName(std::string& name) const override;

 private:
  std::int32_t partsPerCharacter_;
  std::int32_t part_ = 0;
};

// grouping 1: the extrusion, the two faces, the two bevels.
class Exp_SimilarSides : public Exp_Grouping {
 public:
  Exp_SimilarSides(const TextParts& parts, const TextBytes& text);
  void SelectGroup(std::int32_t group) override;
  std::int32_t NumGroups() const override;
  void GetLinkCounts(std::int32_t& first, std::int32_t& second) const override;
  void GetGroupName(std::string& name) const override;

 private:
  std::int32_t groupsPerCharacter_;
  std::int32_t kind_ = 0;
};

// grouping 2: every part of a character in one group.
class Exp_WholeCharacters : public Exp_Grouping {
 public:
  using Exp_Grouping::Exp_Grouping;
  void SelectGroup(std::int32_t group) override;
  std::int32_t NumGroups() const override { return NonEmptyCount(); }
  void GetLinkCounts(std::int32_t& first, std::int32_t& second) const override { first = second = 0; }
};

}  // namespace Glyphar

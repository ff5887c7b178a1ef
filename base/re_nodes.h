#pragma once
// Parse-tree nodes of the pattern scanner.  Each node knows whether it matches
// the empty text and which positions (leaf characters) can start and end its
// matches; the scanner turns those sets into a deterministic automaton.
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

constexpr int kREMaxPositions = 2048;
using REPositionSet = std::bitset<kREMaxPositions>;

// One follow set per position, indexed by position number.
using REFollowTable = std::vector<REPositionSet>;

class RENode {
 public:
  virtual ~RENode() = default;

  // Nullable, first and last positions of the subtree, children first.
  virtual void ComputeSets() = 0;
  virtual void AddFollow(REFollowTable& follow) const = 0;
  // The last (first) positions of this node and of every node below it.
  virtual void AddAllLast(REPositionSet& set) const { set |= last; }
  virtual void AddAllFirst(REPositionSet& set) const { set |= first; }

  bool nullable = false;
  REPositionSet first;
  REPositionSet last;
};

class REEpsilonNode : public RENode {
 public:
  void ComputeSets() override { nullable = true; }
  void AddFollow(REFollowTable&) const override {}
};

class RECharNode : public RENode {
 public:
  explicit RECharNode(int position) : position_(position) {}
  void ComputeSets() override;
  void AddFollow(REFollowTable&) const override {}

 private:
  int position_;
};

// Positions first .. first + count - 1, one per character of the range.
class RERangeNode : public RENode {
 public:
  RERangeNode(int firstPosition, int count) : firstPosition_(firstPosition), count_(count) {}
  void ComputeSets() override;
  void AddFollow(REFollowTable&) const override {}

 private:
  int firstPosition_;
  int count_;
};

class REEndOfRENode : public RENode {
 public:
  REEndOfRENode(int position, std::int16_t token) : position_(position), token_(token) {}
  void ComputeSets() override;
  void AddFollow(REFollowTable&) const override {}
  int Position() const { return position_; }
  std::int16_t Token() const { return token_; }

 private:
  int position_;
  std::int16_t token_;
};

class REOneChildNode : public RENode {
 public:
  explicit REOneChildNode(std::unique_ptr<RENode> child) : child_(std::move(child)) {}
  void AddAllLast(REPositionSet& set) const override;
  void AddAllFirst(REPositionSet& set) const override;

 protected:
  // The child's sets with the given nullable flag.
  void TakeChildSets(bool isNullable);
  // The child's own links, and its last positions loop back to its first.
  void AddRepeatFollow(REFollowTable& follow) const;

  std::unique_ptr<RENode> child_;
};

class REStarNode : public REOneChildNode {
 public:
  using REOneChildNode::REOneChildNode;
  void ComputeSets() override;
  void AddFollow(REFollowTable& follow) const override;
};

// Not nullable even over a nullable operand.
class REPlusNode : public REOneChildNode {
 public:
  using REOneChildNode::REOneChildNode;
  void ComputeSets() override;
  void AddFollow(REFollowTable& follow) const override;
};

class REQuestionNode : public REOneChildNode {
 public:
  using REOneChildNode::REOneChildNode;
  void ComputeSets() override;
  void AddFollow(REFollowTable& follow) const override;
};

// Every non-empty prefix of the operand: a match may stop after any position inside it.
class REPoundNode : public REOneChildNode {
 public:
  using REOneChildNode::REOneChildNode;
  void ComputeSets() override;
  void AddFollow(REFollowTable& follow) const override;
};

// Every prefix of the operand, the empty one included.
class REPercentNode : public REPoundNode {
 public:
  using REPoundNode::REPoundNode;
  void ComputeSets() override;
};

class RETwoChildNode : public RENode {
 public:
  RETwoChildNode(std::unique_ptr<RENode> left, std::unique_ptr<RENode> right)
      : left_(std::move(left)), right_(std::move(right)) {}
  void AddAllLast(REPositionSet& set) const override;
  void AddAllFirst(REPositionSet& set) const override;

 protected:
  std::unique_ptr<RENode> left_;
  std::unique_ptr<RENode> right_;
};

class REOrNode : public RETwoChildNode {
 public:
  using RETwoChildNode::RETwoChildNode;
  void ComputeSets() override;
  void AddFollow(REFollowTable& follow) const override;
};

class REConcatNode : public RETwoChildNode {
 public:
  using RETwoChildNode::RETwoChildNode;
  void ComputeSets() override;
  void AddFollow(REFollowTable& follow) const override;
};

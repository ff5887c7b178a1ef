#include "base/re_nodes.h"

namespace {

// Every last position of `from` is followed by every first position of `to`.
void LinkFollow(REFollowTable& follow, const REPositionSet& from, const REPositionSet& to) {
  for (std::size_t p = from._Find_first(); p < from.size(); p = from._Find_next(p)) follow[p] |= to;
}

}  // namespace

void RECharNode::ComputeSets() {
  nullable = false;
  first.reset();
  first.set(position_);
  last = first;
}

void RERangeNode::ComputeSets() {
  nullable = false;
  first.reset();
  for (int i = 0; i < count_; ++i) first.set(firstPosition_ + i);
  last = first;
}

void REEndOfRENode::ComputeSets() {
  nullable = false;
  first.reset();
  first.set(position_);
  last = first;
}

void REOneChildNode::AddAllLast(REPositionSet& set) const {
  set |= last;
  child_->AddAllLast(set);
}

void REOneChildNode::AddAllFirst(REPositionSet& set) const {
  set |= first;
  child_->AddAllFirst(set);
}

void REOneChildNode::TakeChildSets(bool isNullable) {
  child_->ComputeSets();
  nullable = isNullable;
  first = child_->first;
  last = child_->last;
}

void REOneChildNode::AddRepeatFollow(REFollowTable& follow) const {
  child_->AddFollow(follow);
  LinkFollow(follow, child_->last, child_->first);
}

void REStarNode::ComputeSets() { TakeChildSets(true); }
void REStarNode::AddFollow(REFollowTable& follow) const { AddRepeatFollow(follow); }

void REPlusNode::ComputeSets() { TakeChildSets(false); }
void REPlusNode::AddFollow(REFollowTable& follow) const { AddRepeatFollow(follow); }

void REQuestionNode::ComputeSets() { TakeChildSets(true); }
void REQuestionNode::AddFollow(REFollowTable& follow) const { child_->AddFollow(follow); }

void REPoundNode::ComputeSets() {
  child_->ComputeSets();
  nullable = false;
  first = child_->first;
  last.reset();
  child_->AddAllLast(last);
}

void REPoundNode::AddFollow(REFollowTable& follow) const { child_->AddFollow(follow); }

void REPercentNode::ComputeSets() {
  REPoundNode::ComputeSets();
  nullable = true;
}

void RETwoChildNode::AddAllLast(REPositionSet& set) const {
  set |= last;
  left_->AddAllLast(set);
  right_->AddAllLast(set);
}

void RETwoChildNode::AddAllFirst(REPositionSet& set) const {
  set |= first;
  left_->AddAllFirst(set);
  right_->AddAllFirst(set);
}

void REOrNode::ComputeSets() {
  left_->ComputeSets();
  right_->ComputeSets();
  nullable = left_->nullable || right_->nullable;
  first = left_->first | right_->first;
  last = left_->last | right_->last;
}

void REOrNode::AddFollow(REFollowTable& follow) const {
  left_->AddFollow(follow);
  right_->AddFollow(follow);
}

void REConcatNode::ComputeSets() {
  left_->ComputeSets();
  right_->ComputeSets();
  nullable = left_->nullable && right_->nullable;
  first = left_->first;
  if (left_->nullable) first |= right_->first;
  last = right_->last;
  if (right_->nullable) last |= left_->last;
}

void REConcatNode::AddFollow(REFollowTable& follow) const {
  left_->AddFollow(follow);
  right_->AddFollow(follow);
  LinkFollow(follow, left_->last, right_->first);
}

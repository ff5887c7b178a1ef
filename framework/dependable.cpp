#include "framework/dependable.h"

#include <algorithm>

namespace {

// Change walks under way (they nest when a dependant changes something
// itself) and the nodes removed meanwhile, deleted when the last walk ends.
int walksUnderWay = 0;
std::vector<DNode*> retiredNodes;

struct WalkScope {
  WalkScope() { ++walksUnderWay; }
  ~WalkScope() {
    if (--walksUnderWay > 0) return;
    while (!retiredNodes.empty()) {
      DNode* node = retiredNodes.back();
      node->Unlink();
      delete node;  // leaves retiredNodes itself
    }
  }
};

}  // namespace

DNode::~DNode() {
  if (!owner_) std::erase(retiredNodes, this);
}

DNode* DNode::FirstChild() const {
  // The owner's own tree holds the owner's dependants.
  if (owner_ && &owner_->Dependents() != this) return owner_->Dependents().TreeNode<DNode>::FirstChild();
  return TreeNode<DNode>::FirstChild();
}

PreorderTraversal::PreorderTraversal(DNode* root) : root_(root), pending_(root->FirstChild()) {
  stack_.reserve(30);
}

DNode* PreorderTraversal::Next() {
  for (;;) {
    if (pending_) {
      DNode* node = pending_;
      stack_.push_back(node);
      pending_ = node->FirstChild();
      return node;
    }
    if (stack_.empty()) return nullptr;
    DNode* done = stack_.back();
    stack_.pop_back();
    pending_ = done->NextPeer();
  }
}

void PreorderTraversal::SkipChildren() {
  if (stack_.empty()) return;
  DNode* node = stack_.back();
  stack_.pop_back();
  pending_ = node->NextPeer();
}

bool PreorderTraversal::OnPath(const Dependable* owner) const {
  if (root_->Owner() == owner) return true;
  // The last entry is the node itself.
  for (std::size_t i = 0; i + 1 < stack_.size(); ++i)
    if (stack_[i]->Owner() == owner) return true;
  return false;
}

Dependable::Dependable() : dependents_(this) {}

Dependable::~Dependable() {
  // The nodes standing for this object's dependants belong to it.
  dependents_.DeleteChildren();
}

std::size_t Dependable::DependentCount() const {
  std::size_t n = 0;
  for (DNode* c = dependents_.TreeNode<DNode>::FirstChild(); c; c = c->NextPeer())
    if (c->Owner()) ++n;
  return n;
}

bool Dependable::AddDependent(Dependable* object) {
  dependents_.AddLastChild(new DNode(object));
  return true;
}

void Dependable::RemoveDependent(Dependable* dependable, Dependable* object) {
  if (IsTaggedReference(dependable) || IsTaggedReference(object) || !dependable) return;
  for (DNode* c = dependable->dependents_.TreeNode<DNode>::FirstChild(); c; c = c->NextPeer()) {
    if (c->Owner() != object) continue;
    if (walksUnderWay > 0) {
      c->SetOwner(nullptr);
      retiredNodes.push_back(c);
    } else {
      c->Unlink();
      delete c;
    }
    return;
  }
}

void Dependable::AddReference(ReferenceLink* link) {
  link->next = nullptr;
  ReferenceLink** tail = &references_;
  while (*tail) tail = &(*tail)->next;
  *tail = link;
}

void Dependable::Changed(Dependable* object, std::int32_t message) {
  if (!object || IsTaggedReference(object) || object->notifying_) return;
  object->notifying_ = true;
  struct Reset {
    Dependable* o;
    ~Reset() { o->notifying_ = false; }
  } reset{object};
  object->Update(object, message);
}

bool Dependable::Update(Dependable* sender, std::int32_t message) {
  if (message == kChangedMessage) {
    // Only the object that changed walks: the walk already reaches the
    // dependants of its dependants, which would otherwise hear it twice (and
    // walk for ever around a cycle).
    if (sender != this || !HasDependents()) return true;
    WalkScope scope;
    PreorderTraversal walk(&dependents_);
    while (DNode* node = walk.Next()) {
      Dependable* dependant = node->Owner();
      if (!dependant) {  // removed during this walk
        walk.SkipChildren();
        continue;
      }
      Dependable* dependsOn = node->GetParent() ? node->GetParent()->Owner() : this;
      bool goOn = !IsTaggedReference(dependant) && dependant->Update(dependsOn, kChangedMessage);
      // A dependency cycle would walk for ever: a dependant already on the
      // path is told, but its dependants are not walked again.
      if (!goOn || walk.OnPath(dependant)) walk.SkipChildren();
    }
    return true;
  }
  if (message == kClosingMessage && sender == this) {
    for (ReferenceLink* link = references_; link; link = link->next) link->Notify(this, kClosingMessage);
    while (DNode* first = dependents_.TreeNode<DNode>::FirstChild()) {
      Dependable* dependant = first->Owner();
      if (dependant && !IsTaggedReference(dependant)) dependant->Update(this, kClosingMessage);
      // A dependant that did not detach itself is detached here, so the loop ends.
      if (dependents_.TreeNode<DNode>::FirstChild() == first) {
        first->Unlink();
        delete first;
      }
    }
  }
  return true;
}

DeleteEntry::DeleteEntry() { FWGetIdleDeleter().Add(this); }

void IdleDeleter::Add(DeleteEntry* entry) {
  entries_.push_back(entry);
  Register();
}

void IdleDeleter::DoIdle() {
  // A deletion may schedule further ones; they are carried out in this pass too.
  while (!entries_.empty()) {
    std::vector<DeleteEntry*> batch;
    batch.swap(entries_);
    for (DeleteEntry* e : batch) {
      e->Execute();
      delete e;
    }
  }
  Unregister();
}

IdleDeleter::~IdleDeleter() { DoIdle(); }

IdleDeleter& FWGetIdleDeleter() {
  static IdleDeleter deleter;
  return deleter;
}

void FWFlushDeferredDeletes() { FWGetIdleDeleter().DoIdle(); }

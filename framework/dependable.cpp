#include "framework/dependable.h"

#include <algorithm>

namespace {

// Change walks and closing notices under way (they nest when a dependant
// changes or closes something itself), each with the object that changed or
// closes, cleared when that object is deleted meanwhile; and the nodes
// retired meanwhile, deleted when the last walk ends.
std::vector<const Dependable**> walkRoots;
std::vector<DNode*> retiredNodes;
// Objects being told of their own change or closing; a second notice to one
// of them is dropped.  Entries of objects deleted meanwhile are cleared.
std::vector<const Dependable*> notifying;

class WalkScope {
 public:
  explicit WalkScope(const Dependable* root) : root_(root) { walkRoots.push_back(&root_); }
  ~WalkScope() {
    walkRoots.pop_back();
    if (!walkRoots.empty()) return;
    while (!retiredNodes.empty()) {
      DNode* node = retiredNodes.back();
      node->Unlink();
      delete node;  // leaves retiredNodes itself
    }
  }
  WalkScope(const WalkScope&) = delete;
  WalkScope& operator=(const WalkScope&) = delete;
  // False once the object that changed or closes was deleted.
  bool RootAlive() const { return root_ != nullptr; }

 private:
  const Dependable* root_;
};

// Takes a node out of its dependency tree: at once, or, while a walk may
// stand on it, when the last walk ends.
void Retire(DNode* node) {
  if (walkRoots.empty()) {
    node->Unlink();
    delete node;
    return;
  }
  if (!node->Owner()) return;  // already retired
  node->SetOwner(nullptr);
  retiredNodes.push_back(node);
}

}  // namespace

DNode::~DNode() {
  if (!owner_) std::erase(retiredNodes, this);
}

DNode* DNode::FirstChild() const {
  // The owner's own tree holds the owner's dependants.
  if (owner_ && &owner_->Dependents() != this) return owner_->Dependents().TreeNode<DNode>::FirstChild();
  return TreeNode<DNode>::FirstChild();
}

PreorderTraversal<DNode>::PreorderTraversal(DNode* root) : rootOwner_(root->Owner()), pending_(root->FirstChild()) {
  stack_.reserve(30);
}

DNode* PreorderTraversal<DNode>::Next() {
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

void PreorderTraversal<DNode>::SkipChildren() {
  if (stack_.empty()) return;
  DNode* node = stack_.back();
  stack_.pop_back();
  pending_ = node->NextPeer();
}

bool PreorderTraversal<DNode>::OnPath(const Dependable* owner) const {
  if (rootOwner_ == owner) return true;
  // The last entry is the node itself.
  for (std::size_t i = 0; i + 1 < stack_.size(); ++i)
    if (stack_[i]->Owner() == owner) return true;
  return false;
}

Dependable::Dependable() : dependents_(this) {}

Dependable::~Dependable() {
  for (const Dependable*& n : notifying)
    if (n == this) n = nullptr;
  for (const Dependable** root : walkRoots)
    if (*root == this) *root = nullptr;
  // The nodes standing for this object's dependants belong to it.  A walk
  // may stand on them: they then outlive it until the walk ends.
  if (walkRoots.empty()) {
    dependents_.DeleteChildren();
    return;
  }
  for (DNode* c = dependents_.TreeNode<DNode>::FirstChild(); c; c = c->NextPeer()) Retire(c);
  dependents_.ReleaseChildren();
}

DNode* Dependable::FirstDependentNode() const {
  for (DNode* c = dependents_.TreeNode<DNode>::FirstChild(); c; c = c->NextPeer())
    if (c->Owner()) return c;
  return nullptr;
}

std::size_t Dependable::DependentCount() const {
  std::size_t n = 0;
  for (DNode* c = dependents_.TreeNode<DNode>::FirstChild(); c; c = c->NextPeer())
    if (c->Owner()) ++n;
  return n;
}

bool Dependable::AddDependent(Dependable* object) {
  // A node without an owner is a retired one; an object depending on itself
  // would be told of its own change as a change of its own, for ever.
  if (!object || object == this) return false;
  dependents_.AddLastChild(new DNode(object));
  return true;
}

void Dependable::RemoveDependent(Dependable* dependable, Dependable* object) {
  if (IsTaggedReference(dependable) || IsTaggedReference(object) || !dependable) return;
  for (DNode* c = dependable->dependents_.TreeNode<DNode>::FirstChild(); c; c = c->NextPeer()) {
    if (c->Owner() != object) continue;
    Retire(c);
    return;
  }
}

void Dependable::AddReference(ReferenceLink* link) {
  link->next = nullptr;
  ReferenceLink** tail = &references_;
  while (*tail) tail = &(*tail)->next;
  *tail = link;
}

void Dependable::RemoveReference(ReferenceLink* link) {
  for (ReferenceLink** at = &references_; *at; at = &(*at)->next)
    if (*at == link) {
      *at = link->next;
      link->next = nullptr;
      return;
    }
}

void Dependable::Changed(Dependable* object, std::int32_t message) {
  if (!object || IsTaggedReference(object) || std::find(notifying.begin(), notifying.end(), object) != notifying.end())
    return;
  notifying.push_back(object);
  struct Done {
    ~Done() { notifying.pop_back(); }
  } done;
  object->Update(object, message);
}

bool Dependable::Update(Dependable* sender, std::int32_t message) {
  if (message == kChangedMessage) {
    // Only the object that changed walks: the walk already reaches the
    // dependants of its dependants, which would otherwise hear it twice (and
    // walk for ever around a cycle).
    if (sender != this || !HasDependents()) return true;
    WalkScope scope(this);
    PreorderTraversal<DNode> walk(&dependents_);
    // A dependant may delete this object: the walk then ends, touching
    // nothing of it.
    while (DNode* node = walk.Next()) {
      Dependable* dependant = node->Owner();
      if (!dependant) {  // removed during this walk
        walk.SkipChildren();
        continue;
      }
      Dependable* dependsOn = node->GetParent() ? node->GetParent()->Owner() : this;
      bool goOn = !IsTaggedReference(dependant) && dependant->Update(dependsOn, kChangedMessage);
      if (!scope.RootAlive()) break;
      // A dependency cycle would walk for ever: a dependant already on the
      // path is told, but its dependants are not walked again.
      if (!goOn || walk.OnPath(dependant)) walk.SkipChildren();
    }
    return true;
  }
  if (message == kClosingMessage && sender == this) {
    for (ReferenceLink* link = references_; link; link = link->next) link->Notify(this, kClosingMessage);
    // A dependant may delete this object: the notice then ends.
    WalkScope scope(this);
    while (DNode* node = FirstDependentNode()) {
      Dependable* dependant = node->Owner();
      if (!IsTaggedReference(dependant)) dependant->Update(this, kClosingMessage);
      if (!scope.RootAlive()) break;
      // A dependant that did not detach itself is detached here, so the loop
      // ends.  Its node may be gone: only a node still in the tree is touched.
      DNode* first = FirstDependentNode();
      if (first == node && first->Owner() == dependant) Retire(first);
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

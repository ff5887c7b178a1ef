#pragma once
// Change notification between windows, views, documents and what depends on
// them, and deletion deferred to the next idle pass.

#include <cstdint>
#include <vector>

#include "base/persistent_obj.h"
#include "framework/idle.h"
#include "framework/tree_node.h"

class Dependable;

// A node of a dependency tree: it stands for `owner`.  Its first child is the
// first child of the owner's own tree, so walking first children goes on into
// the dependants of a dependant.
class DNode : public TreeNode<DNode> {
 public:
  explicit DNode(Dependable* owner) : owner_(owner) {}
  ~DNode() override;
  // Null once the dependant was removed (or the object it depends on was
  // deleted) while a change walk was under way: the node stays alive, linked
  // to its peers, until the last walk ends, because a walk may stand on it.
  Dependable* Owner() const { return owner_; }
  void SetOwner(Dependable* owner) { owner_ = owner; }
  DNode* FirstChild() const override;

 private:
  Dependable* owner_;
};

// Preorder walk below a root node (the root itself is not returned), into
// the dependants of dependants.
template <>
class PreorderTraversal<DNode> {
 public:
  explicit PreorderTraversal(DNode* root);
  DNode* Next();
  // Leaves out the children of the node Next returned last.
  void SkipChildren();
  // Whether a node standing for `owner` lies on the path to the last node.
  bool OnPath(const Dependable* owner) const;

 private:
  const Dependable* rootOwner_;
  DNode* pending_;
  std::vector<DNode*> stack_;
};

// A reference an object keeps to another (dep_reference.h); the object
// passes its own closing notice on to each.
class ReferenceLink {
 public:
  virtual ~ReferenceLink() = default;
  virtual bool Notify(Dependable* object, std::int32_t message) = 0;
  ReferenceLink* next = nullptr;
};

// Messages of Update.
enum : std::int32_t { kChangedMessage = 0, kClosingMessage = 1 };

class Dependable : public PersistentObj {
 public:
  Dependable();
  ~Dependable() override;
  // The reserved operation of a persistent object.
  virtual void Reserved() {}
  virtual bool Update(Dependable* sender, std::int32_t message);
  virtual bool AddDependent(Dependable* object);

  // Notifies `object` of a change; dropped while it is already being notified
  // and for tagged references.
  static void Changed(Dependable* object, std::int32_t message);
  static void RemoveDependent(Dependable* dependable, Dependable* object);
  void AddReference(ReferenceLink* link);
  void RemoveReference(ReferenceLink* link);

  const char* ClassName() const { return className_; }
  DNode& Dependents() { return dependents_; }
  bool HasDependents() const { return FirstDependentNode() != nullptr; }
  std::size_t DependentCount() const;

  // An odd value is a serial reference still waiting to be resolved after a
  // layout was read, not an object.
  static bool IsTaggedReference(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) & 1u) != 0; }

 protected:
  const char* className_ = "Dependable";

 private:
  // The first node that still stands for a dependant.
  DNode* FirstDependentNode() const;

  DNode dependents_;
  ReferenceLink* references_ = nullptr;
};

// Deferred deletion.  Creating an entry schedules it with the program's
// IdleDeleter, which carries out every entry at its next idle pass (or at
// FWFlushDeferredDeletes) and then leaves the idle ring.
class DeleteEntry {
 public:
  DeleteEntry();
  virtual ~DeleteEntry() = default;
  virtual void Execute() = 0;
};

template <class T>
class DeletePtr : public DeleteEntry {
 public:
  explicit DeletePtr(T* object) : object_(object) {}
  void Execute() override { delete object_; }

 private:
  T* object_;
};

class IdleDeleter : public FWIdleProcess {
 public:
  ~IdleDeleter() override;
  void DoIdle() override;
  void Add(DeleteEntry* entry);
  std::size_t PendingCount() const { return entries_.size(); }

 private:
  std::vector<DeleteEntry*> entries_;
};

IdleDeleter& FWGetIdleDeleter();

template <class T>
void FWDeleteLater(T* object) {
  new DeletePtr<T>(object);  // owned by the deleter from here on
}

void FWFlushDeferredDeletes();

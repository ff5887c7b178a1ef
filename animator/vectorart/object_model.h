// The two-sided object model of the vector-art library: ids that never
// dangle, objects, groups, layers and documents, the side's id space and its
// current container. Each template is instantiated for the parsed side
// (DObject) and the translated side (AObject); the sides share nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "animator/vectorart/value_types.h"

namespace VUZ {

class AObject;
class DObject;
template <class T> class Object;
template <class T> class Group;
template <class T> class Layer;
template <class T> class Document;

// Type codes of a side.
template <class T> struct ObjectType;

template <> struct ObjectType<AObject> {
  enum Types : int { kObject = 0, kDiscretizedPath = 1, kSurface = 2, kGroup = 3, kLayer = 4, kDocument = 5 };
  static const char* typeToName(const Types& t);
  // Relies on the container codes being contiguous, 3 to 5 here; a new code for a plain object
  // must stay outside that range.
  static bool isContainer(const Types& t) { return t >= kGroup && t <= kDocument; }
};

template <> struct ObjectType<DObject> {
  enum Types : int { kObject = 0, kPath = 1, kGroup = 2, kLayer = 3, kCompoundPath = 4, kClippingMask = 5, kDocument = 6 };
  static const char* typeToName(const Types& t);
  // Compound paths and clipping masks, 4 and 5, lie inside the range and so count as containers.
  static bool isContainer(const Types& t) { return t >= kGroup && t <= kDocument; }
};

// A handle to an object of one side. Every id of one object is linked into
// one chain, so destroying the object invalidates all of them at once.
template <class T> class Id {
 public:
  constexpr Id() = default;
  Id(const Id& other) { linkAfter(other); }
  Id& operator=(const Id& other) {
    // NullId is handed around as a non-const reference, so assignments to it are ignored;
    // otherwise one call could turn the shared null value into a live object.
    if (this == &other || this == &NullId) return *this;
    unlink();
    linkAfter(other);
    return *this;
  }
  ~Id() { unlink(); }

  // Equal when both are invalid or the keys are equal.
  bool operator==(const Id& other) const { return (!valid_ && !other.valid_) || key_ == other.key_; }
  // Any invalid id equals NullId, and a live one never does because its key is at least 1. The
  // tests against NullId below therefore also catch ids of destroyed objects.
  bool operator!=(const Id& other) const { return !(*this == other); }

  // An invalid id yields the side's placeholder object, so a call through it has somewhere to
  // land. Use get() where the caller must tell the two apart.
  Object<T>& operator*() const;
  Object<T>* operator->() const { return &**this; }

  bool isValid() const { return valid_ && object_ != nullptr; }
  std::uint32_t key() const { return key_; }
  // The object, or null for an invalid id.
  Object<T>* get() const { return isValid() ? object_ : nullptr; }

  static Id NullId;

 private:
  friend class Object<T>;
  template <class U> friend void invalidate(Id<U>&);
  template <class U> friend void purge();
  template <class U> friend Id<U>& idContainer();
  template <class U> friend std::map<std::uint32_t, Id<U>>& idSpace();

  // Copies the value and slips this id in right behind the source: with A and C linked, copying A
  // into B gives A, B, C. The source's links change although it is const, so copying an id is a
  // write to it as far as threads are concerned. The caller must have unlinked this id first.
  void linkAfter(const Id& other) {
    object_ = other.object_;
    valid_ = other.valid_;
    key_ = other.key_;
    // An id that never referred to anything has no chain to join.
    if (!other.object_) return;
    Id& source = const_cast<Id&>(other);
    prev_ = &source;
    next_ = source.next_;
    if (next_) next_->prev_ = this;
    source.next_ = this;
  }
  void unlink() {
    if (prev_) prev_->next_ = next_;
    if (next_) next_->prev_ = prev_;
    prev_ = next_ = nullptr;
  }
  // Starts a new chain with this id as its only member; copies made from it join later.
  void refer(Object<T>* object, std::uint32_t key) {
    unlink();
    object_ = object;
    key_ = key;
    valid_ = true;
  }
  // Every id of the chain, this one included.
  template <class F> void forChain(F f) {
    // The chain has no separate head, so the walk goes back to the first member before visiting
    // them all.
    Id* first = this;
    while (first->prev_) first = first->prev_;
    for (Id* i = first; i;) {
      // Read before f runs, so that f may change the id it is given.
      Id* next = i->next_;
      f(*i);
      i = next;
    }
  }

  // Stays set after destroy(), which clears only valid_; purge() needs the address to free the
  // object.
  Object<T>* object_ = nullptr;
  Id* prev_ = nullptr;
  Id* next_ = nullptr;
  bool valid_ = false;
  std::uint32_t key_ = 0;
};

// Constant initialisation makes NullId usable from static initialisers in other translation units,
// whatever order they run in.
template <class T> constinit Id<T> Id<T>::NullId{};

// The side's id space (key 0 is the null entry) and current container:
// created on first use and kept for the whole run.
template <class T> std::map<std::uint32_t, Id<T>>& idSpace() {
  // Not being deleted at exit, the map leaves its ids in place for static ids that unlink
  // themselves from them during shutdown.
  static auto* space = new std::map<std::uint32_t, Id<T>>{{0u, Id<T>()}};
  return *space;
}
template <class T> Id<T>& idContainer() {
  static auto* container = new Id<T>();
  return *container;
}

// Registered objects live on the heap and are reached through the id space: destroy() detaches one
// and invalidates its ids, and the memory goes only with the next purge(). The constructor and the
// attributes-only copy both register the object, so a key exists before anything can refer to it.
template <class T> class Object {
 public:
  virtual ~Object() = default;
  Object& operator=(const Object&) = default;

  virtual typename ObjectType<T>::Types type() const = 0;
  virtual bool isContainer() const { return false; }
  virtual Id<T> duplicate(Id<T>& parent) const;
  virtual void destroy();

  const std::string& getName() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  const bool& getLockedState() const { return locked_; }
  void setLockedState(const bool& locked) { locked_ = locked; }
  const Id<T>& id() const { return id_; }
  const Id<T>& parent() const { return parent_; }

  Id<T> document() const;
  bool childOf(const Id<T>& x) const;
  void reparent(Id<T>& newParent);

  void bringToFront() { askParentToReorder(0); }
  void sendToBack() { askParentToReorder(2); }
  void bringForward() { askParentToReorder(-1); }
  void sendBackward() { askParentToReorder(+1); }

  // What an invalid id of this side refers to.
  static T& NullObject();

 protected:
  Object() = default;
  // With detached set, neither a key nor a parent is given; the derived constructor must then call
  // createId() itself, as Layer and Document do.
  Object(Id<T>& parent, bool detached);
  // A copy of the attributes under a new key, with no parent.
  Object(const Object& other) : name_(other.name_), locked_(other.locked_) { createId(); }

  virtual Object* clone() const = 0;
  virtual void addChild(const Id<T>&) {}
  virtual void removeChild(const Id<T>&) {}
  virtual void reorder(const Id<T>&, int) {}

  Id<T>& getId() { return id_; }
  void createId();
  // Puts a registered object under its parent: the given container, else the
  // current one (made when there is none).
  void attach(Id<T>& parent);

  template <class U> friend class Group;
  template <class U> friend void purge();

 private:
  // The codes name target positions for Group::reorder: 0 is position 0, 2 the last position, and
  // -1 and +1 one step down or up. An object without a parent has no order to change.
  void askParentToReorder(int code) {
    if (parent_.isValid()) parent_->reorder(id_, code);
  }

  std::string name_;
  bool locked_ = false;
  Id<T> id_;
  Id<T> parent_;
};

template <class T> Object<T>& Id<T>::operator*() const {
  return isValid() ? *object_ : static_cast<Object<T>&>(Object<T>::NullObject());
}

// Free templates over ids.
template <class T> T* deref(const Id<T>& id) {
  // Never null: an invalid id gives the placeholder. deref_cast gives null both for an invalid id
  // and for an object of another type.
  return static_cast<T*>(&*id);
}
template <class U, class T> U* deref_cast(const Id<T>& id) {
  return dynamic_cast<U*>(id.get());
}
template <class T> std::uint32_t toKey(const Id<T>& id) { return id.key(); }
template <class T> Id<T> fromKey(unsigned key) {
  auto& space = idSpace<T>();
  auto found = space.find(key);
  // A destroyed object's key is still found until purge(), but the id returned for it is invalid.
  return found == space.end() ? Id<T>::NullId : found->second;
}
template <class T> void invalidate(Id<T>& id) {
  // Only the flag changes. Keys and addresses stay, so groups can still drop the child by key and
  // purge() can still free the object.
  id.forChain([](Id<T>& i) { i.valid_ = false; });
}
template <class T> void revalidate(Id<T>&) {
  std::cerr << "ERROR: Id revalidation not implemented" << std::endl;
}
template <class T> const Id<T>& getContainer() { return idContainer<T>(); }
template <class T> void setContainer(const Id<T>& id) {
  // Anything that is not a live container is ignored and the current container stays as it was.
  if (id != Id<T>::NullId && id->isContainer()) idContainer<T>() = id;
}
template <class T> Id<T> elevateContainer() {
  Id<T>& container = idContainer<T>();
  if (!container.isValid()) return Id<T>::NullId;
  Id<T> up = container->parent();
  // At the root there is no parent: the result is NullId and the current container does not move.
  if (!up.isValid()) return Id<T>::NullId;
  container = up;
  return container;
}
template <class T> void resetContainer() { idContainer<T>() = Id<T>(); }
// Includes the null entry and objects destroyed but not yet purged, so an untouched side gives 1.
template <class T> unsigned total() { return static_cast<unsigned>(idSpace<T>().size()); }

// Frees every destroyed object and drops its key.
template <class T> void purge() {
  std::map<std::uint32_t, Id<T>> old;
  old.swap(idSpace<T>());  // nodes keep their addresses, so the chains hold
  auto& space = idSpace<T>();
  // createId() reads the last key of the map, so the map must never be empty.
  space.emplace(0u, Id<T>());
  std::vector<Object<T>*> dead;
  for (auto& [key, id] : old) {
    if (key == 0) continue;
    if (id.valid_) {
      // The copy joins the object's chain before old.clear() removes the previous entry from it.
      space.emplace(key, id);
    } else if (id.object_) {
      // The address has to be saved before the loop below wipes it from every id, this one
      // included.
      dead.push_back(id.object_);
      // No id keeps the address of freed memory.
      id.forChain([](Id<T>& i) { i.object_ = nullptr; });
    }
  }
  old.clear();
  // Deleting comes last: the ids inside a dead object, its own and its children's, unlink
  // themselves from their chains as it goes.
  for (Object<T>* object : dead) delete object;
}

template <class T> class Group : public T {
 public:
  using iterator = typename std::deque<Id<T>>::iterator;
  using const_iterator = typename std::deque<Id<T>>::const_iterator;

  Group() : Group(Id<T>::NullId) {}
  explicit Group(Id<T>& parent) : T(parent, false) {}
  Group(Id<T>& parent, bool detached) : T(parent, detached) {}
  Group& operator=(const Group&) = default;

  // The new group becomes the current container, so objects created next without a parent land in
  // it.
  static Id<T> create(Id<T>& parent) {
    Group* group = new Group(parent);
    setContainer(group->id());
    return group->id();
  }

  typename ObjectType<T>::Types type() const override { return ObjectType<T>::kGroup; }
  bool isContainer() const override { return true; }
  Id<T> duplicate(Id<T>& parent) const override;
  void destroy() override;

  unsigned numberOfChildren() const { return static_cast<unsigned>(children_.size()); }
  unsigned numberOfLeafs() const;

  // back() is the first child (position 0), front() the last, infront() one past it.
  iterator back() { return children_.begin(); }
  const_iterator back() const { return children_.begin(); }
  iterator front() { return children_.empty() ? children_.end() : std::prev(children_.end()); }
  const_iterator front() const { return children_.empty() ? children_.end() : std::prev(children_.end()); }
  iterator infront() { return children_.end(); }
  const_iterator infront() const { return children_.end(); }

 protected:
  // Children are left out on purpose; duplicate() adds copies of them once the new group has its
  // place.
  Group(const Group& other) : T(other) {}
  Object<T>* clone() const override { return new Group(*this); }
  void addChild(const Id<T>& child) override;
  void removeChild(const Id<T>& child) override;
  void reorder(const Id<T>& child, int code) override;

 private:
  void reindex(unsigned from);

  std::deque<Id<T>> children_;
  // Maps a child's key to its position in children_, so lookups need no search. Every change to
  // the deque must be matched here: for keys 5, 7, 9 in that order it holds 5 to 0, 7 to 1 and 9
  // to 2.
  std::map<std::uint32_t, std::int32_t> index_;
};

template <class T> class Layer : public Group<T> {
 public:
  Layer() : Layer(Id<T>::NullId) {}
  explicit Layer(Id<T>& parent);
  Layer& operator=(const Layer&) = default;

  static Id<T> create(Id<T>& parent) {
    Layer* layer = new Layer(parent);
    setContainer(layer->id());
    return layer->id();
  }
  typename ObjectType<T>::Types type() const override { return ObjectType<T>::kLayer; }

  const bool& getVisible() const { return visible_; }
  void setVisible(const bool& v) { visible_ = v; }
  const bool& getPreview() const { return preview_; }
  void setPreview(const bool& v) { preview_ = v; }
  const bool& getEnabled() const { return enabled_; }
  void setEnabled(const bool& v) { enabled_ = v; }
  const bool& getPrinting() const { return printing_; }
  void setPrinting(const bool& v) { printing_ = v; }
  const bool& getDimmed() const { return dimmed_; }
  void setDimmed(const bool& v) { dimmed_ = v; }
  const std::int32_t& getDimPercent() const { return dimPercent_; }
  void setDimPercent(const std::int32_t& v) { dimPercent_ = v; }
  const bool& getHasMultiLayerMasks() const { return multiLayerMasks_; }
  void setHasMultiLayerMasks(const bool& v) { multiLayerMasks_ = v; }
  const bool& getTemplate() const { return template_; }
  void setTemplate(const bool& v) { template_ = v; }
  const std::int32_t& getColorIndex() const { return colorIndex_; }
  void setColorIndex(const std::int32_t& v) { colorIndex_ = v; }
  const Color& getColor() const { return color_; }
  void setColor(const Color& v) { color_ = v; }

 protected:
  Layer(const Layer& other) = default;
  Object<T>* clone() const override { return new Layer(*this); }

 private:
  bool visible_ = true;
  bool preview_ = true;
  bool enabled_ = true;
  bool printing_ = true;
  bool dimmed_ = false;
  std::int32_t dimPercent_ = 50;
  bool multiLayerMasks_ = false;
  bool template_ = false;
  std::int32_t colorIndex_ = 0;
  Color color_;
};

template <class T> class Document : public Group<T> {
 public:
  // Built detached because attach() creates a document when there is no current container, which
  // would recurse without end from here.
  Document() : Group<T>(Id<T>::NullId, true) { this->createId(); }
  Document& operator=(const Document&) = default;

  static Id<T> create() {
    Document* document = new Document();
    setContainer(document->id());
    return document->id();
  }
  typename ObjectType<T>::Types type() const override { return ObjectType<T>::kDocument; }

  const std::string& getFilename() const { return filename_; }
  void setFilename(const std::string& v) { filename_ = v; }
  const BBox& getBoundingBox() const { return box_; }
  void setBoundingBox(const BBox& v) { box_ = v; }
  const Size& getArtSize() const { return artSize_; }
  void setArtSize(const Size& v) { artSize_ = v; }

 protected:
  Document(const Document& other) = default;
  Object<T>* clone() const override { return new Document(*this); }

 private:
  std::string filename_;
  BBox box_;
  Size artSize_;
};

// ---- Object<T>

template <class T> T& Object<T>::NullObject() {
  static T* placeholder = new T();
  return *placeholder;
}

template <class T> Object<T>::Object(Id<T>& parent, bool detached) {
  if (detached) return;
  createId();
  attach(parent);
}

template <class T> void Object<T>::createId() {
  // An object keeps the key it has for as long as its id is valid.
  if (id_.isValid() && id_ != Id<T>::NullId) return;
  auto& space = idSpace<T>();
  // One above the highest key in the map. Destroyed objects keep their entries until purge(), so
  // their keys are not handed out again before then.
  std::uint32_t key = space.rbegin()->first + 1;
  id_.refer(this, key);
  // The stored copy links into the same chain as id_, so invalidating one invalidates the other.
  space.emplace(key, id_);
}

template <class T> void Object<T>::attach(Id<T>& parent) {
  Id<T> target;
  if (parent != Id<T>::NullId && parent->isContainer()) {
    target = parent;
  } else {
    if (!idContainer<T>().isValid()) {
      // The order matters: the layer's constructor picks up the document just made current, and
      // Layer::create then makes the layer current. A first object without a parent thus ends up
      // as document, layer, object.
      Document<T>::create();
      Layer<T>::create(Id<T>::NullId);
    }
    target = idContainer<T>();
  }
  parent_ = target;
  parent_->addChild(id_);
}

template <class T> Id<T> Object<T>::document() const {
  if (!id_.isValid()) return Id<T>::NullId;
  // Climbs to the topmost ancestor whatever its type; an object without a parent is its own
  // result.
  const Object* top = this;
  while (top->parent_.isValid()) top = top->parent_.get();
  return top->id_;
}

template <class T> bool Object<T>::childOf(const Id<T>& x) const {
  if (!x.isValid()) return false;
  // Starts at the parent, so an object is not a child of itself.
  for (const Object* up = parent_.get(); up; up = up->parent_.get())
    if (up->id_ == x) return true;
  return false;
}

template <class T> void Object<T>::reparent(Id<T>& newParent) {
  // The placeholder behind stale ids never joins a tree.
  if (!id_.isValid()) return;
  if (newParent == Id<T>::NullId || newParent == id_) return;
  // Moving an object below one of its own descendants would close a loop, and the climbs in
  // document() and childOf() would never end.
  if (newParent->childOf(id_) || !newParent->isContainer()) return;
  // Removal comes first so that naming the present parent again moves the object to the last
  // position instead of losing it.
  if (parent_.isValid()) parent_->removeChild(id_);
  newParent->addChild(id_);
  parent_ = newParent;
}

template <class T> Id<T> Object<T>::duplicate(Id<T>& parent) const {
  if (!id_.isValid()) return Id<T>::NullId;
  // An empty id passed in by the caller is filled with the parent chosen here: this object's own,
  // else the current container.
  if (parent == Id<T>::NullId) parent = parent_.isValid() ? parent_ : idContainer<T>();
  if (parent == Id<T>::NullId) return Id<T>::NullId;
  Object* copy = clone();
  // reparent() refuses a target that is not a container; the copy is then still returned, but
  // without a parent.
  copy->reparent(parent);
  return copy->id_;
}

template <class T> void Object<T>::destroy() {
  // The parent drops the child while the ids are still valid. The object itself is not freed, so
  // code still running in it can finish.
  if (parent_.isValid()) parent_->removeChild(id_);
  invalidate(id_);
}

// ---- Group<T>

template <class T> Id<T> Group<T>::duplicate(Id<T>& parent) const {
  // The children as they stand before the copy, which may land inside this group.
  const std::deque<Id<T>> children = children_;
  // Only the group itself is copied here; the loop then duplicates each child into the copy, which
  // recurses through nested groups. An invalid copy id stops it, since an empty parent would send
  // the children elsewhere.
  Id<T> copy = Object<T>::duplicate(parent);
  if (copy != Id<T>::NullId)
    for (const Id<T>& child : children) child->duplicate(copy);
  return copy;
}

template <class T> void Group<T>::destroy() {
  // Also ends a second destroy() of the same group.
  if (this->id() == Id<T>::NullId) return;
  while (!children_.empty()) {
    // A copy, because the child's destroy() removes the element from children_. It turns invalid
    // then but keeps its key, which is all that removeChild() needs.
    const Id<T> last = children_.back();
    const std::size_t before = children_.size();
    if (last.isValid()) last->destroy();
    // An unreachable child, or one whose parent member names another group.
    if (children_.size() == before) removeChild(last);
    // removeChild() does nothing when the key is not in index_; popping makes every round shorten
    // the list, so the loop ends.
    if (children_.size() == before) children_.pop_back();
  }
  index_.clear();
  Object<T>::destroy();
}

template <class T> unsigned Group<T>::numberOfLeafs() const {
  unsigned count = 0;
  for (const Id<T>& child : children_) {
    const Group* group = dynamic_cast<const Group*>(child.get());
    // Groups count only through their contents, so an empty group adds 0; an invalid child still
    // in the list adds 1.
    count += group ? group->numberOfLeafs() : 1;
  }
  return count;
}

template <class T> void Group<T>::addChild(const Id<T>& child) {
  // Adding a child that is already present moves it to the end: 5, 7, 9 with 5 added again becomes
  // 7, 9, 5.
  if (index_.count(child.key())) removeChild(child);
  children_.push_back(child);
  index_[child.key()] = static_cast<std::int32_t>(children_.size() - 1);
}

template <class T> void Group<T>::removeChild(const Id<T>& child) {
  auto found = index_.find(child.key());
  if (found == index_.end()) return;
  unsigned position = static_cast<unsigned>(found->second);
  index_.erase(found);
  children_.erase(children_.begin() + position);
  // Only the children behind the gap have moved. Removing 7 from 5, 7, 9 leaves 9 at position 1,
  // and its entry changes from 2 to 1.
  reindex(position);
}

template <class T> void Group<T>::reindex(unsigned from) {
  for (unsigned p = from; p < children_.size(); ++p) index_[children_[p].key()] = static_cast<std::int32_t>(p);
}

template <class T> void Group<T>::reorder(const Id<T>& child, int code) {
  auto found = index_.find(child.key());
  if (found == index_.end()) return;
  const std::size_t p = static_cast<std::size_t>(found->second);
  // The child was found, so there is at least one and the subtraction cannot wrap.
  const std::size_t last = children_.size() - 1;
  switch (code) {
    case 0:
      if (p > 0) {
        // Held as a copy because erase() destroys the element.
        Id<T> moved = children_[p];
        children_.erase(children_.begin() + p);
        children_.push_front(moved);
        reindex(0);
      }
      break;
    case 2:
      if (p < last) {
        Id<T> moved = children_[p];
        children_.erase(children_.begin() + p);
        children_.push_back(moved);
        // Positions before p are unchanged, so the numbering restarts at p.
        reindex(static_cast<unsigned>(p));
      }
      break;
    case -1:
    case +1: {
      if ((code < 0 && p == 0) || (code > 0 && p >= last)) break;
      const std::size_t q = code < 0 ? p - 1 : p + 1;
      // Neighbours trade places, so just two index entries need correcting: code -1 on 7 in 5, 7,
      // 9 gives 7, 5, 9.
      std::swap(children_[p], children_[q]);
      index_[children_[p].key()] = static_cast<std::int32_t>(p);
      index_[children_[q].key()] = static_cast<std::int32_t>(q);
      break;
    }
    default:
      break;
  }
}

// ---- Layer<T>

template <class T> Layer<T>::Layer(Id<T>& parent) : Group<T>(Id<T>::NullId, true) {
  Id<T> document;
  if (parent == Id<T>::NullId) {
    document = idContainer<T>();
    // This new document does not become the current container; create() makes the layer current
    // afterwards.
    if (!document.isValid()) document = (new Document<T>())->id();
    else if (document->parent().isValid()) document = document->document();
  } else {
    document = parent->document();
  }
  // Must come before reparent(), which ignores an object without a valid id.
  this->createId();
  if (document.isValid()) this->reparent(document);
}

}  // namespace VUZ

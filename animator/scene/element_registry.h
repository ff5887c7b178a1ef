#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct Element;

// Position caches of one list: a vector (position to element) and a map
// (element to 0-based position), built lazily once lookups come in a row and
// dropped whenever the list may have changed.
class ElementLookup {
 public:
  virtual ~ElementLookup() = default;

  // Empties the vector and the map and zeroes both request counters; hits
  // and builds keep counting.
  void Reset();

  // Position lookup (1-based). False means a miss: the caller walks.
  bool LookupPosition(int32_t position, Element** out);
  // Count through the vector. False: the caller counts by walking.
  bool LookupCount(int32_t* out);
  // 1-based index through the map. False: the caller walks.
  bool LookupIndex(const Element* element, int32_t* out);

  int32_t VectorHits() const { return vectorHits_; }
  int32_t VectorBuilds() const { return vectorBuilds_; }
  int32_t MapHits() const { return mapHits_; }
  int32_t MapBuilds() const { return mapBuilds_; }

 protected:
  // Fill the caches by one walk of the list; false when the list is empty.
  virtual bool BuildVector() = 0;
  virtual bool BuildMap() = 0;

  // Walk helpers for the builders.
  bool FillVector(Element* first, Element* (*next)(const Element*));
  bool FillMap(Element* first, Element* (*next)(const Element*));
  virtual void PrintVectorBuild() const = 0;
  virtual void PrintMapBuild() const = 0;

  std::vector<Element*> vector_;
  std::map<const Element*, int32_t> map_;
  int32_t vectorHits_ = 0;
  int32_t vectorBuilds_ = 0;
  int32_t vectorRequests_ = 0;
  int32_t mapHits_ = 0;
  int32_t mapBuilds_ = 0;
  int32_t mapRequests_ = 0;

 private:
  // Builds a cache that is not present; builtNow tells whether this call did.
  bool Ensure(bool present, bool (ElementLookup::*build)(), int32_t* builds, void (ElementLookup::*print)() const,
              bool* builtNow);
  bool EnsureVector(bool* builtNow);
  bool EnsureMap(bool* builtNow);
};

// The list of one registered kind, threaded through the kind links.
class ElementType : public ElementLookup {
 public:
  explicit ElementType(int32_t kind) : kind_(kind) {}

  int32_t kind_;
  Element* first_ = nullptr;
  Element* last_ = nullptr;

 protected:
  bool BuildVector() override;
  bool BuildMap() override;
  void PrintVectorBuild() const override;
  void PrintMapBuild() const override;
};

// The registry: the global list, kept grouped by kind order, and one list per
// registered kind.
class ElementListManager : public ElementLookup {
 public:
  Element* head_ = nullptr;
  Element* tail_ = nullptr;
  std::vector<ElementType> types_;  // in registration order
  struct KindOrder {
    int32_t kind;
    int32_t order;
  };
  std::vector<KindOrder> kindOrders_;
  int32_t cachedKind_ = 0;
  int32_t cachedOrder_ = INT32_MAX;
  int32_t nextOrder_ = 0;

  ElementType* FindType(int32_t kind);
  int32_t OrderOf(int32_t kind);

 protected:
  bool BuildVector() override;
  bool BuildMap() override;
  void PrintVectorBuild() const override;
  void PrintMapBuild() const override;
};

// The program's registry.
ElementListManager& Element_Registry();

// Registration.
int32_t Element_RegisterKind(int32_t kind);
int32_t Element_KindOrder(int32_t kind);

// Adding, moving, removing.
constexpr int32_t kInsertDefault = 0;
constexpr int32_t kInsertFront = -1;
constexpr int32_t kInsertEnd = -2;
void ElementList_Insert(Element* element, int32_t position);
void Element_AddToScene(Element* element);
void ElementList_InsertAfter(Element* element, Element* after);
void ElementList_InsertAfterId(Element* element, int32_t id);
void ElementList_MoveAfter(Element* element, Element* after);
void ElementList_Reorder(const std::vector<Element*>& elements);
void ElementList_Remove(Element* element);
void ElementList_DeleteAll();

// The global list.
Element* Element_ListHead();
Element* Element_Next(const Element* element);
Element* Element_Prev(const Element* element);
// The element while it is in the global list, else null: found by address
// alone, for records that keep pointers past an element's deletion, whose
// gone elements may be freed.
const Element* Element_IfInScene(const Element* element);
Element* Element_FirstFull();
Element* Element_NextFull(const Element* element);
Element* Element_LastFull();
Element* Element_PrevFull(const Element* element);
Element* Element_FirstAnimated();
Element* Element_NextAnimated(const Element* element);
int32_t Element_CountAll();
int32_t Element_CountWithChannels();
int32_t Element_CountInScene();
int32_t Element_IndexAmongFull(const Element* element);
int32_t Element_IndexAmongAnimated(const Element* element);
Element* Element_NthFull(int32_t n);
Element* Element_NthAnimated(int32_t n);
Element* Element_NthInScene(int32_t n);
int32_t Element_IndexInGlobalList(const Element* element);
Element* Element_FindById(int32_t id);
void Element_SetFlagBitAll(int bit, bool on);

// Kind lists.
Element* Element_FirstOfKind(int32_t kind);
Element* Element_NextOfKind(const Element* element);
int32_t Element_CountOfKind(int32_t kind);
Element* Element_NthOfKind(int32_t kind, int32_t n);
int32_t Element_IndexInKind(const Element* element);
bool Element_KindHasAny(int32_t kind);

// Scene stack (project merge).
void ElementList_PushScene();
void ElementList_PopScene();

// Id map of an undo replay: exists between begin and end.
void ElementIdMap_Begin();
void ElementIdMap_End();
Element* Element_FindByIdFast(int32_t id);
void Element_SetIdAndRegister(Element* element, int32_t id);

// Teardown and tests: an empty registry with no kinds and an empty stack.
void Element_ResetRegistry();

#pragma once
// Joins again the vertices of a group that shared a position before their
// positions were moved one by one (displacement), so that facets meeting at
// a seam without sharing vertices do not crack apart.
#include <cstdint>

struct Coord;
struct GroupRec;

class VertexJoin {
 public:
  VertexJoin() = default;
  VertexJoin(const VertexJoin&) = delete;
  VertexJoin& operator=(const VertexJoin&) = delete;
  ~VertexJoin();
  // Groups the coordinates by exact position; false when the table cannot
  // be allocated (RequestedSize then says how much it asked for).
  bool Init(const GroupRec* group);
  std::uint64_t RequestedSize() const { return requested_; }
  // Moves every vertex of a group to the group's mean (and likewise the
  // blur positions of a group that carries them); frees the table.
  void Done(GroupRec* group);

 private:
  struct Entry {
    Coord* coord;
    std::uint32_t bucketNext;  // next head in the same hash bucket
    std::uint32_t runNext;     // next vertex of the same position
  };
  void Release();
  Entry* entries_ = nullptr;
  std::uint32_t* buckets_ = nullptr;  // inside the entries' block
  std::uint32_t count_ = 0, mask_ = 0;
  std::uint64_t requested_ = 0;
};

#pragma once
// Root of the objects that ask for a process-unique identifier: 1, 3, 5, ...
// handed out on first request and kept in a process-wide registry until the
// object goes.  User-interface thread only.
#include <cstdint>

class PersistentObj {
 public:
  PersistentObj() = default;
  PersistentObj(const PersistentObj&) = delete;
  PersistentObj& operator=(const PersistentObj&) = delete;
  virtual ~PersistentObj();

  bool HasId() const { return id_ != 0; }
  std::uint32_t GetId();
  // The object registered under an identifier, or null.
  static PersistentObj* FindById(std::uint32_t id);

 private:
  std::uint32_t id_ = 0;
};

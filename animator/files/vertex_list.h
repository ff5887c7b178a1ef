#pragma once
// Vertex lists of the display meshes in their three element forms: three
// floats (12 bytes), four floats (16 bytes; new elements (0, 0, 0, 1)) and
// three doubles (24 bytes).  Every form is read and written as four doubles;
// the three-component forms read w as 1 and ignore it when set.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct Fxyz {
  float x = 0, y = 0, z = 0;
};
struct Fxyzw {
  float x = 0, y = 0, z = 0, w = 1;
};
struct Cxyz {
  double x = 0, y = 0, z = 0;
};

struct VertexList {
 public:
  virtual ~VertexList() = default;
  virtual std::int32_t ElementSize() const = 0;
  virtual std::int32_t Count() const = 0;
  virtual std::size_t Capacity() const = 0;
  // Grows with new elements or drops the tail; may throw std::bad_alloc.
  virtual void Resize(std::int32_t count) = 0;
  virtual void Get(std::int32_t index, double out[4]) const = 0;
  virtual void Set(std::int32_t index, const double in[4]) = 0;
  virtual std::unique_ptr<VertexList> Clone() const = 0;
  // Gives memory back when the list uses less than 95 % of what it holds.
  virtual void Trim() = 0;

  // The smallest and largest coordinates; nothing for an empty list.
  void Bounds(double min[3], double max[3]) const;
};

template <class T>
class CVertexListVec : public VertexList {
 public:
  explicit CVertexListVec(std::int32_t count = 0) : items_(std::size_t(count > 0 ? count : 0)) {}
  std::int32_t ElementSize() const override { return std::int32_t(sizeof(T)); }
  std::int32_t Count() const override { return std::int32_t(items_.size()); }
  std::size_t Capacity() const override { return items_.capacity(); }
  void Resize(std::int32_t count) override { items_.resize(std::size_t(count > 0 ? count : 0)); }
  void Get(std::int32_t index, double out[4]) const override;
  void Set(std::int32_t index, const double in[4]) override;
  std::unique_ptr<VertexList> Clone() const override { return std::make_unique<CVertexListVec<T>>(*this); }
  void Trim() override {
    if (items_.size() * 100 < items_.capacity() * 95) items_.shrink_to_fit();
  }
  std::vector<T>& Items() { return items_; }

 private:
  std::vector<T> items_;
};

template <>
void CVertexListVec<Fxyz>::Get(std::int32_t index, double out[4]) const;
template <>
void CVertexListVec<Fxyz>::Set(std::int32_t index, const double in[4]);
template <>
void CVertexListVec<Fxyzw>::Get(std::int32_t index, double out[4]) const;
template <>
void CVertexListVec<Fxyzw>::Set(std::int32_t index, const double in[4]);
template <>
void CVertexListVec<Cxyz>::Get(std::int32_t index, double out[4]) const;
template <>
void CVertexListVec<Cxyz>::Set(std::int32_t index, const double in[4]);

// A list of the form of that element size; null for any other size.
std::unique_ptr<VertexList> VertexList_New(std::int32_t elementSize, std::int32_t count);
// VertexListBounds: nothing for no list.
void VertexListBounds(const VertexList* list, double min[3], double max[3]);

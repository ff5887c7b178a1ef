#pragma once
// Vertex lists: the one container for runs of 3-D points (mesh vertices,
// normals, texture coordinates, primitive geometry), in three element forms
// behind one interface: three floats (12 bytes), four floats (16 bytes; new
// elements (0, 0, 0, 1)) and three doubles (24 bytes).  Storage is packed and
// contiguous so the display engine draws straight from Data().
//
// Get and Set move four doubles x, y, z, w: the three-component forms read w
// as 1 and ignore it when set, so a file reader keeps a homogeneous list's w.
// An index outside the list (a damaged mesh's polygon, say) throws
// std::out_of_range from every element access.
// Matrices are row-major with points as row vectors, row 3 the translation.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/math/matrix4.h"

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
  // Grows with default elements or drops the tail; may throw std::bad_alloc
  // or std::length_error, leaving the list as it was.
  virtual void Resize(std::int32_t count) = 0;
  // Storage of exactly n elements when the capacity is below n; never shrinks.
  virtual void Reserve(std::int32_t n) = 0;
  virtual void PopBack() = 0;
  // Gives memory back when the list uses less than 95 % of what it holds.
  virtual void Compact() = 0;
  // Element i of the destination (which holds at least Count() elements)
  // becomes the affine image of element i.
  virtual void TransformInto(const Atlas::Matrix4& m, VertexList* destination) const;
  virtual void Transform(const Atlas::Matrix4& m);
  // As TransformInto with the linear part only: normals and directions.
  virtual void RotateInto(const Atlas::Matrix4& m, VertexList* destination) const;
  // Each element becomes its linear image divided by its length; a
  // zero-length image stays as it is.
  virtual void RotateNormalize(const Atlas::Matrix4& m);
  // Element 0's address; null for an empty list.
  virtual void* Data() = 0;
  virtual const void* Data() const = 0;
  virtual std::unique_ptr<VertexList> Clone() const = 0;
  virtual void Get(std::int32_t index, double out[4]) const = 0;
  // Fxyz and Cxyz: (x, y, z, 1); Fxyzw: the stored four floats.
  virtual void GetFloat4(std::int32_t index, float out[4]) const = 0;
  virtual void Set(std::int32_t index, const double in[4]) = 0;
  // Fxyzw copies four floats, w included; the others take three.
  virtual void SetFloats(std::int32_t index, const float* in) = 0;
  // Appends (x, y, z) as Set does, with w = 1.
  virtual void PushBack(const double xyz[3]) = 0;

  // The axis-aligned box (min x, y, z, max x, y, z) of the elements, each
  // first taken through m when given (rounded to float in the float forms);
  // six zeros for an empty list.
  void Bounds(double box[6], const Atlas::Matrix4* m = nullptr) const;
  // The smallest and largest coordinates; nothing for an empty list.
  void Bounds(double min[3], double max[3]) const;
  void GetFloat3(std::int32_t index, float out[3]) const;
  // The four values rounded to floats and stored through SetFloats.
  static void SetElementFromDoubles(VertexList* list, std::int32_t index, double x, double y, double z, double w);
};

template <class T>
class CVertexListVec : public VertexList {
 public:
  explicit CVertexListVec(std::int32_t count = 0) : items_(std::size_t(count > 0 ? count : 0)) {}
  // The copy holds exactly the source's elements.
  CVertexListVec(const CVertexListVec& other) : VertexList(other), items_(other.items_) {}
  CVertexListVec& operator=(const CVertexListVec&) = default;
  std::int32_t ElementSize() const override { return std::int32_t(sizeof(T)); }
  std::int32_t Count() const override { return std::int32_t(items_.size()); }
  std::size_t Capacity() const override { return items_.capacity(); }
  void Resize(std::int32_t count) override { items_.resize(std::size_t(count > 0 ? count : 0)); }
  void Reserve(std::int32_t n) override {
    if (n > 0 && items_.capacity() < std::size_t(n)) {
      std::vector<T> moved;
      moved.reserve(std::size_t(n));
      moved.assign(items_.begin(), items_.end());
      items_.swap(moved);
    }
  }
  void PopBack() override {
    if (!items_.empty()) items_.pop_back();
  }
  void Compact() override {
    if (items_.empty()) return;
    if (items_.size() * 100 / items_.capacity() < 95) std::vector<T>(items_.begin(), items_.end()).swap(items_);
  }
  void* Data() override { return items_.empty() ? nullptr : items_.data(); }
  const void* Data() const override { return items_.empty() ? nullptr : items_.data(); }
  std::unique_ptr<VertexList> Clone() const override { return std::make_unique<CVertexListVec<T>>(*this); }
  void Get(std::int32_t index, double out[4]) const override;
  void GetFloat4(std::int32_t index, float out[4]) const override;
  void Set(std::int32_t index, const double in[4]) override;
  void SetFloats(std::int32_t index, const float* in) override;
  void PushBack(const double xyz[3]) override {
    items_.emplace_back();
    const double v[4] = {xyz[0], xyz[1], xyz[2], 1.0};
    Set(Count() - 1, v);
  }
  std::vector<T>& Items() { return items_; }
  const std::vector<T>& Items() const { return items_; }

 private:
  std::vector<T> items_;
};

template <>
void CVertexListVec<Fxyz>::Get(std::int32_t index, double out[4]) const;
template <>
void CVertexListVec<Fxyz>::GetFloat4(std::int32_t index, float out[4]) const;
template <>
void CVertexListVec<Fxyz>::Set(std::int32_t index, const double in[4]);
template <>
void CVertexListVec<Fxyz>::SetFloats(std::int32_t index, const float* in);
template <>
void CVertexListVec<Fxyzw>::Get(std::int32_t index, double out[4]) const;
template <>
void CVertexListVec<Fxyzw>::GetFloat4(std::int32_t index, float out[4]) const;
template <>
void CVertexListVec<Fxyzw>::Set(std::int32_t index, const double in[4]);
template <>
void CVertexListVec<Fxyzw>::SetFloats(std::int32_t index, const float* in);
template <>
void CVertexListVec<Cxyz>::Get(std::int32_t index, double out[4]) const;
template <>
void CVertexListVec<Cxyz>::GetFloat4(std::int32_t index, float out[4]) const;
template <>
void CVertexListVec<Cxyz>::Set(std::int32_t index, const double in[4]);
template <>
void CVertexListVec<Cxyz>::SetFloats(std::int32_t index, const float* in);

// A list of the form of that element size; null for any other size.
std::unique_ptr<VertexList> VertexList_New(std::int32_t elementSize, std::int32_t count);
// The same list, or as many points each equal within tolerance per
// coordinate; false when either is null and they differ.
bool VertexListsMatch(const VertexList* a, const VertexList* b, double tolerance = 0.00001);
// VertexListBounds: nothing for no list.
void VertexListBounds(const VertexList* list, double min[3], double max[3]);
// The box of the list's points taken through the matrix; false, with nothing
// written, for no list or an empty one.
bool VertexList_GetBounds(const VertexList* list, const Atlas::Matrix4& m, double min[3], double max[3]);
// The point replaced by its affine image, computed in double and stored as
// floats.
void TransformFloatPointByMatrix(const Atlas::Matrix4& m, float point[3]);

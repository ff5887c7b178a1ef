#pragma once
// Small 1-based single-precision vectors and matrices of the IK solvers.
// Up to 100 elements (vectors) or 100 rows and 499 elements (matrices) live
// inside the object, so an ordinary solve allocates nothing.
#include <cstdint>
#include <memory>

class IKMatf;

class IKVecf {
 public:
  static constexpr int kInline = 100;
  explicit IKVecf(int size = 0);
  IKVecf(const IKVecf&) = delete;
  IKVecf& operator=(const IKVecf&) = delete;
  // 0, or 4 when the storage cannot be allocated.
  int Resize(int size);
  int size() const { return size_; }
  float& operator[](int i) { return data_[i]; }
  float operator[](int i) const { return data_[i]; }
  void Zero();
  // Copies n values to elements i .. i+n-1; nothing past the end.
  void set(int i, int n, const float* values);
  // Sum over rows of this[r]·m[r][c]; 0 when the sizes differ.
  float dot(const IKMatf& m, int column) const;
  // Sum over j of this[j]·row[j] (row 1-based).
  float DotRow(const float* row) const;

 private:
  float* data_ = nullptr;
  std::int16_t size_ = 0;
  std::unique_ptr<float[]> heap_;
  float inline_[kInline + 1] = {};
};

class IKMatf {
 public:
  static constexpr int kInlineRows = 100;
  static constexpr int kInlineData = 500;
  IKMatf(int rows = 0, int columns = 0);
  IKMatf(const IKMatf&) = delete;
  IKMatf& operator=(const IKMatf&) = delete;
  int Resize(int rows, int columns);
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  float* operator[](int r) { return rowPointers_[r]; }
  const float* operator[](int r) const { return rowPointers_[r]; }
  void Zero();
  // J^T J when there are fewer columns than rows, else J J^T.
  int Gram(IKMatf& out) const;
  // Solves this·x = v in place (v becomes x; this becomes its inverse).
  // 5 when the sizes differ, 6 when singular.
  int Solve(IKVecf& v);

 private:
  float** rowPointers_ = nullptr;
  std::int16_t rows_ = 0, columns_ = 0;
  int capacityRows_ = 0, capacityData_ = 0;
  std::unique_ptr<float*[]> heapRows_;
  std::unique_ptr<float[]> heapData_;
  float* inlineRows_[kInlineRows + 1] = {};
  float inlineData_[kInlineData] = {};
};

// Gauss-Jordan elimination with full pivoting on 1-based row pointers: a
// (n x n) becomes its inverse, b (n x m) the solutions.  6 when singular.
int GaussJordan(float** a, int n, float** b, int m);

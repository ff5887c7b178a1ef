/*
 * Storage and dense linear algebra for the IK solvers. Both classes switch between arrays inside
 * the object and heap blocks, so their data pointers can point into the object itself, which is
 * why neither can be copied. A normal pass sizes a matrix, zeroes and fills it, forms the smaller
 * symmetric product with Gram and hands a right-hand side to Solve, which runs GaussJordan on row
 * pointers. Element 0 exists but carries no data. Failures come back as codes, or as a message and
 * a neutral result.
 */
#include "animator/rigging/ik_matrices.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "animator/rigging/ik_chain.h"

IKVecf::IKVecf(int size) {
  data_ = inline_;
  if (Resize(size) != 0) IKSolverMessage(3, "allocation failure in IKVecf::IKVecf()");
}

int IKVecf::Resize(int size) {
  if (size < 0) size = 0;
  if (size == size_ && data_) return 0;
  // A change of size drops the old heap block, so nothing is carried over from it; inline values
  // stay as they were. Call Zero or fill each element before reading.
  heap_.reset();
  if (size > kInline) {
    IKSolverMessage(0, "IKVecf: allocating from heap!");
    heap_.reset(new (std::nothrow) float[std::size_t(size) + 1]());
    if (!heap_) {
      data_ = inline_;
      size_ = 0;
      return 4;
    }
    data_ = heap_.get();
  } else {
    data_ = inline_;
  }
  size_ = std::int16_t(size);
  return 0;
}

void IKVecf::Zero() { std::fill(data_, data_ + size_ + 1, 0.0f); }

void IKVecf::set(int i, int n, const float* values) {
  // The last element written is i + n - 1. With size 3, i = 1 and n = 3 passes (4 < 4 is false),
  // while i = 2 and n = 3 is refused.
  if (size_ + 1 < n + i) {
    IKSolverMessage(12, "IKVecf::set(): array bounds error.\r");
    return;
  }
  std::memcpy(data_ + i, values, sizeof(float) * std::size_t(n));
}

float IKVecf::dot(const IKMatf& m, int column) const {
  if (size_ != m.rows()) {
    IKSolverMessage(5, "IKVecf::dot(m,c)\r");
    return 0.0f;
  }
  float sum = 0.0f;
  for (int r = 1; r <= size_; ++r) sum += data_[r] * m[r][column];
  return sum;
}

float IKVecf::DotRow(const float* row) const {
  float sum = 0.0f;
  for (int j = 1; j <= size_; ++j) sum += data_[j] * row[j];
  return sum;
}

IKMatf::IKMatf(int rows, int columns) {
  if (Resize(rows, columns) != 0) IKSolverMessage(3, "allocation failure in IKMatf::IKMatf()");
}

int IKMatf::Resize(int rows, int columns) {
  if (rows < 0) rows = 0;
  if (columns < 0) columns = 0;
  // Row r ends at index r * columns, so 3 x 4 needs 13 floats, indices 0 to 12.
  const int data = rows * columns + 1;
  if (!(rowPointers_ && rows <= capacityRows_ && data <= capacityData_)) {
    heapRows_.reset();
    heapData_.reset();
    if (rows > kInlineRows || data > kInlineData) {
      IKSolverMessage(0, "IKMatf: allocating from heap!");
      heapRows_.reset(new (std::nothrow) float*[std::size_t(rows) + 1]());
      heapData_.reset(new (std::nothrow) float[std::size_t(data)]());
      if (!heapRows_ || !heapData_) {
        heapRows_.reset();
        heapData_.reset();
        rowPointers_ = nullptr;
        rows_ = columns_ = 0;
        capacityRows_ = capacityData_ = 0;
        return 4;
      }
      rowPointers_ = heapRows_.get();
      capacityRows_ = rows;
      capacityData_ = data;
    } else {
      rowPointers_ = inlineRows_;
      capacityRows_ = kInlineRows;
      capacityData_ = kInlineData;
    }
  }
  rows_ = std::int16_t(rows);
  columns_ = std::int16_t(columns);
  float* base = heapData_ ? heapData_.get() : inlineData_;
  // Row r's element 1 is at base + 1 + (r - 1)·columns.
  for (int r = 1; r <= rows; ++r) rowPointers_[r] = base + (r - 1) * columns;
  return 0;
}

void IKMatf::Zero() {
  for (int r = 1; r <= rows_; ++r) std::fill(rowPointers_[r] + 1, rowPointers_[r] + columns_ + 1, 0.0f);
}

int IKMatf::Gram(IKMatf& out) const {
  // The smaller product is formed: a 3 x 10 matrix gives 3 x 3, a 10 x 3 one also 3 x 3. A square
  // matrix takes the J J^T branch.
  const bool tall = columns_ < rows_;
  const int n = tall ? columns_ : rows_;
  if (out.Resize(n, n) != 0) return 4;
  for (int a = 1; a <= n; ++a) {
    for (int b = a; b <= n; ++b) {
      float sum = 0.0f;
      if (tall) {
        for (int r = 1; r <= rows_; ++r) sum += (*this)[r][a] * (*this)[r][b];
      } else {
        for (int c = 1; c <= columns_; ++c) sum += (*this)[a][c] * (*this)[b][c];
      }
      // The product is symmetric, so only b >= a is summed and then mirrored.
      out[a][b] = out[b][a] = sum;
    }
  }
  return 0;
}

int IKMatf::Solve(IKVecf& v) {
  if (v.size() != rows_) return 5;
  // The vector as an n x 1 matrix of row pointers into its elements.
  float* rowsOfV[kInlineRows + 1];
  std::vector<float*> heapRows;
  float** b = rowsOfV;
  if (rows_ > kInlineRows) {
    heapRows.resize(std::size_t(rows_) + 1);
    b = heapRows.data();
  }
  // Offset by one so that b[r][1] is v[r]; GaussJordan swaps values, not pointers, and so the
  // answer lands in v in order.
  for (int r = 1; r <= rows_; ++r) b[r] = &v[r] - 1;
  return GaussJordan(rowPointers_, rows_, b, 1);
}

int GaussJordan(float** a, int n, float** b, int m) {
  constexpr int kMax = 500;
  if (n <= 0) return 0;
  if (n >= kMax) return 6;
  int indxc[kMax], indxr[kMax], ipiv[kMax];
  for (int j = 1; j <= n; ++j) ipiv[j] = 0;
  for (int i = 1; i <= n; ++i) {
    float big = 0.0f;
    int irow = 0, icol = 0;
    for (int j = 1; j <= n; ++j) {
      if (ipiv[j] == 1) continue;
      for (int k = 1; k <= n; ++k) {
        if (ipiv[k] == 0) {
          // With >= an all-zero remainder still yields a pivot, which the zero test below rejects
          // with 6. If no entry compares, as with NaN, icol stays 0 and that also returns 6.
          if (std::fabs(a[j][k]) >= big) {
            big = std::fabs(a[j][k]);
            irow = j;
            icol = k;
          }
        } else if (ipiv[k] > 1) {
          return 6;
        }
      }
    }
    if (icol == 0) return 6;
    if (++ipiv[icol] > 1) return 6;
    if (irow != icol) {
      for (int l = 1; l <= n; ++l) std::swap(a[irow][l], a[icol][l]);
      for (int l = 1; l <= m; ++l) std::swap(b[irow][l], b[icol][l]);
    }
    indxr[i] = irow;
    indxc[i] = icol;
    if (a[icol][icol] == 0.0f) return 6;
    const float pivinv = 1.0f / a[icol][icol];
    // Writing 1 here before scaling, and 0 in the other rows below, lets the inverse grow in the
    // place of a.
    a[icol][icol] = 1.0f;
    for (int l = 1; l <= n; ++l) a[icol][l] *= pivinv;
    for (int l = 1; l <= m; ++l) b[icol][l] *= pivinv;
    for (int ll = 1; ll <= n; ++ll) {
      if (ll == icol) continue;
      const float dum = a[ll][icol];
      a[ll][icol] = 0.0f;
      for (int l = 1; l <= n; ++l) a[ll][l] -= a[icol][l] * dum;
      for (int l = 1; l <= m; ++l) b[ll][l] -= b[icol][l] * dum;
    }
  }
  // The row swaps leave the inverse's columns permuted; undoing them must run from last to first.
  // b is already in order.
  for (int l = n; l >= 1; --l) {
    if (indxr[l] != indxc[l]) {
      for (int k = 1; k <= n; ++k) std::swap(a[k][indxr[l]], a[k][indxc[l]]);
    }
  }
  return 0;
}

/*
 * Keeps a polynomial as a vector of coefficients, constant term first, and finds its real roots in
 * an interval. degree() passes over zero coefficients at the top, so a vector may stay longer than
 * its polynomial needs. solve() builds a Sturm sequence, whose sign changes at two points tell how
 * many distinct roots lie between them; isolateRoots() halves the interval until a piece holds one
 * root, and brent() refines it. The sequence may belong to a reduced polynomial, so the search
 * evaluates its first member rather than the polynomial asked about.
 */
#include "animator/vectorart/polynomial.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

namespace VUZ {

// The int is a degree, not a value: Polynomial(3) has four zero coefficients, while
// Polynomial(3.0) is the constant 3. A negative degree counts as 0.
Polynomial::Polynomial(int n) : c_(static_cast<std::size_t>(std::max(n, 0) + 1), 0.0) {}
Polynomial::Polynomial(const double* coefficients, int n) : c_(coefficients, coefficients + std::max(n, 0) + 1) {}
Polynomial::Polynomial(double a) : c_{a} {}
// Arguments run from the highest power down, storage from the constant up: Polynomial(2.0, 1.0) is
// 2x + 1, kept as {1, 2}.
Polynomial::Polynomial(double a, double b) : c_{b, a} {}
Polynomial::Polynomial(double a, double b, double c) : c_{c, b, a} {}
Polynomial::Polynomial(double a, double b, double c, double d) : c_{d, c, b, a} {}

double Polynomial::at(int i) const {
  return i >= 0 && static_cast<std::size_t>(i) < c_.size() ? c_[static_cast<std::size_t>(i)] : 0.0;
}

int Polynomial::degree() const {
  // Index 0 is left out of the search, so a constant, the zero polynomial and an empty one all
  // have degree 0.
  for (int i = static_cast<int>(c_.size()) - 1; i > 0; --i)
    if (c_[static_cast<std::size_t>(i)] != 0.0) return i;
  return 0;
}

Polynomial& Polynomial::operator+=(double a) {
  if (c_.empty()) c_.push_back(0.0);
  c_[0] += a;
  return *this;
}
Polynomial& Polynomial::operator-=(double a) { return *this += -a; }
Polynomial& Polynomial::operator*=(double a) {
  for (int i = 0, d = degree(); i <= d && !c_.empty(); ++i) c_[static_cast<std::size_t>(i)] *= a;
  return *this;
}
Polynomial& Polynomial::operator/=(double a) {
  for (int i = 0, d = degree(); i <= d && !c_.empty(); ++i) c_[static_cast<std::size_t>(i)] /= a;
  return *this;
}

Polynomial& Polynomial::operator+=(const Polynomial& p) {
  const int d = std::max(degree(), p.degree());
  c_.resize(std::max(c_.size(), static_cast<std::size_t>(d + 1)), 0.0);
  for (int i = 0; i <= p.degree(); ++i) c_[static_cast<std::size_t>(i)] += p.at(i);
  return *this;
}
Polynomial& Polynomial::operator-=(const Polynomial& p) {
  const int d = std::max(degree(), p.degree());
  // Room is added but not taken away: x^2 + x minus x^2 keeps three coefficients, and degree()
  // then finds 1.
  c_.resize(std::max(c_.size(), static_cast<std::size_t>(d + 1)), 0.0);
  for (int i = 0; i <= p.degree(); ++i) c_[static_cast<std::size_t>(i)] -= p.at(i);
  return *this;
}
Polynomial& Polynomial::operator*=(const Polynomial& p) {
  const int d = degree(), e = p.degree();
  std::vector<double> r(static_cast<std::size_t>(d + e + 1), 0.0);
  for (int i = 0; i <= d; ++i)
    for (int j = 0; j <= e; ++j) r[static_cast<std::size_t>(i + j)] += at(i) * p.at(j);
  c_ = std::move(r);
  return *this;
}
Polynomial& Polynomial::operator/=(const Polynomial& p) { return *this = divide(p, nullptr); }

Polynomial Polynomial::divide(const Polynomial& b, Polynomial* remainder) const {
  // Long division, iterative: the remainder loses its top coefficient each step.
  const int e = b.degree();
  Polynomial rest = *this;
  Polynomial quotient(std::max(degree() - e, 0));
  for (int d = rest.degree(); d >= e; --d) {
    // For x^2 - 1 divided by x - 1, d = 2 gives q = 1 and leaves x - 1; d = 1 gives q = 1 and
    // leaves 0. The quotient is x + 1.
    const double q = rest.at(d) / b.highest();
    for (int j = 0; j <= e; ++j) rest[d - e + j] -= q * b.at(j);
    // Set outright, because the subtraction can leave a rounding residue that degree() would take
    // for a real top coefficient.
    rest[d] = 0.0;
    quotient[d - e] = q;
    if (d == 0) break;
  }
  if (remainder) *remainder = rest;
  return quotient;
}

Polynomial Polynomial::deriv() const {
  const int d = degree();
  if (d == 0) return Polynomial(0);
  Polynomial r(d - 1);
  for (int i = 1; i <= d; ++i) r[i - 1] = i * at(i);
  return r;
}

Polynomial Polynomial::normalized() const {
  Polynomial r = *this;
  r /= highest();
  return r;
}

// Euclid with a relative tolerance on the remainder's coefficients.
Polynomial Polynomial::gcd(const Polynomial& other) const {
  Polynomial a = *this, b = other;
  if (a.degree() < b.degree()) std::swap(a, b);
  auto isZero = [](const Polynomial& p, double scale) {
    for (int i = 0; i <= p.degree(); ++i)
      if (std::fabs(p.at(i)) > 1e-12 * scale) return false;
    return true;
  };
  for (int guard = 0; guard < 64; ++guard) {
    double scale = 0;
    for (int i = 0; i <= a.degree(); ++i) scale = std::max(scale, std::fabs(a.at(i)));
    if (isZero(b, scale)) return scale == 0 ? Polynomial(0) : a.normalized();
    Polynomial r;
    a.divide(b, &r);
    a = b;
    b = r;
  }
  return a.normalized();
}

double Polynomial::eval(double x) const {
  const int d = degree();
  double r = at(d);
  for (int i = d - 1; i >= 0; --i) r = r * x + at(i);
  return r;
}

Polynomial Polynomial::operator()(const Polynomial& q) const {
  const int d = degree();
  if (d == 0) return *this;
  Polynomial r = q * at(d);
  for (int j = d - 1; j >= 1; --j) {
    r += at(j);
    r *= q;
  }
  r += at(0);
  return r;
}

Polynomial operator+(Polynomial a, const Polynomial& b) { return a += b; }
Polynomial operator-(Polynomial a, const Polynomial& b) { return a -= b; }
Polynomial operator*(Polynomial a, const Polynomial& b) { return a *= b; }
Polynomial operator*(Polynomial a, double b) { return a *= b; }

std::ostream& operator<<(std::ostream& out, const Polynomial& p) {
  out << "[ ";
  for (int i = p.degree(); i >= 1; --i) out << p.at(i) << ", ";
  return out << p.at(0) << " ]";
}

namespace {

using Sturm = std::vector<Polynomial>;

// The members are p, its derivative, and then the negated remainder of the two before, down to a
// constant. Callers pass a degree of at least 1.
Sturm sturmSequence(Polynomial p) {
  for (int rounds = 0; rounds < 16; ++rounds) {
    if (p.highest() != 1.0) p = p.normalized();
    Sturm s{p, p.deriv()};
    while (s.back().degree() >= 1) {
      Polynomial r;
      s[s.size() - 2].divide(s.back(), &r);
      s.push_back(r * -1.0);
    }
    // A vanishing last member: p and p' share a factor; divide it out.
    if (std::fabs(s.back().at(0)) < 1e-12 && s.size() >= 3 && s[s.size() - 2].degree() >= 1) {
      // (x - 1)^2 and its derivative 2x - 2 leave remainder 0. Dividing by 2x - 2 gives 0.5x -
      // 0.5, and the next round starts from x - 1, so a multiple root is counted once.
      p = p.divide(s[s.size() - 2], nullptr);
      if (p.degree() >= 1) continue;
    }
    return s;
  }
  return {p, p.deriv()};
}

int signChanges(const Sturm& s, double x) {
  int changes = 0;
  double last = 0;
  for (const Polynomial& p : s) {
    const double v = p.eval(x);
    if (v == 0 || std::isnan(v)) continue;
    if (last != 0 && (v < 0) != (last < 0)) ++changes;
    last = v;
  }
  return changes;
}

// For x^2 - 1 the sequence is x^2 - 1, 2x, 1: one sign change at 0 and none at 2, hence one root
// in (0, 2]. The interval is open at a, so two neighbouring halves can share an end without
// counting a root there twice.
int rootCount(const Sturm& s, double a, double b) {
  if (s[0].degree() == 1) {
    const double root = -s[0].at(0) / s[0].at(1);
    return root > a && root <= b ? 1 : 0;
  }
  return signChanges(s, a) - signChanges(s, b);
}

// Brent's method; an unconverged search reports the middle of its last
// bracket, which still holds the sign change.
double brent(const Polynomial& p, double a, double b) {
  // b is the best estimate, c the other end of the bracket and a the previous b; d is the current
  // step and e an earlier one. The caller must pass ends where p has opposite signs or is zero at
  // one of them, which is not checked here.
  double fa = p.eval(a), fb = p.eval(b);
  double c = a, fc = fa, d = b - a, e = d;
  for (int iteration = 0; iteration < 1000; ++iteration) {
    if ((fb > 0 && fc > 0) || (fb < 0 && fc < 0)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b; b = c; c = a;
      fa = fb; fb = fc; fc = fa;
    }
    const double tol1 = 2e-12 * std::fabs(b) + 5e-13;
    const double xm = 0.5 * (c - b);
    if (std::fabs(xm) <= tol1 || fb == 0) return b;
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      double s = fb / fa, q, r, pp;
      if (a == c) {
        pp = 2 * xm * s;
        q = 1 - s;
      } else {
        q = fa / fc;
        r = fb / fc;
        pp = s * (2 * xm * q * (q - r) - (b - a) * (r - 1));
        q = (q - 1) * (r - 1) * (s - 1);
      }
      if (pp > 0) q = -q;
      pp = std::fabs(pp);
      const double min1 = 3 * xm * q - std::fabs(tol1 * q), min2 = std::fabs(e * q);
      // An interpolated step is taken only if it stays within about three quarters of the way to c
      // and is shorter than half of e. Otherwise the bracket is halved, which keeps progress
      // steady on awkward curves.
      if (2 * pp < std::min(min1, min2)) {
        e = d;
        d = pp / q;
      } else {
        d = xm;
        e = d;
      }
    } else {
      d = xm;
      e = d;
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol1 ? d : (xm >= 0 ? tol1 : -tol1);
    fb = p.eval(b);
  }
  std::cerr << "ERROR: Maximum number of iterations exceeded in brent" << std::endl;
  return 0.5 * (b + c);
}

void isolateRoots(const Sturm& s, double a, double b, int depth, std::vector<double>& roots) {
  int n = rootCount(s, a, b);
  const double mid = 0.5 * (a + b);
  // Roots closer than the interval's resolution: report the middle once.
  if (n >= 2 && (depth >= 200 || b - a < 4 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(mid), 1e-300))) {
    roots.push_back(mid);
    return;
  }
  while (n >= 2) {
    const double m = 0.5 * (a + b);
    // The left half goes first, so the roots come out in ascending order; the loop then carries on
    // with the right half.
    isolateRoots(s, a, m, depth + 1, roots);
    a = m;
    n = rootCount(s, a, b);
    if (n >= 2 && (depth >= 200 || b - a < 4 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(0.5 * (a + b)), 1e-300))) {
      roots.push_back(0.5 * (a + b));
      return;
    }
  }
  // The count is over (a, b]: a root exactly at a is not this one, and Brent
  // would stop there at once.
  // would stop there at once: move a towards the root first.
  for (int step = 0; n == 1 && s[0].eval(a) == 0 && step < 1100; ++step) {
    const double m = 0.5 * (a + b);
    if (m <= a || m >= b) break;
    if (s[0].eval(m) == 0) {
      roots.push_back(m);
      return;
    }
    // If the root lies beyond m, a leaves the old root and the loop can end. Otherwise b moves
    // closer while a waits.
    if (rootCount(s, m, b) == 1) a = m;
    else b = m;
  }
  if (n == 1) roots.push_back(brent(s[0], a, b));
}

}  // namespace

int Polynomial::numRoots(double a, double b) const {
  if (a > b) std::swap(a, b);
  if (degree() == 0) return 0;
  const bool atA = std::fabs(eval(a)) < 1e-12;
  if (a == b) return atA ? 1 : 0;
  // The Sturm count leaves out a itself, so a root there is added.
  return rootCount(sturmSequence(*this), a, b) + (atA ? 1 : 0);
}

std::vector<double> Polynomial::solve(double a, double b) const {
  if (a > b) std::swap(a, b);
  std::vector<double> roots;
  if (degree() == 0 || !std::isfinite(a) || !std::isfinite(b)) return roots;
  // A coefficient that is infinite or not a number would spoil the sign counts that steer the
  // search.
  for (int i = 0; i <= degree(); ++i)
    if (!std::isfinite(at(i))) return roots;
  const Sturm s = sturmSequence(*this);
  // The count over (a, b] misses a root exactly at a.
  if (s[0].eval(a) == 0) roots.push_back(a);
  isolateRoots(s, a, b, 0, roots);
  return roots;
}

}  // namespace VUZ

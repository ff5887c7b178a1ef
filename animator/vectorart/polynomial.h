// Polynomials in one variable with real roots found by Sturm sequences and
// refined by Brent's method; the segment geometry's equations are these.
#pragma once

#include <iosfwd>
#include <vector>

namespace VUZ {

class Polynomial {
 public:
  Polynomial() = default;  // empty: only a target of assignment
  explicit Polynomial(int n);
  Polynomial(const double* coefficients, int n);
  explicit Polynomial(double a);
  Polynomial(double a, double b);
  Polynomial(double a, double b, double c);
  Polynomial(double a, double b, double c, double d);
  virtual ~Polynomial() = default;
  Polynomial(const Polynomial&) = default;
  Polynomial& operator=(const Polynomial&) = default;

  double& operator[](int i) { return c_[static_cast<std::size_t>(i)]; }
  double operator[](int i) const { return c_[static_cast<std::size_t>(i)]; }
  double at(int i) const;
  // The highest index whose coefficient is not zero (0 for constants).
  int degree() const;
  double highest() const { return at(degree()); }

  Polynomial& operator+=(double a);
  Polynomial& operator-=(double a);
  Polynomial& operator*=(double a);
  Polynomial& operator/=(double a);
  Polynomial& operator+=(const Polynomial& p);
  Polynomial& operator-=(const Polynomial& p);
  Polynomial& operator*=(const Polynomial& p);
  Polynomial& operator/=(const Polynomial& p);

  Polynomial divide(const Polynomial& b, Polynomial* remainder) const;
  Polynomial deriv() const;
  Polynomial normalized() const;
  Polynomial gcd(const Polynomial& other) const;

  double eval(double x) const;
  double operator()(double x) const { return eval(x); }
  Polynomial operator()(const Polynomial& q) const;

  int numRoots(double a, double b) const;
  std::vector<double> solve(double a, double b) const;

 private:
  std::vector<double> c_;
};

Polynomial operator+(Polynomial a, const Polynomial& b);
Polynomial operator-(Polynomial a, const Polynomial& b);
Polynomial operator*(Polynomial a, const Polynomial& b);
Polynomial operator*(Polynomial a, double b);
std::ostream& operator<<(std::ostream& out, const Polynomial& p);

}  // namespace VUZ

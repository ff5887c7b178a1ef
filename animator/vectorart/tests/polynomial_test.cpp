/*
 * Checks polynomial arithmetic, the printed form and the search for real roots in an interval. The
 * helpers build a polynomial from its coefficients or from chosen roots, so the answer is known
 * before solve() runs, and most arithmetic results are compared as text. A table read from a file
 * and seeded random polynomials cover ordinary input. The last tests require the search to end
 * sensibly on nearly equal roots and on values that are huge, tiny or not finite.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "animator/vectorart/polynomial.h"
#include "animator/vectorart/tests/fixture_rows.h"

namespace VUZ {
namespace {

// Coefficients highest first, as the text form prints them.
Polynomial fromHighest(const std::vector<double>& c) {
  // The index is the power of x, so the list is filled in backwards: {1, -2} gives p[1] = 1 and
  // p[0] = -2. The list needs at least one entry, since the degree is its size less one.
  Polynomial p(static_cast<int>(c.size()) - 1);
  for (std::size_t i = 0; i < c.size(); ++i) p[static_cast<int>(c.size() - 1 - i)] = c[i];
  return p;
}

Polynomial fromRoots(const std::vector<double>& roots) {
  // Starts from the constant 1 and multiplies by (x - r) for each root, so {1, 2} gives x^2 - 3x +
  // 2 and an empty list gives 1.
  Polynomial p(1.0);
  for (double r : roots) p *= Polynomial(1.0, -r);
  return p;
}

std::string text(const Polynomial& p) {
  std::ostringstream out;
  out << p;
  return out.str();
}

TEST(VectorArtPolynomial, MeasuresAndArithmetic) {
  // The argument's type picks the constructor: 0.0 is a constant, while the integer 3 asks for
  // room up to x^3. degree() looks at the coefficients and not at the room, so both give 0.
  EXPECT_EQ(Polynomial(0.0).degree(), 0);
  EXPECT_EQ(Polynomial(3).degree(), 0);  // storage for degree 3, all zero
  EXPECT_EQ(Polynomial(3).highest(), 0);
  EXPECT_EQ(Polynomial(7.0).degree(), 0);
  const Polynomial q(3.0, 2.0, 1.0);
  // Powers the polynomial does not have read as 0, below as well as above its range.
  EXPECT_EQ(q.at(-1), 0);
  EXPECT_EQ(q.at(3), 0);
  EXPECT_EQ(text(q.deriv()), "[ 6, 2 ]");
  EXPECT_EQ(text(Polynomial(5.0).deriv()), "[ 0 ]");
  Polynomial r;
  // (x^3 - 1) / (x - 1) is x^2 + x + 1 with nothing over; the remainder comes back through the
  // pointer.
  const Polynomial quotient = Polynomial(1.0, 0.0, 0.0, -1.0).divide(Polynomial(1.0, -1.0), &r);
  EXPECT_EQ(text(quotient), "[ 1, 1, 1 ]");
  EXPECT_EQ(text(r), "[ 0 ]");
  EXPECT_EQ(text(Polynomial(1.0, 0.0, -1.0)), "[ 1, 0, -1 ]");
  EXPECT_EQ(text(Polynomial(2.0, 0.0, 3.0)), "[ 2, 0, 3 ]");
  EXPECT_EQ(text(Polynomial(5.0)), "[ 5 ]");
  // Composition: (x + 1)^2 at x = 2x.
  EXPECT_EQ(text(Polynomial(1.0, 2.0, 1.0)(Polynomial(2.0, 0.0))), "[ 4, 4, 1 ]");
  // (x - 1)(x - 2) and (x - 2)(x - 3) share x - 2, expected with a leading coefficient of 1.
  EXPECT_EQ(text(fromRoots({1, 2}).gcd(fromRoots({2, 3}))), "[ 1, -2 ]");
}

TEST(VectorArtPolynomial, NumRoots) {
  // The roots are 0.5 and -0.5, and only the first lies in the interval.
  EXPECT_EQ(Polynomial(1.0, 0.0, -0.25).numRoots(0, 1), 1);
  EXPECT_EQ(Polynomial(1.0, 0.0, 1.0).numRoots(0, 1), 0);
  EXPECT_EQ(Polynomial(5.0).numRoots(0, 1), 0);
  // Zero everywhere still counts as no root, like any other constant.
  EXPECT_EQ(Polynomial(0.0).numRoots(0, 1), 0);
  // An interval of no width still includes its one point.
  EXPECT_EQ(Polynomial(1.0, -0.5).numRoots(0.5, 0.5), 1);
}

TEST(VectorArtPolynomial, SolveBoundsInEitherOrder) {
  const Polynomial p(1.0, -0.25);
  EXPECT_EQ(p.solve(0, 1), p.solve(1, 0));
  EXPECT_TRUE(p.solve(0.5, 1).empty());
  EXPECT_TRUE(Polynomial(3.0).solve(0, 1).empty());
}

TEST(VectorArtPolynomial, FixtureTable) {
  const auto rows = testing::fixtureRows("polynomial_roots.txt");
  // An exact count, so that a missing file fails here and does not pass as a loop over nothing.
  ASSERT_EQ(rows.size(), 10u) << "fixture missing or changed";
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 4u) << row[0];
    const std::vector<double> expected = testing::numbers(row[2]);
    // A row holds a name, the coefficients, the expected roots and the tolerance. Roots are
    // compared by position, so the file must list them in the order solve() gives.
    const std::vector<double> found = fromHighest(testing::numbers(row[1])).solve(0, 1);
    ASSERT_EQ(found.size(), expected.size()) << row[0];
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_NEAR(found[i], expected[i], std::stod(row[3])) << row[0];
  }
}

// Random cubics and quintics with their roots placed in [0, 1].
TEST(VectorArtPolynomial, RandomPolynomialsFindEveryRootOnce) {
  std::mt19937 random(36111);
  std::uniform_real_distribution<double> unit(0.0, 1.0), outside(1.5, 4.0);
  for (int n = 0; n < 1000; ++n) {
    const int degree = n % 2 ? 5 : 3;
    const int inside = static_cast<int>(random() % static_cast<unsigned>(degree + 1));
    std::vector<double> roots, all;
    for (int i = 0; i < inside; ++i) roots.push_back(unit(random));
    std::sort(roots.begin(), roots.end());
    // Keep placed roots apart so that each is a distinct simple root.
    bool apart = true;
    for (std::size_t i = 1; i < roots.size(); ++i) apart = apart && roots[i] - roots[i - 1] > 1e-3;
    if (!apart) continue;
    all = roots;
    // The remaining roots get a size of at least 1.5 with either sign, well clear of the interval,
    // so solve() must not report them.
    for (int i = inside; i < degree; ++i) all.push_back(random() % 2 ? outside(random) : -outside(random));
    // Scaling by 0.5 to 1.5 moves no root but keeps the leading coefficient from being 1 each
    // time.
    const Polynomial p = fromRoots(all) * (0.5 + unit(random));
    const std::vector<double> found = p.solve(0, 1);
    ASSERT_EQ(found.size(), roots.size()) << "case " << n;
    for (std::size_t i = 0; i < roots.size(); ++i) EXPECT_NEAR(found[i], roots[i], 1e-9) << "case " << n;
  }
}

// Two roots 1e-15 apart: the search must not fall back to 0.
TEST(VectorArtPolynomial, CloseRootsNeverReportZero) {
  // The second interval has its middle at exactly 0, the value that must not be reported. One root
  // or two are both accepted, as long as each is near 0.3.
  for (const auto& [a, b] : {std::pair{0.0, 1.0}, std::pair{-1e300, 1e300}}) {
    const Polynomial p = fromRoots({0.3, 0.3 + 1e-15});
    const std::vector<double> found = p.solve(a, b);
    ASSERT_FALSE(found.empty());
    for (double r : found) EXPECT_NEAR(r, 0.3, 1e-12);
  }
}

// Roots closer than the interval's resolution end the halving.
TEST(VectorArtPolynomial, UnresolvableRootsEndTheHalving) {
  // Doubles near 0.5 are about 1e-16 apart, so 0.5 + 1e-17 is 0.5 again and this is a triple root
  // that no halving can separate.
  const Polynomial p = fromRoots({0.5, 0.5, 0.5 + 1e-17});
  const std::vector<double> found = p.solve(0, 1);
  ASSERT_FALSE(found.empty());
  for (double r : found) EXPECT_NEAR(r, 0.5, 1e-12);
}

TEST(VectorArtPolynomial, HostileCoefficientsEnd) {
  // The root 1 lies on the end of the interval, so finding it or not is left open; the point is
  // that the call returns.
  EXPECT_TRUE(fromHighest({1e300, -1e300}).solve(0, 1).size() <= 1);
  EXPECT_TRUE(fromHighest({NAN, 1, 0}).solve(0, 1).empty());
  EXPECT_TRUE(fromHighest({1, INFINITY}).solve(0, 1).empty());
  EXPECT_TRUE(Polynomial(1.0, -0.5).solve(0, NAN).empty());
  // The root is a plain 0.5. A search that took coefficients this small for zero would lose it.
  const std::vector<double> tiny = fromHighest({1e-300, -0.5e-300}).solve(0, 1);
  ASSERT_EQ(tiny.size(), 1u);
  EXPECT_NEAR(tiny[0], 0.5, 1e-12);
}

}  // namespace
}  // namespace VUZ

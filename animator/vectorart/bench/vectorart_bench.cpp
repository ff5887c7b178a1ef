// TriangulatePolygon "pz" against the bare constrained Delaunay insertion of
// the same constraints, and Polynomial::solve against plain bisection.
#include <benchmark/benchmark.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <cmath>
#include <random>

#include "animator/vectorart/polynomial.h"
#include "animator/vectorart/segment.h"
#include "animator/vectorart/triangulation.h"

namespace {

TriangulationInput comb(int teeth) {
  TriangulationInput in;
  in.points = {{0, 0}, {2.0 * teeth - 1, 0}};
  for (int k = teeth - 1; k >= 0; --k) {
    in.points.push_back({2.0 * k + 1, 11});
    in.points.push_back({2.0 * k, 11});
    if (k > 0) {
      in.points.push_back({2.0 * k, 1});
      in.points.push_back({2.0 * k - 1, 1});
    }
  }
  for (std::size_t i = 0; i < in.points.size(); ++i) in.outer.push_back(static_cast<std::int32_t>(i));
  return in;
}

// A glyph-like ring: a wavy outer loop and a wavy hole, 1000 points each.
TriangulationInput ring(int points) {
  TriangulationInput in;
  const int half = points / 2;
  for (int loop = 0; loop < 2; ++loop)
    for (int i = 0; i < half; ++i) {
      const double a = 2 * M_PI * i / half;
      const double r = (loop == 0 ? 100 : 60) + 5 * std::sin(7 * a);
      in.points.push_back({r * std::cos(a), r * std::sin(a)});
      (loop == 0 ? in.outer : (in.holes.empty() ? in.holes.emplace_back() : in.holes.back()))
          .push_back(static_cast<std::int32_t>(in.points.size() - 1));
    }
  return in;
}

void TriangulatePlain(benchmark::State& state, TriangulationInput in) {
  for (auto _ : state) {
    TriangulationOutput out;
    TriangulatePolygon(in, out, false);
    benchmark::DoNotOptimize(out.triangles.data());
  }
}

void BareConstrainedDelaunay(benchmark::State& state, TriangulationInput in) {
  using K = CGAL::Exact_predicates_inexact_constructions_kernel;
  using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, CGAL::Default, CGAL::Exact_predicates_tag>;
  for (auto _ : state) {
    CDT cdt;
    std::vector<CDT::Vertex_handle> v;
    CDT::Face_handle near;
    for (const auto& p : in.points) {
      v.push_back(cdt.insert(K::Point_2(p.x, p.y), near));
      near = v.back()->face();
    }
    auto loop = [&](const std::vector<std::int32_t>& l) {
      for (std::size_t k = 0; k < l.size(); ++k)
        cdt.insert_constraint(v[static_cast<std::size_t>(l[k])], v[static_cast<std::size_t>(l[(k + 1) % l.size()])]);
    };
    loop(in.outer);
    for (const auto& h : in.holes) loop(h);
    benchmark::DoNotOptimize(cdt.number_of_faces());
  }
}

BENCHMARK_CAPTURE(TriangulatePlain, comb200, comb(200));
BENCHMARK_CAPTURE(BareConstrainedDelaunay, comb200, comb(200));
BENCHMARK_CAPTURE(TriangulatePlain, ring2000, ring(2000));
BENCHMARK_CAPTURE(BareConstrainedDelaunay, ring2000, ring(2000));

// Quintic equations of random segment pairs that may meet.
std::vector<VUZ::Polynomial> intersectionPolynomials() {
  std::mt19937 random(10000);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<VUZ::Polynomial> out;
  while (out.size() < 10000) {
    VUZ::Point q[8];
    for (auto& p : q) p = VUZ::Point(unit(random), unit(random));
    const VUZ::DSegment a(q[0], q[1], q[2], q[3], VUZ::DSegment::Corner);
    const VUZ::DSegment b(q[4], q[5], q[6], q[7], VUZ::DSegment::Corner);
    // A quintic of the pair: where b meets the line through a's ends, times
    // b's x speed.
    const VUZ::Vector d = a.endPoint() - a.startPoint();
    VUZ::Polynomial x = b.xPolynomial(), y = b.yPolynomial();
    x -= a.startPoint().x;
    y -= a.startPoint().y;
    out.push_back((y * d.x - x * d.y) * b.xPolynomial().deriv());
  }
  return out;
}

// "roots" is the number found per pass: the grid bisection below misses
// close pairs of roots within one cell, so it must not exceed solve's.
void Solve(benchmark::State& state) {
  static const std::vector<VUZ::Polynomial> polys = intersectionPolynomials();
  std::size_t found = 0;
  for (auto _ : state)
    for (const auto& p : polys) {
      const std::size_t n = p.solve(0, 1).size();
      benchmark::DoNotOptimize(n);
      found += n;
    }
  state.counters["roots"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}

// Bisection on sign changes over a fixed grid, stopping as Brent does in
// solve: when half the bracket is within the same tolerance.
void Bisection(benchmark::State& state) {
  static const std::vector<VUZ::Polynomial> polys = intersectionPolynomials();
  std::size_t found = 0;
  for (auto _ : state)
    for (const auto& p : polys) {
      int roots = 0;
      const int cells = 64;
      for (int i = 0; i < cells; ++i) {
        double a = double(i) / cells, b = double(i + 1) / cells, fa = p.eval(a);
        if ((fa < 0) == (p.eval(b) < 0)) continue;
        while (0.5 * (b - a) > 2e-12 * std::fabs(b) + 5e-13) {
          const double m = 0.5 * (a + b), fm = p.eval(m);
          if ((fm < 0) == (fa < 0)) {
            a = m;
            fa = fm;
          } else {
            b = m;
          }
        }
        ++roots;
      }
      benchmark::DoNotOptimize(roots);
      found += std::size_t(roots);
    }
  state.counters["roots"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}

BENCHMARK(Solve)->Unit(benchmark::kMillisecond);
BENCHMARK(Bisection)->Unit(benchmark::kMillisecond);

}  // namespace

#pragma once
// A material's surface record: the colours, amounts and modes of its
// reflection, specular, transparency, ambient, luminance, glow, outline,
// caustics and translucency terms.  Members are named by the chunk that
// stores them; the initialisers are the material defaults.
#include <cstdint>

// Red, green, blue, alpha.
struct SurfaceColour {
  float rgba[4] = {};
};

struct SurfaceOptics {
  std::uint32_t flgc = 8704;
  std::uint32_t flgo = 0;
  std::uint32_t flgr = 0;
  SurfaceColour refc{{1, 1, 1, 1}};
  double refm = 1.0, refo = 1.0, refa = 0.0;
  SurfaceColour spcc{{1, 1, 1, 1}};
  double spcm = 1.0, spcg = 0.0, spcs = 200.0, spco = 1.0;
  std::uint32_t glgiWord = 0;
  double glgi[4] = {1.0, 15.0, 15.0, 1.0};
  SurfaceColour rflc{{0, 0, 0, 1}};
  double rflm = 0.0, rflo = 0.0, rfla = 1.0, rfba = 0.0;
  std::uint32_t rfbs = 8;
  double rfbd = 5.0, rrba = 0.0;
  std::uint32_t rrbs = 8;
  double rrbd = 5.0;
  SurfaceColour trpc{{0, 0, 0, 1}};
  double trpo = 1.0, tndx = 1.0;
  std::uint32_t tmat = 0, ttpe = 0;
  SurfaceColour tpec{{0, 0, 0, 1}};
  double tpef = 0.0, tpem = 0.0;
  std::uint32_t tpet = 0;
  SurfaceColour trmc{{0, 0, 0, 1}};
  double trmm = 0.0, trmo = 0.0, trma = 1.0;
  SurfaceColour ambc{{1, 1, 1, 1}};
  double ambm = 1.0;
  SurfaceColour lumc{{0, 0, 0, 0}};
  double lumm = 0.0;
  std::uint32_t ltpe = 0;
  SurfaceColour glwc{{0, 0, 0, 0}};
  double glwm = 0.0;
  SurfaceColour olpc{{0, 0, 0, 1}};
  double olpt = 1.0;
  SurfaceColour olec{{0, 0, 0, 1}};
  double olet = 1.0;
  SurfaceColour olsc{{0, 0, 0, 1}};
  double olst = 1.0;
  double dism = 0.0, rddo = 0.65, rddl = 20.0;
  double csra = 0.0, csrf = 1.0, csrd = 1.0, csrr = 1.0, csri = 0.2;
  double volt = 10.0, csla = 0.0;
  SurfaceColour cslc{{1, 1, 1, 1}};
  double cslf = 1.0, csld = 1.0, cslr = 1.0;
  double rlfb = 1.0, rlff = 1.0, rlfd = 1.0;
  double trla = 0.0, trlt = 10.0;
  SurfaceColour trlc{{0.5f, 0.5f, 0.5f, 1}};
  double trls = 1.0, trlf = 100.0, trsf = 1.0;
};

#pragma once
// The flat surface record of a material or group: one field per stored
// chunk of the material FORM, named by its chunk id.  Colours are four
// floats 0..1.  Files keep it in 'GMAT' and 'MATR' (surface_optics_chunks.h);
// the materials convert it to and from an owner's channels.
#include <cstdint>

struct MaterialColor {
  float alpha = 0, red = 0, green = 0, blue = 0;
};

struct MaterialRecord {
  std::int32_t flgc = 0, flgo = 0, flgr = 0;
  MaterialColor refc;
  double refm = 0, refo = 0, refa = 0;
  MaterialColor spcc;
  double spcm = 0, spcg = 0, spcs = 0, spco = 0;
  std::int32_t glgiWord = 0;
  double glgi[4] = {};
  MaterialColor rflc;
  double rflm = 0, rflo = 0, rfla = 0;
  MaterialColor trpc;
  double trpo = 0, tndx = 0;
  std::int32_t tmat = 0, ttpe = 0;
  MaterialColor tpec;
  double tpem = 0, tpef = 0;
  std::int32_t tpet = 0;
  MaterialColor trmc;
  double trmm = 0, trma = 0, trmo = 0;
  MaterialColor ambc;
  double ambm = 0;
  MaterialColor lumc;
  double lumm = 0;
  std::int32_t ltpe = 0;
  MaterialColor glwc;
  double glwm = 0;
  MaterialColor olpc;
  double olpt = 0;
  MaterialColor olec;
  double olet = 0;
  MaterialColor olsc;
  double olst = 0;
  double dism = 0, rddo = 0, rddl = 0;
  double rfba = 0;
  std::int32_t rfbs = 0;
  double rfbd = 0, rrba = 0;
  std::int32_t rrbs = 0;
  double rrbd = 0;
  double csra = 0, csrf = 0, csrd = 0, csrr = 0, csri = 0, csla = 0;
  MaterialColor cslc;
  double cslf = 0, csld = 0, cslr = 0;
  double rlfb = 0, rlff = 0, rlfd = 0;
  double trla = 0, trlt = 0;
  MaterialColor trlc;
  double trls = 0, trlf = 0, trsf = 0;
  double volt = 0;
};

// Every field to the material default.
void MaterialInit(MaterialRecord* record);

/*
 * Gives a MaterialRecord its defaults: the whole record is replaced by a zeroed one, then the
 * fields with a default of their own are set, and a null pointer is ignored. ReadSurfaceOptics
 * keeps a field whose chunk is missing, so a call to this beforehand decides what such a field
 * holds.
 */
#include "animator/files/surface_record.h"

#include <initializer_list>

namespace {

// Takes red before blue, in the struct's order, while the stored chunks put blue first.
void ColourDefault(MaterialColor& c, float alpha, float red, float green, float blue) { c = {alpha, red, green, blue}; }

}  // namespace

void MaterialInit(MaterialRecord* r) {
  if (!r) return;
  *r = MaterialRecord();
  // Bits 13 and 9 (0x2000 + 0x200).
  r->flgc = 0x2200;
  ColourDefault(r->refc, 1, 1, 1, 1);
  r->refm = 1.0;
  r->refo = 1.0;
  ColourDefault(r->spcc, 1, 1, 1, 1);
  r->spcm = 1.0;
  r->spcs = 200.0;
  r->spco = 1.0;
  r->glgi[0] = 1.0;
  r->glgi[1] = 15.0;
  r->glgi[2] = 15.0;
  r->glgi[3] = 1.0;
  ColourDefault(r->rflc, 1, 0, 0, 0);
  r->rfla = 1.0;
  ColourDefault(r->trpc, 1, 0, 0, 0);
  r->trpo = 1.0;
  r->tndx = 1.0;
  ColourDefault(r->tpec, 1, 0, 0, 0);
  ColourDefault(r->trmc, 1, 0, 0, 0);
  r->trma = 1.0;
  ColourDefault(r->ambc, 1, 1, 1, 1);
  r->ambm = 1.0;
  ColourDefault(r->lumc, 0, 0, 0, 0);
  ColourDefault(r->glwc, 0, 0, 0, 0);
  for (MaterialColor* c : {&r->olpc, &r->olec, &r->olsc}) ColourDefault(*c, 1, 0, 0, 0);
  r->olpt = r->olet = r->olst = 1.0;
  r->rddo = 0.65;
  r->rddl = 20.0;
  r->rfbs = 8;
  r->rfbd = 5.0;
  r->rrbs = 8;
  r->rrbd = 5.0;
  r->csrf = r->csrd = r->csrr = 1.0;
  r->csri = 0.2;
  ColourDefault(r->cslc, 1, 1, 1, 1);
  r->cslf = r->csld = r->cslr = 1.0;
  r->rlfb = r->rlff = r->rlfd = 1.0;
  r->trlt = 10.0;
  ColourDefault(r->trlc, 1, 0.5f, 0.5f, 0.5f);
  r->trls = 1.0;
  r->trlf = 100.0;
  r->trsf = 1.0;
  r->volt = 10.0;
}

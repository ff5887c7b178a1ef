/*
 * Fills the shared templates in place; must run before records are read.
 */
#include "renderer/Source/JobDefaults.h"

JobDefaultRecords gJobDefaults;

void InitJobDefaults() {
  InitGINF(&gJobDefaults.ginf);
  InitGBLR(&gJobDefaults.gblr);
  InitGATR(&gJobDefaults.gatr);
  InitTMAP(&gJobDefaults.tmap);
}

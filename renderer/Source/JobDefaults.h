#pragma once
// The job's default FACT records: the templates that record readers start
// from before a record's own values are read.
#include "renderer/services/fact_records/FactRecords.h"

struct JobDefaultRecords {
  GINFRecord ginf;
  GBLRRecord gblr;
  GATRRecord gatr;
  TMAPRecord tmap;
};

extern JobDefaultRecords gJobDefaults;

void InitJobDefaults();

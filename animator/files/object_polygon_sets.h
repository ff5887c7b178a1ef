#pragma once
// The polygon set of an object's decoded 'ELEM' or 'SURF' records: the one
// face builder of the model loader and the display's chunk readers.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/display/polygons/polygon_set.h"
#include "animator/files/object_file_format.h"

// Every record ('SURF') with at least one vertex becomes a polygon of its
// vertices (0-based) and four colour bytes.
std::unique_ptr<PolygonSet> PolygonSetOfSurfRecords(const std::vector<ObjectPolygon>& records);
// 'ELEM': kind filter -1 takes every record, another value only records of
// that kind.  Kinds 0 and 1 give one polygon each; a kind-2 record of n
// vertices gives n - 1 two-vertex polygons with its colour; the facets a
// kind-1 or kind-2 record counts after it (its triangulation) are not taken.
// A count of facets the records do not hold raises InvalidFactFile.
std::unique_ptr<PolygonSet> PolygonSetOfElemRecords(const std::vector<ObjectPolygon>& records,
                                                    std::int32_t kindFilter);

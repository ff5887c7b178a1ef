#pragma once
// A camera's match-move record in the project file: FORM 'mmve' with the
// footage locator, the record's settings and one 'mtar' chunk per tracking
// target.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct MatchMoveRecord;
struct TrackingTarget;
class TrackData;
class TrackPoint;

void WriteMatchMove(Atlas::Strm_Stream& s, const MatchMoveRecord& record);
// Reads an 'mmve' body of `size` bytes into `record`, appending its targets.
// A target whose point count its chunk cannot hold raises
// Atlas::Strm_FormatErrorX before anything is made for it.
void ReadMatchMove(Atlas::Strm_Stream& s, MatchMoveRecord& record, std::uint32_t size);

// After a read: every attached target of every camera finds its element by
// the kind code and place it was stored with.
void ResolveMatchMoveTargets();

// The record as the cameras' track data holds it in memory, and back: a
// target of kind 1 or 2 is a point fixed (source 0) or following its
// element (source 1), its four doubles the fixed point, its two values the
// template size and search radius.
void TrackDataFromRecord(const MatchMoveRecord& record, TrackData& data);
void TrackDataToRecord(const TrackData& data, MatchMoveRecord& record);
TrackPoint TrackPointFromTarget(const TrackingTarget& target);
TrackingTarget TargetFromTrackPoint(const TrackPoint& point);
// The target takes the point's fields and keeps what only the session holds
// (its selection).
void TargetTakeTrackPoint(TrackingTarget& target, const TrackPoint& point);

#pragma once
// The job bodies of the photon maps that run on the ray tracer's job queue:
// the two steps of photon baking ('BKEG', 'PHBK') and the tracing of one
// queued photon ('PHOT').  Each gets its job record (kind, size, then the
// fields its queueing side wrote) on the worker thread that runs it.
struct ThreadJob;

// The baker's jobs; each does nothing outside a group's bake.
void BakeEdgeJob(ThreadJob* job);
void BakePhotonJob(ThreadJob* job);
// False on abort, without a ray record or when the photon could not be stored.
bool Shoot1Photon_MP(ThreadJob* job);

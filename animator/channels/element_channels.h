#pragma once
// Operations on all channels of an element, or of every animated element:
// key counts and times, snapping, selecting, re-timing, rebuilding curves,
// placing imported animation, and switching a transform part between one
// vector channel and three component channels.
#include <cstdint>
#include <vector>

struct Channel;
struct CurveBlock;
struct Element;
struct TimingCurve;

// Queries.  A folder's run is the channels that follow it, not the folder.
bool Element_HasAnimatedChannels(Channel* folder);
std::int32_t ChannelRun_MaxKeyCount(Channel* folder);
std::int32_t Element_MaxKeyCount(Element* element);
std::int32_t Element_MaxSampleCount(Element* element);
bool Channel_HasKeyOnFrame(const Channel* channel, std::int32_t frame);
bool ChannelRun_HasKeyOnFrame(Channel* folder, std::int32_t frame);
bool Element_HasKeyOnFrame(Element* element, std::int32_t frame);
bool Channel_UsesSpeedCurve(Channel* channel);
// By the part's mode: the vector channel's key count, or the largest of its
// three component channels; 0 in other modes.
std::int32_t Element_TransformKeyCount(Element* element, int part);
std::int32_t Element_TransformSampleCount(Element* element, int part);
bool Element_HasAnimatedTransform(Element* element);
bool Element_HasSelectedCurve(Element* element);
void Element_KeyTimeRange(Element* element, double* first, double* last);
double Element_NearestKeyTime(Element* element, double time);
// The snapped time nearest `time`; time + 2 x window when no key is nearer
// than the window.  Each channel's snapped key becomes current.
double Element_SnapToKey(Element* element, double time, double window);

// Changes.
void Channel_RebuildAllCurves(Element* element);
void Scene_RebuildAllCurves();
void Scene_ClearRetimeCaches();
// Rebuilds the curves of the elements with channels and their re-timing
// caches for the timing curve; throws TimingException code 1 when a cache
// that is needed cannot be built.
void Elements_PrepareRetiming(const std::vector<Element*>& elements, const TimingCurve* timing);
// The list head and the channels the current filter lets through.
void Element_RetimeChannels(Element* element, std::int32_t timeMode, std::int32_t frame, double time);
void Element_RetimeChannelsBySelection(Element* element, std::int32_t timeMode, std::int16_t selection,
                                       std::int32_t frame, double time);
void Element_SelectKey(Element* element, std::int32_t n);
void Element_SelectKeysNear(Element* element, double time, double window);
bool Element_ClearKeySelection(Element* element);
void Element_RemoveFrameRange(Element* element, std::int32_t first, std::int32_t last);
void Element_ScaleKeyTimes(Element* element, double centre, double factor);
// True when moving every key of the element's curves by `offset` and then
// scaling its time about `centre` by `factor` (0: no scaling) leaves each
// key time a finite number apart from its neighbours'; a huge offset or
// factor would make the times infinite or round keys onto one another.
bool Element_RetimeKeepsKeysApart(Element* element, double offset, double centre, double factor);
void Element_CommitTransformValues(Element* element);
void Channel_ClearEditedMark(Channel* channel);
void Element_ClearEditedMarks(Element* element);
void Scene_ClearEditedMarks();
void Element_ClearTransformFolder(Element* element);
void Element_DeleteTransformChannels(Element* element, int part);
// Every pointer may be null, which skips its step.
void Element_ApplyScaleFactors(Element* element, const double* positionOffset, const double* secondPointOffset,
                               const double* rotationOffset, const double* scaleFactors, const double* timeOffset,
                               bool withFrameTables);
// True when the values those factors and offsets give are all finite
// numbers (the time offset aside: Element_RetimeKeepsKeysApart).
bool Element_ScaleFactorsKeepValuesFinite(Element* element, const double* positionOffset,
                                          const double* secondPointOffset, const double* rotationOffset,
                                          const double* scaleFactors, bool withFrameTables);

// Transform modes.  Only the conversions between one vector channel (mode 1)
// and three component channels (mode 2) of position, rotation and second
// point are made; any other change of those parts' modes is refused (false,
// nothing changed), since it would leave the element reading channels it does
// not have.  The new channels are built aside and take their place at once.
bool Element_SetTransformMode(Element* element, int part, std::uint32_t newMode);
// Answer the new list head; on failure the list is as it was and the
// exception passes on.
Channel* Channel_SplitVector(Channel* head, Channel* vector, const std::int32_t ids[3], const std::int16_t names[3]);
// With a vector id of 0 the vector is a custom coordinates channel named by
// entry `name` of the channel-name list, added in the caller's open custom
// block; its id is stored in *customId.
Channel* Channel_JoinComponents(Channel* head, Channel* x, Channel* y, Channel* z, std::int32_t vectorId,
                                std::int16_t name, std::int32_t* customId = nullptr);
void Channel_AppendVectorKey(Channel* channel, double time);
void Curve_CopyFrameTable(const CurveBlock* source, CurveBlock* target);

#pragma once
// What the light dialog's pages share: the tables of its plain items,
// reading and showing values, and the notices its edits post.
#include <cstdint>

#include "animator/elements/records/light_record.h"

class FWWindow;

// A check box that edits one flag byte of the light.
enum LightItemPost : std::uint8_t {
  kPostNothing,
  kPostViews,   // codes 6, 9 and 1
  kPostLights,  // code 6 only
};
struct LightFlagItem {
  std::int32_t item;
  int flag;
  std::int32_t undoCode;
  LightItemPost post;
};
inline constexpr LightFlagItem kLightFlagItems[] = {
    {3, kLightShowCone, 26, kPostViews},        {4, kLightShowRange, 25, kPostViews},
    {5, kLightShowFog, 28, kPostViews},         {6, kLightShowGlow, 27, kPostViews},
    {7, kLightShowFlare, 29, kPostViews},       {8, kLightShowSourceRadius, 30, kPostViews},
    {166, kLightShowFlareRadius, 47, kPostViews}, {167, kLightShowShapeRadius, 48, kPostViews},
    {168, kLightLightsViews, 31, kPostViews},   {30, kLightSpecularOn, 34, kPostLights},
    {31, kLightDiffuseOn, 42, kPostLights},     {32, kLightRangeMode, 44, kPostViews},
    {35, kLightRangeOn, 53, kPostViews},        {71, kLightShadowsOn, 24, kPostViews},
    {146, kLightGeometryOn, 33, kPostViews},    {98, kLightGlowOn, 22, kPostViews},
    {105, kLightGlowOption1, 38, kPostNothing}, {111, kLightGlowOption2, 45, kPostNothing},
    {113, kLightFogOn, 23, kPostViews},         {120, kLightFogOption1, 39, kPostNothing},
    {125, kLightFogOption2, 46, kPostNothing},  {110, kLightOption1, 35, kPostNothing},
    {124, kLightOption2, 36, kPostNothing},     {109, kLightOption3, 37, kPostNothing},
};
const LightFlagItem* LightFlagItemOf(std::int32_t item);

// Number fields that show and store one channel: (item, channel, rule).
struct LightChannelItem {
  std::int32_t item, channel, rule;
};
inline constexpr LightChannelItem kLightChannelItems[] = {
    {25, 2040, 4},  {26, 2170, 4},  {29, 2030, 4},  {33, 2260, 4},  {19, 1110, 4},  {36, 5200, 3},
    {38, 5190, 3},  {52, 5310, 3},  {53, 5320, 3},  {54, 5330, 3},  {55, 5340, 3},  {56, 5360, 3},
    {58, 5370, 3},  {57, 5380, 3},  {59, 5390, 3},  {77, 4040, 3},  {78, 4060, 3},  {80, 4050, 3},
    {81, 4070, 3},  {96, 5420, 3},  {97, 5430, 3},  {101, 2080, 4}, {102, 2090, 4}, {103, 2100, 4},
    {104, 2180, 4}, {106, 2200, 3}, {107, 2220, 1}, {116, 2130, 4}, {117, 2140, 4}, {118, 2150, 4},
    {119, 2190, 4}, {121, 2210, 3}, {122, 2230, 1},
};
const LightChannelItem* LightChannelItemOf(std::int32_t item);

// The current value of a channel of the light (0 without it), and the value
// stored at the current time with undo.
double LightChannel(Element* light, std::int32_t id);
void LightSetChannel(Element* light, std::int32_t id, double value);
double LightDistance(const double* a, const double* b);

void LightShowNumber(FWWindow* w, std::int32_t id, double value);
void LightShowInteger(FWWindow* w, std::int32_t id, double value);
void LightShowDecimals(FWWindow* w, std::int32_t id, double value, int decimals);
void LightSetCheck(FWWindow* w, std::int32_t id, bool on);
void LightSetPopup(FWWindow* w, std::int32_t id, std::int32_t entry);
void LightSetRadio(FWWindow* w, std::int32_t id, std::int32_t button);
void LightSetEditable(FWWindow* w, std::int32_t id, bool on);
// A slider running 0 to 1 in the place of the layout's plain view of the
// same id (the layouts carry no sliders).
void LightDialogInstallSlider(FWWindow* w, std::int32_t id);
// A context click's copy of the item's setting from the shown element to the
// others the user picks (of any kind or of its own), in one undo step.
void LightApplyToOthers(void (*copy)(Element*, Element*, std::int32_t), Element* shown, std::int32_t item,
                        bool anyKind);

// Codes 6, 9 and 1, what an item that changes what the views show posts.
void LightPostViews();
// Code 8 for the camera window when the light is the view element.
void LightPostViewElement(const Element* light);
// A light the views look through that can no longer be looked through gives
// way to the first camera.
void LightCheckViewElement(Element* light);
bool LightBit(std::uint32_t word, int bit);
std::uint32_t LightWithBit(std::uint32_t word, int bit, bool on);
// Sets a bit of `optionBits` with its undo record; false when it had the state.
bool LightChangeOptionBit(LightElement* l, int bit, bool on);

class DFWDialogLight;
void LightShowTransform(DFWDialogLight* d, LightElement* l);
void LightShowDistance(DFWDialogLight* d, LightElement* l);

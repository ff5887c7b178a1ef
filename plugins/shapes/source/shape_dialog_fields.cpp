// The dialog's controls against the record's fields, one table for both
// directions.
#include <cstddef>
#include <cstring>

#include "plugins/kit/api/plugin_controls.h"
#include "plugins/shapes/source/shape_dialog.h"

namespace {

// Moves settings between the dialog's controls and the bytes of a ShapeParams, driven by one table
// of item number, field offset and conversion. ShapeWriteDialog and ShapeReadDialog walk the same
// rows and switch on the same conversion, so each case in one must undo the case in the other. The
// conversion also fixes the width of the access: one byte for Value, OneBased and Axis, four for
// Integer and Colour, eight for Real. A row whose conversion does not match its field would read
// or overwrite neighbouring bytes.
enum class As : std::uint8_t { Value, Integer, Real, Colour, OneBased, Axis };
struct Control {
  std::int16_t item;
  // 0 in rows that are not As::Axis; the other conversions do not look at it.
  std::int16_t second;  // the other popup of an axis pair
  std::uint16_t offset;
  As as;
};

// The offset is narrowed to 16 bits, so a field must lie within the first 65536 bytes of the
// record.
#define AT(field) std::uint16_t(offsetof(ShapeParams, field))
// A setting needs a row here to be shown and to be read back; a field without one keeps its value
// through the dialog. Where a display division has a render twin, the twin's item is the next
// number, as 41 and 42 for the plane, and Estimate relies on that.
constexpr Control kControls[] = {
    {3, 0, AT(kind), As::Value}, {4, 0, AT(nameGroup), As::Value}, {6, 0, AT(groupFlagOption), As::Value},
    {7, 0, AT(textureCoords), As::Value}, {196, 0, AT(infoFlag), As::Value}, {35, 0, AT(stickMode), As::Value},
    {36, 0, AT(ballMode), As::Value}, {34, 0, AT(emitFaces), As::Value},
    {13, 0, AT(stickLatDivs), As::Integer}, {15, 0, AT(stickLongDivs), As::Integer},
    {14, 0, AT(stickLatDivsRender), As::Integer}, {16, 0, AT(stickLongDivsRender), As::Integer},
    {12, 0, AT(stickRadius), As::Real},
    {23, 0, AT(ballLatDivs), As::Integer}, {25, 0, AT(ballLongDivs), As::Integer},
    {24, 0, AT(ballLatDivsRender), As::Integer}, {26, 0, AT(ballLongDivsRender), As::Integer},
    {22, 0, AT(ballRadius), As::Real},
    {11, 0, AT(stickColor), As::Colour}, {21, 0, AT(ballColor), As::Colour}, {9, 0, AT(faceColor), As::Colour},
    {197, 0, AT(triangulate), As::Value},
    // plane
    {39, 0, AT(planeWidth), As::Real}, {40, 0, AT(planeHeight), As::Real}, {41, 0, AT(planeDivs), As::Integer},
    {42, 0, AT(planeDivsRender), As::Integer}, {43, 0, AT(planeAxis), As::Value},
    // cube
    {45, 0, AT(cubeX), As::Real}, {46, 0, AT(cubeY), As::Real}, {47, 0, AT(cubeZ), As::Real},
    {48, 0, AT(cubeDivs), As::Integer}, {49, 0, AT(cubeDivsRender), As::Integer},
    // cylinder
    {51, 0, AT(cylinderHeight), As::Real}, {52, 0, AT(cylinderRadius), As::Real},
    {53, 0, AT(cylinderLatDivs), As::Integer}, {55, 0, AT(cylinderLongDivs), As::Integer},
    {54, 0, AT(cylinderLatDivsRender), As::Integer}, {56, 0, AT(cylinderLongDivsRender), As::Integer},
    {57, 0, AT(cylinderAxis), As::Value}, {58, 0, AT(cylinderCaps), As::Value},
    // cone
    {65, 0, AT(coneHeight), As::Real}, {66, 0, AT(coneRadius), As::Real}, {67, 0, AT(coneLatDivs), As::Integer},
    {69, 0, AT(coneLongDivs), As::Integer}, {68, 0, AT(coneLatDivsRender), As::Integer},
    {70, 0, AT(coneLongDivsRender), As::Integer}, {71, 72, AT(coneOrientation), As::Axis},
    {77, 0, AT(coneBase), As::Value},
    // sphere
    {79, 0, AT(sphereRadius), As::Real}, {80, 0, AT(sphereLatDivs), As::Integer},
    {82, 0, AT(sphereLongDivs), As::Integer}, {81, 0, AT(sphereLatDivsRender), As::Integer},
    {83, 0, AT(sphereLongDivsRender), As::Integer}, {91, 0, AT(hemisphere), As::Value},
    {90, 0, AT(hemisphereClosed), As::Value}, {84, 85, AT(sphereOrientation), As::Axis},
    // torus
    {94, 0, AT(torusRingRadius), As::Real}, {95, 0, AT(torusSectionRadius), As::Real},
    {96, 0, AT(torusRingDivs), As::Integer}, {98, 0, AT(torusSectionDivs), As::Integer},
    {97, 0, AT(torusRingDivsRender), As::Integer}, {99, 0, AT(torusSectionDivsRender), As::Integer},
    {100, 0, AT(torusAxis), As::Value},
    // tube
    {106, 0, AT(tubeHeight), As::Real}, {107, 0, AT(tubeInnerRadius), As::Real},
    {116, 0, AT(tubeOuterRadius), As::Real}, {108, 0, AT(tubeLatDivs), As::Integer},
    {110, 0, AT(tubeLongDivs), As::Integer}, {109, 0, AT(tubeLatDivsRender), As::Integer},
    {111, 0, AT(tubeLongDivsRender), As::Integer}, {112, 0, AT(tubeAxis), As::Value},
    // rock
    {137, 0, AT(rockRadius), As::Real}, {139, 0, AT(rockSmoothness), As::Real}, {140, 0, AT(rockSeed), As::Integer},
    {138, 0, AT(rockDetail), As::Integer},
    // geodesic
    {143, 0, AT(geodesicRadius), As::Real}, {145, 0, AT(geodesicEccentricity), As::Real},
    {144, 0, AT(geodesicFrequency), As::Integer}, {147, 0, AT(geodesicClass), As::OneBased},
    {148, 0, AT(geodesicPolyhedron), As::OneBased}, {149, 0, AT(geodesicFullSphere), As::Value},
    {150, 0, AT(buckyball), As::Value},
    // uniform polyhedron
    {153, 0, AT(solidScale), As::Real}, {152, 0, AT(polyhedronIndex), As::Value},
    // capsule
    {119, 0, AT(capsuleHeight), As::Real}, {120, 0, AT(capsuleRadius), As::Real},
    {121, 0, AT(capsuleLatDivs), As::Integer}, {123, 0, AT(capsuleLongDivs), As::Integer},
    {122, 0, AT(capsuleLatDivsRender), As::Integer}, {124, 0, AT(capsuleLongDivsRender), As::Integer},
    {125, 0, AT(capsuleAxis), As::Value}, {126, 0, AT(capsuleEnds), As::Value},
    // teapot, hemisphere angle
    {133, 0, AT(teapotScale), As::Real}, {134, 0, AT(teapotDetail), As::Integer},
    {135, 0, AT(teapotDetailRender), As::Integer}, {92, 0, AT(hemisphereAngle), As::Real},
    // super ellipse
    {167, 0, AT(superEllipsePower1), As::Real}, {168, 0, AT(superEllipsePower2), As::Real},
    {155, 0, AT(superEllipseScale), As::Real}, {156, 0, AT(superEllipseLatDivs), As::Integer},
    {158, 0, AT(superEllipseLongDivs), As::Integer}, {157, 0, AT(superEllipseLatDivsRender), As::Integer},
    {159, 0, AT(superEllipseLongDivsRender), As::Integer}, {160, 166, AT(superEllipseAxis), As::Axis},
    {169, 0, AT(superEllipseHalf), As::Value}, {165, 0, AT(superEllipseFlatBase), As::Value},
    // non-uniform plane
    {171, 0, AT(nuPlaneWidth), As::Real}, {172, 0, AT(nuPlaneHeight), As::Real},
    {173, 0, AT(nuPlaneDivsX), As::Integer}, {174, 0, AT(nuPlaneDivsXRender), As::Integer},
    {176, 0, AT(nuPlaneDivsY), As::Integer}, {177, 0, AT(nuPlaneDivsYRender), As::Integer},
    {175, 0, AT(nuPlaneAxis), As::Value},
    // non-uniform cube
    {181, 0, AT(nuCubeX), As::Real}, {182, 0, AT(nuCubeY), As::Real}, {183, 0, AT(nuCubeZ), As::Real},
    {184, 0, AT(nuCubeDivsX), As::Integer}, {185, 0, AT(nuCubeDivsXRender), As::Integer},
    {186, 0, AT(nuCubeDivsY), As::Integer}, {187, 0, AT(nuCubeDivsYRender), As::Integer},
    {188, 0, AT(nuCubeDivsZ), As::Integer}, {189, 0, AT(nuCubeDivsZRender), As::Integer},
};
#undef AT

constexpr std::int32_t kColourButtonType = 11;

// Copies the bytes out instead of casting the pointer, so neither alignment nor aliasing rules are
// broken. T has to be the field's exact type, as nothing checks it against the offset.
template <class T>
T Get(const ShapeParams& p, std::uint16_t offset) {
  T v;
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(&p) + offset, sizeof v);
  return v;
}
// Stores v; true when it differs from what was there (a real also when
// either is unordered).
template <class T>
bool Put(ShapeParams* p, std::uint16_t offset, T v) {
  // Fetched before the copy below overwrites it. The new value is stored even when it compares
  // equal, so -0.0 replaces 0.0 without counting as a change.
  const T old = Get<T>(*p, offset);
  std::memcpy(reinterpret_cast<unsigned char*>(p) + offset, &v, sizeof v);
  return !(old == v);
}

}  // namespace

void ShapeWriteDialog(TW_Dialog dialog, const ShapeParams& p) {
  for (const Control& c : kControls) {
    switch (c.as) {
      case As::Value: SetItemValue(dialog, c.item, Get<std::uint8_t>(p, c.offset)); break;
      case As::Integer: SetItemInteger(dialog, c.item, Get<std::int32_t>(p, c.offset)); break;
      case As::Real: SetItemReal(dialog, c.item, Get<double>(p, c.offset), 8); break;
      case As::Colour: SetItemColour(dialog, c.item, reinterpret_cast<const std::uint8_t*>(&p) + c.offset); break;
      // The field counts from 1 and the popup from 0: a class of 2 selects entry 1, and a field of
      // 0 becomes -1, the value that elsewhere stands for no choice.
      case As::OneBased: SetPopupValue(dialog, c.item, Get<std::uint8_t>(p, c.offset) - 1); break;
      case As::Axis: {
        const int axis = Get<std::uint8_t>(p, c.offset);
        // Leaves both popups as they were.
        if (axis > 5) break;  // neither popup names it
        // Axes 0 to 2 belong to the first popup and 3 to 5 to the second. Axis 4 sets the first to
        // -1 and the second to 1, so exactly one of them names an axis.
        SetPopupValue(dialog, c.item, axis < 3 ? axis : -1);
        SetPopupValue(dialog, c.second, axis < 3 ? -1 : axis - 3);
        break;
      }
    }
  }
}

// Stores straight into the record as it goes, without checking ranges; ShapeValidate judges the
// result afterwards. The cases use |= because it still runs Put once a change is known, whereas a
// short-circuiting || would stop storing the remaining fields.
bool ShapeReadDialog(TW_Dialog dialog, ShapeParams* p) {
  bool changed = false;
  for (const Control& c : kControls) {
    switch (c.as) {
      // Narrowed to the field's one byte, so a control value of -1 is stored as 255.
      case As::Value: changed |= Put(p, c.offset, std::uint8_t(GetItemValue(dialog, c.item))); break;
      case As::Integer: changed |= Put(p, c.offset, GetItemInteger(dialog, c.item)); break;
      case As::Real: changed |= Put(p, c.offset, GetItemReal(dialog, c.item)); break;
      case As::Colour: {
        // A control that is no colour button cannot tell a colour.
        TW_Control control = TW_FindControlByID(dialog, c.item);
        // The field keeps its four bytes and does not count as changed.
        if (control && TW_GetControlType(control) != kColourButtonType) break;
        // Zeroed first, so a byte that GetItemColour does not fill is stored as 0.
        std::uint8_t argb[4] = {};
        GetItemColour(dialog, c.item, argb);
        // Compared and stored a byte at a time, so a difference in any one component marks the
        // record as changed.
        for (int i = 0; i < 4; ++i) changed |= Put(p, std::uint16_t(c.offset + i), argb[i]);
        break;
      }
      // Undoes the shift made when writing: popup entry 1 is stored as 2.
      case As::OneBased: changed |= Put(p, c.offset, std::uint8_t(GetItemValue(dialog, c.item) + 1)); break;
      case As::Axis: {
        const std::int32_t first = GetItemValue(dialog, c.item);
        // A first popup of -1 hands over to the second, whose entry 1 becomes axis 4. A
        // non-negative first popup wins whatever the second shows, which is why AxisHit clears the
        // other of the pair.
        const std::int32_t axis = first >= 0 ? first : GetItemValue(dialog, c.second) + 3;
        changed |= Put(p, c.offset, std::uint8_t(axis));
        break;
      }
    }
  }
  // True for a difference in any row, including rows of kinds other than the chosen one.
  return changed;
}

# Dialog titles: 1 an element dialog, ^0 the element's name; 13 the
# selection-sets dialog; 3 the link dialog; 15 the time-marker dialog.
resource 'STR#' 25500 {
    "^0"  # 1
    "Skin: ^0"  # 2 the skin dialog
    "Link: ^0"  # 3 the link dialog
    "Morph: ^0"  # 4 the morph dialog
    ""  # 5
    "Material: ^0"  # 6 the material dialog
    "Constraints: ^0"  # 7 the constraint dialog
    "Deformation: ^0"  # 8 the deformation dialog
    ""  # 9
    ""  # 10
    ""  # 11
    ""  # 12
    "Selection Sets: ^0"  # 13 the selection-sets dialog, ^0 the project file
    ""  # 14
    "Time Markers"  # 15
    ""  # 16
    ""  # 17
    "Environment"  # 18 the environment dialog
}

# The names of number fields in the out-of-range alert, shared by the dialogs:
# the element dialogs' fields take the entries below 100, the preferences'
# from 101.
resource 'STR#' 25105 {
    "Shadow map size"  # 1
    "Shadow samples"  # 2
    "Link: ^0"  # 3 the link dialog
    "Shadow density"  # 4
    "Shadow spot angle"  # 5
    "Shadow cone angle"  # 6
    "Spot angle"  # 7
    "Cone angle"  # 8
    "Colour value"  # 9
    "Field of view"  # 10
    "Frame step"  # 11 the render range's frame step
    "Cell width"  # 12 the layout window's cell size question
    "Row height"  # 13
    "Pattern size"  # 14 the tracking options
    "Loupe size"  # 15 the tracking options
    "Loupe source size"  # 16 the tracking options
    "Drag angle"  # 17
    "Crease angle"  # 18 the Shockwave 3D export dialog
    ""  # 19
    ""  # 20
    ""  # 21
    ""  # 22
    ""  # 23
    ""  # 24
    ""  # 25
    "Texture size"  # 26 the Shockwave 3D export dialog
    "Pixel aspect"  # 27
    ""  # 28
    ""  # 29
    ""  # 30
    ""  # 31
    "Frame step"  # 32
    ""  # 33
    ""  # 34
    "Mip count"  # 35
    "Cube width"  # 36
    "Glossiness"  # 37 the material dialog
    ""  # 38
    "Base colour amount"  # 39 the material dialog
    "Amount"  # 40 the material dialog
    "Crop left"  # 41
    "Crop right"  # 42
    "Crop top"  # 43
    "Crop bottom"  # 44
    ""  # 45
    ""  # 46
    "First frame"  # 47
    "Last frame"  # 48 the camera dialog's tracked range
    "Frame count"  # 49
    "Light count"  # 50
    ""  # 51
    ""  # 52
    "Refraction index"  # 53 the material dialog
    "Reflection limit"  # 54
    "Strength"  # 55
    "Hue"  # 56
    "Most bones per point"  # 57 the skin dialog
    "Quality"  # 58 the Shockwave 3D export dialog
    "Window width"  # 59 the view window's size
    "Window height"  # 60
    "Blur amount"  # 61 the material dialog
    "Blur samples"  # 62 the material dialog
    "Blur angle"  # 63 the material dialog
    "Caustic radius"  # 64 the material dialog
    "Caustic radius"  # 65 the material dialog
    ""  # 66
    "GI value 1"  # 67
    "GI value 4"  # 68
    "Shadow quality"  # 69
    ""  # 70
    "Energy bias"  # 71
    "Image width"  # 72
    "Image height"  # 73
    "GI value 9"  # 74
    "Refraction blur amount"  # 75 the material dialog
    "Refraction blur samples"  # 76 the material dialog
    "Refraction blur angle"  # 77 the material dialog
    "Caustic intensity"  # 78 the material dialog
    ""  # 79
    ""  # 80
    ""  # 81
    ""  # 82
    ""  # 83
    ""  # 84
    ""  # 85
    ""  # 86
    ""  # 87
    ""  # 88
    ""  # 89
    ""  # 90
    ""  # 91
    ""  # 92
    ""  # 93
    ""  # 94
    ""  # 95
    ""  # 96
    ""  # 97
    ""  # 98
    ""  # 99
    ""  # 100
    "Arc precision"  # 101
    "Frames per second"  # 102
    "Key columns"  # 103
    "Redraw limit"  # 104
    "Notice delay"  # 105
    "Redraw step"  # 106
    "Interrupt time"  # 107
    "Decimal places"  # 108
    "Text size"  # 109
    "Grid lines"  # 110
    "Ruler step"  # 111
    "Ruler marks"  # 112
    "Window size"  # 113
    "Render value"  # 114
    "Undo steps"  # 115
    "Nearest distance"  # 116
    "Colour step"  # 117
    "Import count"  # 118
    "Skin count"  # 119
    "Grid value"  # 120
    "IK value"  # 121
    "View factor"  # 122
    "Skin tolerance"  # 123
    "Image level"  # 124
    "Object value"  # 125
    "First frame"  # 126 the curve fit's range
    "Last frame"  # 127
}

# The names of number fields in the out-of-range alert, one list for every
# dialog.  The element dialogs and the layout window use the entries their
# fields were given; the preferences dialog's fields are numbered from 101.
resource 'STR#' 25105 {
    "" "" "" "" "" "" "" "" ""  # 1-9
    "Field of view"  # 10
    "" "" "" "" "" "" "" "" "" ""  # 11-20
    "" "" "" "" "" ""  # 21-26
    "Pixel aspect"  # 27
    "" "" "" "" "" "" "" "" "" ""  # 28-37
    "" "" "" "" "" "" "" "" "" ""  # 38-47
    "" "" "" "" "" "" "" "" "" ""  # 48-57
    "" "" "" "" "" "" "" "" "" ""  # 58-67
    "" "" "" "" "" "" "" "" "" ""  # 68-77
    "" "" "" "" "" "" "" "" "" ""  # 78-87
    "" "" "" "" "" "" "" "" "" ""  # 88-97
    "" "" ""  # 98-100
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
}

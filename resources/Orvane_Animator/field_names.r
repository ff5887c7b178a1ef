# The names of the dialogs' number fields in the out-of-range alert: one list
# for every dialog.  The camera dialog's are items 10 and 27; the others are
# the preferences dialog's.
resource 'STR#' 25105 {
    "Arc precision"      # 1
    "Frames per second"  # 2
    "Key columns"        # 3
    "Redraw limit"       # 4
    "Notice delay"       # 5
    "Redraw step"        # 6
    "Interrupt time"     # 7
    "Decimal places"     # 8
    "Text size"          # 9
    "Field of view"      # 10 the camera's
    "Ruler step"         # 11
    "Ruler marks"        # 12
    "Window size"        # 13
    "Render value"       # 14
    "Undo steps"         # 15
    "Nearest distance"   # 16
    "Colour step"        # 17
    "Import count"       # 18
    "Skin count"         # 19
    "Grid value"         # 20
    "IK value"           # 21
    "View factor"        # 22
    "Skin tolerance"     # 23
    "Image level"        # 24
    "Object value"       # 25
    ""                   # 26
    "Pixel aspect"       # 27 the camera's
    "Grid lines"         # 28
}

# The 3-D view windows: the view names the locator palette shows (items 1
# to 6 by view), titles (items 9 to 14 the orthographic views by their
# current view, 15 and 16 the camera window) and the hover help of the
# strip's controls (items 1 to 10 by control id).

resource 'STR#' 25104 {
    "Top"           # 1
    "Front"         # 2
    "Side"          # 3
    "Bottom"        # 4
    "Back"          # 5
    "Other side"    # 6
    "Camera View"   # 7 the Window menu's item of the camera window
    "View through ^0"  # 8 the same while it looks through another element
    "Top (^0)"      # 9  view 1
    "Front (^0)"    # 10 view 2
    "Side (^0)"     # 11 view 3
    "Bottom (^0)"   # 12 view 4
    "Back (^0)"     # 13 view 5
    "Other side (^0)"  # 14 view 6
    "Camera (^0)"   # 15 no view element
    "^0 (^1)"       # 16 the view element's name, then the project's
}

resource 'STR#' 25600 {
    "Zoom: click to zoom in, Alt-click to zoom out"       # 1
    "Preview the animation in this view"                  # 2
    "Shading mode and the kinds of elements shown"        # 3
    "Snapshot: keep this view's picture"                  # 4
    "Rotoscope: the picture shown behind the camera view" # 5
    "Projection: the direction this view looks along"     # 6
    "Field chart: show the safe areas of the frame"       # 7
    "Camera control mode"                                 # 8
    "Camera effector"                                     # 9
    "View size: fit the scene into the view"              # 10
}

# The strip's icons (art/make_view_strip_art.py): plain and pressed looks.
resource 'cicn' 4002 { png "art/view_zoom.png" }
resource 'cicn' 3002 { png "art/view_zoom_on.png" }
resource 'cicn' 136 { png "art/view_preview.png" }
resource 'cicn' 4006 { png "art/view_shading.png" }
resource 'cicn' 3006 { png "art/view_shading_on.png" }
resource 'cicn' 140 { png "art/view_snapshot.png" }
resource 'cicn' 139 { png "art/view_snapshot_on.png" }
resource 'cicn' 135 { png "art/view_rotoscope.png" }
resource 'cicn' 138 { png "art/view_field_chart.png" }
resource 'cicn' 137 { png "art/view_field_chart_on.png" }
resource 'cicn' 142 { png "art/view_effector.png" }
resource 'cicn' 145 { png "art/view_view_size.png" }
resource 'cicn' 144 { png "art/view_view_size_on.png" }
# The preview strip's buttons (art/make_preview_control_art.py).
resource 'cicn' 130 { png "art/view_preview_play.png" }
resource 'cicn' 131 { png "art/view_preview_step_forward.png" }
resource 'cicn' 132 { png "art/view_preview_step_back.png" }
resource 'cicn' 133 { png "art/view_preview_last.png" }
resource 'cicn' 134 { png "art/view_preview_first.png" }
resource 'cicn' 170 { png "art/view_camera_mode_0.png" }
resource 'cicn' 171 { png "art/view_camera_mode_1.png" }
resource 'cicn' 172 { png "art/view_camera_mode_2.png" }
resource 'cicn' 173 { png "art/view_camera_mode_3.png" }
resource 'cicn' 174 { png "art/view_camera_mode_4.png" }
resource 'cicn' 175 { png "art/view_camera_mode_5.png" }
resource 'cicn' 176 { png "art/view_camera_mode_6.png" }

# The rulers: unit names by display unit type (1-3, 5-7, 9-11, 14-17), the
# zero label and the thousands, millions and billions forms.
resource 'STR#' 30008 {
    "mm" "cm" "m" "" "km" "in" "ft" "" "yd" "mi" "pt" "" "" "pc" "px" "u" "fr"  # 1-17
    "0"      # 18
    "^0k"    # 19
    "^0M"    # 20
    "^0G"    # 21
}

# The direction menu of an orthographic window (its projection control and
# a context click on its frame), by view index.
resource 'FMNU' 240 {
    stnd "Top"          # 1
    stnd "Front"        # 2
    stnd "Side"         # 3
    stnd "Bottom"       # 4
    stnd "Back"         # 5
    stnd "Other Side"   # 6
}

# The zoom control's menu (Alt and Shift with a selection).
resource 'FMNU' 552 {
    stnd "Fit All"                # 1
    stnd "Fit Selection"          # 2
    stnd "Center on All"          # 3
    stnd "Center on Selection"    # 4
}

# The frame-rate counter of a preview: the widest text it shows, the text
# before a rate was measured, and the frames drawn in the last second.
resource 'STR#' 25120 {
    "000.0 fps"  # 1
    "-- fps"     # 2
    "^0 fps"     # 3
}

# The widths of the preview time labels under the camera window's image
# frame: a timecode and a frame number.
resource 'STR#' 25113 {
    "00:00:00:00"  # 1
    "000000"       # 2
}

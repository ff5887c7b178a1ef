# The deformers: region channel names (8100), each kind's names (8102 to
# 8115: item 1 the name a new deformer takes, item 5 the kind's display
# name, further items the labels of the kind's own channels), and the
# options dialogs of the kinds that have one.

resource 'STR#' 8100 {
    "Deformation"   # 1
    "Region"        # 2
    "Deformer"      # 3
    "Deformer"      # 4 the name of a kind that gives none
    ""              # 5
    ""              # 6
    ""              # 7
    ""              # 8
    ""              # 9
    "Region ^0"     # 10 the name the new-region button proposes
    ""              # 11
    ""              # 12
    ""              # 13
    ""              # 14
    ""              # 15
    ""              # 16
    "Position"      # 17 region position
    ""              # 18
    "Box Minimum"   # 19
    "Box Maximum"   # 20
    ""              # 21
    ""              # 22
    ""              # 23
    "Rotation X"    # 24
    "Rotation Y"    # 25
    "Rotation Z"    # 26
}

resource 'STR#' 8102 { "Taper" "" "" "" "Taper" }
resource 'STR#' 8103 { "Bulge" "" "" "" "Bulge" }
resource 'STR#' 8104 { "Linear Wave" "" "" "" "Linear Wave" "" "" "Half Waves" "Phase" }
resource 'STR#' 8105 { "Circular Wave" "" "" "" "Circular Wave" }
resource 'STR#' 8106 { "Stretch" "" "" "" "Stretch" "" "" "Fade" }
resource 'STR#' 8107 { "Bezier" "" "" "" "Bezier" "" "" "Start Point" "Start Control" "Start Roll" "End Point"
                        "End Control" "End Roll" }
resource 'STR#' 8108 { "Bend" "" "" "" "Bend" }
resource 'STR#' 8109 { "Bones" "" "" "" "Bones" "Falloff power" "Blend" }
resource 'STR#' 8110 { "Bezier II" "" "" "" "Bezier II" "" "" "Layers follow the knots" "Square layers"
                        "In Control " "Knot " "Roll " "Out Control " }
resource 'STR#' 8111 { "Twist" "" "" "" "Twist" }
resource 'STR#' 8112 { "Shear" "" "" "" "Shear" }
resource 'STR#' 8113 { "Scale" "" "" "" "Scale" }
resource 'STR#' 8114 { "Circular Wave II" "" "" "" "Circular Wave II" "" "" "Height" "Wave Length" "Gap"
                        "Inner Fade" "Outer Fade" }
resource 'STR#' 8115 { "Run Wave" "" "" "" "Run Wave" "" "" "Noise Offset" "Noise Scale" }

# Taper options: the two shaping options and a picture of the shape they give.
resource 'WINT' 8102 {
    view ParentWindow {
        frame 0 0 300 120
        view CheckBox { frame 12 14 200 30 id 4 title "Start gently" }
        view CheckBox { frame 12 36 200 52 id 5 title "End gently" }
        view PictureBox { frame 220 10 286 76 id 6 picture 8002 }
        view CancelButton { frame 120 86 200 110 id 2 cancel title "Cancel" }
        view OKButton { frame 208 86 288 110 id 1 default title "OK" }
    }
}

# Bulge options: the sine or the raised-cosine profile along the axis.
resource 'WINT' 8103 {
    view ParentWindow {
        frame 0 0 300 120
        view CheckBox { frame 12 14 200 30 id 3 title "Cosine profile" }
        view PictureBox { frame 220 10 286 76 id 4 picture 8006 }
        view CancelButton { frame 120 86 200 110 id 2 cancel title "Cancel" }
        view OKButton { frame 208 86 288 110 id 1 default title "OK" }
    }
}

# Linear Wave options: how many half waves span the box, their phase, the
# wave's form and a preview of it.
resource 'WINT' 8104 {
    view ParentWindow {
        frame 0 0 320 170
        view StaticText { frame 12 16 100 30 text "Half waves" }
        view EditText { frame 104 14 184 33 box 104 14 184 33 id 3 focusable }
        view StaticText { frame 12 44 100 58 text "Phase" }
        view EditText { frame 104 42 184 61 box 104 42 184 61 id 4 focusable }
        view RadioButtonSet { frame 12 72 120 104
            id 6
            button "Sine" 13 73 25 85 12 72 120 87 28 83
            button "Cosine" 13 91 25 103 12 90 120 105 28 101
        }
        view PictureBox { frame 200 14 308 104 id 7 }
        view CancelButton { frame 140 136 220 160 id 2 cancel title "Cancel" }
        view OKButton { frame 228 136 308 160 id 1 default title "OK" }
    }
}

# Circular Wave options: the number of waves across the ring.
resource 'WINT' 8105 {
    view ParentWindow {
        frame 0 0 260 90
        view StaticText { frame 12 16 100 30 text "Waves" }
        view EditText { frame 104 14 184 33 box 104 14 184 33 id 3 focusable }
        view CancelButton { frame 80 56 160 80 id 2 cancel title "Cancel" }
        view OKButton { frame 168 56 248 80 id 1 default title "OK" }
    }
}

# Stretch options: the fade margin, and capturing the region's box as the
# one whose content follows the region (capturing closes as OK does).
resource 'WINT' 8106 {
    view ParentWindow {
        frame 0 0 300 90
        view StaticText { frame 12 16 100 30 text "Fade" }
        view EditText { frame 104 14 184 33 box 104 14 184 33 id 3 focusable }
        view PushButton { frame 12 56 112 80 id 4 title "Capture Region" }
        view CancelButton { frame 120 56 200 80 id 2 cancel title "Cancel" }
        view OKButton { frame 208 56 288 80 id 5 default title "OK" }
    }
}

# Bones options: how the bones' proposals blend, and how steeply the
# nearer bones win.
resource 'WINT' 8109 {
    view ParentWindow {
        frame 0 0 300 110
        view StaticText { frame 12 16 110 30 text "Blend" }
        view Popup { frame 114 12 288 32 id 4 entry "Nearest bone" entry "Weighted average" entry "Nearest by weight" }
        view StaticText { frame 12 46 110 60 text "Falloff power" }
        view Popup { frame 114 42 288 62 id 3 entry "1" entry "2" entry "4" entry "8" entry "16" entry "32" }
        view CancelButton { frame 120 76 200 100 id 2 cancel title "Cancel" }
        view OKButton { frame 208 76 288 100 id 1 default title "OK" }
    }
}

# Circular Wave II options: the trains of ring waves and where they fade.
resource 'WINT' 8114 {
    view ParentWindow {
        frame 0 0 280 230
        view StaticText { frame 12 16 120 30 text "Waves" }
        view EditText { frame 124 14 204 33 box 124 14 204 33 id 3 focusable }
        view StaticText { frame 12 44 120 58 text "Height" }
        view EditText { frame 124 42 204 61 box 124 42 204 61 id 4 focusable }
        view StaticText { frame 12 72 120 86 text "Wave length" }
        view EditText { frame 124 70 204 89 box 124 70 204 89 id 5 focusable }
        view StaticText { frame 12 100 120 114 text "Gap" }
        view EditText { frame 124 98 204 117 box 124 98 204 117 id 6 focusable }
        view StaticText { frame 12 128 120 142 text "Inner fade" }
        view EditText { frame 124 126 204 145 box 124 126 204 145 id 7 focusable }
        view StaticText { frame 12 156 120 170 text "Outer fade" }
        view EditText { frame 124 154 204 173 box 124 154 204 173 id 8 focusable }
        view CancelButton { frame 100 196 180 220 id 2 cancel title "Cancel" }
        view OKButton { frame 188 196 268 220 id 1 default title "OK" }
    }
}

# Run Wave options: the noise's frequency, octaves and shaping, and where
# the noise field lies.
resource 'WINT' 8115 {
    view ParentWindow {
        frame 0 0 360 200
        view StaticText { frame 12 16 100 30 text "Frequency" }
        view EditText { frame 104 14 184 33 box 104 14 184 33 id 3 focusable }
        view StaticText { frame 12 44 100 58 text "Octaves" }
        view EditText { frame 104 42 184 61 box 104 42 184 61 id 4 focusable }
        view StaticText { frame 12 72 100 86 text "Exponent" }
        view EditText { frame 104 70 184 89 box 104 70 184 89 id 5 focusable }
        view StaticText { frame 12 100 100 114 text "Offset" }
        view EditText { frame 104 98 164 117 box 104 98 164 117 id 6 focusable }
        view EditText { frame 168 98 228 117 box 168 98 228 117 id 7 focusable }
        view EditText { frame 232 98 292 117 box 232 98 292 117 id 8 focusable }
        view StaticText { frame 12 128 100 142 text "Scale" }
        view EditText { frame 104 126 164 145 box 104 126 164 145 id 9 focusable }
        view EditText { frame 168 126 228 145 box 168 126 228 145 id 10 focusable }
        view EditText { frame 232 126 292 145 box 232 126 292 145 id 11 focusable }
        view CancelButton { frame 180 166 260 190 id 2 cancel title "Cancel" }
        view OKButton { frame 268 166 348 190 id 1 default title "OK" }
    }
}

# Bend options: bending from the low end of the box or about its middle.
resource 'WINT' 8108 {
    view ParentWindow {
        frame 0 0 300 120
        view CheckBox { frame 12 14 200 30 id 3 title "Centred" }
        view PictureBox { frame 220 10 286 76 id 4 picture 8008 }
        view CancelButton { frame 120 86 200 110 id 2 cancel title "Cancel" }
        view OKButton { frame 208 86 288 110 id 1 default title "OK" }
    }
}

# Bezier options: the six control points, placing them anew on the box, and
# whether the inner layers follow the ends.
resource 'WINT' 8107 {
    view ParentWindow {
        frame 0 0 380 260
        view StaticText { frame 12 16 100 30 text "Start point" }
        view EditText { frame 104 14 184 33 box 104 14 184 33 id 5 focusable }
        view EditText { frame 192 14 272 33 box 192 14 272 33 id 6 focusable }
        view EditText { frame 280 14 360 33 box 280 14 360 33 id 7 focusable }
        view StaticText { frame 12 44 100 58 text "Start control" }
        view EditText { frame 104 42 184 61 box 104 42 184 61 id 14 focusable }
        view EditText { frame 192 42 272 61 box 192 42 272 61 id 15 focusable }
        view EditText { frame 280 42 360 61 box 280 42 360 61 id 16 focusable }
        view StaticText { frame 12 72 100 86 text "Start roll" }
        view EditText { frame 104 70 184 89 box 104 70 184 89 id 18 focusable }
        view EditText { frame 192 70 272 89 box 192 70 272 89 id 19 focusable }
        view EditText { frame 280 70 360 89 box 280 70 360 89 id 20 focusable }
        view StaticText { frame 12 100 100 114 text "End point" }
        view EditText { frame 104 98 184 117 box 104 98 184 117 id 9 focusable }
        view EditText { frame 192 98 272 117 box 192 98 272 117 id 10 focusable }
        view EditText { frame 280 98 360 117 box 280 98 360 117 id 11 focusable }
        view StaticText { frame 12 128 100 142 text "End control" }
        view EditText { frame 104 126 184 145 box 104 126 184 145 id 23 focusable }
        view EditText { frame 192 126 272 145 box 192 126 272 145 id 24 focusable }
        view EditText { frame 280 126 360 145 box 280 126 360 145 id 25 focusable }
        view StaticText { frame 12 156 100 170 text "End roll" }
        view EditText { frame 104 154 184 173 box 104 154 184 173 id 27 focusable }
        view EditText { frame 192 154 272 173 box 192 154 272 173 id 28 focusable }
        view EditText { frame 280 154 360 173 box 280 154 360 173 id 29 focusable }
        view PushButton { frame 12 186 152 210 id 32 title "Place Points Anew" }
        view CheckBox { frame 164 190 368 206 id 33 title "Inner layers follow the ends" }
        view CancelButton { frame 200 226 280 250 id 2 cancel title "Cancel" }
        view OKButton { frame 288 226 368 250 id 1 default title "OK" }
    }
}

# Bezier II options: the segment count, the handles shown in the views,
# placing the points anew, and how the lattice's control layers lie.
resource 'WINT' 8110 {
    view ParentWindow {
        frame 0 0 340 250
        view StaticText { frame 12 16 100 30 text "Segments" }
        view Popup { frame 104 12 220 32 id 3 entry "1" entry "2" entry "3" entry "4" }
        view CheckBox { frame 12 44 200 60 id 4 title "Show knots" }
        view CheckBox { frame 12 64 200 80 id 5 title "Show control points" }
        view CheckBox { frame 12 84 200 100 id 6 title "Show roll handles" }
        view PushButton { frame 12 108 152 132 id 7 title "Place Points Anew" }
        view PictureBox { frame 40 144 106 210 id 9 picture 8012 }
        view PictureBox { frame 130 144 196 210 id 10 picture 8013 }
        view StaticText { frame 210 170 330 186 id 11 text "" }
        view CancelButton { frame 160 216 240 240 id 2 cancel title "Cancel" }
        view OKButton { frame 248 216 328 240 id 1 default title "OK" }
    }
}

resource 'cicn' 8002 { png "art/taper_shape_0.png" }
resource 'cicn' 8003 { png "art/taper_shape_1.png" }
resource 'cicn' 8004 { png "art/taper_shape_2.png" }
resource 'cicn' 8005 { png "art/taper_shape_3.png" }
resource 'cicn' 8006 { png "art/bulge_sine.png" }
resource 'cicn' 8007 { png "art/bulge_cosine.png" }
resource 'cicn' 8008 { png "art/bend_plain.png" }
resource 'cicn' 8009 { png "art/bend_centred.png" }
resource 'cicn' 8012 { png "art/bezier2_layers_follow.png" }
resource 'cicn' 8013 { png "art/bezier2_layers_square.png" }

# The deformation dialog: the element's regions (checked: on) and the
# current region's deformers, the region's frame and box, the current
# deformer's kind, amount, axis and box tests, and the view settings.
resource 'WINT' 8100 {
    view ParentWindow {
        frame 0 0 560 430
        view StaticText { frame 12 8 200 22 text "Regions" }
        view ListBox { frame 12 24 200 184 id 5 focusable }
        view PushButton { frame 12 190 72 210 id 6 title "New" }
        view PushButton { frame 80 190 140 210 id 4 title "Delete" }
        view StaticText { frame 212 8 400 22 text "Deformers" }
        view ListBox { frame 212 24 400 184 id 10 focusable }
        view PushButton { frame 212 190 272 210 id 8 title "Add" }
        view PushButton { frame 280 190 340 210 id 9 title "Delete" }
        view StaticText { frame 412 8 548 22 id 21 text "Deformer" }
        view Popup { frame 412 28 548 48 id 12 }
        view PushButton { frame 412 56 548 76 id 13 title "Options..." }
        view StaticText { frame 412 86 470 100 text "Amount" }
        view EditText { frame 474 84 548 103 box 474 84 548 103 id 14 focusable }
        view RadioButtonSet { frame 412 112 548 164
            id 16
            button "X axis" 413 113 425 125 412 112 548 127 428 123
            button "Y axis" 413 131 425 143 412 130 548 145 428 141
            button "Z axis" 413 149 425 161 412 148 548 163 428 159
        }
        view CheckBox { frame 412 170 456 186 id 18 title "X" }
        view CheckBox { frame 458 170 502 186 id 19 title "Y" }
        view CheckBox { frame 504 170 548 186 id 20 title "Z" }
        view StaticText { frame 12 224 100 238 text "Position" }
        view EditText { frame 104 222 184 241 box 104 222 184 241 id 24 focusable }
        view EditText { frame 188 222 268 241 box 188 222 268 241 id 25 focusable }
        view EditText { frame 272 222 352 241 box 272 222 352 241 id 26 focusable }
        view StaticText { frame 12 250 100 264 text "Rotation" }
        view EditText { frame 104 248 184 267 box 104 248 184 267 id 28 focusable }
        view EditText { frame 188 248 268 267 box 188 248 268 267 id 29 focusable }
        view EditText { frame 272 248 352 267 box 272 248 352 267 id 30 focusable }
        view StaticText { frame 12 276 100 290 text "Minimum" }
        view EditText { frame 104 274 184 293 box 104 274 184 293 id 32 focusable }
        view EditText { frame 188 274 268 293 box 188 274 268 293 id 33 focusable }
        view EditText { frame 272 274 352 293 box 272 274 352 293 id 34 focusable }
        view StaticText { frame 12 302 100 316 text "Maximum" }
        view EditText { frame 104 300 184 319 box 104 300 184 319 id 39 focusable }
        view EditText { frame 188 300 268 319 box 188 300 268 319 id 40 focusable }
        view EditText { frame 272 300 352 319 box 272 300 352 319 id 41 focusable }
        view StaticText { frame 364 224 548 238 text "Deform only inside the box" }
        view CheckBox { frame 364 246 454 262 id 35 title "X minimum" }
        view CheckBox { frame 458 246 548 262 id 42 title "X maximum" }
        view CheckBox { frame 364 268 454 284 id 36 title "Y minimum" }
        view CheckBox { frame 458 268 548 284 id 43 title "Y maximum" }
        view CheckBox { frame 364 290 454 306 id 37 title "Z minimum" }
        view CheckBox { frame 458 290 548 306 id 44 title "Z maximum" }
        view CheckBox { frame 12 340 260 356 id 45 title "Show all regions" }
        view CheckBox { frame 12 362 260 378 id 46 title "Deform in views" }
        view CheckBox { frame 12 384 260 400 id 47 title "Deform while dragging" }
    }
}

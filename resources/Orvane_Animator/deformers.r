# The deformers: region channel names (8100), each kind's names (8102 to
# 8115: item 1 the name a new deformer takes, item 5 the kind's display
# name), and the Taper (8102) and Bend (8108) options dialogs.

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
    ""              # 10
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
resource 'STR#' 8104 { "Linear Wave" "" "" "" "Linear Wave" }
resource 'STR#' 8105 { "Circular Wave" "" "" "" "Circular Wave" }
resource 'STR#' 8106 { "Stretch" "" "" "" "Stretch" }
resource 'STR#' 8107 { "Bezier" "" "" "" "Bezier" }
resource 'STR#' 8108 { "Bend" "" "" "" "Bend" }
resource 'STR#' 8109 { "Bones" "" "" "" "Bones" }
resource 'STR#' 8110 { "Bezier II" "" "" "" "Bezier II" }
resource 'STR#' 8111 { "Twist" "" "" "" "Twist" }
resource 'STR#' 8112 { "Shear" "" "" "" "Shear" }
resource 'STR#' 8113 { "Scale" "" "" "" "Scale" }
resource 'STR#' 8114 { "Circular Wave II" "" "" "" "Circular Wave II" }
resource 'STR#' 8115 { "Run Wave" "" "" "" "Run Wave" }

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

resource 'cicn' 8002 { png "art/taper_shape_0.png" }
resource 'cicn' 8003 { png "art/taper_shape_1.png" }
resource 'cicn' 8004 { png "art/taper_shape_2.png" }
resource 'cicn' 8005 { png "art/taper_shape_3.png" }
resource 'cicn' 8008 { png "art/bend_plain.png" }
resource 'cicn' 8009 { png "art/bend_centred.png" }

# The strength palette (view tree 1005): the map's colour by hue (field 1,
# slider 11), invert (12) and fill (13), the file and tool buttons (15 to
# 21), and the brush section (8: radius 2, strength 5 with slider 14, soft
# 3, cull faces 4, live deformation 6).  View 7 marks the compact height
# the palette keeps without a vertex map.
resource 'WINT' 1005 {
    view ParentWindow {
        frame 0 0 236 176
        view FWView { frame 0 0 236 84 id 7
            view StaticText { frame 6 8 40 22 text "Hue" }
            view ColorSlider { frame 40 6 170 24 id 11 range 0 360 0 steps 360 }
            view EditText { frame 176 5 230 24 box 176 5 230 24 id 1 focusable numbermode kind 3 }
            view PushButton { frame 6 30 76 48 id 12 title "Invert" }
            view PushButton { frame 82 30 152 48 id 13 title "Fill..." }
            view PushButton { frame 6 56 36 76 id 15 title "Save" }
            view PushButton { frame 38 56 68 76 id 16 title "Load" }
            view PushButton { frame 70 56 100 76 id 21 title "Col" }
            view PushButton { frame 102 56 132 76 id 17 title "Blur" }
            view PushButton { frame 134 56 164 76 id 18 title "Con" }
            view PushButton { frame 166 56 196 76 id 19 title "Mir" }
            view PushButton { frame 198 56 228 76 id 20 title "Unf" }
        }
        view FWView { frame 0 86 236 176 id 8
            view StaticText { frame 6 92 60 106 text "Radius" }
            view EditText { frame 60 89 110 108 box 60 89 110 108 id 2 focusable numbermode kind 3 }
            view StaticText { frame 6 116 60 130 text "Strength" }
            view ColorSlider { frame 60 114 170 132 id 14 range 0 100 0 steps 100 }
            view EditText { frame 176 113 230 132 box 176 113 230 132 id 5 focusable numbermode kind 3 }
            view CheckBox { frame 6 140 110 156 id 3 title "Soft brush" unchecked }
            view CheckBox { frame 120 140 230 156 id 4 title "Cull faces" }
            view CheckBox { frame 6 158 170 174 id 6 title "Live deformation" }
        }
    }
}

# The load options of a weight-map file.
resource 'WINT' 800 {
    view ParentWindow {
        frame 0 0 340 150
        view StaticText { frame 12 10 328 24 text "Combine the loaded strengths with the map:" }
        view RadioButtonSet { frame 12 28 328 48 id 6 button "Replace" button "Add" button "Subtract" }
        view StaticText { frame 12 56 328 70 text "Find the map's vertices:" }
        view RadioButtonSet { frame 12 74 328 94 id 8 button "By vertex order" button "By position" }
        view CancelButton { frame 168 116 244 140 id 2 cancel title "Cancel" }
        view OKButton { frame 252 116 328 140 id 1 default title "OK" }
    }
}

# The blur tool: amount 6, passes 9, bias 12, normals 14.
resource 'WINT' 801 {
    view ParentWindow {
        frame 0 0 300 150
        view StaticText { frame 12 12 80 26 text "Amount" }
        view ColorSlider { frame 80 10 288 28 id 6 range 0 1 0 steps 100 }
        view StaticText { frame 12 38 80 52 text "Passes" }
        view ColorSlider { frame 80 36 288 54 id 9 range 1 10 1 steps 9 }
        view StaticText { frame 12 64 80 78 text "Bias" }
        view ColorSlider { frame 80 62 288 80 id 12 range 0 1 0 steps 100 }
        view CheckBox { frame 12 88 288 104 id 14 title "Keep vertices with different normals apart" }
        view CancelButton { frame 128 116 204 140 id 2 cancel title "Cancel" }
        view OKButton { frame 212 116 288 140 id 1 default title "OK" }
    }
}

# The contrast tool: contrast 6, balance 10.
resource 'WINT' 802 {
    view ParentWindow {
        frame 0 0 300 100
        view StaticText { frame 12 12 80 26 text "Contrast" }
        view ColorSlider { frame 80 10 288 28 id 6 range 0 4 0 steps 400 }
        view StaticText { frame 12 38 80 52 text "Balance" }
        view ColorSlider { frame 80 36 288 54 id 10 range 0 1 0 steps 100 }
        view CancelButton { frame 128 66 204 90 id 2 cancel title "Cancel" }
        view OKButton { frame 212 66 288 90 id 1 default title "OK" }
    }
}

# The mirror tool: the axis (6) and the side, picked by clicking its
# picture (8, pictures 3840 + 2 x axis + side).
resource 'WINT' 803 {
    view ParentWindow {
        frame 0 0 260 150
        view RadioButtonSet { frame 12 12 248 32 id 6 button "X" button "Y" button "Z" }
        view PictureBox { frame 12 40 78 106 id 8 picture 3840 }
        view StaticText { frame 90 56 248 90 text "Click the picture to choose the side that is copied." }
        view CancelButton { frame 88 116 164 140 id 2 cancel title "Cancel" }
        view OKButton { frame 172 116 248 140 id 1 default title "OK" }
    }
}

# The unfold tool: the image's width 4 and height 5, and whether it is
# opened when written (6).
resource 'WINT' 804 {
    view ParentWindow {
        frame 0 0 260 130
        view EditText { frame 12 12 160 31 id 4 focusable box 80 12 160 31 label "Width:" numbermode kind 3 }
        view EditText { frame 12 38 160 57 id 5 focusable box 80 38 160 57 label "Height:" numbermode kind 3 }
        view CheckBox { frame 12 66 248 82 id 6 title "Open the image when written" unchecked }
        view CancelButton { frame 88 96 164 120 id 2 cancel title "Cancel" }
        view OKButton { frame 172 96 248 120 id 1 default title "OK" }
    }
}

# The vertex colour tool: the mode (4), the colours of full (2) and zero
# (3) weight with their labels (8, 9), and the two conversions (6, 7).
resource 'WINT' 808 {
    view ParentWindow {
        frame 0 0 300 140
        view Popup { frame 12 12 288 32 id 4 label "Mode:" labelwidth 60 entry "Two colours" entry "Red" entry "Green" entry "Blue" entry "Grey" }
        view StaticText { frame 12 44 120 58 id 8 text "Full weight" }
        view ColorButton { frame 124 40 160 60 id 2 prompt "Colour of full weight" }
        view StaticText { frame 12 70 120 84 id 9 text "Zero weight" }
        view ColorButton { frame 124 66 160 86 id 3 prompt "Colour of zero weight" }
        view PushButton { frame 12 104 112 128 id 6 title "To weights" }
        view PushButton { frame 118 104 218 128 id 7 title "To colours" }
        view CancelButton { frame 224 104 288 128 id 20 cancel title "Cancel" }
    }
}

# The tool tips of the palette's buttons.
resource 'STR#' 25606 {
    "Save the strength map as a file"      # 1
    "Load the strength map from a file"    # 2
    "Vertex colours and strengths"         # 3
    "Blur the strengths"                   # 4
    "Sharpen or soften the strengths"      # 5
    "Mirror the strengths"                 # 6
    "Unfold the strengths into an image"   # 7
}

# The mirror tool's pictures, 3840 + 2 x axis + side: the model's outline
# split along the axis, the side whose strengths are copied filled in.
resource 'cicn' 3840 { png "art/mirror_0_0.png" }
resource 'cicn' 3841 { png "art/mirror_0_1.png" }
resource 'cicn' 3842 { png "art/mirror_1_0.png" }
resource 'cicn' 3843 { png "art/mirror_1_1.png" }
resource 'cicn' 3844 { png "art/mirror_2_0.png" }
resource 'cicn' 3845 { png "art/mirror_2_1.png" }

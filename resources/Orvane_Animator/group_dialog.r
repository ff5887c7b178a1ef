# The group dialog.  Items are addressed by their ids; the strength-map list
# 1061 is made in code inside view 61, the material swatch inside view 1.
# Group 60 shows branch 0 for a group without a second point, branch 1 with
# its mode (17) and its point (14 to 16).
resource 'WINT' 402 {
    view ParentWindow {
        frame 0 0 640 580
        view CheckBox { frame 10 10 150 26 id 2 title "Render" }
        view CheckBox { frame 160 10 300 26 id 18 title "Visible in renders" }
        view StaticText { frame 10 36 80 50 text "Position" }
        view Popup { frame 90 34 200 54 id 6 entry "One channel" entry "Three channels" }
        view EditText { frame 26 58 106 77 box 26 58 106 77 id 3 focusable }
        view EditText { frame 136 58 216 77 box 136 58 216 77 id 4 focusable }
        view EditText { frame 246 58 326 77 box 246 58 326 77 id 5 focusable }
        view StaticText { frame 10 84 80 98 text "Rotation" }
        view EditText { frame 26 102 106 121 box 26 102 106 121 id 7 focusable }
        view EditText { frame 136 102 216 121 box 136 102 216 121 id 8 focusable }
        view EditText { frame 246 102 326 121 box 246 102 326 121 id 9 focusable }
        view StaticText { frame 10 128 80 142 text "Scale" }
        view CheckBox { frame 90 126 200 142 id 13 title "Uniform" }
        view EditText { frame 26 146 106 165 box 26 146 106 165 id 10 focusable }
        view EditText { frame 136 146 216 165 box 136 146 216 165 id 11 focusable }
        view EditText { frame 246 146 326 165 box 246 146 326 165 id 12 focusable }
        view Group { frame 6 172 334 230 id 60 title "Second point"
            view BranchItem none { frame 6 172 334 230
                view StaticText { frame 26 202 326 216 text "None" }
            }
            view BranchItem point { frame 6 172 334 230 hidden
                view Popup { frame 90 176 200 196 id 17 entry "One channel" entry "Three channels" entry "Angles" }
                view EditText { frame 26 202 106 221 box 26 202 106 221 id 14 focusable }
                view EditText { frame 136 202 216 221 box 136 202 216 221 id 15 focusable }
                view EditText { frame 246 202 326 221 box 246 202 326 221 id 16 focusable }
            }
        }
        view StaticText { frame 10 236 330 250 id 89 text "" }
        view StaticText { frame 10 252 330 266 id 90 text "" }
        view StaticText { frame 10 268 330 282 id 91 text "" }
        view StaticText { frame 10 284 330 298 id 94 text "" }
        view StaticText { frame 10 300 330 314 id 95 text "" }
        view StaticText { frame 10 316 330 330 id 96 text "" }
        view StaticText { frame 10 336 330 350 id 88 text "" }
        view StaticText { frame 10 352 330 366 id 87 text "" }
        view StaticText { frame 10 368 330 382 id 86 text "" }
        view StaticText { frame 10 384 330 398 id 97 text "" }
        view StaticText { frame 10 400 330 414 id 93 text "" }
        view CheckBox { frame 10 420 170 436 id 19 title "Fog" }
        view CheckBox { frame 10 438 170 454 id 20 title "Outline" }
        view CheckBox { frame 10 456 170 472 id 21 title "Self-shadowing" }
        view CheckBox { frame 10 474 170 490 id 29 title "Casts no shadow" }
        view CheckBox { frame 10 492 170 508 id 42 title "Hidden from the camera" }
        view CheckBox { frame 180 420 330 436 id 23 title "Double sided" }
        view CheckBox { frame 180 438 330 454 id 30 title "Emitter" }
        view CheckBox { frame 180 456 330 472 id 31 title "Flip normals" }
        view CheckBox { frame 180 474 330 490 id 53 title "Compound" }
        view CheckBox { frame 180 492 330 508 id 48 title "NURBS test surface" }
        view FWView { frame 350 10 410 70 id 1 }
        view CheckBox { frame 420 10 630 26 id 58 title "Use the linked material" }
        view CheckBox { frame 420 30 630 46 id 59 title "Plug-in live" }
        view PushButton { frame 420 50 520 70 id 76 title "Options..." }
        view StaticText { frame 350 80 420 94 text "Line width" }
        view EditText { frame 430 78 500 97 box 430 78 500 97 id 22 focusable }
        view CheckBox { frame 350 102 490 118 id 26 title "Vertex normals" }
        view CheckBox { frame 490 102 630 118 id 27 title "Vertex colours" }
        view CheckBox { frame 350 120 490 136 id 28 title "Smooth" }
        view CheckBox { frame 350 138 490 154 id 38 title "Casts shadows" }
        view CheckBox { frame 490 138 630 154 id 39 title "Receives shadows" }
        view CheckBox { frame 350 156 490 172 id 40 title "Reflects" }
        view CheckBox { frame 490 156 630 172 id 41 title "Refracts" }
        view StaticText { frame 350 180 420 194 text "Shading" }
        view Popup { frame 430 178 630 198 id 36 entry "Flat" entry "Gouraud" entry "Phong" entry "Wire" }
        view StaticText { frame 350 204 420 218 text "Samples" }
        view Popup { frame 430 202 630 222 id 37 entry "None" entry "Low" entry "Medium" entry "High" }
        view StaticText { frame 350 228 420 242 text "Blur" }
        view Popup { frame 430 226 530 246 id 24 entry "None" entry "Amount" entry "Motion" }
        view EditText { frame 540 226 630 245 box 540 226 630 245 id 25 focusable }
        view CheckBox { frame 350 252 490 268 id 32 title "Texture coordinates" }
        view CheckBox { frame 490 252 560 268 id 33 title "Flip u" }
        view CheckBox { frame 560 252 630 268 id 34 title "Flip v" }
        view CheckBox { frame 350 270 490 286 id 35 title "Normalise" }
        view CheckBox { frame 490 270 630 286 id 43 title "Draw strength" }
        view StaticText { frame 350 294 420 308 text "Display" }
        view Popup { frame 430 292 630 312 id 44 entry "Box" entry "Points" entry "Wire" entry "Hidden lines" entry "Flat" entry "Smooth" entry "Textured" entry "Textured flat" entry "Textured smooth" entry "Textured smooth, lit" }
        view CheckBox { frame 350 316 490 332 id 46 title "Parameter" }
        view EditText { frame 490 314 560 333 box 490 314 560 333 id 45 focusable }
        view CheckBox { frame 350 334 490 350 id 47 title "Extra channels" }
        view CheckBox { frame 490 334 630 350 id 51 title "Smoothed" }
        view CheckBox { frame 490 352 630 368 id 52 title "Radial" }
        view FWView { frame 350 352 360 362 id 74 }
        view RadioButtonSet { frame 350 372 630 388 id 85 button "Control points" button "Uniform" button "Trimmed" labelwidth 0 }
        view EditText { frame 350 392 410 411 box 350 392 410 411 id 49 focusable }
        view EditText { frame 420 392 480 411 box 420 392 480 411 id 50 focusable }
        view StaticText { frame 350 418 420 432 text "Sequence" }
        view Popup { frame 430 416 630 436 id 57 entry "Off" entry "Loop" entry "Ping-pong" entry "Once" }
        view EditText { frame 350 440 410 459 box 350 440 410 459 id 54 focusable }
        view EditText { frame 420 440 480 459 box 420 440 480 459 id 55 focusable }
        view EditText { frame 490 440 560 459 box 490 440 560 459 id 56 focusable }
        view FWView { frame 350 466 560 550 id 61 }
        view PushButton { frame 570 466 634 484 id 78 title "New" }
        view PushButton { frame 570 486 634 504 id 81 title "Image..." }
        view PushButton { frame 570 506 634 524 id 79 title "Delete" }
        view PushButton { frame 570 526 634 544 id 84 title "Copy" }
        view PushButton { frame 350 552 420 570 id 80 title "Paint" }
        view PushButton { frame 430 552 500 570 id 82 title "Give" }
        view PushButton { frame 510 552 580 570 id 83 title "Users" }
    }
}

# The shading popup 36: entry n holds the shading field of 'sflg' bits 8-11.
resource 'TABL' 1003 {
    default 3
    entries 1 3 5 15
}

# The group dialog's texts: 2 to 7 the bounds, 9 to 13 the statistics, 14
# the help of check box 31.
resource 'STR#' 25502 {
    ""  # 1
    "Origin x ^0  far x ^1"  # 2
    "Origin y ^0  far y ^1"  # 3
    "Origin z ^0  far z ^1"  # 4
    "Width ^0"  # 5
    "Height ^0"  # 6
    "Depth ^0"  # 7
    ""  # 8
    "Triangles ^0"  # 9
    "Polygons ^0"  # 10
    "Vertices ^0"  # 11
    "Quads ^0"  # 12
    "Other polygons ^0"  # 13
    "Flips the normals of every group that shares this group's model"  # 14
}

resource 'cicn' 760 { png "art/strength_map.png" }    # a strength map's row (754 is the shader map's)
resource 'cicn' 930 { png "art/group_skinned.png" }   # a group with skin data

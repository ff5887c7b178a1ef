# The link dialog (layout 403): the link mode with its pages of link flags
# (group 25: page 0 for modes 1 and 3, page 1 for mode 2), the rotation
# order, the link offset, link rotation and pivot offset with their presets,
# the joint type with its picture (colour icons 400 for a lock mask, 401 +
# type), the joint's limits with the buttons that set them from the current
# pose (menus 260 and 261, colour icon 181), stiffness and viscosity, and
# the rigid-body properties (group 89).  The preview is item 7; its
# projection, display and view-drag buttons are 1099 to 1101.
resource 'WINT' 403 {
    view ParentWindow {
        frame 0 0 780 620
        view Popup { frame 10 10 250 30 id 4 label "Link:" labelwidth 90 selected 0 entry "Follow all" entry "Follow position" entry "Follow by flags" }
        view Popup { frame 260 10 430 30 id 3 label "Order:" labelwidth 60 selected 0 entry "XYZ" entry "XZY" entry "YXZ" entry "YZX" entry "ZXY" entry "ZYX" }
        view Group { frame 10 36 430 96 id 25 title "Inherit" style 2
            view BranchItem full { frame 10 36 430 96
                view CheckBox { frame 18 48 140 64 id 27 title "Rotation" }
                view CheckBox { frame 148 48 270 64 id 28 title "Scale" }
                view CheckBox { frame 278 48 420 64 id 29 title "Position" }
                view CheckBox { frame 18 70 140 86 id 30 title "Stay upright" }
                view CheckBox { frame 148 70 300 86 id 31 title "Stretch to parent" }
            }
            view BranchItem position { frame 10 36 430 96 hidden
                view CheckBox { frame 18 48 140 64 id 33 title "Rotation" }
                view CheckBox { frame 148 48 270 64 id 34 title "Scale" }
                view CheckBox { frame 18 70 140 86 id 35 title "Stay upright" }
                view CheckBox { frame 148 70 300 86 id 36 title "Stretch to parent" }
            }
        }
        view Popup { frame 10 104 300 124 id 5 label "Joint:" labelwidth 90 selected 1 entry "Custom..." entry "Free" entry "Ball" entry "Hinge X" entry "Hinge Y" entry "Hinge Z" entry "Slider X" entry "Slider Y" entry "Slider Z" entry "Planar" entry "Fixed" }
        view PictureBox { frame 320 100 354 134 id 6 picture 401 }
        view Popup { frame 10 140 210 160 id 10 label "Offset at:" labelwidth 70 selected 0 entry "Centre" entry "Bottom centre" entry "Top centre" entry "Back centre" entry "Front centre" entry "Left centre" entry "Right centre" }
        view Popup { frame 220 140 430 160 id 11 label "Turn:" labelwidth 50 selected 0 entry "None" entry "90 about Y" entry "90 about X" }
        view StaticText { frame 10 170 100 186 text "Link offset:" }
        view EditText { frame 104 168 204 187 id 13 focusable box 104 168 204 187 numbermode kind 3 }
        view EditText { frame 208 168 308 187 id 14 focusable box 208 168 308 187 numbermode kind 3 }
        view EditText { frame 312 168 412 187 id 15 focusable box 312 168 412 187 numbermode kind 3 }
        view StaticText { frame 10 194 100 210 text "Link turn:" }
        view EditText { frame 104 192 204 211 id 17 focusable box 104 192 204 211 numbermode kind 3 }
        view EditText { frame 208 192 308 211 id 18 focusable box 208 192 308 211 numbermode kind 3 }
        view EditText { frame 312 192 412 211 id 19 focusable box 312 192 412 211 numbermode kind 3 }
        view StaticText { frame 10 218 100 234 text "Pivot offset:" }
        view EditText { frame 104 216 204 235 id 21 focusable box 104 216 204 235 numbermode kind 3 }
        view EditText { frame 208 216 308 235 id 22 focusable box 208 216 308 235 numbermode kind 3 }
        view EditText { frame 312 216 412 235 id 23 focusable box 312 216 412 235 numbermode kind 3 }
        view StaticText { frame 10 250 100 266 text "Turn min:" }
        view EditText { frame 104 248 188 267 id 41 focusable box 104 248 188 267 numbermode kind 3 }
        view PushButton { frame 190 249 206 265 id 44 picture 181 }
        view EditText { frame 208 248 292 267 id 42 focusable box 208 248 292 267 numbermode kind 3 }
        view PushButton { frame 294 249 310 265 id 45 picture 181 }
        view EditText { frame 312 248 396 267 id 43 focusable box 312 248 396 267 numbermode kind 3 }
        view PushButton { frame 398 249 414 265 id 46 picture 181 }
        view CheckBox { frame 420 249 500 265 id 47 title "On" }
        view StaticText { frame 10 274 100 290 text "Turn max:" }
        view EditText { frame 104 272 188 291 id 49 focusable box 104 272 188 291 numbermode kind 3 }
        view PushButton { frame 190 273 206 289 id 52 picture 181 }
        view EditText { frame 208 272 292 291 id 50 focusable box 208 272 292 291 numbermode kind 3 }
        view PushButton { frame 294 273 310 289 id 53 picture 181 }
        view EditText { frame 312 272 396 291 id 51 focusable box 312 272 396 291 numbermode kind 3 }
        view PushButton { frame 398 273 414 289 id 54 picture 181 }
        view StaticText { frame 10 298 100 314 text "Rest angles:" }
        view EditText { frame 104 296 188 315 id 56 focusable box 104 296 188 315 numbermode kind 3 }
        view PushButton { frame 190 297 206 313 id 59 picture 181 }
        view EditText { frame 208 296 292 315 id 57 focusable box 208 296 292 315 numbermode kind 3 }
        view PushButton { frame 294 297 310 313 id 60 picture 181 }
        view EditText { frame 312 296 396 315 id 58 focusable box 312 296 396 315 numbermode kind 3 }
        view PushButton { frame 398 297 414 313 id 61 picture 181 }
        view StaticText { frame 10 322 100 338 text "Stiffness:" }
        view EditText { frame 104 320 204 339 id 63 focusable box 104 320 204 339 numbermode kind 3 }
        view EditText { frame 208 320 308 339 id 64 focusable box 208 320 308 339 numbermode kind 3 }
        view EditText { frame 312 320 412 339 id 65 focusable box 312 320 412 339 numbermode kind 3 }
        view CheckBox { frame 420 321 500 337 id 66 title "On" }
        view StaticText { frame 10 346 100 362 text "Viscosity:" }
        view EditText { frame 104 344 204 363 id 68 focusable box 104 344 204 363 numbermode kind 3 }
        view EditText { frame 208 344 308 363 id 69 focusable box 208 344 308 363 numbermode kind 3 }
        view EditText { frame 312 344 412 363 id 70 focusable box 312 344 412 363 numbermode kind 3 }
        view CheckBox { frame 420 345 500 361 id 71 title "On" }
        view StaticText { frame 10 378 100 394 text "Move min:" }
        view EditText { frame 104 376 188 395 id 74 focusable box 104 376 188 395 numbermode kind 3 }
        view PushButton { frame 190 377 206 393 id 77 picture 181 }
        view EditText { frame 208 376 292 395 id 75 focusable box 208 376 292 395 numbermode kind 3 }
        view PushButton { frame 294 377 310 393 id 78 picture 181 }
        view EditText { frame 312 376 396 395 id 76 focusable box 312 376 396 395 numbermode kind 3 }
        view PushButton { frame 398 377 414 393 id 79 picture 181 }
        view CheckBox { frame 420 377 500 393 id 87 title "On" }
        view StaticText { frame 10 402 100 418 text "Move max:" }
        view EditText { frame 104 400 188 419 id 81 focusable box 104 400 188 419 numbermode kind 3 }
        view PushButton { frame 190 401 206 417 id 84 picture 181 }
        view EditText { frame 208 400 292 419 id 82 focusable box 208 400 292 419 numbermode kind 3 }
        view PushButton { frame 294 401 310 417 id 85 picture 181 }
        view EditText { frame 312 400 396 419 id 83 focusable box 312 400 396 419 numbermode kind 3 }
        view PushButton { frame 398 401 414 417 id 86 picture 181 }
        view Group { frame 10 432 500 610 id 89 title "Rigid body" style 2
            view Popup { frame 18 446 248 466 id 90 label "Body:" labelwidth 80 selected 0 entry "Static" entry "Dynamic" entry "Kinematic" }
            view Popup { frame 258 446 490 466 id 93 label "Ignore:" labelwidth 60 selected 0 }
            view EditText { frame 18 474 168 493 id 92 focusable box 88 474 168 493 label "Density:" numbermode kind 3 }
            view EditText { frame 176 474 326 493 id 91 focusable box 246 474 326 493 label "Friction:" numbermode kind 3 }
            view EditText { frame 334 474 490 493 id 94 focusable box 410 474 490 493 label "Margin:" numbermode kind 3 }
            view EditText { frame 18 500 168 519 id 97 focusable box 88 500 168 519 label "Bounce:" numbermode kind 3 }
            view EditText { frame 176 500 326 519 id 98 focusable box 246 500 326 519 label "Damping:" numbermode kind 3 }
            view CheckBox { frame 18 530 200 546 id 95 title "Rebuild shape" }
            view CheckBox { frame 210 530 400 546 id 96 title "Start asleep" }
        }
        view FWView { frame 510 10 770 580 id 7 }
        view PushButton { frame 510 586 610 606 id 1099 title "Projection" }
        view PushButton { frame 616 586 642 606 id 1100 picture 4006 }
        view PushButton { frame 648 586 674 606 id 1101 picture 4002 }
    }
}

# A limit button's menu: any entry sets the limit from the current pose.
resource 'FMNU' 260 {
    stnd "Set From Current Pose"    # 1
}

# A rest-angle button's menu.
resource 'FMNU' 261 {
    stnd "Set From Current Pose"    # 1
    stnd "Centre Between the Limits"    # 2
}

resource 'cicn' 181 { png "art/link_limit_button.png" }
resource 'cicn' 400 { png "art/joint_mask.png" }
resource 'cicn' 401 { png "art/joint_type_0.png" }
resource 'cicn' 402 { png "art/joint_type_1.png" }
resource 'cicn' 403 { png "art/joint_type_2.png" }
resource 'cicn' 404 { png "art/joint_type_3.png" }
resource 'cicn' 405 { png "art/joint_type_4.png" }
resource 'cicn' 406 { png "art/joint_type_5.png" }
resource 'cicn' 407 { png "art/joint_type_6.png" }
resource 'cicn' 408 { png "art/joint_type_7.png" }
resource 'cicn' 409 { png "art/joint_type_8.png" }
resource 'cicn' 410 { png "art/joint_type_9.png" }

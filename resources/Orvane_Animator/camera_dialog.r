# The camera dialog.  Items are addressed by their ids; the artificial
# horizon is made in code inside view 25; the tracking page's items come
# alive for a camera as the dialog fills them, and its list is made in code
# in the frame of view 125.
resource 'WINT' 400 {
    view ParentWindow {
        frame 0 0 960 600
        view StaticText { frame 10 10 120 24 text "Show:" }
        view CheckBox { frame 10 26 150 42 id 3 title "View pyramid" }
        view CheckBox { frame 10 44 150 60 id 4 title "Range domes" }
        view CheckBox { frame 10 62 150 78 id 5 title "Stereo eyes" }
        view CheckBox { frame 160 26 300 42 id 151 title "Option 4" }
        view CheckBox { frame 160 44 300 60 id 152 title "Option 5" }
        view CheckBox { frame 160 62 300 78 id 155 title "Option 6" }
        view ColorButton { frame 310 26 340 46 id 153 prompt "Icon colour" }
        view StaticText { frame 10 88 80 102 text "Position" }
        view Popup { frame 90 86 200 106 id 12 entry "One channel" entry "Three channels" }
        view StaticText { frame 10 110 24 124 text "X" }
        view EditText { frame 26 108 106 127 box 26 108 106 127 id 9 focusable }
        view StaticText { frame 120 110 134 124 text "Y" }
        view EditText { frame 136 108 216 127 box 136 108 216 127 id 10 focusable }
        view StaticText { frame 230 110 244 124 text "Z" }
        view EditText { frame 246 108 326 127 box 246 108 326 127 id 11 focusable }
        view StaticText { frame 14 150 80 164 text "Target" }
        view Popup { frame 90 148 200 168 id 19 entry "One channel" entry "Three channels" entry "Angles" }
        view EditText { frame 26 170 106 189 box 26 170 106 189 id 16 focusable }
        view EditText { frame 136 170 216 189 box 136 170 216 189 id 17 focusable }
        view EditText { frame 246 170 326 189 box 246 170 326 189 id 18 focusable }
        view EditText { frame 26 194 106 213 box 26 194 106 213 id 29 focusable }
        view EditText { frame 136 194 216 213 box 136 194 216 213 id 30 focusable }
        view EditText { frame 246 194 326 213 box 246 194 326 213 id 31 focusable }
        view Group { frame 6 132 344 220 id 13 title "Aim" }
        view StaticText { frame 10 228 50 242 text "Pan" }
        view EditText { frame 50 226 120 245 box 50 226 120 245 id 21 focusable }
        view StaticText { frame 130 228 170 242 text "Tilt" }
        view EditText { frame 170 226 240 245 box 170 226 240 245 id 22 focusable }
        view StaticText { frame 10 252 50 266 text "Roll" }
        view EditText { frame 50 250 120 269 box 50 250 120 269 id 23 focusable }
        view StaticText { frame 130 252 200 266 text "Distance" }
        view EditText { frame 200 250 270 269 box 200 250 270 269 id 26 focusable }
        view FWView { frame 280 226 340 286 id 25 }
        view StaticText { frame 10 292 60 306 text "Lens" }
        view EditText { frame 60 290 130 309 box 60 290 130 309 id 34 focusable }
        view StaticText { frame 140 292 190 306 text "Field" }
        view EditText { frame 190 290 260 309 box 190 290 260 309 id 35 focusable }
        view Popup { frame 270 290 344 310 id 36 entry "Horizontal" entry "Vertical" entry "Diagonal" }
        view CheckBox { frame 10 318 140 334 id 38 title "Depth of field" }
        view Popup { frame 150 316 300 336 id 41 entry "Focus distance" entry "Target" }
        view StaticText { frame 10 340 60 354 text "F-stop" }
        view EditText { frame 60 338 130 357 box 60 338 130 357 id 39 focusable }
        view StaticText { frame 140 340 200 354 text "Focus" }
        view EditText { frame 200 338 270 357 box 200 338 270 357 id 40 focusable }
        view StaticText { frame 10 364 60 378 text "Jitter" }
        view EditText { frame 60 362 130 381 box 60 362 130 381 id 42 focusable }
        view CheckBox { frame 10 388 120 404 id 44 title "Own shutter" }
        view EditText { frame 130 386 200 405 box 130 386 200 405 id 45 focusable }
        view StaticText { frame 10 412 70 426 text "Offset V" }
        view EditText { frame 80 410 150 429 box 80 410 150 429 id 47 focusable }
        view StaticText { frame 160 412 230 426 text "Offset H" }
        view EditText { frame 230 410 300 429 box 230 410 300 429 id 48 focusable }
        view CheckBox { frame 360 10 520 26 id 50 title "Own film format" }
        view Popup { frame 360 30 600 50 id 51 entry "Custom..." }
        view Popup { frame 360 54 600 74 id 52 entry "Screen" }
        view StaticText { frame 360 80 410 94 text "Width" }
        view EditText { frame 410 78 480 97 box 410 78 480 97 id 53 focusable }
        view StaticText { frame 490 80 540 94 text "Height" }
        view EditText { frame 540 78 610 97 box 540 78 610 97 id 54 focusable }
        view StaticText { frame 360 104 440 118 text "Pixel aspect" }
        view EditText { frame 440 102 510 121 box 440 102 510 121 id 55 focusable }
        view CheckBox { frame 360 128 600 144 id 57 title "Render background maps" }
        view CheckBox { frame 360 152 470 168 id 78 title "Background" }
        view ColorButton { frame 480 152 510 170 id 79 prompt "Background colour" }
        view CheckBox { frame 360 176 470 192 id 71 title "Sky gradient" }
        view ColorButton { frame 480 176 510 194 id 72 prompt "Sky colour" }
        view ColorButton { frame 515 176 545 194 id 73 prompt "Sky colour" }
        view EditText { frame 550 174 610 193 box 550 174 610 193 id 76 focusable }
        view CheckBox { frame 360 200 470 216 id 85 title "Ground gradient" }
        view ColorButton { frame 480 200 510 218 id 86 prompt "Ground colour" }
        view ColorButton { frame 515 200 545 218 id 87 prompt "Ground colour" }
        view EditText { frame 550 198 610 217 box 550 198 610 217 id 84 focusable }
        view Popup { frame 360 222 600 242 id 88 entry "0" entry "1" entry "2" entry "3" entry "4" entry "5" entry "6" entry "7" }
        view CheckBox { frame 360 250 450 266 id 90 title "Stereo" }
        view Popup { frame 460 248 600 268 id 93 entry "At distance" entry "At target" entry "Parallel" }
        view StaticText { frame 360 274 440 288 text "Separation" }
        view EditText { frame 440 272 500 291 box 440 272 500 291 id 91 focusable }
        view StaticText { frame 510 274 560 288 text "Conv." }
        view EditText { frame 560 272 610 291 box 560 272 610 291 id 92 focusable }
        view Popup { frame 360 296 600 316 id 94 entry "Output 0" entry "Output 1" entry "Output 2" entry "Output 3" entry "Output 4" entry "Output 5" }
        view StaticText { frame 360 324 600 338 text "Background images" }
        view FWView { frame 362 344 540 382 id 62 }
        view PushButton { frame 546 342 598 362 id 59 title "New" }
        view PushButton { frame 546 358 598 378 id 60 title "Delete" disabled }
        view PushButton { frame 546 374 598 394 id 63 title "Replace" disabled }
        view FWView { frame 358 340 602 386 id 61 }
        view StaticText { frame 360 404 600 418 text "Foreground images" }
        view FWView { frame 362 424 540 462 id 68 }
        view PushButton { frame 546 422 598 442 id 65 title "New" }
        view PushButton { frame 546 438 598 458 id 66 title "Delete" disabled }
        view PushButton { frame 546 454 598 474 id 69 title "Replace" disabled }
        view FWView { frame 358 420 602 466 id 67 }
        view StaticText { frame 360 484 600 498 text "Projected maps" }
        view FWView { frame 362 504 540 542 id 100 }
        view PushButton { frame 546 502 598 522 id 97 title "New" }
        view PushButton { frame 546 518 598 538 id 98 title "Delete" disabled }
        view PushButton { frame 546 534 598 554 id 101 title "Replace" disabled }
        view FWView { frame 358 500 602 546 id 99 }
        view Popup { frame 360 550 480 570 id 102 entry "Flat" entry "Cylindrical" entry "Spherical" entry "Cubic" entry "Camera" entry "Shader" entry "Decal" entry "Environment" entry "Projected" entry "Parallax" entry "Stamp" disabled }
        view Popup { frame 486 550 600 570 id 103 entry "No objects" entry "All objects" }
        view CheckBox { frame 622 28 690 46 id 105 title "Points" disabled }
        view CheckBox { frame 694 28 760 46 id 107 title "Names" disabled }
        view StaticText { frame 770 30 816 44 text "Marker" }
        view ColorButton { frame 818 28 848 46 id 109 prompt "Track point colour" disabled }
        view EditText { frame 854 28 894 47 box 854 28 894 47 id 110 disabled }
        view PushButton { frame 622 52 702 72 id 113 title "Images..." disabled }
        view PushButton { frame 706 52 770 72 id 114 title "Forget" disabled }
        view StaticText { frame 776 55 820 69 id 117 text "Aspect" }
        view Popup { frame 822 52 948 72 id 115 entry "Custom" entry "1.0 square" entry "0.9 NTSC" entry "1.066 PAL" entry "0.909 NTSC wide" entry "1.212 PAL wide" entry "1.092" entry "1.456 anamorphic" disabled }
        view FWUserControl { frame 622 78 742 168 id 116 }
        view StaticText { frame 750 80 948 94 id 118 text "" }
        view StaticText { frame 750 98 948 112 id 119 text "" }
        view StaticText { frame 750 116 948 130 id 120 text "" }
        view StaticText { frame 750 139 794 153 id 121 text "Range" }
        view EditText { frame 796 136 854 155 box 796 136 854 155 id 122 disabled }
        view EditText { frame 860 136 918 155 box 860 136 918 155 id 123 disabled }
        view FWView { frame 622 174 810 282 id 125 }
        view PushButton { frame 816 174 880 194 id 126 title "Add" disabled }
        view PushButton { frame 884 174 948 194 id 127 title "Delete" disabled }
        view PushButton { frame 816 198 880 218 id 128 title "Tracker" disabled }
        view PushButton { frame 884 198 948 218 id 130 title "Reset" disabled }
        view StaticText { frame 816 227 868 241 text "Pattern" }
        view EditText { frame 870 224 920 243 box 870 224 920 243 id 140 disabled }
        view StaticText { frame 816 250 868 264 text "Search" }
        view EditText { frame 870 247 920 266 box 870 247 920 266 id 141 disabled }
        view StaticText { frame 622 293 660 307 text "Point" }
        view EditText { frame 662 290 722 309 box 662 290 722 309 id 133 disabled }
        view EditText { frame 726 290 786 309 box 726 290 786 309 id 134 disabled }
        view EditText { frame 790 290 850 309 box 790 290 850 309 id 135 disabled }
        view Popup { frame 860 290 948 310 id 139 entry "Fixed" entry "Linked" disabled }
        view StaticText { frame 622 317 660 331 text "Linked" }
        view FWView { frame 662 314 850 332 id 138 }
        view PushButton { frame 860 313 948 333 id 137 title "Select" disabled }
        view CheckBox { frame 622 340 690 358 id 144 title "Smooth" disabled }
        view Popup { frame 694 338 810 358 id 145 entry "3-point" entry "5-point average" entry "5-point quadratic" entry "7-point quadratic" disabled }
        view EditText { frame 816 339 856 358 box 816 339 856 358 id 146 disabled }
        view CheckBox { frame 622 364 720 382 id 148 title "Two points" disabled }
        view PushButton { frame 760 362 850 382 id 149 title "Solve" disabled }
        view PushButton { frame 856 362 948 382 id 150 title "Pan solve" disabled }
        view Group { frame 616 286 954 336 id 131 title "" disabled }
        view Group { frame 616 10 954 390 title "Tracking" disabled }
    }
}

# The lighting stage dialog (layout 417).  Items are addressed by their ids;
# tab 5 is removed when the dialog is made.  Group 70 holds the shape's
# sizes (1 dome or sphere, 2 box), 72 the light mode's panel and 71 the
# shadow type's.
resource 'WINT' 417 {
    view ParentWindow {
        frame 0 0 640 480
        view TabControl { frame 8 8 632 472 id 86
            label "Stage" label "Lights" label "Shadows" label "Image" label "Objects" label "Spare"
            view BranchItem stage { frame 8 8 632 472
                view Popup { frame 20 40 270 60 id 2 label "Type:" labelwidth 90 selected 0 entry "Dome" entry "Box" entry "Sphere" }
                view Popup { frame 278 40 528 60 id 6 label "Position:" labelwidth 90 selected 0 entry "One channel" entry "Three channels" }
                view EditText { frame 20 64 170 83 id 3 focusable box 40 64 170 83 label "X:" numbermode kind 3 }
                view EditText { frame 178 64 328 83 id 4 focusable box 198 64 328 83 label "Y:" numbermode kind 3 }
                view EditText { frame 336 64 486 83 id 5 focusable box 356 64 486 83 label "Z:" numbermode kind 3 }
                view EditText { frame 20 88 170 107 id 7 focusable box 60 88 170 107 label "Rot X:" numbermode kind 3 }
                view EditText { frame 178 88 328 107 id 8 focusable box 218 88 328 107 label "Y:" numbermode kind 3 }
                view EditText { frame 336 88 486 107 id 9 focusable box 376 88 486 107 label "Z:" numbermode kind 3 }
                view EditText { frame 20 112 170 131 id 11 focusable box 70 112 170 131 label "Scale X:" numbermode kind 3 }
                view EditText { frame 178 112 328 131 id 12 focusable box 218 112 328 131 label "Y:" numbermode kind 3 }
                view EditText { frame 336 112 486 131 id 13 focusable box 376 112 486 131 label "Z:" numbermode kind 3 }
                view CheckBox { frame 494 112 620 128 id 14 title "Uniform" }
                view CheckBox { frame 20 140 140 156 id 10 title "Stage on" }
                view EditText { frame 20 164 220 183 id 20 focusable box 110 164 220 183 label "Lights:" numbermode kind 1 }
                view EditText { frame 228 164 428 183 id 25 focusable box 328 164 428 183 label "Stage radius:" numbermode kind 3 }
                view Group { frame 20 192 620 252 id 70 title "" style 2
                    view BranchItem noShape { frame 20 192 620 252
                    }
                    view BranchItem round { frame 20 192 620 252 hidden
                        view EditText { frame 24 200 224 219 id 21 focusable box 124 200 224 219 label "Radius:" numbermode kind 3 }
                    }
                    view BranchItem box { frame 20 192 620 252 hidden
                        view EditText { frame 24 200 204 219 id 22 focusable box 104 200 204 219 label "Height:" numbermode kind 3 }
                        view EditText { frame 212 200 392 219 id 23 focusable box 292 200 392 219 label "Depth:" numbermode kind 3 }
                        view EditText { frame 400 200 580 219 id 24 focusable box 480 200 580 219 label "Width:" numbermode kind 3 }
                    }
                }
                view CheckBox { frame 20 260 200 276 id 67 title "Lights the views" }
                view CheckBox { frame 208 260 388 276 id 68 title "Show image" }
            }
            view BranchItem lights { frame 8 8 632 472 hidden
                view ColorButton { frame 20 40 60 59 id 15 prompt "Stage colour" }
                view EditText { frame 68 40 238 59 id 17 focusable box 148 40 238 59 label "Intensity:" numbermode kind 3 }
                view EditText { frame 246 40 416 59 id 18 focusable box 306 40 416 59 label "Range:" numbermode kind 3 }
                view CheckBox { frame 424 40 524 56 id 19 title "Range on" }
                view CheckBox { frame 532 40 620 56 id 16 title "Specular" }
                view Popup { frame 20 64 270 84 id 66 label "Lights:" labelwidth 90 selected 0 entry "Radial" entry "Infinite" }
                view Popup { frame 278 64 528 84 id 69 label "Mode:" labelwidth 90 selected 0 entry "Mode 1" entry "Mode 2" entry "Mode 3" }
                view Group { frame 20 88 620 118 id 72 title "" style 2
                    view BranchItem radial { frame 20 88 620 118
                        view StaticText { frame 24 94 304 110 text "Each light shines from its place" }
                    }
                    view BranchItem parallel { frame 20 88 620 118 hidden
                        view StaticText { frame 24 94 304 110 text "Each light shines in parallel" }
                    }
                }
                view StaticText { frame 20 126 220 142 text "Taken from the master light:" }
                view CheckBox { frame 20 146 140 162 id 60 title "On and off" }
                view CheckBox { frame 148 146 268 162 id 61 title "Intensity" }
                view CheckBox { frame 276 146 396 162 id 62 title "Range" }
                view CheckBox { frame 404 146 524 162 id 63 title "Colour" }
                view CheckBox { frame 20 166 220 182 id 64 title "Shadow map settings" }
            }
            view BranchItem shadows { frame 8 8 632 472 hidden
                view CheckBox { frame 20 40 140 56 id 26 title "Shadows" }
                view Popup { frame 148 40 398 60 id 27 label "Type:" labelwidth 90 selected 0 entry "Shadow map" entry "Traced" }
                view Group { frame 20 64 620 224 id 71 title "" style 2
                    view BranchItem mapped { frame 20 64 620 224
                        view CheckBox { frame 24 70 204 86 id 28 title "Map option 1" }
                        view CheckBox { frame 212 70 392 86 id 29 title "Map option 2" }
                        view EditText { frame 24 94 204 113 id 30 focusable box 104 94 204 113 label "Width:" numbermode kind 1 }
                        view EditText { frame 212 94 392 113 id 31 focusable box 292 94 392 113 label "Height:" numbermode kind 1 }
                        view EditText { frame 24 118 204 137 id 32 focusable box 104 118 204 137 label "Bias:" numbermode kind 3 }
                        view EditText { frame 212 118 392 137 id 33 focusable box 292 118 392 137 label "Blur:" numbermode kind 3 }
                        view EditText { frame 400 118 580 137 id 34 focusable box 480 118 580 137 label "Samples:" numbermode kind 1 }
                        view EditText { frame 24 142 204 161 id 35 focusable box 104 142 204 161 label "Near:" numbermode kind 3 }
                        view EditText { frame 212 142 392 161 id 36 focusable box 292 142 392 161 label "Far:" numbermode kind 3 }
                    }
                    view BranchItem traced { frame 20 64 620 224 hidden
                        view CheckBox { frame 24 70 204 86 id 39 title "Shadow size" }
                        view EditText { frame 212 70 392 89 id 40 focusable box 292 70 392 89 label "Size:" numbermode kind 3 }
                        view CheckBox { frame 24 94 204 110 id 41 title "Soft shadows" }
                        view EditText { frame 212 94 392 113 id 42 focusable box 292 94 392 113 label "Samples:" numbermode kind 1 }
                        view EditText { frame 24 118 204 137 id 43 focusable box 104 118 204 137 label "Spread:" numbermode kind 3 }
                        view EditText { frame 212 118 392 137 id 44 focusable box 292 118 392 137 label "Softness:" numbermode kind 3 }
                        view CheckBox { frame 24 142 204 158 id 45 title "Shadow option" }
                        view CheckBox { frame 212 142 392 158 id 46 title "With global illumination" }
                        view EditText { frame 24 166 204 185 id 47 focusable box 124 166 204 185 label "Optimise:" numbermode kind 3 }
                        view FWView { frame 212 166 392 182 id 90 }
                        view Popup { frame 400 166 600 186 id 48 label "Level:" labelwidth 60 selected 0 entry "None" entry "Low" entry "Medium" entry "High" }
                    }
                }
                view EditText { frame 20 232 200 251 id 37 focusable box 100 232 200 251 label "Density:" numbermode kind 3 }
                view ColorButton { frame 208 232 248 251 id 38 prompt "Shadow colour" }
            }
            view BranchItem image { frame 8 8 632 472 hidden
                view PushButton { frame 20 40 120 60 id 91 title "Image..." }
                view PushButton { frame 128 40 228 60 id 93 title "Replace..." }
                view PushButton { frame 236 40 336 60 id 92 title "Remove" }
                view StaticText { frame 20 68 80 84 id 81 text "File:" }
                view StaticText { frame 88 68 620 84 id 98 text "" }
                view StaticText { frame 20 88 80 104 id 82 text "Size:" }
                view StaticText { frame 88 88 280 104 id 99 text "" }
                view StaticText { frame 288 88 348 104 id 83 text "Depth:" }
                view StaticText { frame 356 88 620 104 id 100 text "" }
                view StaticText { frame 20 108 80 124 id 84 text "Frames:" }
                view StaticText { frame 88 108 280 124 id 101 text "" }
                view CheckBox { frame 20 132 140 148 id 53 title "Use image" }
                view CheckBox { frame 148 132 348 148 id 59 title "Weight by brightness" }
                view Popup { frame 356 132 606 152 id 54 label "Mapping:" labelwidth 80 selected 0 entry "Disc" entry "Latitude-longitude" entry "Angular" entry "Angular, upper" entry "Angular, two images" }
                view StaticText { frame 20 160 100 176 id 85 text "Crop:" }
                view EditText { frame 20 180 160 199 id 49 focusable box 70 180 160 199 label "Left:" numbermode kind 3 }
                view EditText { frame 168 180 308 199 id 50 focusable box 218 180 308 199 label "Right:" numbermode kind 3 }
                view EditText { frame 316 180 456 199 id 51 focusable box 366 180 456 199 label "Top:" numbermode kind 3 }
                view EditText { frame 464 180 604 199 id 52 focusable box 524 180 604 199 label "Bottom:" numbermode kind 3 }
                view Popup { frame 20 204 220 224 id 55 label "End:" labelwidth 60 selected 0 entry "Loop" entry "Back and forth" entry "Hold" }
                view EditText { frame 228 204 348 223 id 56 focusable box 278 204 348 223 label "First:" numbermode kind 1 }
                view EditText { frame 356 204 476 223 id 57 focusable box 406 204 476 223 label "Count:" numbermode kind 1 }
                view EditText { frame 484 204 604 223 id 58 focusable box 534 204 604 223 label "Rate:" numbermode kind 3 }
                view FWUserControl { frame 20 232 340 464 id 73 }
            }
            view BranchItem objects { frame 8 8 632 472 hidden
                view RadioButtonSet { frame 20 40 320 60 id 87 button "Leave out" button "Light only" labelwidth 0 }
                view ListBox { frame 20 68 320 268 id 1001 focusable }
                view PushButton { frame 20 276 110 296 id 88 title "Add..." }
                view PushButton { frame 118 276 208 296 id 89 title "Remove" }
            }
            view BranchItem spare { frame 8 8 632 472 hidden
            }
        }
    }
}

# The image's information: 1 the size (^0 wide, ^1 high), 2 the depth, 3 a
# still image, 4 a sequence of ^0 frames.
resource 'STR#' 25501 {
    "^0 x ^1"  # 1
    "^0 bits"  # 2
    "1 frame"  # 3
    "^0 frames"  # 4
}

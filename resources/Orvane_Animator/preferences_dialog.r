# The preferences dialog (layout 500).  Its control ids are those the
# preferences code reads; the colour buttons come with the colour controls.
resource 'WINT' 500 {
    view ParentWindow {
        frame 0 0 660 470
        view TabControl { frame 8 8 652 418 id 205
            label "Animation" label "Display" label "Interface" label "Grid" label "Render" label "Objects" label "Search Paths"
            view BranchItem page1 { frame 8 8 652 418
                view EditText { frame 20 44 210 63 id 4 focusable tab 1 box 140 44 210 63 label "Arc precision:" numbermode kind 3 }
                view EditText { frame 230 44 410 63 id 5 focusable tab 2 box 345 44 410 63 label "Frames per second:" numbermode kind 3 }
                view PushButton { frame 416 43 486 65 id 194 title "Current" }
                view EditText { frame 20 72 210 91 id 28 focusable tab 3 box 140 72 210 91 label "Key columns:" numbermode kind 3 }
                view CheckBox { frame 20 100 220 116 id 6 title "Lock every channel" }
                view CheckBox { frame 230 100 440 116 id 7 title "Second point on new elements" }
                view CheckBox { frame 20 122 230 138 id 8 title "No speed curves on new channels" }
                view CheckBox { frame 230 122 430 138 id 10 title "Key option 3" }
                view CheckBox { frame 20 144 220 160 id 11 title "Show keys on paths" }
                view Popup { frame 20 170 280 188 id 9 label "Interpolation:" labelwidth 110 selected 0 entry "Linear" entry "Spline" entry "TCB" entry "Step" entry "Hermite" entry "Bezier" entry "Weighted Bezier" }
                view Popup { frame 20 196 280 214 id 12 label "Position:" labelwidth 110 selected 0 entry "One vector channel" entry "Three channels" }
                view Popup { frame 20 222 280 240 id 13 label "Rotation:" labelwidth 110 selected 0 entry "One vector channel" entry "Three channels" }
                view Popup { frame 20 248 280 266 id 14 label "New channels:" labelwidth 110 selected 0 entry "Locked" entry "Unlocked" }
                view PictureBox { frame 290 248 310 268 id 195 picture 154 }
            }
            view BranchItem page2 { frame 8 8 652 418 hidden
                view Popup { frame 20 44 280 62 id 36 label "Preset:" labelwidth 110 selected 0 entry "Custom" entry "Interactive" entry "Quality" }
                view Popup { frame 20 70 320 88 id 16 label "Shading:" labelwidth 110 selected 0 entry "Bounding boxes" entry "Points" entry "Wireframe" entry "Hidden lines" entry "Flat" entry "Smooth" entry "Smooth with edges" entry "Textured" entry "Textured and lit" entry "Textured with edges" }
                view Popup { frame 20 96 280 114 id 17 label "Quality:" labelwidth 110 selected 0 entry "Draft" entry "Normal" entry "High" }
                view Popup { frame 20 122 280 140 id 151 label "Lighting:" labelwidth 110 selected 0 entry "Scene lights" entry "Head light" }
                view CheckBox { frame 20 150 220 166 id 15 title "Shading option A" }
                view CheckBox { frame 230 150 430 166 id 18 title "Shaded previews" }
                view CheckBox { frame 20 172 230 188 id 19 title "Keep a copy of the drawn frame" }
                view CheckBox { frame 230 172 430 188 id 21 title "Display option G" }
                view CheckBox { frame 20 194 220 210 id 22 title "Display option H" }
                view CheckBox { frame 230 194 430 210 id 26 title "View option" disabled }
                view EditText { frame 20 220 210 239 id 67 focusable tab 4 box 140 220 210 239 label "Nearest distance:" numbermode kind 3 }
                view RadioButtonSet { frame 230 220 450 240 id 196 disabled button "Smooth" button "Faceted" labelwidth 90 }
                view EditText { frame 20 248 200 267 id 57 disabled focusable tab 5 box 110 248 200 267 label "Shading 1:" numbermode kind 3 }
                view EditText { frame 230 248 410 267 id 58 disabled focusable tab 6 box 320 248 410 267 label "Shading 2:" numbermode kind 3 }
                view EditText { frame 440 248 620 267 id 59 disabled focusable tab 7 box 530 248 620 267 label "Shading 3:" numbermode kind 3 }
                view EditText { frame 20 274 200 293 id 60 disabled focusable tab 8 box 110 274 200 293 label "Shading 4:" numbermode kind 3 }
                view EditText { frame 230 274 410 293 id 61 disabled focusable tab 9 box 320 274 410 293 label "Shading 5:" numbermode kind 3 }
                view EditText { frame 440 274 620 293 id 62 disabled focusable tab 10 box 530 274 620 293 label "Shading 6:" numbermode kind 3 }
                view Popup { frame 20 324 260 342 id 134 label "Mode:" labelwidth 110 selected 0 entry "Normal" entry "Red" entry "Green" entry "Blue" entry "Alpha" entry "Luminance" }
                view EditText { frame 380 324 530 343 id 1153 focusable tab 11 box 440 324 530 343 label "Level:" numbermode kind 1 }
                view CheckBox { frame 20 348 170 364 id 135 title "Image option A" }
                view CheckBox { frame 180 348 330 364 id 137 title "Image option B" }
                view CheckBox { frame 340 348 490 364 id 136 title "Image option" disabled }
                view Group { frame 14 304 630 384 title "Image display" style 2 }
            }
            view BranchItem page3 { frame 8 8 652 418 hidden
                view CheckBox { frame 20 44 220 60 id 23 title "Interface option" }
                view CheckBox { frame 230 44 430 60 id 25 title "Interface flag C" }
                view CheckBox { frame 440 44 620 60 id 141 title "Show tool tips" }
                view Popup { frame 20 68 280 86 id 24 label "Scene option:" labelwidth 110 selected 0 disabled entry "Off" entry "On" }
                view CheckBox { frame 20 96 220 112 id 27 title "Interactive redraw" }
                view EditText { frame 20 120 210 139 id 29 focusable tab 12 box 140 120 210 139 label "Redraw limit (s):" numbermode kind 3 }
                view EditText { frame 230 120 420 139 id 30 focusable tab 13 box 350 120 420 139 label "Notice delay (s):" numbermode kind 3 }
                view EditText { frame 20 146 210 165 id 31 focusable tab 14 box 140 146 210 165 label "Redraw step (s):" numbermode kind 3 }
                view EditText { frame 230 146 420 165 id 32 focusable tab 15 box 350 146 420 165 label "Interrupt (s):" numbermode kind 3 }
                view EditText { frame 20 176 210 195 id 33 focusable tab 16 box 140 176 210 195 label "Decimal places:" numbermode kind 1 }
                view Popup { frame 20 204 240 222 id 34 label "Smallest text:" labelwidth 110 selected 0 entry "9" entry "10" entry "12" entry "14" entry "16" entry "18" entry "Other..." }
                view CheckBox { frame 250 204 450 220 id 35 title "No smallest text size" }
                view CheckBox { frame 20 254 160 270 id 73 title "Window option 0" }
                view CheckBox { frame 170 254 310 270 id 74 title "Window option 1" }
                view CheckBox { frame 320 254 460 270 id 75 title "Window option 4" }
                view CheckBox { frame 20 276 160 292 id 76 title "Window option 2" }
                view CheckBox { frame 170 276 310 292 id 77 title "Window option 3" }
                view EditText { frame 20 300 210 319 id 78 focusable tab 17 box 140 300 210 319 label "Window size:" numbermode kind 1 }
                view Popup { frame 230 300 470 318 id 79 label "Window style:" labelwidth 110 selected 0 entry "Style 0" entry "Style 1" entry "Style 2" entry "Style 3" }
                view Group { frame 14 234 630 334 title "Windows" style 2 }
            }
            view BranchItem page4 { frame 8 8 652 418 hidden
                view StaticText { frame 20 46 120 60 text "Centre:" }
                view EditText { frame 130 44 290 63 id 37 focusable tab 18 box 150 44 290 63 label "x:" numbermode kind 3 }
                view EditText { frame 300 44 460 63 id 38 focusable tab 19 box 320 44 460 63 label "y:" numbermode kind 3 }
                view EditText { frame 470 44 630 63 id 39 focusable tab 20 box 490 44 630 63 label "z:" numbermode kind 3 }
                view StaticText { frame 20 72 120 86 text "Spacing:" }
                view EditText { frame 130 70 290 89 id 40 focusable tab 21 box 150 70 290 89 label "x:" numbermode kind 3 }
                view EditText { frame 300 70 460 89 id 41 focusable tab 22 box 320 70 460 89 label "y:" numbermode kind 3 }
                view EditText { frame 470 70 630 89 id 42 focusable tab 23 box 490 70 630 89 label "z:" numbermode kind 3 }
                view StaticText { frame 20 98 120 112 text "Major spacing:" }
                view EditText { frame 130 96 290 115 id 44 focusable tab 24 box 150 96 290 115 label "x:" numbermode kind 3 }
                view EditText { frame 300 96 460 115 id 45 focusable tab 25 box 320 96 460 115 label "y:" numbermode kind 3 }
                view EditText { frame 470 96 630 115 id 46 focusable tab 26 box 490 96 630 115 label "z:" numbermode kind 3 }
                view StaticText { frame 20 124 120 138 text "Snap origin:" }
                view EditText { frame 130 122 290 141 id 51 focusable tab 27 box 150 122 290 141 label "x:" numbermode kind 3 }
                view EditText { frame 300 122 460 141 id 52 focusable tab 28 box 320 122 460 141 label "y:" numbermode kind 3 }
                view EditText { frame 470 122 630 141 id 53 focusable tab 29 box 490 122 630 141 label "z:" numbermode kind 3 }
                view StaticText { frame 20 150 120 164 text "Snap spacing:" }
                view EditText { frame 130 148 290 167 id 54 focusable tab 30 box 150 148 290 167 label "x:" numbermode kind 3 }
                view EditText { frame 300 148 460 167 id 55 focusable tab 31 box 320 148 460 167 label "y:" numbermode kind 3 }
                view EditText { frame 470 148 630 167 id 56 focusable tab 32 box 490 148 630 167 label "z:" numbermode kind 3 }
                view EditText { frame 20 174 210 193 id 50 focusable tab 33 box 140 174 210 193 label "Extent:" numbermode kind 3 }
                view EditText { frame 230 174 420 193 id 43 focusable tab 34 box 350 174 420 193 label "Lines:" numbermode kind 1 }
                view EditText { frame 20 228 210 247 id 63 focusable tab 35 box 140 228 210 247 label "Ruler step:" numbermode kind 1 }
                view EditText { frame 230 228 420 247 id 64 focusable tab 36 box 350 228 420 247 label "Ruler marks:" numbermode kind 1 }
                view Popup { frame 20 254 240 272 id 65 label "Ruler units:" labelwidth 110 selected 0 entry "Units 0" entry "Units 1" entry "Units 2" entry "Units 3" }
                view CheckBox { frame 250 254 450 270 id 66 title "Show rulers" }
                view Group { frame 14 208 630 288 title "Rulers" style 2 }
                view CheckBox { frame 20 312 160 328 id 106 title "Hierarchy option 2" }
                view CheckBox { frame 170 312 310 328 id 107 title "Hierarchy option 1" }
                view CheckBox { frame 320 312 460 328 id 108 title "Hierarchy option 0" }
                view CheckBox { frame 20 334 160 350 id 109 title "Hierarchy option 6" }
                view CheckBox { frame 170 334 310 350 id 110 title "Hierarchy option 7" }
                view Group { frame 14 292 630 362 title "New elements" style 2 }
            }
            view BranchItem page5 { frame 8 8 652 418 hidden
                view Popup { frame 20 44 260 62 id 80 label "Preview size:" labelwidth 110 selected 0 entry "Small" entry "Medium" entry "Large" entry "Full" }
                view Popup { frame 360 44 640 62 id 81 label "Preview kind:" labelwidth 110 selected 0 entry "None" entry "Bounding boxes" entry "Points" entry "Wireframe" entry "Hidden lines" entry "Flat" entry "Smooth" entry "Smooth with edges" entry "Textured" entry "Textured and lit" entry "Textured with edges" }
                view Popup { frame 20 70 260 88 id 82 label "Preview quality:" labelwidth 110 selected 0 entry "Draft" entry "Normal" entry "High" }
                view CheckBox { frame 360 70 490 86 id 83 title "Preview option" }
                view CheckBox { frame 500 70 640 86 id 84 title "Preview option 2" }
                view CheckBox { frame 20 98 160 114 id 85 title "Render option 0" }
                view CheckBox { frame 170 98 310 114 id 86 title "Render option 1" }
                view CheckBox { frame 320 98 460 114 id 87 title "Render option 2" }
                view Popup { frame 20 122 320 140 id 88 label "Images go:" labelwidth 110 selected 1 entry "With the job" entry "Temporary folder" entry "Project folder" entry "Other folder..." }
                view Popup { frame 330 122 630 140 id 89 label "Movies go:" labelwidth 110 selected 1 entry "With the job" entry "Temporary folder" entry "Project folder" entry "Other folder..." }
                view CheckBox { frame 20 148 220 164 id 90 title "Render flag" }
                view EditText { frame 230 148 420 167 id 91 focusable tab 37 box 350 148 420 167 label "Render value:" numbermode kind 1 }
                view EditText { frame 440 148 630 167 id 92 focusable tab 38 box 560 148 630 167 label "View factor:" numbermode kind 3 }
                view CheckBox { frame 20 200 160 216 id 111 title "Project option A" }
                view CheckBox { frame 170 200 310 216 id 112 title "Project option B" }
                view CheckBox { frame 320 200 460 216 id 113 title "Keep own colours" }
                view CheckBox { frame 470 200 610 216 id 114 title "Collect files" }
                view EditText { frame 20 224 210 243 id 146 focusable tab 39 box 140 224 210 243 label "Undo steps:" numbermode kind 1 }
                view Group { frame 14 180 630 256 title "Project" style 2 }
                view EditText { frame 20 282 210 301 id 127 focusable tab 40 box 140 282 210 301 label "Tolerance:" numbermode kind 3 }
                view Popup { frame 230 282 430 300 id 128 label "Skin mode:" labelwidth 110 selected 0 entry "Mode 1" entry "Mode 2" entry "Mode 3" entry "Mode 4" }
                view CheckBox { frame 460 282 560 298 id 129 title "Skin flag" }
                view EditText { frame 460 308 620 327 id 130 focusable tab 41 box 520 308 620 327 label "Count:" numbermode kind 1 }
                view EditText { frame 20 308 210 327 id 147 focusable tab 42 box 140 308 210 327 label "IK real 1:" numbermode kind 3 }
                view EditText { frame 230 308 420 327 id 148 focusable tab 43 box 350 308 420 327 label "IK real 2:" numbermode kind 3 }
                view EditText { frame 20 334 210 353 id 149 focusable tab 44 box 140 334 210 353 label "IK real 3:" numbermode kind 3 }
                view EditText { frame 230 334 420 353 id 150 focusable tab 45 box 350 334 420 353 label "IK real 4:" numbermode kind 3 }
                view Group { frame 14 262 630 366 title "Skinning and IK" style 2 }
                view RadioButtonSet { frame 460 334 640 354 id 203 button "A" button "B" button "C" labelwidth 40 }
            }
            view BranchItem page6 { frame 8 8 652 418 hidden
                view EditText { frame 20 44 210 63 id 115 focusable tab 46 box 140 44 210 63 label "Colour step:" numbermode kind 3 }
                view EditText { frame 230 44 420 63 id 122 focusable tab 47 box 350 44 420 63 label "Object real:" numbermode kind 3 }
                view Popup { frame 20 70 260 88 id 120 label "Map repeat across:" labelwidth 110 selected 0 entry "Transparent" entry "Edge pixels" entry "Repeat" entry "Mirrored repeat" }
                view Popup { frame 270 70 510 88 id 121 label "Map repeat down:" labelwidth 110 selected 0 entry "Transparent" entry "Edge pixels" entry "Repeat" entry "Mirrored repeat" }
                view Popup { frame 20 96 260 114 id 117 label "Object choice 3:" labelwidth 110 selected 0 entry "Choice 0" entry "Choice 1" entry "Choice 2" entry "Choice 3" entry "Choice 4" entry "Choice 5" entry "Choice 6" entry "Choice 7" entry "Choice 8" entry "Choice 9" entry "Choice 10" entry "Choice 11" }
                view CheckBox { frame 20 122 160 138 id 123 title "Object flag A" }
                view CheckBox { frame 170 122 310 138 id 118 title "Object flag B" }
                view CheckBox { frame 320 122 460 138 id 119 title "Object flag C" }
                view Popup { frame 20 172 240 190 id 124 label "Import mode:" labelwidth 110 selected 0 entry "Mode 1" entry "Mode 2" }
                view EditText { frame 250 172 440 191 id 125 focusable tab 48 box 370 172 440 191 label "Import count:" numbermode kind 1 }
                view CheckBox { frame 460 172 580 188 id 126 title "Import morphs" }
                view PushButton { frame 20 198 150 220 id 198 title "Content folder..." }
                view StaticText { frame 160 202 620 216 id 3 text "" }
                view Group { frame 14 152 630 248 title "Scene import" style 2 }
                view Popup { frame 20 262 270 280 id 139 label "Materials:" labelwidth 110 selected 0 entry "None" entry "Program folder" entry "Project folder" }
                view CheckBox { frame 290 262 450 278 id 140 title "Rebuild materials" }
                view Popup { frame 20 286 270 304 id 142 label "Shaders:" labelwidth 110 selected 0 entry "None" entry "Program folder" entry "Project folder" }
                view CheckBox { frame 290 286 450 302 id 143 title "Rebuild shaders" }
                view Popup { frame 20 310 270 328 id 144 label "Variants:" labelwidth 110 selected 0 entry "None" entry "Program folder" entry "Project folder" }
                view CheckBox { frame 290 310 450 326 id 145 title "Rebuild variants" }
                view Group { frame 14 242 630 338 title "Palette folders" style 2 }
            }
            view BranchItem page7 { frame 8 8 652 418 hidden
                view Popup { frame 20 44 300 62 id 131 label "Search for:" labelwidth 110 selected 0 entry "Objects" entry "Texture maps" entry "Reflection maps" entry "Plug-ins" entry "Shaders" entry "Sounds" entry "Photon maps" }
                view PictureBox { frame 20 70 622 88 id 197 picture 790 picturerect 21 71 621 87 }
                view ListBox { frame 20 88 620 308 id 199 focusable tab 90 flags 590 }
                view CheckBox { frame 20 321 170 337 id 132 title "Search subfolders" }
                view Popup { frame 180 320 410 338 id 133 label "Relative to:" labelwidth 110 selected 0 entry "Nothing" entry "Project" entry "Animator" entry "Desktop" }
                view PushButton { frame 386 318 458 340 id 200 title "Add..." }
                view PushButton { frame 464 318 536 340 id 201 title "Edit..." }
                view PushButton { frame 542 318 614 340 id 202 title "Remove" }
            }
            current page1
        }
        view PushButton { frame 16 432 116 456 id 204 title "Defaults..." }
        view CancelButton { frame 484 432 564 456 id 2 cancel title "Cancel" picture 130 bold }
        view OKButton { frame 572 430 646 459 id 1 default title "OK" picture 131 bold }
    }
}

# The FBX scene info dialog (700): the message (3) names the entry; the kit's
# and the file's versions (9-11, 16-18), the take count (21) and the takes
# (22, filled in code), the node counts by kind (46-68) and the options
# (24-43; 35 stands for meshes, NURBS and patches, 41 is the smoothing angle).
resource 'WINT' 700 {
    view ParentWindow {
        frame 0 0 440 384
        view StaticText { frame 12 10 428 26 id 3 text "Import FBX file..." }
        view StaticText { frame 12 34 110 48 text "Kit version" }
        view StaticText { frame 116 34 140 48 id 9 text "0" }
        view StaticText { frame 146 34 170 48 id 10 text "0" }
        view StaticText { frame 176 34 200 48 id 11 text "0" }
        view StaticText { frame 220 34 318 48 text "File version" }
        view StaticText { frame 324 34 348 48 id 16 text "0" }
        view StaticText { frame 354 34 378 48 id 17 text "0" }
        view StaticText { frame 384 34 408 48 id 18 text "0" }
        view StaticText { frame 12 56 110 70 text "Takes" }
        view StaticText { frame 116 56 160 70 id 21 text "0" }
        view Popup { frame 170 54 428 74 id 22 entry "No take" }
        view StaticText { frame 12 84 152 98 text "Meshes" }
        view StaticText { frame 158 84 212 98 id 46 text "0" }
        view StaticText { frame 228 84 368 98 text "Lights" }
        view StaticText { frame 374 84 428 98 id 48 text "0" }
        view StaticText { frame 12 102 152 116 text "Cameras" }
        view StaticText { frame 158 102 212 116 id 50 text "0" }
        view StaticText { frame 228 102 368 116 text "Nulls" }
        view StaticText { frame 374 102 428 116 id 52 text "0" }
        view StaticText { frame 12 120 152 134 text "Skeletons" }
        view StaticText { frame 158 120 212 134 id 54 text "0" }
        view StaticText { frame 228 120 368 134 text "Markers" }
        view StaticText { frame 374 120 428 134 id 56 text "0" }
        view StaticText { frame 12 138 152 152 text "Optical references" }
        view StaticText { frame 158 138 212 152 id 58 text "0" }
        view StaticText { frame 228 138 368 152 text "Optical markers" }
        view StaticText { frame 374 138 428 152 id 60 text "0" }
        view StaticText { frame 12 156 152 170 text "Camera switchers" }
        view StaticText { frame 158 156 212 170 id 64 text "0" }
        view StaticText { frame 228 156 368 170 text "NURBS" }
        view StaticText { frame 374 156 428 170 id 66 text "0" }
        view StaticText { frame 12 174 152 188 text "Patches" }
        view StaticText { frame 158 174 212 188 id 68 text "0" }
        view CheckBox { frame 12 200 212 216 id 24 title "Cameras" }
        view CheckBox { frame 228 200 428 216 id 25 title "Lights" }
        view CheckBox { frame 12 220 212 236 id 26 title "Nulls" }
        view CheckBox { frame 228 220 428 236 id 27 title "Skeletons" }
        view CheckBox { frame 12 240 212 256 id 28 title "Optical references" }
        view CheckBox { frame 228 240 428 256 id 29 title "Markers" }
        view CheckBox { frame 12 260 212 276 id 33 title "Optical markers" }
        view CheckBox { frame 228 260 428 276 id 35 title "Geometry" }
        view CheckBox { frame 12 280 212 296 id 37 title "Shapes and skin at frame 0" }
        view CheckBox { frame 228 280 428 296 id 38 title "Clockwise polygons" }
        view CheckBox { frame 12 300 212 316 id 39 title "Full conversion" }
        view CheckBox { frame 228 300 370 316 id 40 title "Smoothing angle" }
        view CheckBox { frame 12 320 212 336 id 42 title "Weights as strength maps" }
        view CheckBox { frame 228 320 428 336 id 43 title "Materials" }
        view EditText { frame 380 299 428 318 box 380 299 428 318 id 41 focusable numbermode kind 3 }
        view CancelButton { frame 260 350 340 374 id 2 cancel title "Cancel" }
        view OKButton { frame 348 350 428 374 id 1 default title "Import" }
    }
}

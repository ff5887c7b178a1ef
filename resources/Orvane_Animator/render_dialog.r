# The render dialog (layout 408): the default output settings, the project's
# timing and render range, the farm choice and the render layer sets.  The
# film-format popup (34) and the resolution presets (33) are filled in code.
resource 'WINT' 408 {
    view ParentWindow {
        frame 0 0 660 470
        view StaticText { frame 14 26 100 40 text "Format" }
        view Popup { frame 100 24 320 44 id 8 entry "Images" entry "Movie" entry "PICT images" entry "Video effects" entry "Video effects (second)" entry "Depth file" entry "Depth file (second)" entry "Six views" entry "PNG images" entry "TGA images" }
        view StaticText { frame 14 50 100 64 text "Quality" }
        view Popup { frame 100 48 320 68 id 7 entry "Level 0" entry "Level 1" entry "Level 2" entry "Level 3" entry "Level 4" entry "Level 5" entry "Level 6" entry "Level 7" entry "Level 8" entry "Level 9" }
        view StaticText { frame 14 74 100 88 text "Resolution" }
        view Popup { frame 100 72 320 92 id 33 }
        view StaticText { frame 14 98 100 112 text "Film" }
        view Popup { frame 100 96 320 116 id 34 }
        view StaticText { frame 14 122 60 136 text "Width" }
        view EditText { frame 60 120 120 139 box 60 120 120 139 id 35 focusable numbermode kind 1 }
        view StaticText { frame 130 122 176 136 text "Height" }
        view EditText { frame 176 120 236 139 box 176 120 236 139 id 36 focusable numbermode kind 1 }
        view StaticText { frame 14 146 100 160 text "Pixel aspect" }
        view EditText { frame 100 144 160 163 box 100 144 160 163 id 37 focusable numbermode kind 3 }
        view StaticText { frame 170 146 256 160 text "Reflections" }
        view EditText { frame 256 144 316 163 box 256 144 316 163 id 31 focusable numbermode kind 1 }
        view StaticText { frame 14 170 100 184 text "Layout" }
        view Popup { frame 100 168 320 188 id 44 entry "Plain images" entry "Panorama movie" entry "Object movie" }
        view CheckBox { frame 14 196 160 212 id 19 title "Shadows" }
        view CheckBox { frame 164 196 320 212 id 22 title "Glow" }
        view Group { frame 6 6 330 226 title "Image" }
        view CheckBox { frame 14 250 160 266 id 38 title "Render a region" }
        view StaticText { frame 14 274 44 288 text "Left" }
        view EditText { frame 44 272 100 291 box 44 272 100 291 id 40 focusable numbermode kind 3 }
        view StaticText { frame 104 274 144 288 text "Right" }
        view EditText { frame 144 272 200 291 box 144 272 200 291 id 41 focusable numbermode kind 3 }
        view StaticText { frame 14 296 44 310 text "Top" }
        view EditText { frame 44 294 100 313 box 44 294 100 313 id 42 focusable numbermode kind 3 }
        view StaticText { frame 104 296 144 310 text "Bottom" }
        view EditText { frame 144 294 200 313 box 144 294 200 313 id 43 focusable numbermode kind 3 }
        view Group { frame 6 232 330 318 title "Region" }
        view StaticText { frame 14 342 60 356 text "Start" }
        view EditText { frame 60 340 130 359 box 60 340 130 359 id 73 focusable numbermode kind 3 }
        view StaticText { frame 140 342 180 356 text "End" }
        view EditText { frame 180 340 250 359 box 180 340 250 359 id 74 focusable numbermode kind 3 }
        view StaticText { frame 14 366 60 380 text "Frames" }
        view EditText { frame 60 364 130 383 box 60 364 130 383 id 75 focusable numbermode kind 1 }
        view StaticText { frame 140 366 180 380 text "Step" }
        view EditText { frame 180 364 250 383 box 180 364 250 383 id 76 focusable numbermode kind 1 }
        view CheckBox { frame 256 366 326 382 id 77 title "Skip" }
        view StaticText { frame 14 390 60 404 text "Render" }
        view Popup { frame 60 388 250 408 id 79 entry "All frames" entry "Frame range..." entry "Current frame" entry "-" entry "Frame step..." }
        view StaticText { frame 14 412 60 426 text "Strips" }
        view EditText { frame 60 410 130 429 box 60 410 130 429 id 85 focusable numbermode kind 1 }
        view StaticText { frame 140 412 176 426 text "Rate" }
        view Popup { frame 176 409 326 429 id 78 entry "Custom..." entry "30 fps" entry "60 fields (NTSC)" entry "25 fps" entry "50 fields (PAL)" entry "24 fps" }
        view Group { frame 6 324 330 430 title "Timing" }
        view CheckBox { frame 344 24 520 40 id 82 title "Render on the farm" }
        view StaticText { frame 344 46 410 60 text "Job name" }
        view EditText { frame 410 44 646 63 box 410 44 646 63 id 83 focusable }
        view Group { frame 336 6 654 70 title "Farm" }
        view CheckBox { frame 344 94 520 110 id 97 title "Render in layers" }
        view ListBox { frame 344 114 646 240 id 1091 focusable }
        view PushButton { frame 344 244 424 264 id 88 title "Add..." }
        view PushButton { frame 430 244 510 264 id 89 title "Delete" }
        view StaticText { frame 344 272 646 286 id 92 text "Layer Shaders" }
        view ListBox { frame 344 290 646 396 id 1096 focusable }
        view PushButton { frame 344 402 424 422 id 93 title "Add..." }
        view PushButton { frame 430 402 510 422 id 94 title "Delete" }
        view Group { frame 336 76 654 430 title "Layers" }
        view PushButton { frame 560 438 654 462 id 3 title "Render" }
    }
}

resource 'STR#' 25515 {
    "Render Settings"  # 1 the render dialog's title
}

# The picture the movie compressor's settings dialog shows its choice on.
resource 'PICT' 128 { png "art/compressor_test.png" }

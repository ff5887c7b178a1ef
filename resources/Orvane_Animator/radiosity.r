# The radiosity dialog's title and status texts.

resource 'STR#' 25520 {
    "Radiosity"  # 1 the dialog's title
    "No radiosity solution has been written yet."  # 2 no result file
    "Solution ^0 is ready to load."  # 3 ^0 the newer solution's id
    "Solution ^0 is in use."  # 4 ^0 the id in use
    "Solution ^0 \"^1\" is ready to load."  # 5 ^0 the newer id, ^1 the title
    "Solution ^0 \"^1\" is in use."  # 6 ^0 the id in use, ^1 the title
}

# The radiosity dialog: the lights and groups that take part, where the scene
# and solution files go, how the solution is read back, the solver options.
resource 'WINT' 419 {
    view ParentWindow {
        frame 0 0 560 478
        view Group { frame 8 8 276 196 id 45 title "Lights" style 2
            view ListBox { frame 16 26 268 160 id 1045 focusable }
            view PushButton { frame 16 166 120 186 id 43 title "Add Selected" }
            view PushButton { frame 128 166 232 186 id 44 title "Remove" }
        }
        view Group { frame 284 8 552 196 id 47 title "Objects (solve, keep own geometry)" style 2
            view ListBox { frame 292 26 544 160 id 1047 focusable }
            view PushButton { frame 292 166 396 186 id 48 title "Add Selected" }
            view PushButton { frame 404 166 508 186 id 49 title "Remove" }
        }
        view StaticText { frame 12 208 100 222 text "Result name" }
        view EditText { frame 104 206 276 225 box 104 206 276 225 id 15 focusable }
        view PushButton { frame 284 206 392 226 id 16 title "Output Folder..." }
        view PushButton { frame 400 206 472 226 id 19 title "Clear" }
        view PushButton { frame 480 206 552 226 id 18 title "Solution..." }
        view StaticText { frame 12 232 552 246 id 17 text "" }
        view CheckBox { frame 12 254 180 270 id 13 title "Use the solution" }
        view CheckBox { frame 190 254 420 270 id 20 title "Lights still light solved objects" }
        view RadioButtonSet { frame 12 278 200 314
            id 8
            button "Read back automatically" 13 279 25 291 12 278 200 293 28 289
            button "Read back on request" 13 297 25 309 12 296 200 311 28 307
        }
        view StaticText { frame 208 282 300 296 text "every (s)" }
        view EditText { frame 300 280 360 299 box 300 280 360 299 id 7 focusable }
        view PushButton { frame 368 278 456 298 id 50 title "Load" }
        view PushButton { frame 464 278 552 298 id 9 title "Take Over" }
        view StaticText { frame 12 322 552 336 id 12 text "" }
        view StaticText { frame 12 348 100 362 text "Method" }
        view Popup { frame 104 344 240 364 id 23 entry "Hierarchical" entry "Progressive" }
        view StaticText { frame 248 348 336 362 text "Visibility" }
        view Popup { frame 340 344 412 364 id 31 entry "4x4" entry "1x1" }
        view StaticText { frame 420 348 488 362 text "Quad level" }
        view Popup { frame 492 344 552 364 id 35 entry "1" entry "3" entry "4" }
        view StaticText { frame 12 374 100 388 text "Time limit" }
        view EditText { frame 104 372 164 391 box 104 372 164 391 id 25 focusable }
        view StaticText { frame 172 374 240 388 text "Iterations" }
        view EditText { frame 244 372 296 391 box 244 372 296 391 id 26 focusable }
        view StaticText { frame 304 374 384 388 text "Best levels" }
        view Popup { frame 388 370 440 390 id 34 entry "0" entry "1" entry "2" entry "3" }
        view StaticText { frame 12 400 100 414 text "Offset" }
        view EditText { frame 104 398 164 417 box 104 398 164 417 id 28 focusable }
        view StaticText { frame 172 400 240 414 text "Opacity" }
        view EditText { frame 244 398 296 417 box 244 398 296 417 id 29 focusable }
        view StaticText { frame 304 400 384 414 text "Vis. error" }
        view EditText { frame 388 398 440 417 box 388 398 440 417 id 32 focusable }
        view StaticText { frame 12 426 100 440 text "Patches" }
        view EditText { frame 104 424 164 443 box 104 424 164 443 id 36 focusable }
        view StaticText { frame 172 426 240 440 text "Elements" }
        view EditText { frame 244 424 296 443 box 244 424 296 443 id 37 focusable }
        view StaticText { frame 304 426 384 440 text "Error" }
        view EditText { frame 388 424 440 443 box 388 424 440 443 id 39 focusable }
        view StaticText { frame 12 452 100 466 text "Area error" }
        view EditText { frame 104 450 164 469 box 104 450 164 469 id 40 focusable }
        view StaticText { frame 172 452 240 466 text "FF error" }
        view EditText { frame 244 450 296 469 box 244 450 296 469 id 41 focusable }
        view PushButton { frame 448 398 552 418 id 10 title "Delete Files" }
        view PushButton { frame 448 424 552 444 id 22 title "Defaults" }
        view PushButton { frame 448 450 552 470 id 3 title "Solve..." }
    }
}

# The rows' icons of the element kinds in the element lists (the skinned
# group's, 930, is the group dialog's).
resource 'cicn' 510 { png "art/light.png" }            # a light
resource 'cicn' 530 { png "art/group.png" }            # a group
resource 'cicn' 920 { png "art/lighting_stage.png" }   # a lighting stage

# The value editor of the preset dialogs (layout 439): the prompt in static
# text 4 and the value in edit text 3; its title is the entry's key.
resource 'WINT' 439 {
    view ParentWindow {
        frame 0 0 300 110
        view StaticText { frame 12 10 288 26 id 4 text "" }
        view EditText { frame 12 32 288 51 id 3 focusable }
        view CancelButton { frame 124 76 200 100 id 2 cancel title "Cancel" }
        view OKButton { frame 212 76 288 100 id 1 default title "OK" }
    }
}

# The load dialog (layout 437): the preset's icon (view 3), the GI and
# lights check boxes 4 and 6, the maps popup 5 ("No maps" is entry 2), the
# header, light, GI and image lists laid over views 10 to 13 and the
# header's comment in static text 14.
resource 'WINT' 437 {
    view ParentWindow {
        frame 0 0 560 420
        view FWView { frame 12 12 140 140 id 3 }
        view FWView { frame 152 12 548 140 id 10 }
        view StaticText { frame 12 148 548 180 id 14 text "" }
        view StaticText { frame 12 188 280 204 text "Images" }
        view Popup { frame 120 186 280 206 id 5 entry "Replace maps" entry "No maps" }
        view FWView { frame 12 210 280 376 id 13 }
        view CheckBox { frame 292 188 548 204 id 6 title "Lights" }
        view FWView { frame 292 210 548 286 id 11 }
        view CheckBox { frame 292 292 548 308 id 4 title "Global illumination" }
        view FWView { frame 292 312 548 376 id 12 }
        view CancelButton { frame 384 386 460 410 id 2 cancel title "Cancel" }
        view OKButton { frame 472 386 548 410 id 1 default title "OK" }
    }
}

# The save dialog (layout 438): the icon (view 3), the options 4 (save the
# maps), 6 (save the GI settings) and 7 (images into the shared textures
# folder), the comment field 8, the header list laid over view 13 and the
# paste button 14.
resource 'WINT' 438 {
    view ParentWindow {
        frame 0 0 520 380
        view FWView { frame 12 12 140 140 id 3 }
        view PushButton { frame 12 148 140 172 id 14 title "Paste Icon" }
        view FWView { frame 152 12 508 200 id 13 }
        view StaticText { frame 12 210 508 226 text "Comment" }
        view EditText { frame 12 230 508 249 id 8 focusable }
        view CheckBox { frame 12 262 508 278 id 4 title "Save the maps and copies of their images" }
        view CheckBox { frame 12 284 508 300 id 7 title "Copy the images into the shared Textures folder" unchecked }
        view CheckBox { frame 12 306 508 322 id 6 title "Save the global illumination settings" }
        view CancelButton { frame 344 346 420 370 id 2 cancel title "Cancel" }
        view OKButton { frame 432 346 508 370 id 1 default title "OK" }
    }
}

# The environment dialog (layout 436): the camera (2), light-set (3) and
# empty-categories (4) popups, the map list laid over
# view 5, the map buttons 7 to 9 and the preset buttons 10 to 13.  Popups
# 2 and 3 are filled by the code.
resource 'WINT' 436 {
    view ParentWindow {
        frame 0 0 420 430
        view Popup { frame 12 12 408 32 id 2 label "Camera:" labelwidth 90 selected 0 entry "" }
        view Popup { frame 12 44 408 64 id 3 label "Light set:" labelwidth 90 selected 0 entry "" }
        view Popup { frame 12 76 408 96 id 4 label "" labelwidth 0 selected 1 entry "Show empty categories" entry "Hide empty categories" }
        view FWView { frame 12 104 408 318 id 5 }
        view PushButton { frame 12 326 132 346 id 7 title "Add..." }
        view PushButton { frame 150 326 270 346 id 8 title "Delete" }
        view PushButton { frame 288 326 408 346 id 9 title "Replace..." }
        view PushButton { frame 12 366 206 386 id 10 title "Load Preset..." }
        view PushButton { frame 214 366 408 386 id 11 title "Browse..." }
        view PushButton { frame 12 394 206 414 id 12 title "Preset Folder" }
        view PushButton { frame 214 394 408 414 id 13 title "Save Preset..." }
    }
}

# The tips of the environment dialog's preset buttons 10 to 13.
resource 'STR#' 25607 {
    "Load an image-based lighting preset file"  # 1
    "Browse a folder of presets in the IBL palette"  # 2
    "Show the standard preset folder in the IBL palette"  # 3
    "Save the scene's lighting as a new preset"  # 4
}

# The environment maps' category icons: the camera's kinds (500) and the
# world's (564); the GI group rows of the load dialog (335).
resource 'cicn' 500 { png "art/environment_camera_500.png" }
resource 'cicn' 564 { png "art/environment_world_564.png" }
resource 'cicn' 335 { png "art/ibl_gi_group_335.png" }

# The IBL palette: the picture of a preset without an icon, and the view
# menu of a context click (the code checks the current entry).
resource 'PICT' 4002 { png "art/ibl_preset_4002.png" }
resource 'FMNU' 227 {
    stnd "List" command 1   # 1
    stnd "Icons" command 2  # 2
    stnd "Strip" command 3  # 3
}

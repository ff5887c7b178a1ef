# The Shockwave 3D export dialog: normals, the three write qualities, which
# kinds of element go out, the texture size, the name list and the eight
# name patterns ("*" stands for the element's name).
resource 'WINT' 420 {
    view ParentWindow {
        frame 0 0 460 510
        view StaticText { frame 12 14 110 30 text "Normals" }
        view RadioButtonSet { frame 112 12 340 30 id 8 button "Mesh normals" button "Crease angle" labelwidth 0 }
        view EditText { frame 350 12 420 31 box 350 12 420 31 id 9 focusable numbermode kind 3 }
        view StaticText { frame 12 44 110 60 text "Geometry" }
        view ColorSlider { frame 112 42 340 60 id 11 range 0 1 0 steps 101 }
        view EditText { frame 350 42 420 61 box 350 42 420 61 id 12 focusable numbermode kind 3 }
        view StaticText { frame 12 70 110 86 text "Texture" }
        view ColorSlider { frame 112 68 340 86 id 13 range 0 1 0 steps 101 }
        view EditText { frame 350 68 420 87 box 350 68 420 87 id 14 focusable numbermode kind 3 }
        view StaticText { frame 12 96 110 112 text "Animation" }
        view ColorSlider { frame 112 94 340 112 id 15 range 0 1 0 steps 101 }
        view EditText { frame 350 94 420 113 box 350 94 420 113 id 16 focusable numbermode kind 3 }
        view CheckBox { frame 12 124 220 142 id 18 title "Active camera" }
        view CheckBox { frame 230 124 440 142 id 19 title "Lights" }
        view CheckBox { frame 12 146 220 164 id 20 title "Textures" }
        view CheckBox { frame 230 146 440 164 id 21 title "Animation" }
        view CheckBox { frame 12 168 440 186 id 22 title "Groups with attachments" }
        view StaticText { frame 12 196 110 212 text "Texture size" }
        view RadioButtonSet { frame 112 194 420 212 id 24 button "128" button "256" button "512" button "1024" button "Custom" labelwidth 0 }
        view EditText { frame 350 216 420 235 box 350 216 420 235 id 25 focusable numbermode kind 1 }
        view CheckBox { frame 12 284 220 302 id 35 title "Custom names" }
        view CheckBox { frame 230 284 440 302 id 36 title "Write name list" }
        view EditText { frame 12 310 224 329 id 27 focusable box 80 310 224 329 label "Node:" }
        view EditText { frame 232 310 444 329 id 34 focusable box 300 310 444 329 label "Bone:" }
        view EditText { frame 12 336 224 355 id 28 focusable box 80 336 224 355 label "View:" }
        view EditText { frame 232 336 444 355 id 29 focusable box 300 336 444 355 label "Light:" }
        view EditText { frame 12 362 224 381 id 30 focusable box 80 362 224 381 label "Style:" }
        view EditText { frame 232 362 444 381 id 31 focusable box 300 362 444 381 label "Shader:" }
        view EditText { frame 12 388 224 407 id 32 focusable box 80 388 224 407 label "Motion:" }
        view EditText { frame 232 388 444 407 id 33 focusable box 300 388 444 407 label "Material:" }
        view PushButton { frame 250 470 340 490 id 4 title "Defaults" }
        view PushButton { frame 350 470 444 490 id 3 default title "Export…" }
    }
}

resource 'STR#' 25521 {
    "Shockwave 3D Export"  # 1
}

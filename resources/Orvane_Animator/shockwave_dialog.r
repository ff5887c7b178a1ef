# The Shockwave 3D export dialog: normals, the three write qualities, which
# kinds of element go out, the texture size, the name list and the eight
# name patterns ("*" stands for the element's name).
resource 'WINT' 420 {
    view ParentWindow {
        frame 0 0 460 470
        view StaticText { frame 12 14 110 30 text "Normals" }
        view RadioButtonSet { frame 112 12 340 30 id 8 button "Mesh normals" button "Crease angle" labelwidth 0 }
        view EditText { frame 350 12 420 31 id 9 focusable numbermode kind 3 }
        view StaticText { frame 12 44 110 60 text "Geometry" }
        view ColorSlider { frame 112 42 340 60 id 11 range 0 1 0 steps 101 }
        view EditText { frame 350 42 420 61 id 12 focusable numbermode kind 3 }
        view StaticText { frame 12 70 110 86 text "Texture" }
        view ColorSlider { frame 112 68 340 86 id 13 range 0 1 0 steps 101 }
        view EditText { frame 350 68 420 87 id 14 focusable numbermode kind 3 }
        view StaticText { frame 12 96 110 112 text "Animation" }
        view ColorSlider { frame 112 94 340 112 id 15 range 0 1 0 steps 101 }
        view EditText { frame 350 94 420 113 id 16 focusable numbermode kind 3 }
        view CheckBox { frame 12 124 220 142 id 18 title "Active camera" }
        view CheckBox { frame 230 124 440 142 id 19 title "Lights" }
        view CheckBox { frame 12 146 220 164 id 20 title "Textures" }
        view CheckBox { frame 230 146 440 164 id 21 title "Animation" }
        view CheckBox { frame 12 168 440 186 id 22 title "Groups with attachments" }
        view StaticText { frame 12 196 110 212 text "Texture size" }
        view RadioButtonSet { frame 112 194 420 212 id 24 button "128" button "256" button "512" button "1024" button "Custom" labelwidth 0 }
        view EditText { frame 350 216 420 235 id 25 focusable numbermode kind 1 }
        view CheckBox { frame 12 244 220 262 id 35 title "Custom names" }
        view CheckBox { frame 230 244 440 262 id 36 title "Write name list" }
        view EditText { frame 12 270 224 289 id 27 focusable box 80 270 224 289 label "Node:" }
        view EditText { frame 232 270 444 289 id 34 focusable box 300 270 444 289 label "Bone:" }
        view EditText { frame 12 296 224 315 id 28 focusable box 80 296 224 315 label "View:" }
        view EditText { frame 232 296 444 315 id 29 focusable box 300 296 444 315 label "Light:" }
        view EditText { frame 12 322 224 341 id 30 focusable box 80 322 224 341 label "Style:" }
        view EditText { frame 232 322 444 341 id 31 focusable box 300 322 444 341 label "Shader:" }
        view EditText { frame 12 348 224 367 id 32 focusable box 80 348 224 367 label "Motion:" }
        view EditText { frame 232 348 444 367 id 33 focusable box 300 348 444 367 label "Material:" }
        view PushButton { frame 250 430 340 450 id 4 title "Defaults" }
        view PushButton { frame 350 430 444 450 id 3 default title "Export…" }
    }
}

resource 'STR#' 25521 {
    "Shockwave 3D Export"  # 1
}

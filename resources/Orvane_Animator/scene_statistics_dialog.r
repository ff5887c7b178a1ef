# The scene statistics: each number is a static text the dialog fills.
resource 'WINT' 313 {
    view ParentWindow {
        frame 0 0 260 336
        view StaticText { frame 12 12 140 28 text "Cameras:" }
        view StaticText { frame 148 12 248 28 id 15 text "0" }
        view StaticText { frame 12 32 140 48 text "Lights:" }
        view StaticText { frame 148 32 248 48 id 12 text "0" }
        view StaticText { frame 12 52 140 68 text "Groups:" }
        view StaticText { frame 148 52 248 68 id 13 text "0" }
        view StaticText { frame 12 72 140 88 text "Effectors:" }
        view StaticText { frame 148 72 248 88 id 16 text "0" }
        view StaticText { frame 12 92 140 108 text "Smoke:" }
        view StaticText { frame 148 92 248 108 id 14 text "0" }
        view StaticText { frame 12 112 140 128 text "Forces:" }
        view StaticText { frame 148 112 248 128 id 19 text "0" }
        view StaticText { frame 12 132 140 148 text "Materials:" }
        view StaticText { frame 148 132 248 148 id 17 text "0" }
        view StaticText { frame 12 152 140 168 text "Model files:" }
        view StaticText { frame 148 152 248 168 id 31 text "0" }
        view StaticText { frame 12 172 140 188 text "Sounds:" }
        view StaticText { frame 148 172 248 188 id 32 text "0" }
        view StaticText { frame 12 192 140 208 text "Vertices:" }
        view StaticText { frame 148 192 248 208 id 23 text "0" }
        view StaticText { frame 12 212 140 228 text "Polygons:" }
        view StaticText { frame 148 212 248 228 id 24 text "0" }
        view StaticText { frame 12 232 140 248 text "Image maps:" }
        view StaticText { frame 148 232 248 248 id 35 text "0" }
        view StaticText { frame 12 252 140 268 text "Shader maps:" }
        view StaticText { frame 148 252 248 268 id 34 text "0" }
        view StaticText { frame 12 272 140 288 text "Plug-in instances:" }
        view StaticText { frame 148 272 248 288 id 33 text "0" }
        view CancelButton { frame 88 300 164 324 id 2 cancel title "Cancel" }
        view OKButton { frame 172 300 248 324 id 1 default title "OK" }
    }
}

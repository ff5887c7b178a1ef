# The image information dialog of the image displays (layout 7000): the
# size, frame count, pixel aspect, depths and file size of the shown image
# in texts 12 to 19, its format described in user item 11.
resource 'WINT' 7000 {
    view ParentWindow {
        frame 0 0 320 232
        view StaticText { frame 12 10 128 26 text "Width:" }
        view StaticText { frame 132 10 308 26 id 12 text "" }
        view StaticText { frame 12 30 128 46 text "Height:" }
        view StaticText { frame 132 30 308 46 id 13 text "" }
        view StaticText { frame 12 50 128 66 text "Frames:" }
        view StaticText { frame 132 50 308 66 id 14 text "" }
        view StaticText { frame 12 70 128 86 text "Pixel aspect:" }
        view StaticText { frame 132 70 308 86 id 19 text "" }
        view StaticText { frame 12 90 128 106 text "Depth:" }
        view StaticText { frame 132 90 308 106 id 15 text "" }
        view StaticText { frame 12 110 128 126 text "Alpha depth:" }
        view StaticText { frame 132 110 308 126 id 16 text "" }
        view StaticText { frame 12 130 128 146 text "File size:" }
        view StaticText { frame 132 130 308 146 id 17 text "" }
        view FWView { frame 12 152 308 190 id 11 }
        view OKButton { frame 232 198 308 222 id 1 default title "OK" }
    }
}

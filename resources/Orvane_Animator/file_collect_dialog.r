# Collect Files: the kinds of referenced files to take along.
resource 'WINT' 316 {
    view ParentWindow {
        frame 0 0 300 250
        view StaticText { frame 12 12 288 28 text "Copy the project with these files:" }
        view CheckBox { frame 24 36 288 52 id 6 title "Model files" }
        view CheckBox { frame 24 58 288 74 id 7 title "Texture and background images" }
        view CheckBox { frame 24 80 288 96 id 8 title "Sounds" }
        view CheckBox { frame 24 102 288 118 id 9 title "Shaders and plug-ins" }
        view CheckBox { frame 24 124 288 140 id 10 title "Materials" }
        view CheckBox { frame 24 146 288 162 id 11 title "Image sequences" }
        view CheckBox { frame 24 168 288 184 id 12 title "Other referenced files" }
        view CancelButton { frame 128 214 204 238 id 2 cancel title "Cancel" }
        view OKButton { frame 212 214 288 238 id 1 default title "Collect..." }
    }
}

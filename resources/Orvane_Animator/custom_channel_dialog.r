# The custom channel choice of the layout window: per element kind (the
# set on the left) the channels shown, chosen in the list.
resource 'WINT' 319 {
    view ParentWindow {
        frame 0 0 440 300
        view RadioButtonSet { frame 12 12 159 210
            id 4
            button "Cameras" 13 13 25 25 12 12 159 27 28 23
            button "Lights" 13 31 25 43 12 30 159 45 28 41
            button "Groups" 13 49 25 61 12 48 159 63 28 59
            button "Effectors" 13 67 25 79 12 66 159 81 28 77
            button "World" 13 85 25 97 12 84 159 99 28 95
            button "Materials" 13 103 25 115 12 102 159 117 28 113
            button "Model files" 13 121 25 133 12 120 159 135 28 131
            button "Smoke" 13 139 25 151 12 138 159 153 28 149
            button "Forces" 13 157 25 169 12 156 159 171 28 167
            button "IK handles" 13 175 25 187 12 174 159 189 28 185
            button "Lighting stages" 13 193 25 205 12 192 159 207 28 203
        }
        view ListBox { frame 172 12 428 236 id 1003 focusable }
        view PushButton { frame 172 244 296 264 id 5 title "Show None" }
        view PushButton { frame 304 244 428 264 id 6 title "Show All" }
        view CancelButton { frame 252 272 332 292 id 2 cancel title "Cancel" }
        view OKButton { frame 348 272 428 292 id 1 default title "OK" }
    }
}

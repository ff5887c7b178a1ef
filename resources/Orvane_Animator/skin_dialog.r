# The skin dialog: the bones bound to the group (1011) and those deforming
# it now (1014), the weight settings, and binding the selected bones (Alt:
# the bone hierarchies at or above the selected elements) and unbinding the
# bones chosen in the first list.
resource 'WINT' 418 {
    view ParentWindow {
        frame 0 0 420 330
        view StaticText { frame 12 8 200 22 text "Bound bones" }
        view ListBox { frame 12 24 200 204 id 1011 focusable }
        view StaticText { frame 216 8 408 22 text "Deforming bones" }
        view ListBox { frame 216 24 408 204 id 1014 focusable }
        view PushButton { frame 12 212 96 232 id 13 title "Bind" }
        view PushButton { frame 104 212 188 232 id 12 title "Remove" }
        view PushButton { frame 216 212 300 232 id 15 title "Update" }
        view CheckBox { frame 12 246 120 262 id 6 title "Threshold" }
        view EditText { frame 124 244 204 263 box 124 244 204 263 id 4 focusable }
        view StaticText { frame 12 272 120 286 text "Falloff" }
        view Popup { frame 124 270 260 290 id 5 entry "Power 1" entry "Power 2" entry "Power 4" entry "Power 8" entry "Power 16" entry "Power 32" }
        view StaticText { frame 12 300 160 314 text "Most bones per point" }
        view EditText { frame 164 298 244 317 box 164 298 244 317 id 8 focusable }
    }
}

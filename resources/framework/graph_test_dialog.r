# The graph control's test dialog: group 5 is the control's place (the
# dialog puts a graph control there, its plot 200 x 100 inside), the curve
# kind, a reset of the points and the switch that lets it take clicks.
resource 'WINT' 3010 {
    view ParentWindow {
        frame 0 0 400 200
        view Group { frame 10 10 244 130 id 5 style 0 }
        view StaticText { frame 256 12 390 25 text "Curve" }
        view Popup { frame 256 30 390 50 id 3 entry "Linear" entry "Smooth" entry "Spline" }
        view PushButton { frame 256 62 336 84 id 4 title "Reset" }
        view CheckBox { frame 256 96 390 112 id 6 title "Enabled" }
        view CancelButton { frame 230 162 300 184 id 2 cancel title "Cancel" picture 130 bold }
        view OKButton { frame 310 160 384 189 id 1 default title "OK" picture 131 bold }
    }
}

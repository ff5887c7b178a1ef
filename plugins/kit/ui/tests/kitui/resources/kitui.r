# The question box: "^0" and "^1" take the texts, OK ends with 1.
resource 'WINT' 8000 {
    view ParentWindow {
        frame 0 0 400 140
        view StaticText { frame 10 10 390 40 id 3 text "^0" }
        view StaticText { frame 10 50 390 80 id 4 text "^1" }
        view OKButton { frame 320 100 390 130 id 1 default title "OK" }
        view CancelButton { frame 240 100 310 130 id 2 cancel title "Cancel" }
    }
}

# The alert: "^0" and OK.
resource 'WINT' 9000 {
    view ParentWindow {
        frame 0 0 400 100
        view StaticText { frame 10 10 390 40 id 3 text "^0" }
        view OKButton { frame 320 60 390 90 id 1 default title "OK" }
    }
}

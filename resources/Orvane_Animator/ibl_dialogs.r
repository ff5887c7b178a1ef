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

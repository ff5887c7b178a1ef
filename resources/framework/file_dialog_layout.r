# The open, save and folder dialogs: the folder as a path popup, the list
# of folders and files, the name field, the filter popup, Cancel and OK.
# The program's extra controls go in a panel to the right of the list; the
# dialog sets the OK and Cancel titles and fills the popups and the list.
resource 'WINT' 3020 {
    view ParentWindow {
        frame 0 0 420 290
        view Popup { frame 10 10 410 30 id 65537 }
        view ListBox { frame 10 38 410 218 id 65538 focusable tab 2 }
        view EditText { frame 10 226 410 243 id 65539 box 10 226 410 243 focusable tab 1 }
        view Popup { frame 10 255 250 275 id 65540 }
        view CancelButton { frame 262 255 332 275 id 65542 cancel title "Cancel" picture 130 bold }
        view OKButton { frame 340 255 410 275 id 65541 default title "Open" picture 131 bold }
    }
}

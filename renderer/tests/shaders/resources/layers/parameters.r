# The layer test shader's parameters: "Width" (REAL 0.5 in 0..10), "Inked"
# (BOOL on) and "Steps" (SINT 4 in 1..16), and the dialog that sets them.
resource 'PTKC' 1 raw {
    53484431 00000001 00000003
    05576964 74680000 00000000 00000000 00000000 00000000 00000000 00000000
    00000001 5245414C 3F000000 00000000 41200000
    05496E6B 65640000 00000000 00000000 00000000 00000000 00000000 00000000
    00000002 424F4F4C 00000001 00000000 00000000
    05537465 70730000 00000000 00000000 00000000 00000000 00000000 00000000
    00000003 53494E54 00000004 00000001 00000010
}

resource 'WINT' 21000 {
    view ParentWindow {
        frame 0 0 260 140
        view EditText { frame 12 14 160 33 id 4 focusable box 80 14 160 33 label "Width:" }
        view CheckBox { frame 12 42 160 58 id 5 title "Inked" }
        view EditText { frame 12 66 160 85 id 6 focusable box 80 66 160 85 label "Steps:" }
        view CancelButton { frame 88 106 164 130 id 2 cancel title "Cancel" }
        view OKButton { frame 172 106 248 130 id 1 default title "OK" }
    }
}

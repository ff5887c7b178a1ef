# The dialog probe's parameters: "Blur" (REAL 4 in 1..16, which a map may
# animate: its id's bit 30), "Lines" (BOOL on),
# "Count" (UINT 3 in 1..12), "Steps" (SINT -2 in -8..8, its id's bit 31 set:
# never range-checked), "Tint" (CRGB) and "Data" (CUST, a memory block the
# shader fills through the dialog callback from its own area, item 9), the
# dialog that sets them with its preview area (item 3), and the picture the
# program shows for its maps.
resource 'PTKC' 1 raw {
    50444C47 00000001 00000006 04426C75 72000000 00000000 00000000 00000000
    00000000 00000000 00000000 40000001 5245414C 40800000 3F800000 41800000
    054C696E 65730000 00000000 00000000 00000000 00000000 00000000 00000000
    00000002 424F4F4C 00000001 00000000 00000000 05436F75 6E740000 00000000
    00000000 00000000 00000000 00000000 00000000 00000003 55494E54 00000003
    00000001 0000000C 05537465 70730000 00000000 00000000 00000000 00000000
    00000000 00000000 80000004 53494E54 FFFFFFFE FFFFFFF8 00000008 0454696E
    74000000 00000000 00000000 00000000 00000000 00000000 00000000 00000005
    43524742 FFFF8080 00000000 00000000 04446174 61000000 00000000 00000000
    00000000 00000000 00000000 00000000 00000006 43555354 00000001 00000000
    00000001 00000001 00000005 01020304 05
}

resource 'WINT' 21000 {
    view ParentWindow {
        frame 0 0 300 190
        view Group { frame 12 12 56 56 id 3 style 5 }
        view EditText { frame 70 14 280 33 id 4 focusable box 160 14 280 33 label "Blur:" }
        view CheckBox { frame 70 42 280 58 id 5 title "Lines" }
        view EditText { frame 70 66 280 85 id 6 focusable box 160 66 280 85 label "Count:" }
        view EditText { frame 70 94 280 113 id 7 focusable box 160 94 280 113 label "Steps:" }
        view ColorButton { frame 160 120 190 140 id 8 prompt "Tint" }
        view Group { frame 12 120 56 150 id 9 style 5 }
        view CancelButton { frame 128 156 204 180 id 2 cancel title "Cancel" }
        view OKButton { frame 212 156 288 180 id 1 default title "OK" }
    }
}

resource 'PICT' 21000 { png "art/probe_dialog_21000.png" }

# The GoZ settings: the bridge's status (item 5), what it means for this
# program (item 6) and the install button (item 4), shown only when the
# program's folder in the bridge is missing or out of date.
resource 'WINT' 423 {
    view ParentWindow {
        frame 0 0 420 150
        view StaticText { frame 12 12 408 44 id 5 text "" }
        view StaticText { frame 12 50 408 98 id 6 text "" }
        view PushButton { frame 12 116 120 140 id 4 title "Install" }
        view CancelButton { frame 244 116 320 140 id 2 cancel title "Cancel" }
        view OKButton { frame 332 116 408 140 id 1 default title "OK" }
    }
}

# The locate program the bridge runs, a POSIX shell script that prints this
# program's path; each row is one line of it, with its line feed.
resource 'ZDAT' 131 raw {
    23212F62696E2F73680A    # #!/bin/sh
    23205072696E7473207468652070617468206F66207468652070726F6772616D207265676973746572656420696E207468697320666F6C6465723A20746865206669727374206C696E650A    # # Prints the path of the program registered in this folder: the first line
    23206F662074686520706174682066696C65206265736964652074686973207363726970742C20776974686F757420697473206C696E6520656E642E0A    # # of the path file beside this script, without its line end.
    6469723D24286469726E616D65202D2D2022243022290A    # dir=$(dirname -- "$0")
    4946533D2072656164202D722070617468203C2022246469722F4F7276616E655F506174682E74787422207C7C205B202D6E2022247061746822205D207C7C206578697420310A    # IFS= read -r path < "$dir/Orvane_Path.txt" || [ -n "$path" ] || exit 1
    63723D24287072696E746620275C7227290A    # cr=$(printf '\r')
    7072696E7466202725735C6E272022247B706174682522246372227D220A    # printf '%s\n' "${path%"$cr"}"
}

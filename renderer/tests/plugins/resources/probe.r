# The model probe's own resources, found beside each of its builds: the
# dialogs it makes ('WINT' 128: an edit text and a push button; 129: a list
# and a colour button) and 300 bytes
# it reads back ('TEST' 1, byte i being i * 7 modulo 256).
resource 'WINT' 128 {
    view ParentWindow {
        frame 0 0 240 100
        view EditText { frame 12 14 228 33 id 3 focusable }
        view PushButton { frame 12 60 228 84 id 4 title "Generate cube" }
    }
}

# A list and a colour button, for the host API's list and colour calls.
resource 'WINT' 129 {
    view ParentWindow {
        frame 0 0 240 160
        view ListBox { frame 12 14 228 100 id 5 focusable }
        view ColorButton { frame 12 120 42 140 id 6 color 255 10 20 30 prompt "Tint" }
    }
}

resource 'TEST' 1 raw {
    00070E15 1C232A31 383F464D 545B6269 70777E85 8C939AA1 A8AFB6BD C4CBD2D9
    E0E7EEF5 FC030A11 181F262D 343B4249 50575E65 6C737A81 888F969D A4ABB2B9
    C0C7CED5 DCE3EAF1 F8FF060D 141B2229 30373E45 4C535A61 686F767D 848B9299
    A0A7AEB5 BCC3CAD1 D8DFE6ED F4FB0209 10171E25 2C333A41 484F565D 646B7279
    80878E95 9CA3AAB1 B8BFC6CD D4DBE2E9 F0F7FE05 0C131A21 282F363D 444B5259
    60676E75 7C838A91 989FA6AD B4BBC2C9 D0D7DEE5 ECF3FA01 080F161D 242B3239
    40474E55 5C636A71 787F868D 949BA2A9 B0B7BEC5 CCD3DAE1 E8EFF6FD 040B1219
    20272E35 3C434A51 585F666D 747B8289 90979EA5 ACB3BAC1 C8CFD6DD E4EBF2F9
    00070E15 1C232A31 383F464D 545B6269 70777E85 8C939AA1 A8AFB6BD C4CBD2D9
    E0E7EEF5 FC030A11 181F262D
}

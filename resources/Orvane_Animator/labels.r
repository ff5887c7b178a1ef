# Element labels: 20 names (label n is item n + 1) and two colour tables.

resource 'STR#' 28000 {
    "None"        # 0
    "Red"         # 1
    "Orange"      # 2
    "Yellow"      # 3
    "Lime"        # 4
    "Green"       # 5
    "Teal"        # 6
    "Cyan"        # 7
    "Sky"         # 8
    "Blue"        # 9
    "Indigo"      # 10
    "Violet"      # 11
    "Purple"      # 12
    "Magenta"     # 13
    "Pink"        # 14
    "Brown"       # 15
    "Tan"         # 16
    "Olive"       # 17
    "Grey"        # 18
    "Black"       # 19
}

# 'LCOL': per label three big-endian 16-bit components, red, green, blue.
resource 'LCOL' 128 raw {
    FFFF FFFF FFFF    # 0 None: white
    E5E5 3333 3333    # 1 Red
    F2F2 8C8C 1A1A    # 2 Orange
    F2F2 D9D9 2626    # 3 Yellow
    A6A6 D9D9 2626    # 4 Lime
    3333 B2B2 4C4C    # 5 Green
    1A1A 9999 8C8C    # 6 Teal
    3333 CCCC E5E5    # 7 Cyan
    6666 B2B2 FFFF    # 8 Sky
    3333 6666 E5E5    # 9 Blue
    4C4C 3333 B2B2    # 10 Indigo
    8C8C 4C4C E5E5    # 11 Violet
    8080 2626 9999    # 12 Purple
    D9D9 3333 B2B2    # 13 Magenta
    F2F2 9999 BFBF    # 14 Pink
    8C8C 5959 2626    # 15 Brown
    D1D1 B2B2 8080    # 16 Tan
    8080 8080 1A1A    # 17 Olive
    8C8C 8C8C 8C8C    # 18 Grey
    2626 2626 2626    # 19 Black
}

# The alternate table: the same hues, darker, for light backgrounds.
resource 'LCOL' 129 raw {
    8080 8080 8080    # 0 None
    A6A6 1A1A 1A1A    # 1 Red
    B2B2 5959 0000    # 2 Orange
    A6A6 8C8C 0000    # 3 Yellow
    5959 8C8C 0000    # 4 Lime
    1A1A 7373 2626    # 5 Green
    0000 6666 5959    # 6 Teal
    0000 8080 9999    # 7 Cyan
    2626 6666 B2B2    # 8 Sky
    1A1A 3333 A6A6    # 9 Blue
    2626 1A1A 7373    # 10 Indigo
    5959 2626 A6A6    # 11 Violet
    4C4C 0D0D 6666    # 12 Purple
    9999 1A1A 7373    # 13 Magenta
    B2B2 5959 8080    # 14 Pink
    5959 3333 0D0D    # 15 Brown
    8C8C 7373 4C4C    # 16 Tan
    4C4C 4C4C 0000    # 17 Olive
    4C4C 4C4C 4C4C    # 18 Grey
    0000 0000 0000    # 19 Black
}

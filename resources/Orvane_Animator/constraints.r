# Constraints: the display names of the nine constraint kinds, in the order
# of the kind registry (entry n is the kind of id 10000 + n).  Menus, the
# constraint dialog and each constraint's channel folder show them.

resource 'STR#' 30011 {
    "Auto Look"     # 1
    "Auto Bank"     # 2
    "Aim"           # 3
    "Position"      # 4
    "Rotate"        # 5
    "Scale"         # 6
    "Normal"        # 7
    "Geometry"      # 8
    "Pole Vector"   # 9
}

# The layout window's header popups: item n is mode n.

resource 'FMNU' 523 {    # order of the element rows
    stnd "List Order"              # 1
    stnd "Hierarchy"               # 2
    stnd "By Name"                 # 3
    stnd "By Label"                # 4
    stnd "Materials and Groups"    # 5
    stnd "Model Files and Groups"  # 6
    stnd "By Vertex Count"         # 7
    stnd "Lights and Their Links"  # 8
    stnd "List Order, Flat"        # 9
}

resource 'FMNU' 525 {    # what element rows show
    stnd "All Channels"            # 1
    stnd "Channel Filter..."       # 2
    stnd "Position"                # 3
    stnd "Rotation Angles"         # 4
    stnd "Scale"                   # 5
    stnd "Colours"                 # 6
    stnd "Plug-in Folders"         # 7
    stnd "Transformable Elements"  # 8
}

resource 'FMNU' 529 {    # snapping of times in the time bar
    stnd "Free"                    # 1
    stnd "Frames"                  # 2
    stnd "Keys"                    # 3
}

resource 'FMNU' 216 {    # the current-time flag's menu
    stnd "New Marker..."           # 1
    stnd "Show Markers"            # 2
    stnd "-" disabled              # 3
    stnd "Seconds"                 # 4: time display mode 0
    stnd "Time Code"               # 5: 1
    stnd "Frames"                  # 6: 2
}

resource 'FMNU' 233 {    # the frame rate, behind the icon column's header; item n is rate preset n
    stnd "Rate" disabled           # 1: renamed to the project's rate
    stnd "30 fps"                  # 2
    stnd "60 fields"               # 3
    stnd "25 fps"                  # 4
    stnd "50 fields"               # 5
    stnd "24 fps"                  # 6
}

resource 'FMNU' 535 {    # a time marker's menu
    stnd "Delete Marker"           # 1
    stnd "Delete All Markers"      # 2
    stnd "-" disabled              # 3
    stnd "Rename Marker..."        # 4
    stnd "Locked"                  # 5
}

# Layout settings: w0 to w8.  The grid's header is w4 tall, its rows w8 and
# its sheet columns w6 wide.
resource 'ALYT' 128 {
    words 9 9 0 15 18 31 62 18 18
}

# Time-bar marks (art/make_layout_art.py).
resource 'cicn' 600 { png "art/layout_key.png" }
resource 'cicn' 605 { png "art/layout_key_selected.png" }
resource 'cicn' 601 { png "art/layout_key_current.png" }
resource 'cicn' 606 { png "art/layout_key_selected_current.png" }
resource 'cicn' 602 { png "art/layout_start.png" }
resource 'cicn' 603 { png "art/layout_end.png" }
resource 'cicn' 607 { png "art/layout_range_first.png" }
resource 'cicn' 608 { png "art/layout_range_last.png" }
resource 'cicn' 604 { png "art/layout_sheet_key.png" }

# Icon-column icons (art/make_layout_icon_art.py).
resource 'cicn' 150 { png "art/layout_locked.png" }
resource 'cicn' 151 { png "art/layout_unlocked.png" }
resource 'cicn' 152 { png "art/layout_shown.png" }
resource 'cicn' 153 { png "art/layout_hidden.png" }
resource 'cicn' 154 { png "art/layout_flag_clear.png" }
resource 'cicn' 155 { png "art/layout_flag_set.png" }
resource 'cicn' 156 { png "art/layout_keys.png" }
resource 'cicn' 157 { png "art/layout_no_keys.png" }

# Element-kind icons of the name column: base, base + 1 children folded away,
# base + 2 selected, base + 3 both (art/make_layout_icon_art.py).
resource 'cicn' 501 { png "art/layout_kind_camera.png" }
resource 'cicn' 502 { png "art/layout_kind_camera_folded.png" }
resource 'cicn' 503 { png "art/layout_kind_camera_selected.png" }
resource 'cicn' 504 { png "art/layout_kind_camera_selected_folded.png" }
resource 'cicn' 511 { png "art/layout_kind_light.png" }
resource 'cicn' 512 { png "art/layout_kind_light_folded.png" }
resource 'cicn' 513 { png "art/layout_kind_light_selected.png" }
resource 'cicn' 514 { png "art/layout_kind_light_selected_folded.png" }
resource 'cicn' 521 { png "art/layout_kind_effector.png" }
resource 'cicn' 522 { png "art/layout_kind_effector_folded.png" }
resource 'cicn' 523 { png "art/layout_kind_effector_selected.png" }
resource 'cicn' 524 { png "art/layout_kind_effector_selected_folded.png" }
resource 'cicn' 531 { png "art/layout_kind_group.png" }
resource 'cicn' 532 { png "art/layout_kind_group_folded.png" }
resource 'cicn' 533 { png "art/layout_kind_group_selected.png" }
resource 'cicn' 534 { png "art/layout_kind_group_selected_folded.png" }
resource 'cicn' 551 { png "art/layout_kind_smoke.png" }
resource 'cicn' 552 { png "art/layout_kind_smoke_folded.png" }
resource 'cicn' 553 { png "art/layout_kind_smoke_selected.png" }
resource 'cicn' 554 { png "art/layout_kind_smoke_selected_folded.png" }
resource 'cicn' 556 { png "art/layout_kind_force.png" }
resource 'cicn' 557 { png "art/layout_kind_force_folded.png" }
resource 'cicn' 558 { png "art/layout_kind_force_selected.png" }
resource 'cicn' 559 { png "art/layout_kind_force_selected_folded.png" }
resource 'cicn' 901 { png "art/layout_kind_attached_group.png" }
resource 'cicn' 902 { png "art/layout_kind_attached_group_folded.png" }
resource 'cicn' 903 { png "art/layout_kind_attached_group_selected.png" }
resource 'cicn' 904 { png "art/layout_kind_attached_group_selected_folded.png" }
resource 'cicn' 911 { png "art/layout_kind_ik_handle.png" }
resource 'cicn' 912 { png "art/layout_kind_ik_handle_folded.png" }
resource 'cicn' 913 { png "art/layout_kind_ik_handle_selected.png" }
resource 'cicn' 914 { png "art/layout_kind_ik_handle_selected_folded.png" }
resource 'cicn' 921 { png "art/layout_kind_lighting_stage.png" }
resource 'cicn' 922 { png "art/layout_kind_lighting_stage_folded.png" }
resource 'cicn' 923 { png "art/layout_kind_lighting_stage_selected.png" }
resource 'cicn' 924 { png "art/layout_kind_lighting_stage_selected_folded.png" }
resource 'cicn' 931 { png "art/layout_kind_skinned_group.png" }
resource 'cicn' 932 { png "art/layout_kind_skinned_group_folded.png" }
resource 'cicn' 933 { png "art/layout_kind_skinned_group_selected.png" }
resource 'cicn' 934 { png "art/layout_kind_skinned_group_selected_folded.png" }
resource 'cicn' 541 { png "art/layout_kind_sound.png" }
resource 'cicn' 543 { png "art/layout_kind_sound_selected.png" }
resource 'cicn' 561 { png "art/layout_kind_world.png" }
resource 'cicn' 563 { png "art/layout_kind_world_selected.png" }
resource 'cicn' 571 { png "art/layout_kind_material.png" }
resource 'cicn' 573 { png "art/layout_kind_material_selected.png" }
resource 'cicn' 581 { png "art/layout_kind_model_file.png" }
resource 'cicn' 583 { png "art/layout_kind_model_file_selected.png" }

# Time labels: the field letters after frame numbers in the value sheets'
# headers (1 even, 2 odd field), and the word after the frame rate of the
# icon header when rendering fields.
resource 'STR#' 25110 {
    "a"        # 1
    "b"        # 2
    " fields"  # 3
}

# Curve-type names of the value sheets' interpolation rows.
resource 'STR#' 101 {
    "Custom"   # 1 any other type
    "Stepped"  # 2
    "Linear"   # 3
    "TCB"      # 4
    "Spline"   # 5
    "Hermite"  # 6
    "Bezier"   # 7
}

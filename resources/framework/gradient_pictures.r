# The gradient control's key markers (drawn by art/make_gradient_art.py): the
# row before the bar, normal and selected, then the row after it.
resource 'cicn' 3506 { png "art/gradient_marker_top.png" }
resource 'cicn' 3507 { png "art/gradient_marker_top_selected.png" }
resource 'cicn' 3508 { png "art/gradient_marker_bottom.png" }
resource 'cicn' 3509 { png "art/gradient_marker_bottom_selected.png" }

# The image-based-lighting presets: problems found while reading a preset
# file ("^0" is the line) and the names of its six image kinds.

resource 'STR#' 21214 {
    "Line ^0 of the preset holds a setting before any section."  # 1
    "Line ^0 of the preset starts a section that was already read; its settings replace the earlier ones."  # 2
    "Line ^0 of the preset is neither a section nor a setting (it has no \"=\")."  # 3
    "The value on line ^0 of the preset does not fit its setting."  # 4
    "Line ^0 of the preset repeats a setting of its section; the later value is used."  # 5
    "" ""  # 6-7
    "Line ^0 of the preset is too long to read and is skipped."  # 8
}

resource 'STR#' 21213 {
    "Background"  # 1
    "Foreground"  # 2
    "Reflection"  # 3
    "Refraction"  # 4
    "Environment"  # 5
    "World reflection"  # 6
}

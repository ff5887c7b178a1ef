# The motion files' import and export: their alerts, status lines and the
# text that stands for a space in a written name.

resource 'STR#' 25300 {
    "The motion file could not be read."  # 1 a pass failed
    "The motion file has \"^0\" where \"^1\" belongs, in line ^2."  # 2 an unexpected word
    "The motion file's hierarchy could not be read."  # 3 a stack error
    "The motion file ends too soon, after \"^0\" in line ^1."  # 4 the end of the data
    "The motion file holds a count that is out of range, in line ^0."  # 5 a count the file cannot hold
    "The motion file has \"^0\" where a whole number belongs, in line ^1."  # 6
    "The motion file has \"^0\" where a number belongs, in line ^1."  # 7
    "There is no element to export."  # 8 an empty export list
    "The motion file \"^0\" could not be written: ^1."  # 9 ^0 the file's name, ^1 the reason
    "Writing motion"  # 10 the export's status line
    "Making elements"  # 11 the import's status line while elements are made
    "Making the elements of the motion file"  # 12 its progress title
    "Writing \"^0\""  # 13 ^0 the file's name
    "the writing was cancelled"  # 14 the reason of a cancelled export
    "the file could not be written to the disk"  # 15 the reason of a failed write
    "The elements of the motion file could not be made."  # 16 a failed creation, nothing of it kept
    "No element of the scene is named \"^0\", and this version cannot make the elements of a motion file's tracks. Name elements of the scene after the tracks to give them the motion."  # 17 no kind for the new elements; ^0 a track
}

resource 'STR#' 25302 {
    "^0.bva"  # 1 the default name of a motion export, ^0 the project's name
    "^0.bvh"  # 2
    "^0.obm"  # 3
    "^0.ma"   # 4
}

resource 'STR#' 25303 {
    "_"  # 1 what stands for a space in a joint or segment name
}

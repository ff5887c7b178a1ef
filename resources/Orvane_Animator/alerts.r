# Stop alerts of the scene's tools. Items no code shows yet are left empty.

resource 'STR#' 25102 {
    "" "" "" "" "" "" ""  # 1-7
    "The elements below could not all be listed."  # 8 a walk of a whole hierarchy failed
    "The children could not be listed."            # 9 a walk of an element's children failed
    "The hierarchy could not be rebuilt from the file."  # 10 a stack error while linking elements read
    ""  # 11
    "The groups of the model file could not be listed."  # 12 a stack error while listing them
    "" "" "" "" "" "" "" ""  # 13-20
    "" "" "" "" "" "" "" "" "" ""  # 21-30
    "" "" "" "" "" ""  # 31-36
    "The scene's elements could not be gathered for the render."  # 37 the render driver's element walk failed
    "" "" ""  # 38-40
    "" "" ""  # 41-43
    "The model file could not be read: ^0."  # 44 ^0 the reason, or the file's name
    "" "" "" "" "" ""  # 45-50
    ""  # 51
    "\"^0\" holds no objects: it is not an object file."  # 52 ^0 the file's name
    "" ""  # 53-54
    "The link would make the hierarchy a loop (^0)."  # 55 an element linked to one of its own descendants
    "" "" "" "" ""  # 56-60
    "" "" "" "" "" "" "" "" "" ""  # 61-70
    "" "" "" "" "" "" "" "" "" ""  # 71-80
    "" "" "" "" "" ""  # 81-86
    "There is not enough memory for the plug-in."  # 87 a plug-in instance could not be made
    ""  # 88
    "One plug-in of the project may not be copied and was left out of the collected files."  # 89
    "Some plug-ins of the project may not be copied and were left out of the collected files."  # 90
    "" ""  # 91-92
    "The bone could not be added to the chain."  # 93 the bone-chain tool failed
    "" "" "" "" "" "" "" "" "" ""  # 94-103
    ""  # 104
    "The render job could not be written into \"^0\"."  # 105 ^0 the control file's folder
    "" ""  # 106-107
    "The ^0 \"^1\" of \"^2\" has neither coordinates nor faces."  # 108 ^0 the kind word, ^1 the group, ^2 the model file
    "The ^0 \"^1\" of \"^2\" has no coordinates."  # 109
    "The ^0 \"^1\" of \"^2\" has no faces."  # 110
    ""  # 111
    "The file's old hierarchy names element ^1 of kind ^0, which is missing; its link was left out."  # 112
    "The file's hierarchy names element ^1 of kind ^0, which is missing; its links were left out."  # 113
    "" "" "" "" "" "" "" "" "" ""  # 114-123
    "" "" "" "" "" "" "" "" "" ""  # 124-133
    "" "" "" "" "" "" "" "" "" ""  # 134-143
    "" "" "" "" "" "" "" "" "" ""  # 144-153
    "" "" "" "" "" "" "" "" "" ""  # 154-163
    "" "" "" "" "" "" "" "" "" ""  # 164-173
    "" "" "" "" "" "" "" "" "" ""  # 174-183
    "" "" ""  # 184-186
    "The global illumination takes its light from one environment image; the map \"^0\" is a shader."  # 187
    "The global illumination takes its light from one environment image, but the world has more than one."  # 188
}

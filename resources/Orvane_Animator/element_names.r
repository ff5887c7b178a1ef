# Default names of new elements. A numbered name is the item's text followed
# by the element's number among its kind, so those texts end with a space.
# Items no code reads yet are left empty.

resource 'STR#' 30009 {
    "Camera "       # 1 cameras
    "Light ^0"      # 2 lights and lighting stages
    ""              # 3
    "Effector "     # 4 effectors
    "Smoke ^0"      # 5 smoke
    ""              # 6
    "Sound "        # 7 sounds
    "^0"            # 8 a model plug-in group: ^0 the plug-in file's name
    "Selection Set" # 9 selection sets made without a name
    "Bone "         # 10 a new joint of the bone-chain tool, followed by "End"
    ""              # 11
    ""              # 12
    "Joint "        # 13 a placed joint of the bone-chain tool, followed by its count
    "Bones"         # 14 the bones region a scene import gives an object with bones
    "Material"      # 15 materials made without a name
    "Glow"          # 16 the glow layer a scene import adds
    "Morph Set"     # 17 the name the morph dialog proposes for a new set
    ""              # 18
    "Constraint ^0" # 19 the spare constraint record kept from start-up to exit
    "Glowing Objects" # 20 the selection set of the glowing groups a scene import brings
    "IK Handle "    # 21 IK handles
    "Force "        # 22 forces
}

resource 'STR#' 30004 {
    ""              # 1
    "World"         # 2 the world element
    "Camera"        # 3 kind names of the Open Editors item, 3 to 18
    "Light"         # 4
    "Light ^0"      # 5 lights of the default name, numbered, after a scene import
    "Ambient Light" # 6 the ambient light a scene import adds
    "Group"         # 7 groups
    "Effector"      # 8
    "Smoke"         # 9
    "Sound"         # 10
    "" ""           # 11-12
    "Material"      # 13
    "Model File"    # 14
    "IK Handle"     # 15
    "Lighting Stage"  # 16
    "Strength Map"  # 17 a new strength map's name
    "Force"         # 18
}

# Stop alerts of the scene's tools. Items no code shows yet are left empty.

resource 'STR#' 25102 {
    ""  # 1
    "The window \"^0\" cannot show its view: the display engine could not be made for its size."  # 2
    "The view does not look through a camera. Choose a camera for the view to render."  # 3 the render commands
    "\"^0\" is no motion file this program reads."  # 4 ^0 the file's name, the motion import
    "" "" ""  # 5-7
    "The elements below could not all be listed."  # 8 a walk of a whole hierarchy failed
    "The children could not be listed."            # 9 a walk of an element's children failed
    "The hierarchy could not be rebuilt from the file."  # 10 a stack error while linking elements read
    ""  # 11
    "The groups of the model file could not be listed."  # 12 a stack error while listing them
    "" "" "" "" ""  # 13-17
    "The channel values could not be copied: ^0."  # 18 ^0 what failed
    "The file comes from a newer version of the program; what this version does not know was left out."  # 19
    ""  # 20
    "" "" "" ""  # 21-24
    "A smoke element could not be made."  # 25 a plug-in's new smoke element
    "A camera could not be made or read."  # 26 a new camera in a view, or one of an object file
    "A light could not be made or read."   # 27 a plug-in's new light or lighting stage, or one of an object file
    "A group of the object file could not be read."   # 28
    "A texture map of the object file could not be read; it was left out."  # 29
    ""  # 30
    "The display data of a group could not be made."  # 31
    "The project places a palette this program does not have; its place was passed over."  # 32 the palette records
    ""  # 33
    "The file holds an object list of a very old format, which is not read."  # 34
    "" ""  # 35-36
    "The scene's elements could not be gathered for the render."  # 37 the render driver's element walk failed
    "The preview could not be played; the window shows the current frame again."  # 38 an interactive preview failed
    "" ""  # 39-40
    "The project had no camera; a new camera was added."  # 41
    "The curve is of the kind ^0, the channel's of the kind ^1. Change the channel's curve to ^0?"  # 42 the envelope import and the curve editor
    ""  # 43
    "The file could not be read: ^0."  # 44 a model or project file; ^0 the reason, or the file's name
    "" ""  # 45-46
    "The active channel cannot take keys."  # 47 the path window's key insertion
    ""  # 48
    "The icon ^0 is missing from the resource file."  # 49 ^0 the icon's id
    "The display cannot blur the view: it has no accumulation buffer."  # 50 the motion-blurred view frame
    ""  # 51
    "\"^0\" holds no objects: it is not an object file."  # 52 ^0 the file's name
    "A palette could not be made."  # 53
    ""  # 54
    "The link would make the hierarchy a loop (^0)."  # 55 an element linked to one of its own descendants
    "" "" "" "" ""  # 56-60
    "" "" "" "" "" "" "" "" "" ""  # 61-70
    "" "" ""  # 71-73
    "A curve of the file has fewer than two keys; it was left without keys."  # 74
    "A key of the file could not be made: there is not enough memory."  # 75
    "" "" ""  # 76-78
    "\"^0\" is the object file of a model in the scene; choose another file."  # 79 an export onto a model's file
    ""  # 80
    "" ""  # 81-82
    "The new project could not be made."  # 83
    "" "" ""  # 84-86
    "There is not enough memory for the plug-in."  # 87 a plug-in instance could not be made
    ""  # 88
    "One plug-in of the project may not be copied and was left out of the collected files."  # 89
    "Some plug-ins of the project may not be copied and were left out of the collected files."  # 90
    "The cursor ^0 is missing from the resource file."  # 91 ^0 the cursor's id
    ""  # 92
    "The effector could not be made."  # 93 the bone-chain tool failed, an effector of an object file could not be read, or a merge's parent effector
    "The smoke could not be made."  # 94 a new smoke in a view
    "The IK handle cannot take this chain: the elements would depend on themselves."  # 95 the new IK handle
    "" "" "" "" "" "" "" ""  # 96-103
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
    "" "" "" "" "" "" "" "" ""  # 124-132
    "Panorama and object movies render one frame as a movie on this machine: choose the movie format and the current frame."  # 133 the render precheck, another format
    "A morph set holds at most 10 target files: the file was not added."  # 134 the morph dialog's eleventh target
    "The farm job has no name. Name it before it is rendered."  # 135 a farm render with an empty job name
    "The start time cannot be after the end time."  # 136 the render dialog's timing
    "The group cannot be linked to this material: the link would make the scene depend on itself."  # 137 a material link that makes a cycle
    "The file is not an object file: it cannot be a morph target."  # 138 the morph dialog's targets
    ""  # 139
    "The icon model \"^0\" could not be read."  # 140 ^0 the model's name
    "Bones can be bound only to a group."  # 141 the skin's bind
    "The group cannot be bound to these bones: it stands at, above or below one of them in the hierarchy."  # 142 the skin's bind
    "The file is neither a picture or movie the program reads nor a shader plug-in: no map was made."  # 143 a map added from a file (texture lists, the group dialog's new image map)
    "An IK handle needs a chain of more than its end element."  # 144 the new IK handle
    "The two elements of an IK handle's chain must be one above the other in the hierarchy."  # 145 the new IK handle
    "The maps could not be put on the clipboard."  # 146 a texture list's copy
    "An element of the chain already belongs to the chain of another IK handle."  # 147 the new IK handle
    "" ""  # 148-149
    "This element cannot take this kind of constraint."  # 150 the constraint commands' refusals
    "The element already has a constraint that drives the same channels."  # 151
    "The element has skin, which the constraint would pull apart."  # 152
    "The element is moved by an IK handle, which turns it."  # 153
    "An element cannot be its own target."  # 154
    "The element already has this target."  # 155
    "The element does not accept this target."  # 156
    "The element would depend on itself through this target."  # 157
    "The reflection map of \"^1\" takes its six cube faces from the frames of \"^0\": give it six frames or more."  # 158 ^0 the image, ^1 the owner
    "The radiosity scene needs a result name: enter one in the radiosity dialog."  # 159 the radiosity scene writer's checks
    "The radiosity output folder no longer exists: choose another or clear it."  # 160 the radiosity dialog's export
    "No group is listed for the radiosity solution: add the groups it is to solve."  # 161
    "None of the listed groups is to be solved: check at least one."  # 162
    "No light is listed for the radiosity solution: add the lights that light the scene."  # 163
    "None of the listed lights is exported: check at least one."  # 164
    "The radiosity scene could not be written; the earlier scene file was kept."  # 165
    "The Shockwave 3D export stopped: "  # 166 the export's error text follows
    "A camera solve needs at least five track points usable at the frame, each with a known position in the scene."  # 167 the match-move solves
    "The camera cannot be solved: one of its position, rotation, roll, lens or frame offset channels is locked."  # 168
    "The camera solve did not settle on a camera: check the track points' positions and samples."  # 169
    "The camera solve keys a target point: set the camera's rotation to follow a target to solve it."  # 170
    "The two-point pan solve needs two track points."  # 171
    "The pan solve needs a track point usable in the frames it solves (two in two-point mode)."  # 172
    "The pan cannot be solved: one of the camera's rotation channels is locked."  # 173
    "The project could not be saved: \"^0\" is not there."  # 174 ^0 the folder
    "The project could not be saved: the disk is full."  # 175
    "The project could not be saved: writing failed. The file on disk was left as it was."  # 176
    "The project could not be saved."  # 177
    "The project was not saved: a curve of \"^0\" has more than 65,535 keys, more than a project file holds."  # 178 ^0 the element
    "" "" ""  # 179-181
    "\"^0\" is not a layer shader library."  # 182 ^0 the file chosen for a layer shader
    "The image \"^0\" of \"^1\" is not square: a mirror-ball environment needs an image as wide as it is high."  # 183 ^0 the image, ^1 the owner
    "The image \"^0\" of \"^1\" is no cross: a cross environment needs an image three parts wide and four high."  # 184
    "The file chosen is not a plug-in library. Choose the plug-in's own file."  # 185 the missing-file check
    "Some of the files could not be shown for analysis."  # 186
    "The global illumination takes its light from one environment image; the map \"^0\" is a shader."  # 187
    "The global illumination takes its light from one environment image, but the world has more than one."  # 188
    ""  # 189
    "Change how the whole scene handles photons? Every light's photon map follows the new mode."  # 190 the light dialog's scene photon mode
    "The group has no model to work on."  # 191
    "The strength file could not be read, or does not fit the model."  # 192
    "The strength file could not be written."  # 193
    "The strength tool could not be prepared for this model."  # 194
    "The strengths could not be mirrored: the model has no two sides along that axis."  # 195
    "The group has no texture coordinates to unfold the strengths by."  # 196
    "The texture coordinates of the group lie on a line: they cannot be unfolded."  # 197
    "The image of the unfolded strengths could not be made at that size."  # 198
    "The image of the unfolded strengths could not be written."  # 199
    "The photon map's folder cannot be made in the render output's folder, so no file can take its place: skip it or remove it."  # 200 the missing-file check's photon maps
    "The file chosen is no picture the program reads (nor, for a map, a shader library). Choose the file that was there."  # 201 the missing-file check's images
    "Only the selected keys were to change, and no key is selected."  # 202 the path window's fill velocity
    "The scene's global illumination is on: photons cannot be used in this mode with it."  # 203
    "The photon maps of the scene are in a mode that global illumination cannot be used with."  # 204
    "The session has no set of elements to simulate: choose one in the session's settings."  # 205
    ""  # 206
    "The session's own range must lie within the animation, from frame 0 to frame ^0."  # 207 ^0 the last frame
    "The preset cannot be saved under that name: the name is taken, is not a file name, or its file cannot be written."  # 208 the import presets' new preset
    ""  # 209
    "The dropped images could not be added to the global illumination: ^0"  # 210 ^0 why
    "The preset cannot be renamed: the name is taken, is not a file name, or the file cannot be moved."  # 211
    "The preset does not hold every setting. Use what it holds anyway?"  # 212
    "Delete the selected presets?"  # 213
    "Min Radius = N/A (no light bakes its photons into the database)"  # 214 the photon bake options
    "Global illumination is off in the world: these settings have no effect."  # 215
    "The second global illumination switch of the world is off: this mode has no effect."  # 216
    "Refinement is off in the world's global illumination: these settings have no effect."  # 217
    "A single frame in ^0 cannot be rendered in strips: set the strips to 1, or choose another output format."  # 218 ^0 the format
    "That object file is used by a model in the scene: choose another name."  # 219 the import's chosen object file
    "These dynamic elements have locked transform channels or are locked. Unlock them and simulate?"  # 220 the bad-element dialog's kinds
    "These dynamic elements are placed by a constraint, an IK handle or the skin, so the simulation cannot key them."  # 221
    "The session's own range must end after it starts."  # 222
    "The animation has a single frame: there is nothing to simulate over. Make it longer or give the session its own range."  # 223
    "These static elements can be moved by their animation: lock their animation to simulate them as static."  # 224
    "These vehicle parts are linked with options the vehicle cannot drive. Clear the options and simulate?"  # 225
    "These vehicle parts are placed by a constraint, an IK handle or the skin, so the simulation cannot key them."  # 226
    "These vehicle parts are locked or not dynamic. Unlock them, make them dynamic and simulate?"  # 227
    "The vehicle \"^0\" lacks its control channels."  # 228
    "The rig of the vehicle \"^0\" could not be read, or its wheels do not match its children."  # 229
    "The element could not be made."  # 230 a plug-in's new force, a material, a force of the force tool
    "Contact mode acts only inside the force's region. Turn the region on?"  # 231
    "This folder holds more subfolders than are searched; only the first 128 folders are searched."  # 232
    "Paths relative to the project need a project folder. Choose one?"  # 233
    "The preferences file \"^0\" could not be read. Its contents were kept in \"^1\"; the preferences start from their defaults."  # 234
    "The preferences could not be saved to \"^0\": ^1."  # 235
    "The camera image \"^0\" of \"^1\" cannot be found. Find it, or choose a blend that needs no image."  # 236 ^0 the image, ^1 the camera
    "A preview needs more than one frame to play: choose a range of frames for the output."  # 237 the preview control refused
    "The preferences file \"^0\" could not be read, nor kept aside; it was left as it is and the preferences start from their defaults."  # 238
    "The animation's frame rate is not a positive number, so a frame has no length to simulate. Set the frame rate first."  # 239
    "A panorama or object movie renders only the current frame: choose the current frame as the render range."  # 240
    "A panorama or object movie cannot be rendered on the farm."  # 241
    "The material link could not be made; the group keeps the link it had."  # 242 the material dialog's link buttons
    "The material file's map images were not found: the element keeps its own maps and takes the file's surface only."  # 243
    "The material file \"^0\" could not be saved: ^1."  # 244 ^0 the file, ^1 the failure
    "The vertex colour tool works on a group with a model."  # 245
    "Tracking was cancelled after frame ^0."  # 246 ^0 the last frame tracked
    "The preset file is too large to be a lighting preset; it was not read."  # 247
    "A shader map of a preset is taken only from the shader folders; the preset's own shader was not loaded."  # 248
    "^0 background and foreground images of the preset were left out: the environment dialog has no camera."  # 249 ^0 the count
    "There is no picture on the clipboard to paste as the preset's icon."  # 250 the save dialog's paste
    "The radiosity solution could not be read: ^0."  # 251 the radiosity dialog's Load
    "These elements cannot be simulated: they carry skin data, or no collision shape could be made of their model. The others are simulated without them where they can be."  # 252 the bad-element dialog's kind 3
    "These joints turn further than a quarter turn about their second axis; the simulation holds them within it."  # 253 a warning of the run
    "The radiosity solution could not be prepared for the render (^0). Solved groups are rendered from the solution file, or without their solved colours."  # 254 the render copy
    "The session's gravity, world scale or mass scale is too large to simulate. Choose smaller values in the session's settings."  # 255
    "The key points could not be put on the clipboard: ^0."  # 256 the path window's copy and cut
    "The key points on the clipboard could not be read: ^0."  # 257 the path window's paste
    "The envelope's curve is of the kind ^0, the channel's of the kind ^1. Make the envelope a curve of the kind ^1?"  # 258 the path window's envelope load
    "No selected channel runs at a controlled speed: fill velocity has nothing to change."  # 259 the path window's fill velocity
    "The envelope could not be saved: ^0."  # 260 the path window's envelope save; ^0 the reason
    "The dropped maps could not be added to the environment: ^0"  # 261 the environment dialog's drop, ^0 why
    "The vertex colours of \"^0\" are made by its model plug-in, which would replace them. Freeze the group first."  # 262 ^0 the group, the weights-to-colours tool
}

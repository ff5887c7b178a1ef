# Names of the control file and of a render's temporary files.  "^0" and "^1"
# are replaced by numbers or names where the code says so.  The temporary
# image names hold "TMP", so the renderer clears what a job leaves behind.

resource 'STR#' 30000 {
    ""                           # 1
    "Radeda.ccn"                 # 2 the control file, the name the renderer looks for
    "RecordPool.tmp"             # 3 the record pool's body while a control file is written
    "EmptyGroup.fct"             # 4 the object file of groups without a model (kept, never a temporary)
    "RadScene.rcn"               # 5 the scene the radiosity program reads, in the programs folder
    "" "" "" ""                  # 6-9
    "Untitled.prj"               # 10 the new project made for models handed to the program
    "Render Settings"            # 11 the second name of new output settings
    ""                           # 12
    "Copy of ^0"                 # 13 the default name of a project copy (^0 the project's file name)
    "ShadowFrameTMP_^0"          # 14 a light's shadow map per frame (^0 map number)
    "StageShadowFrameTMP_^0_^1"  # 15 a lighting stage's shadow maps per frame (^1 stage light)
    "ShadowJobTMP_^0"            # 16 a light's shadow map per job, a projector image
    "StageShadowJobTMP_^0_^1"    # 17 a lighting stage's shadow maps per job
    "CubeJobTMP_^0"              # 18 a cube reflection map per job
    "CubeFrameTMP_^0"            # 19 a cube reflection map per frame
    "MirrorTMP_^0"               # 20 a group's mirror map
    "BlurTMP"                    # 21 sub-frames of a motion-blurred frame; a panorama's movie
    "Undo Step ^0"               # 22 an undo slot file (^0 slot number)
    "Clipboard Scratch"          # 23 the scratch file of copy and paste (the process id is added)
    "" ""                        # 24-25
    "Snapshot"                   # 26 a snapshot's name without a project
    "^0_^1"                      # 27 a snapshot: ^0 the project's name, ^1 its number
    ""                           # 28
    "L"                          # 29 the left eye's name part
    "R"                          # 30 the right eye's name part
    ""                           # 31
    "^0_^1"                      # 32 a numbered frame: ^0 the stem, ^1 the digits
    "^0 ^1"                      # 33 a backup's name when the plain one is taken: ^0 the name, ^1 a number
    "Save the envelope as:"      # 34 the path window's envelope save
    "Untitled Material"          # 35 the name proposed for a material dropped on the library
    "GlowLayerTMP"               # 36 the image of one glow layer
    "GlowStepTMP_^0"             # 37 the glow image after step ^0
    "" ""                        # 38-39
    "Missing Files.txt"          # 40 the files a scene import could not find, beside the project
    "" ""                        # 41-42
    "^0.so"                      # 43 the shader library of an imported procedural texture (^0 its name)
}

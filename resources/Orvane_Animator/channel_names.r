# Channel names: the fixed entries of the channel-name table.  An element
# kind's channel table maps each channel id to the entry its channels are
# named by; entries no table names yet are left empty.  A project file names
# a channel by its text, and reading finds the first entry of that text: a
# new entry takes a text of its own.

resource 'STR#' 26000 {
    ""              # 1
    ""              # 2
    "Image Frame"   # 3
    ""              # 4
    "Position"      # 5
    "Position X"    # 6
    "Position Y"    # 7
    "Position Z"    # 8
    "X"             # 9
    "Y"             # 10
    "Z"             # 11
    "Target"        # 12
    "Target X"      # 13
    "Target Y"      # 14
    "Target Z"      # 15
    "Offset"        # 16
    ""              # 17
    ""              # 18
    ""              # 19
    "Pivot"         # 20
    "Pivot X"       # 21
    "Pivot Y"       # 22
    "Pivot Z"       # 23
    ""              # 24
    "Map Rotation X" # 25
    "Map Rotation Y" # 26
    "Map Rotation Z" # 27
    "Rotation Z"    # 28
    "Rotation Y"    # 29
    "Rotation X"    # 30
    ""              # 31
    "Scale X"       # 32
    "Scale Y"       # 33
    "Scale Z"       # 34
    "Colour"        # 35
    "Alpha"         # 36
    "Red"           # 37
    "Green"         # 38
    "Blue"          # 39
    "Key Speed"     # 40
    "Keys"          # 41
    "Tension"       # 42
    "Continuity"    # 43
    "Bias"          # 44
    "Lens"          # 45
    ""              # 46
    ""              # 47
    "Inner Cone"    # 48
    "Cone Angle"    # 49
    "Intensity"     # 50
    "Range"         # 51
    "Edge Exponent" # 52
    "Inner Glow Radius" # 53
    "Outer Glow Radius" # 54
    "Inner Fog Radius" # 55
    "Outer Fog Radius" # 56
    "Glow Intensity" # 57
    "Fog Intensity" # 58
    "Fog Colour 1"  # 59
    "Fog Colour 2"  # 60
    "Glow Colour 1" # 61
    "Glow Colour 2" # 62
    ""              # 63
    ""              # 64
    ""              # 65
    ""              # 66
    ""              # 67
    ""              # 68
    ""              # 69
    ""              # 70
    "Scene Factor"  # 71
    ""              # 72
    ""              # 73
    ""              # 74
    ""              # 75
    ""              # 76
    "Shadow Bias"   # 77
    "Shadow Depth Bias" # 78
    "Shadow Factor" # 79
    "Shadow Minimum" # 80
    "Shadow Samples" # 81
    ""              # 82
    "Interpolation" # 83
    "Key Acceleration"# 84
    ""              # 85
    "Background Colour" # 86
    ""              # 87
    ""              # 88
    "Visible"       # 89
    "Flare"         # 90
    ""              # 91
    ""              # 92
    "Mono"          # 93
    "Left"          # 94
    "Right"         # 95
    "Centre"        # 96
    "Rear Left"     # 97
    "Rear Right"    # 98
    "Low Frequency" # 99
    "Bones"         # 100
    ""              # 101
    ""              # 102
    ""              # 103
    "Source Radius" # 104
    "Strength"      # 105
    "Opacity"       # 106
    ""              # 107
    "Glow Falloff"  # 108
    "Fog Falloff"   # 109
    "Glow Shadow"   # 110
    "Fog Shadow"    # 111
    "Shadow Strength" # 112
    "Glow Smoke"    # 113
    "Fog Smoke"     # 114
    "Smoke Frequency" # 115
    "Smoke Floor"   # 116
    "Smoke Contrast" # 117
    "Smoke Density" # 118
    "Smoke Turbulence" # 119
    "Smoke Samples" # 120
    "Smoke Max Samples" # 121
    "Smoke Octaves" # 122
    "Smoke Fine Octaves" # 123
    "Smoke Amplitude" # 124
    "Smoke Gain"    # 125
    ""              # 126
    "Shadow Map Width" # 127
    "Shadow Map Height" # 128
    "Shadow Colour" # 129
    "Eye Separation" # 130
    "Convergence"   # 131
    "Transform"     # 132
    ""              # 133
    ""              # 134
    "Custom"        # 135
    "Background Colour" # 136
    "Background"    # 137
    "Sky Gradient"  # 138
    "Sky Colour 1"  # 139
    "Sky Colour 2"  # 140
    "Sky Gradient Value" # 141
    "Ground Gradient" # 142
    "Ground Colour 1" # 143
    "Ground Colour 2" # 144
    "Ground Gradient Value" # 145
    "Fog"           # 146
    "Fog Colour"    # 147
    "Fog End"       # 148
    "Fog Start"     # 149
    "Fog End Amount" # 150
    "Fog Start Amount" # 151
    ""              # 152
    ""              # 153
    ""              # 154
    ""              # 155
    ""              # 156
    ""              # 157
    ""              # 158
    "F-Number"      # 159
    "Focus Distance" # 160
    ""              # 161
    "Texture Maps"  # 162
    "Parameters"    # 163
    "Placement"     # 164
    "Projection"    # 165
    "Map Opacity"   # 166
    "Blur Amount"   # 167
    "Bump Scale"    # 168
    "Displacement Scale" # 169
    "Size"          # 170
    "Sweep"         # 171
    "Latitude Span" # 172
    "Latitude Shift" # 173
    "Map Radius"    # 174
    ""              # 175
    "Falloff X"     # 176
    "Falloff Y"     # 177
    "Falloff Z"     # 178
    "Light"         # 179
    "Shadows"       # 180
    "Fog"           # 181
    "Glow"          # 182
    "Stereo"        # 183
    "Depth of Field" # 184
    ""              # 185
    ""              # 186
    ""              # 187
    ""              # 188
    ""              # 189
    ""              # 190
    ""              # 191
    "Background"    # 192
    ""              # 193
    ""              # 194
    "Ease In"       # 195
    "Ease Out"      # 196
    ""              # 197
    "Shutter Angle" # 198
    "Deformations"  # 199
    "Effector"      # 200
    "Size"          # 201
    "Bone Strength" # 202
    "Falloff"       # 203
    "Inner Radius"  # 204
    "Outer Radius"  # 205
    "Flare Radius"  # 206
    "Shape Radius"  # 207
    ""              # 208
    ""              # 209
    ""              # 210
    ""              # 211
    "Scene"         # 212
    "Twist"        # 213
    "Pole Vector X" # 214
    "Pole Vector Y" # 215
    "Pole Vector Z" # 216
    "Area Shadow"   # 217
    "Shadow Source Radius" # 218
    "Constraints"   # 219
    "Frame Offset"  # 220
    "Vertical Offset" # 221
    "Horizontal Offset" # 222
    "Custom"        # 223 the folder of an element's custom channels
    "Radius"        # 224
    "Bone Blend"    # 225
    ""              # 226
    ""              # 227
    ""              # 228
    ""              # 229
    ""              # 230
    ""              # 231
    ""              # 232
    ""              # 233
    ""              # 234
    ""              # 235
    ""              # 236
    ""              # 237
    ""              # 238
    ""              # 239
    ""              # 240
    "Photons"       # 241
    "Photon Value 1" # 242
    "Photon Value 2" # 243
    "Joint Vector"  # 244
    ""              # 245
    ""              # 246
    ""              # 247
    ""              # 248
    ""              # 249
    ""              # 250
    ""              # 251
    "Global Illumination" # 252
    "GI Sampling"   # 253
    "GI Secondary"  # 254
    "GI Cache"      # 255
    "GI On"         # 256
    "GI Samples"    # 257
    ""              # 258
    "GI Value 1"    # 259
    "GI Value 2"    # 260
    "GI Value 3"    # 261
    "GI Value 4"    # 262
    "GI Switch 1"   # 263
    "GI Colour 1"   # 264
    "GI Switch 2"   # 265
    "GI Value 5"    # 266
    "GI Colour 2"   # 267
    "GI Switch 3"   # 268
    "GI Value 6"    # 269
    "GI Count"      # 270
    "GI Value 7"    # 271
    "GI Value 8"    # 272
    "HDR"           # 273
    "HDR Low"       # 274
    "HDR High"      # 275
    "HDR Tone"      # 276
    "Tone On"       # 277
    "Tone 1"        # 278
    "Tone 2"        # 279
    "Tone 3"        # 280
    "Angle"         # 281
    "GI Refinement" # 282
    "GI Refine"     # 283
    "GI Refine 1"   # 284
    "GI Refine 2"   # 285
    "GI Refine 3"   # 286
    "Area Size"     # 287
    "Area Width"    # 288
    "Area Height"   # 289
    "Area Light"    # 290
    "Two-Sided"     # 291
    "Sampling"      # 292
    "Area Samples"  # 293
    ""              # 294
    "Area Parameters" # 295
    "Area Parameter 1" # 296
    "Area Parameter 2" # 297
    ""              # 298
    ""              # 299
    ""              # 300
    "Shadow Optimisation" # 301
    "Range and Dropoff" # 302
    "Dropoff Distance" # 303
    "Dropoff 1"     # 304
    "Dropoff 2"     # 305
    "Emission"      # 306
    "Power"         # 307
    ""              # 308
    "Emission Count" # 309
    "Energy Bias"   # 310
    ""              # 311
    ""              # 312
    ""              # 313
    "Falloff Curve 1" # 314
    "Falloff Curve 2" # 315
    "Point 1 X"     # 316
    "Point 1 Y"     # 317
    "Point 2 X"     # 318
    "Point 2 Y"     # 319
    "Dropoff Percent" # 320
    "Area Value"    # 321
    "Area Shadow Optimisation" # 322
    "GI Value 9"    # 323
    "Shadow Value"  # 324
    "Displacement Offset" # 325
    ""              # 326
    ""              # 327
    ""              # 328
    ""              # 329
    ""              # 330
    ""              # 331
    ""              # 332
    ""              # 333
    ""              # 334
    ""              # 335
    "GI Refine Count" # 336
    ""              # 337
    ""              # 338
    ""              # 339
    ""              # 340
    "Photon Count"  # 341
    "Shadow Source Size" # 342
    "Beam Width"    # 343
    "Beam Height"   # 344
    ""              # 345
    ""              # 346
    ""              # 347
    ""              # 348
    ""              # 349
    ""              # 350
    ""              # 351
    ""              # 352
    ""              # 353
    ""              # 354
    ""              # 355
    ""              # 356
    ""              # 357
    ""              # 358
    "GI Cache Value" # 359
    ""              # 360
}

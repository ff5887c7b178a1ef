# Channel names: the fixed entries of the channel-name table.  An element
# kind's channel table maps each channel id to the entry its channels are
# named by; entries no table names yet are left empty.

resource 'STR#' 26000 {
    ""              # 1
    ""              # 2
    ""              # 3
    ""              # 4
    "Position"      # 5
    "Position X"    # 6
    "Position Y"    # 7
    "Position Z"    # 8
    ""              # 9
    ""              # 10
    ""              # 11
    "Target"        # 12
    "Target X"      # 13
    "Target Y"      # 14
    "Target Z"      # 15
    ""              # 16
    ""              # 17
    ""              # 18
    ""              # 19
    "Pivot"         # 20
    "Pivot X"       # 21
    "Pivot Y"       # 22
    "Pivot Z"       # 23
    ""              # 24
    ""              # 25
    ""              # 26
    ""              # 27
    "Rotation Z"    # 28
    "Rotation Y"    # 29
    "Rotation X"    # 30
    ""              # 31
    "Scale X"       # 32
    "Scale Y"       # 33
    "Scale Z"       # 34
    ""              # 35
    ""              # 36
    ""              # 37
    ""              # 38
    ""              # 39
    ""              # 40
    ""              # 41
    ""              # 42
    ""              # 43
    ""              # 44
    "Lens"          # 45
    ""              # 46
    ""              # 47
    ""              # 48
    ""              # 49
    "Intensity"     # 50
    ""              # 51
    ""              # 52
    ""              # 53
    ""              # 54
    ""              # 55
    ""              # 56
    ""              # 57
    ""              # 58
    ""              # 59
    ""              # 60
    ""              # 61
    ""              # 62
    ""              # 63
    ""              # 64
    ""              # 65
    ""              # 66
    ""              # 67
    ""              # 68
    ""              # 69
    ""              # 70
    ""              # 71
    ""              # 72
    ""              # 73
    ""              # 74
    ""              # 75
    ""              # 76
    ""              # 77
    ""              # 78
    ""              # 79
    ""              # 80
    ""              # 81
    ""              # 82
    ""              # 83
    ""              # 84
    ""              # 85
    ""              # 86
    ""              # 87
    ""              # 88
    "Visible"       # 89
    ""              # 90
    ""              # 91
    ""              # 92
    ""              # 93
    ""              # 94
    ""              # 95
    ""              # 96
    ""              # 97
    ""              # 98
    ""              # 99
    "Bones"         # 100
    ""              # 101
    ""              # 102
    ""              # 103
    ""              # 104
    ""              # 105
    ""              # 106
    ""              # 107
    ""              # 108
    ""              # 109
    ""              # 110
    ""              # 111
    ""              # 112
    ""              # 113
    ""              # 114
    ""              # 115
    ""              # 116
    ""              # 117
    ""              # 118
    ""              # 119
    ""              # 120
    ""              # 121
    ""              # 122
    ""              # 123
    ""              # 124
    ""              # 125
    ""              # 126
    ""              # 127
    ""              # 128
    ""              # 129
    "Eye Separation" # 130
    "Convergence"   # 131
    "Transform"     # 132
    ""              # 133
    ""              # 134
    "Custom"        # 135
    "Background Colour" # 136
    ""              # 137
    "Sky Gradient"  # 138
    "Sky Colour 1"  # 139
    "Sky Colour 2"  # 140
    "Sky Gradient Value" # 141
    "Ground Gradient" # 142
    "Ground Colour 1" # 143
    "Ground Colour 2" # 144
    "Ground Gradient Value" # 145
    ""              # 146
    ""              # 147
    ""              # 148
    ""              # 149
    ""              # 150
    ""              # 151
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
    ""              # 163
    ""              # 164
    ""              # 165
    ""              # 166
    ""              # 167
    ""              # 168
    ""              # 169
    ""              # 170
    ""              # 171
    ""              # 172
    ""              # 173
    ""              # 174
    ""              # 175
    ""              # 176
    ""              # 177
    ""              # 178
    ""              # 179
    ""              # 180
    ""              # 181
    ""              # 182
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
    ""              # 195
    ""              # 196
    ""              # 197
    "Shutter Angle" # 198
    "Deformations"  # 199
    ""              # 200
    ""              # 201
    ""              # 202
    ""              # 203
    ""              # 204
    ""              # 205
    ""              # 206
    ""              # 207
    ""              # 208
    ""              # 209
    ""              # 210
    ""              # 211
    ""              # 212
    ""              # 213
    ""              # 214
    ""              # 215
    ""              # 216
    ""              # 217
    ""              # 218
    ""              # 219
    "Frame Offset"  # 220
    "Vertical Offset" # 221
    "Horizontal Offset" # 222
    "Custom"        # 223 the folder of an element's custom channels
    "Radius"        # 224
}

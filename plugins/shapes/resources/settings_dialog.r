# The settings dialog (15000): the shape's controls by item number, one
# tab panel per kind; the estimates, preview, apply-now and the
# save-as-preferences box.  Colour items are plain buttons until the host
# has colour buttons: reading them keeps the record's colours.
resource 'WINT' 15000 {
    view ParentWindow {
        frame 0 0 1030 560
        view Popup { frame 10 10 260 30 id 3 label "Shape:" labelwidth 50 selected 0 entry "Plane" entry "Cube" entry "Cylinder" entry "Cone" entry "Sphere" entry "Torus" entry "Tube" entry "Capsule" entry "Teapot" entry "Rock" entry "Geodesic" entry "Uniform Polyhedron" entry "Super Ellipse" entry "Non-uniform Plane" entry "Non-uniform Cube" }
        view CheckBox { frame 10 36 170 52 id 4 title "Name the group" unchecked }
        view CheckBox { frame 10 54 170 70 id 6 title "Group option" unchecked }
        view CheckBox { frame 10 72 170 88 id 7 title "Texture coordinates" unchecked }
        view CheckBox { frame 10 90 170 106 id 196 title "Information option" unchecked }
        view CheckBox { frame 10 108 170 124 id 197 title "Triangulate" unchecked }
        view CheckBox { frame 10 126 170 142 id 34 title "Generate faces" unchecked }
        view PushButton { frame 180 124 260 144 id 9 title "Face colour" }
        view Popup { frame 10 150 180 170 id 35 label "Sticks:" labelwidth 60 selected 0 entry "None" entry "Lines" entry "Cylinders" }
        view PushButton { frame 180 150 260 170 id 11 title "Stick colour" }
        view EditText { frame 10 174 180 193 id 12 focusable box 110 174 180 193 label "Stick radius:" }
        view EditText { frame 10 196 130 215 id 13 focusable box 80 196 130 215 label "Latitude:" }
        view EditText { frame 135 196 255 215 id 14 focusable box 195 196 255 215 label "Render:" }
        view EditText { frame 10 218 130 237 id 15 focusable box 80 218 130 237 label "Longitude:" }
        view EditText { frame 135 218 255 237 id 16 focusable box 195 218 255 237 label "Render:" }
        view Popup { frame 10 244 180 264 id 36 label "Balls:" labelwidth 60 selected 0 entry "None" entry "Spikes" entry "Spheres" }
        view PushButton { frame 180 244 260 264 id 21 title "Ball colour" }
        view EditText { frame 10 268 180 287 id 22 focusable box 110 268 180 287 label "Ball radius:" }
        view EditText { frame 10 290 130 309 id 23 focusable box 80 290 130 309 label "Latitude:" }
        view EditText { frame 135 290 255 309 id 24 focusable box 195 290 255 309 label "Render:" }
        view EditText { frame 10 312 130 331 id 25 focusable box 80 312 130 331 label "Longitude:" }
        view EditText { frame 135 312 255 331 id 26 focusable box 195 312 255 331 label "Render:" }
        view StaticText { frame 10 340 110 356 text "Faces:" }
        view StaticText { frame 110 340 250 356 id 32 text "0" }
        view StaticText { frame 10 358 110 374 text "Render faces:" }
        view StaticText { frame 110 358 250 374 id 33 text "0" }
        view Group { frame 10 390 160 540 id 193 style 5 }
        view PushButton { frame 170 520 260 540 id 194 title "About" }
        view CheckBox { frame 270 400 470 416 id 195 title "Save as preferences" unchecked }
        view PushButton { frame 750 520 850 550 id 200 title "Apply now" }
        view OKButton { frame 950 520 1020 550 id 1 default title "OK" }
        view CancelButton { frame 870 520 940 550 id 2 cancel title "Cancel" }
        view TabControl { frame 270 10 1020 390 id 37
            label "Plane" label "Cube" label "Cylinder" label "Cone" label "Sphere" label "Torus" label "Tube" label "Capsule" label "Teapot" label "Rock" label "Geodesic" label "Solid" label "Super" label "NU Pl." label "NU Cube"
            view BranchItem panel0 { frame 270 40 1020 390
                view EditText { frame 280 44 540 63 id 39 focusable box 410 44 540 63 label "Horizontal:" }
                view EditText { frame 280 68 540 87 id 40 focusable box 410 68 540 87 label "Vertical:" }
                view EditText { frame 280 92 540 111 id 41 focusable box 410 92 540 111 label "Divisions:" }
                view EditText { frame 280 116 540 135 id 42 focusable box 410 116 540 135 label "Render divisions:" }
                view CheckBox { frame 280 140 480 156 id 43 title "Facing +axis" unchecked }
            }
            view BranchItem panel1 { frame 270 40 1020 390 hidden
                view EditText { frame 280 44 540 63 id 45 focusable box 410 44 540 63 label "X size:" }
                view EditText { frame 280 68 540 87 id 46 focusable box 410 68 540 87 label "Y size:" }
                view EditText { frame 280 92 540 111 id 47 focusable box 410 92 540 111 label "Z size:" }
                view EditText { frame 280 116 540 135 id 48 focusable box 410 116 540 135 label "Divisions:" }
                view EditText { frame 280 140 540 159 id 49 focusable box 410 140 540 159 label "Render divisions:" }
            }
            view BranchItem panel2 { frame 270 40 1020 390 hidden
                view EditText { frame 280 44 540 63 id 51 focusable box 410 44 540 63 label "Height:" }
                view EditText { frame 280 68 540 87 id 52 focusable box 410 68 540 87 label "Radius:" }
                view EditText { frame 280 92 540 111 id 53 focusable box 410 92 540 111 label "Latitude:" }
                view EditText { frame 280 116 540 135 id 54 focusable box 410 116 540 135 label "Render latitude:" }
                view EditText { frame 280 140 540 159 id 55 focusable box 410 140 540 159 label "Longitude:" }
                view EditText { frame 280 164 540 183 id 56 focusable box 410 164 540 183 label "Render longitude:" }
                view CheckBox { frame 280 188 480 204 id 57 title "Along the axis" unchecked }
                view Popup { frame 280 210 540 230 id 58 label "Caps:" labelwidth 130 selected 0 entry "Open" entry "One cap" entry "Two caps" }
            }
            view BranchItem panel3 { frame 270 40 1020 390 hidden
                view EditText { frame 280 44 540 63 id 65 focusable box 410 44 540 63 label "Height:" }
                view EditText { frame 280 68 540 87 id 66 focusable box 410 68 540 87 label "Radius:" }
                view EditText { frame 280 92 540 111 id 67 focusable box 410 92 540 111 label "Latitude:" }
                view EditText { frame 280 116 540 135 id 68 focusable box 410 116 540 135 label "Render latitude:" }
                view EditText { frame 280 140 540 159 id 69 focusable box 410 140 540 159 label "Longitude:" }
                view EditText { frame 280 164 540 183 id 70 focusable box 410 164 540 183 label "Render longitude:" }
                view Popup { frame 280 188 540 208 id 71 label "Axis:" labelwidth 130 selected 0 entry "+X" entry "+Y" entry "+Z" }
                view Popup { frame 280 214 540 234 id 72 label "or:" labelwidth 130 selected 0 entry "-X" entry "-Y" entry "-Z" }
                view CheckBox { frame 280 240 480 256 id 77 title "Base" unchecked }
            }
            view BranchItem panel4 { frame 270 40 1020 390 hidden
                view EditText { frame 280 44 540 63 id 79 focusable box 410 44 540 63 label "Radius:" }
                view EditText { frame 280 68 540 87 id 80 focusable box 410 68 540 87 label "Latitude:" }
                view EditText { frame 280 92 540 111 id 81 focusable box 410 92 540 111 label "Render latitude:" }
                view EditText { frame 280 116 540 135 id 82 focusable box 410 116 540 135 label "Longitude:" }
                view EditText { frame 280 140 540 159 id 83 focusable box 410 140 540 159 label "Render longitude:" }
                view Popup { frame 280 164 540 184 id 84 label "Axis:" labelwidth 130 selected 0 entry "+X" entry "+Y" entry "+Z" }
                view Popup { frame 280 190 540 210 id 85 label "or:" labelwidth 130 selected 0 entry "-X" entry "-Y" entry "-Z" }
                view CheckBox { frame 280 216 480 232 id 90 title "Closed" unchecked }
                view CheckBox { frame 280 238 480 254 id 91 title "Hemisphere" unchecked }
                view EditText { frame 280 260 540 279 id 92 focusable box 410 260 540 279 label "Angle:" }
            }
            view BranchItem panel5 { frame 270 40 1020 390 hidden
                view EditText { frame 280 44 540 63 id 94 focusable box 410 44 540 63 label "Ring radius:" }
                view EditText { frame 280 68 540 87 id 95 focusable box 410 68 540 87 label "Section radius:" }
                view EditText { frame 280 92 540 111 id 96 focusable box 410 92 540 111 label "Ring:" }
                view EditText { frame 280 116 540 135 id 97 focusable box 410 116 540 135 label "Render ring:" }
                view EditText { frame 280 140 540 159 id 98 focusable box 410 140 540 159 label "Section:" }
                view EditText { frame 280 164 540 183 id 99 focusable box 410 164 540 183 label "Render section:" }
                view CheckBox { frame 280 188 480 204 id 100 title "Along the axis" unchecked }
            }
            view BranchItem panel6 { frame 270 40 1020 390 hidden
                view EditText { frame 280 44 540 63 id 106 focusable box 410 44 540 63 label "Height:" }
                view EditText { frame 280 68 540 87 id 107 focusable box 410 68 540 87 label "Inner radius:" }
                view EditText { frame 280 92 540 111 id 116 focusable box 410 92 540 111 label "Outer radius:" }
                view EditText { frame 280 116 540 135 id 108 focusable box 410 116 540 135 label "Latitude:" }
                view EditText { frame 280 140 540 159 id 109 focusable box 410 140 540 159 label "Render latitude:" }
                view EditText { frame 280 164 540 183 id 110 focusable box 410 164 540 183 label "Longitude:" }
                view EditText { frame 280 188 540 207 id 111 focusable box 410 188 540 207 label "Render longitude:" }
                view CheckBox { frame 280 212 480 228 id 112 title "Along the axis" unchecked }
            }
            view BranchItem panel7 { frame 270 40 1020 390 hidden
                view EditText { frame 280 44 540 63 id 119 focusable box 410 44 540 63 label "Height:" }
                view EditText { frame 280 68 540 87 id 120 focusable box 410 68 540 87 label "Radius:" }
                view EditText { frame 280 92 540 111 id 121 focusable box 410 92 540 111 label "Latitude:" }
                view EditText { frame 280 116 540 135 id 122 focusable box 410 116 540 135 label "Render latitude:" }
                view EditText { frame 280 140 540 159 id 123 focusable box 410 140 540 159 label "Longitude:" }
                view EditText { frame 280 164 540 183 id 124 focusable box 410 164 540 183 label "Render longitude:" }
                view CheckBox { frame 280 188 480 204 id 125 title "Along the axis" unchecked }
                view Popup { frame 280 210 540 230 id 126 label "Ends:" labelwidth 130 selected 0 entry "Open" entry "One end" entry "Two ends" }
            }
            view BranchItem panel8 { frame 270 40 1020 390 hidden
                view EditText { frame 280 44 540 63 id 133 focusable box 410 44 540 63 label "Scale:" }
                view EditText { frame 280 68 540 87 id 134 focusable box 410 68 540 87 label "Detail:" }
                view EditText { frame 280 92 540 111 id 135 focusable box 410 92 540 111 label "Render detail:" }
            }
            view BranchItem panel9 { frame 270 40 1020 390 hidden
                view EditText { frame 280 44 540 63 id 137 focusable box 410 44 540 63 label "Radius:" }
                view EditText { frame 280 68 540 87 id 138 focusable box 410 68 540 87 label "Detail level:" }
                view EditText { frame 280 92 540 111 id 139 focusable box 410 92 540 111 label "Smoothness:" }
                view EditText { frame 280 116 540 135 id 140 focusable box 410 116 540 135 label "Random seed:" }
            }
            view BranchItem panel10 { frame 270 40 1020 390 hidden
                view EditText { frame 280 44 540 63 id 143 focusable box 410 44 540 63 label "Radius:" }
                view EditText { frame 280 68 540 87 id 144 focusable box 410 68 540 87 label "Subdivisions:" }
                view EditText { frame 280 92 540 111 id 145 focusable box 410 92 540 111 label "Eccentricity:" }
                view Popup { frame 280 116 540 136 id 147 label "Class:" labelwidth 130 selected 0 entry "Class 1" entry "Class 2" }
                view Popup { frame 280 142 540 162 id 148 label "Base:" labelwidth 130 selected 0 entry "Icosahedron" entry "Octahedron" entry "Tetrahedron" }
                view CheckBox { frame 280 168 480 184 id 149 title "Full sphere" unchecked }
                view CheckBox { frame 280 190 480 206 id 150 title "Buckyball" unchecked }
            }
            view BranchItem panel11 { frame 270 40 1020 390 hidden
                view Popup { frame 280 44 580 64 id 152 label "Solid:" labelwidth 60 selected 0 entry "Tetrahedron" entry "Truncated tetrahedron" entry "Octahemioctahedron" entry "Tetrahemihexahedron" entry "Octahedron" entry "Cube" entry "Cuboctahedron" entry "Truncated octahedron" entry "Truncated cube" entry "Rhombicuboctahedron" entry "Truncated cuboctahedron" entry "Snub cube" entry "Small cubicuboctahedron" entry "Great cubicuboctahedron" entry "Cubohemioctahedron" entry "Cubitruncated cuboctahedron" entry "Great rhombicuboctahedron" entry "Small rhombihexahedron" entry "Stellated truncated hexahedron" entry "Great truncated cuboctahedron" entry "Great rhombihexahedron" entry "Icosahedron" entry "Dodecahedron" entry "Icosidodecahedron" entry "Truncated icosahedron" entry "Truncated dodecahedron" entry "Rhombicosidodecahedron" entry "Truncated icosidodecahedron" entry "Snub dodecahedron" entry "Small ditrigonal icosidodecahedron" entry "Small icosicosidodecahedron" entry "Small snub icosicosidodecahedron" entry "Small dodecicosidodecahedron" entry "Small stellated dodecahedron" entry "Great dodecahedron" entry "Dodecadodecahedron" entry "Truncated great dodecahedron" entry "Rhombidodecadodecahedron" entry "Small rhombidodecahedron" entry "Snub dodecadodecahedron" entry "Ditrigonal dodecadodecahedron" entry "Great ditrigonal dodecicosidodecahedron" entry "Small ditrigonal dodecicosidodecahedron" entry "Icosidodecadodecahedron" entry "Icositruncated dodecadodecahedron" entry "Snub icosidodecadodecahedron" entry "Great ditrigonal icosidodecahedron" entry "Great icosicosidodecahedron" entry "Small icosihemidodecahedron" entry "Small dodecicosahedron" entry "Small dodecahemidodecahedron" entry "Great stellated dodecahedron" entry "Great icosahedron" entry "Great icosidodecahedron" entry "Great truncated icosahedron" entry "Rhombicosahedron" entry "Great snub icosidodecahedron" entry "Small stellated truncated dodecahedron" entry "Truncated dodecadodecahedron" entry "Inverted snub dodecadodecahedron" entry "Great dodecicosidodecahedron" entry "Small dodecahemicosahedron" entry "Great dodecicosahedron" entry "Great snub dodecicosidodecahedron" entry "Great dodecahemicosahedron" entry "Great stellated truncated dodecahedron" entry "Great rhombicosidodecahedron" entry "Great truncated icosidodecahedron" entry "Great inverted snub icosidodecahedron" entry "Great dodecahemidodecahedron" entry "Great icosihemidodecahedron" entry "Small retrosnub icosicosidodecahedron" entry "Great rhombidodecahedron" entry "Great retrosnub icosidodecahedron" entry "Great dirhombicosidodecahedron" entry "Pentagonal prism" }
                view EditText { frame 280 70 540 89 id 153 focusable box 410 70 540 89 label "Solid scale:" }
            }
            view BranchItem panel12 { frame 270 40 1020 390 hidden
                view EditText { frame 280 44 540 63 id 155 focusable box 410 44 540 63 label "Scale:" }
                view EditText { frame 280 68 540 87 id 167 focusable box 410 68 540 87 label "Power 1:" }
                view EditText { frame 280 92 540 111 id 168 focusable box 410 92 540 111 label "Power 2:" }
                view EditText { frame 280 116 540 135 id 156 focusable box 410 116 540 135 label "Latitude:" }
                view EditText { frame 280 140 540 159 id 157 focusable box 410 140 540 159 label "Render latitude:" }
                view EditText { frame 280 164 540 183 id 158 focusable box 410 164 540 183 label "Longitude:" }
                view EditText { frame 280 188 540 207 id 159 focusable box 410 188 540 207 label "Render longitude:" }
                view Popup { frame 280 212 540 232 id 160 label "Axis:" labelwidth 130 selected 0 entry "+X" entry "+Y" entry "+Z" }
                view Popup { frame 280 238 540 258 id 166 label "or:" labelwidth 130 selected 0 entry "-X" entry "-Y" entry "-Z" }
                view CheckBox { frame 280 264 480 280 id 169 title "Half shape" unchecked }
                view CheckBox { frame 280 286 480 302 id 165 title "Flat base" unchecked }
            }
            view BranchItem panel13 { frame 270 40 1020 390 hidden
                view EditText { frame 280 44 540 63 id 171 focusable box 410 44 540 63 label "Horizontal:" }
                view EditText { frame 280 68 540 87 id 172 focusable box 410 68 540 87 label "Vertical:" }
                view EditText { frame 280 92 540 111 id 173 focusable box 410 92 540 111 label "X divisions:" }
                view EditText { frame 280 116 540 135 id 174 focusable box 410 116 540 135 label "Render X:" }
                view EditText { frame 280 140 540 159 id 176 focusable box 410 140 540 159 label "Y divisions:" }
                view EditText { frame 280 164 540 183 id 177 focusable box 410 164 540 183 label "Render Y:" }
                view CheckBox { frame 280 188 480 204 id 175 title "Facing +axis" unchecked }
            }
            view BranchItem panel14 { frame 270 40 1020 390 hidden
                view EditText { frame 280 44 540 63 id 181 focusable box 410 44 540 63 label "X size:" }
                view EditText { frame 280 68 540 87 id 182 focusable box 410 68 540 87 label "Y size:" }
                view EditText { frame 280 92 540 111 id 183 focusable box 410 92 540 111 label "Z size:" }
                view EditText { frame 280 116 540 135 id 184 focusable box 410 116 540 135 label "X divisions:" }
                view EditText { frame 280 140 540 159 id 185 focusable box 410 140 540 159 label "Render X:" }
                view EditText { frame 280 164 540 183 id 186 focusable box 410 164 540 183 label "Y divisions:" }
                view EditText { frame 280 188 540 207 id 187 focusable box 410 188 540 207 label "Render Y:" }
                view EditText { frame 280 212 540 231 id 188 focusable box 410 212 540 231 label "Z divisions:" }
                view EditText { frame 280 236 540 255 id 189 focusable box 410 236 540 255 label "Render Z:" }
            }
            current panel0
        }
    }
}

# The alert and the notice: the message in "^0", and OK.
resource 'WINT' 9000 {
    view ParentWindow {
        frame 0 0 400 100
        view StaticText { frame 10 10 390 50 id 3 text "^0" }
        view OKButton { frame 320 64 390 90 id 1 default title "OK" }
    }
}
resource 'WINT' 9004 {
    view ParentWindow {
        frame 0 0 400 100
        view StaticText { frame 10 10 390 50 id 3 text "^0" }
        view OKButton { frame 320 64 390 90 id 1 default title "OK" }
    }
}

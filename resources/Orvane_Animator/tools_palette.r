# The tools palette (written by art/make_tools_palette_art.py).

# 'PITS' 1000: the button count, then per button 32 bytes of label, the base
# picture and the (column, row) cells of the two arrangements, big-endian.
resource 'PITS' 1000 raw {
    00000018  # count
    4D6F7665 00000000 00000000 00000000 00000000 00000000 00000000 00000000 000007DA 00000001 00000001 00000001 00000001  # 1 Move
    526F7461 74650000 00000000 00000000 00000000 00000000 00000000 00000000 000007E4 00000002 00000001 00000002 00000001  # 2 Rotate
    5363616C 65000000 00000000 00000000 00000000 00000000 00000000 00000000 000007EE 00000003 00000001 00000003 00000001  # 3 Scale
    5A6F6F6D 00000000 00000000 00000000 00000000 00000000 00000000 00000000 000007F8 00000001 00000002 00000004 00000001  # 4 Zoom
    50616E00 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000802 00000002 00000002 00000005 00000001  # 5 Pan
    47726964 00000000 00000000 00000000 00000000 00000000 00000000 00000000 0000080C 00000003 00000002 00000006 00000001  # 6 Grid
    536E6170 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000816 00000001 00000003 00000007 00000001  # 7 Snap
    4D617465 7269616C 00000000 00000000 00000000 00000000 00000000 00000000 00000820 00000002 00000003 00000008 00000001  # 8 Material
    4465666F 726D6174 696F6E73 00000000 00000000 00000000 00000000 00000000 000008C0 00000003 00000003 00000001 00000002  # 9 Deformations
    4D6F7270 68000000 00000000 00000000 00000000 00000000 00000000 00000000 0000082A 00000001 00000004 00000002 00000002  # 10 Morph
    4C696E6B 20446961 6C6F6700 00000000 00000000 00000000 00000000 00000000 00000834 00000002 00000004 00000003 00000002  # 11 Link Dialog
    4D6F6469 66792041 78697300 00000000 00000000 00000000 00000000 00000000 0000083E 00000003 00000004 00000004 00000002  # 12 Modify Axis
    536B696E 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000848 00000001 00000005 00000005 00000002  # 13 Skin
    436F6E73 74726169 6E740000 00000000 00000000 00000000 00000000 00000000 00000852 00000002 00000005 00000006 00000002  # 14 Constraint
    52656769 6F6E0000 00000000 00000000 00000000 00000000 00000000 00000000 0000085C 00000003 00000005 00000007 00000002  # 15 Region
    52656C69 6E6B0000 00000000 00000000 00000000 00000000 00000000 00000000 00000866 00000001 00000006 00000008 00000002  # 16 Relink
    53686F77 204F7074 696F6E73 00000000 00000000 00000000 00000000 00000000 00000870 00000002 00000006 00000001 00000003  # 17 Show Options
    48696465 204F7074 696F6E73 00000000 00000000 00000000 00000000 00000000 0000087A 00000003 00000006 00000002 00000003  # 18 Hide Options
    4C696E6B 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000884 00000001 00000007 00000003 00000003  # 19 Link
    556E6C69 6E6B0000 00000000 00000000 00000000 00000000 00000000 00000000 0000088E 00000002 00000007 00000004 00000003  # 20 Unlink
    4D617465 7269616C 20506963 6B000000 00000000 00000000 00000000 00000000 00000898 00000003 00000007 00000005 00000003  # 21 Material Pick
    4D617465 7269616C 20436C65 61720000 00000000 00000000 00000000 00000000 000008A2 00000001 00000008 00000006 00000003  # 22 Material Clear
    4C696768 74205069 636B0000 00000000 00000000 00000000 00000000 00000000 000008AC 00000002 00000008 00000007 00000003  # 23 Light Pick
    4C696768 7420436C 65617200 00000000 00000000 00000000 00000000 00000000 000008B6 00000003 00000008 00000008 00000003  # 24 Light Clear
}

# Base + 0 released, + 1 pressed, + 9 disabled.
resource 'cicn' 2010 { png "art/tools_2010.png" }
resource 'cicn' 2011 { png "art/tools_2011.png" }
resource 'cicn' 2019 { png "art/tools_2019.png" }
resource 'cicn' 2020 { png "art/tools_2020.png" }
resource 'cicn' 2021 { png "art/tools_2021.png" }
resource 'cicn' 2029 { png "art/tools_2029.png" }
resource 'cicn' 2030 { png "art/tools_2030.png" }
resource 'cicn' 2031 { png "art/tools_2031.png" }
resource 'cicn' 2039 { png "art/tools_2039.png" }
resource 'cicn' 2040 { png "art/tools_2040.png" }
resource 'cicn' 2041 { png "art/tools_2041.png" }
resource 'cicn' 2049 { png "art/tools_2049.png" }
resource 'cicn' 2050 { png "art/tools_2050.png" }
resource 'cicn' 2051 { png "art/tools_2051.png" }
resource 'cicn' 2059 { png "art/tools_2059.png" }
resource 'cicn' 2060 { png "art/tools_2060.png" }
resource 'cicn' 2061 { png "art/tools_2061.png" }
resource 'cicn' 2069 { png "art/tools_2069.png" }
resource 'cicn' 2070 { png "art/tools_2070.png" }
resource 'cicn' 2071 { png "art/tools_2071.png" }
resource 'cicn' 2079 { png "art/tools_2079.png" }
resource 'cicn' 2080 { png "art/tools_2080.png" }
resource 'cicn' 2081 { png "art/tools_2081.png" }
resource 'cicn' 2089 { png "art/tools_2089.png" }
resource 'cicn' 2240 { png "art/tools_2240.png" }
resource 'cicn' 2241 { png "art/tools_2241.png" }
resource 'cicn' 2249 { png "art/tools_2249.png" }
resource 'cicn' 2090 { png "art/tools_2090.png" }
resource 'cicn' 2091 { png "art/tools_2091.png" }
resource 'cicn' 2099 { png "art/tools_2099.png" }
resource 'cicn' 2100 { png "art/tools_2100.png" }
resource 'cicn' 2101 { png "art/tools_2101.png" }
resource 'cicn' 2109 { png "art/tools_2109.png" }
resource 'cicn' 2110 { png "art/tools_2110.png" }
resource 'cicn' 2111 { png "art/tools_2111.png" }
resource 'cicn' 2119 { png "art/tools_2119.png" }
resource 'cicn' 2120 { png "art/tools_2120.png" }
resource 'cicn' 2121 { png "art/tools_2121.png" }
resource 'cicn' 2129 { png "art/tools_2129.png" }
resource 'cicn' 2130 { png "art/tools_2130.png" }
resource 'cicn' 2131 { png "art/tools_2131.png" }
resource 'cicn' 2139 { png "art/tools_2139.png" }
resource 'cicn' 2140 { png "art/tools_2140.png" }
resource 'cicn' 2141 { png "art/tools_2141.png" }
resource 'cicn' 2149 { png "art/tools_2149.png" }
resource 'cicn' 2150 { png "art/tools_2150.png" }
resource 'cicn' 2151 { png "art/tools_2151.png" }
resource 'cicn' 2159 { png "art/tools_2159.png" }
resource 'cicn' 2160 { png "art/tools_2160.png" }
resource 'cicn' 2161 { png "art/tools_2161.png" }
resource 'cicn' 2169 { png "art/tools_2169.png" }
resource 'cicn' 2170 { png "art/tools_2170.png" }
resource 'cicn' 2171 { png "art/tools_2171.png" }
resource 'cicn' 2179 { png "art/tools_2179.png" }
resource 'cicn' 2180 { png "art/tools_2180.png" }
resource 'cicn' 2181 { png "art/tools_2181.png" }
resource 'cicn' 2189 { png "art/tools_2189.png" }
resource 'cicn' 2190 { png "art/tools_2190.png" }
resource 'cicn' 2191 { png "art/tools_2191.png" }
resource 'cicn' 2199 { png "art/tools_2199.png" }
resource 'cicn' 2200 { png "art/tools_2200.png" }
resource 'cicn' 2201 { png "art/tools_2201.png" }
resource 'cicn' 2209 { png "art/tools_2209.png" }
resource 'cicn' 2210 { png "art/tools_2210.png" }
resource 'cicn' 2211 { png "art/tools_2211.png" }
resource 'cicn' 2219 { png "art/tools_2219.png" }
resource 'cicn' 2220 { png "art/tools_2220.png" }
resource 'cicn' 2221 { png "art/tools_2221.png" }
resource 'cicn' 2229 { png "art/tools_2229.png" }
resource 'cicn' 2230 { png "art/tools_2230.png" }
resource 'cicn' 2231 { png "art/tools_2231.png" }
resource 'cicn' 2239 { png "art/tools_2239.png" }
resource 'cicn' 2290 { png "art/tools_2290.png" }
resource 'cicn' 2291 { png "art/tools_2291.png" }
resource 'cicn' 2299 { png "art/tools_2299.png" }
resource 'cicn' 2300 { png "art/tools_2300.png" }
resource 'cicn' 2301 { png "art/tools_2301.png" }
resource 'cicn' 2309 { png "art/tools_2309.png" }
resource 'cicn' 2310 { png "art/tools_2310.png" }
resource 'cicn' 2311 { png "art/tools_2311.png" }
resource 'cicn' 2319 { png "art/tools_2319.png" }
resource 'cicn' 2280 { png "art/tools_2280.png" }
resource 'cicn' 2281 { png "art/tools_2281.png" }
resource 'cicn' 2289 { png "art/tools_2289.png" }

# The buttons' tool tips.
resource 'STR#' 25603 {
    "Move (T on world axes, L on the element's own); Control-click with the angle constraint sets the angle"  # 1
    "Rotate (R)"  # 2
    "Scale (S)"  # 3
    "Zoom: drag a box in a view (double-click to keep the tool)"  # 4
    "Pan: drag a view (double-click to keep the tool)"  # 5
    "Show or hide the grid"  # 6
    "Snap to the grid"  # 7
    "Material of the selected group"  # 8
    "Deformations of the selected group"  # 9
    "Morph targets of the selected model"  # 10
    "Link of the selected element"  # 11
    "Modify the axes of the selected group"  # 12
    "Skin of the selected element"  # 13
    "Constraints of the selected element"  # 14
    "Render region: drag it in the camera view"  # 15
    "Relink the selected elements to their parents"  # 16
    "Show the display options of the selection"  # 17
    "Hide the display options of the selection"  # 18
    "Link: click the new parent of the selection"  # 19
    "Unlink the selected elements"  # 20
    "Material pick: click the material the selected groups share"  # 21
    "Stop the selected groups sharing a material"  # 22
    "Light pick: click the light the selected lights follow"  # 23
    "Clear the selected lights' picked light"  # 24
}

# The swatch grid's cursors: the dropper picks a colour, with a plus adds
# the current colour after the last, with a minus (F1 held) removes one.
resource 'crsr' 11001 {  # pick
    hotspot 0 14
    "..........###..."
    ".........#ooo#.."
    "........#ooooo#."
    "........#ooooo#."
    ".......#ooooo#.."
    "......#o#ooo#..."
    ".....#ooo###...."
    "....#ooo#......."
    "...#ooo#........"
    "..#ooo#........."
    ".#ooo#.........."
    ".#oo#..........."
    "#oo#............"
    "#o#............."
    "##.............."
    "................"
}

resource 'crsr' 11002 {  # add
    hotspot 0 14
    "..........###..."
    ".........#ooo#.."
    "........#ooooo#."
    "........#ooooo#."
    ".......#ooooo#.."
    "......#o#ooo#..."
    ".....#ooo###...."
    "....#ooo#......."
    "...#ooo#........"
    "..#ooo#....ooo.."
    ".#ooo#.....o#o.."
    ".#oo#....ooo#ooo"
    "#oo#.....o#####o"
    "#o#......ooo#ooo"
    "##.........o#o.."
    "...........ooo.."
}

resource 'crsr' 11003 {  # delete
    hotspot 0 14
    "..........###..."
    ".........#ooo#.."
    "........#ooooo#."
    "........#ooooo#."
    ".......#ooooo#.."
    "......#o#ooo#..."
    ".....#ooo###...."
    "....#ooo#......."
    "...#ooo#........"
    "..#ooo#........."
    ".#ooo#.........."
    ".#oo#....ooooooo"
    "#oo#.....o#####o"
    "#o#......ooooooo"
    "##.............."
    "................"
}

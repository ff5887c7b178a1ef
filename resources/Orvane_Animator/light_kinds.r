# The renderer's kind of each light type (1 camera, 2 infinite, 3 radial,
# 4 ambient, 5 spot, 6 tube, 7 area).  Renderer kinds: 0 a light at the
# camera, 1 ambient, 2 normal, 3 parallel.  An area light is a normal light
# whose 'AREA' record makes it an area light.

resource 'TABL' 1000 {
    default 2
    entries 0 3 2 1 2 2 2
}

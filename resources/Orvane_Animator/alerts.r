# Stop alerts of the scene's tools. Items no code shows yet are left empty.

resource 'STR#' 25102 {
    "" "" "" "" "" "" "" "" "" ""  # 1-10
    "" "" "" "" "" "" "" "" "" ""  # 11-20
    "" "" "" "" "" "" "" "" "" ""  # 21-30
    "" "" "" "" "" "" "" "" "" ""  # 31-40
    "" "" "" "" "" "" "" "" "" ""  # 41-50
    "" "" "" "" "" "" "" "" "" ""  # 51-60
    "" "" "" "" "" "" "" "" "" ""  # 61-70
    "" "" "" "" "" "" "" "" "" ""  # 71-80
    "" "" "" "" "" "" "" "" "" ""  # 81-90
    "" ""  # 91-92
    "The bone could not be added to the chain."  # 93 the bone-chain tool failed
}

# Texts of the element search.

resource 'STR#' 25122 {
    "*"  # 1 the wildcard character of search patterns (its first character counts)
}

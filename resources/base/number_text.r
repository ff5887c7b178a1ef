# The words of on/off number fields: entry 1 is "on", entry 2 "off".
resource 'STR#' 100 {
    "on"
    "off"
}

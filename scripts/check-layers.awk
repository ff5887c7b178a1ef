# The layer check's reading of the build, run by check-layers.sh with the
# files it prepares (see there); prints one line per fault, calls with "@"
# and their mangled symbol first, then "=" and the count of reaches the order
# still allows, and exits 1 when there is any fault.
function layer_of(lib) { return (lib in layer) ? layer[lib] : "none" }
function describe(lib) { return lib " (layer " layer_of(lib) ")" }
function parent(path) { return sub(/\/[^\/]*$/, "", path) ? path : "" }
function base_name(path) { sub(/^.*\//, "", path); return path }
# The path with "." and "dir/.." taken out, as the compiler reads it.
function normal(path,    n, k, parts, out, m, text) {
  n = split(path, parts, "/"); m = 0
  for (k = 1; k <= n; k++) {
    if (parts[k] == "" || parts[k] == ".") continue
    if (parts[k] == ".." && m > 0 && out[m] != "..") { m--; continue }
    out[++m] = parts[k]
  }
  text = substr(path, 1, 1) == "/" ? "/" : ""
  for (k = 1; k <= m; k++) text = text (k > 1 ? "/" : "") out[k]
  return text
}
# The libraries a repository file belongs to (a file some libraries compile
# both belongs to each): those that compile it, or its .cpp twin, else the
# one owning its folder or the nearest folder above.  None for a program's
# own sources and folders, nor under a tests, bench, fuzz or tools folder that
# no library claims.
function owner_of(path,    d, twin, b) {
  if (path in cached) return cached[path]
  if (path in source_owner) return cached[path] = source_owner[path]
  if (path in program_source) return cached[path] = ""
  twin = path; sub(/\.(h|hpp)$/, ".cpp", twin)
  if (twin != path && twin in source_owner) return cached[path] = source_owner[twin]
  d = parent(path)
  while (d != "") {
    if (d in dir_owner) return cached[path] = dir_owner[d]
    if (d in home_owner) return cached[path] = home_owner[d]
    if (d in program_dir) return cached[path] = ""
    b = base_name(d)
    if (b == "tests" || b == "bench" || b == "fuzz" || b == "tools" || b == "data") return cached[path] = ""
    d = parent(d)
  }
  # A header in the libraries' tree that no library owns: an interface of a
  # subsystem with no library yet.
  return cached[path] = "?"
}
# Test code (a test support library among it) may use other test code.
function in_tests(path) { return path ~ /(^|\/)(tests|bench|fuzz)\// }
# Whether a library reaches one of the owners (a list apart by spaces).
function reaches_any(lib, owners,    n, k, list) {
  n = split(owners, list, " ")
  for (k = 1; k <= n; k++) if (reaches(lib, list[k])) return 1
  return 0
}
function describe_all(owners,    n, k, list, text) {
  n = split(owners, list, " ")
  text = ""
  for (k = 1; k <= n; k++) text = text (k > 1 ? " and " : "") describe(list[k])
  return text
}
# A header reached through a library below that the order still allows to
# include it.
function allowed_below(lib, owners,    n, k, list, m, i, below) {
  n = split(owners, list, " ")
  m = split(reach[lib], below, " ")
  for (k = 1; k <= n; k++) for (i = 1; i <= m; i++) if ((below[i] " " list[k]) in allowed) return 1
  return 0
}
# Notes a library built before one of its files last changed.
function newer(lib, built, path) {
  if ((path in mtime) && (built in mtime) && mtime[path] > mtime[built] && !(lib in stale)) stale[lib] = path
}
function reaches(lib, other) { return lib == other || index(reach[lib], " " other " ") > 0 }
# A reach the order still allows while it is being mended is counted, not
# refused.
function fault(from, to, text) {
  sub(/ .*/, "", to)
  if ((from " " to) in allowed) { tolerated++; allowance_used[from " " to] = 1; return }
  print text; faults++
}
BEGIN {
  while ((getline line < ORDER) > 0) {
    sub(/#.*/, "", line)
    if (line ~ /^allow /) {
      split(line, a, /[ \t:]+/)
      allowed[a[2] " " a[3]] = 1
      continue
    }
    if (line !~ /^[a-z0-9_]+:/) continue
    name = line; sub(/:.*/, "", name)
    rest = line; sub(/^[^:]*:/, "", rest)
    n = split(rest, libs, /[ \t]+/)
    for (i = 1; i <= n; i++) if (libs[i] != "") layer[libs[i]] = name
  }
  while ((getline line < MTIMES) > 0) {
    split(line, f, "\t")
    mtime[f[2]] = f[1]
  }
  while ((getline line < MANIFEST) > 0) {
    split(line, f, "\t")
    kind = f[1]; lib = f[2]
    n = split(f[4], srcs, "|")
    for (i = 1; i <= n; i++) {
      if (srcs[i] == "") continue
      if (kind == "library") {
        joined = (srcs[i] in source_owner) ? source_owner[srcs[i]] " " lib : lib
        source_owner[srcs[i]] = joined
        compiled_by[normal(TOP "/" srcs[i])] = joined
        newer(lib, f[3], srcs[i])
      }
      else {
        program_source[srcs[i]] = 1
        program_dir[parent(srcs[i])] = 1
      }
    }
    if (kind != "library") continue
    n = split(f[5], dirs, "|")
    for (i = 1; i <= n; i++) if (dirs[i] != "") dir_owner[dirs[i]] = lib
    if (f[6] != "" && !(f[6] in home_owner)) home_owner[f[6]] = lib
    reach[lib] = " " lib " "
    n = split(f[7], closure, "|")
    for (i = 1; i <= n; i++) if (closure[i] != "") reach[lib] = reach[lib] closure[i] " "
    libraries[lib] = 1
    lib_file[lib] = f[3]
    shared[lib] = (f[3] ~ /\.so$/)
    closure_of[lib] = " " f[7] " "; gsub(/\|/, " ", closure_of[lib])
    n = split(f[9], ds, "|")
    for (i = 1; i <= n; i++) if (ds[i] != "") direct[lib, ds[i]] = 1
  }
  # A folder a library names wins over one that only holds its CMakeLists, and
  # a library's folder over a program's.
  for (d in dir_owner) { delete home_owner[d]; delete program_dir[d] }
  for (d in home_owner) delete program_dir[d]
  while ((getline line < FILES) > 0) exists[line] = 1

  # Includes.
  while ((getline line < INCLUDES) > 0) {
    file = line; sub(/:.*/, "", file)
    rest = substr(line, length(file) + 2)
    number = rest; sub(/:.*/, "", number)
    header = rest; sub(/^[^"<]*["<]/, "", header); sub(/[">].*$/, "", header)
    from = owner_of(file)
    if (from == "" || from == "?") continue
    # A file two libraries compile must stay within what both link.
    nfrom = split(from, froms, " ")
    header = normal(header)
    if (!(header in exists)) {
      local = normal(parent(file) "/" header)
      if (!(local in exists)) continue
      header = local
    }
    to = owner_of(header)
    for (j = 1; j <= nfrom; j++) shown_include[froms[j], header] = 1
    if (to == "" && in_tests(file)) continue
    if (to == "") {
      fault(from, "?", file ":" number ": includes " header ", which belongs to a program or a test, not to a library")
      continue
    }
    if (to == "?") {
      fault(from, "?", file ":" number ": includes " header ", which belongs to no library: give its folder one")
      continue
    }
    nto = split(to, tos, " ")
    for (j = 1; j <= nfrom; j++) for (k = 1; k <= nto; k++) used[froms[j], tos[k]] = 1
    for (j = 1; j <= nfrom; j++) if (!reaches_any(froms[j], to))
      fault(froms[j], to, file ":" number ": includes " header " of " describe_all(to) ", which " describe(froms[j]) " does not link")
  }

  # The headers each object of a library was compiled with, which the lines
  # above may not show: an include by macro, through another include folder,
  # or through a header of no library.  Each reached header once per library.
  top = TOP "/"
  real_top = REAL_TOP "/"
  while ((getline line < DEP_FILES) > 0) {
    split(line, f, "\t")
    real_file[f[1]] = (index(f[2], real_top) == 1) ? substr(f[2], length(real_top) + 1) : ""
  }
  while ((getline line < DEPS) > 0) {
    if (line !~ /^ /) {
      lib = ""; source = ""
      if (match(line, /CMakeFiles\/[^\/]+\.dir\//)) {
        lib = substr(line, RSTART + 11, RLENGTH - 16)
        if (!(lib in libraries)) lib = ""
      }
      continue
    }
    if (lib == "") continue
    path = substr(line, 5)
    # The first is the object's source, by the path the build names it: one
    # the library compiles (a generated one among them) or one of its files
    # (one named by a generator expression); stale entries of a source no
    # longer this library's are left out.
    if (source == "") {
      full = normal(substr(path, 1, 1) == "/" ? path : BUILD "/" path)
      source = (index(full, top) == 1) ? substr(full, length(top) + 1) : full
      source_libs = (full in compiled_by) ? compiled_by[full] : (source in exists) ? owner_of(source) : ""
      if (index(" " source_libs " ", " " lib " ") == 0) lib = ""
      else { objects_read++; newer(lib, lib_file[lib], source) }
      continue
    }
    header = real_file[path]
    if (!(header in exists)) continue
    newer(lib, lib_file[lib], header)
    if ((lib, header) in shown_include) continue
    shown_include[lib, header] = 1
    to = owner_of(header)
    if (to == "" && in_tests(source)) continue
    if (to == "" || to == "?") {
      fault(lib, "?", source ": is compiled with " header ", which belongs to " (to == "" ? "a program or a test" : "no library"))
      continue
    }
    if (reaches_any(lib, to) || allowed_below(lib, to)) continue
    fault(lib, to, source ": is compiled with " header " of " describe_all(to) " (through its includes), which " describe(lib) " does not link")
  }

  # A log that names no library's object would check no include.
  if (objects_read == 0) { print "the Ninja log of the build records no object of a library"; exit 2 }
  # Calls read from a library older than its sources are not those sources'.
  for (lib in stale) {
    print lib " is older than " stale[lib] ": build first"
    out_of_date++
  }
  if (out_of_date) exit 2

  # Calls.
  while ((getline line < DEFINED) > 0) {
    split(line, f, "\t")
    defs[f[1]] = defs[f[1]] " " f[2]
    if (f[3] ~ /^[WV]$/) weak[f[1]] = weak[f[1]] " " f[2]
    else if (f[3] ~ /^[TDBRGS]$/) strong[f[1]] = strong[f[1]] " " f[2]
  }
  # A weak definition gives way to a strong one where both are linked: the
  # lower library's own code then runs the upper one's.
  for (sym in weak) {
    if (!(sym in strong)) continue
    nw = split(weak[sym], weaks, " ")
    ns = split(strong[sym], strongs, " ")
    for (j = 1; j <= nw; j++) for (k = 1; k <= ns; k++) {
      if (reaches(weaks[j], strongs[k]) || (weaks[j], strongs[k], sym) in overridden) continue
      overridden[weaks[j], strongs[k], sym] = 1
      fault(weaks[j], strongs[k], "@" weaks[j] " defines " sym " weakly, which " describe(strongs[k]) \
            " overrides: a call up, which " describe(weaks[j]) " does not link")
    }
  }
  while ((getline line < NEEDED) > 0) {
    split(line, f, "\t")
    lib = f[1]; sym = f[3]
    if (!(sym in defs) || index(defs[sym] " ", " system ")) continue
    n = split(defs[sym], owners, " ")
    ok = 0
    for (k = 1; k <= n; k++) if (reaches(lib, owners[k])) { ok = 1; used[lib, owners[k]] = 1 }
    if (ok) continue
    text = ""
    for (k = 1; k <= n; k++) if (!(owners[k] in shown)) { text = text (text == "" ? "" : ", ") describe(owners[k]); shown[owners[k]] = 1 }
    delete shown
    fault(lib, owners[1], "@" lib "(" f[2] ") needs " sym ", defined in " text ", which " describe(lib) " does not link")
  }
  # Every library a library links directly is one it uses: its headers or
  # its symbols, or, for a shared library, those of a library built into it.
  for (key in direct) {
    if (key in used) continue
    split(key, kk, SUBSEP)
    if (shared[kk[2]]) {
      found = 0
      for (other in used) {
        split(other, oo, SUBSEP)
        if (oo[1] == kk[1] && index(closure_of[kk[2]], " " oo[2] " ")) { found = 1; break }
      }
      if (found) continue
    }
    fault(kk[1], kk[2], kk[1] " links " describe(kk[2]) " but uses nothing of it: take it out of its links")
  }
  for (pair in allowed) if (!(pair in allowance_used)) {
    split(pair, p, " ")
    print "cmake/library_layers.txt allows " p[1] " to reach " p[2] ", which it no longer does: take the line out"
    faults++
  }
  print "=" tolerated + 0
  exit faults > 0
}

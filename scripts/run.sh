#!/usr/bin/env bash
# Installs what is missing, builds the five programs (no tests, no
# benchmarks) and starts the animation program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage() {
  cat <<'TEXT'
Usage: scripts/run.sh [PROGRAM-ARGUMENT]...
       scripts/run.sh render CONTROL_FILE...
       scripts/run.sh farm
       scripts/run.sh --build-only | --help
Installs the missing Debian packages, builds the programs into build/ and
then:
  (no command)    starts the animation program Orvane_Animator with the
                  arguments given (files to open; see build/animator/Orvane_Animator --help).
                  Without a reachable display it runs without a window and says so;
                  given no file then, it has nothing to do and exits with status 3.
  render FILE...  renders the control files (.ccn) through the front end Radeda
                  without a window, then exits with its status.
  farm            renders the sample's farm job on this machine without a
                  window: a render slave and the render manager (folders of
                  their own, in a scratch folder) over TCP; the frames land in
                  build/samples/farm-frames/. Exits 0 when the job finished.
  --build-only    stops after the build.
  --help          prints this and exits.
A second run with nothing changed starts at once.
TEXT
}
command=run
case "${1:-}" in
  --help | -h) usage; exit 0 ;;
  --build-only) command=build; shift ;;
  render)
    command=render; shift
    if [ "$#" -eq 0 ]; then
      echo "scripts/run.sh: render needs at least one control file" >&2
      usage >&2
      exit 2
    fi ;;
  farm)
    command=farm; shift
    if [ "$#" -ne 0 ]; then
      echo "scripts/run.sh: farm takes no arguments" >&2
      usage >&2
      exit 2
    fi ;;
esac
"$top/scripts/install-deps.sh"
SUITE_BUILD_TARGETS=programs "$top/scripts/build.sh" "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
case "$command" in
  build) exit 0 ;;
  render) exec env -u DISPLAY "$top/build/front_end/Radeda" -- "$@" ;;
  farm) exec "$top/scripts/farm-sample.sh" "$top/build" ;;
  run) exec "$top/build/animator/Orvane_Animator" "$@" ;;
esac

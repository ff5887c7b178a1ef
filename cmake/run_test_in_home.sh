#!/bin/sh
# Runs one test program with HOME, the XDG folders and TMPDIR in a scratch
# folder of its own test case, made empty first: cases that run side by side
# never share settings, sockets or temporary files, and no run sees what an
# earlier one left.
# Usage: run_test_in_home.sh <folder of the program's homes> <program> [args...]
set -eu
base=$1
shift
case_name=list
for arg in "$@"; do
  case $arg in --gtest_filter=*) case_name=${arg#--gtest_filter=} ;; esac
done
# A short name keeps socket paths under the system's limit.
home=$base/$(printf '%s' "$case_name" | cksum | cut -d' ' -f1)
rm -rf "$home"
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/run" "$home/tmp" "$home/Desktop"
chmod 700 "$home/run"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/tmp"
exec "$@"

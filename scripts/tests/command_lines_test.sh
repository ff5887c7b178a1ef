#!/usr/bin/env bash
# Every program answers --help and --version on standard output with status
# 0, and a wrong option with its usage on standard error and status 2.
# Usage: command_lines_test.sh VERSION PROGRAM...
set -u
version=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The programs must not reach a display or the user's folders.
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_CACHE_HOME=$scratch/cache
export TMPDIR=$scratch
unset DISPLAY
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for program in "$@"; do
  name=$(basename "$program")
  out=$("$program" --help 2>"$scratch/err"); status=$?
  [ "$status" = 0 ] || fail "$name --help exits $status"
  case "$out" in "Usage: $name "*) ;; *) fail "$name --help does not start with its usage: ${out%%$'\n'*}" ;; esac
  grep -q -- '--version' <<<"$out" || fail "$name --help does not list --version"
  grep -q '^Exit status:' <<<"$out" || fail "$name --help does not give its exit statuses"
  [ -s "$scratch/err" ] && fail "$name --help writes to standard error: $(cat "$scratch/err")"
  grep -q '^$' <<<"${out%%$'\n'*}" && fail "$name --help starts with a blank line"

  out=$("$program" --version 2>/dev/null); status=$?
  [ "$status" = 0 ] || fail "$name --version exits $status"
  [ "$out" = "$name $version" ] || fail "$name --version prints '$out'"

  out=$("$program" --no-such-option 2>"$scratch/err"); status=$?
  [ "$status" = 2 ] || fail "$name with an unknown option exits $status"
  [ -z "$out" ] || fail "$name with an unknown option writes to standard output: $out"
  head -n 1 "$scratch/err" | grep -q "^$name: unknown option --no-such-option$" ||
    fail "$name with an unknown option says: $(head -n 1 "$scratch/err")"
  grep -q "^Usage: $name " "$scratch/err" || fail "$name with an unknown option gives no usage"
done
exit $((failures > 0))

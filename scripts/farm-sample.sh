#!/usr/bin/env bash
# Renders the sample's farm job on this machine: a render slave and the
# render manager, each with settings and data folders of its own in a
# scratch folder, so the user's own farm settings and jobs stay as they are.
# The manager hands the frames to its own renderer and to the slave over
# TCP; its log is shown as it goes.  The frames land in
# BUILD_DIR/samples/farm-frames/.
# Usage: scripts/farm-sample.sh BUILD_DIR
# Exit status: 0 the job finished, 1 it did not (the programs' errors are
# shown), 2 wrong usage or no farm job in the build.
set -euo pipefail
if [ "$#" -ne 1 ] || [ "$1" = --help ]; then
  echo "Usage: scripts/farm-sample.sh BUILD_DIR" >&2
  exit 2
fi
if ! build=$(cd "$1" 2>/dev/null && pwd); then
  echo "farm-sample.sh: no build folder $1" >&2
  exit 2
fi
samples=$build/samples
manager_program=$build/farm/manager/program/Kestrova
slave_program="$build/farm/slave/Kestrova Slave"
jobs=("$samples"/farm-job/*)
if [ "${#jobs[@]}" -ne 1 ] || [ ! -d "${jobs[0]}" ]; then
  echo "farm-sample.sh: $samples/farm-job/ holds no farm job; build the target 'programs' first" >&2
  exit 2
fi
for program in "$manager_program" "$slave_program"; do
  if [ ! -x "$program" ]; then
    echo "farm-sample.sh: $program is not built; build the target 'programs' first" >&2
    exit 2
  fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/farm-sample.XXXXXX")
slave_pid='' manager_pid='' follow_pid=''
# The processes started with this run's folders: the two programs and the
# front ends they started, which would stay behind them (and a slave does not
# start beside its front end running).
run_processes() {
  local environ
  for environ in $(grep -lzxE "TMPDIR=$scratch/(slave|manager)/tmp" /proc/[0-9]*/environ 2>/dev/null); do
    environ=${environ#/proc/}
    echo "${environ%/environ}"
  done
}
finish() {
  local pids pid left i
  [ -n "$follow_pid" ] && { kill "$follow_pid" 2>/dev/null || true; }
  pids=$(run_processes)
  # shellcheck disable=SC2086
  [ -n "$pids" ] && { kill -TERM $pids 2>/dev/null || true; }
  # Ten seconds to quit, then they are killed.
  for ((i = 0; i < 100; i++)); do
    left=''
    # A program of this script that ended stays a zombie until waited for.
    for pid in $pids; do grep -qs '^State:[[:space:]]*[^Z]' "/proc/$pid/status" && left="$left $pid"; done
    [ -z "$left" ] && break
    sleep 0.1
  done
  # shellcheck disable=SC2086
  [ -n "$left" ] && { kill -KILL $left 2>/dev/null || true; }
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap finish EXIT
trap 'exit 1' INT TERM

# A port nothing listens on, from $1 up, not in the list after it.
free_port() {
  local port=$1
  shift
  for ((; port < 65535; port++)); do
    case " $* " in *" $port "*) continue ;; esac
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
  echo "farm-sample.sh: no free port from $1" >&2
  return 1
}

# Runs a program with the folders of one machine of the farm and without a
# window (its front end too), through exec, so that started with "&" the pid
# in $! is the program's own.  Without XDG_RUNTIME_DIR its single-instance
# lock lies under its own TMPDIR: a manager or slave the user runs keeps his.
machine() {
  local root=$scratch/$1
  shift
  mkdir -p "$root/home" "$root/config" "$root/data" "$root/cache" "$root/tmp"
  exec env -u DISPLAY -u XDG_RUNTIME_DIR HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
    XDG_CACHE_HOME="$root/cache" TMPDIR="$root/tmp" "$@"
}

# The slave listens on its port; the manager's own renderer meets its front
# end in the shared block of the port in the slave settings of its folders,
# so neither takes the block of a farm the user runs on port 1616.
slave_port=$(free_port 1617)
local_port=$(free_port $((slave_port + 1)) "$slave_port")
(machine slave "$slave_program" --set-port "$slave_port") 2>/dev/null
(machine manager "$slave_program" --set-port "$local_port") 2>/dev/null

rm -rf "$samples/farm-frames"
mkdir -p "$samples/farm-frames" "$scratch/manager/data/Orvane/Kestrova Jobs"
cp -r "${jobs[0]}" "$scratch/manager/data/Orvane/Kestrova Jobs/"

machine slave "$slave_program" --headless >"$scratch/slave.log" 2>&1 &
slave_pid=$!
for ((i = 0; i < 600; i++)); do
  grep -q '^Status:  Waiting' "$scratch/slave.log" && break
  if ! kill -0 "$slave_pid" 2>/dev/null; then
    echo "farm-sample.sh: the slave ended before it listened:" >&2
    cat "$scratch/slave.log" >&2
    exit 1
  fi
  sleep 0.1
done
echo "farm-sample.sh: slave listening on 127.0.0.1:$slave_port; starting the manager with the sample's job"

machine manager "$manager_program" --headless --add-slave "127.0.0.1:$slave_port" \
  >"$scratch/manager.log" 2>"$scratch/manager-errors.log" &
manager_pid=$!
tail -n +1 -f --pid="$manager_pid" "$scratch/manager.log" &
follow_pid=$!

finished=no
for ((i = 0; i < 6000; i++)); do
  if grep -q '^Finished stitching job Sample' "$scratch/manager.log"; then finished=yes; break; fi
  # A job in error, or a message of the manager (a damaged job, a slave it
  # cannot use), waits for the user in its window: here it ends the run.
  grep -q '^An error was encountered in job ' "$scratch/manager.log" && break
  grep -qv '^Kestrova: no farm key is set' "$scratch/manager-errors.log" && break
  kill -0 "$manager_pid" 2>/dev/null || break
  sleep 0.1
done
sleep 0.2  # the last line shown before the end is said
if [ "$finished" = no ]; then
  echo "farm-sample.sh: the job did not finish; the manager said:" >&2
  cat "$scratch/manager-errors.log" >&2
  echo "and the slave:" >&2
  cat "$scratch/slave.log" >&2
  exit 1
fi
kill -0 "$slave_pid" 2>/dev/null || echo "farm-sample.sh: the slave ended during the job" >&2
echo "farm-sample.sh: the frames are in $samples/farm-frames/:"
ls "$samples/farm-frames"

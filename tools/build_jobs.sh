#!/usr/bin/env bash
# Prints how many compile jobs to run now: one a core, but no more than the available
# memory holds at about 1.5 GB a job, so a small or busy machine builds slower instead of
# having the compiler killed. ARDEKO_JOBS, when set, is used as it stands.
#   cmake --build build --parallel "$(tools/build_jobs.sh)"
set -euo pipefail

if [ -n "${ARDEKO_JOBS:-}" ]; then
  echo "$ARDEKO_JOBS"
  exit 0
fi
cores=$(nproc)
available_kib=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
by_memory=$(( ${available_kib:-0} / (1536 * 1024) ))
jobs=$(( by_memory < cores ? by_memory : cores ))
echo $(( jobs < 1 ? 1 : jobs ))

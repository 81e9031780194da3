#!/usr/bin/env bash
# Sets up and builds Ardeko, then starts the editor.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
exec build/ardeko

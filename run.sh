#!/usr/bin/env bash
# Sets up and builds the editor (the program and its help file only), then starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh ardeko_installable
exec build/ardeko "$@"

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. The server tests also run against
# PostgreSQL when TP_TEST_PG names a server (.ci/run starts a throw-away one).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/build.sh"
build="${TP_BUILD_DIR:-$here/build}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"

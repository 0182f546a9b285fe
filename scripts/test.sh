#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. The server tests also run against
# PostgreSQL when TP_TEST_PG names a server (.ci/run starts a throw-away one).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/build.sh"
build="${TP_BUILD_DIR:-$here/build}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# Twice as many entries as processors: many of them spend much of their time waiting (time limits,
# deliberate delays, answers of the server in the test and of PostgreSQL), and on two processors
# four at once finished in a sixth less time than two, six no sooner than four.
ctest --output-on-failure -j "$(( $(nproc) * 2 ))" "$@"

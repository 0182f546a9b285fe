#!/usr/bin/env bash
# Runs the system on its embedded default: the application server with an SQLite account set
# (created on first start), then the back-office client. Settings and data live beside the
# programs, in build/bin.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/build.sh"
build="${TP_BUILD_DIR:-$here/build}"
run="$build/bin"
if [ ! -f "$run/Tavrix_Pelmo.ini" ]; then
  printf '[server]\nport=8081\nbind=127.0.0.1\nengine=sqlite\ndata=data\n' > "$run/Tavrix_Pelmo.ini"
fi
if [ ! -f "$run/SysSetup.ini" ]; then
  printf '[user]\nserver_name=127.0.0.1\nserver_port=8081\nSoftVer=1\n' > "$run/SysSetup.ini"
fi
cd "$run"
if [ -x "$run/Tavrix_Pelmo_Client" ]; then
  # installation type 1: the client starts the server itself when nothing answers on port 8081
  exec "$run/Tavrix_Pelmo_Client"
else
  exec "$run/Tavrix_Pelmo" --settings "$run/Tavrix_Pelmo.ini"
fi

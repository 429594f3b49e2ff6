#!/usr/bin/env bash
# Runs a command on the current X display with openbox managing the windows (maximising and resizing
# need a window manager), then stops openbox.  with_openbox.sh COMMAND...
set -u
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -d "$here/node_modules/selenium-webdriver" ]; then
  echo "tests/page/node_modules is missing: run 'npm ci' in tests/page" >&2
  exit 1
fi
openbox >/dev/null 2>&1 &
wm=$!
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$status"

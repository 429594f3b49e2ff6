#!/usr/bin/env bash
# Runs page tests (node's test runner) against the automation build, on a virtual display with a
# session bus of its own.  run_page_tests.sh BINARY TEST.mjs...
set -euo pipefail
binary=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -d "$here/../page/node_modules/selenium-webdriver" ]; then
  echo "tests/page/node_modules is missing: run 'npm ci' in tests/page" >&2
  exit 1
fi
export TOLVO_AUTOMATION_BINARY=$binary
exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- node --test --test-concurrency=1 "$@"

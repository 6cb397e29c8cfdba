#!/usr/bin/env bash
# Installs what is needed, builds, and starts the host on its embedded SQLite default
# (arguments are passed on to cwqq-host, e.g. --db postgresql://user@host/books).
set -euo pipefail
cd "$(dirname "$0")/.."

# Said before the build, so a machine without a display learns it at once.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): cwqq-host is a desktop" >&2
  echo "program and needs one. Run it from a desktop session, or under a virtual display:" >&2
  echo "  xvfb-run -a scripts/run.sh" >&2
  echo "To build without starting it: scripts/install-deps.sh && scripts/build.sh" >&2
  exit 1
fi

bash scripts/install-deps.sh
bash scripts/build.sh
build_dir=${BUILD_DIR:-build}
exec "$build_dir/bin/cwqq-host" "$@"

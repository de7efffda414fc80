#!/usr/bin/env bash
# Installs what is missing, builds and starts Zeq Ombrex.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Nessuno schermo disponibile (DISPLAY non impostato): avviare con  xvfb-run -a bash scripts/run.sh  oppure da una sessione grafica." >&2
  exit 1
fi
exec "${ZEQ_BUILD_DIR:-build}/src/zeqombrex"

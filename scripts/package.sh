#!/usr/bin/env bash
# Installs what is missing, builds a release with Debian's hardening flags in
# build-package/ (or $ZEQ_PACKAGE_BUILD_DIR) and makes the Debian package
# there, to install with  apt install ./build-package/zeqombrex_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${ZEQ_PACKAGE_BUILD_DIR:-build-package}
# Debian's release flags (fortified functions, stack protector, full RELRO,
# immediate binding); CMake reads no CPPFLAGS, so they join the C++ flags.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CPPFLAGS $CXXFLAGS"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
(cd "$BUILD_DIR" && cpack -G DEB)
ls -l "$BUILD_DIR"/zeqombrex_*.deb

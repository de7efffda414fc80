#!/usr/bin/env bash
# Installs what building, running and testing Zeq Ombrex needs on Debian 12.
# Both README commands call it; it only touches apt when something is missing.
set -euo pipefail

PACKAGES=(
  # build (pkg-config: src/CMakeLists.txt finds dxflib through it)
  cmake g++ ninja-build pkg-config qt6-base-dev qt6-svg-dev
  # linear algebra (Eigen: least squares of the station set-up) and instrument downloads (Total Open Station)
  libeigen3-dev totalopenstation
  # the adjustment's tests: quantiles of the χ² and normal distributions (Boost.Math, headers only)
  libboost-dev
  # run: X11/offscreen platform plugins; Liberation Sans has Arial's metrics
  qt6-qpa-plugins libqt6printsupport6 fontconfig fonts-liberation fonts-dejavu-core
  xvfb xauth
  # the shared database of known points: libpq, and the private PostgreSQL
  # server the tests start, with PostGIS for the points' geometry
  libpq-dev postgresql postgresql-15-postgis-3
  # the benchmarks' reference for the CSV import (sqlite3's .import)
  sqlite3
  # looking at the windows as a user would: screenshots under xvfb (import)
  imagemagick
  # run: Qt's own texts (file dialogs, standard buttons) in the user's language
  qt6-translations-l10n
  # printing and its tests: a real CUPS daemon, PDF text extraction
  cups cups-client cups-filters poppler-utils
  # coordinate systems (PROJ, its EPSG database) and the tests' independent
  # figures (cs2cs)
  libproj-dev proj-data proj-bin
  # GIS files (GDAL) and their tests' independent reader (ogrinfo)
  libgdal-dev gdal-bin
  # the GeoPackage's spatial index written through SQLite itself, and GDAL's
  # GeoPackage validator for its tests (validate_gpkg.py)
  libsqlite3-dev python3-gdal
  # the database journal's fingerprints of the records it guards (xxHash)
  libxxhash-dev
  # DXF export (dxflib) and its tests' independent reader (ezdxf)
  libdxflib-dev python3-ezdxf
  # fuzzing every reader of outside text (libFuzzer; the sanitizers' runtime
  # comes only as a recommendation of clang, so it is named)
  clang libfuzzer-14-dev libclang-rt-14-dev
  # the Debian package (scripts/package.sh: CPack runs dpkg-shlibdeps) and its
  # check: lintian, the desktop entry, metainfo and file type validators,
  # file(1) to read the PNG icons
  dpkg-dev lintian desktop-file-utils appstream shared-mime-info file
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installo: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks it as a user's
# machine would see it: lintian, desktop-file-validate, appstreamcli and
# shared-mime-info on its files, then the program unpacked into a read-only
# root, started offscreen with a listing argument, and (as root) from the
# writable unpacked tree, which must stay as it was.
# Usage: verifica-pacchetto.sh BUILD_DIR      (run by ctest as pacchetto_deb)
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
fallito() { echo "FALLITO: $*" >&2; exit 1; }

echo "== cpack"
# lintian wants the maintainer's address (control file and changelog) to
# have a mail domain.  Where the build names no maintainer and the
# environment no address (the maintainer would be the login at this host,
# maybe with no domain), the build is configured with the tests' own address
# for the package and set back afterwards, so that a plain ctest passes as
# scripts/test.sh does.
if [ -z "${DEBEMAIL:-}${EMAIL:-}" ] && grep -qx 'ZEQ_MANUTENTORE:STRING=' "$build/CMakeCache.txt"; then
  cmake -D "ZEQ_MANUTENTORE=${DEBFULLNAME:-Collaudo Zeq Ombrex} <collaudo@zeqombrex.invalid>" "$build" >/dev/null
  trap 'cmake -D ZEQ_MANUTENTORE= "$build" >/dev/null; cmake --build "$build" --target zeqdesktop >/dev/null
        chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
  # The package's changelog names the maintainer too.
  cmake --build "$build" --target zeqdesktop >/dev/null
fi
cpack --config "$build/CPackConfig.cmake" -B "$tmp/cpack" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fallito cpack; }
deb=$(echo "$tmp"/cpack/zeqombrex_*_*.deb)
[ -f "$deb" ] || fallito "nessun pacchetto in $tmp/cpack"
echo "$(basename "$deb"): $(stat -c %s "$deb") byte"
dpkg-deb -f "$deb" Package Version Maintainer Depends

echo "== lintian"
# Errors and warnings fail; information tags are shown only.
lintian --display-info --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' | tee "$tmp/lintian.log" || true
! grep -qE '^[EW]: ' "$tmp/lintian.log" || fallito "lintian riporta errori o avvisi"

root="$tmp/root"
dpkg-deb -x "$deb" "$root"
# Everything under /usr; nothing else.
[ "$(ls -A "$root")" = usr ] || fallito "il pacchetto scrive fuori da /usr: $(ls -A "$root")"

echo "== desktop-file-validate"
desktop=$root/usr/share/applications/it.zeqombrex.ZeqOmbrex.desktop
desktop-file-validate "$desktop" | tee "$tmp/desktop.log"
# Hints are advice (the entry is in two main categories on purpose).
! grep -qE ': (error|warning):' "$tmp/desktop.log" || fallito "voce di menu non valida"

echo "== appstreamcli validate --no-net"
appstreamcli validate --no-net "$root"/usr/share/metainfo/it.zeqombrex.ZeqOmbrex.metainfo.xml

echo "== shared-mime-info"
mkdir "$tmp/share"
cp -r "$root/usr/share/mime" "$tmp/share/mime"
XDG_DATA_DIRS="$tmp/share" update-mime-database "$tmp/share/mime" 2>&1 | tee "$tmp/mime.log"
[ ! -s "$tmp/mime.log" ] || fallito "update-mime-database ha da ridire"
for atteso in 'text/x-zeqombrex-cp:\*\.zeqcp' 'text/x-zeqombrex-pc:\*\.zeqpc' 'application/x-zeqombrex-database:\*\.zqpt' \
  'text/x-leica-gsi:\*\.gsi' 'text/x-sokkia-sdr:\*\.sdr'; do
  grep -qE "^[0-9]+:$atteso\$" "$tmp/share/mime/globs2" || fallito "manca $atteso in globs2"
done
grep -qx 'text/x-zeqombrex-cp text/plain' "$tmp/share/mime/subclasses" || fallito "listato non sottotipo di text/plain"

echo "== icone"
for lato in 16 22 24 32 48 64 128 256; do
  for icona in apps/zeqombrex mimetypes/text-x-zeqombrex-cp mimetypes/text-x-zeqombrex-pc \
    mimetypes/application-x-zeqombrex-database; do
    png=$root/usr/share/icons/hicolor/${lato}x${lato}/$icona.png
    file -b "$png" | grep -q "^PNG image data, $lato x $lato," || fallito "$png: $(file -b "$png")"
  done
done
grep -q '^Icon=zeqombrex$' "$desktop" || fallito "icona della voce di menu"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/zeqombrex.svg" ] || fallito "manca l'icona SVG"

echo "== programma installato, cartella in sola lettura"
# A listing of each kind as the program writes them: Windows-1252, CR LF.
printf 'Stazione: Citt\xe0;   X=Nord: 100,000;  Y=Est: 200,500\r\n- - -\r\nPunto: P1;      X=Nord: 110,000;      Y=Est: 190,000\r\n' \
  >"$tmp/rilievo.zeqpc"
printf 'Stazione: S2;   X=Nord: 1,000;  Y=Est: 2,000\r\n' >"$tmp/rilievo.zeqcp"
# Root writes past permission bits, not past a read-only mount: as root the
# unpacked tree is mounted read-only in a mount namespace of its own.
avvia() { # listing file, data folder[, "scrivibile": as root, the tree left writable]
  local comando=(env QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$2" ZEQOMBREX_PROVA_PACCHETTO=1
    timeout 60 "$root/usr/bin/zeqombrex" "$1")
  if [ "${3:-}" = scrivibile ]; then
    "${comando[@]}"
  elif [ "$(id -u)" -eq 0 ]; then
    unshare -m --propagation private sh -c 'mount --bind -o ro "$0" "$0" && exec "$@"' "$root" "${comando[@]}"
  else
    chmod -R a-w "$root"
    "${comando[@]}"
  fi
}
for caso in "rilievo.zeqpc FormPolarCart 3" "rilievo.zeqcp FormCartPolar 1"; do
  read -r nome finestra righe <<<"$caso"
  dati="$tmp/dati-$finestra"
  avvia "$tmp/$nome" "$dati" >"$tmp/uscita" || fallito "$nome: il programma è uscito con errore $?"
  cat "$tmp/uscita"
  grep -qx "foglio=$finestra" "$tmp/uscita" || fallito "$nome non si è aperto in $finestra"
  [ "$(grep -c '^riga=' "$tmp/uscita")" -eq "$righe" ] || fallito "$nome: righe del listato"
  grep -qx "riga=$(iconv -f WINDOWS-1252 -t UTF-8 <"$tmp/$nome" | head -1 | tr -d '\r')" "$tmp/uscita" ||
    fallito "$nome: riga della stazione"
  [ -f "$dati/zeqombrex/Database.zqpt" ] || fallito "database non creato in $dati/zeqombrex"
  grep -qx "suggerimento=File del database: $dati/zeqombrex/Database.zqpt" "$tmp/uscita" ||
    fallito "il suggerimento della griglia non nomina il database"
  [ ! -e "$root/usr/bin/Database.zqpt" ] || fallito "database accanto all'eseguibile"
done

echo "== programma installato avviato da root, cartella scrivibile"
# sudo zeqombrex: root may write into /usr/bin, and still the database goes
# into the data folder and nothing is written beside the executable.
if [ "$(id -u)" -eq 0 ]; then
  prima=$(cd "$root" && find . | sort)
  dati="$tmp/dati-root"
  avvia "$tmp/rilievo.zeqpc" "$dati" scrivibile >"$tmp/uscita" || fallito "come root: il programma è uscito con errore $?"
  grep -qx "suggerimento=File del database: $dati/zeqombrex/Database.zqpt" "$tmp/uscita" ||
    fallito "come root: il suggerimento della griglia non nomina il database nella cartella dei dati"
  [ -f "$dati/zeqombrex/Database.zqpt" ] || fallito "come root: database non creato in $dati/zeqombrex"
  dopo=$(cd "$root" && find . | sort)
  [ "$prima" = "$dopo" ] || fallito "come root: scritto nell'albero installato: $(diff <(echo "$prima") <(echo "$dopo") | grep '^>')"
else
  echo "saltato: serve root"
fi

echo "== cmake --install con un altro prefisso"
DESTDIR="$tmp/dest" cmake --install "$build" --prefix /opt/zeq >/dev/null
[ "$(cd "$tmp/dest" && find . -mindepth 1 -maxdepth 2)" = $'./opt\n./opt/zeq' ] || fallito "installazione fuori dal prefisso"
[ -x "$tmp/dest/opt/zeq/bin/zeqombrex" ] || fallito "eseguibile non installato nel prefisso"
echo "pacchetto verificato"

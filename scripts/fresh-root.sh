#!/usr/bin/env bash
# Proves the README's set-up on a bare Debian 12: makes a minimal bookworm
# root with mmdebstrap (--variant=minbase, plus git and ca-certificates), puts
# a clean clone of this checkout's committed HEAD into /root/zeqombrex there
# and runs, as a new user would (root inside the root, a login shell with a
# clean environment), the README's test command, then its run command under
# xvfb-run until the main window is mapped.  Reports each step with its time.
# Everything it mounts it unmounts, also when interrupted, and it removes the
# root afterwards.  Needs root; the only network it uses is the Debian mirror
# apt on this machine is configured with.
#
#   ZEQ_FRESH_ROOT_PARENT  folder the root is made in (default /var/tmp)
#   ZEQ_FRESH_ROOT_KEEP=1  leave the root in place (still unmounted) to look at
set -euo pipefail
cd "$(dirname "$0")/.."
SORGENTE=$PWD

if [ "$(id -u)" -ne 0 ]; then
  echo "scripts/fresh-root.sh: serve l'utente root (mmdebstrap, chroot, mount)." >&2
  exit 1
fi
if ! command -v mmdebstrap >/dev/null; then
  echo "Installo: mmdebstrap"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap </dev/null
fi

HEAD=$(git -C "$SORGENTE" rev-parse HEAD)
git -C "$SORGENTE" diff --quiet HEAD -- 2>/dev/null ||
  echo "Nota: modifiche non committate in $SORGENTE; nella radice va solo HEAD ${HEAD:0:12}." >&2

# --- the host's Debian mirror ------------------------------------------------
# Every bookworm entry of /etc/apt/sources.list(.d) (one-line and deb822),
# without options such as a keyring path the new root does not have: Debian's
# own keyring is in it.  Other suites (third-party repositories) are left out.
FONTI=$(mktemp --suffix=.list /tmp/zeqombrex-fonti.XXXXXX)
{
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$f" |
      awk '$1 == "deb" && $3 ~ /^bookworm(-[a-z]+|\/updates)?$/ { print }'
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush(   i, j, n, s, u) {
        if (types ~ /(^| )deb( |$)/ && enabled !~ /^(no|false)$/ && suites != "") {
          n = split(suites, s, " "); split(uris, u, " ")
          for (i = 1; i <= n; i++)
            if (s[i] ~ /^bookworm(-[a-z]+|\/updates)?$/)
              for (j in u) print "deb " u[j] " " s[i] " " comps
        }
        types = uris = suites = comps = enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      {
        key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "")
        if (key == "types") types = $0; else if (key == "uris") uris = $0
        else if (key == "suites") suites = $0; else if (key == "components") comps = $0
        else if (key == "enabled") enabled = tolower($0)
      }
      END { flush() }' "$f"
  done
} | awk '!visto[$0]++' >"$FONTI"
if ! [ -s "$FONTI" ]; then
  echo "deb http://deb.debian.org/debian bookworm main" >"$FONTI"
fi
# The host's own ways to reach it (proxy, release file dates), kept in the root.
OPZIONI=()
for chiave in Acquire::http::Proxy Acquire::https::Proxy Acquire::Check-Valid-Until Acquire::Check-Date; do
  valore=""
  eval "$(apt-config shell valore "$chiave")"
  if [ -n "$valore" ]; then OPZIONI+=(--aptopt="$chiave \"$valore\""); fi
done

# --- the root, its mounts and their undoing ---------------------------------
RADICE=$(mktemp -d "${ZEQ_FRESH_ROOT_PARENT:-/var/tmp}/zeqombrex-radice.XXXXXX")
chmod 755 "$RADICE"
MONTATI=()
RIASSUNTO=()
PASSO_PID=""

monta() { # mount arguments...; the last is the mount point
  mount "$@"
  MONTATI+=("${!#}")
}

processi_nella_radice() {
  local p r
  for p in /proc/[0-9]*; do
    r=$(readlink "$p/root" 2>/dev/null) || continue
    [ "$r" = "$RADICE" ] && echo "${p#/proc/}"
  done
  return 0
}

discendenti() { # pid: it and every process below it
  local figlio
  echo "$1"
  for figlio in $(pgrep -P "$1"); do discendenti "$figlio"; done
}

pulizia() {
  local esito=$? i p pids vivi=""
  trap - EXIT INT TERM
  set +e
  # An interrupted step (its shell and what that runs here, mmdebstrap) and
  # whatever the steps left running in the root (a CUPS daemon, Xvfb).
  # Each step is a process group of its own: it is ended with everything it
  # started (found before they lose their parents), given a minute for that
  # (mmdebstrap undoes its own mounts).
  if [ -n "$PASSO_PID" ] && kill -0 "$PASSO_PID" 2>/dev/null; then
    pids=$(discendenti "$PASSO_PID")
    kill -TERM -- "-$PASSO_PID" 2>/dev/null
    kill -TERM $pids 2>/dev/null
    for i in $(seq 60); do
      vivi=""
      for p in $pids; do kill -0 "$p" 2>/dev/null && vivi+=" $p"; done
      [ -z "$vivi" ] && break
      sleep 1
    done
    [ -n "$vivi" ] && kill -KILL $vivi 2>/dev/null
    wait "$PASSO_PID"
  fi
  pids=$(processi_nella_radice)
  if [ -n "$pids" ]; then
    kill $pids 2>/dev/null; sleep 2
    pids=$(processi_nella_radice); [ -n "$pids" ] && kill -KILL $pids 2>/dev/null
    sleep 1
  fi
  for ((i = ${#MONTATI[@]} - 1; i >= 0; i--)); do
    umount "${MONTATI[i]}" 2>/dev/null || umount -l "${MONTATI[i]}" ||
      echo "Non riesco a smontare ${MONTATI[i]}" >&2
  done
  # What an interrupted mmdebstrap may have left mounted, deepest first.
  grep -o " $RADICE/[^ ]* " /proc/self/mountinfo | sort -r | while read -r m; do
    umount "$m" 2>/dev/null || umount -l "$m"
  done
  if grep -q " $RADICE[/ ]" /proc/self/mountinfo; then
    echo "Qualcosa è ancora montato sotto $RADICE: la radice resta dov'è." >&2
  elif [ "${ZEQ_FRESH_ROOT_KEEP:-0}" = 1 ]; then
    echo "Radice lasciata in $RADICE"
  else
    rm -rf --one-file-system "$RADICE"
  fi
  rm -f "$FONTI"
  if ((${#RIASSUNTO[@]})); then
    echo "== radice nuova: passi e tempi"
    printf '%s\n' "${RIASSUNTO[@]}"
  fi
  ((esito == 0)) && echo "== radice nuova: tutto riuscito" || echo "== radice nuova: FALLITO (uscita $esito)" >&2
  exit "$esito"
}
trap pulizia EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# name, command...: runs it and records its time.  In the background, in a
# process group of its own, waited for, so that a signal stops the script at
# once (the trap ends the step); so a step cannot set this shell's variables.
passo() {
  local nome=$1 inizio esito=0
  shift
  echo "== $nome"
  inizio=$(date +%s)
  set -m
  "$@" &
  PASSO_PID=$!
  set +m
  wait "$PASSO_PID" || esito=$?
  # A signal interrupts the wait, not the step: that is for the trap to end.
  kill -0 "$PASSO_PID" 2>/dev/null || PASSO_PID=""
  local s=$(($(date +%s) - inizio))
  RIASSUNTO+=("$(printf '%-44s %4dm%02ds  %s' "$nome" $((s / 60)) $((s % 60)) "$( ((esito == 0)) && echo ok || echo "FALLITO ($esito)")")")
  echo "-- ${RIASSUNTO[-1]}"
  return "$esito"
}

# A login shell as root with nothing of this machine's environment.
nella_radice() { # bash script
  chroot "$RADICE" /usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -l -c "$1" </dev/null
}

crea_radice() {
  echo "Mirror:"; sed 's/^/  /' "$FONTI"
  mmdebstrap --variant=minbase --include=git,ca-certificates --mode=root "${OPZIONI[@]}" \
    bookworm "$RADICE" "$FONTI" </dev/null
}

monta_radice() {
  # The root a mount point of its own (tests make private mount namespaces
  # and remount "/" there), private so nothing below it reaches the host.
  monta --bind "$RADICE" "$RADICE"
  mount --make-private "$RADICE"
  monta -t proc proc "$RADICE/proc"
  monta -t sysfs sysfs "$RADICE/sys"
  monta --bind /dev "$RADICE/dev"
  mount --make-private "$RADICE/dev"
  monta --bind /dev/pts "$RADICE/dev/pts"
  mount --make-private "$RADICE/dev/pts"
  monta -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$RADICE/dev/shm"
}

clona() {
  git clone -q --no-checkout "$SORGENTE" "$RADICE/root/zeqombrex"
  git -C "$RADICE/root/zeqombrex" checkout -q --detach "$HEAD"
  # Packages this machine has downloaded already, linked (not copied) into the
  # root's apt cache: apt checks each against the mirror's index and fetches
  # what is missing or different.  Nothing of the host's cache is changed.
  find /var/cache/apt/archives -maxdepth 1 -name '*.deb' -type f \
    -exec ln -t "$RADICE/var/cache/apt/archives/" {} + 2>/dev/null || true
}

finestra_principale() {
  # x11-utils (xwininfo) only for this check: not a need of the program.
  nella_radice 'DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends x11-utils >/dev/null' || return
  cat >"$RADICE/root/finestra.sh" <<'FINE'
# Under xvfb-run: starts the README's run command and waits for a mapped
# top-level window captioned "Zeq Ombrex <version>" (src/gui/FormMain.cpp).
cd /root/zeqombrex
bash scripts/run.sh >/tmp/run.log 2>&1 &
pid=$!
for _ in $(seq 600); do
  # Qt's hidden group leader bears the caption too: look at every window
  # so captioned for the one that is mapped.
  for id in $(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Zeq Ombrex [^"]*".*/\1/p'); do
    if xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then
      xwininfo -id "$id" | sed -n 's/^xwininfo: //p; /Width\|Height\|Map State/p'
      kill "$pid"; wait "$pid" 2>/dev/null
      exit 0
    fi
  done
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "scripts/run.sh ended with no window:"; cat /tmp/run.log; exit 1
  fi
  sleep 1
done
echo "No main window in 600 s:"; cat /tmp/run.log; kill "$pid"; exit 1
FINE
  nella_radice 'xvfb-run -a -s "-screen 0 1280x1024x24" bash /root/finestra.sh'
}

passo "radice minima (mmdebstrap minbase, git)" crea_radice
echo "== montaggi (radice, /proc, /sys, /dev, /dev/pts, /dev/shm)"
monta_radice
passo "clone di HEAD ${HEAD:0:12}" clona
passo "bash scripts/test.sh" nella_radice 'cd /root/zeqombrex && bash scripts/test.sh'
passo "xvfb-run -a bash scripts/run.sh: finestra" finestra_principale

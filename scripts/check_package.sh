#!/usr/bin/env bash
# Runs Debian's own checker, lintian, on the package; then installs it on a
# clean Debian 12 and starts it there: a minimal system made with debootstrap
# (kept outside the clone, in /var/cache/zmtteszt-check/pristine, and copied
# for each check into a temporary folder that goes at the end), the package
# installed with apt, the console started under Xvfb until its window is on
# the screen. Needs root (chroot, mounts).
# Usage: scripts/check_package.sh [zmtteszt_*.deb]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
work="${ZMT_DEB_BUILD_DIR:-$here/build-deb}"
deb="${1:-$(ls -t "$work"/zmtteszt_*.deb | head -1)}"
# Root's files stay out of the user's clone, where the user could not
# delete them.
cache="${ZMT_DEB_CHECK_CACHE:-/var/cache/zmtteszt-check}"
mirror="${ZMT_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
[ "$(id -u)" -eq 0 ] || { echo "check_package: run as root (chroot)" >&2; exit 1; }

ZMT_EXTRA_PACKAGES="debootstrap lintian" bash "$here/scripts/setup.sh"

# Any error or warning fails the check. The tags lintian is wrong about are
# overridden in the package itself (data/lintian-overrides), each with its
# reason; info and pedantic tags are shown, to be read, but pass.
if ! lintian --fail-on error,warning --display-info --pedantic "$deb"; then
  echo "check_package: lintian finds errors or warnings in $(basename "$deb") (above):" \
    "fix them, or override a false one in data/lintian-overrides with its reason" >&2
  exit 1
fi

# The programs and their manual pages, compressed, where man looks for them
# (English, and Hungarian for a Hungarian reader); the copyright, the
# changelog and the user guide where Debian keeps a package's papers; the
# shell completion, the simulator's a link to zmtctl's. The listing is read
# whole: grep -q leaving a pipe early would kill dpkg-deb, and pipefail
# would call that a missing file.
contents="$(dpkg-deb -c "$deb")"
for file in bin/zmtteszt bin/zmtctl bin/zmtsim share/man/man1/zmtteszt.1.gz \
    share/man/man1/zmtsim.1.gz share/man/man1/zmtctl.1.gz \
    share/man/hu/man1/zmtteszt.1.gz share/man/hu/man1/zmtsim.1.gz \
    share/man/hu/man1/zmtctl.1.gz \
    share/doc/zmtteszt/copyright share/doc/zmtteszt/changelog.gz \
    share/doc/zmtteszt/user-guide.md share/doc/zmtteszt/records.md \
    share/bash-completion/completions/zmtctl share/bash-completion/completions/zmtsim; do
  grep -qE " \./usr/$file( -> [^ ]+)?$" <<<"$contents" ||
    { echo "check_package: $(basename "$deb") lacks usr/$file" >&2; exit 1; }
done

if [ ! -x "$cache/pristine/bin/sh" ]; then
  echo "check_package: making a clean Debian 12 in $cache/pristine"
  mkdir -p "$cache"
  debootstrap --variant=minbase bookworm "$cache/pristine" "$mirror" >/dev/null
fi
root="$(mktemp -d "${TMPDIR:-/tmp}/zmtteszt-check.XXXXXX")"
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
cp -a "$cache/pristine/." "$root/"
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

in_root apt-get update -qq
# What the package needs comes from its own dependencies; Xvfb and xwininfo
# only stand in for the operator's desktop.
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "/tmp/$(basename "$deb")" xvfb xauth x11-utils >/dev/null
in_root zmtteszt --version
# zmtctl with no display and no window code: it is for SSH, CI and cron.
in_root zmtctl --version
if in_root ldd /usr/bin/zmtctl | grep -E 'libQt6(Widgets|Gui)'; then
  echo "check_package: zmtctl links window code" >&2
  exit 1
fi
in_root sh -c 'xvfb-run -a sh -c "
  zmtteszt & pid=\$!
  for i in \$(seq 1 30); do
    xwininfo -root -tree | grep -q \"ZMT tesztprogram\" && break
    sleep 1
  done
  xwininfo -root -tree | grep \"ZMT tesztprogram\"; found=\$?
  kill \$pid
  exit \$found"'
echo "check_package: lintian passed $(basename "$deb"), which holds its programs, manual pages, copyright, changelog and user guide, installed, zmtctl ran without a display and the window showed on a clean Debian 12"

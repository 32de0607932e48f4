#!/usr/bin/env bash
# Installs what zmtteszt needs on Debian 12: to build and run the console, or
# with --tests also to build the tests and benchmarks.
# Installs only packages that are missing, so a second run is quick and offline.
set -euo pipefail

packages=(
  build-essential cmake
  qt6-base-dev qt6-serialport-dev libsqlite3-dev
  libpq-dev
  fonts-liberation2
  qt6-translations-l10n
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(libqt6test6 libgtest-dev libbenchmark-dev desktop-file-utils appstream man-db clang-format
    clang-tidy iproute2 postgresql xvfb x11-utils lld bash-completion)
fi

# Callers that need more (the fuzz script: clang) name it here.
read -r -a extra <<< "${ZMT_EXTRA_PACKAGES:-}"
packages+=("${extra[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "setup: these packages are missing and installing them needs root, but sudo is not installed." >&2
      echo "setup: as root, run: apt-get install ${missing[*]}   (or install sudo), then run this again." >&2
      exit 1
    fi
    sudo_cmd="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Debian's server package makes a "main" cluster and starts it where it
# can. The tests make a server of their own in a temporary folder
# (tests/support/with_postgres.sh) and never use that one, so one this run
# installed is not left listening on port 5432.
if [[ " ${missing[*]} " == *" postgresql "* ]] && command -v pg_lsclusters >/dev/null; then
  pg_lsclusters --no-header | while read -r version cluster _ status _; do
    if [ "$status" = online ]; then $sudo_cmd pg_ctlcluster "$version" "$cluster" stop || true; fi
  done
fi

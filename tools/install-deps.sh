#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, when any is missing.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libasound2-dev fonts-wqy-microhei
  libglm-dev nlohmann-json3-dev libfmt-dev libspdlog-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libssl-dev libcurl4-openssl-dev libzip-dev libgif-dev
  libcpp-httplib-dev libbullet-dev
  xvfb xauth
  python3 python3-aiosmtpd python3-pyftpdlib python3-openssl openssl
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run as root:"
  echo "  apt-get update && apt-get install -y ${missing[*]}"
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive

# Another install (an unattended upgrade, a second terminal) may hold apt's locks: wait for
# it, within bounds, instead of failing the build.
apt_locked() {
  local log
  log="$(mktemp)"
  for attempt in $(seq 1 20); do
    if apt-get -o DPkg::Lock::Timeout=30 "$@" 2>"$log"; then
      rm -f "$log"
      return 0
    fi
    if ! grep -qiE "could not get lock|unable to acquire|unable to lock" "$log"; then
      cat "$log" >&2
      rm -f "$log"
      return 1
    fi
    echo "apt is busy with another install; waiting (attempt $attempt of 20)" >&2
    sleep 15
  done
  cat "$log" >&2
  rm -f "$log"
  echo "apt stayed locked by another install; try again when it has finished" >&2
  return 1
}

apt_locked update -qq
apt_locked install -y -qq --no-install-recommends "${missing[@]}"

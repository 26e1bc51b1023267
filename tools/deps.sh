#!/usr/bin/env bash
# Installs the Debian packages the build, the app and the tests need, when any is missing.
# Usage: tools/deps.sh [--tests | --fuzz]
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libsqlite3-dev libcurl4-openssl-dev libjpeg62-turbo-dev libpng-dev nlohmann-json3-dev
  fonts-noto-core fonts-noto-color-emoji fonts-dejavu-core fonts-quicksand
)
if [[ "${1:-}" == "--fuzz" ]]; then
  packages+=(clang-14 libfuzzer-14-dev)
fi
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool xauth imagemagick libxtst-dev desktop-file-utils appstream
             libcpp-httplib-dev openssl time strace python3 clang-tidy clang-format)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
# Another install (an update manager, a second build) may hold the lock: wait for it.
wait_lock=(-o DPkg::Lock::Timeout=600)
cmd=(apt-get "${wait_lock[@]}" install -y --no-install-recommends "${missing[@]}")
update=(apt-get "${wait_lock[@]}" update)
if [[ $(id -u) -eq 0 ]]; then
  DEBIAN_FRONTEND=noninteractive "${cmd[@]}" || { "${update[@]}" && DEBIAN_FRONTEND=noninteractive "${cmd[@]}"; }
elif command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [[ -t 0 ]]; }; then
  sudo DEBIAN_FRONTEND=noninteractive "${cmd[@]}" || { sudo "${update[@]}" && sudo DEBIAN_FRONTEND=noninteractive "${cmd[@]}"; }
else
  echo "Cannot install packages without root. Please run:" >&2
  echo "  sudo ${update[*]} && sudo ${cmd[*]}" >&2
  exit 1
fi

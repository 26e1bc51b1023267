# shellcheck shell=bash
# Sourced by the tools/web scripts.

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else echo "needs root for: $*" >&2; return 1
  fi
}

# Installs the Debian packages named in "$@" that are missing, telling on standard error (standard
# output stays for what a script prints). Another install may hold apt's lock: it waits for that.
apt_install() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  echo "installing ${missing[*]}" >&2
  local apt=(apt-get -o DPkg::Lock::Timeout=600)
  local install=(env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y --no-install-recommends "${missing[@]}")
  { as_root "${install[@]}" || { as_root "${apt[@]}" update && as_root "${install[@]}"; }; } >&2
}

# Headless Chromium and playwright-core (pinned by package-lock.json, into tools/web/node_modules)
# for the scripts that drive a page. Debian's nodejs comes without npm; a Node.js from elsewhere
# may bring its own, so npm is installed only when there is none.
browser_tools() {
  local web
  web=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  apt_install chromium fonts-dejavu-core
  command -v node >/dev/null 2>&1 || apt_install nodejs
  command -v npm >/dev/null 2>&1 || apt_install npm
  [[ -e $web/node_modules/playwright-core/package.json ]] ||
    (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
}

# Shared by ./run and ./test: installs missing Debian packages, then configures
# and builds the Release tree in ./build. Quiet when everything is in place.
set -euo pipefail

corvale_packages=(cmake g++ make qt6-base-dev qt6-base-dev-tools qt6-svg-dev libbenchmark-dev
  fonts-liberation xvfb xauth poppler-utils imagemagick desktop-file-utils)

corvale_install_packages() {
  local missing=()
  local p
  for p in "${corvale_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}

corvale_build() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_RULE_MESSAGES=OFF -DCMAKE_TARGET_MESSAGES=OFF -Wno-dev >/dev/null
  cmake --build "$root/build" --parallel "$(nproc)" -- --no-print-directory -s
}

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev
          libbenchmark-dev libncurses-dev libvterm-dev pkg-config tmux python3
          # The cross builds: compilers, qemu-user (never its binfmt
          # registration), localedef's sources.
          g++-aarch64-linux-gnu g++-s390x-linux-gnu g++-i686-linux-gnu qemu-user locales)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
# No recommended packages: qemu-user's would register binfmt handlers system-wide.
install=($SUDO apt-get install -y --no-install-recommends "${missing[@]}")
"${install[@]}" || { $SUDO apt-get update && "${install[@]}"; }

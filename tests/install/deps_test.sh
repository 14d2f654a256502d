#!/usr/bin/env bash
# tools/install-deps.sh on the systems it knows and on those it does not, each
# faked by its os-release, its uname and its archive's answers: the packages
# that exist there (Ubuntu's clang run-time, its Chromium snap), and on other
# systems their own names and a failure, never Debian's names and success.
set -u
build=${1:?build folder}
source=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/install_lib.sh"

# A PATH of the few tools the script uses, and fakes: nothing is installed,
# the archive holds $FAKE_ARCHIVE, the clang package is clang-$FAKE_CLANG.
bin=$work/bin
mkdir -p "$bin"
for tool in bash sed tr head grep uname id; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
printf '#!/bin/sh\nexit 1\n' > "$bin/dpkg-query"
cat > "$bin/apt-cache" <<'FAKE'
#!/bin/sh
case $1 in
show) for name in $FAKE_ARCHIVE; do [ "$name" = "$3" ] && exit 0; done; exit 100 ;;
depends) echo clang; echo "  Depends: clang-$FAKE_CLANG" ;;
esac
FAKE
printf '#!/bin/sh\nexit 0\n' > "$bin/node"
cp "$bin/node" "$bin/npm"
chmod +x "$bin"/*

# name | uname | ID | ID_LIKE | purposes | archive | clang | snap | status | printed | not printed
cases=(
    "Debian 12|Linux|debian||test|libclang-rt-14-dev libclang-common-14-dev|14|no|0|libclang-rt-14-dev|libclang-common"
    "Ubuntu 22.04|Linux|ubuntu|debian|test|libclang-common-14-dev|14|no|0|libclang-common-14-dev|libclang-rt"
    "Ubuntu 24.04|Linux|ubuntu|debian|test|libclang-rt-18-dev libclang-common-18-dev|18|no|0|libclang-rt-18-dev|clang-14"
    "Linux Mint|Linux|linuxmint|ubuntu debian|test|libclang-common-14-dev|14|no|0|libclang-common-14-dev|libclang-rt"
    "Debian's Chromium|Linux|debian||browser||14|no|0|apt-get install chromium|snap"
    "Ubuntu's snap|Linux|ubuntu|debian|browser||14|yes|0|snap install chromium|apt-get install chromium"
    "Ubuntu without snap|Linux|ubuntu|debian|browser||14|no|1|CHROMIUM=|apt-get"
    "Fedora|Linux|fedora||build test|||no|1|ncurses-devel|libncurses-dev"
    "Arch|Linux|arch||build|||no|1|ninja gcc make ncurses|ninja-build"
    "macOS|Darwin|||build test|||no|1|Homebrew: cmake ninja|libncurses-dev"
    "FreeBSD|FreeBSD|||build|||no|1|gmake|libncurses-dev"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name uname id like purposes archive clang snap status printed refused <<< "$entry"
    printf 'ID=%s\nID_LIKE="%s"\nPRETTY_NAME="%s"\n' "$id" "$like" "$name" > "$work/os-release"
    rm -f "$bin/snap"
    [ "$snap" = yes ] && cp "$bin/node" "$bin/snap"
    # shellcheck disable=SC2086
    output=$(env -i PATH="$bin" TORVANEX_OS_RELEASE="$work/os-release" TORVANEX_UNAME="$uname" \
        FAKE_ARCHIVE="$archive" FAKE_CLANG="$clang" \
        bash "$source/tools/install-deps.sh" --print $purposes 2>&1)
    got=$?
    [ "$got" = "$status" ] || fail "$name: exit status $got, not $status: $output"
    [[ $output == *"$printed"* ]] || fail "$name: \"$printed\" not printed: $output"
    [[ $output == *"$refused"* ]] && fail "$name: \"$refused\" printed: $output"
done

verdict "deps: each known system's own packages, other systems told what to install"

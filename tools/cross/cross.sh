#!/usr/bin/env bash
# Builds and tests one foreign CPU target in build-ARCH/:
#   bash tools/cross/cross.sh ARCH [REFERENCE_BUILD]
# ARCH is aarch64, s390x or i686. The stages: a sysroot of the target's Debian
# packages (downloaded once, cached in build-ARCH/apt), the Release build of the
# program, numconv and the unit tests with Debian's cross compiler, every unit
# test through the runner, and the byte comparison of the outputs with those of
# REFERENCE_BUILD (the x86-64 build, default build/). Nothing is installed on
# the machine for the foreign architecture, and no binfmt handler is used.
set -euo pipefail
cd "$(dirname "$0")/../.."
source=$PWD
arch=${1:?usage: cross.sh aarch64|s390x|i686 [REFERENCE_BUILD]}
reference=${2:-build}
jobs=${JOBS:-$(nproc 2>/dev/null || getconf _NPROCESSORS_ONLN)}

# Each target: Debian architecture, compiler triplet, multiarch folder, loader,
# emulator, byte order of its locale files, extra compiler flags.
case $arch in
aarch64) deb=arm64 triplet=aarch64-linux-gnu multiarch=aarch64-linux-gnu
         loader=lib/ld-linux-aarch64.so.1 emulator=qemu-aarch64 endian=--little-endian flags="" ;;
s390x)   deb=s390x triplet=s390x-linux-gnu multiarch=s390x-linux-gnu
         loader=lib/ld64.so.1 emulator=qemu-s390x endian=--big-endian flags="" ;;
# Plain double arithmetic in SSE registers, rounded as on x86-64, not with the
# x87's excess precision (GCC's i686 default); the x87 backend still uses the
# x87 for long double.
i686)    deb=i386 triplet=i686-linux-gnu multiarch=i386-linux-gnu
         loader=lib/ld-linux.so.2 emulator="" endian=--little-endian flags="-msse2 -mfpmath=sse" ;;
*) echo "cross.sh: unknown target '$arch' (aarch64, s390x, i686)" >&2; exit 2 ;;
esac

dir=$source/build-$arch
sysroot=$dir/sysroot
apt_dir=$dir/apt
# What the build links and what its programs load at run time.
packages=(libncurses-dev libncurses6 libncursesw6 libtinfo6 libgtest-dev libgmock-dev
          libvterm-dev libvterm0 libc6 libstdc++6 libgcc-s1)

stage_start=0
stage() {
    stage_start=$(date +%s)
    stage_name=$1
}
stage_done() { echo "== $arch: $stage_name: $(( $(date +%s) - stage_start )) s"; }

apt_options() {
    echo -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" \
         -o Dir::State::status=/dev/null \
         -o APT::Architectures::="$deb" -o APT::Architecture="$deb" \
         -o Acquire::Retries=3 -o APT::Sandbox::User=root -q
    ports_sources
}

# Debian's mirrors carry every architecture, and so do the machine's own
# lists. Ubuntu's carry amd64 and i386 only: the others come from its ports
# archive, named here in a list of the build's own.
ports_sources() {
    local release=/etc/os-release id like codename
    [ -r $release ] || return 0
    id=$(sed -n 's/^ID=//p' $release | tr -d '"')
    like=" $(sed -n 's/^ID_LIKE=//p' $release | tr -d '"') "
    [ "$id" = ubuntu ] || [[ $like == *" ubuntu "* ]] || return 0
    [ "$deb" != i386 ] || return 0
    codename=$(sed -n 's/^UBUNTU_CODENAME=//p' $release | tr -d '"')
    [ -n "$codename" ] || codename=$(sed -n 's/^VERSION_CODENAME=//p' $release | tr -d '"')
    mkdir -p "$apt_dir/sources.list.d"
    local suite archive="[arch=$deb signed-by=/usr/share/keyrings/ubuntu-archive-keyring.gpg]"
    for suite in "$codename" "$codename-updates" "$codename-security"; do
        echo "deb $archive http://ports.ubuntu.com/ubuntu-ports $suite main universe"
    done >"$apt_dir/sources.list"
    echo -o Dir::Etc::SourceList="$apt_dir/sources.list" \
         -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
}

# The .deb files, downloaded once: a later run finds them in the cache.
download_packages() {
    local archives=$apt_dir/cache/archives missing=()
    mkdir -p "$apt_dir/lists/partial" "$archives/partial"
    for p in "${packages[@]}"; do
        compgen -G "$archives/${p}_*_$deb.deb" >/dev/null || missing+=("$p:$deb")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local attempt
    for attempt in 1 2 3; do
        # shellcheck disable=SC2046
        if apt-get $(apt_options) update >"$apt_dir/update.log" 2>&1 &&
            (cd "$archives" && apt-get $(apt_options) download "${missing[@]}") \
                >"$apt_dir/download.log" 2>&1; then
            return 0
        fi
        sleep $((attempt * 5))
    done
    echo "cross.sh: could not download the $deb packages ${missing[*]} from the" \
         "distribution's archive (no network, or the mirror failed; see $apt_dir/*.log)." >&2
    echo "cross.sh: the $arch build needs them once; they are kept in $apt_dir/cache" \
         "for later runs." >&2
    exit 1
}

make_sysroot() {
    local stamp=$sysroot/.packages
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "${packages[*]}" ]; then
        return 0
    fi
    rm -rf "$sysroot"
    mkdir -p "$sysroot"
    for p in "${packages[@]}"; do
        dpkg-deb -x "$(compgen -G "$apt_dir/cache/archives/${p}_*_$deb.deb" | head -n 1)" "$sysroot"
    done
    # The -dev packages' links name the target's library folder absolutely:
    # point them inside the sysroot, relative to where they lie.
    local link target
    while IFS= read -r -d '' link; do
        target=$(readlink "$link")
        ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$sysroot$target")" "$link"
    done < <(find "$sysroot" -type l -lname '/*' -print0)
    # The target's C library reads locale files in its own byte order.
    mkdir -p "$sysroot/usr/lib/locale"
    localedef "$endian" -c -i C -f UTF-8 "$sysroot/usr/lib/locale/C.utf8" ||
        [ -f "$sysroot/usr/lib/locale/C.utf8/LC_CTYPE" ]
    echo "${packages[*]}" >"$stamp"
}

write_build_files() {
    local under=""
    [ -n "$emulator" ] && under=", under $emulator"
    sed -e "s|@ARCH@|$arch|g" -e "s|@UNDER@|$under|g" -e "s|@HERE@|build-$arch|g" \
        -e "s|@MULTIARCH@|$multiarch|g" -e "s|@LOADER@|$loader|g" \
        -e "s|@EMULATOR@ |${emulator:+$emulator }|g" tools/cross/run.in >"$dir/run.new"
    chmod +x "$dir/run.new"
    mv "$dir/run.new" "$dir/run"
    cat >"$dir/toolchain.cmake.new" <<TOOLCHAIN
set(TORVANEX_CROSS_TRIPLET $triplet)
set(TORVANEX_CROSS_MULTIARCH $multiarch)
set(TORVANEX_CROSS_PROCESSOR $arch)
set(TORVANEX_CROSS_SYSROOT $sysroot)
set(TORVANEX_CROSS_FLAGS "$flags")
set(TORVANEX_CROSS_RUNNER $dir/run)
include($source/tools/cross/toolchain.cmake)
TOOLCHAIN
    cmp -s "$dir/toolchain.cmake.new" "$dir/toolchain.cmake" 2>/dev/null ||
        mv "$dir/toolchain.cmake.new" "$dir/toolchain.cmake"
    rm -f "$dir/toolchain.cmake.new"
}

for tool in "$triplet-g++" ${emulator:+"$emulator"} localedef dpkg-deb apt-get; do
    command -v "$tool" >/dev/null ||
        { echo "cross.sh: $tool is missing (tools/install-deps.sh cross installs it)" >&2; exit 1; }
done

mkdir -p "$dir"
stage sysroot
download_packages
make_sysroot
write_build_files
stage_done

stage build
# Release without debug information, at the x86-64 build's -O2.
[ -f "$dir/build.ninja" ] ||
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DCMAKE_TOOLCHAIN_FILE="$dir/toolchain.cmake" -DTORVANEX_TESTS=ON >"$dir/configure.log" ||
    { cat "$dir/configure.log"; exit 1; }
cmake --build "$dir" -j "$jobs" --target torvanex numconv unit_tests
stage_done

stage "unit tests"
(cd "$dir" && ctest --output-on-failure -j "$jobs" -LE long >ctest.log) ||
    { grep -v -e 'Test .*Passed' -e '^ *Start ' "$dir/ctest.log"; exit 1; }
grep "tests passed" "$dir/ctest.log"
# Only an absent backend's tests may be left out, and those are not built at all.
# (The long sweeps' DISABLED_ cases are listed as not run, as on x86-64.)
if grep '\*\*\*Skipped\|\*\*\*Not Run' "$dir/ctest.log" | grep -v '(Disabled)'; then
    echo "cross.sh: $arch: tests were skipped" >&2
    exit 1
fi
stage_done

stage "comparison with x86-64"
bash tools/cross/compare.sh "$dir" "$reference"
stage_done

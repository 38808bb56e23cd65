#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package installs on a clean Debian 12 with apt, which brings every dependency; the
# installed program answers `pexo --version` with the package's version, its libraries and Qt plugins
# resolve, and removing the package leaves none of its files behind.
#
# The clean system is a throw-away copy of a minimal Debian 12 root (debootstrap), entered with chroot
# in a mount and process namespace of its own (so nothing mounted for it outlives the test). apt
# reaches the mirrors that this machine's apt uses. The base root and the downloaded packages are
# kept in a cache ($PEXO_DEBIAN_ROOT_CACHE, default /var/cache/pexo-tests) and reused by later runs;
# a base older than 30 days is made anew.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

[[ $(id -u) -eq 0 ]] || package_skip "entering a throw-away root (chroot) needs root"
for tool in debootstrap unshare chroot findmnt; do
    command -v "$tool" >/dev/null || package_fail "$tool is missing (scripts/install-deps)"
done

deb=$(package_deb)
version=$(dpkg-deb -f "$deb" Version)
suite=bookworm
cache=${PEXO_DEBIAN_ROOT_CACHE:-/var/cache/pexo-tests}
base=$cache/debian-12-minbase.tar
archives=$cache/apt-archives
mkdir -p "$archives/partial"

# The Debian suites this machine's apt is set up with, as sources.list lines, main archive first.
sources=$(apt-cache policy | awk -v suite="$suite" '
    $2 ~ /^https?:\/\// && $3 ~ ("^" suite "(-updates|-security)?/main$") {
        sub("/main$", "", $3); print ($3 == suite ? 0 : 1), "deb", $2, $3, "main"
    }' | sort -u | cut -d' ' -f2-)
mirror=$(awk -v suite="$suite" '$3 == suite { print $2; exit }' <<<"$sources")
[[ -n $mirror ]] || package_fail "apt on this machine has no mirror for Debian $suite main"

# in_root ROOT COMMAND...: run COMMAND inside ROOT, with /proc, /dev and the package cache mounted
# in a private namespace that ends with the command.
in_root() {
    # shellcheck disable=SC2016 # expanded by the inner shell
    unshare --mount --propagation private --fork --pid --kill-child bash -euc '
        root=$1 archives=$2
        shift 2
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mount --bind "$archives" "$root/var/cache/apt/archives"
        cp /etc/resolv.conf "$root/etc/resolv.conf"
        exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
            DEBIAN_FRONTEND=noninteractive "$@"
    ' in_root "$1" "$archives" "${@:2}"
}

# remove_root ROOT: delete a root, unless something is still mounted below it.
remove_root() {
    [[ -d $1 ]] || return 0
    if findmnt -rn -o TARGET | grep -q "^$1/"; then
        echo "package $PACKAGE_TEST: something is still mounted below $1: not deleting it" >&2
        return 1
    fi
    rm -rf --one-file-system "$1"
}

# The base root: a minimal Debian 12 with this machine's sources and fresh package lists.
exec 9>"$cache/lock"
flock 9
if [[ ! -f $base || -n $(find "$base" -mtime +30) ]]; then
    echo "package $PACKAGE_TEST: making a minimal Debian $suite root from $mirror (once)"
    fresh=$(mktemp -d "$cache/base.XXXXXX")
    trap 'remove_root "$fresh/root"; rm -rf "$fresh"' EXIT
    debootstrap --variant=minbase "$suite" "$fresh/root" "$mirror" >"$fresh/debootstrap.log" 2>&1 || {
        tail -n 20 "$fresh/debootstrap.log" >&2
        package_fail "debootstrap failed"
    }
    printf '%s\n' "$sources" >"$fresh/root/etc/apt/sources.list"
    # No service starts inside the root.
    printf '#!/bin/sh\nexit 101\n' >"$fresh/root/usr/sbin/policy-rc.d"
    chmod 755 "$fresh/root/usr/sbin/policy-rc.d"
    in_root "$fresh/root" apt-get update -qq || package_fail "apt-get update failed in the base root"
    in_root "$fresh/root" apt-get clean
    tar -C "$fresh/root" -cf "$base.new" . && mv "$base.new" "$base"
    remove_root "$fresh/root"
    rm -rf "$fresh"
    trap - EXIT
fi
flock -u 9

root=$(mktemp -d "${PEXO_BUILD_DIR:-${TMPDIR:-/tmp}}/package-clean-root.XXXXXX")
trap 'remove_root "$root"' EXIT
tar -C "$root" -xf "$base"
# The root is thrown away after the test: dpkg need not wait for each file to reach the disk.
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/pexo-test-unsafe-io"
cp "$deb" "$root/root/"
package=/root/$(basename "$deb")

echo "package $PACKAGE_TEST: ${SECONDS} s: a clean root in $root"
# The lists of the base may be days old: a refresh costs little when they are nearly current.
in_root "$root" apt-get update -qq || package_fail "apt-get update failed in the clean root"
in_root "$root" apt-get install -y -q --no-install-recommends "$package" >"$root/install.log" 2>&1 || {
    tail -n 30 "$root/install.log" >&2
    package_fail "apt-get install $(basename "$deb") failed on a clean Debian $suite"
}
echo "package $PACKAGE_TEST: ${SECONDS} s: installed"
# shellcheck disable=SC2016 # dpkg-query's own format fields
in_root "$root" dpkg-query -W -f='${db:Status-Abbrev} ${Version}\n' pexo | grep -qx "ii  $version" ||
    package_fail "pexo $version is not installed after apt-get install"

# Every library of the programs and of the Qt plugins they load is there.
for file in /usr/bin/pexo /usr/libexec/pexo/pexo $(in_root "$root" find /usr/lib -path '*/qt6/plugins/*' \
    \( -name libqxcb.so -o -name libqsqlite.so -o -name libqsvg.so -o -name libqsvgicon.so -o -name libqico.so \)); do
    missing=$(in_root "$root" ldd "$file" | grep 'not found' || true)
    [[ -z $missing ]] || package_fail "$file lacks libraries on a clean system: $missing"
done
plugins=$(in_root "$root" find /usr/lib -path '*/qt6/plugins/*' -name '*.so' -printf '%f\n' | sort | paste -sd' ' -)
for plugin in libqxcb.so libqsqlite.so libqsvg.so libqsvgicon.so libqico.so; do
    [[ " $plugins " == *" $plugin "* ]] || package_fail "the Qt plugin $plugin is not installed with the package"
done

# The installed program starts, prints its version and exits, with no display.
output=$(in_root "$root" pexo --version 2>&1) || package_fail "pexo --version failed: $output"
echo "pexo --version: $output"
[[ $output == *"$version"* ]] || package_fail "pexo --version does not print $version: $output"

files=$(in_root "$root" dpkg-query -L pexo | grep -v '^/\.$')
in_root "$root" apt-get purge -y -q pexo >"$root/remove.log" 2>&1 || {
    tail -n 20 "$root/remove.log" >&2
    package_fail "apt-get purge pexo failed"
}
# shellcheck disable=SC2016 # dpkg-query's own format fields
in_root "$root" dpkg-query -W -f='${db:Status-Abbrev}' pexo 2>/dev/null | grep -q '^ii' &&
    package_fail "pexo is still installed after apt-get purge"
while read -r file; do
    [[ -d $root$file || ! -e $root$file ]] || package_fail "$file is left after removing the package"
done <<<"$files"
[[ ! -e $root/usr/bin/pexo ]] || package_fail "/usr/bin/pexo is left after removing the package"
package_pass

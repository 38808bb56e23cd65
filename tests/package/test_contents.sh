#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the Debian package holds: the program and its desktop starter, the menu and autostart entries
# (valid desktop entries that name the installed starter), the application icon at every size and as
# SVG, the manual page, AppStream metadata that validates, the changelog and copyright file, and
# dependencies computed from the program's libraries together with the Qt plugins it loads at run
# time. lintian finds no error in it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

deb=$(package_deb)
work=$(mktemp -d "${TMPDIR:-/tmp}/pexo-package-contents.XXXXXX")
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
root=$work/root

for file in usr/bin/pexo usr/libexec/pexo/pexo usr/libexec/pexo/pexo-desktop-start; do
    [[ -f $root/$file && -x $root/$file ]] || package_fail "$file is not in the package as a program"
done
for file in usr/bin/pexo usr/libexec/pexo/pexo; do
    [[ $(file -b "$root/$file") == ELF* ]] || package_fail "$file is no ELF program"
done

# entry_key FILE KEY: the value of KEY in the [Desktop Entry] group.
entry_key() {
    sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$2"'=//p}' "$1"
}
for entry in usr/share/applications/pexo.desktop usr/share/pexo/autostart/pexo.desktop; do
    [[ -f $root/$entry ]] || package_fail "no $entry"
    desktop-file-validate "$root/$entry" || package_fail "$entry is not a valid desktop entry"
    [[ $(entry_key "$root/$entry" Exec) == /usr/libexec/pexo/pexo-desktop-start ]] ||
        package_fail "$entry starts '$(entry_key "$root/$entry" Exec)', not the packaged starter"
    [[ $(entry_key "$root/$entry" Icon) == pexo ]] || package_fail "$entry names another icon"
done
grep -q '^exec "/usr/bin/pexo"' "$root/usr/libexec/pexo/pexo-desktop-start" ||
    package_fail "the desktop starter does not start /usr/bin/pexo"

for size in 16 22 24 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x$size/apps/pexo.png
    [[ -f $icon ]] || package_fail "no $size x $size icon"
    [[ $(file -b "$icon") == "PNG image data, $size x $size,"* ]] ||
        package_fail "the $size x $size icon is $(file -b "$icon")"
done
scalable=$root/usr/share/icons/hicolor/scalable/apps/pexo.svg
[[ $(file -b "$scalable") == SVG* ]] || package_fail "no scalable icon: $(file -b "$scalable" 2>&1)"

man_page=$root/usr/share/man/man1/pexo.1.gz
[[ -f $man_page ]] || package_fail "no manual page"
zcat "$man_page" | grep -q '^\.TH "pexo" "1"' || package_fail "pexo.1.gz is no manual page of section 1"
for option in --help --version --show --toggle --quit --export --import; do
    zcat "$man_page" | grep -qF -- "\\fB$option\\fR" || package_fail "the manual page does not describe $option"
done

metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
[[ ${#metainfo[@]} -eq 1 && -f ${metainfo[0]} ]] || package_fail "expected one AppStream file, found: ${metainfo[*]}"
appstreamcli validate --no-net "${metainfo[0]}" || package_fail "the AppStream metadata does not validate"
grep -q '<launchable type="desktop-id">pexo.desktop</launchable>' "${metainfo[0]}" ||
    package_fail "the AppStream metadata does not name the menu entry"

for file in changelog.gz copyright; do
    [[ -f $root/usr/share/doc/pexo/$file ]] || package_fail "no usr/share/doc/pexo/$file"
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
depended=$(tr ',' '\n' <<<"$depends" | sed 's/(.*//; s/[[:space:]]//g')
for package in libqt6widgets6 libqt6sql6 libc6 libqt6sql6-sqlite libqt6svg6 xdg-utils; do
    grep -qx -- "$package" <<<"$depended" || package_fail "the package does not depend on $package"
done

# Errors fail; warnings and notes are printed for whoever reads the log.
lintian --fail-on error --info "$deb" || package_fail "lintian finds errors"
package_pass

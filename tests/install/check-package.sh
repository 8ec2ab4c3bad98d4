#!/usr/bin/env bash
# The Debian package as a distribution's checker and a user's machine meet it:
# built from the build tree, it holds exactly what `cmake --install --prefix
# /usr` lays out, names its dependencies, passes lintian without an error, and
# unpacked into a scratch root its programs run from there.
#   check-package.sh BUILD_DIR SCRATCH
set -euo pipefail
build=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"

fail() { echo "$*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" > "$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
debs=("$scratch"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one package, found: ${debs[*]}"
deb=${debs[0]}

version=$("$build/source/render/vuvezed-render" --version | awk '{print $2}')
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == "tamsel-vuvezed_${version}_${arch}.deb" ]] || fail "package named $(basename "$deb")"

# The control fields a package manager and a packager read.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == tamsel-vuvezed ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), not $version"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture: $(field Architecture)"
[[ $(field Section) == sound ]] || fail "Section: $(field Section)"
[[ -n $(field Maintainer) && -n $(field Description) ]] || fail "no Maintainer or Description"
depends=$(field Depends)
# Read from the binaries: the C library, ALSA for the Standalone, FLAC for the
# renderer's files, libebur128 for its loudness figures.
for library in libc6 libasound2 libflac12 libebur128-1 libfreetype6; do
    [[ ",$depends," == *", $library ("* || ",$depends," == *",$library ("* ]] || fail "Depends lacks $library: $depends"
done
# Opened at run time, so named by hand: the X11 libraries every window needs.
for library in libx11-6 libxext6 libxcursor1 libxinerama1 libxrender1 libxrandr2; do
    [[ ",$depends," == *", $library,"* || ",$depends," == *",$library,"* ]] || fail "Depends lacks $library: $depends"
done
[[ $(field Recommends) == *libjack* ]] || fail "Recommends does not name libjack: $(field Recommends)"

# Exactly the files the install rules lay out under /usr, no more, no fewer.
DESTDIR="$scratch/installed" cmake --install "$build" --prefix /usr > /dev/null
(cd "$scratch/installed" && find . -mindepth 1 ! -type d | sed 's|^\./|/|' | sort) > "$scratch/installed.list"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./|/|' | sort > "$scratch/package.list"
if ! diff "$scratch/installed.list" "$scratch/package.list" > "$scratch/lists.diff"; then
    cat "$scratch/lists.diff" >&2
    fail "the package's files differ from the install's (< install, > package)"
fi
for needed in /usr/share/doc/tamsel-vuvezed/copyright /usr/share/doc/tamsel-vuvezed/changelog.gz \
              /usr/bin/vuvezed-render /usr/bin/tamsel-vuvezed /usr/lib/lv2/TAMSEL\ Vuvezed.lv2/manifest.ttl \
              /usr/share/man/man1/vuvezed-render.1.gz /usr/share/man/man1/tamsel-vuvezed.1.gz; do
    grep -qxF "$needed" "$scratch/package.list" || fail "the package lacks $needed"
done
grep -q "^/usr/lib/vst3/TAMSEL Vuvezed.vst3/Contents/.*-linux/TAMSEL Vuvezed.so$" "$scratch/package.list" \
    || fail "the package lacks the VST3 library"

# lintian: no error (its warnings would print here too).
lintian --fail-on error "$deb" 2>&1 | tee "$scratch/lintian.txt"

# Unpacked into a scratch root, with no build tree on any path it uses.
dpkg -x "$deb" "$scratch/root"
root="$scratch/root"
for library in "$root"/usr/lib/lv2/*/*.so "$root"/usr/lib/vst3/*/Contents/*/*.so; do
    [[ $(stat -c %a "$library") == 644 ]] || fail "$library is mode $(stat -c %a "$library"), not 644"
    file "$library" | grep -q ', stripped' || fail "$library is not stripped"
done
[[ $("$root/usr/bin/vuvezed-render" --version) == "vuvezed-render $version" ]] || fail "installed renderer's version"
[[ $("$root/usr/bin/tamsel-vuvezed" --version) == "tamsel-vuvezed $version" ]] || fail "installed Standalone's version"
sox -n -r 48000 -c 2 -b 24 "$scratch/second.wav" synth 1 sine 440 vol 0.25
(cd "$scratch" && "$root/usr/bin/vuvezed-render" second.wav -o rendered.wav --seed 7 drive=6 > render.txt)
[[ $(soxi -s "$scratch/rendered.wav") == 48000 ]] || fail "the installed renderer wrote $(soxi -s "$scratch/rendered.wav") frames, not 48000"
peak=$(sox "$scratch/rendered.wav" -n stats 2>&1 | awk '/^Pk lev dB/ {print $4}')
awk -v p="$peak" 'BEGIN { exit !(p > -40 && p < 0) }' || fail "the rendered second peaks at $peak dBFS"
for page in vuvezed-render tamsel-vuvezed; do
    MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" 2>/dev/null | grep -q "$page" || fail "man -l $page.1.gz shows nothing"
done
echo "package $(basename "$deb"): $(wc -l < "$scratch/package.list") files, as installed; lintian: no error;" \
     "the unpacked renderer rendered 1 s ($(cat "$scratch/render.txt" | head -1))"

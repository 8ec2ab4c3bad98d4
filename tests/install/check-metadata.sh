#!/usr/bin/env bash
# The metadata as distributions check it: the AppStream description and the
# desktop entry validate, every place that names the version names the same
# one, both manual pages render without a warning, and vuvezed-render's page
# names exactly the options its --help names, and so does the Standalone's.
#   check-metadata.sh BUILD_DIR SOURCE_DIR STANDALONE
set -euo pipefail
build=$1
source=$2
standalone=$3

appstreamcli validate --no-net --pedantic "$build/metainfo/dev.tamsel.vuvezed.metainfo.xml"
desktop-file-validate "$source/resources/dev.tamsel.vuvezed.desktop"

for page in vuvezed-render tamsel-vuvezed; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$build/man/$page.1" 2>&1 >/dev/null)
    if [[ -n "$warnings" ]]; then
        echo "$page.1 renders with warnings: $warnings" >&2
        exit 1
    fi
done

# One version everywhere: the renderer's, the Standalone's, the pages', the
# AppStream description's, the README's and the LV2 description's.
version=$("$build/source/render/vuvezed-render" --version | awk '{print $2}')
[[ "$("$standalone" --version)" == "tamsel-vuvezed $version" ]] || { echo "tamsel-vuvezed --version is not $version" >&2; exit 1; }
grep -q "\"TAMSEL Vuvezed $version\"" "$build/man/vuvezed-render.1" || { echo "vuvezed-render.1 is not version $version" >&2; exit 1; }
grep -q "\"TAMSEL Vuvezed $version\"" "$build/man/tamsel-vuvezed.1" || { echo "tamsel-vuvezed.1 is not version $version" >&2; exit 1; }
grep -q "<release version=\"$version\"" "$build/metainfo/dev.tamsel.vuvezed.metainfo.xml" || { echo "the AppStream release is not $version" >&2; exit 1; }
grep -q "This is version $version;" "$source/README.md" || { echo "the README does not say version $version" >&2; exit 1; }
lv2=$(dirname "$standalone")/../LV2/TAMSEL\ Vuvezed.lv2/dsp.ttl
grep -q "doap:revision \"$version\"" "$lv2" || { echo "the LV2 description is not version $version" >&2; exit 1; }

# Long options, as text a reader sees (the page's overstrikes taken out).
long_options() { grep -oE -- '--[a-z][a-z-]*[a-z]' | sort -u; }
same_options() { # PROGRAM PAGE
    local from_help from_page
    from_help=$("$1" --help | long_options)
    from_page=$(MANWIDTH=200 man -P cat -l "$2" 2>/dev/null | sed 's/.\x08//g' | long_options)
    if [[ "$from_help" != "$from_page" ]]; then
        echo "$(basename "$2") and --help name different options (< --help, > page):" >&2
        diff <(echo "$from_help") <(echo "$from_page") >&2 || true
        exit 1
    fi
    echo "$(basename "$2") names the $(echo "$from_help" | wc -l) options --help names"
}
same_options "$build/source/render/vuvezed-render" "$build/man/vuvezed-render.1"
same_options "$standalone" "$build/man/tamsel-vuvezed.1"

# An option the Standalone does not know is refused before any window opens.
set +e
refusal=$(env -u DISPLAY "$standalone" --frobnicate 2>&1 >/dev/null)
status=$?
set -e
[[ $status -eq 2 && "$refusal" == "tamsel-vuvezed: unknown option '--frobnicate' (see --help)" ]] \
    || { echo "tamsel-vuvezed --frobnicate: exit $status, '$refusal'" >&2; exit 1; }
# A full disk behind standard output is a failure, not a silent success.
for program in "$standalone" "$build/source/render/vuvezed-render"; do
    for option in --version --help; do
        if "$program" "$option" > /dev/full 2>/dev/null; then
            echo "$(basename "$program") $option > /dev/full exits 0" >&2
            exit 1
        fi
    done
done
echo "metadata valid"

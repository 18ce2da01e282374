# What tools/windows/build-qt.sh and build-libxml2.sh share: a library cross-
# built once from Debian's own source package of the version the host has,
# into a folder of the cache keyed by that version, its options and the
# compiler. Sourced, after NAME (the messages' prefix) is set.

fail() { echo "$NAME: $*" >&2; exit 1; }

# from_cache FOLDER [--path]: prints FOLDER and ends the script when asked
# for the path only or when the folder is complete (its mark is written
# last). Otherwise takes the cache's lock for it, one build at a time: a
# second run waits for the first and then reuses what it built.
from_cache() {
    local folder=$1 cache
    if [ "${2:-}" = --path ] || [ -f "$folder/.complete" ]; then
        echo "$folder"
        exit 0
    fi
    cache=$(dirname "$folder")
    mkdir -p "$cache"
    exec 9>"$cache/.$(basename "$folder").lock"
    flock 9
    if [ -f "$folder/.complete" ]; then
        echo "$folder"
        exit 0
    fi
}

# debian_source PACKAGE VERSION WORK: fetches and unpacks Debian's source of
# PACKAGE at VERSION into WORK through apt (a deb-src entry for the suites
# and components of the machine's own Debian entries) and prints the folder
# it unpacked. WHY (the caller's) says what is missing without it.
debian_source() {
    local package=$1 version=$2 work=$3 sudo="" srclist=/etc/apt/sources.list.d/quenara-deb-src.sources
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    if [ ! -f "$srclist" ]; then
        local main=/etc/apt/sources.list.d/debian.sources
        [ -f "$main" ] || fail "no $main to take the Debian suites from: add a deb-src entry for $package by hand"
        awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Types:[^\n]*deb/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
            "$main" | $sudo tee "$srclist" >/dev/null
        [ -s "$srclist" ] || { $sudo rm -f "$srclist"; fail "no Debian entry in $main to add a deb-src entry for"; }
    fi
    # Another apt-get may hold the lock for a while.
    local try
    for try in $(seq 20); do
        $sudo apt-get update -qq >"$work/update.log" 2>&1 && break
        grep -q 'Could not get lock' "$work/update.log" && [ "$try" -lt 20 ] ||
            { cat "$work/update.log" >&2; fail "apt-get update failed"; }
        sleep 15
    done
    echo "$NAME: fetching Debian's $package $version source" >&2
    (cd "$work" && apt-get source -qq "$package=$version" >"$work/source.log" 2>&1) || {
        cat "$work/source.log" >&2
        fail "Debian's source of $package $version cannot be had (apt-get source $package): $WHY"
    }
    local src
    src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n1)
    [ -n "$src" ] || fail "apt-get source $package unpacked no $package-* folder"
    echo "$src"
}

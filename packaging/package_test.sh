#!/usr/bin/env bash
# Makes the .deb with CPack from the build tree, as a release would, and
# checks what it holds: exactly the files of package_files.txt, the
# dependencies dpkg-shlibdeps found, the example script as docs/ has it, a
# service file naming /usr/bin/chemical, and a lintian run with no error and
# no warning.
#   package_test.sh BUILD_DIR PACKAGE_FILES
set -euo pipefail
build=$1 expected=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"

fail() { echo "FAIL: $*" >&2; exit 1; }

timeout 300 cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed (or passed its 300 s deadline)"; }
debs=("$work"/out/pelorin_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one pelorin_*.deb, found: ${debs[*]}"
deb=${debs[0]}

# The file list, directories left out.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort >"$work/files"
grep -v '^#' "$expected" >"$work/expected"
diff -u "$work/expected" "$work/files" >&2 || fail "the package's files differ from $expected (- expected, + in the package)"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libdbus-1-3 libmdb3 libc6 qt6-qpa-plugins dbus-session-bus; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = pelorin ] || fail "the package is not named pelorin"

# The example is the script the README shows, as it stands in docs/.
top=$(cd "$(dirname "$0")/.." && pwd)
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/pelorin/examples/weigh.py | cmp -s - "$top/docs/weigh.py" ||
  fail "the package's examples/weigh.py is not docs/weigh.py"

exec_line=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/dbus-1/services/Pelorin.ChemicalSubstance.service | grep '^Exec=')
[ "$exec_line" = "Exec='/usr/bin/chemical' --embedding" ] || fail "the service file says: $exec_line"

status=0
timeout 300 lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian" >&2 || true
[ "$status" -eq 0 ] || fail "lintian found errors or warnings (exit $status; 124 is the 300 s deadline)"
echo "$(basename "$deb"): $(wc -l <"$work/files") files, lintian without errors or warnings"

#!/usr/bin/env bash
# The Windows implementation files cannot run here: each *_win.cpp of the host and the app, and the host's
# shared sources, must at least pass a syntax and type check with the MinGW-w64 cross compiler. Files using
# Qt are checked against this machine's Qt headers (the Qt API is the same on both systems; what is new to
# this check is the Windows API and the MinGW C++ library).
set -euo pipefail
build=$(realpath "$1")
src=$(realpath "${VELMORA_SOURCE_DIR:-$(dirname "$0")/../..}")
cxx=x86_64-w64-mingw32-g++-posix
command -v "$cxx" >/dev/null || { echo "FAIL: $cxx missing (scripts/setup installs g++-mingw-w64-x86-64)" >&2; exit 1; }

qt=$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)
includes=(-I"$src" -I"$src/host" -I"$src/app" -I"$build/generated" -I"$qt")
for module in QtCore QtGui QtWidgets QtNetwork; do includes+=(-I"$qt/$module"); done

# Every *_win.cpp, and the rest of the host as the Windows build compiles it (without the Unix files).
mapfile -t files < <(cd "$src" && { find host app -name '*_win.cpp'; find host -name '*.cpp' ! -name '*_unix.cpp' ! -name '*_linux.cpp' ! -name '*_win.cpp'; } | sort)
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no Windows sources found" >&2; exit 1; }
failed=0
for f in "${files[@]}"; do
    # Qt's headers warn about their Linux export macros under this target; the attributes do not matter
    # to a syntax check.
    if ! "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -Wno-attributes -DUNICODE -D_UNICODE -DVELMORA_VERSION=\"0\" \
        "${includes[@]}" "$src/$f"; then
        echo "FAIL: $f" >&2
        failed=1
    fi
done
[ "$failed" -eq 0 ] || exit 1
echo "windows sources checked: ${files[*]}"

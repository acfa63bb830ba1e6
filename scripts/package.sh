#!/usr/bin/env bash
# Builds the Debian package of Vantorel for this machine's architecture, natively
# (a cross build cannot: the dependency scan needs the target's libraries known to
# dpkg): installs what building needs, builds the release with the flags Debian's
# own packages get, and writes build/package/vantorel_<version>_<architecture>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

vantorel_ensure_packages dpkg-dev file
# Every hardening feature: PIE, full RELRO with immediate binding, FORTIFY_SOURCE,
# the stack protector. Stack-clash protection, control-flow protection (CET) on
# x86 and FORTIFY_SOURCE at level 3 are in "+all" only from dpkg 1.22 on; Debian
# 12's dpkg 1.21 gets them here.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_CPPFLAGS_MAINT_APPEND="-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3"
export DEB_CXXFLAGS_MAINT_APPEND=-fstack-clash-protection
case $(dpkg --print-architecture) in
  amd64 | i386)
    DEB_CXXFLAGS_MAINT_APPEND+=" -fcf-protection"
    # Debian 12's C library start-up files carry no CET marks, so the linker
    # would drop them from every program (Debian's own included); the code here is
    # all built for CET, and the marks are set for it.
    export DEB_LDFLAGS_MAINT_APPEND="-Wl,-z,ibt -Wl,-z,shstk"
    ;;
esac
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# Build type None: the flags above and nothing else, as Debian's CMake builds do.
rm -rf build/package
cmake -S . -B build/package -DCMAKE_BUILD_TYPE=None -DVANTOREL_TESTS=OFF -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
  >/dev/null
cmake --build build/package --parallel "$(vantorel_jobs)"
(cd build/package && cpack >/dev/null)
ls build/package/vantorel_*.deb

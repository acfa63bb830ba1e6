#!/usr/bin/env bash
# Builds the Debian package of Vantorel for this machine's architecture, natively
# (a cross build cannot: the dependency scan needs the target's libraries known to
# dpkg), the Debian way: dpkg-buildpackage with debhelper, from debian/. Installs
# what building needs and writes build/package/vantorel_<version>_<architecture>.deb
# (and its -dbgsym package beside it). Two builds of one commit give the same bytes,
# whatever the folder, the time or the umask.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

vantorel_ensure_packages "${vantorel_package_build_packages[@]}"
version=$(dpkg-parsechangelog -S Version)

# dpkg-buildpackage writes its packages beside the source folder and its build
# files into it: a copy of the sources under build/package keeps both out of the
# working tree.
rm -rf build/package
sources=build/package/vantorel-${version%-*}
mkdir -p "$sources"
tar -c --exclude=./build --exclude=./.git --exclude='./obj-*' . | tar -x -C "$sources"
(cd "$sources" && dpkg-buildpackage --build=binary --no-sign) >build/package/build.log 2>&1 || {
  tail -n 40 build/package/build.log >&2
  echo "dpkg-buildpackage failed; the whole log is build/package/build.log" >&2
  exit 1
}
ls build/package/*.deb

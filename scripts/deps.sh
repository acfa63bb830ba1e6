# Installs what building and testing Vantorel needs on Debian 12. Sourced by the
# project's scripts; as root it installs, otherwise it names what is missing and fails.

vantorel_packages=(
  cmake g++ make pkg-config libgtest-dev locales
  libfltk1.3-dev libx11-dev libxft-dev libatk1.0-dev libatk-bridge2.0-dev
  fonts-liberation fonts-dejavu-core
)

# The fuzz targets: clang with its libFuzzer and sanitizer runtimes.
vantorel_fuzz_packages=(
  clang libclang-rt-14-dev
)

# The calculation's tests on ARM64: a cross compiler, and qemu to run them.
vantorel_cross_packages=(
  g++-aarch64-linux-gnu qemu-user
)

# What the window tests drive the real program with (openbox is the real window
# manager they meet; in a private D-Bus session with the accessibility bus, pyatspi
# reads the program and Debian's screen reader Orca speaks it, through
# speech-dispatcher and espeak-ng), and what the package test needs (dpkg-shlibdeps
# and the file program work out the package's dependencies).
vantorel_gui_test_packages=(
  xvfb xdotool xclip x11-utils x11-xserver-utils imagemagick openbox python3 desktop-file-utils appstream dpkg-dev file valgrind
  dbus-daemon at-spi2-core python3-pyatspi orca speech-dispatcher-espeak-ng
)

vantorel_ensure_packages() {
  local missing=() package
  for package in "${vantorel_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    # At a terminal, ask for sudo; elsewhere say what to install and stop.
    if [ -t 0 ] && command -v sudo >/dev/null; then
      as_root=(sudo)
    else
      echo "Missing Debian packages. Install them as root (or with sudo):" >&2
      echo "  apt-get install ${missing[*]}" >&2
      exit 1
    fi
  fi
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
}

# The tests read a "," decimal separator from a German locale.
vantorel_ensure_locale() {
  local name=de_DE.UTF-8
  locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8' && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "The locale $name is missing. Generate it as root (or with sudo):" >&2
    echo "  localedef -i de_DE -f UTF-8 $name" >&2
    exit 1
  fi
  localedef -i de_DE -f UTF-8 "$name"
}

vantorel_jobs() {
  local cores
  cores=$(nproc 2>/dev/null || echo 2)
  echo "$cores"
}

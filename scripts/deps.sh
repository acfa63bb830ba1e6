# Installs what building and testing Vantorel needs on Debian 12 or 13 (and
# Raspberry Pi OS, which is built on 13). Sourced by the project's scripts; as root
# it installs, otherwise it names what is missing and fails. Only names that every
# supported release has: the unversioned ones follow each release's own versions.

vantorel_packages=(
  cmake g++ make pkg-config
  libfltk1.3-dev libx11-dev libxft-dev libatk1.0-dev libatk-bridge2.0-dev
  fonts-liberation fonts-dejavu-core
)

# What the unit tests add to building: GoogleTest, and the locales package whose
# localedef makes the German locale they read.
vantorel_test_packages=(
  libgtest-dev locales
)

# The fuzz targets: clang with its libFuzzer and sanitizer runtimes (the
# unversioned runtime package follows clang's default version: 14 on Debian 12,
# 19 on Debian 13).
vantorel_fuzz_packages=(
  clang libclang-rt-dev
)

# What building the Debian package needs beyond the above: Debian's package
# build tools and build-essential, which every Debian package build takes for
# granted (debian/control names the rest, and dpkg-buildpackage checks them).
vantorel_package_build_packages=(
  build-essential dpkg-dev debhelper file
)

# The CPUs the calculation's tests are cross-built for, by Debian architecture,
# with the GNU triple of Debian's cross compiler for each (g++-<triple>).
vantorel_cross_architectures=(arm64 armhf i386 s390x)
vantorel_cross_triple() {
  case $1 in
    arm64) echo aarch64-linux-gnu ;;
    armhf) echo arm-linux-gnueabihf ;;
    i386) echo i686-linux-gnu ;;
    s390x) echo s390x-linux-gnu ;;
  esac
}

# What the window tests drive the real program with (openbox is the real window
# manager they meet; in a private D-Bus session with the accessibility bus, pyatspi
# reads the program and Debian's screen reader Orca speaks it, through
# speech-dispatcher and espeak-ng; Xfce's clipboard managers xfsettingsd and
# xfce4-clipman keep what a program copied once it has closed), and what the
# package test needs (dpkg-shlibdeps and the file program work out the package's
# dependencies; lintian and devscripts' hardening-check judge it as Debian does;
# weston, on its X11 backend with Xwayland on top, is the Wayland desktop the
# programs meet there). The input methods people type Japanese with are the real
# X input-method servers the typing tests meet, and a Japanese face shows what
# they compose.
vantorel_gui_test_packages=(
  xvfb xdotool xclip x11-utils x11-xserver-utils imagemagick openbox python3 desktop-file-utils appstream dpkg-dev file valgrind
  lintian devscripts
  dbus-daemon at-spi2-core python3-pyatspi orca speech-dispatcher-espeak-ng
  weston xwayland
  xfce4-settings xfce4-clipman
  fcitx5 fcitx5-anthy ibus ibus-anthy uim-xim uim-anthy uim-gtk3 fonts-ipafont-gothic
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

# The tests read the number formats of a German and a French locale ("," decimal
# separators; "." and a narrow no-break space between thousands).
vantorel_ensure_locale() {
  local lang name
  for lang in de_DE fr_FR; do
    name=$lang.UTF-8
    locale -a 2>/dev/null | grep -qix "$lang.utf-\?8" && continue
    if [ "$(id -u)" -ne 0 ]; then
      echo "The locale $name is missing. Generate it as root (or with sudo):" >&2
      echo "  localedef -i $lang -f UTF-8 $name" >&2
      exit 1
    fi
    localedef -i "$lang" -f UTF-8 "$name"
  done
}

# Fontconfig trusts a folder's cache for as long as the folder is no newer than
# it: a cache written while a folder was still empty (a machine image can hold
# one) hides the faces installed there from every program. Rebuilt where a face
# the program draws in is missing from it.
vantorel_ensure_font_cache() {
  command -v fc-list >/dev/null || return 0
  local family
  for family in "Liberation Sans" "DejaVu Sans"; do
    if [ -z "$(fc-list "$family" family)" ]; then
      echo "Fontconfig's cache lacks $family: rebuilding it"
      fc-cache -f
      return
    fi
  done
}

# Whether a Debian package is installed or can be: known to apt for this
# architecture. Reads the package lists once first where a bare root has none.
vantorel_available() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed' && return 0
  if [ "$(id -u)" -eq 0 ] && ! compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null; then
    apt-get update -qq
  fi
  [ -n "$(apt-cache policy "$1" 2>/dev/null | awk '/Candidate:/ && $2 != "(none)" {print $2}')" ]
}

# Whether this machine's programs run under an emulator (qemu-user, as in a root
# of another architecture): the kernel then describes the host's CPU in
# /proc/cpuinfo, not the one the programs are built for (x86 ones name a
# vendor_id). Everything is several times slower there.
vantorel_emulated() {
  local x86_kernel=false
  grep -q '^vendor_id' /proc/cpuinfo 2>/dev/null && x86_kernel=true
  case $(dpkg --print-architecture) in
    amd64 | i386) [ $x86_kernel = false ] ;;
    *) [ $x86_kernel = true ] ;;
  esac
}

vantorel_jobs() {
  local cores
  cores=$(nproc 2>/dev/null || echo 2)
  echo "$cores"
}

# Liberation Sans Narrow, in which text that would not fit is drawn, comes with
# fonts-liberation on Debian 12 and in a package of its own on Debian 13.
if vantorel_available fonts-liberation-sans-narrow; then
  vantorel_packages+=(fonts-liberation-sans-narrow)
fi

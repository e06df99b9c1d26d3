# Packagers' builds: Debian's, Fedora's and Arch's default flags, from a path with a space and an apostrophe, in French, the whole suite each
# What distributions build with: their compilers' default flags after ours
# on every command line (the suite's checks read what they build), the
# program where their guidelines put games (Debian's /usr/games, Fedora's
# and Arch's /usr/bin), and the builder's own machine: a checkout whose path
# has a space and an apostrophe, French messages from every tool (as
# reprotest varies the locale), and another monospace font than DejaVu.
packages $suite_packages dpkg-dev locales-all fonts-noto-mono
checkout="$(mktemp -d)/My Games/it's ponderoo"
mkdir -p "$(dirname "$checkout")"
git clone -q . "$checkout"
cd "$checkout"
export LC_ALL=fr_FR.UTF-8 LANGUAGE=fr
for distribution in debian fedora arch; do
  (
    case $distribution in
      debian)
        # dpkg-buildflags with Debian's hardening in full.
        export DEB_BUILD_MAINT_OPTIONS=hardening=+all
        eval "$(dpkg-buildflags --export=sh)"
        games_dir=games
        ;;
      fedora)
        # redhat-rpm-config's %build_cxxflags and %build_ldflags for x86-64,
        # without its -specs files, which only Fedora has (they add PIE,
        # which ours has, and annobin's notes).
        CXXFLAGS="-O2 -flto=auto -ffat-lto-objects -fexceptions -g \
-grecord-gcc-switches -pipe -Wall -Werror=format-security \
-Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3 -Wp,-D_GLIBCXX_ASSERTIONS \
-fstack-protector-strong -m64 -march=x86-64 -mtune=generic \
-fasynchronous-unwind-tables -fstack-clash-protection -fcf-protection \
-mtls-dialect=gnu2 -fno-omit-frame-pointer -mno-omit-leaf-frame-pointer"
        LDFLAGS="-Wl,-z,relro -Wl,--as-needed -Wl,-z,pack-relative-relocs \
-Wl,-z,now -Wl,--build-id=sha1 -flto=auto"
        CPPFLAGS=""
        games_dir=bin
        ;;
      arch)
        # makepkg.conf's CXXFLAGS, LDFLAGS, LTOFLAGS and DEBUG_CXXFLAGS
        # (debug and lto are among its default OPTIONS).
        CXXFLAGS="-march=x86-64 -mtune=generic -O2 -pipe -fno-plt \
-fexceptions -Wp,-D_FORTIFY_SOURCE=3 -Wformat -Werror=format-security \
-fstack-clash-protection -fcf-protection -fno-omit-frame-pointer \
-mno-omit-leaf-frame-pointer -Wp,-D_GLIBCXX_ASSERTIONS -g \
-fvar-tracking-assignments -flto=auto"
        LDFLAGS="-Wl,-O1 -Wl,--sort-common -Wl,--as-needed -Wl,-z,relro \
-Wl,-z,now -Wl,-z,pack-relative-relocs -flto=auto"
        CPPFLAGS=""
        games_dir=bin
        ;;
    esac
    export CXXFLAGS CPPFLAGS LDFLAGS
    printf '%s: CXXFLAGS=%s\n  CPPFLAGS=%s\n  LDFLAGS=%s\n  games in %s\n' \
      "$distribution" "$CXXFLAGS" "$CPPFLAGS" "$LDFLAGS" "$games_dir"
    cmake --preset default -B "build/$distribution" \
      -DPONDEROO_INSTALL_GAMESDIR=$games_dir >/dev/null
    cmake --build "build/$distribution"
    ctest --test-dir "build/$distribution" --output-on-failure \
      --no-tests=error -j 8
  )
done
# A builder who links statically, as some do for a rescue system: the
# program starts and plays.
LDFLAGS=-static-pie cmake --preset play -B build/static-pie >/dev/null
cmake --build build/static-pie
printf 'q\n' | build/static-pie/ponderoo >/dev/null
echo "linked with -static-pie, the program starts and quits"

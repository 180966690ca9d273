# Sourced, not run: 32-bit Wine for the shipped i686 build, on a kernel that cannot run 32-bit
# code itself. Debian 12's own 32-bit Wine (the version of the installed wine64) runs under
# qemu-i386 user-mode emulation; the 64-bit side stays the installed wine64, whose loader starts
# 32-bit programs through the `wine` beside it, and the one native wine server serves both.
#
#   kovra_wine32_prepare CACHE   makes CACHE ready (or reuses it while the installed wine64's
#                                version matches) and exports KOVRA_WINE (the loader to start
#                                programs with) and WINEDLLPATH; returns non-zero, saying why,
#                                when it cannot
#   then kovra_wine_up DIR       (scripts/wine-env.sh) as for the 64-bit build: the prefix made
#                                through KOVRA_WINE gets its 32-bit system folder
#
# Nothing is installed system-wide and /etc/apt is not touched: the packages are fetched with
# `apt-get download` under a private apt configuration and state in CACHE/apt, only from the
# Debian archive this machine's own apt sources name, and unpacked with dpkg-deb into
# CACHE/root. The i386 packages come from this release's suites; the emulator alone comes from
# the next release (trixie) of the same archive: its qemu-i386 is a static binary that starts a
# 32-bit Wine process in a fraction of a second, where this release's takes over a minute.
#
# CACHE after preparing:
#   usr/lib/wine/wine64      a copy of the installed 64-bit loader (Wine looks for the loader of
#                            the other architecture in the folder of the running one)
#   usr/lib/wine/wine        runs wine-i386 (a copy of the i386 loader) beside it under
#                            qemu-i386, with root/ as the emulated file system root
#   usr/lib/<arch>, usr/share/wine   links to the two architectures' Wine libraries and the
#                            installed Wine's data, where each loader looks from its own folder
#   root/                    the i386 packages; root/etc/ld.so.preload loads the trap-number
#                            fix (scripts/wine32/trapno.c) into every 32-bit process

KOVRA_WINE32_LAYOUT=1

kovra_wine32_say() { echo "wine32: $*" >&2; }

# The Debian archive and the suites this machine's apt sources use, as "URI SUITE" lines, from
# both the one-line and the deb822 formats; only entries for this release (and its -updates
# and -security suites).
kovra_wine32_sources() {
  local codename="$1"
  {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      sed -E 's/#.*//; s/\[[^]]*\]//' |
      awk '$1 == "deb" { print $2, $3 }'
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk '
        function flush() { if (types ~ /(^| )deb( |$)/ && enabled != "no") for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++) print u[i], s[j]; types = ""; nu = 0; ns = 0; enabled = "" }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { flush(); next }
        tolower($1) == "types:" { types = ""; for (i = 2; i <= NF; i++) types = types " " $i; types = types " " }
        tolower($1) == "uris:" { for (i = 2; i <= NF; i++) u[++nu] = $i }
        tolower($1) == "suites:" { for (i = 2; i <= NF; i++) s[++ns] = $i }
        tolower($1) == "enabled:" { enabled = tolower($2) }
        END { flush() }' "$f"
    done
  } | awk -v c="$codename" '$2 == c || $2 == c "-updates" || $2 == c "-security" { print $1, $2 }' | sort -u
}

# apt-get with the private configuration of one purpose (i386 or emulator) under CACHE/apt.
kovra_wine32_apt() {
  local conf="$1"
  shift
  APT_CONFIG="$conf" apt-get -q -o Debug::NoLocking=1 "$@"
}

kovra_wine32_apt_conf() {
  local dir="$1" arch="$2"
  mkdir -p "$dir/etc/sources.list.d" "$dir/etc/preferences.d" "$dir/etc/apt.conf.d" \
    "$dir/state/lists/partial" "$dir/cache/archives/partial" "$dir/debs"
  : >"$dir/state/status"
  cat >"$dir/apt.conf" <<EOF
Dir::Etc "$dir/etc";
Dir::Etc::SourceList "$dir/etc/sources.list";
Dir::Etc::SourceParts "$dir/etc/sources.list.d";
Dir::Etc::Preferences "$dir/etc/preferences";
Dir::Etc::PreferencesParts "$dir/etc/preferences.d";
Dir::Etc::Parts "$dir/etc/apt.conf.d";
Dir::State "$dir/state";
Dir::State::status "$dir/state/status";
Dir::Cache "$dir/cache";
APT::Architecture "$arch";
APT::Architectures { "$arch"; };
APT::Install-Recommends "false";
APT::Get::AllowUnauthenticated "false";
Acquire::Languages "none";
Acquire::Retries "2";
EOF
}

# The packages the named ones need, themselves included (Depends and Pre-Depends, the first of
# each set of alternatives), one name a line.
kovra_wine32_closure() {
  local conf="$1"
  shift
  local -A seen=()
  local queue=("$@") next p
  while ((${#queue[@]})); do
    for p in "${queue[@]}"; do seen[$p]=1; done
    next=$(APT_CONFIG="$conf" apt-cache depends --no-recommends --no-suggests --no-conflicts --no-breaks \
      --no-replaces --no-enhances "${queue[@]}" 2>/dev/null |
      awk '/^[^ ]/ { alt = 0; next }
           { skip = alt; alt = ($1 ~ /^\|/); sub(/^\|/, "", $1) }
           !skip && ($1 == "Depends:" || $1 == "PreDepends:") && $2 !~ /^</ { print $2 }' | sort -u) || return 1
    queue=()
    for p in $next; do [ -n "${seen[$p]:-}" ] || queue+=("$p"); done
  done
  printf '%s\n' "${!seen[@]}" | sort
}

kovra_wine32_prepare() {
  local cache="$1"
  mkdir -p "$cache" || { kovra_wine32_say "cannot create $cache"; return 1; }
  cache=$(cd "$cache" && pwd)
  local version
  version=$(dpkg-query -W -f='${Version}' wine64 2>/dev/null)
  [ -n "$version" ] || { kovra_wine32_say "wine64 is not installed (scripts/deps.sh installs it)"; return 1; }
  [ -x /usr/lib/wine/wine64 ] || { kovra_wine32_say "no /usr/lib/wine/wine64"; return 1; }
  local stamp="wine64=$version layout=$KOVRA_WINE32_LAYOUT trapno=$(cksum <"$KOVRA_WINE32_HERE/wine32/trapno.c" | cut -d' ' -f1)"

  if [ "$(cat "$cache/ready" 2>/dev/null)" = "$stamp" ] && [ -x "$cache/usr/lib/wine/qemu-i386" ] &&
    cmp -s /usr/lib/wine/wine64 "$cache/usr/lib/wine/wine64"; then
    kovra_wine32_export "$cache"
    return 0
  fi
  kovra_wine32_say "preparing 32-bit Wine $version under emulation in $cache"
  rm -f "$cache/ready"
  (kovra_wine32_build "$cache" "$version") || return 1
  echo "$stamp" >"$cache/ready"
  kovra_wine32_export "$cache"
}

kovra_wine32_export() {
  export KOVRA_WINE="$1/usr/lib/wine/wine64"
  export WINEDLLPATH="$1/root/usr/lib/i386-linux-gnu/wine"
  export KOVRA_WINE32_CACHE="$1"
}

# Runs in a subshell: any failing step ends it with a message.
kovra_wine32_build() {
  set -euo pipefail
  local cache="$1" version="$2"
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || { kovra_wine32_say "cannot tell this Debian release's code name"; exit 1; }
  local sources
  sources=$(kovra_wine32_sources "$codename")
  local archive
  archive=$(awk -v c="$codename" '$2 == c { print $1; exit }' <<<"$sources")
  [ -n "$archive" ] || { kovra_wine32_say "the apt sources name no Debian archive for $codename"; exit 1; }
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  [ -f "$keyring" ] || { kovra_wine32_say "no $keyring"; exit 1; }
  command -v gcc >/dev/null || { kovra_wine32_say "no gcc for the trap-number library"; exit 1; }

  # The i386 packages: this release's suites, i386 as the only architecture, nothing installed
  # (an empty status), so the resolver lists every package the 32-bit Wine needs.
  local i386="$cache/apt/i386" emu="$cache/apt/emulator"
  rm -rf "$cache/apt"
  kovra_wine32_apt_conf "$i386" i386
  awk -v k="$keyring" '{ print "deb [signed-by=" k "] " $1, $2, "main" }' <<<"$sources" >"$i386/etc/sources.list"
  kovra_wine32_apt_conf "$emu" amd64
  echo "deb [signed-by=$keyring] $archive trixie main" >"$emu/etc/sources.list"

  kovra_wine32_say "package lists from $archive ($(awk '{ print $2 }' <<<"$sources" | tr '\n' ' ')and trixie for the emulator)"
  kovra_wine32_apt "$i386/apt.conf" update -qq >"$cache/apt/update-i386.log" 2>&1 ||
    { kovra_wine32_say "apt-get update of the i386 lists failed (network?): $(tail -3 "$cache/apt/update-i386.log")"; exit 1; }
  kovra_wine32_apt "$emu/apt.conf" update -qq >"$cache/apt/update-emulator.log" 2>&1 ||
    { kovra_wine32_say "apt-get update of the trixie list failed (network?): $(tail -3 "$cache/apt/update-emulator.log")"; exit 1; }
  # apt-get update succeeds even when nothing could be fetched.
  local d
  for d in "$i386" "$emu"; do
    ls "$d"/state/lists/*_Packages* >/dev/null 2>&1 ||
      { kovra_wine32_say "no package lists could be fetched from $archive (network?): $(grep -hm1 -E '^(W|E):' "$cache"/apt/update-*.log)"; exit 1; }
  done

  # Wine itself without its package's dependencies, which name every optional library Wine
  # can use (sound, media, cameras, TLS...); the libraries the 32-bit loader and its Unix
  # parts link or open for windows, input and text are taken with their own dependencies.
  local names
  names=$(kovra_wine32_closure "$i386/apt.conf" libc6 libx11-6 libxext6 libxrender1 libxrandr2 libxi6 \
    libxcursor1 libxinerama1 libxfixes3 libxcomposite1 libxxf86vm1 libfreetype6 libfontconfig1) ||
    { kovra_wine32_say "cannot list the i386 libraries' dependencies"; exit 1; }
  names="$names wine32=$version libwine=$version"
  kovra_wine32_say "downloading $(wc -w <<<"$names") i386 packages and qemu-user from trixie"
  # shellcheck disable=SC2086
  (cd "$i386/debs" && kovra_wine32_apt "$i386/apt.conf" download $names >"$cache/apt/download.log" 2>&1) ||
    { kovra_wine32_say "downloading the i386 packages failed: $(tail -3 "$cache/apt/download.log")"; exit 1; }
  (cd "$emu/debs" && kovra_wine32_apt "$emu/apt.conf" download qemu-user >>"$cache/apt/download.log" 2>&1) ||
    { kovra_wine32_say "downloading qemu-user from trixie failed: $(tail -3 "$cache/apt/download.log")"; exit 1; }

  local bin="$cache/usr/lib/wine"
  rm -rf "$cache/root" "$cache/usr" "$cache/emu"
  mkdir -p "$cache/root" "$bin" "$cache/usr/share" "$cache/emu"
  local deb
  for deb in "$i386"/debs/*.deb; do
    dpkg-deb -x "$deb" "$cache/root" || { kovra_wine32_say "cannot unpack $deb"; exit 1; }
  done
  dpkg-deb -x "$emu"/debs/qemu-user_*.deb "$cache/emu" || { kovra_wine32_say "cannot unpack qemu-user"; exit 1; }
  local qemu
  qemu=$(find "$cache/emu" -name qemu-i386 -type f | head -1)
  [ -n "$qemu" ] || { kovra_wine32_say "qemu-user from trixie has no qemu-i386"; exit 1; }
  cp "$qemu" "$bin/qemu-i386"
  rm -rf "$cache/emu"

  local root="$cache/root"
  [ -f "$root/usr/lib/wine/wine" ] || { kovra_wine32_say "the i386 packages lack the loader usr/lib/wine/wine"; exit 1; }
  local winedir="$root/usr/lib/i386-linux-gnu/wine"
  [ -f "$winedir/i386-unix/ntdll.so" ] || { kovra_wine32_say "the i386 packages lack ntdll.so"; exit 1; }
  # What libwine's package trigger does on installation: the mingw zlib becomes Wine's builtin
  # zlib1.dll.
  local zlib
  zlib=$(ls "$root"/usr/i686-w64-mingw32/lib/zlib1.dll /usr/i686-w64-mingw32/lib/zlib1.dll 2>/dev/null | head -1)
  if [ -n "$zlib" ]; then
    {
      head -c 64 "$zlib"
      printf '%b' 'Wine builtin DLL' '\0\0\0\0\0\0\0\0' '\0\0\0\0\0\0\0\0'
      tail -c +97 "$zlib"
    } >"$winedir/i386-windows/zlib1.dll"
  fi

  # The trap-number fix, loaded by the i386 dynamic loader from the root's ld.so.preload.
  mkdir -p "$root/usr/lib/kovra"
  gcc -m32 -O2 -shared -nostdlib -fPIC -o "$root/usr/lib/kovra/trapno.so" "$KOVRA_WINE32_HERE/wine32/trapno.c" \
    2>"$cache/trapno.log" || { kovra_wine32_say "cannot build the trap-number library: $(tail -3 "$cache/trapno.log")"; exit 1; }
  echo /usr/lib/kovra/trapno.so >"$root/etc/ld.so.preload"
  # The root's own library cache, or the i386 loader would find the host's 32-bit libc.
  mkdir -p "$root/etc/ld.so.conf.d"
  echo 'include /etc/ld.so.conf.d/*.conf' >"$root/etc/ld.so.conf"
  ldconfig -r "$root" 2>"$cache/ldconfig.log" || { kovra_wine32_say "ldconfig for the i386 root failed"; exit 1; }

  cp /usr/lib/wine/wine64 "$bin/wine64"
  ln -s /usr/lib/wine/wineserver "$bin/wineserver"
  # The i386 loader sits beside the others (Wine starts further programs from the running
  # loader's folder, which must hold runnable loaders); a copy, since the emulator reports the
  # resolved path as the program's own.
  cp "$root/usr/lib/wine/wine" "$bin/wine-i386"
  # Each loader finds its own Wine libraries, and the data, from its folder.
  ln -s /usr/lib/x86_64-linux-gnu "$cache/usr/lib/x86_64-linux-gnu"
  ln -s ../../root/usr/lib/i386-linux-gnu "$cache/usr/lib/i386-linux-gnu"
  ln -s /usr/share/wine "$cache/usr/share/wine"
  cat >"$bin/wine" <<'EOF'
#!/bin/sh
# The 32-bit Wine loader under user-mode emulation (scripts/wine32-env.sh made this folder).
here=$(dirname "$(readlink -f "$0")")
exec "$here/qemu-i386" -L "$here/../../../root" -0 "$here/wine" -E WINELOADERNOEXEC=1 "$here/wine-i386" "$@"
EOF
  chmod +x "$bin/wine"

  # The i386 loader and ntdll.so must find their libraries in the root, under the emulator;
  # the libraries Wine opens by name for windows and text must be there.
  local f out
  for f in "$bin/wine-i386" "$winedir/i386-unix/ntdll.so"; do
    out=$("$bin/qemu-i386" -L "$root" "$root/lib/ld-linux.so.2" --list "$f" 2>&1) &&
      ! grep -q 'not found' <<<"$out" ||
      { kovra_wine32_say "$(basename "$f") does not load under qemu-i386: $(grep -m2 'not found\|error' <<<"$out")"; exit 1; }
  done
  for f in libX11.so.6 libXext.so.6 libXrender.so.1 libfreetype.so.6 libfontconfig.so.1; do
    [ -e "$root/usr/lib/i386-linux-gnu/$f" ] || { kovra_wine32_say "the i386 root lacks $f"; exit 1; }
  done
  # What apt fetched is no longer needed.
  rm -rf "$cache/apt"
  kovra_wine32_say "ready: $(du -sh "$cache" | cut -f1) in $cache"
}

# After kovra_wine_up: a 32-bit program must run in the new prefix (its 32-bit system folder is
# filled by the prefix's set-up, which may still be at work under the emulator).
kovra_wine32_check() {
  local out
  out=$("$KOVRA_WINE" "$WINEPREFIX/drive_c/windows/syswow64/hostname.exe" 2>/dev/null | tr -d '\r') &&
    [ -n "$out" ] && return 0
  kovra_wine32_say "a 32-bit program does not run in $WINEPREFIX (got '$out')"
  return 1
}

# Whether a folder of built programs holds the 32-bit build (its first program's header).
kovra_wine32_is_bin() {
  local exe
  exe=$(ls "$1"/*.exe 2>/dev/null | head -1)
  [ -n "$exe" ] || return 1
  local pe
  pe=$(od -An -tu4 -j60 -N4 "$exe" | tr -d ' ')
  [ "$(od -An -tx2 -j$((pe + 4)) -N2 "$exe" | tr -d ' ')" = 014c ]
}

# For the measuring scripts in bench/: when BINDIR holds the 32-bit build, prepares the emulated
# Wine (in build/wine32 beside this folder) and sets KOVRA_WINE32_NOTE to the line they print
# beside their figures.
KOVRA_WINE32_NOTE=""
kovra_wine32_for_bin() {
  kovra_wine32_is_bin "$1" || return 0
  kovra_wine32_prepare "$KOVRA_WINE32_HERE/../build/wine32" || return 1
  KOVRA_WINE32_NOTE="32-bit build under qemu-i386 emulation: these figures are for information only; they say nothing about the 32-bit programs on Windows"
}

KOVRA_WINE32_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

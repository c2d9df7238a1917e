#!/usr/bin/env bash
# Builds the source package (tools/package source) as a Debian build machine would, in a clean
# Debian 12 chroot: the chroot made once by debootstrap and kept (PELVORIN_CHROOT_CACHE, or
# ~/.cache/pelvorin/chroot), every run on a fresh overlay of it that is thrown away after; the
# build dependencies installed there from the Debian archive with apt-get build-dep (the
# downloaded packages kept beside the chroot for the next run); the build as a user of its own,
# with no home and no network. Then runs the packages' autopkgtests against what it built, in
# the same chroot. Says how long each step took. Needs root (chroot, mount), through sudo if
# not run as root.
# Usage: source_test.sh SOURCE
set -euo pipefail
source=$(cd "$1" && pwd)
cache=${PELVORIN_CHROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pelvorin/chroot}
if [ "$(id -u)" -ne 0 ]; then
  exec sudo PELVORIN_CHROOT_CACHE="$cache" bash "$0" "$@"
fi
mirror=http://deb.debian.org/debian
native=$(dpkg --print-architecture)
version=$(cd "$source" && dpkg-parsechangelog -S Version)
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
fail() { echo "FAIL: $*" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pelvorin-source.XXXXXX")
root=$scratch/root

# unmount_under DIR: every mount at DIR and below it, the deepest first. Only ever a folder of
# this run's or the chroot being made, never an empty name.
unmount_under() {
  local dir=${1:?}
  case "$dir" in "$scratch"/* | "$cache"/*) ;; *) fail "will not unmount $dir" ;; esac
  findmnt -rn -o TARGET | grep -E "^$dir(/|$)" | sort -r | while read -r target; do
    umount "$target" || umount -l "$target"
  done
}
cleanup() {
  unmount_under "$root"
  [ -d "$cache/base.new" ] && unmount_under "$cache/base.new"
  # Nothing is removed while something is mounted in it.
  findmnt -rn -o TARGET | grep -q "^$scratch" || rm -rf --one-file-system "$scratch"
}
trap cleanup EXIT

# step NAME COMMAND...: runs it with its output in a log named by NAME's first word, shown if
# it fails, and says how long it took.
step() {
  local name=$1 start log
  shift
  log=$scratch/${name%% *}.log
  start=$(date +%s%N)
  "$@" >"$log" 2>&1 || {
    tail -n 60 "$log" >&2
    grep -E '^autopkgtest .*(FAIL|fail)|FAIL: ' "$log" >&2
    fail "$name"
  }
  printf '%-44s %7.1f s\n' "$name" "$((($(date +%s%N) - start) / 1000000))e-3"
}

# mount_system ROOT: what programs in the chroot ROOT expect of a system, all of it its own
# (its own device nodes, as debootstrap made them, a terminal and a shared-memory folder of its
# own), and set up as build machines have it: dpkg without a sync after every file, no index of
# the manual pages, no service started, the machine's name service.
mount_system() {
  local root=${1:?}
  mount -t proc proc "$root/proc" &&
    mount -t sysfs -o ro sysfs "$root/sys" &&
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts" &&
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm" || return 1
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"
  echo 'man-db man-db/auto-update boolean false' | chroot "$root" debconf-set-selections
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
}
# apt_in ROOT ARGUMENT...: apt-get in the chroot ROOT, asking nothing.
apt_in() {
  chroot "${1:?}" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
    apt-get -q -y "${@:2}"
}

step "source package (tools/package source)" bash -c "cd '$source' && tools/package source"

# The chroot: Debian 12 as debootstrap makes it for building (build-essential in it), brought
# up to the point releases' and the security archive's updates. Made by one run at a time.
mkdir -p "$cache"
make_chroot() {
  local new=$cache/base.new
  rm -rf --one-file-system "$new"
  debootstrap --variant=buildd --arch="$native" bookworm "$new" "$mirror" || return 1
  printf 'deb %s %s main\n' "$mirror" bookworm "$mirror" bookworm-updates \
    http://deb.debian.org/debian-security bookworm-security >"$new/etc/apt/sources.list"
  mount_system "$new" || return 1
  apt_in "$new" update && apt_in "$new" dist-upgrade && apt_in "$new" clean || return 1
  unmount_under "$new"
  mv "$new" "$cache/base"
}
exec 9>"$cache/lock"
flock 9
if [ -d "$cache/base" ]; then
  printf '%-44s cached in %s\n' "debootstrap, dist-upgrade" "$cache/base"
else
  step "debootstrap, dist-upgrade" make_chroot
fi
flock -u 9

# A fresh overlay of it for this run, the packages downloaded before, and the source package.
overlay() {
  mkdir -p "$scratch/upper" "$scratch/work" "$root" "$cache/archives/partial" &&
    mount -t overlay overlay -o "lowerdir=$cache/base,upperdir=$scratch/upper,workdir=$scratch/work" "$root" &&
    mount_system "$root" &&
    mount --bind "$cache/archives" "$root/var/cache/apt/archives" || return 1
  mkdir -p "$root/build"
  cp "$source/dist/pelvorin_$version.dsc" "$source/dist/pelvorin_$version.tar.xz" "$root/build/"
}
step "overlay of the chroot" overlay

build_dep() {
  apt_in "$root" update && apt_in "$root" dist-upgrade &&
    apt_in "$root" build-dep --no-install-recommends "/build/pelvorin_$version.dsc"
}
step "apt-get update, dist-upgrade, build-dep" build_dep

# As on a build machine: a user of its own, a home that does not exist, no network.
chroot "$root" useradd --system --user-group --no-create-home --home-dir /nonexistent builder
chroot "$root" chown builder:builder /build
builder=$(chroot "$root" id -u builder):$(chroot "$root" id -g builder)
step "build (dpkg-buildpackage -b)" unshare --net chroot --userspec="$builder" "$root" env -i \
  PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/nonexistent LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS="parallel=$jobs" \
  sh -c "set -e; cd /build; dpkg-source -x pelvorin_$version.dsc; cd pelvorin-$version; dpkg-buildpackage -us -uc -b"
tests=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$scratch/build.log")
[ -n "$tests" ] || fail "the build ran no tests"

debs=()
for package in pelvorin pelvorin-replay; do
  debs+=("$root/build/${package}_${version}_$native.deb")
  [ -f "${debs[-1]}" ] || fail "the build made no ${package}_${version}_$native.deb"
done
step "autopkgtest (-- chroot)" autopkgtest --output-dir "$scratch/autopkgtest" \
  "$root/build/pelvorin_$version.dsc" "${debs[@]}" -- chroot "$root"
summary=$(sed -n 's/^\([a-z-]*\) *\(PASS\|FAIL\|SKIP\|FLAKY\).*/\1 \2/p' "$scratch/autopkgtest/summary" | paste -sd ',')
[ "$summary" = "replay-example PASS,play-turn PASS" ] || fail "autopkgtest: $summary"

echo "source: pelvorin_$version.dsc built in a clean Debian 12 chroot ($tests tests at build time), autopkgtest: $summary"

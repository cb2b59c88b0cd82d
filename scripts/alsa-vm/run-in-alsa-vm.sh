#!/usr/bin/env bash
# Runs a test program inside a small QEMU guest that has a real kernel ALSA sequencer, for the tests of
# the ALSA MIDI driver (the build machines have no /dev/snd and cannot load kernel modules).
#
# Usage: run-in-alsa-vm.sh [--timeout SECONDS] [-q] [--prepare] <program> [arguments...]
#   The program is copied into the guest with the shared libraries it needs and run there as root; its
#   standard output and error come out together on standard output.
#   --timeout  stop the guest after that many seconds (default 240): exit code 124.
#   -q         no timing line on standard error.
#   --prepare  only prepare the guest's parts for the program (exit code 0), so that a later run boots at once:
#              the tests do it in an entry of its own, so that a test's run only finds them and its time limit
#              is the guest's.
# Exit code: the program's; 124 on a time-out; 125 when the guest broke; 126 when the sequencer modules did
# not load; 77 when this machine cannot start the guest (the reason goes to standard error, and with
# OV_SKIPPED_CASES set, as the tests' main does, to a file of that folder for the list of skipped cases).
#
# The guest is Debian's packaged kernel (linux-image-amd64) with its sound modules and busybox-static,
# under qemu-system-x86 without KVM. What does not change between runs (the kernel unpacked for a direct
# boot, the base initramfs, the program's part with its libraries, by its content) is cached in
# ${ALSA_VM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/flashwell-alsa-vm}.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
CACHE=${ALSA_VM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/flashwell-alsa-vm}
TIMEOUT=240
QUIET=0
PREPARE=0
MODULES="snd-hrtimer snd-seq"

fail() { echo "run-in-alsa-vm: $*" >&2; exit 125; }
# The skip's line for the list of skipped cases at the end of the test run.
noteskip() {
    [ -n "${OV_SKIPPED_CASES:-}" ] || return 0
    mkdir -p "$OV_SKIPPED_CASES"
    echo "$(basename "$PROGRAM") in the ALSA test machine: $*" >>"$OV_SKIPPED_CASES/$$"
}
# Preparing, a machine that cannot start the guest leaves the skip to the run.
skip() {
    echo "run-in-alsa-vm: skipped: $*" >&2
    [ "$PREPARE" = 1 ] && exit 0
    noteskip "$*"
    exit 77
}
info() { [ "$QUIET" = 1 ] || echo "run-in-alsa-vm: $*" >&2; }

while [ $# -gt 0 ]; do
    case "$1" in
        --timeout) TIMEOUT=$2; shift 2 ;;
        -q) QUIET=1; shift ;;
        --prepare) PREPARE=1; shift ;;
        --) shift; break ;;
        -*) fail "unknown option $1" ;;
        *) break ;;
    esac
done
[ $# -ge 1 ] || fail "usage: run-in-alsa-vm.sh [--timeout SECONDS] [-q] <program> [arguments...]"
PROGRAM=$1
shift
[ -f "$PROGRAM" ] || fail "no program $PROGRAM"
START=$(date +%s.%N)

for tool in qemu-system-x86_64 busybox cpio gzip xz depmod modprobe ldd readelf flock; do
    command -v "$tool" >/dev/null || skip "$tool is missing (scripts/install-deps installs it)"
done

# The newest packaged kernel that has the sequencer module and a readable image.
KVER=""
for version in $(ls /lib/modules 2>/dev/null | sort -V); do
    if [ -r "/boot/vmlinuz-$version" ] && ls "/lib/modules/$version/kernel/sound/core/seq/snd-seq.ko"* >/dev/null 2>&1; then
        KVER=$version
    fi
done
[ -n "$KVER" ] || skip "no readable kernel image with the ALSA sequencer module (linux-image-amd64)"
KERNEL=/boot/vmlinuz-$KVER

WORK=$(mktemp -d "${TMPDIR:-/tmp}/alsa-vm.XXXXXX")
QEMU_PID=""
cleanup() {
    [ -z "$QEMU_PID" ] || kill "$QEMU_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
mkdir -p "$CACHE"

# The shared libraries of an ELF file that the base lacks, one a line, each under its real folder (the
# library's own name kept): one pass over ldd's list, with no process per library.
needed_libraries() {
    local library folder
    local -A real
    { ldd "$1" 2>/dev/null || true; } | awk '/=>/ {print $3} !/=>/ && $1 ~ /^\// {print $1}' |
        while read -r library; do
            [ -n "$library" ] && [ -e "$library" ] || continue
            # The base's folders are real ones (/usr/lib, not /lib of a merged /usr); the few folders are
            # resolved once each.
            folder=${library%/*}
            [ -n "${real[$folder]:-}" ] || real[$folder]=$(cd -P "$folder" && pwd)
            echo "${real[$folder]}/${library##*/}"
        done | LC_ALL=C sort -u | { grep -vxFf <(sed -n 's/^\.//p' "$BASE_MANIFEST") || true; }
}

make_cpio() { # folder archive
    (cd "$1" && find . -print0 | LC_ALL=C sort -z | cpio --null -o -H newc --owner=0:0 --quiet) | gzip -1 >"$2"
}

# The base initramfs: busybox, the sound modules with their dependencies, ALSA's configuration and the
# guest's init. Its name carries everything it is made of, so a changed input builds a new one.
base_key() {
    {
        echo "$KVER $MODULES"
        dpkg-query -W -f '${Package} ${Version}\n' busybox-static libasound2 libc6 2>/dev/null || true
        cat "$HERE/init" "$HERE/run-in-alsa-vm.sh"
    } | sha256sum | cut -c1-16
}

build_base() {
    local archive=$1 stage=$WORK/base applet target module file
    mkdir -p "$stage"/{usr/bin,usr/sbin,usr/lib,usr/lib64,proc,sys,dev,tmp,root,opt/test,etc}
    ln -s usr/bin "$stage/bin"
    ln -s usr/sbin "$stage/sbin"
    ln -s usr/lib "$stage/lib"
    ln -s usr/lib64 "$stage/lib64"
    cp "$(command -v busybox)" "$stage/usr/bin/busybox"
    busybox --list-full | while read -r applet; do
        case "$applet" in bin/* | sbin/*) target=usr/$applet ;; *) target=$applet ;; esac
        [ "$target" = usr/bin/busybox ] && continue
        mkdir -p "$stage/$(dirname "$target")"
        [ -e "$stage/$target" ] || ln -s /usr/bin/busybox "$stage/$target"
    done
    # libasound reads its configuration when it opens the sequencer.
    mkdir -p "$stage/usr/share/alsa"
    (cd /usr/share/alsa && tar cf - --exclude=./ucm --exclude=./ucm2 --exclude=./topology .) | tar xf - -C "$stage/usr/share/alsa"
    printf 'root:x:0:0:root:/root:/bin/sh\n' >"$stage/etc/passwd"
    printf 'root:x:0:\naudio:x:29:\n' >"$stage/etc/group"
    for module in $MODULES; do
        modprobe -S "$KVER" --show-depends "$module" 2>/dev/null | awk '$1 == "insmod" {print $2}'
    done | sort -u | while read -r module; do
        file=${module#/lib/modules/$KVER/}
        file=${file#/usr}
        file=${file%.xz}
        file=${file%.zst}
        file=${file%.gz}
        mkdir -p "$stage/usr/lib/modules/$KVER/$(dirname "$file")"
        case "$module" in
            *.xz) xz -dc "$module" ;;
            *.zst) zstd -dcq "$module" ;;
            *.gz) gzip -dc "$module" ;;
            *) cat "$module" ;;
        esac >"$stage/usr/lib/modules/$KVER/$file"
    done
    ls "$stage/usr/lib/modules/$KVER/kernel/sound/core/seq/snd-seq.ko" >/dev/null 2>&1 ||
        skip "the sequencer module of kernel $KVER could not be staged"
    for file in modules.builtin modules.builtin.modinfo modules.order; do
        [ ! -e "/lib/modules/$KVER/$file" ] || cp "/lib/modules/$KVER/$file" "$stage/usr/lib/modules/$KVER/"
    done
    depmod -b "$stage" "$KVER"
    install -m 755 "$HERE/init" "$stage/init"
    (cd "$stage" && find . | LC_ALL=C sort) >"$archive.manifest.$$"
    make_cpio "$stage" "$archive.tmp.$$"
    # Renamed into place, since tests running at once may build it at the same time.
    mv "$archive.manifest.$$" "$archive.manifest"
    mv "$archive.tmp.$$" "$archive"
    rm -rf "$stage"
}

# Debian's kernel image is compressed; unpacking it under emulation costs seconds on every boot. The ELF
# kernel inside is unpacked once and booted directly through its PVH entry when it has one.
extract_kernel() { # image elf
    local offset
    for offset in $(LC_ALL=C grep -aboP '\xfd7zXZ\x00' "$1" 2>/dev/null | cut -d: -f1); do
        tail -c +$((offset + 1)) "$1" | xz -dcq >"$2.tmp.$$" 2>/dev/null || true
        if [ "$(head -c 4 "$2.tmp.$$" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] &&
            readelf -n "$2.tmp.$$" 2>/dev/null | grep -q 'note type: (0x00000012)\|PHYS32_ENTRY'; then
            mv "$2.tmp.$$" "$2"
            return 0
        fi
    done
    rm -f "$2.tmp.$$"
    return 1
}

BOOT_KERNEL=$KERNEL
ELF_KERNEL=$CACHE/vmlinux-$KVER
if [ ! -e "$ELF_KERNEL" ] || [ "$KERNEL" -nt "$ELF_KERNEL" ]; then
    extract_kernel "$KERNEL" "$ELF_KERNEL" || : >"$ELF_KERNEL"
fi
[ ! -s "$ELF_KERNEL" ] || BOOT_KERNEL=$ELF_KERNEL

BASE=$CACHE/base-$(base_key).cpio.gz
# Entries that start at once build the base and a program's part once: what is missing is made under a lock,
# what is there is used without waiting for it.
exec 9>"$CACHE/lock"
if [ ! -s "$BASE" ]; then
    flock 9
    if [ ! -s "$BASE" ]; then
        info "building the guest's base for kernel $KVER"
        rm -f "$CACHE"/base-*.cpio.gz "$CACHE"/base-*.cpio.gz.manifest
        build_base "$BASE"
    fi
    flock -u 9
fi
BASE_MANIFEST=$BASE.manifest

# The program's part of the initramfs: the program and the libraries the base lacks, kept by the content of
# all of them (one part per program file, the newest), so that each further run of the same build boots at once.
LIBRARIES=$(needed_libraries "$PROGRAM")
PROGRAM_FILE=$(readlink -f "$PROGRAM")
PROGRAM_NAME=$(basename "$PROGRAM")
PART_STEM=$CACHE/programs/$PROGRAM_NAME-$(printf '%s' "$PROGRAM_FILE" | sha256sum | cut -c1-8)
PART_KEY=$({
    echo "$BASE"
    sha256sum <"$PROGRAM_FILE"
    [ -z "$LIBRARIES" ] || printf '%s\n' "$LIBRARIES" | xargs -d '\n' sha256sum
} | sha256sum | cut -c1-16)
PART=$PART_STEM-$PART_KEY.cpio.gz
[ -s "$PART" ] || flock 9
if [ ! -s "$PART" ]; then
    info "preparing $PROGRAM_NAME for the guest"
    mkdir -p "$WORK/part/opt/test" "$CACHE/programs"
    cp "$PROGRAM_FILE" "$WORK/part/opt/test/$PROGRAM_NAME"
    chmod +x "$WORK/part/opt/test/$PROGRAM_NAME"
    [ -z "$LIBRARIES" ] || printf '%s\n' "$LIBRARIES" | xargs -d '\n' cp -L --parents -t "$WORK/part"
    make_cpio "$WORK/part" "$WORK/part.cpio.gz"
    rm -f "$PART_STEM"-*.cpio.gz
    mv "$WORK/part.cpio.gz" "$PART"
fi
flock -u 9
if [ "$PREPARE" = 1 ]; then
    info "$(awk -v s="$START" -v e="$(date +%s.%N)" 'BEGIN { printf "prepared in %.1fs", e - s }')"
    exit 0
fi

# This run's command line, in a part of its own. The kernel unpacks joined archives one after the other.
mkdir -p "$WORK/run/opt/test"
quote() { printf "'%s'" "${1//\'/\'\\\'\'}"; }
COMMAND=$(quote "/opt/test/$PROGRAM_NAME")
for argument in "$@"; do COMMAND="$COMMAND $(quote "$argument")"; done
printf '#!/bin/sh\nexec %s\n' "$COMMAND" >"$WORK/run/opt/test/run.sh"
make_cpio "$WORK/run" "$WORK/run.cpio.gz"
cat "$BASE" "$PART" "$WORK/run.cpio.gz" >"$WORK/initrd.cpio.gz"

# The guest writes its log on the first serial port, the program's output on the second and the exit
# code on the third.
: >"$WORK/console.log"
: >"$WORK/output.log"
: >"$WORK/exit.log"
BOOTED=$(date +%s.%N)
# An emulated machine on a busy host runs in fits: the kernel's boot-time test of the timer interrupt (a few
# ticks within a short busy wait) then fails and panics with "IO-APIC + timer doesn't work!" (no_timer_check),
# and the lockup detectors take a stalled guest for a hung one (nowatchdog).
timeout --foreground -k 5 "$TIMEOUT" qemu-system-x86_64 \
    -nodefaults -no-user-config -display none -monitor none -no-reboot \
    -accel tcg -cpu max -m 256 -smp 1 \
    -kernel "$BOOT_KERNEL" -initrd "$WORK/initrd.cpio.gz" \
    -append "console=ttyS0 quiet loglevel=3 panic=-1 rdinit=/init cryptomgr.notests i8042.noaux i8042.nokbd i8042.nopnp no_timer_check nowatchdog" \
    -serial "file:$WORK/console.log" -serial "file:$WORK/output.log" -serial "file:$WORK/exit.log" \
    >"$WORK/qemu.log" 2>&1 &
QEMU_PID=$!
tail -s 0.1 -n +1 -f --pid=$QEMU_PID "$WORK/output.log" &
TAIL_PID=$!
set +e
wait $QEMU_PID
QEMU_RC=$?
set -e
QEMU_PID=""
wait $TAIL_PID 2>/dev/null || true

RC=$(tr -d '\r' <"$WORK/exit.log" | sed -n 's/^ALSA_VM_EXIT=\([0-9]*\).*/\1/p' | tail -n1)
if [ -z "$RC" ]; then
    if [ "$QEMU_RC" = 124 ]; then
        echo "run-in-alsa-vm: time-out after ${TIMEOUT}s" >&2
        RC=124
    else
        echo "run-in-alsa-vm: the guest ended without an exit code (qemu: $QEMU_RC)" >&2
        RC=125
    fi
    echo "--- guest console (end) ---" >&2
    tail -n 30 "$WORK/console.log" >&2
    cat "$WORK/qemu.log" >&2
fi
[ "$RC" != 77 ] || noteskip "every case skipped (its output says why)"
info "$(awk -v s="$START" -v b="$BOOTED" -v e="$(date +%s.%N)" -v k="$KVER" -v rc="$RC" \
    'BEGIN { printf "kernel %s: prepared in %.1fs, guest ran %.1fs; exit code %s", k, b - s, e - b, rc }')"
exit "$RC"

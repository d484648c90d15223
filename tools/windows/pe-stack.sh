#!/usr/bin/env bash
# The Windows side of a Wine process's thread that waits in a system call,
# for when winedbg cannot attach (a process that is ending): gdb reads the
# registers Wine saved on the way in (the syscall frame its TEB points to;
# Wine 8 on x86-64), then every value on the Windows stack that points into
# a loaded DLL is printed with the nearest exported name before it: a
# scan, not an unwinding, so stale values show up too, but the calls in
# progress are among them.
#   tools/windows/pe-stack.sh PID [LWP] [WORDS]   (defaults: the main thread, 600 words)
set -euo pipefail
pid=$1
lwp=${2:-$1}
words=${3:-600}
objdump=x86_64-w64-mingw32-objdump

# The saved rip and rsp: TEB + 0x328 holds the syscall frame; rip is at
# 0x70 in it, rsp at 0x88.
regs=$(gdb -p "$lwp" -batch -ex 'set pagination off' \
    -ex 'printf "frame %lx\n", *(long *)($gs_base + 0x328)' \
    -ex 'printf "rip %lx\n", *(long *)(*(long *)($gs_base + 0x328) + 0x70)' \
    -ex 'printf "rsp %lx\n", *(long *)(*(long *)($gs_base + 0x328) + 0x88)' \
    -ex "x/${words}gx *(long *)(*(long *)(\$gs_base + 0x328) + 0x88)" 2>/dev/null)
rip=$(awk '$1 == "rip" { print $2 }' <<<"$regs")
rsp=$(awk '$1 == "rsp" { print $2 }' <<<"$regs")
echo "thread $lwp: Windows rip 0x$rip, rsp 0x$rsp"

# Each value that points into a mapped DLL, with the nearest export before it.
{
    echo "rip 0x$rip"
    awk '/^0x/ { for (i = 2; i <= NF; i++) print "word " $i }' <<<"$regs"
} | perl -e '
    my %base; my %end;
    open(my $maps, "<", "/proc/'"$pid"'/maps") or die;
    while (<$maps>) {
        my ($from, $to, $file) = /^([0-9a-f]+)-([0-9a-f]+)\s+\S+\s+\S+\s+\S+\s+\S+\s+(\S+\.(?:dll|exe|drv|so))\s*$/ or next;
        my ($a, $b) = (hex $from, hex $to);
        $base{$file} = $a if !defined $base{$file} || $a < $base{$file};
        $end{$file} = $b if !defined $end{$file} || $b > $end{$file};
    }
    my %exports;
    sub exports_of {
        my $f = shift;
        return $exports{$f} if $exports{$f};
        my @list;
        if ($f !~ /\.so$/) {
            my $table = 0;
            for (`x86_64-w64-mingw32-objdump -p "$f" 2>/dev/null`) {
                $table = 1, next if /Ordinal\/Name Pointer\] Table/;
                push @list, [hex $1, $2] if $table && /^\s*\[\s*\d+\]\s+\+base\[\s*\d+\]\s+([0-9a-f]+)\s+(\S+)/;
            }
        }
        return $exports{$f} = [sort { $a->[0] <=> $b->[0] } @list];
    }
    while (<STDIN>) {
        my ($kind, $v) = split;
        my $n = hex $v;
        next if $n < 0x10000;
        for my $f (keys %base) {
            next unless $n >= $base{$f} && $n < $end{$f};
            my $rva = $n - $base{$f};
            my $near = "";
            for my $e (@{exports_of($f)}) {
                last if $e->[0] > $rva;
                $near = sprintf "%s+0x%x", $e->[1], $rva - $e->[0];
            }
            my $short = $f; $short =~ s{.*/}{};
            printf "%s %s  %s+0x%x %s\n", $kind, $v, $short, $rva, $near;
            last;
        }
    }
'

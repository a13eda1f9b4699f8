#!/bin/sh
# The installed MIME package as a desktop sees it: a file named *.nc is an NC
# program unless its contents are NetCDF data (classic or NetCDF-4), which the
# standard NetCDF type claims by the same name; a program without an
# extension or named *.dat is one by its first lines, in either case; every
# other file keeps the type a database without the package gives it, also
# where one line after a "%" or a comment starts like a block. Tried in both layouts: the package
# in the same database as the system's types (as a distribution package lays
# it out), and in a database of its own in front of the system's. With
# LinuxCNC's package beside them (*.ngc its text/ngc, and a game cartridge's
# by name too), its programs keep its type and the cartridge stays one. Skipped
# (exit 77), saying why, where the tools or the standard types are missing.
set -eu
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

standard=/usr/share/mime/packages/freedesktop.org.xml
command -v update-mime-database >/dev/null || skip "no update-mime-database (package shared-mime-info)"
command -v gio >/dev/null || skip "no gio (package libglib2.0-bin)"
[ -f "$standard" ] || skip "no $standard (package shared-mime-info)"
grep -qs '^[0-9]*:application/x-netcdf:\*\.nc' /usr/share/mime/globs2 \
    || skip "the system's MIME database has no application/x-netcdf for *.nc"

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr/local >"$work/log" 2>&1 || { cat "$work/log"; fail "install failed"; }
share="$work/stage/usr/local/share"
[ -f "$share/mime/packages/talvex-pelmar-nc.xml" ] || fail "no MIME package installed"
sample="$work/stage/usr/local/lib/talvex/samples/BRACKET.NC"
[ -f "$sample" ] || fail "no sample program installed"

database() {  # a throwaway folder: no need to wait for the disk
    PKGSYSTEM_ENABLE_FSYNC=0 update-mime-database "$1/mime" >"$work/log" 2>&1 \
        || { cat "$work/log"; fail "update-mime-database refused $1"; }
}
# Its own database, in front of the system's.
database "$share"
# One database with the system's types, as a package install leaves it.
mkdir -p "$work/system/mime/packages" "$work/empty"
cp "$standard" "$share/mime/packages/talvex-pelmar-nc.xml" "$work/system/mime/packages/"
database "$work/system"
# The same without the package: the types other programs' files should keep.
mkdir -p "$work/without/mime/packages"
cp "$standard" "$work/without/mime/packages/"
database "$work/without"
# Both again with LinuxCNC's package.
linuxcnc="$(dirname "$0")/../fixtures/mime/linuxcnc-ngc.xml"
mkdir -p "$work/linuxcnc/mime/packages" "$work/linuxcnc-without/mime/packages"
cp "$standard" "$linuxcnc" "$share/mime/packages/talvex-pelmar-nc.xml" "$work/linuxcnc/mime/packages/"
cp "$standard" "$linuxcnc" "$work/linuxcnc-without/mime/packages/"
database "$work/linuxcnc"
database "$work/linuxcnc-without"

f="$work/files"
mkdir "$f"
cp "$sample" "$f/"
# Programs by their usual first lines, LF and CR LF.
printf '%%\nO1000 (BRACKET)\nG90 G0 X10. Y20.\nM30\n%%\n' >"$f/percent.nc"
printf '%%\r\nO1000\r\nG90 G0 X10.\r\nM30\r\n%%\r\n' >"$f/percent-crlf.nc"
printf '%%O1000\nG90 G0 X10.\nM30\n' >"$f/percent-number.nc"
printf '%%1000\nG90 G0 X10.\nM30\n' >"$f/percent-digits.nc"
printf '%% O1000\nG90 G0 X10.\nM30\n' >"$f/percent-space.nc"
printf 'O1000\nG90 G0 X10.\nM30\n' >"$f/number.nc"
printf 'N10 G90 G0 X10.\nN20 M30\n' >"$f/block.nc"
printf '(BRACKET)\nG90 G0 X10.\nM30\n' >"$f/comment.nc"
printf '%%\nO1000 (BRACKET)\nG90 G0 X10.\nM30\n%%\n' >"$f/O1000"
printf 'G90 G0 X10.\nM30\n' >"$f/g-word.nc"
printf '; BRACKET\nG90 G0 X10.\nM30\n' >"$f/semicolon.nc"
printf '/N10 G0 X10.\nM30\n' >"$f/skip.nc"
printf '%%\n(BRACKET)\nG90\nG21\nG0 X10.\n' >"$f/percent-words-alone.nc"
printf '%%\r\n(BRACKET)\r\nN10G90G54G0X0Y0\r\n' >"$f/percent-packed.nc"
printf '; BRACKET\nG90G0X10.\nM30\n' >"$f/semicolon-packed.nc"
printf 'CDF is no signature in text\nG0 X0\n' >"$f/cdf-text.nc"
# A DOS end-of-file mark: not text to the desktop, a program by its start.
printf 'O1000\r\nG90 G0 X10.\r\nM30\r\n\032' >"$f/ctrl-z.nc"
# Programs without an extension, or named *.dat, by their first line alone.
printf 'O1001\nG90 G0 X10.\nM30\n' >"$f/O1001"
printf 'O1002 (BRACKET)\r\nG90 G0 X10.\r\n' >"$f/O1002"
printf 'N10 G90 G0 X10.\nN20 M30\n' >"$f/part.dat"
printf 'G90G0X10.\nM30\n' >"$f/packed"
printf 'G90\nG0 X10.\nM30\n' >"$f/word-alone"
printf '%%\nO1003\nG90 G0 X10.\n' >"$f/percent-number-line"
# In lower case, as the editor reads it, with and without an extension.
printf '%%\no1000\ng0 x1\nm30\n%%\n' >"$f/lower.nc"
printf '%%\no1000\ng0 x1\nm30\n%%\n' >"$f/lower"
printf '%%\r\no1000 (bracket)\r\ng90 g0 x10.\r\n' >"$f/lower-crlf.nc"
printf 'o1001\ng0 x1\nm30\n' >"$f/o1001"
printf 'n10 g90 g0 x1\nn20 m30\n' >"$f/lower-block"
printf '(bracket)\ng90 g0 x10.\nm30\n' >"$f/lower-comment"
printf '; bracket\ng90g0x10.\nm30\n' >"$f/lower-semicolon"
# NetCDF data.
printf 'CDF\001\000\000\000\001' >"$f/classic.nc"
printf 'CDF\002\000\000\000\001' >"$f/offset64.nc"
printf '\211HDF\r\n\032\n\000\000\000\000' >"$f/netcdf4.nc"
# Other types' files that start like a program, some with lines like blocks.
others="$work/others"
mkdir "$others"
printf '%%\n\\documentclass{article}\n' >"$others/paper.tex"
printf '%% 2020 notes\n\\section{G0 moves}\nN1 and G1 \\\\\n' >"$others/notes.tex"
printf '%%!PS-Adobe-3.0\n%%%%Pages: 1\n' >"$others/page.ps"
printf '%%!PS-Adobe-3.0\n%%%%Pages: 1\n' >"$others/page"
printf '%% Solve the system\nx = A \\ b;\n' >"$others/solve.m"
printf '%%\nG1 = tf(1, [1 2]);\nN1=4;\n' >"$others/bare.m"
printf '%%\r\n%% Fit a line\r\nfunction p = fit(x, y)\r\n' >"$others/bare-crlf.m"
printf '%%\nO2 = 0.21;\n' >"$others/oxygen.m"
printf '%% (c) 2020 Jane Doe\n%% Fit a line\nfunction p = fit(x, y)\n' >"$others/copyright.m"
printf '%% 2020 plant model\nG1 = tf(1, [1 2]);\n' >"$others/year.m"
# MATLAB and Octave lines that show a variable's value, and variables named
# like a program number.
printf '%% Magic square demo\nM1 = magic(4);\nM1\n' >"$others/magic.m"
printf '%% Gain\r\nG1 = 2;\r\nG1\r\n' >"$others/gain-crlf.m"
printf '%% Steps\nN10 = 10;\nN10\n' >"$others/steps.m"
printf '%%\nM1 = eye(3);\nM1\n' >"$others/bare-show.m"
printf '%%\nO10 = 0.21;\n' >"$others/oxygen10.m"
printf '%%\r\nO100 = 2;\r\n' >"$others/oxygen100-crlf.m"
# MATLAB commands in command syntax: one line like a block after the "%".
printf '%%\nM1 A\n' >"$others/command-m1.m"
printf '%%\nN2 A\n' >"$others/command-n2.m"
printf '%%\nO10 (1)\n' >"$others/command-o10.m"
printf '%%\r\nM1 A\r\n' >"$others/command-crlf.m"
# Notes and data whose first line starts with a word like an NC word.
printf 'G7 chord shapes\nC F G7\n' >"$others/chords"
printf 'O2 saturation log\n98 97 99\n' >"$others/oxygen"
printf 'N2 purge at 4 bar\n' >"$others/purge.dat"
printf 'O2 97\nN2 3\n' >"$others/gases.dat"
printf 'G7 summit notes\r\n' >"$others/summit.dat"
printf '; Settings\n[Window]\nWidth=640\n' >"$others/settings.ini"
printf '; Recent files\n[Recent]\nN1=/home/ann/a.nc\nN2=/home/ann/b.nc\n' >"$others/recent.ini"
printf '; Position\n[Pos]\nN1=5\nN2=6.5\nG0=1\n' >"$others/position.ini"
printf '; Keys\r\n[Keys]\r\nG0=Rapid\r\nG01=Line\r\nG1 = Line\r\nM3 = Spindle on\r\n' >"$others/codes.ini"
printf '(see the list below)\nNotes 1\n' >"$others/notes"
# A comment first, then one line that starts like a block.
printf '(draft) notes\nM3 motorway, junction 12 closed\n' >"$others/draft"
printf '; settings\nM1\n' >"$others/settings"
printf '(defun f (x) (* x 2))\nN2 (f 1)\n' >"$others/defun"

# The type each program and data file should have.
expected="$work/expected"
cat >"$expected" <<'END'
BRACKET.NC text/x-talvex-nc
percent.nc text/x-talvex-nc
percent-crlf.nc text/x-talvex-nc
percent-number.nc text/x-talvex-nc
percent-digits.nc text/x-talvex-nc
percent-space.nc text/x-talvex-nc
number.nc text/x-talvex-nc
block.nc text/x-talvex-nc
comment.nc text/x-talvex-nc
g-word.nc text/x-talvex-nc
semicolon.nc text/x-talvex-nc
skip.nc text/x-talvex-nc
percent-words-alone.nc text/x-talvex-nc
percent-packed.nc text/x-talvex-nc
semicolon-packed.nc text/x-talvex-nc
cdf-text.nc text/x-talvex-nc
ctrl-z.nc text/x-talvex-nc
classic.nc application/x-netcdf
offset64.nc application/x-netcdf
netcdf4.nc application/x-netcdf
O1000 text/x-talvex-nc
O1001 text/x-talvex-nc
O1002 text/x-talvex-nc
part.dat text/x-talvex-nc
packed text/x-talvex-nc
word-alone text/x-talvex-nc
percent-number-line text/x-talvex-nc
lower.nc text/x-talvex-nc
lower text/x-talvex-nc
lower-crlf.nc text/x-talvex-nc
o1001 text/x-talvex-nc
lower-block text/x-talvex-nc
lower-comment text/x-talvex-nc
lower-semicolon text/x-talvex-nc
END

types() {  # one gio run for all files; local files need no desktop services
    GIO_USE_VFS=local gio info -a standard::content-type "$@" \
        | awk '/^uri: /{n=$2; sub(/.*\//,"",n)} /standard::content-type: /{print n, $2}'
}
# Without the package; none of these may be taken for a program there.
mkdir "$work/cache-0"
(export XDG_DATA_HOME="$work/empty" XDG_DATA_DIRS="$work/without" XDG_CACHE_HOME="$work/cache-0"
 types "$others"/*) >"$work/before"
[ "$(wc -l <"$work/before")" = "$(ls "$others" | wc -l)" ] || { cat "$work/before"; fail "files untyped without the package"; }
grep "text/x-talvex-nc" "$work/before" && fail "the database without the package knows NC programs"
cat "$work/before" >>"$expected"
cp "$others"/* "$f/"

status=0
check() {
    types "$f"/* >"$work/got"
    awk -v where="$1" 'NR==FNR{got[$1]=$2; next}
        got[$1]!=$2{print "FAIL: in " where ", " $1 " is " (got[$1]=="" ? "untyped" : got[$1]) ", not " $2; bad=1}
        END{exit bad}' "$work/got" "$expected" || status=1
}
layout() {  # name, data home, data folders; a fresh cache, so that nothing kept decides
    mkdir "$work/cache-$4"
    (export XDG_DATA_HOME="$2" XDG_DATA_DIRS="$3" XDG_CACHE_HOME="$work/cache-$4"; check "$1"; exit "$status") \
        || status=1
}
layout "one database" "$work/empty" "$work/system" 1
layout "its own database" "$share" /usr/share 2

# LinuxCNC's programs: ours by their contents or not, they stay text/ngc; a
# cartridge by its signature stays one. Without our package a "%" program
# becomes a cartridge (another signature claims the "%"): never worse.
f="$work/ngc"
mkdir "$f"
cp "$(dirname "$0")/../fixtures/linuxcnc_owords.ngc" "$f/owords.ngc"
printf '%%\nO1000 (BRACKET)\nG90 G0 X10. Y20.\nM30\n%%\n' >"$f/percent.ngc"
printf '(BRACKET)\nG21 G90\nG0 X10.\nM2\n' >"$f/comment.ngc"
printf 'N10 G90 G0 X10.\nN20 M2\n' >"$f/block.ngc"
printf '; bracket\ng90g0x10.\nm2\n' >"$f/semicolon.ngc"
printf 'G7 chord shapes\nC F G7\n' >"$f/notes.ngc"
{ printf 'COPYRIGHT BY SNK CORPORATION\000\000\000\000\000\000\000\020'; head -c 64 /dev/zero; } >"$f/game.ngc"
cat >"$expected" <<'END'
owords.ngc text/ngc
percent.ngc text/ngc
comment.ngc text/ngc
block.ngc text/ngc
semicolon.ngc text/ngc
notes.ngc text/ngc
game.ngc application/x-neo-geo-pocket-color-rom
END
# Only the cartridge may be one without the package, besides the "%" program.
(export XDG_DATA_HOME="$work/empty" XDG_DATA_DIRS="$work/linuxcnc-without" XDG_CACHE_HOME="$work/cache-3"
 types "$f"/*) | awk '$2!="text/ngc" && $1!="game.ngc" && $1!="percent.ngc" {print "FAIL: without the package, " $1 " is " $2; bad=1} END{exit bad}' \
    || status=1
layout "one database with LinuxCNC's" "$work/empty" "$work/linuxcnc" 4
layout "its own database beside LinuxCNC's" "$share" "$work/linuxcnc-without" 5
[ "$status" = 0 ] && echo "*.nc typed by contents, LinuxCNC's *.ngc kept, other files as without the package"
exit "$status"

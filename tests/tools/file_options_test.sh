#!/usr/bin/env bash
# fanjian-convert's work on files through the built binary: -i (in place),
# --output-dir, -r, --rename and --dry-run, on real files and folders. Each
# case is a row of a table, run by one loop. FANJIAN_CONVERT is the binary;
# for fanjian-convert.exe FANJIAN_WINE names the command that runs it (Wine),
# and the cases for POSIX owners, modes, ACLs and byte names are left out.
set -u
program=${FANJIAN_CONVERT:?}
wine=${FANJIAN_WINE:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../support/shell_check.sh"
cd "$work" || exit 1
convert() { $wine "$program" --table "$work/table.txt" "$@"; }
gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
{ gbk '們=们'; printf '\r\n'; gbk '間=间'; printf '\r\n'; gbk '舊=旧'; printf '\r\n'; } > table.txt
# Windows joins a folder and a name with '\', which the checks read as '/',
# and its hint for legacy text names GBK.
slashes() { if [ -n "$wine" ]; then tr '\\\r' '/\n' | sed '/^$/d'; else cat; fi; }
hint="GB18030 or Big5? try -f gb18030 or -f big5"
[ -n "$wine" ] && hint="GBK or Big5? try -f gbk or -f big5"
# The system's text for a name that is taken.
if [ -n "$wine" ]; then exists_text=$($wine "${FANJIAN_TEST_HELPER:?}" error 183 | tr -d '\r'); else exists_text="File exists"; fi
as_root() { [ -z "$wine" ] && [ "$(id -u)" = 0 ]; }

# Files as bytes: "name|printf format" lines.
make_files() { while IFS='|' read -r name bytes; do [ -z "$name" ] && continue; mkdir -p "$(dirname "$name")"; printf "$bytes" > "$name"; done; }
# Every file under a folder with its bytes in hex, one a line, sorted.
tree_of() { (cd "$1" && find . -type f | LC_ALL=C sort | while read -r f; do printf '%s %s\n' "$f" "$(od -An -tx1 "$f" | tr -d ' \n')"; done); }
hex() { printf "$1" | od -An -tx1 | tr -d ' \n'; }

# In place and into a folder: the arguments, the files made first, then the
# files expected afterwards (name|bytes, ';' between them), the exit status
# and standard error (with $W for the folder).
W=$work/w
while IFS='^' read -r what arguments files expected status message; do
  [ -z "$what" ] && continue
  rm -rf "$W"; mkdir "$W"; cd "$W" || exit 1
  tr ';' '\n' <<< "$files" | make_files
  convert $arguments > "$work/err" 2>&1; rc=$?
  err=$(slashes < "$work/err")
  message=${message//'$HINT'/$hint}
  actual=$(find . -type f | LC_ALL=C sort | while read -r f; do printf '%s|%s;' "${f#./}" "$(od -An -tx1 "$f" | tr -d ' \n')"; done)
  want=$(tr ';' '\n' <<< "$expected" | while IFS='|' read -r name bytes; do [ -n "$name" ] && printf '%s|%s;' "$name" "$(hex "$bytes")"; done)
  check "$what: files" "$want" "$actual"
  check "$what: status and message" "$status $(printf "$message")" "$rc ${err}"
  cd "$work" || exit 1
done << 'CASES'
-i converts a UTF-8 file^-i a.txt^a.txt|他們^a.txt|他们^0^
-i keeps a UTF-8 byte order mark^-i a.txt^a.txt|\xef\xbb\xbf們^a.txt|\xef\xbb\xbf们^0^
-i keeps UTF-16LE with its mark^-i a.txt^a.txt|\xff\xfe\x11\x50^a.txt|\xff\xfe\xec\x4e^0^
-i keeps UTF-16BE with its mark^-i a.txt^a.txt|\xfe\xff\x50\x11^a.txt|\xfe\xff\x4e\xec^0^
-i keeps GBK read with -f^-i -f gbk a.txt^a.txt|\x82\x83^a.txt|\xc3\xc7^0^
-t names another encoding^-i -t utf-16le a.txt^a.txt|們^a.txt|\xec\x4e^0^
-i refuses what BIG5 cannot hold and goes on^-i -f big5 a.txt b.txt^a.txt|\xb6\xa1;b.txt|\xb6\xa1^a.txt|\xb6\xa1;b.txt|\xb6\xa1^1^fanjian-convert: a.txt: cannot write 间 (U+95F4) in BIG5: line 1, column 1 of the output\nfanjian-convert: b.txt: cannot write 间 (U+95F4) in BIG5: line 1, column 1 of the output\nfanjian-convert: 0 files converted, 0 unchanged, 2 refused
-i sums up several files^-i a.txt b.txt c.txt^a.txt|們;b.txt|abc;c.txt|x\xffy^a.txt|们;b.txt|abc;c.txt|x\xffy^1^fanjian-convert: c.txt: not UTF-8 at byte 1\nfanjian-convert: 1 file converted, 1 unchanged, 1 refused
-i -r walks a folder and skips what is no text^-i -r d^d/a.txt|們;d/e/b.txt|間;d/e/zero.bin|們\x00;d/e/gbk.txt|\xc4\xe3^d/a.txt|们;d/e/b.txt|间;d/e/gbk.txt|\xc4\xe3;d/e/zero.bin|們\x00^0^fanjian-convert: d/e/gbk.txt: not UTF-8 at byte 1 ($HINT): skipped, not text\nfanjian-convert: d/e/zero.bin: holds a zero byte: skipped, not text\nfanjian-convert: 2 files converted, 0 unchanged, 0 refused, 2 skipped (not text)
-i on a folder without -r^-i d^d/a.txt|們^d/a.txt|們^1^fanjian-convert: d: a folder (-r converts what is under it)
--output-dir -r keeps the tree and the inputs^--output-dir out -r d^d/a.txt|們;d/e/b.txt|間;d/e/zero.bin|\x00^d/a.txt|們;d/e/b.txt|間;d/e/zero.bin|\x00;out/d/a.txt|们;out/d/e/b.txt|间^0^fanjian-convert: d/e/zero.bin: holds a zero byte: skipped, not text\nfanjian-convert: 2 files converted, 0 unchanged, 0 refused, 1 skipped (not text)
--output-dir writes each file under its name^--output-dir out/new d/a.txt^d/a.txt|們^d/a.txt|們;out/new/a.txt|们^0^
-r alone is bad usage^-r d^d/a.txt|們^d/a.txt|們^2^fanjian-convert: --recursive goes only with --in-place, --output-dir or --rename\nTry 'fanjian-convert --help'.
-i and -o do not go together^-i -o x a.txt^a.txt|們^a.txt|們^2^fanjian-convert: --output and --in-place do not go together\nTry 'fanjian-convert --help'.
-i needs named files^-i^^^2^fanjian-convert: --in-place, --output-dir and --rename work on named files\nTry 'fanjian-convert --help'.
flags together: -ir^-ir d^d/a.txt|們^d/a.txt|们^0^
CASES

# Renames: the entries made first (a trailing / makes a folder), the
# arguments, the entries afterwards, the exit status, standard output and
# error.
while IFS='^' read -r what entries arguments expected status out message; do
  [ -z "$what" ] && continue
  rm -rf "$W"; mkdir "$W"; cd "$W" || exit 1
  for entry in $entries; do entry=$(printf "$entry"); case $entry in */) mkdir -p "$entry" ;; *) mkdir -p "$(dirname "$entry")"; printf x > "$entry" ;; esac; done
  convert $arguments > "$work/out" 2> "$work/err"; rc=$?
  output=$(slashes < "$work/out")
  err=$(slashes < "$work/err")
  check "$what: entries" "$(printf "$expected")" "$(find . -mindepth 1 | LC_ALL=C sort | sed 's|^\./||' | tr '\n' ' ' | sed 's/ $//')"
  message=${message//'$EXISTS'/$exists_text}
  check "$what: status, output and message" "$status|$(printf "$out")|$(printf "$message")" "$rc|$output|$err"
  cd "$work" || exit 1
done << 'CASES'
--rename renames a file^舊.txt^--rename 舊.txt^旧.txt^0^^
--rename leaves a name the table keeps^a.txt^--rename a.txt^a.txt^0^^
--rename -r renames deepest first^們/間/舊.txt 們/a.txt^--rename -r 們^们 们/a.txt 们/间 们/间/旧.txt^0^^
--rename never overwrites^舊.txt 旧.txt^--rename 舊.txt^旧.txt 舊.txt^1^^fanjian-convert: 舊.txt: not renamed to 旧.txt: $EXISTS
--dry-run says and changes nothing^們/舊.txt^--rename -r -n 們^們 們/舊.txt^0^們/舊.txt -> 們/旧.txt\n們 -> 们^
--dry-run says what would be refused^舊.txt 旧.txt^--rename -n 舊.txt^旧.txt 舊.txt^1^^fanjian-convert: 舊.txt: not renamed to 旧.txt: 旧.txt is there already
--rename -i converts and renames^舊.txt^--rename -i 舊.txt^旧.txt^0^^
--dry-run without --rename is bad usage^a.txt^-n a.txt^a.txt^2^^fanjian-convert: --dry-run goes only with --rename\nTry 'fanjian-convert --help'.
CASES

if [ -n "$wine" ]; then
  # Windows leaves wildcards to the program: -i and --rename expand them.
  rm -rf "$W"; mkdir -p "$W/d"; cd "$W" || exit 1
  printf '們' > d/舊.txt; printf '間' > d/b.txt; printf '們' > d/c.dat
  set -f; convert -i --rename 'd/*.txt' 2> /dev/null; rc=$?; set +f
  check "-i --rename with a wildcard" "0 b.txt c.dat 旧.txt 们 间 們" "$rc $(ls d | tr '\n' ' ')$(cat d/旧.txt) $(cat d/b.txt) $(cat d/c.dat)"
  cd "$work" || exit 1
fi

if [ -z "$wine" ]; then
  # A name from a GBK system (not UTF-8) is read as GBK.
  rm -rf "$W"; mkdir "$W"; cd "$W" || exit 1
  gbk_name=$(gbk '舊間'); printf x > "$gbk_name.txt"; mkdir "d$gbk_name"
  out=$(convert --rename -n "$gbk_name.txt" "d$gbk_name"); rc=$?
  check "--dry-run reads a GBK name as GBK" "0 舊間.txt -> 旧间.txt d舊間 -> d旧间" "$rc $(tr '\n' ' ' <<< "$out" | sed 's/ $//')"
  convert --rename "$gbk_name.txt"; rc=$?
  check "--rename gives a GBK name its converted UTF-8 name" "0 d$gbk_name 旧间.txt" "$rc $(ls | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
  cd "$work" || exit 1

  # Links under a folder are not followed, and not changed.
  rm -rf "$W"; mkdir -p "$W/d" "$W/outside"; cd "$W" || exit 1
  printf '們' > outside/t.txt; ln -s ../outside/t.txt d/link.txt; ln -s ../outside d/folder-link
  convert -i -r d 2> /dev/null; rc=$?
  check "-i -r follows no link" "0 們 link" "$rc $(cat outside/t.txt) $([ -L d/link.txt ] && echo link)"
  cd "$work" || exit 1

  # What -i keeps of a file it replaces, and what it leaves alone. Case: what,
  # the check's command before and after (its output must stay), the input.
  rm -rf "$W"; mkdir "$W"; cd "$W" || exit 1
  printf '們' > mode.txt; chmod 640 mode.txt
  printf 'same' > same.txt; touch -d '2001-02-03 04:05:06' same.txt
  printf '們' > acl.txt
  acl=no; setfacl -m u:12345:rw acl.txt 2> /dev/null && setfattr -n user.note -v kept acl.txt 2> /dev/null && acl=yes
  owned=no; if as_root; then printf '們' > owned.txt; chown 12345:12346 owned.txt; owned=yes; fi
  while IFS='^' read -r what file command needs; do
    [ -n "$needs" ] && [ "${!needs}" != yes ] && { echo "SKIP $what"; continue; }
    before=$(eval "$command")
    convert -i "$file" 2> "$work/err"; rc=$?
    check "-i $what" "0 $before" "$rc $(eval "$command")$(cat "$work/err")"
  done << 'CASES'
keeps the mode^mode.txt^stat -c %a mode.txt^
keeps the ACL and extended attributes^acl.txt^getfacl -cp acl.txt 2> /dev/null | tr '\n' ' '; getfattr --only-values -n user.note acl.txt^acl
keeps owner and group^owned.txt^stat -c %u:%g owned.txt^owned
leaves an unchanged file's times^same.txt^stat -c %Y:%i same.txt^
CASES
  check "-i converted the files it kept things of" "们 们" "$(cat mode.txt) $(cat acl.txt)"
  as_root && check "-i as root: another user's file stays theirs and converted" "12345 们" "$(stat -c %u owned.txt) $(cat owned.txt)"
  # In a shared sticky folder another user's file is not replaced; the next goes on.
  if as_root; then
    chmod 755 "$work" "$W"
    mkdir -m 1777 shared; printf '們' > shared/theirs.txt; chown 12345:12345 shared/theirs.txt; chmod 666 shared/theirs.txt
    printf '們' > shared/mine.txt; chown 65534:65534 shared/mine.txt
    err=$(setpriv --reuid=65534 --regid=65534 --clear-groups "$program" --table "$work/table.txt" -i shared/theirs.txt shared/mine.txt 2>&1); rc=$?
    check "-i in a sticky folder" "1 們 们 fanjian-convert: shared/theirs.txt: Permission denied (a file of another user in a shared folder is not replaced)
fanjian-convert: 1 file converted, 0 unchanged, 1 refused" "$rc $(cat shared/theirs.txt) $(cat shared/mine.txt) $err"
  fi
  # Nothing of the program's is left beside the files.
  check "-i leaves no temporary file" "acl.txt mode.txt$(as_root && echo ' owned.txt') same.txt$(as_root && echo ' shared')" \
    "$(ls | tr '\n' ' ' | sed 's/ $//')"
  cd "$work" || exit 1
fi


if [ -z "$wine" ]; then
  # A terminating signal while -i -r has files of a batch waiting under
  # their temporary names: the program dies by it, each file stays as it was
  # and no temporary file is left. The FIFO named last holds the program in
  # its open, after the folder's files are written beside them (at once, as
  # they have extended attributes; the others wait for the batch).
  for signal in INT TERM; do
    rm -rf "$W"; mkdir -p "$W/d"; cd "$W" || exit 1
    for n in 1 2 3; do printf '們%s' "$n" > "d/$n.txt"; setfattr -n user.n -v "$n" "d/$n.txt" 2> /dev/null; done
    [ "$(getfattr --only-values -n user.n d/3.txt 2> /dev/null)" = 3 ] || { echo "SKIP SIG$signal during -i -r: no extended attributes here"; continue; }
    mkfifo wait
    (exec env --default-signal=INT "$program" --table "$work/table.txt" -i -r d wait 2> /dev/null) & pid=$!
    waiting=no
    for _ in $(seq 100); do [ "$(find d -name '*.txt.*' | wc -l)" = 3 ] && { waiting=yes; break; }; sleep 0.1; done
    kill -s "$signal" "$pid"; wait "$pid"; rc=$?
    check "SIG$signal during -i -r: dies by it, files kept, no temporary file" \
      "yes $((128 + $(kill -l "$signal"))) 們1 們2 們3 1.txt 2.txt 3.txt" \
      "$waiting $rc $(cat d/1.txt) $(cat d/2.txt) $(cat d/3.txt) $(ls d | tr '\n' ' ' | sed 's/ $//')"
    cd "$work" || exit 1
  done

  # The order of the system calls: no file is renamed into place before its
  # content is synced (one syncfs for a batch, or an fsync of the file), and
  # a folder sync follows the last rename. Files of a walked folder and a
  # file named on its own.
  if strace -f -o /dev/null true 2> /dev/null; then
    rm -rf "$W"; mkdir -p "$W/d/e"; cd "$W" || exit 1
    for n in 1 2 3; do printf '們%s' "$n" > "d/$n.txt"; printf '間%s' "$n" > "d/e/$n.txt"; done
    printf '舊' > named.txt
    # LeakSanitizer cannot run under ptrace: a sanitized build traces without it.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -o "$work/trace" -e trace=write,pwrite64,syncfs,fsync,fdatasync,rename,renameat,renameat2 \
      "$program" --table "$work/table.txt" -i -r d named.txt 2> /dev/null; rc=$?
    order=$(awk '
      { sub(/^[0-9]+ +/, "") }
      /^(write|pwrite64)\([0-9]+,/ { split($0, a, /[(,]/); if (a[2] > 2) dirty = 1; next }
      /^(syncfs|fdatasync)\(/ { dirty = 0; next }
      /^fsync\(/ { dirty = 0; if (renamed) folder_synced = 1; next }
      /^rename/ { renames++; renamed = 1; folder_synced = 0; if (dirty) early++; next }
      END { printf "%d renames, %d before a sync, folder synced after: %s", renames, early, folder_synced ? "yes" : "no" }
    ' "$work/trace")
    check "-i -r: each rename after its content is synced, the folders after" \
      "0 7 renames, 0 before a sync, folder synced after: yes 们1 间3 旧" \
      "$rc $order $(cat d/1.txt) $(cat d/e/3.txt) $(cat named.txt)"
    cd "$work" || exit 1
  else
    echo "SKIP the order of the system calls: strace cannot trace here"
  fi
fi

finish

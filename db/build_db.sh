#!/bin/sh
# Builds the demo databases into OUTDIR: for every owner of db/owners.txt a
# fresh OUTDIR/OWNER.db loaded with db/schema*.sql, then db/demo/OWNER.*.sql
# in name order. Rebuilds from scratch on every run.
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 OUTDIR" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
out=$1
command -v sqlite3 >/dev/null 2>&1 || { echo "$0: sqlite3 not found" >&2; exit 1; }
[ -f "$here/owners.txt" ] || { echo "$0: $here/owners.txt missing" >&2; exit 1; }
mkdir -p "$out"

grep -v '^[[:space:]]*#' "$here/owners.txt" | while read -r owner; do
    [ -n "$owner" ] || continue
    case $owner in
        *[!A-Za-z0-9_]*) echo "$0: bad owner '$owner'" >&2; exit 1 ;;
    esac
    db="$out/$owner.db"
    tmp="$out/.$owner.db.tmp"
    rm -f "$tmp" "$tmp-wal" "$tmp-shm" "$tmp-journal"
    sqlite3 "$tmp" 'pragma journal_mode=wal;' >/dev/null
    for f in "$here"/schema*.sql "$here"/demo/"$owner".*.sql; do
        [ -f "$f" ] || continue
        # A fresh file that is renamed into place at the end needs no syncs.
        if ! { echo 'pragma synchronous=off;'; cat "$f"; } | sqlite3 -bail "$tmp"; then
            echo "$0: $f failed on $owner" >&2
            rm -f "$tmp" "$tmp-wal" "$tmp-shm"
            exit 1
        fi
    done
    sqlite3 "$tmp" 'pragma wal_checkpoint(truncate);' >/dev/null
    rm -f "$db" "$db-wal" "$db-shm" "$db-journal"
    mv "$tmp" "$db"
    rm -f "$tmp-wal" "$tmp-shm"
done

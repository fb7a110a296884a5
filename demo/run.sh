#!/bin/sh
# Runs every print-condition file of demo/runs.list through novik-print and
# prints, at the end, one line per run: the condition file, then the PDFs
# it wrote, or "no pages" and why.
#   demo/run.sh BINDIR [CONF]
set -u
here=$(cd "$(dirname "$0")" && pwd)
bin=$1
conf=${2:-$here/package.conf}
summary=$(mktemp)
out=$(mktemp)
trap 'rm -f "$summary" "$out"' EXIT
log=$(sed -n 's/^[[:space:]]*log[[:space:]]*=[[:space:]]*//p' "$conf" | head -1)
case $log in /*) ;; *) log="$(dirname "$conf")/$log" ;; esac
status=0
for cond in $(grep -v '^[[:space:]]*#' "$here/runs.list"); do
    start=$( [ -f "$log" ] && wc -c <"$log" || echo 0)
    "$bin/novik-print" --conf "$conf" "$here/$cond" >"$out" 2>&1
    rc=$?
    cat "$out"
    pdfs=$(sed -n 's/^pdf: //p' "$out" | tr '\n' ' ')
    if [ -n "$pdfs" ]; then
        line="$cond: $pdfs"
    else
        # the printer modules the run was routed to but that are not built yet
        why=$(tail -c +$((start + 1)) "$log" 2>/dev/null |
              awk -F'\t' '$5 ~ /^printer module not built: / { sub(/^printer module not built: /, "", $5); print $5 " (report " $6 ")" }' |
              sort -u | tr '\n' ',' | sed 's/,$//; s/,/, /g')
        [ -z "$why" ] || why="not built yet: $why"
        [ -n "$why" ] || why=$(sed -n 's/^no pages were printed: //p' "$out" | head -1)
        [ -n "$why" ] || why=$(grep -v '^rv4100: exit code' "$out" | tail -1)
        line="$cond: no pages ($why)"
    fi
    [ "$rc" -eq 0 ] || { line="$line [exit $rc]"; status=1; }
    echo "$line" >>"$summary"
done
echo
echo "runs of $here/runs.list:"
cat "$summary"
exit $status

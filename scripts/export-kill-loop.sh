#!/usr/bin/env bash
# The export under random kills: a working folder of unsent messages is exported with `mirta-tool export --unsent`,
# each run killed (SIGKILL or SIGTERM) at a random instant of its usual length, until a run gets through; then every
# message must be in exactly one exchange file, once, marked with that file, the counter after the last number, and
# no copy of a file left in the export folder. Round after round, for as long as asked.
#   scripts/export-kill-loop.sh [--minutes 60] [--messages 3000] [--build build]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
minutes=60
messages=3000
build=$top/build
while [ $# -gt 0 ]; do
    case $1 in
        --minutes) minutes=$2; shift 2 ;;
        --messages) messages=$2; shift 2 ;;
        --build) build=$(cd "$2" && pwd); shift 2 ;;
        *) echo "usage: $0 [--minutes N] [--messages N] [--build DIR]" >&2; exit 2 ;;
    esac
done
tool=$build/mirta-tool
# Debian's interpreter, which sees Debian's python3-dbfread.
python=/usr/bin/python3
maker=$build/bench/make_export_folder
for program in "$tool" "$maker"; do
    [ -x "$program" ] || { echo "$program is missing: build mirta-tool and make_export_folder (-DMIRTA_BENCH=ON)" >&2; exit 2; }
done
"$python" -c "import dbfread" 2>/dev/null || { echo "python3-dbfread is missing (scripts/packages.sh)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$maker" "$work/pristine" "$messages"

# One whole run, for the length of the window in which the kills fall.
cp -a "$work/pristine" "$work/timing"
sed -i "s|^FileName=.*|FileName=$work/timing/out|" "$work/timing/Mirta.ini"
start=$(date +%s%N)
"$tool" export --unsent --workdir "$work/timing" > /dev/null 2>&1
length=$("$python" -c "print('%.3f' % (($(date +%s%N) - $start) / 1e9))")
echo "one export of $messages messages: ${length} s"

check() {
    "$python" - "$1" <<'PY'
import sqlite3, sys, os, configparser
from dbfread import DBF
folder = sys.argv[1]
out = os.path.join(folder, "out")
faults = []
files = sorted(os.listdir(out))
hidden = [f for f in files if f.startswith(".")]
if hidden:
    faults.append("left in the export folder: %s" % hidden)
files = [f for f in files if not f.startswith(".")]
in_files = {}
for name in files:
    for record in DBF(os.path.join(out, name), encoding="cp866"):
        in_files.setdefault(int(record["NUMB_P"]), []).append(name)
db = sqlite3.connect("file:%s?mode=ro" % os.path.join(folder, "mirta.db"), uri=True)
rows = db.execute("SELECT ID, STATUS, NUMB_P, NAMEFILE FROM mirta_dbt").fetchall()
pending = db.execute("SELECT COUNT(*) FROM exportpending_dbt").fetchone()[0]
if pending:
    faults.append("%d pending records" % pending)
numbers = [r[2] for r in rows]
if len(set(numbers)) != len(numbers) or sorted(numbers) != list(range(1, len(rows) + 1)):
    faults.append("numbers are not 1..%d once each" % len(rows))
for id_, status, number, namefile in rows:
    where = in_files.get(number, [])
    if status != 1 or len(where) != 1 or where[0] != namefile:
        faults.append("message %d (number %d, status %d, marked %r) is in %r" % (id_, number, status, namefile, where))
        if len(faults) > 5:
            break
if sum(len(v) for v in in_files.values()) != len(rows):
    faults.append("%d records in %d files for %d messages" % (sum(len(v) for v in in_files.values()), len(files), len(rows)))
ini = open(os.path.join(folder, "Mirta.ini"), encoding="utf-8").read()
expected = "NUMB_P=%d" % (len(rows) + 1)
if expected not in ini.splitlines():
    faults.append("Mirta.ini lacks %s" % expected)
if faults:
    print("\n".join(faults))
    sys.exit(1)
PY
}

deadline=$(( $(date +%s) + minutes * 60 ))
rounds=0 kills=0 terms=0 failed=0
while [ "$(date +%s)" -lt "$deadline" ]; do
    rounds=$((rounds + 1))
    round=$work/round
    rm -rf "$round"
    cp -a "$work/pristine" "$round"
    sed -i "s|^FileName=.*|FileName=$round/out|" "$round/Mirta.ini"
    while true; do
        # Most runs are cut somewhere in their length; some get through and end the round.
        delay=$("$python" -c "import random; print('%.3f' % (random.random() * $length * 1.2))")
        signal=$([ $((RANDOM % 2)) -eq 0 ] && echo KILL || echo TERM)
        set +e
        # (The shell's own "Killed" notice goes nowhere.)
        { timeout -s "$signal" "$delay" "$tool" export --unsent --workdir "$round" > "$work/out" 2> "$work/err"; } 2> /dev/null
        code=$?
        set -e
        # timeout's own codes for a command it killed: 124 (SIGTERM), 137 (SIGKILL).
        if [ $code -eq 124 ] || [ $code -eq 137 ]; then
            [ "$signal" = KILL ] && kills=$((kills + 1)) || terms=$((terms + 1))
            continue
        fi
        if [ $code -eq 0 ] || { [ $code -eq 1 ] && grep -q "Перед выгрузкой выделите" "$work/err"; }; then
            break
        fi
        echo "round $rounds: the export failed ($code): $(cat "$work/err")" >&2
        failed=$((failed + 1))
        break
    done
    if ! check "$round" > "$work/faults"; then
        failed=$((failed + 1))
        echo "round $rounds: $(cat "$work/faults")" >&2
        cp -a "$round" "$top/export-kill-loop-failed-$rounds" 2>/dev/null || true
    fi
done
echo "rounds: $rounds, runs killed: $kills by SIGKILL and $terms by SIGTERM, rounds failed: $failed"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# Kills `mirta-tool archive new-year` at random instants (SIGKILL or SIGTERM), sometimes adds a message of the new
# year, then runs the same command again as an officer would, and checks after every round that nothing was lost or
# doubled: the messages of the archive and of the table are exactly the messages before (plus the one added), the
# numbering is restarted, no record of a pending new year and no temporary file is left.
#   newyear-kill-loop.sh [SECONDS] [MESSAGES]   (default: 600 seconds, 2000 messages)
#   MIRTA_BUILD  the build folder holding mirta-tool and libnumtext.so (default: build/ of this checkout)
# Prints one line per failed round (its folder is kept as $TMPDIR/newyear-failed-N) and the figures at the end;
# exits 1 when any round failed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MIRTA_BUILD:-$top/build}
tool="$build/mirta-tool"
seconds=${1:-600}
messages=${2:-2000}
[ -x "$tool" ] || { echo "no $tool: build the target mirta-tool first" >&2; exit 2; }
command -v python3 >/dev/null || { echo "python3 is needed for the checks" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
pristine="$scratch/pristine"
mkdir -p "$pristine"
cp "$top/data/Mirta.ini" "$pristine/Mirta.ini"
# The first run creates the database; its empty archive is not needed.
"$tool" archive new-year "$pristine/init.dbt" --workdir "$pristine" >/dev/null
rm -f "$pristine/init.dbt"
python3 - "$pristine/mirta.db" "$messages" <<'EOF'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executemany("INSERT INTO mirta_dbt (NUMB_P, VO, PRIM_1) VALUES (?, '1001', ?)",
               [(i + 1, "message %d" % (i + 1)) for i in range(int(sys.argv[2]))])
db.commit()
db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
db.close()
EOF
rm -f "$pristine/mirta.db-wal" "$pristine/mirta.db-shm"

# How long an undisturbed run takes, so that the kills land all over it.
work="$scratch/timing"
cp -r "$pristine" "$work"
start=$(date +%s%N)
"$tool" archive new-year "$work/Y.dbt" --workdir "$work" >/dev/null
span_ms=$(( ($(date +%s%N) - start) / 1000000 + 1 ))
rm -rf "$work"
echo "one undisturbed run of $messages messages: ${span_ms} ms" >&2

rounds=0; killed=0; finished_first=0; resumed=0; fresh=0; refused=0; failed=0
deadline=$(( $(date +%s) + seconds ))
while [ "$(date +%s)" -lt "$deadline" ]; do
    rounds=$((rounds + 1))
    work="$scratch/round"
    rm -rf "$work"
    cp -r "$pristine" "$work"
    signal=KILL
    [ $((RANDOM % 2)) -eq 0 ] && signal=TERM
    delay_ms=$(( RANDOM * 32768 + RANDOM ))
    delay_ms=$(( delay_ms % (span_ms * 12 / 10 + 1) ))
    "$tool" archive new-year "$work/Y.dbt" --workdir "$work" >/dev/null 2>&1 &
    pid=$!
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    kill -s "$signal" "$pid" 2>/dev/null || true
    status=0
    wait "$pid" 2>/dev/null || status=$?
    if [ "$status" -eq 0 ]; then finished_first=$((finished_first + 1)); else killed=$((killed + 1)); fi

    added=""
    if [ $((RANDOM % 2)) -eq 0 ]; then
        added="new year's message"
        python3 - "$work/mirta.db" "$added" <<'EOF'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], timeout=30)
db.execute("INSERT INTO mirta_dbt (NUMB_P, VO, PRIM_1) VALUES (1, '1001', ?)", (sys.argv[2],))
db.commit()
db.close()
EOF
    fi
    rerun=0
    out=$("$tool" archive new-year "$work/Y.dbt" --workdir "$work" 2>"$work.err") || rerun=$?
    case "$rerun:$out" in
        0:*'"resumed": true'*) resumed=$((resumed + 1)) ;;
        0:*) fresh=$((fresh + 1)) ;;
        1:*) refused=$((refused + 1)) ;;
    esac

    verdict=$(python3 - "$work" "$messages" "$added" "$rerun" <<'EOF'
import collections, configparser, glob, os, sqlite3, sys
work, count, added, rerun = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
problems = []
def texts(path, table="mirta_dbt"):
    if not os.path.exists(path):
        return []
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    rows = [r[0] for r in db.execute("SELECT PRIM_1 FROM %s" % table)]
    db.close()
    return rows
archived = texts(os.path.join(work, "Y.dbt"))
kept = texts(os.path.join(work, "mirta.db"))
expected = collections.Counter("message %d" % (i + 1) for i in range(count))
if added:
    expected[added] += 1
got = collections.Counter(archived) + collections.Counter(kept)
if got != expected:
    problems.append("archive %d + table %d messages, expected %d; lost %d, doubled %d"
                    % (len(archived), len(kept), sum(expected.values()),
                       sum((expected - got).values()), sum((got - expected).values())))
if sorted(set(kept)) not in ([], [added]):
    problems.append("the table kept %d messages of the year" % (len(kept) - kept.count(added)))
if rerun not in (0, 1):
    problems.append("rerun exit %d" % rerun)
numb = None
for line in open(os.path.join(work, "Mirta.ini"), encoding="utf-8"):
    if line.strip().upper().startswith("NUMB_P="):
        numb = line.split("=", 1)[1].strip()
        break
if numb != "1":
    problems.append("NUMB_P=%s" % numb)
db = sqlite3.connect("file:%s?mode=ro" % os.path.join(work, "mirta.db"), uri=True)
pending = db.execute("SELECT COUNT(*) FROM newyear_dbt").fetchone()[0]
db.close()
if pending:
    problems.append("a pending new year is left")
left = [os.path.basename(p) for p in glob.glob(os.path.join(work, "*")) + glob.glob(os.path.join(work, ".*"))
        if ".~mirta." in p or p.endswith("-journal")]
if left:
    problems.append("left: " + " ".join(left))
print("; ".join(problems))
EOF
)
    if [ -n "$verdict" ]; then
        failed=$((failed + 1))
        echo "round $rounds (SIG$signal after ${delay_ms} ms, first exit $status, rerun exit $rerun): $verdict" \
            "$(head -c 300 "$work.err")"
        cp -r "$work" "${TMPDIR:-/tmp}/newyear-failed-$rounds" 2>/dev/null || true
    fi
done
echo "rounds $rounds: killed $killed, finished before the signal $finished_first;" \
     "rerun resumed $resumed, ran afresh $fresh, refused (year already whole) $refused; failed $failed"
[ "$failed" -eq 0 ]

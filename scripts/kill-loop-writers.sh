#!/usr/bin/env bash
# Two writers on one database killed at random instants: in each round `mirta-tool import` of an exchange file runs
# while `mirta-tool rules import` is started over and over; each rule import and then the import get SIGKILL at a
# random instant (or finish first). A thread put into the import by LD_PRELOAD keeps opening and closing the
# database, its log and its shared memory, as other code of a program may. After every round the database must pass
# its integrity check, hold every message the import reported saved and at least as many rules as rule imports
# reported done, and never hold less than before.
#
#   scripts/kill-loop-writers.sh [SECONDS] [RECORDS] [BUILD_DIR]    300 s, 1000 records, build/ by default
#   MIRTA_TOUCH=0 leaves the thread out; MIRTA_KILL_WINDOW=MS (default 2000) is how long after its start an import
#   may be killed: longer than an import takes lets some finish.
#
# Needs a build with -DMIRTA_BENCH=ON (make_exchange_dbf writes the exchange file), a C compiler and python3.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
duration=${1:-300}
records=${2:-1000}
window=${MIRTA_KILL_WINDOW:-2000}
build=$(cd "${3:-$top/build}" && pwd)
tool="$build/mirta-tool"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -shared -fPIC -O2 -pthread -o "$work/touch.so" "$top/scripts/touch-database-files.c"
cp "$top"/data/* "$work/"
printf '[Bases]\nMirta=.\\\n' >"$work/Mirta.ini"
printf '[{"Name": "Rule", "Enable": 1, "EnRules": "000010000000000", "Actions": "10000", "ActionVO": "6001"}]\n' \
    >"$work/rule.json"
"$build/bench/make_exchange_dbf" "$work/template.dbf" "$records" >/dev/null
db="$work/mirta.db"
# The database made before the two start, by one rule import.
"$tool" rules import "$work/rule.json" --workdir "$work" >/dev/null
preload=()
[ "${MIRTA_TOUCH:-1}" = 1 ] && preload=(env "MIRTA_TOUCH_FILES=$db:$db-wal:$db-shm" "LD_PRELOAD=$work/touch.so")

# A random instant of up to $1 milliseconds, for sleep.
instant() { local ms=$((RANDOM * 32768 + RANDOM)); ms=$((ms % $1)); printf '%d.%03d' $((ms / 1000)) $((ms % 1000)); }

: >"$work/reported.jsonl"
: >"$work/state"
rulesDone=1
rounds=0
killedImports=0
killedRules=0
end=$((SECONDS + duration))
while [ "$SECONDS" -lt "$end" ]; do
    rounds=$((rounds + 1))
    cp "$work/template.dbf" "$work/exchange.dbf"
    "${preload[@]}" "$tool" import "$work/exchange.dbf" --workdir "$work" --no-control \
        >"$work/round.jsonl" 2>/dev/null &
    import=$!
    roundStart=$(date +%s%3N)
    importKill=$((roundStart + (RANDOM * 32768 + RANDOM) % window))
    while kill -0 "$import" 2>/dev/null; do
        "$tool" rules import "$work/rule.json" --workdir "$work" >/dev/null 2>&1 &
        rule=$!
        sleep "$(instant 400)"
        kill -9 "$rule" 2>/dev/null || true
        if wait "$rule"; then
            rulesDone=$((rulesDone + 1))
        else
            status=$?
            [ "$status" -eq 137 ] && killedRules=$((killedRules + 1))
            [ "$status" -gt 128 ] && [ "$status" -ne 137 ] && { echo "FAIL: a rule import died of signal $((status - 128))"; exit 1; }
        fi
        [ "$(date +%s%3N)" -ge "$importKill" ] && { kill -9 "$import" 2>/dev/null || true; }
    done
    status=0
    wait "$import" || status=$?
    if [ "$status" -ne 0 ]; then
        [ "$status" -eq 137 ] && killedImports=$((killedImports + 1))
        [ "$status" -gt 128 ] && [ "$status" -ne 137 ] && { echo "FAIL: the import died of signal $((status - 128))"; exit 1; }
    fi
    cat "$work/round.jsonl" >>"$work/reported.jsonl"
    python3 - "$db" "$work/reported.jsonl" "$rulesDone" "$work/state" <<'PY' || exit 1
import json, sqlite3, sys
db, reported, rules_done, state = sys.argv[1:]
ids = []
for line in open(reported, encoding="utf-8"):
    try:
        ids.append(json.loads(line)["id"])
    except (ValueError, KeyError):
        pass  # the last line of a killed run may be cut
con = sqlite3.connect(db, timeout=30)
integrity = con.execute("PRAGMA integrity_check").fetchone()[0]
present = {row[0] for row in con.execute("SELECT ID FROM mirta_dbt")}
rules = con.execute("SELECT COUNT(*) FROM rules_dbt").fetchone()[0]
con.close()
before = open(state).read().split()
messages_before, rules_before = (int(before[0]), int(before[1])) if before else (0, 0)
missing = [i for i in ids if i not in present]
faults = []
if integrity != "ok":
    faults.append(f"integrity: {integrity}")
if missing:
    faults.append(f"{len(missing)} reported messages missing, e.g. {missing[:5]}")
if rules < int(rules_done):
    faults.append(f"{rules} rules for {rules_done} rule imports done")
if len(present) < messages_before or rules < rules_before:
    faults.append(f"fewer than before: {len(present)} messages (were {messages_before}), {rules} rules (were {rules_before})")
open(state, "w").write(f"{len(present)} {rules}\n")
if faults:
    print("FAIL: " + "; ".join(faults))
    sys.exit(1)
PY
done 2>/dev/null # not the shell's notes of the processes killed
read -r messages rules <"$work/state"
echo "$rounds rounds in ${duration} s: $killedImports imports and $killedRules rule imports killed;" \
    "$rulesDone rule imports done; database: $messages messages, $rules rules, every check passed"

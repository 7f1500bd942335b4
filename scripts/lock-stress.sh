#!/usr/bin/env bash
# Two programs writing one database while a thread of one of them keeps opening and closing the database, its log
# and its shared memory (as a file dialog or any library may): `mirta-tool import` of a big exchange file runs with
# such a thread put in by LD_PRELOAD, while `mirta-tool rules import` adds a rule every 0.3 s. Passes when the
# import ends on its own (no SIGBUS), every record it imported and every rule import that succeeded is in the
# database, and the database passes its integrity check.
#
#   scripts/lock-stress.sh [RECORDS] [BUILD_DIR]      RECORDS 1500 by default, BUILD_DIR build/
#
# Needs a build with -DMIRTA_BENCH=ON (make_exchange_dbf writes the exchange file), a C compiler and python3.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
records=${1:-1500}
build=$(cd "${2:-$top/build}" && pwd)
tool="$build/mirta-tool"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -shared -fPIC -O2 -pthread -o "$work/touch.so" "$top/scripts/touch-database-files.c"
cp "$top"/data/* "$work/"
printf '[Bases]\nMirta=.\\\n' >"$work/Mirta.ini"
printf '[{"Name": "Rule", "Enable": 1, "EnRules": "000010000000000", "Actions": "10000", "ActionVO": "6001"}]\n' \
    >"$work/rule.json"
"$build/bench/make_exchange_dbf" "$work/exchange.dbf" "$records" >/dev/null
db="$work/mirta.db"
# The database made before the two start, by one rule import.
"$tool" rules import "$work/rule.json" --workdir "$work" >/dev/null

status=0
MIRTA_TOUCH_FILES="$db:$db-wal:$db-shm" MIRTA_TOUCH_COUNT="$work/touches" LD_PRELOAD="$work/touch.so" \
    "$tool" import "$work/exchange.dbf" --workdir "$work" --no-control >"$work/imported.jsonl" 2>"$work/import.err" &
import=$!
rules=1
failedRules=0
while kill -0 "$import" 2>/dev/null; do
    if "$tool" rules import "$work/rule.json" --workdir "$work" >/dev/null 2>>"$work/rules.err"; then
        rules=$((rules + 1))
    else
        failedRules=$((failedRules + 1))
    fi
    sleep 0.3
done
wait "$import" || status=$?
[ "$status" -ne 0 ] && head -5 "$work/import.err" >&2
[ "$failedRules" -ne 0 ] && sort "$work/rules.err" | uniq -c >&2

python3 - "$db" "$work/imported.jsonl" "$records" "$rules" "$failedRules" "$status" "$work/touches" <<'PY'
import json, sqlite3, sys
db, imported, records, rules, failed_rules, status, touches = sys.argv[1:]
ids = [json.loads(line)["id"] for line in open(imported, encoding="utf-8") if line.strip()]
try:
    touched = open(touches).read().strip()
except OSError:
    touched = "?"
con = sqlite3.connect(db)
integrity = con.execute("PRAGMA integrity_check").fetchone()[0]
messages = con.execute("SELECT COUNT(*) FROM mirta_dbt").fetchone()[0]
rules_in_db = con.execute("SELECT COUNT(*) FROM rules_dbt").fetchone()[0]
present = {row[0] for row in con.execute("SELECT ID FROM mirta_dbt")}
missing = [i for i in ids if i not in present]
signal = int(status) - 128 if int(status) > 128 else 0
print(f"import: exit {status}{f' (signal {signal})' if signal else ''}, {len(ids)} of {records} records reported, "
      f"{touched} rounds of opening and closing the three files")
print(f"rules import: {rules} succeeded, {failed_rules} failed")
lines = integrity.splitlines()
shown = lines[0] + (f" (and {len(lines) - 1} more lines)" if len(lines) > 1 else "")
print(f"database: integrity {shown}, {messages} messages, {rules_in_db} rules, "
      f"{len(missing)} reported messages missing")
ok = (integrity == "ok" and not signal and len(ids) == int(records) and not missing and messages == len(ids)
      and rules_in_db == int(rules))
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY

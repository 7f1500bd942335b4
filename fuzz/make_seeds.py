#!/usr/bin/python3
"""Writes the fuzz targets' starting points into fuzz/seeds/<target>/ (run once; output committed): small, valid
inputs of each format, built here or copied from the program's own data. Inputs that once made a parser fail are
committed beside them by hand and are not written here."""
import json
import os
import shutil
import struct

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
seeds = os.path.join(top, "fuzz", "seeds")
data = os.path.join(top, "data")


def copy(target, name, source):
    os.makedirs(os.path.join(seeds, target), exist_ok=True)
    shutil.copy(source, os.path.join(seeds, target, name))


def put(target, name, content):
    folder = os.path.join(seeds, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(content if isinstance(content, bytes) else content.encode("utf-8"))


def table(version, fields, records, level7=False, driver=0x26, extra_header=b"", eof=True, encoding="cp866"):
    """A DBF table; fields are (name, type, length, decimals), records (deletion flag, values) with str or bytes."""
    base, size = (68, 48) if level7 else (32, 32)
    header_size = base + size * len(fields) + 1 + len(extra_header)
    record_size = 1 + sum(f[2] for f in fields)
    head = struct.pack("<B3BIHH", version, 126, 3, 15, len(records), header_size, record_size)
    head += bytes(16) + bytes([0, driver, 0, 0])
    if level7:
        head += b"DB866RU0".ljust(32, b"\0") + bytes(4)
    out = bytearray(head)
    for name, kind, length, decimals in fields:
        if level7:
            out += name.encode().ljust(32, b"\0") + bytes([ord(kind), length, decimals]) + bytes(13)
        else:
            out += name.encode().ljust(11, b"\0") + bytes([ord(kind)]) + bytes(4) + bytes([length, decimals]) + bytes(14)
    out += b"\x0D" + extra_header
    for flag, values in records:
        out += flag
        for value, (_, kind, length, _) in zip(values, fields):
            raw = value if isinstance(value, bytes) else value.encode(encoding)
            out += raw.rjust(length)[:length] if kind == "N" else raw.ljust(length)[:length]
    if eof:
        out += b"\x1A"
    return bytes(out)


def template_fields(name):
    """The fields of one of the program's DBF templates (data/mirta.dbf, data/otkaz.dbf)."""
    with open(os.path.join(data, name), "rb") as f:
        raw = f.read()
    header_size = struct.unpack("<H", raw[8:10])[0]
    fields = []
    for at in range(32, header_size - 1, 32):
        if raw[at] == 0x0D:
            break
        fields.append((raw[at : at + 11].split(b"\0")[0].decode(), chr(raw[at + 11]), raw[at + 16], raw[at + 17]))
    return fields


# The DBF reader itself.
fields = [("NAME", "C", 12, 0), ("SUM", "N", 10, 2), ("VO", "N", 4, 0), ("DATA", "D", 8, 0), ("OK", "L", 1, 0)]
rows = [
    (b" ", ["Иванов", "1234.50", "6001", "20240229", "T"]),
    (b"*", ["deleted", "1.00", "0042", "20990101", "F"]),
    (b" ", ["", "", "", "  991231", " "]),
]
put("dbf", "dbase3.dbf", table(0x03, fields, rows))
put("dbf", "dbase7.dbf", table(0x04, fields, rows, level7=True, driver=0))
put("dbf", "foxpro.dbf", table(0x30, fields, rows, driver=0xC9, extra_header=bytes(263)))
put("dbf", "template_no_eof.dbf", table(0x03, fields, [], eof=False))

# Exchange files for the import: a few fields of a message (small, so that mutations reach them), a whole record of
# the program's template, and a refusal file.
message_fields = [
    ("VERSION", "C", 1, 0), ("NUMB_P", "N", 10, 0), ("DATE_P", "C", 10, 0), ("VO", "C", 4, 0), ("DATA", "D", 8, 0),
    ("SUME", "N", 20, 2), ("CURREN", "C", 3, 0), ("PRIM_1", "C", 254, 0), ("TU0", "N", 1, 0), ("NAMEU0", "C", 60, 0),
    ("ND0", "C", 12, 0), ("ACC_B0", "C", 32, 0), ("BIK_B0", "C", 12, 0), ("TU3", "N", 1, 0), ("NAMEU3", "C", 60, 0),
    ("GR3", "D", 8, 0), ("KD3", "C", 2, 0), ("SD3", "C", 20, 0), ("RG3", "C", 20, 0),
]
messages = [
    (b" ", ["1", "17", "01.03.2026", "1001", "20260302", "650000.00", "643", "оплата по счету 15 от 01.02.2026",
            "1", "ООО \"Ромашка\"", "7701234567", "40702810900000000001", "044525225", "2",
            "Иванов Иван Иванович", "19800101", "21", "4501", "123456"]),
    (b" ", ["1", "", "", "6001", "20260229", "-1", "999", "", "9", "", "", "", "", "0", "", "", "", "", ""]),
]
put("import", "message_fields.dbf", table(0x03, message_fields, messages))
whole = template_fields("mirta.dbf")
values = {"VERSION": "1", "ACTION": "1", "VO": "1001", "DATA": "20260302", "SUME": "650000.00", "CURREN": "643",
          "TU0": "1", "NAMEU0": "ООО \"Ромашка\"", "ND0": "7701234567", "TU3": "2", "NAMEU3": "Иванов Иван",
          "DATE_S": "20260303", "PRIM_1": "по договору 12 от 15.03.2026"}
put("import", "mirta_template.dbf", table(0x03, whole, [(b" ", [values.get(f[0], "") for f in whole])]))
refusal = template_fields("otkaz.dbf")
values = {"VERSION": "1", "DATA": "20260302", "SUME": "100.00", "TU": "1", "NAMEU": "ООО \"Лютик\"", "MK": "1"}
put("import", "refusal.dbf", table(0x03, refusal, [(b" ", [values.get(f[0], "") for f in refusal])]))

# Day files of the accounting system: the fields the day load reads, and one the documents do not keep.
day_fields = [
    ("DATA", "D", 8, 0), ("AMR_R4", "C", 20, 0), ("VO", "C", 4, 0), ("SUME", "N", 17, 2), ("TU0", "C", 2, 0),
    ("NAMEU0", "C", 40, 0), ("ACC_B0", "C", 25, 0), ("TU3", "C", 2, 0), ("ACC_B3", "C", 25, 0),
    ("PRIM_1", "C", 80, 0), ("PRIM_2", "C", 40, 0), ("OURNOTE", "C", 4, 0),
]
documents = [
    (b" ", ["20260302", "A-1", "1001", "150000.00", "1", "ООО \"Ромашка\"", "40702810900000000001", "2",
            "40817810900000000002", "оплата по счету N 125 от 12.03.2008 за товар", "", "x"]),
    (b" ", ["20260302", "0", "", "1.5", "2", "", "", "", "", "счет 45 от 5 марта 2008 г.", "б/н", ""]),
    (b" ", ["20260303", "A-1", "", "", "", "", "", "", "", "по договору 12.03.08 от 15.03.2008", "", ""]),
]
put("day_load", "day.dbf", table(0x03, day_fields, documents))
put("day_load", "empty_day.dbf", table(0x03, day_fields, []))

# Rule files: the export's shape, every field.
rule = {"Name": "Крупные", "Enable": 1, "EnRules": "111111111111111", "Days": 30, "Debet": "405,406-407,^40817",
        "Credit": "40702810", "Ground": "(заем|займ)&^возврат", "Sum1": 600000, "Sum2": 0.5, "OurPayer": 1,
        "OurReceiver": 0, "TypePayer": 2, "TypeReceiver": 1, "MonthReg": 3, "FirstOp": 1, "Actions": "11010",
        "ActionVO": "1001", "ActionDESCR_1": "Сумма \"крупная\"", "ActionDESCR_2": "", "ActionPRIZ6001": "1",
        "ActionColor": 255}
put("rules_json", "every_field.json", json.dumps([rule, {"Name": "пусто"}], ensure_ascii=False, indent=2))
put("rules_json", "empty.json", "[]")
for case in ("account-lists", "keywords", "amounts"):
    copy("rules_json", case + ".json", os.path.join(top, "tests", "data", "dayselect", "cases", case, "rules.json"))

# Keyword expressions: the text on the first line, the expressions after it.
put("keywords", "words.txt", "Оплата по договору займа ИВАНОВА И ИВАНОВ\nзаем|займ\n^возврат&(договор|счет)\nИВАНОВ\n")
put("keywords", "stars.txt", "перевод средств по карте\n*карт*\nкарт*&^(налог|штраф)\n((а|б)&(в|^г))|д\n")
put("keywords", "broken.txt", "текст\n(а|\n)б(\n^^&|\n")

# Purposes of payment.
put("purpose", "invoice.txt", "оплата по счету N 125 от 12.03.2008 за товар")
put("purpose", "contract.txt", "по договору 12.03.08 от 15.03.2008, счет-фактура 7/1 от 1 апреля 2009 г.")
put("purpose", "no_number.txt", "счет б/н от 5 марта 2008 г. НДС не облагается 31.02.2020")

# Account lists: the account on the first line, the list after it.
put("account_list", "ranges.txt", "40702810900000000001\n405,406-407,40806-40807,40702810,^40817")
put("account_list", "faulty.txt", "40817810\n 408,4-5-6,,^,407-40")

# Report templates: the program's own, and small ones with each kind of marker.
for name in ("Reestr.html", "Stat.html", "Message.html"):
    copy("report_template", name, os.path.join(data, name))
put("report_template", "markers.html",
    "<p>{{NameBank}} {{totalrecords:h}}</p>{{!comment}}{{#title}}<h1>T</h1>{{/title}}"
    "<table>{{#ROWS}}<tr><td>{{NUMB_P}}</td><td>{{NAMEU0}}</td></tr>{{/ROWS}}</table>"
    "{{#SUMMARY}}итог{{/SUMMARY}}{{#U0Ur}}{{NAMEU0}}{{/U0Ur}}{{=<% %>=}}<%NAMEBANK%>")

# Settings files as officers edit them.
copy("ini", "Mirta.ini", os.path.join(data, "Mirta.ini"))
put("ini", "settings.ini",
    "\ufeff; comment\r\n[Bases]\r\nMirta=/srv/mirta\r\n[Prop]\r\nNUMB_P=17\r\nBIC=044525225\r\n"
    "DelImportFile=1\r\nTerrorFile=terror.dbf\r\n[Check]\r\nVO_DATE_S= 5 \r\n[prop]\r\nNUMB_P=x\r\n"
    "garbage line\r\n[ Otbor ]\r\nFilial=1,2 , 3\r\n=no key\r\n")

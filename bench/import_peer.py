#!/usr/bin/python3
"""The import's peer: every record of an exchange file read by Debian's dbfread and written into a new SQLite
database with executemany, in one transaction, one table of the file's own columns (texts as TEXT, numbers as
INTEGER or REAL, dates as ISO TEXT).

    /usr/bin/python3 bench/import_peer.py FILE.dbf DATABASE
"""
import sqlite3
import sys

from dbfread import DBF


def column_type(field):
    if field.type == 'N':
        return 'REAL' if field.decimal_count > 0 else 'INTEGER'
    if field.type in ('F', 'B'):
        return 'REAL'
    return 'TEXT'


def main():
    if len(sys.argv) != 3:
        sys.exit('Usage: import_peer.py FILE.dbf DATABASE')
    table = DBF(sys.argv[1], encoding='cp866')
    names = [field.name for field in table.fields]
    database = sqlite3.connect(sys.argv[2])
    database.execute('PRAGMA journal_mode=WAL')
    columns = ', '.join('"%s" %s' % (field.name, column_type(field)) for field in table.fields)
    database.execute('CREATE TABLE records (ID INTEGER PRIMARY KEY, %s)' % columns)
    insert = 'INSERT INTO records (%s) VALUES (%s)' % (', '.join('"%s"' % n for n in names),
                                                       ', '.join('?' * len(names)))
    rows = ([record[n].isoformat() if hasattr(record[n], 'isoformat') else record[n] for n in names]
            for record in table)
    with database:
        database.executemany(insert, rows)
    count = database.execute('SELECT COUNT(*) FROM records').fetchone()[0]
    database.close()
    print(count)


if __name__ == '__main__':
    main()

#pragma once

#include <QString>

// Keeps the store's locks on a database file and its shared memory out of reach of the rest of the process.
//
// SQLite's file layer locks with POSIX record locks, which belong to the process and the file: closing any
// descriptor of the file anywhere in the process (a file dialog reading the database to tell its type, a library
// looking at the log) drops every lock the process holds on it, and the next program to close the database takes it
// for unused and deletes its log and shared memory under us. Once this is in place the layer's locks are
// open-file-description locks, all held through one descriptor per file that only the store opens and closes, so
// they fall only when the store lets go of them, while other programs see them as before.
//
// Throws StoreError naming `databaseFile` when they cannot be had there: a kernel or file system without
// open-file-description locks is refused rather than risk lost writes. A file not there yet is judged by its
// folder. Called before every connection or attachment opens a file; the locks are in place before main.
void RequireDescriptionLocks(const QString& databaseFile);

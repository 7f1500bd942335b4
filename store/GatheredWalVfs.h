#pragma once

// The file layer the store opens its database with: the system's own, except that the frames a transaction appends
// to the write-ahead log reach the file in one write when the commit frame is complete, instead of one write for
// each frame's header and another for its page. A commit still returns only after its frames are in the file, so a
// killed program loses nothing it had committed, and a failed write fails the commit as before. Registered on first
// use; returns its name for sqlite3_open_v2.
const char* GatheredWalVfs();

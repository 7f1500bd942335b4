#pragma once

#include <QString>
#include <functional>

// What the signing of one written exchange file works on: the signing program and the archiver are looked for in
// `programDir` (the archiver, failing that, on the system's PATH), the plain file's backup is made there too.
struct SigningJob
{
    QString programDir; // with or without a trailing separator
    QString file;       // the exchange file just written (full path)
    QString archive;    // the export folder plus "fz115.arj"
    bool splitSignAndCrypt = true; // the archive's signing key is on another medium: ask for it first
    std::function<void()> bringToFront; // called before the archive is signed; may be empty
};

// ".\Tamvel.ini" section "Prop", key "SplitSignAndCrypt"; on when missing.
bool ReadSplitSignAndCrypt(const QString& tamvelIni);

// Signs and encrypts the file, archives it into the archive and signs the archive, asking the officer through the
// dialogs service; the plain exchange file is restored afterwards whatever happened. True when every step passed.
bool SignAndArchive(const SigningJob& job);

#pragma once

// What every fuzz target shares. A target is written once with MIRTA_FUZZ_TARGET and builds two ways: under
// libFuzzer (clang, one program per target, see scripts/fuzz.sh) it is that program's LLVMFuzzerTestOneInput; with
// the ordinary compiler all targets go into one replay-and-mutate driver that the tests run against the normal core.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

using FuzzFunction = int (*)(const uint8_t* data, size_t size);

#ifdef MIRTA_LIBFUZZER
#define MIRTA_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
#else
bool RegisterFuzzTarget(const char* name, FuzzFunction function);
#define MIRTA_FUZZ_TARGET(name)                                                                                        \
    static int FuzzTarget_##name(const uint8_t* data, size_t size);                                                    \
    [[maybe_unused]] static const bool kFuzzRegistered_##name = RegisterFuzzTarget(#name, &FuzzTarget_##name);         \
    static int FuzzTarget_##name(const uint8_t* data, size_t size)
#endif

// A broken invariant: says which and aborts, so that libFuzzer and the driver both keep the input.
[[noreturn]] void FuzzFailure(const char* file, int line, const char* condition, const QString& detail);
#define FUZZ_CHECK(condition, detail)                                                                                  \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            FuzzFailure(__FILE__, __LINE__, #condition, (detail));                                                     \
    } while (false)

// The input as a file that the reader opens by its /proc path: an anonymous file in memory, never on a file system,
// so nothing is left behind however the run ends (a crash, a timeout, Ctrl-C). One per process, rewritten per input.
QString FuzzScratchFile(const uint8_t* data, size_t size);

// A working folder made once per process in a temporary folder and made current: the program's reference data
// ("Mirta.ini", the code lists, the report templates), the code lists loaded, the account keys bound. Removed when
// the process ends normally.
QString FuzzWorkFolder();

// The input as text the way outside files reach the program (UTF-8, invalid bytes replaced).
QString FuzzText(const uint8_t* data, size_t size);
// The text cut into lines ("\n"); a "\r" before it stays, as a file read by lines would give it.
QStringList FuzzLines(const uint8_t* data, size_t size);

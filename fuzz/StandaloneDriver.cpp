// The fuzz targets without libFuzzer, built with the ordinary compiler against the normal core, so that the tests
// run them in seconds: every seed of the target is replayed, then seeds are mutated at random (bit flips, bytes
// put in and taken out, pieces of other seeds spliced in) for the given time. The random seed is printed, so a
// failure is reproduced with --seed; the input that failed is written to a file whose path is printed.
//
//   mirta_fuzz TARGET [--seeds DIR] [--seconds N] [--seed S] [FILE...]
#include "FuzzTarget.h"
#include "app/ProgramTables.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <random>
#include <signal.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
std::map<std::string, FuzzFunction>& Targets()
{
    static std::map<std::string, FuzzFunction> targets;
    return targets;
}

// The input in progress and where it goes when the process dies on it; kept ready so that the signal handler only
// opens and writes.
const uint8_t* g_Input = nullptr;
size_t g_InputSize = 0;
char g_CrashPath[4096] = {};

void OnFatalSignal(int number)
{
    const int fd = ::open(g_CrashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        for (size_t done = 0; done < g_InputSize;) {
            const ssize_t written = ::write(fd, g_Input + done, g_InputSize - done);
            if (written <= 0)
                break;
            done += static_cast<size_t>(written);
        }
        ::close(fd);
    }
    static const char kSaid[] = "\nThe input that failed is in ";
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, kSaid, sizeof kSaid - 1);
    ignored = ::write(STDERR_FILENO, g_CrashPath, std::strlen(g_CrashPath));
    ignored = ::write(STDERR_FILENO, "\n", 1);
    std::signal(number, SIG_DFL);
    std::raise(number);
}

// An input that takes longer than this hangs: the alarm ends the run and keeps the input like a crash.
constexpr unsigned kHangSeconds = 20;

void Run(FuzzFunction target, const QByteArray& input)
{
    g_Input = reinterpret_cast<const uint8_t*>(input.constData());
    g_InputSize = static_cast<size_t>(input.size());
    ::alarm(kHangSeconds);
    target(g_Input, g_InputSize);
    ::alarm(0);
}

class Mutator
{
public:
    Mutator(std::uint64_t seed, const std::vector<QByteArray>& pool) : m_Random(seed), m_Pool(pool) {}

    QByteArray Next()
    {
        QByteArray input = m_Pool.empty() ? QByteArray() : m_Pool[Below(m_Pool.size())];
        const size_t steps = 1 + Below(8);
        for (size_t i = 0; i < steps; ++i)
            Mutate(input);
        if (input.size() > kMaxSize)
            input.truncate(kMaxSize);
        return input;
    }

private:
    static constexpr qsizetype kMaxSize = 64 * 1024;

    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(m_Random() % n); }
    qsizetype Place(const QByteArray& input, bool end)
    {
        return static_cast<qsizetype>(Below(static_cast<size_t>(input.size()) + (end ? 1 : 0)));
    }

    void Mutate(QByteArray& input)
    {
        switch (Below(input.isEmpty() ? 2 : 7)) {
        case 0: // a random byte put in
            input.insert(Place(input, true), static_cast<char>(Below(256)));
            break;
        case 1: { // a piece of a seed put in: the words of the format move around
            const QByteArray& other = m_Pool.empty() ? input : m_Pool[Below(m_Pool.size())];
            if (other.isEmpty())
                break;
            const qsizetype from = Place(other, false);
            const qsizetype length =
                1 + static_cast<qsizetype>(Below(std::min<size_t>(64, static_cast<size_t>(other.size() - from))));
            input.insert(Place(input, true), other.mid(from, length));
            break;
        }
        case 2: // a bit flipped
            input[Place(input, false)] ^= static_cast<char>(1u << Below(8));
            break;
        case 3: // a byte replaced, often by one the formats care about
            input[Place(input, false)] =
                Below(2) ? static_cast<char>(Below(256)) : "\0\n\r ,-^|&()*{}#/=[];.\"\\"[Below(24)];
            break;
        case 4: { // bytes taken out
            const qsizetype at = Place(input, false);
            input.remove(
                at, 1 + static_cast<qsizetype>(Below(std::min<size_t>(16, static_cast<size_t>(input.size() - at)))));
            break;
        }
        case 5: { // a run repeated
            const qsizetype at = Place(input, false);
            const QByteArray run = input.mid(at, 1 + static_cast<qsizetype>(Below(16)));
            input.insert(at, run.repeated(1 + static_cast<qsizetype>(Below(8))));
            break;
        }
        default: { // spliced: the head of this one, the tail of another
            const QByteArray& other = m_Pool.empty() ? input : m_Pool[Below(m_Pool.size())];
            input = input.left(Place(input, true)) + other.mid(Place(other, true));
            break;
        }
        }
    }

    std::mt19937_64 m_Random;
    const std::vector<QByteArray>& m_Pool;
};

int Usage()
{
    std::fprintf(stderr, "Usage: mirta_fuzz TARGET [--seeds DIR] [--seconds N] [--seed S] [FILE...]\nTargets:");
    for (const auto& [name, function] : Targets())
        std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
}
} // namespace

bool RegisterFuzzTarget(const char* name, FuzzFunction function)
{
    Targets()[name] = function;
    return true;
}

int main(int argc, char** argv)
{
    InstallTables(ProgramTables());
    if (argc < 2 || !Targets().count(argv[1]))
        return Usage();
    const std::string name = argv[1];
    const FuzzFunction target = Targets()[name];
    QString seedFolder;
    double seconds = 0;
    std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    std::vector<QString> files;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--seeds" && i + 1 < argc)
            seedFolder = QDir(QString::fromLocal8Bit(argv[++i])).absolutePath();
        else if (argument == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (argument == "--seed" && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (argument.rfind("--", 0) == 0)
            return Usage();
        else
            files.push_back(QDir(QString::fromLocal8Bit(argv[i])).absolutePath());
    }
    if (!seedFolder.isEmpty()) {
        const QDir folder(seedFolder);
        if (!folder.exists()) {
            std::fprintf(stderr, "No seed folder %s\n", qPrintable(seedFolder));
            return 2;
        }
        for (const QString& file : folder.entryList(QDir::Files, QDir::Name))
            files.push_back(folder.filePath(file));
    }

    // The crash file goes to the folder the run started in, before a target makes its working folder current.
    std::snprintf(g_CrashPath, sizeof g_CrashPath, "%s/fuzz-crash-%s", qPrintable(QDir::currentPath()), name.c_str());
    // A stack overflow is a finding too: the handler runs on a stack of its own.
    static std::vector<char> handlerStack(1 << 16);
    stack_t alternate{};
    alternate.ss_sp = handlerStack.data();
    alternate.ss_size = handlerStack.size();
    ::sigaltstack(&alternate, nullptr);
    struct sigaction action
    {
    };
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_ONSTACK;
    for (const int number : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGALRM})
        ::sigaction(number, &action, nullptr);

    // Read before the first input runs: a target may make a working folder of its own current.
    std::vector<QByteArray> pool;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "Cannot read %s\n", qPrintable(path));
            return 2;
        }
        pool.push_back(file.readAll());
    }
    for (size_t i = 0; i < pool.size(); ++i) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), qPrintable(files[i]));
        Run(target, pool[i]);
    }
    if (seconds <= 0) {
        std::printf("%s: %zu inputs replayed\n", name.c_str(), pool.size());
        return 0;
    }

    std::printf("%s: random seed %llu\n", name.c_str(), static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    Mutator mutator(seed, pool);
    const auto stop = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::uint64_t runs = 0;
    while (std::chrono::steady_clock::now() < stop) {
        const QByteArray input = mutator.Next();
        Run(target, input);
        ++runs;
    }
    std::printf("%s: %zu seeds replayed, %llu mutated inputs in %.0f s\n", name.c_str(), pool.size(),
                static_cast<unsigned long long>(runs), seconds);
    return 0;
}

// Writes the benchmark's file: make_exchange_dbf FILE [RECORDS], 10,000 records by default.
#include "bench/ExchangeLayout.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "Usage: make_exchange_dbf FILE [RECORDS]\n");
        return 1;
    }
    WriteExchangeFile(QString::fromLocal8Bit(argv[1]), argc > 2 ? std::atoi(argv[2]) : 10000);
    return 0;
}

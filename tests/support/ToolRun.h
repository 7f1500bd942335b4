#pragma once

#include "tools/MirtaTool.h"

#include <QStringList>
#include <QTextStream>

// One run of mirta-tool inside the test process: its exit code and what it printed.
struct ToolRun
{
    int code;
    QString out;
    QString err;
};

inline ToolRun Tool(const QStringList& arguments)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = RunMirtaTool(arguments, outStream, errStream);
    outStream.flush();
    errStream.flush();
    return {code, out, err};
}

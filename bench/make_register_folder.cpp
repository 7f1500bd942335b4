// Makes a working folder for the register's print and its peer: make_register_folder DIR [MESSAGES], 10,000 messages
// by default. Beside the database it writes ids.txt (the messages' IDs for `mirta-tool print reestr --ids`) and
// reestr.html (the register template filled with the same rows, as the print fills it, for an HTML-to-PDF tool).
#include "RegisterWorkingFolder.h"
#include "app/ProgramTables.h"
#include "reports/RegisterReport.h"
#include "reports/ReportTemplate.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "Usage: make_register_folder DIR [MESSAGES]\n");
        return 2;
    }
    InstallTables(ProgramTables());
    const QDir work(QString::fromLocal8Bit(argv[1]));
    if (!work.exists() && !QDir().mkpath(work.path())) {
        std::fprintf(stderr, "Cannot make %s\n", argv[1]);
        return 2;
    }
    QDir::setCurrent(work.path());
    QList<qint64> ids;
    const auto store = MakeRegisterFolder(work, argc > 2 ? std::atoi(argv[2]) : 10000, ids);

    QStringList list;
    for (const qint64 id : ids)
        list.append(QString::number(id));
    QFile idsFile(work.filePath(QStringLiteral("ids.txt")));
    QString html;
    QString error;
    if (!ReportTemplate::InWorkingFolder(RegisterTemplateName())
             .Expand(RegisterReportValues(*store, ids), html, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    QFile page(work.filePath(QStringLiteral("reestr.html")));
    if (!idsFile.open(QIODevice::WriteOnly) || !page.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "Cannot write into %s\n", argv[1]);
        return 2;
    }
    idsFile.write(list.join(u',').toLatin1());
    page.write(html.toUtf8());
    return 0;
}

// The batch control (F5) over 10,000 selected messages that all pass: the run as the register drives it, headless,
// with the bank directory and the terrorist list not configured. Prints records per second.
//
//   batch_control_bench [RECORDS]

#include "app/BatchControl.h"
#include "app/ProgramTables.h"
#include "common/Dialogs.h"
#include "common/Progress.h"
#include "directories/CodeLists.h"
#include "message/TForm2.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// Answers every box and counts them; the run must show only its closing message.
class CountingDialogs final : public Dialogs
{
public:
    // Keeps only the latest text, so once the run ends `last` holds whichever box came last, and
    // main prints it as the closing message. Ok is returned whatever buttons the box offers.
    Answer Message(const QString&, const QString& text, MsgIcon, unsigned) override
    {
        last = text;
        ++boxes;
        return Answer::Ok;
    }
    // Every prompt is declined the same way: no input, no files and no folder, so nothing in the
    // run can pick a file or folder.
    std::optional<QString> Input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QStringList OpenFiles(const FileRequest&) override { return {}; }
    QString SaveFile(const FileRequest&) override { return {}; }
    QString ChooseFolder(const QString&, const QString&) override { return {}; }
    // Cancel is returned, so an error list that does appear during the run is dismissed.
    Answer ShowErrorList(TErrorsDlg&) override { return Answer::Cancel; }

    QString last;
    int boxes = 0;
};
} // namespace

int main(int argc, char** argv)
{
    InstallTables(ProgramTables());
    QCoreApplication app(argc, argv);
    // A count that does not parse gives 0 from atoi. For example, "abc" saves no messages and
    // selects none, and the run still exits 0 because 0 handled equals 0 records.
    const int records = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    // The temporary folder becomes the current one, so the copied code files, the database and
    // Mirta.ini all sit together and go away with it.
    QDir::setCurrent(dir.path());
    for (const char* name : {"oper.txt", "okato.txt", "docspers.txt", "docsstay.txt"})
        QFile::copy(QStringLiteral(MIRTA_DATA_DIR "/") + QLatin1String(name), QDir(dir.path()).filePath(name));
    LoadDocumentCodeLists();

    auto store = KeyedStore::Open(QDir(dir.path()).filePath(QStringLiteral("mirta.db")));
    TableCursor messages(*store, QString::fromLatin1(kMessageTable));
    QList<qint64> selected;
    {
        // All the saves share one transaction, which is committed before the batch run starts, so
        // the timing below excludes the writing.
        KeyedStore::Transaction transaction(*store);
        for (int i = 0; i < records; ++i) {
            auto form = TForm2::CreateMessageObject(messages, false, true);
            form->InitNewMessage();
            form->SetText(QStringLiteral("m_VO"), QStringLiteral("1001"));
            form->SetText(QStringLiteral("m_CodeVal"), QStringLiteral("643"));
            // The sum grows with the index: message 0 gets "600000" and message 9999 gets
            // "609999".
            form->SetText(QStringLiteral("m_SumRub"), QString::number(600000 + i));
            form->SetText(QStringLiteral("m_Ground"), QStringLiteral("Оплата по договору %1").arg(i));
            form->SetIndex(QStringLiteral("TU0"), 1);
            // Names repeat every 3,000 messages. Message 0 and message 3000 both get "ООО Ромашка
            // 0".
            form->SetText(QStringLiteral("NAMEU0"), QStringLiteral("ООО Ромашка %1").arg(i % 3000));
            form->SaveMessage();
            // The cursor's bookmark, taken after each save, becomes the ID handed to
            // ProcessSelected.
            selected.append(messages.Bookmark());
        }
        transaction.Commit();
    }
    // Every control group off but the ones that need nothing beyond the store and the code files.
    QFile ini(QDir(dir.path()).filePath(QStringLiteral("Mirta.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Check]\nAccount=0\nINN=0\nOKPO=0\nOGRN=0\nName=0\nDateGR=0\nBank=0\nDocNeres=0\nMCard=0\n"
              "Terror=0\nOKSM=0\nBasic=0\n");
    ini.close();

    CountingDialogs dialogs;
    // The counter stays installed only while the batch runs. It is taken out again before
    // printing, while `dialogs` is still alive.
    InstallDialogs(&dialogs);
    BatchControl run(messages, [](TForm2&) {});
    QElapsedTimer timer;
    timer.start();
    // Only ProcessSelected is timed. Building the data and writing the settings come before
    // timer.start().
    const BatchControl::Outcome outcome = run.ProcessSelected(selected, CurrentProgress());
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    InstallDialogs(nullptr);
    // The rate is handled messages over wall seconds. For example, 10,000 handled in 2.5 s prints
    // 4000 records/s.
    std::printf("batch control: %d messages, %d failed, %.2f s, %.0f records/s\n", outcome.handled, outcome.failed,
                seconds, outcome.handled / seconds);
    std::printf("closing message: %s\n", qPrintable(dialogs.last));
    // The exit status is 0 only when every created message was handled. The failed count is
    // printed but does not change the status.
    return outcome.handled == records ? 0 : 1;
}

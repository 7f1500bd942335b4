// Speed of opening the message editor as the register's Enter does: the message object on a stored message with
// five filled participants, its load, and the window built, shown and drawn (offscreen). Goal: under 150 ms.
// Run: ./build/bench/editor_bench

#include "app/ProgramTables.h"
#include "directories/CodeLists.h"
#include "message/TForm2.h"
#include "message/TForm2Window.h"
#include "reports/PrintDialogs.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// One stored message that every iteration opens. The temporary folder is declared first, so it is
// built before the store and cursor and destroyed after them.
struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<KeyedStore> store;
    std::unique_ptr<TableCursor> messages;
    qint64 id = 0;

    Fixture()
    {
        QDir::setCurrent(dir.path());
        // The two document code lists are read straight from the data folder before the message is
        // filled. PersonDocIndex is used on the KD fields below.
        LoadCodeList(QStringLiteral(MIRTA_DATA_DIR "/docspers.txt"), PersonDocs());
        LoadCodeList(QStringLiteral(MIRTA_DATA_DIR "/docsstay.txt"), StayDocs());
        store = KeyedStore::Open(dir.filePath(QStringLiteral("mirta.db")));
        messages = std::make_unique<TableCursor>(*store, kMessageTable);

        auto form = TForm2::CreateMessageObject(*messages, false, true);
        form->InitNewMessage();
        form->ApplyDisplayRules();
        form->SetText(QStringLiteral("m_BIK_S"), QStringLiteral("044525000"));
        form->SetText(QStringLiteral("m_VO"), QStringLiteral("6001"));
        form->SetText(QStringLiteral("m_PRIZ6001"), QStringLiteral("1101,1102"));
        form->SetText(QStringLiteral("m_CodeVal"), QStringLiteral("643"));
        form->SetText(QStringLiteral("m_SumRub"), QStringLiteral("650000"));
        form->SetText(QStringLiteral("m_Ground"), QStringLiteral("Оплата по договору поставки № 17 от 01.02.2026"));
        form->SetIndex(QStringLiteral("m_B_RECIP"), 0);
        // Even participants get TU 1 and odd ones TU 2. For n = 3 the fields are ND "7712345603",
        // VD31 "123453" and the house number "4".
        for (int n = 0; n < kParticipantCount; ++n) {
            const QString d = QString::number(n);
            form->SetIndex(QStringLiteral("TU") + d, n % 2 == 0 ? 1 : 2);
            form->SetText(QStringLiteral("NAMEU") + d, QStringLiteral("Участник номер %1").arg(n));
            form->SetText(QStringLiteral("ND") + d, QStringLiteral("77123456%1").arg(n, 2, 10, QLatin1Char('0')));
            form->SetText(QStringLiteral("SD") + d, QStringLiteral("4500"));
            form->SetIndex(QStringLiteral("KD") + d, PersonDocIndex(QStringLiteral("21")));
            form->SetText(QStringLiteral("VD") + d + u'1', QStringLiteral("12345%1").arg(n));
            form->Address(n, false).SetData(AddressData{QStringLiteral("64300"), QStringLiteral("45"), QString(),
                                                        QStringLiteral("Москва"), QStringLiteral("Тверская"),
                                                        QString::number(n + 1), QString(), QString()});
            // The second address is a copy of the first, so both addresses of each participant
            // hold the same data.
            form->Address(n, true).SetData(form->Address(n, false).Data());
        }
        // These account and bank fields are set after the loop, only for participants 0 and 3.
        form->SetText(QStringLiteral("ACC_B0"), QStringLiteral("40702810900000001234"));
        form->SetText(QStringLiteral("BIK_B3"), QStringLiteral("044525225"));
        form->SetText(QStringLiteral("ACC_B3"), QStringLiteral("40817810900000005678"));
        form->SaveMessage();
        id = messages->Bookmark();
    }
};

// The fixture is built once, on the first call. main makes that call before any benchmark runs, so
// the setup is never timed.
Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

// Enter in the register up to the window on the screen: object, load, window with its show step, drawn.
void BM_OpenEditor(benchmark::State& state)
{
    Fixture& data = Data();
    for (auto _ : state) {
        // The cursor is moved back to the stored message before each new object is made on it.
        data.messages->GotoBookmark(data.id);
        auto form = TForm2::CreateMessageObject(*data.messages, false, false);
        form->LoadMessage();
        // The window is declared after the form, so at the end of each iteration it is destroyed
        // first, while the form it uses still exists.
        TForm2Window window(*form, PreviewMessageForm);
        window.show();
        window.repaint();
        // Processing events lets the shown window finish its pending work. Hiding it and leaving
        // scope make each iteration pay the full open cost again.
        QApplication::processEvents();
        window.hide();
    }
}
BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    InstallTables(ProgramTables());
    // The offscreen platform is chosen only when none is set, so a caller can still pick a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Test mode sends QStandardPaths to test locations, so the run does not write into the user's
    // real folders.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The fixture is built after QApplication exists and before the benchmarks start.
    Data();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

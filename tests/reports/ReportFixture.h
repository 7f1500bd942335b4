#pragma once

#include "../message/MessageFixture.h"
#include "reports/ReportPages.h"

#include <QProcess>
#include <QStandardPaths>

// A working folder with the shipped templates and settings that name the bank, its head and its officer; messages
// are saved through the message object as the editor saves them.
class ReportFixture : public MessageFixture
{
protected:
    void SetUp() override
    {
        MessageFixture::SetUp();
        for (const char* name : {"Reestr.html", "Stat.html", "Message.html", "docspers.txt", "docsstay.txt"})
            work.CopyData(QString::fromLatin1(name));
        work.Write("Mirta.ini", "[Prop]\n"
                                "NameKO=АО \"Банк Тест\"\n"
                                "BIC=044525999\n"
                                "FIOBoss=Иванов И.И.\n"
                                "DolBoss=Председатель правления\n"
                                "DepBoss=Правление\n"
                                "FIOWorker=Петрова П.П.\n"
                                "DolWorker=Ответственный сотрудник\n"
                                "DepWorker=Служба финансового мониторинга\n");
    }

    // A message of kind `vo` dated `date`, with a juridical payer and a natural-person recipient.
    qint64 Stored(const QString& vo,
                  const QDate& date,
                  const QString& payer = QStringLiteral("ООО \"Ромашка\""),
                  const QString& recipient = QStringLiteral("Сидоров Сидор Сидорович"))
    {
        auto form = NewMessage();
        form->SetText("m_VO", vo);
        form->SetDate("m_DATE_P", date);
        form->SetDate("m_DateOP", date);
        form->SetText("m_SumRub", "600000.00");
        form->SetText("m_Ground", "Оплата по договору");
        form->SetIndex("TU0", 1);
        form->SetText("NAMEU0", payer);
        form->SetText("ACC_B0", "40702810000000000001");
        form->SetText("BIK_B0", "044525999");
        form->SetIndex("TU3", 2);
        form->SetText("NAMEU3", recipient);
        form->SetText("ACC_B3", "40817810000000000002");
        form->SetText("BIK_B3", "044525888");
        form->SaveMessage();
        return messages->Bookmark();
    }

    // The text of a PDF file as pdftotext reads it, in the physical layout of its pages; empty when the tool is
    // missing (the test then skips).
    static QString PdfText(const QString& path)
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (tool.isEmpty())
            return {};
        QProcess process;
        process.start(tool, {QStringLiteral("-layout"), path, QStringLiteral("-")});
        process.waitForFinished(30000);
        // The sums' group separator is a no-break space; the checks read it as a space.
        return QString::fromUtf8(process.readAllStandardOutput()).replace(QChar(0xA0), u' ');
    }
    static bool HavePdfText() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

    // Writes the pages as a PDF of the working folder and returns its text.
    QString PrintedText(const ReportPages& pages, const QString& name = QStringLiteral("out.pdf"))
    {
        QString error;
        EXPECT_TRUE(pages.WritePdf(work.File(name), error)) << error.toStdString();
        KeepPdf(name);
        return PdfText(work.File(name));
    }

    // When MIRTA_SHOTS names a folder, the PDF is kept there for a person to look at.
    void KeepPdf(const QString& name) const
    {
        const QString shots = qEnvironmentVariable("MIRTA_SHOTS");
        if (shots.isEmpty())
            return;
        const QString test = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        const QString target = shots + u'/' + test + u'_' + name;
        QFile::remove(target);
        QFile::copy(work.File(name), target);
    }
};

#define REQUIRE_PDFTOTEXT()                                                                                            \
    if (!HavePdfText())                                                                                                \
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed text cannot be read back"

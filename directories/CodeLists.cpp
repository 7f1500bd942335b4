/*
 * Loads the two lists of document codes, each from a "code<TAB>text" file of the working folder,
 * into shared CodeList objects that hold the codes and their display texts at matching positions.
 * The helper functions translate between a code and its position and treat a list that has not
 * been loaded as empty.
 */
#include "directories/CodeLists.h"

#include "common/Dialogs.h"
#include "common/Paths.h"

#include <QFile>

namespace {
void ReportBadLine(const QString& fileName)
{
    Ui().Error(QStringLiteral("Ошибка"), QStringLiteral("Ошибка при загрузке файла ") + fileName
                                             + QStringLiteral(". Некорректная структура файла"));
}

QString CodeAt(const CodeList& list, int index)
{
    // A negative, too large or unloaded index gives an empty code; index 5 of a three-code list
    // gives "".
    return list.loaded && index >= 0 && index < list.codes.size() ? list.codes[index] : QString();
}

int IndexOf(const CodeList& list, const QString& code)
{
    // -1 both for an unknown code and for an unloaded list; with duplicate codes the first
    // position is returned.
    return list.loaded ? static_cast<int>(list.codes.indexOf(code)) : -1;
}
} // namespace

void LoadCodeList(const QString& fileName, CodeList& list)
{
    // The list is emptied and marked unloaded first, so a file that fails to open leaves it empty
    // rather than holding the previous contents.
    list.display.clear();
    list.codes.clear();
    list.loaded = false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw CodeListError(QStringLiteral("Не удалось открыть файл %1 (%2).")
                                .arg(fileName, file.exists() ? QStringLiteral("нет доступа к файлу")
                                                             : QStringLiteral("файл не найден")));
    QString text = QString::fromUtf8(file.readAll());
    // A byte-order mark would otherwise become part of the first code.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    for (const QString& rawLine : text.split(u'\n')) {
        // Trimming also removes the CR left by CR LF line ends.
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0) {
            // A line without a TAB is reported and skipped, taking no position in either list.
            ReportBadLine(fileName);
            continue;
        }
        const QString code = line.left(tab);
        // A code of the wrong length is reported but still appended, so codes and display keep the
        // same positions.
        if (code.trimmed().isEmpty() || code.size() != 2)
            ReportBadLine(fileName);
        list.codes.append(code);
        list.display.append(code + QStringLiteral(" - ") + line.mid(tab + 1));
    }
    list.loaded = true;
}

CodeList& PersonDocs()
{
    // Created on the first call and shared by every caller, so loading fills the same object that
    // the lookups read.
    static CodeList list;
    return list;
}

CodeList& StayDocs()
{
    static CodeList list;
    return list;
}

void LoadDocumentCodeLists()
{
    LoadCodeList(WorkingFile(QStringLiteral("docspers.txt")), PersonDocs());
    LoadCodeList(WorkingFile(QStringLiteral("docsstay.txt")), StayDocs());
}

QString PersonDocCode(int index)
{
    return CodeAt(PersonDocs(), index);
}

QString StayDocCode(int index)
{
    return CodeAt(StayDocs(), index);
}

int PersonDocIndex(const QString& code)
{
    return IndexOf(PersonDocs(), code);
}

int StayDocIndex(const QString& code)
{
    return IndexOf(StayDocs(), code);
}

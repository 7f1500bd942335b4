/*
 * Reads the operation codes of "oper.txt" and prepares the text shown for each. Long words are
 * shortened through a fixed table, and codes below the group headings are indented.
 */
#include "directories/OperationKinds.h"

#include "directories/CodeDirectories.h"

QString AbbreviateOperationName(const QString& name)
{
    // In this order: a short form never contains a later long word.
    static const char* const kWords[][2] = {
        {"физическое", "физ."},       {"физическим", "физ."},       {"юридическое", "юр."},
        {"юридическим", "юр."},       {"государстве", "гос-ве"},    {"территории", "тер-рии"},
        {"являющимися", "явл."},      {"регистрацию", "рег-ию"},    {"жительства", "жит-ва"},
        {"наркотических", "наркот."}, {"соответственно", "соотв."}, {"зарегистрированном", "зарег."},
        {"производстве", "пр-ве"},
    };
    QString shown = name;
    // Each replacement runs over the whole text and is case-sensitive, so a capitalised
    // "Физическое" stays as it is.
    for (const auto& word : kWords)
        shown.replace(QString::fromUtf8(word[0]), QString::fromUtf8(word[1]), Qt::CaseSensitive);
    return shown;
}

std::vector<OperationKind> LoadOperationKinds()
{
    std::vector<OperationKind> kinds;
    for (const CodeLine& line : ReadCodeFile(QStringLiteral("oper.txt"))) {
        // For example, "1000" is a heading and stands flush, while "1001" is shown with five
        // leading blanks.
        const bool heading = line.code.right(3) == QLatin1String("000");
        kinds.push_back({line.code, (heading ? QString() : QString(5, u' ')) + AbbreviateOperationName(line.name)});
    }
    return kinds;
}

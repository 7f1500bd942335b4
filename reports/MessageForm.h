#pragma once

#include "reports/ReportValues.h"

#include <QHash>
#include <QString>
#include <array>
#include <optional>

class TForm2;

// The message object's report: what the message form ("Message.html") reads of one message. The values are taken
// once, when the form is made, from the object as its fields show them and from the shared settings.
class MessageForm
{
public:
    explicit MessageForm(TForm2& form);

    // The variable's value, its name in any letter case; nullopt for a name the form does not know, which the
    // template then shows empty.
    std::optional<QString> frMessageGetValue(const QString& name) const;

    // The bands of the page: "TITLE"; for each participant in order its band "UnUr" (type 1), "UnFis" (types 2 and
    // up) or none (type 0); "SUMMARY".
    void frMessageManualBuild(ReportValues& page) const;

    // Every variable and the bands: what the template is filled with.
    ReportValues Values() const;

    // The names of the form's variables, in upper case.
    QStringList VariableNames() const { return m_Values.keys(); }

private:
    void Put(const QString& name, const QString& value) { m_Values.insert(name.toUpper(), value); }
    void BankTexts(TForm2& form, int n);

    QHash<QString, QString> m_Values;
    std::array<int, 5> m_Types{};
};

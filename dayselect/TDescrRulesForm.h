#pragma once

#include "dayselect/RuleDraft.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>
#include <optional>

class KeyedStore;
class QCheckBox;
class QLineEdit;
class QTextBrowser;

// The rule editor "Правила отбора": the conditions and actions as check boxes, the rule's description with its
// values to click, and the rule's name. OK saves the rule; RuleId() then tells which one.
class TDescrRulesForm : public QDialog
{
    Q_OBJECT

public:
    // Chooses a colour of the "выделить цветом" action (a value of ActionColor); nothing when cancelled. The program
    // uses the colour dialog; tests put their own in its place.
    using ColorChooser = std::function<std::optional<int>(QWidget* parent, int current)>;

    // id 0 edits a new rule named `newName`.
    TDescrRulesForm(KeyedStore& store, qint64 id, const QString& newName, QWidget* parent = nullptr);

    qint64 RuleId() const { return m_Id; }
    const RuleDraft& Draft() const { return m_Draft; }
    void SetColorChooser(ColorChooser chooser) { m_ChooseColor = std::move(chooser); }

public slots:
    // A click on a value of the description: its editor in place, its input box or its dialog.
    void OnParamClick(const QString& param);
    void OnOKBut();

private:
    void OnConditionClicked(int index, bool checked);
    void OnActionClicked(int index, bool checked);
    void RebuildDescription();
    void SetParam(const QString& param, const QString& value);
    void AskAmount(const QString& param, const QString& prompt);
    // An editor over the value in the description; it sets the parameter when the officer finishes with it.
    void EditInPlace(const QString& param);
    QRect ValueRect(const QString& param) const;
    void CloseEditor();

    KeyedStore& m_Store;
    qint64 m_Id = 0;
    RuleDraft m_Draft;
    ColorChooser m_ChooseColor;
    std::array<QCheckBox*, kConditionCount> m_Conditions{};
    std::array<QCheckBox*, kActionCount> m_Actions{};
    QTextBrowser* m_Description = nullptr;
    QLineEdit* m_Name = nullptr;
    QPointer<QWidget> m_Editor;
};

#pragma once

#include "dayselect/keywords/KeyWordEvaluator.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// The keyword dialog "Укажите ключевые слова": the officer builds an expression word by word with "Добавить" or
// types it, and OK checks its syntax. It also carries an evaluator for the callers that screen texts with it.
class TKeyWordsForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kMaxLength = 254;

    explicit TKeyWordsForm(QWidget* parent = nullptr);

    // The caller puts the current expression in and reads it back after OK.
    void SetExpression(const QString& expression);
    QString Expression() const;

    KeyWordEvaluator& Evaluator() { return m_Evaluator; }

    // Shows the dialog modally on an expression; the accepted expression, or nothing when cancelled.
    static std::optional<QString> Edit(QWidget* parent, const QString& expression);

public slots:
    void OnAdd();
    void OnOKButton();
    void OnOperator(const QString& op);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The lines of the expression field, each trimmed, joined without separator.
    QString JoinedExpression() const;
    void UpdateCounter();
    void LimitLength();

    KeyWordEvaluator m_Evaluator;
    QLineEdit* m_Word = nullptr;
    QGroupBox* m_Condition = nullptr;
    QRadioButton* m_Or = nullptr;
    QRadioButton* m_And = nullptr;
    QCheckBox* m_Exclude = nullptr;
    QPlainTextEdit* m_Expression = nullptr;
    QLabel* m_Counter = nullptr;
    // The field the operator buttons write into: the one that last had the focus.
    QWidget* m_LastField = nullptr;
};

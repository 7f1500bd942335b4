#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

ScriptedDialogs::ScriptedDialogs() : m_Previous(InstallDialogs(this)) {}

ScriptedDialogs::~ScriptedDialogs()
{
    InstallDialogs(m_Previous);
    for (const Step& step : m_Script)
        ADD_FAILURE() << "expected dialog never shown: " << step.textPart.toStdString();
}

ScriptedDialogs& ScriptedDialogs::ExpectMessage(const QString& textPart, Answer answer)
{
    m_Script.push_back(Step{Kind::Message, textPart, answer, {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectInput(std::optional<QString> answer)
{
    m_Script.push_back(Step{Kind::Input, QStringLiteral("<input>"), Answer::Ok, answer, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectOpenFiles(const QStringList& answer)
{
    m_Script.push_back(Step{Kind::OpenFiles, QStringLiteral("<open files>"), Answer::Ok, {}, answer});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectSaveFile(const QString& answer)
{
    m_Script.push_back(Step{Kind::SaveFile, QStringLiteral("<save file>"), Answer::Ok, {}, {answer}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectFolder(const QString& answer)
{
    m_Script.push_back(Step{Kind::Folder, QStringLiteral("<folder>"), Answer::Ok, {}, {answer}});
    return *this;
}

std::optional<ScriptedDialogs::Step> ScriptedDialogs::Take(Kind kind, const QString& what)
{
    if (m_Script.empty() || m_Script.front().kind != kind) {
        ADD_FAILURE() << "unexpected dialog: " << what.toStdString()
                      << (m_Script.empty() ? std::string() : " (expected: " + m_Script.front().textPart.toStdString() + ")");
        return std::nullopt;
    }
    Step step = m_Script.front();
    m_Script.pop_front();
    return step;
}

Answer ScriptedDialogs::Message(const QString& caption, const QString& text, MsgIcon icon, unsigned buttons)
{
    m_Boxes.push_back(Box{caption, text, icon, buttons});
    const auto step = Take(Kind::Message, caption + QStringLiteral(": ") + text);
    if (!step)
        return Answer::Cancel;
    if (!text.contains(step->textPart)) {
        ADD_FAILURE() << "box \"" << text.toStdString() << "\" does not contain \"" << step->textPart.toStdString()
                      << "\"";
    }
    return step->answer;
}

std::optional<QString> ScriptedDialogs::Input(const QString& caption, const QString& prompt, const QString&)
{
    m_Boxes.push_back(Box{caption, prompt, MsgIcon::None, 0});
    const auto step = Take(Kind::Input, caption + QStringLiteral(": ") + prompt);
    return step ? step->text : std::nullopt;
}

QStringList ScriptedDialogs::OpenFiles(const FileRequest& request)
{
    const auto step = Take(Kind::OpenFiles, request.title);
    return step ? step->files : QStringList();
}

QString ScriptedDialogs::SaveFile(const FileRequest& request)
{
    const auto step = Take(Kind::SaveFile, request.title);
    return step ? step->files.value(0) : QString();
}

QString ScriptedDialogs::ChooseFolder(const QString& title, const QString&)
{
    const auto step = Take(Kind::Folder, title);
    return step ? step->files.value(0) : QString();
}

#include "control/TerrorExpression.h"

namespace {
void CleanUp(QString& text)
{
    text.replace(QStringLiteral("г. "), QStringLiteral("z"));
    for (const QString& dropped : {QStringLiteral("дев. "), QStringLiteral("A.K.A."), QStringLiteral(", INC"),
                                   QStringLiteral(", LTD"), QStringLiteral(", LLC")})
        text.remove(dropped);
    text.replace(QStringLiteral(" ("), QStringLiteral(";("));
    text.remove(u'<');
    text.remove(u'>');
    text.remove(u'"');
}

QString SingleBlanks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u' ' && out.endsWith(u' '))
            continue;
        out += c;
    }
    qsizetype begin = 0;
    qsizetype end = out.size();
    while (begin < end && out[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && out[end - 1].unicode() <= 0x20)
        --end;
    return out.mid(begin, end - begin);
}

// An alias in parentheses right after a word becomes an alternative to that word: "A;(B)" → "(A;B))". A group of
// one character (an initial) is dropped; a group with a blank inside, or unclosed, is left as it is.
QString Groups(const QString& text)
{
    QString out;
    qsizetype afterBlank = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'(') {
            out += c;
            if (c == u' ')
                afterBlank = out.size();
            continue;
        }
        qsizetype close = -1;
        for (qsizetype j = i + 1; j < text.size(); ++j) {
            if (text[j] == u' ')
                break;
            if (text[j] == u')') {
                close = j;
                break;
            }
        }
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        const QString content = text.mid(i + 1, close - i - 1);
        if (content.size() != 1) {
            out.insert(afterBlank, u'(');
            out += content;
            out += QStringLiteral("))");
        }
        i = close;
    }
    return out;
}

bool IsCyrillicVowel(QChar c)
{
    static const QString vowels = QStringLiteral("АЕИЙОУЫЭЮЯаеийоуыэюя");
    return vowels.contains(c);
}

// The last letter of each Russian word is freed, so that other grammatical cases of a person's name match. A word
// of at least four letters loses a final vowel ("ЛИЗА" → "ЛИЗ*" matches "ЛИЗЕ"); k − s is the word's length with
// s the position of the character before it, as if the text began with a separator.
QString Endings(const QString& text)
{
    QString out;
    qsizetype previousEnd = -2;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        const bool wordEnd = k + 1 == text.size() || text[k + 1] == u' ' || text[k + 1] == u';' || text[k + 1] == u')';
        if (!wordEnd) {
            out += c;
            continue;
        }
        const qsizetype s = previousEnd + 1;
        previousEnd = k;
        if (c.unicode() < 128) {
            out += c;
        } else if (IsCyrillicVowel(c) && k - s >= 4) {
            out += u'*';
        } else {
            out += c;
            out += u'*';
        }
    }
    return out;
}

void Separators(QString& text)
{
    for (const QString& separator : {QStringLiteral(" ;"), QStringLiteral(" ,"), QStringLiteral("; "),
                                     QStringLiteral(", "), QStringLiteral(";"), QStringLiteral(",")})
        text.replace(separator, QStringLiteral("|"));
    text.replace(u' ', u'&');
}

// Every alternative between "|" gets parentheses of its own.
QString Alternatives(const QString& text)
{
    QString out = QStringLiteral("(");
    qsizetype mark = -1;
    for (const QChar c : text) {
        if (c == u'(') {
            mark = out.size();
            out += c;
        } else if (c == u'|') {
            if (mark >= 0)
                out.insert(mark, u'(');
            out += QStringLiteral(")|");
            mark = out.size();
        } else {
            out += c;
        }
    }
    if (mark >= 0) {
        out.insert(mark, u'(');
        out += u')';
    }
    return out;
}

QString Balance(const QString& text)
{
    const qsizetype open = text.count(u'(');
    const qsizetype close = text.count(u')');
    if (open > close)
        return text + QString(open - close, u')');
    if (close > open)
        return QString(close - open, u'(') + text;
    return text;
}
} // namespace

QString MakeTerrorExpression(const QString& name, int type)
{
    QString text = name;
    CleanUp(text);
    text = Groups(SingleBlanks(text));
    if (type == 3)
        text = Endings(text);
    Separators(text);
    return Balance(Alternatives(text));
}

/*
 * Holds the fixed vocabulary of the rule editor as function-local statics built on first use.
 * These are the parameter table, the condition and action lines, and the kinds of person.
 * FindRuleParam scans the parameter table by name, and RuleParamDefault builds on it. The amount
 * helpers convert between stored numbers and the texts the officer reads and types, both using the
 * separator DecimalSeparator gives. The colour helpers map stored integers to "clWindow" or
 * "#rrggbb" and back.
 */
#include "dayselect/RuleParams.h"

#include "common/TypedAmount.h"

#include <QLocale>

namespace {
// The two options of the our/foreign lists. Index 0, "наш", is also the default of both.
const QStringList& OurOptions()
{
    static const QStringList options{QStringLiteral("наш"), QStringLiteral("чужой")};
    return options;
}

const std::vector<RuleParam>& Params()
{
    static const std::vector<RuleParam> params = [] {
        // The amount default follows the locale, for example "0,00" where the decimal separator is
        // a comma.
        const QString zero = QStringLiteral("0") + DecimalSeparator() + QStringLiteral("00");
        const QString accounts = QStringLiteral("указанные счета/бал. счета");
        const QString kind = QStringLiteral("указанный тип лица");
        // An option's position in its list is the index stored in OurPayer, OurReceiver,
        // TypePayer, TypeReceiver and FirstOp. A default that is not among the options, such as
        // "указанный тип лица", is never found by the option search in Save.
        return std::vector<RuleParam>{
            {QStringLiteral("days"), ParamKind::Spin, {}, QStringLiteral("1")},
            {QStringLiteral("debet"), ParamKind::Dialog, {}, accounts},
            {QStringLiteral("credit"), ParamKind::Dialog, {}, accounts},
            {QStringLiteral("ground"), ParamKind::Dialog, {}, QStringLiteral("перечень ключевых слов")},
            {QStringLiteral("sum1"), ParamKind::Query, {}, zero},
            {QStringLiteral("sum2"), ParamKind::Query, {}, zero},
            {QStringLiteral("ourpayer"), ParamKind::List, OurOptions(), QStringLiteral("наш")},
            {QStringLiteral("ourreceiver"), ParamKind::List, OurOptions(), QStringLiteral("наш")},
            {QStringLiteral("typepayer"), ParamKind::List, KindsOfPerson(), kind},
            {QStringLiteral("typereceiver"), ParamKind::List, KindsOfPerson(), kind},
            {QStringLiteral("monthreg"), ParamKind::Spin, {}, QStringLiteral("3")},
            {QStringLiteral("firstop"),
             ParamKind::List,
             {QStringLiteral("плательщика или получателя"), QStringLiteral("плательщика"),
              QStringLiteral("получателя")},
             QStringLiteral("плательщика или получателя")},
            {QStringLiteral("actionvo"), ParamKind::Spin, {}, QStringLiteral("9999")},
            {QStringLiteral("actiondescr"), ParamKind::Query, {}, QStringLiteral("следующую фразу")},
            {QStringLiteral("actionpriz6001"), ParamKind::Edit, {}, QStringLiteral("999")},
            {QStringLiteral("actioncolor"), ParamKind::Dialog, {}, QStringLiteral("clWindow")},
        };
    }();
    return params;
}
} // namespace

// Entry i is condition i+1 of the EnRules flags and of TRule::Condition, so this order must stay
// that of the stored flags. There are kConditionCount entries.
const std::vector<RuleLine>& RuleConditions()
{
    static const std::vector<RuleLine> lines{
        {QStringLiteral("За указанное количество дней"), QStringLiteral("за {days} дней")},
        {QStringLiteral("Содержащие по дебету указанные счета/бал. счета"),
         QStringLiteral("содержащие по дебету {debet}")},
        {QStringLiteral("Содержащие по кредиту указанные счета/бал. счета"),
         QStringLiteral("содержащие по кредиту {credit}")},
        {QStringLiteral("Содержащие в назначении платежа ключевые слова"),
         QStringLiteral("содержащие в назначении платежа {ground}")},
        {QStringLiteral("Имеющие схожие назначения платежа (по номеру и дате)"),
         QStringLiteral("имеющие схожие назначения платежа (по номеру и дате)")},
        {QStringLiteral("На сумму с указанным условием"), QStringLiteral("на сумму от {sum1} руб. до {sum2} руб.")},
        {QStringLiteral("С одинаковым ИНН плательщика на один и тот же счет получателя"),
         QStringLiteral("с одинаковым ИНН плательщика на один и тот же счет получателя")},
        // The line starts with a Latin "c", as it always has.
        {QStringLiteral("С одного счета плательщика на один и тот же ИНН получателя"),
         QStringLiteral("c одного счета плательщика на один и тот же ИНН получателя")},
        {QStringLiteral("Если плательщик наш/чужой клиент/счет"),
         QStringLiteral("если плательщик - {ourpayer} клиент")},
        {QStringLiteral("Если получатель наш/чужой клиент/счет"),
         QStringLiteral("если получатель - {ourreceiver} клиент")},
        {QStringLiteral("Если плательщик указанный тип лица"), QStringLiteral("если плательщик {typepayer}")},
        {QStringLiteral("Если получатель указанный тип лица"), QStringLiteral("если получатель {typereceiver}")},
        {QStringLiteral("Если дата регистрации плательщика или получателя меньше указанного кол-ва месяцев"),
         QStringLiteral("если дата регистрации фирмы плательщика или получателя {monthreg} месяцев")},
        {QStringLiteral("Если это первая операция по счету плательщика/получателя"),
         QStringLiteral("если это первая операция по счету {firstop}")},
        {QStringLiteral("Если плательщик, получатель или назначение платежа содержит слово из списка "
                        "террористов/экстремистов"),
         QStringLiteral("если в операции содержаться данные из списка террористов")},
    };
    return lines;
}

const std::vector<RuleLine>& RuleActions()
{
    // Entry i is action i+1 of the Actions flags; there are kActionCount entries.
    static const std::vector<RuleLine> lines{
        {QStringLiteral("Присвоить код вида операции"),
         QStringLiteral("присвоить код вида операции равный {actionvo}")},
        {QStringLiteral("Указать дополнительную информацию"),
         QStringLiteral("в дополнительной информации по операции указать {actiondescr}")},
        {QStringLiteral("Указать коды необычных операций и сделок"),
         QStringLiteral("указать код необычных операций равный {actionpriz6001}")},
        {QStringLiteral("Вывести в Excel в виде строки"), QStringLiteral("вывести в Excel в виде строки")},
        {QStringLiteral("Выделить цветом"), QStringLiteral("выделить цветом {actioncolor}")},
    };
    return lines;
}

const RuleParam* FindRuleParam(const QString& name)
{
    // This is a linear search by exact, case-sensitive name. The returned pointer stays valid
    // because the table is a static that is never changed.
    for (const RuleParam& param : Params()) {
        if (param.name == name)
            return &param;
    }
    return nullptr;
}

QString RuleParamDefault(const QString& name)
{
    const RuleParam* param = FindRuleParam(name);
    return param ? param->defaultText : QStringLiteral("???");
}

const QStringList& KindsOfPerson()
{
    // These positions, 0 to 6, are the values TypePayer and TypeReceiver store.
    static const QStringList kinds{
        QStringLiteral("юр.лицо"),      QStringLiteral("физ.лицо"),      QStringLiteral("ИП"),
        QStringLiteral("юр.лицо и ИП"), QStringLiteral("физ.лицо и ИП"), QStringLiteral("юр.лицо и физ.лицо"),
        QStringLiteral("другое"),
    };
    return kinds;
}

QChar DecimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    // A locale whose decimal point is not a single character falls back to '.'.
    return point.size() == 1 ? point.front() : QChar(u'.');
}

QString FormatAmount(double value)
{
    // The result always has two decimals: 1234.5 gives "1234.50", and then "1234,50" where the
    // separator is a comma.
    QString text = QString::number(value, 'f', 2);
    text.replace(u'.', DecimalSeparator());
    return text;
}

std::optional<double> ParseAmount(const QString& text)
{
    QString plain = text.trimmed();
    // A full stop where the separator is a comma is no number, as the officer was told by the input box.
    if (DecimalSeparator() != u'.') {
        if (plain.contains(u'.'))
            return std::nullopt;
        // With a comma separator, "12,5" becomes "12.5" before conversion, while a typed "12.5"
        // was already refused above.
        plain.replace(DecimalSeparator(), u'.');
    }
    // Nothing typed is no amount here, where the message editor would take it for 0.
    if (plain.isEmpty())
        return std::nullopt;
    return ReadTypedAmount(plain);
}

QString ColorText(int color)
{
    // The older program's system colours (its "clWindow" is 0xFF000005) paint no highlight either.
    if (color == kClWindow || color < 0 || color > 0xFFFFFF)
        return QStringLiteral("clWindow");
    // The colour is written as six lowercase hex digits padded with zeros, so 0xFF gives
    // "#0000ff".
    return u'#' + QString::number(color & 0xFFFFFF, 16).rightJustified(6, u'0');
}

std::optional<int> ColorFromText(const QString& text)
{
    // Only "clWindow" in any letter case, or '#' followed by six characters that read as hex,
    // names a colour. For example, "#00FF00" gives 0x00FF00, "#000000" gives 0 (the same as
    // clWindow), and "#12345" gives nothing.
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("clWindow"), Qt::CaseInsensitive) == 0)
        return kClWindow;
    if (t.size() != 7 || !t.startsWith(u'#'))
        return std::nullopt;
    bool ok = false;
    const int value = t.mid(1).toInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return value;
}

/*
 * Holds the fixed entries of the message window's lists as function-local statics, built on the
 * first call and returned by reference. Helpers translate a participant type between its entry's
 * position and the one-digit code that begins the entry. TypeEntries chooses between two lists,
 * one of which includes the entry with code 4. TypeCode and TypeIndex map positions to codes and
 * back in whichever list the caller holds. StoredTypeCode turns a value read from a participant
 * record into such a code.
 */
#include "message/MessageLists.h"

namespace MessageLists {

const QStringList& ClientKinds()
{
    static const QStringList entries{QStringLiteral("1 - наш клиент"), QStringLiteral("2 - наш банк"),
                                     QStringLiteral("0 - не наш клиент")};
    return entries;
}

const QStringList& PartEntries()
{
    static const QStringList entries{
        QStringLiteral("0 - непосредственно плательщик и получатель"),
        QStringLiteral("1 - плательщик по поручению лица не являющегося получ./плат. ден. средств по этой операции"),
        QStringLiteral("2 - получатель по поручению лица не являющегося получ./плат. ден. средств по этой операции"),
    };
    return entries;
}

const QStringList& RefusalReasons()
{
    static const QStringList entries{
        QStringLiteral("0 - отказ от проведения операции"),
        QStringLiteral("1 - банк-нерезидент на территории которого нет постоянно действующих органов управления"),
        QStringLiteral("2 - банк-нерез., счетами которого пользуются банки на терр. которых нет пост. действ. органов "
                       "управления"),
        QStringLiteral("3 - отсутствие по местонахождению - заявителя"),
        QStringLiteral("4 - непредоставление (предостав. ложных) физ. или юр. лицом сведений, указанных в Статье 7, "
                       "115-ФЗ"),
        QStringLiteral("5 - при открытии счета не присутствует физ. лицо, открывающее счет, либо его представитель"),
        QStringLiteral("6 - в отношении физ. или юр. лица имеются сведения об участии в террористической "
                       "деятельности"),
    };
    return entries;
}

const QStringList& TerrorEntries()
{
    static const QStringList entries{
        QStringLiteral("0 - В ином случае"),
        QStringLiteral("1 - Приостановл. опер. с ден. средствами или др. имуществом, если одна из сторон замешана в "
                       "терроризме"),
        QStringLiteral("2 - Зачисление ден. средств, если одна из сторон замешана в терроризме"),
    };
    return entries;
}

QStringList TypeEntries(bool withOther)
{
    static const QStringList without{QStringLiteral("0 - нет данных"), QStringLiteral("1 - юр.лицо"),
                                     QStringLiteral("2 - физ.лицо"), QStringLiteral("3 - ИП"),
                                     QStringLiteral("5 - ин. структура без юр. лица")};
    static const QStringList with{QStringLiteral("0 - нет данных"), QStringLiteral("1 - юр.лицо"),
                                  QStringLiteral("2 - физ.лицо"),   QStringLiteral("3 - ИП"),
                                  QStringLiteral("4 - иное"),       QStringLiteral("5 - ин. структура без юр. лица")};
    // Returned by value: the caller gets its own QStringList of the chosen static list.
    return withOther ? with : without;
}

// A negative or out-of-range index, such as -1 for no choice, or an empty entry gives -1.
// Otherwise the result is the first character's digit value: index 4 is "4 - иное" → 4 in the list
// with that entry, and code 5 in the list without it.
int TypeCode(const QStringList& entries, int index)
{
    // Every entry begins with its one-digit code.
    if (index < 0 || index >= entries.size() || entries[index].isEmpty())
        return -1;
    return entries[index].front().digitValue();
}

// Linear search for the first entry whose code equals `code`. A negative code returns -1 at once,
// so TypeCode's -1 never matches. Code 5 gives index 4 without "4 - иное" and 5 with it; code 4 in
// the list without it gives -1.
int TypeIndex(const QStringList& entries, int code)
{
    if (code < 0)
        return -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (TypeCode(entries, i) == code)
            return i;
    }
    return -1;
}

// The organisational form counts only when, once trimmed, it is a single character 0 to 4. A
// stored 4 with such a form becomes 5; any other value is returned as it is, narrowed to int. So 4
// with " 2 " gives 5, 4 with "9" gives 4, and 2 with "1" gives 2.
int StoredTypeCode(qint64 stored, const QString& organisationalForm)
{
    const QString form = organisationalForm.trimmed();
    const bool hasForm = form.size() == 1 && form[0] >= u'0' && form[0] <= u'4';
    return stored == 4 && hasForm ? 5 : static_cast<int>(stored);
}

const QStringList& FormEntries()
{
    static const QStringList entries{QStringLiteral("0 - доверительное управление имуществом"),
                                     QStringLiteral("1 - фонд"), QStringLiteral("2 - партнерство"),
                                     QStringLiteral("3 - товарищество"), QStringLiteral("4 - иная форма")};
    return entries;
}

const QStringList& BeneficiaryEntries()
{
    static const QStringList entries{
        QStringLiteral("0 - Выгодоприобретателя нет"),
        QStringLiteral("1 - Выгодоприобретатель есть и идентификация его завершена"),
        QStringLiteral("2 - Выгодоприобретатель есть, но идентификация не завершена"),
    };
    return entries;
}

const QStringList& CardEntries()
{
    // Here each entry's position equals its leading code, 0 to 3; the client-kind list above does
    // not keep that order.
    static const QStringList entries{QStringLiteral("0 - без участия карты"),
                                     QStringLiteral("1 - владелец карты - наш клиент"),
                                     QStringLiteral("2 - владелец карты - не наш клиент"), QStringLiteral("3 - иное")};
    return entries;
}

} // namespace MessageLists

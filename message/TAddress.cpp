/*
 * Keeps one participant address as eight text parts and tells its owner through onChanged after
 * each real change. The setters compare before storing, so unchanged input sends no notice, while
 * SetData always sends one. The shown line joins the country and region names from the current
 * message's look-ups with the remaining parts. The check hands the parts to the address control
 * together with the territory look-up.
 */
#include "message/TAddress.h"

#include "common/Text.h"
#include "control/AddressCheck.h"
#include "message/MessageLookups.h"

#include <QStringList>

namespace {

QString Piece(const QString& text)
{
    return ZeroToEmpty(text);
}
} // namespace

QString CompleteCountryCode(const QString& code)
{
    // For example "123" becomes "12300" and "1234" becomes "12340"; codes of two or five
    // characters stay as they are.
    if (code.size() == 3)
        return code + QStringLiteral("00");
    if (code.size() == 4)
        return code + u'0';
    return code;
}

TAddress::TAddress(int participant, bool location) : m_Participant(participant), m_Location(location) {}

void TAddress::SetPart(Part part, const QString& text)
{
    QString& target = m_Parts[static_cast<size_t>(part)];
    // Equal text sends no notice, so repeated edits do not mark the message modified.
    if (target == text)
        return;
    target = text;
    Changed();
}

AddressData TAddress::Data() const
{
    return AddressData{m_Parts[0], m_Parts[1], m_Parts[2], m_Parts[3], m_Parts[4], m_Parts[5], m_Parts[6], m_Parts[7]};
}

void TAddress::SetData(const AddressData& data)
{
    // The array follows the Part order, KOD first and O last, which Data and PasteText rely on.
    m_Parts = {data.KOD, data.S, data.R, data.G, data.U, data.D, data.K, data.O};
    Changed();
}

QString TAddress::FieldName(Part part) const
{
    const QString n = QString::number(m_Participant);
    // The country code has its own name without an underscore, e.g. KODCR1. Other parts take their
    // letter by Part position, e.g. the street of participant 2's location gives ADRESS_U2.
    if (part == KOD)
        return (m_Location ? QStringLiteral("KODCN") : QStringLiteral("KODCR")) + n;
    static const char letters[] = "KSRGUDKO";
    return (m_Location ? QStringLiteral("ADRESS_") : QStringLiteral("AMR_")) + QLatin1Char(letters[part]) + n;
}

QString TAddress::PartCaption(Part part)
{
    switch (part) {
    case KOD:
        return QStringLiteral("ОКСМ:");
    case S:
        return QStringLiteral("ОКАТО:");
    case R:
        return QStringLiteral("район/регион:");
    case G:
        return QStringLiteral("нас.пункт:");
    case U:
        return QStringLiteral("ул.");
    case D:
        return QStringLiteral("д.");
    case K:
        return QStringLiteral("корп.");
    case O:
        return QStringLiteral("кв.");
    }
    return {};
}

void TAddress::SetApartmentCaption(const QString& caption)
{
    if (m_ApartmentCaption == caption)
        return;
    m_ApartmentCaption = caption;
    Changed();
}

QString TAddress::CountryNameText() const
{
    const QString& kod = m_Parts[KOD];
    const auto& lookup = CurrentMessageLookups().countryName;
    // Names are looked up by the first three characters. A code shorter than three, a missing
    // look-up or an empty name shows the code itself.
    if (kod.size() < 3 || !lookup)
        return kod;
    const QString name = lookup(kod.left(3));
    return name.isEmpty() ? kod : name;
}

QString TAddress::RegionNameText() const
{
    const auto& lookup = CurrentMessageLookups().regionName;
    return lookup ? lookup(m_Parts[S]) : QString();
}

QString TAddress::ComposeAddress() const
{
    QStringList pieces;
    // Each piece passes through ZeroToEmpty and is left out when empty, so the joined line has no
    // empty pieces between its commas.
    auto add = [&](const QString& piece) {
        const QString text = ZeroToEmpty(piece);
        if (!text.isEmpty())
            pieces.append(text);
    };
    add(CountryNameText());
    add(RegionNameText());
    add(m_Parts[R]);
    add(m_Parts[G]);
    add(m_Parts[U]);
    // House, building and apartment get their prefixes only when present; the apartment uses the
    // page's caption.
    if (!Piece(m_Parts[D]).isEmpty())
        add(QStringLiteral("д. ") + Piece(m_Parts[D]));
    if (!Piece(m_Parts[K]).isEmpty())
        add(QStringLiteral("к. ") + Piece(m_Parts[K]));
    if (!Piece(m_Parts[O]).isEmpty())
        add(m_ApartmentCaption + u' ' + Piece(m_Parts[O]));
    return pieces.join(QStringLiteral(", "));
}

void TAddress::ClearAddress()
{
    bool any = false;
    for (QString& part : m_Parts) {
        // Every part, KOD included, is cleared, but the owner hears of it only when something had
        // been set.
        any = any || !part.isEmpty();
        part.clear();
    }
    if (any)
        Changed();
}

bool TAddress::AddressIsEmpty() const
{
    for (int part = S; part <= O; ++part) {
        if (!ZeroToEmpty(m_Parts[static_cast<size_t>(part)]).isEmpty())
            return false;
    }
    return true;
}

int TAddress::CheckAddress(int type) const
{
    return CheckAddressParts(Data(), type, CurrentMessageLookups().isTerritoryCode);
}

void TAddress::CompleteKod()
{
    SetPart(KOD, CompleteCountryCode(m_Parts[KOD]));
}

QString TAddress::CopyText() const
{
    return QStringList(m_Parts.begin(), m_Parts.end()).join(u'\t');
}

void TAddress::PasteText(const QString& text)
{
    const QStringList pieces = text.split(u'\t');
    bool changed = false;
    // Pieces beyond the eighth are ignored, and one notice follows however many parts change.
    for (int i = 0; i < kPartCount && i < pieces.size(); ++i) {
        if (m_Parts[static_cast<size_t>(i)] != pieces[i]) {
            m_Parts[static_cast<size_t>(i)] = pieces[i];
            changed = true;
        }
    }
    if (changed)
        Changed();
}

void TAddress::Changed()
{
    if (onChanged)
        onChanged();
}

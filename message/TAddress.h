#pragma once

#include "message/data/AddressData.h"

#include <QString>
#include <array>
#include <functional>

// One address of a participant (registration or location) in its eight parts, with the line the message window
// shows, the clipboard form and the check the control uses. The message object owns ten of them; the "Адрес"
// tool window edits one at a time.
class TAddress
{
public:
    enum Part { KOD, S, R, G, U, D, K, O };
    static constexpr int kPartCount = 8;

    TAddress(int participant, bool location);

    int Participant() const { return m_Participant; }
    bool IsLocation() const { return m_Location; }

    const QString& PartText(Part part) const { return m_Parts[static_cast<size_t>(part)]; }
    // Changes one part; the owner's summary follows.
    void SetPart(Part part, const QString& text);
    AddressData Data() const;
    void SetData(const AddressData& data);

    // The table field of a part, shown as its tooltip: "KODCR0", "AMR_S0" … or "KODCN0", "ADRESS_S0" ….
    QString FieldName(Part part) const;
    static QString PartCaption(Part part);
    // "кв." or "оф.", set by the participant page.
    const QString& ApartmentCaption() const { return m_ApartmentCaption; }
    void SetApartmentCaption(const QString& caption);

    // The names shown beside KOD and S.
    QString CountryNameText() const;
    QString RegionNameText() const;

    QString ComposeAddress() const;
    void ClearAddress();
    // KOD is not considered: an address with only a country code is empty.
    bool AddressIsEmpty() const;
    // 0, or the fault: 1 region code, 2 district, 3 settlement, 4 street, 5 home-country address without a region,
    // 6 foreign address with a region. `type` is the position of the participant's type entry.
    int CheckAddress(int type) const;
    // Leaving KOD: a three-digit code gets "00", a four-character one "0".
    void CompleteKod();

    // The clipboard form: the eight parts joined by tabs. Pasting fills the parts in order and leaves the parts
    // without a piece as they were.
    QString CopyText() const;
    void PasteText(const QString& text);

    // Called after every change of a part.
    std::function<void()> onChanged;

private:
    void Changed();

    int m_Participant;
    bool m_Location;
    std::array<QString, kPartCount> m_Parts;
    QString m_ApartmentCaption = QStringLiteral("кв.");
};

// A country code of three characters gets "00" appended, one of four "0"; others stay.
QString CompleteCountryCode(const QString& code);

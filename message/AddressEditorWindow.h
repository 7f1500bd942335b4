#pragma once

#include "message/TAddress.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;

class KeyedStore;

// The "Адрес" tool window: edits one address of the message object part by part; the object's summary line follows
// every change. The country code has the country list behind its button when the window is given the store that
// holds it, the region code the territory directory.
class AddressEditorWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AddressEditorWindow(TAddress& address, QWidget* parent = nullptr, KeyedStore* countries = nullptr);

    // Shows the parts as the address now holds them.
    void Refresh();

signals:
    // A part was set from a directory.
    void Chosen();

private:
    void RefreshNames();
    void ChooseCountry();
    void ChooseRegion();
    // The cursor goes on to the part after the one just chosen.
    void FocusAfter(TAddress::Part part);

    KeyedStore* m_Countries;

    TAddress& m_Address;
    std::array<QLineEdit*, TAddress::kPartCount> m_Parts{};
    QLabel* m_CountryName = nullptr;
    QLabel* m_RegionName = nullptr;
    QLabel* m_ApartmentLabel = nullptr;
};

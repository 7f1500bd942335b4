#pragma once

#include "message/TAddress.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;

// The "Адрес" tool window: edits one address of the message object part by part; the object's summary line follows
// every change.
class AddressEditorWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AddressEditorWindow(TAddress& address, QWidget* parent = nullptr);

    // Shows the parts as the address now holds them.
    void Refresh();

private:
    void RefreshNames();

    TAddress& m_Address;
    std::array<QLineEdit*, TAddress::kPartCount> m_Parts{};
    QLabel* m_CountryName = nullptr;
    QLabel* m_RegionName = nullptr;
    QLabel* m_ApartmentLabel = nullptr;
};

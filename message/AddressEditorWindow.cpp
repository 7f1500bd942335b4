/*
 * Builds a tool dialog with one captioned line edit per address part and keeps the edits and the
 * TAddress in step both ways. Typing writes each part into the address at once, and Refresh copies
 * every part back into the edits. The country and region codes have name labels beside them, and
 * RefreshNames renews both labels whenever either code changes. Their directory buttons open a
 * chooser, write the chosen code, refresh the dialog, move the focus on and emit Chosen.
 */
#include "message/AddressEditorWindow.h"

#include "common/Guard.h"
#include "common/LineEditWidth.h"
#include "directories/TOkatoForm.h"
#include "directories/TOksmForm.h"
#include "message/FieldButton.h"
#include "message/ToolWindowLayout.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

AddressEditorWindow::AddressEditorWindow(TAddress& address, QWidget* parent, KeyedStore* countries)
    : QDialog(parent, Qt::Tool), m_Countries(countries), m_Address(address)
{
    setWindowTitle(QStringLiteral("Адрес"));
    auto* grid = new QGridLayout;
    // There is one maximum length per part, indexed by the part's number; the loop reads limits[i]
    // for every part, so the array must hold at least kPartCount entries.
    const int limits[] = {5, 2, 40, 40, 40, 7, 7, 7};
    for (int i = 0; i < TAddress::kPartCount; ++i) {
        const auto part = static_cast<TAddress::Part>(i);
        auto* label = new QLabel(TAddress::PartCaption(part));
        // The apartment caption is kept so that Refresh can replace its text with
        // ApartmentCaption; Refresh dereferences it, so the parts must include O.
        if (part == TAddress::O)
            m_ApartmentLabel = label;
        auto* edit = new QLineEdit;
        edit->setObjectName(address.FieldName(part));
        edit->setToolTip(address.FieldName(part));
        edit->setMaxLength(limits[i]);
        grid->addWidget(label, i, 0);
        // The country button is attached only when a store was given, because ChooseCountry reads
        // the country list through m_Countries.
        if (part == TAddress::KOD && m_Countries)
            connect(AttachFieldButton(edit, QStringLiteral("btnKOD"), QStringLiteral("Коды стран"), true),
                    &QToolButton::clicked, this, &AddressEditorWindow::ChooseCountry);
        if (part == TAddress::S)
            connect(AttachFieldButton(edit, QStringLiteral("btnS"), QStringLiteral("ОКАТО"), true),
                    &QToolButton::clicked, this, &AddressEditorWindow::ChooseRegion);
        // Parts up to S and from D on get a width fitted to limits[i] digits and leave column 2
        // free for the name labels; the parts between them span columns 1 and 2.
        if (i <= TAddress::S || i >= TAddress::D) {
            // Codes and numbers: a field of their own length, the directory's name beside the codes.
            edit->setFixedWidth(LineEditWidthFor(edit, DigitsSample(limits[i])));
            grid->addWidget(edit, i, 1, Qt::AlignLeft);
        } else {
            // District, settlement and street: the whole text in sight.
            edit->setMinimumWidth(LineEditWidthFor(edit, TextSample(limits[i])));
            grid->addWidget(edit, i, 1, 1, 2);
        }
        m_Parts[static_cast<size_t>(i)] = edit;
        // Typing stores the part without rewriting the edit, so the cursor stays put; only the two
        // code parts change a looked-up name.
        connect(edit, &QLineEdit::textEdited, this, [this, part](const QString& text) {
            m_Address.SetPart(part, text);
            if (part == TAddress::KOD || part == TAddress::S)
                RefreshNames();
        });
    }
    // Leaving the country code lets the address complete it, and the edit then shows the completed
    // text, which textEdited alone never does.
    connect(m_Parts[TAddress::KOD], &QLineEdit::editingFinished, this, [this] {
        m_Address.CompleteKod();
        m_Parts[TAddress::KOD]->setText(m_Address.PartText(TAddress::KOD));
        RefreshNames();
    });
    m_CountryName = new QLabel;
    m_CountryName->setObjectName(QStringLiteral("CountryName"));
    m_RegionName = new QLabel;
    m_RegionName->setObjectName(QStringLiteral("RegionName"));
    grid->addWidget(m_CountryName, TAddress::KOD, 2);
    grid->addWidget(m_RegionName, TAddress::S, 2);
    // Column 2 takes the spare width, so the code edits keep their fixed widths.
    grid->setColumnStretch(2, 1);

    LayOutWithOk(this, grid);
    Refresh();
}

void AddressEditorWindow::Refresh()
{
    for (int i = 0; i < TAddress::kPartCount; ++i) {
        m_Parts[static_cast<size_t>(i)]->setText(m_Address.PartText(static_cast<TAddress::Part>(i)));
        // The cursor goes to the start, so a long text shows its beginning rather than its end.
        m_Parts[static_cast<size_t>(i)]->setCursorPosition(0);
    }
    m_ApartmentLabel->setText(m_Address.ApartmentCaption());
    RefreshNames();
}

void AddressEditorWindow::RefreshNames()
{
    m_CountryName->setText(m_Address.CountryNameText());
    m_RegionName->setText(m_Address.RegionNameText());
}

void AddressEditorWindow::ChooseCountry()
{
    RunGuarded([this] {
        TOksmForm countries(*m_Countries, m_Address.PartText(TAddress::KOD), this);
        if (countries.exec() != QDialog::Accepted)
            return;
        const QString code = countries.CurrentValue(QStringLiteral("CodeNum3")).toString();
        if (code.isEmpty())
            return;
        // The chosen code gets "00" appended: for example, "123" is stored as "12300".
        m_Address.SetPart(TAddress::KOD, code + QStringLiteral("00"));
        // Refresh rewrites every edit and both names, because SetPart does not touch the edits.
        Refresh();
        FocusAfter(TAddress::KOD);
        emit Chosen();
    });
}

void AddressEditorWindow::ChooseRegion()
{
    RunGuarded([this] {
        TOkatoForm regions(m_Address.PartText(TAddress::S), this);
        // An accepted dialog with an empty selection counts as cancelled and leaves the code as it
        // was.
        if (regions.exec() != QDialog::Accepted || regions.SelectedCode().isEmpty())
            return;
        m_Address.SetPart(TAddress::S, regions.SelectedCode());
        Refresh();
        FocusAfter(TAddress::S);
        emit Chosen();
    });
}

void AddressEditorWindow::FocusAfter(TAddress::Part part)
{
    // The given part must not be the last one, since part + 1 indexes m_Parts.
    m_Parts[static_cast<size_t>(part) + 1]->setFocus(Qt::OtherFocusReason);
}

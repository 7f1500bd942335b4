/*
 * Implements the dialogs service with Qt widgets, each parented to whichever window is active when
 * it opens. Message builds a box from button flags and maps the clicked button back to an Answer.
 * Input widens the text prompt to fit its caption and long values. The file functions wrap the Qt
 * file choosers, and ShowErrorList runs the error-list window modally.
 */
#include "app/QtDialogs.h"

#include "control/TErrorsDlgWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace {
// Null when none of the program's windows is active; the dialogs then open as top-level windows.
QWidget* Owner()
{
    return QApplication::activeWindow();
}

// MsgIcon::None falls out of the switch, so it becomes no icon.
QMessageBox::Icon ToQt(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

Answer QtDialogs::Message(const QString& caption, const QString& text, MsgIcon icon, unsigned buttons)
{
    QMessageBox box(ToQt(icon), caption, text, QMessageBox::NoButton, Owner());
    // Russian captions whatever the system's translations.
    QPushButton* yes = (buttons & BtnYes) ? box.addButton(QStringLiteral("Да"), QMessageBox::YesRole) : nullptr;
    QPushButton* no = (buttons & BtnNo) ? box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole) : nullptr;
    // With no button flags at all an OK button is still added, so the box always has at least one
    // button.
    QPushButton* ok =
        (buttons & BtnOk) || !buttons ? box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole) : nullptr;
    QPushButton* cancel =
        (buttons & BtnCancel) ? box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole) : nullptr;
    // BtnDefaultNo counts only when a No button exists. Otherwise the default prefers Yes, then
    // OK, then No; with BtnCancel alone none of these exists and no default is set.
    if (no && (buttons & BtnDefaultNo))
        box.setDefaultButton(no);
    else
        box.setDefaultButton(yes ? yes : ok ? ok : no);
    // Escape presses Cancel when there is one, else No; with neither, Qt's own Escape handling
    // applies.
    if (cancel)
        box.setEscapeButton(cancel);
    else if (no)
        box.setEscapeButton(no);
    box.exec();
    // Clicking Cancel and closing the box without clicking any button both end as Answer::Cancel.
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == yes)
        return Answer::Yes;
    if (clicked && clicked == no)
        return Answer::No;
    if (clicked && clicked == ok)
        return Answer::Ok;
    return Answer::Cancel;
}

std::optional<QString> QtDialogs::Input(const QString& caption, const QString& prompt, const QString& value)
{
    QInputDialog dialog(Owner());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    // Sized for its prompt alone the box is narrower than its caption, which the title bar then cuts, and a text of
    // a few hundred characters shows a few words at a time.
    const QFontMetrics metrics(dialog.font());
    // The width is the largest of the natural hint, the caption's width plus twelve line heights,
    // and room for 70 average characters.
    int width = std::max({dialog.sizeHint().width(), metrics.horizontalAdvance(caption) + 12 * metrics.height(),
                          70 * metrics.averageCharWidth()});
    // The width is capped at nine tenths of the screen's available width; on an area 1920 pixels
    // wide that is at most 1728.
    if (const QScreen* screen = dialog.screen())
        width = std::min(width, screen->availableGeometry().width() * 9 / 10);
    dialog.resize(width, dialog.sizeHint().height());
    // A rejected dialog returns no value, so a cancelled prompt differs from an accepted empty
    // text.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QStringList QtDialogs::OpenFiles(const FileRequest& request)
{
    if (request.multiple)
        return QFileDialog::getOpenFileNames(Owner(), request.title, request.folder, request.filter);
    const QString file = QFileDialog::getOpenFileName(Owner(), request.title, request.folder, request.filter);
    // The single-file chooser gives an empty string on cancel, which becomes an empty list, just
    // as a cancelled multiple choice does.
    return file.isEmpty() ? QStringList() : QStringList{file};
}

QString QtDialogs::SaveFile(const FileRequest& request)
{
    // Empty options keep Qt's overwrite question; otherwise DontConfirmOverwrite turns it off.
    const QFileDialog::Options options =
        request.confirmOverwrite ? QFileDialog::Options() : QFileDialog::Options(QFileDialog::DontConfirmOverwrite);
    if (request.defaultSuffix.isEmpty())
        return QFileDialog::getSaveFileName(Owner(), request.title, request.folder, request.filter, nullptr, options);
    // The static chooser cannot add a suffix; this one does, before it asks about overwriting.
    QFileDialog dialog(Owner(), request.title, request.folder, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The overwrite option is added to the options the dialog already has rather than replacing
    // them.
    dialog.setOptions(dialog.options() | options);
    // Cancelling, or accepting with no file selected, returns an empty name, as the static chooser
    // does.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

QString QtDialogs::ChooseFolder(const QString& title, const QString& folder)
{
    return QFileDialog::getExistingDirectory(Owner(), title, folder);
}

Answer QtDialogs::ShowErrorList(TErrorsDlg& dialog)
{
    TErrorsDlgWindow window(dialog, Owner());
    // Anything but acceptance, including closing the window, counts as Cancel.
    return window.exec() == QDialog::Accepted ? Answer::Ok : Answer::Cancel;
}

#pragma once

#include <QString>

class QPrinter;
class QWidget;
class ReportPages;
class TForm2;

// The printer's windows of the reports: the preview with its print and save as PDF, and the print dialog before a
// batch print. The program installs the Qt one; tests install their own, which paint into files instead.
class PrintDialogs
{
public:
    virtual ~PrintDialogs() = default;
    // Shows the pages in a preview from which the officer prints them or saves them as PDF.
    virtual void Preview(QWidget* parent, const QString& title, const ReportPages& pages) = 0;
    // The print dialog: false when cancelled. The printer keeps the copies and collation chosen for every page
    // printed on it afterwards.
    virtual bool SetupPrinter(QWidget* parent, QPrinter& printer) = 0;
};

// The windows in force; Qt's until another is installed.
PrintDialogs& Printing();
// Installs windows and returns the ones replaced; nullptr goes back to Qt's.
PrintDialogs* InstallPrintDialogs(PrintDialogs* dialogs);

// "Печать (F7)" of the message editor: the message form of the message as the window shows it, in the preview; a
// template that cannot be used is named to the officer instead.
void PreviewMessageForm(QWidget* parent, TForm2& form);

// Qt's print preview and print dialog.
class QtPrintDialogs final : public PrintDialogs
{
public:
    void Preview(QWidget* parent, const QString& title, const ReportPages& pages) override;
    bool SetupPrinter(QWidget* parent, QPrinter& printer) override;
};

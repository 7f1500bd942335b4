#pragma once

#include <QPageLayout>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

// Filled templates laid out on the pages of a printer or a PDF file. Each document begins on a new page; every page
// carries at its foot "Страница N из M", N and M counted within its document, so that each message form of a batch
// is numbered on its own.
class ReportPages
{
public:
    explicit ReportPages(QStringList documents) : m_Documents(std::move(documents)) {}

    const QStringList& Documents() const { return m_Documents; }
    // The orientation the first document asks for with <meta name="orientation" content="landscape">; portrait
    // otherwise.
    QPageLayout::Orientation Orientation() const;

    // Paints every document onto the device, whose page layout is taken as it stands. False when the device
    // cannot be painted on (a printer that refused the job, a file that cannot be written).
    bool Paint(QPagedPaintDevice& device) const;
    // The pages of the last Paint.
    int PageCount() const { return m_Pages; }

    // An A4 PDF file of the documents, in the orientation they ask for; false with the reason in `error`.
    bool WritePdf(const QString& path, QString& error) const;

private:
    QStringList m_Documents;
    mutable int m_Pages = 0;
};

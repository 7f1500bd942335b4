#pragma once

#include "reports/ReportTemplate.h"

#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class Progress;
class QPagedPaintDevice;

// Filled templates laid out on the pages of a printer or a PDF file. Each document begins on a new page; every page
// carries at its foot "Страница N из M", N and M counted within its document, so that each message form of a batch
// is numbered on its own.
//
// A document whose rows are known (a register of thousands of messages) is laid out a slice of rows at a time, each
// slice beginning on a new page with the table's heading, and the rows that began the last page of a slice carried
// over into the next (a row running over that page's foot goes whole): the pages come out as one long table would
// give them, in far less time and memory.
class ReportPages
{
public:
    explicit ReportPages(QStringList documents) : m_Documents(std::move(documents)) {}
    // One document with the rows of its long table.
    ReportPages(QString document, RowSpans rows) : m_Documents{std::move(document)}, m_Rows{std::move(rows)} {}

    const QStringList& Documents() const { return m_Documents; }
    // The orientation the first document asks for with <meta name="orientation" content="landscape">; portrait
    // otherwise.
    QPageLayout::Orientation Orientation() const;

    // Paints every document onto the device, whose page layout is taken as it stands. False when the device
    // cannot be painted on (a printer that refused the job, a file that cannot be written).
    bool Paint(QPagedPaintDevice& device) const;
    // Lays the documents out for the device ahead of painting, with a progress bar whose stop ends it (false then).
    // The next Paint onto that device, its page and resolution unchanged, only paints: a preview, which must not
    // let input through while it is painted, is then painted in a fraction of the time.
    bool Prepare(QPagedPaintDevice& device, Progress& progress) const;
    // The pages of the last Paint.
    int PageCount() const { return m_Pages; }

    // An A4 PDF file of the documents, in the orientation they ask for, put in place only once it is whole; false
    // with the reason in `error`, or with `error` empty when the officer stopped the progress shown.
    bool WritePdf(const QString& path, QString& error, Progress* progress = nullptr) const;

    // The rows laid out together at first, and how many rows of laid-out slices are kept between counting the
    // pages and painting them (the rest are laid out again); for tests that make many slices of a few rows.
    void SetSlicing(int rowsPerSlice, int keptRows)
    {
        m_RowsPerSlice = rowsPerSlice;
        m_KeptRows = keptRows;
    }

private:
    struct Prepared;

    RowSpans RowsOf(int document) const
    {
        return document < static_cast<int>(m_Rows.size()) ? m_Rows[document] : RowSpans{};
    }

    QStringList m_Documents;
    std::vector<RowSpans> m_Rows;
    int m_RowsPerSlice = 200;
    int m_KeptRows = 10000;
    mutable int m_Pages = 0;
    mutable std::shared_ptr<Prepared> m_Prepared;
};

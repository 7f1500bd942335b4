#pragma once

#include "exchange/ExportRun.h"

#include <QDialog>
#include <optional>

class QDateEdit;
class QSpinBox;

// "Параметры выгрузки": the exchange file's date and its number of the day, before the export writes it.
class TSaveDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TSaveDlg(QWidget* parent = nullptr);

    ExportParameters Parameters() const;
    void SetParameters(const ExportParameters& parameters);

    // Shows the dialog modally on the proposal; the chosen parameters, or nothing on "Отменить".
    static std::optional<ExportParameters> Ask(QWidget* parent, const ExportParameters& proposed);

private:
    QDateEdit* m_Date;
    QSpinBox* m_Number;
};

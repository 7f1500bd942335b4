#pragma once

#include <QDialog>
#include <QString>

class QTimer;

// "О программе": one line with the program's name, its version and the regulations it follows, scrolling from
// right to left across the window. Esc or a click anywhere closes it.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // The scrolling text.
    static QString Line();
    // The left edge of the text, in pixels from the window's left edge.
    int Offset() const { return m_Offset; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Step();

    QTimer* m_Timer = nullptr;
    int m_Offset = 0;
};

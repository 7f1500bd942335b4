#include "common/LineEditWidth.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

int LineEditWidthFor(const QLineEdit* edit, const QString& sample)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QMargins margins = edit->textMargins();
    // The line edit keeps two pixels of its own on each side and one for the cursor.
    const int text = edit->fontMetrics().horizontalAdvance(sample) + margins.left() + margins.right() + 2 * 2 + 2;
    const QSize contents(text, edit->fontMetrics().height());
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, edit).width();
}

QString DigitsSample(int chars)
{
    return QString(chars, u'0');
}

QString TextSample(int chars)
{
    // "о" is about as wide as the average letter of a Russian name or address.
    return QString(chars, u'о');
}

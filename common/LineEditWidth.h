#pragma once

#include <QString>

class QLineEdit;

// The width at which a line edit shows `sample` whole, with the edit's frame and margins in its style: fields are
// sized to what they hold rather than cut.
int LineEditWidthFor(const QLineEdit* edit, const QString& sample);

// A sample of `chars` digits, for code fields, and of `chars` letters of a Russian text's average width.
QString DigitsSample(int chars);
QString TextSample(int chars);

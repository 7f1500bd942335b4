#pragma once

#include <QString>

class QWidget;

// A window's position, size and state, kept per user (organisation "Orsand", application "Mirta"), the main window's
// in the group "Placement", another window's in a group of its own. A window closed maximized reopens maximized,
// and un-maximizing it gives the stored normal bounds.
void SavePlacement(const QWidget& window, const QString& group = QStringLiteral("Placement"));
void RestorePlacement(QWidget& window, const QString& group = QStringLiteral("Placement"));

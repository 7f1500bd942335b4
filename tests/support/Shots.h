#pragma once

#include <QString>

class QWidget;

// When MIRTA_SHOTS names a folder, saves a picture of the window there as <name>.png for a person to look at.
void SaveShot(QWidget* widget, const QString& name);

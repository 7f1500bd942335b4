/*
 * Saves a widget's picture only when MIRTA_SHOTS is set. It first lets pending events run, and
 * creates the folder when it is missing.
 */
#include "Shots.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

void SaveShot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("MIRTA_SHOTS");
    if (folder.isEmpty() || !widget)
        return;
    QDir().mkpath(folder);
    QApplication::processEvents();
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

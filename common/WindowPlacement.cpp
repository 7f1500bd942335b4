/*
 * Stores and restores one window's normal rectangle and maximized flag per group in the platform's
 * per-user settings store. The rectangle stored is always the un-maximized one, and restoring
 * applies the geometry before the state. A minimized window is not stored as minimized, so it
 * reopens in its normal state.
 */
#include "common/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

void SavePlacement(const QWidget& window, const QString& group)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orsand"),
                       QStringLiteral("Mirta"));
    settings.beginGroup(group);
    // For a maximized or minimized window, geometry() is not its normal size, so normalGeometry is
    // stored instead.
    const QRect normal = window.isMaximized() || window.isMinimized() ? window.normalGeometry() : window.geometry();
    settings.setValue(QStringLiteral("NormalRect"), normal);
    settings.setValue(QStringLiteral("Maximized"), window.isMaximized());
    settings.endGroup();
}

void RestorePlacement(QWidget& window, const QString& group)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orsand"),
                       QStringLiteral("Mirta"));
    settings.beginGroup(group);
    const QRect normal = settings.value(QStringLiteral("NormalRect")).toRect();
    const bool maximized = settings.value(QStringLiteral("Maximized"), false).toBool();
    settings.endGroup();
    // With no stored value the rectangle is null and the window keeps its current geometry.
    if (normal.isValid()) {
        // A rectangle from a screen that is gone is moved back onto the primary screen.
        QRect rect = normal;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect available = screen->availableVirtualGeometry();
            // Only a rectangle with no overlap at all is moved, and its size stays; a partly
            // visible one is left where it was.
            if (!available.intersects(rect))
                rect.moveTopLeft(available.topLeft());
        }
        window.setGeometry(rect);
    }
    if (maximized) {
        // Normal first, then maximized: the window manager then keeps the stored bounds as the normal ones.
        window.setWindowState(window.windowState() & ~Qt::WindowMaximized);
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    }
}

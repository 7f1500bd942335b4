#pragma once

class QWidget;

// The main window's position, size and state, kept per user (organisation "Orsand", application "Mirta", group
// "Placement"). A window closed maximized reopens maximized, and un-maximizing it gives the stored normal bounds.
void SavePlacement(const QWidget& window);
void RestorePlacement(QWidget& window);

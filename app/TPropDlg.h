#pragma once

class QWidget;

// The settings dialog "Настройки". Execute creates it, loads the settings, shows it modally and releases it.
class TPropDlg
{
public:
    static void Execute(QWidget* parent);
};

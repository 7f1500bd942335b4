/*
 * Runs a command and turns any exception it throws into an error box, reporting success as a bool.
 */
#include "common/Guard.h"

#include "common/Dialogs.h"

#include <exception>

bool RunGuarded(const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const std::exception& error) {
        Ui().Error(QStringLiteral("Ошибка"), QString::fromUtf8(error.what()));
    } catch (...) {
        // Exceptions not derived from std::exception carry no text, so a fixed message is shown.
        Ui().Error(QStringLiteral("Ошибка"), QStringLiteral("Непредвиденная ошибка."));
    }
    return false;
}

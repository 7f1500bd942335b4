/*
 * Loads numtext by an absolute path beside the program and publishes its CalcKey through one
 * atomic pointer, which BoundCalcKey reads from any thread. BindCalcKey clears that pointer before
 * anything can fail, so every failed call leaves nullptr and returns a message for the officer.
 */
#include "control/AccountKeyLibrary.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <dlfcn.h>

namespace {
std::atomic<CalcKeyFunction> g_CalcKey{nullptr};
} // namespace

QString BindCalcKey(const QString& folder)
{
    // Cleared first, so a failed rebind never leaves a previously bound function in place.
    g_CalcKey.store(nullptr);
    const QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(QString::fromLatin1(kNumtextLibrary)));
    if (!QFile::exists(path))
        return QStringLiteral("Не найдена библиотека %1. Она должна лежать рядом с программой.").arg(path);
    // An absolute path: the library is never looked for anywhere else. It stays loaded for the whole run.
    void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        return QStringLiteral("Не удалось загрузить библиотеку %1: %2.")
            .arg(path, QString::fromLocal8Bit(reason != nullptr ? reason : "неизвестная причина"));
    }
    void* symbol = dlsym(library, "CalcKey");
    if (symbol == nullptr) {
        // Closed only when the function is missing; a library whose CalcKey was bound is never
        // closed.
        dlclose(library);
        return QStringLiteral("В библиотеке %1 нет функции CalcKey.").arg(path);
    }
    g_CalcKey.store(reinterpret_cast<CalcKeyFunction>(symbol));
    return {};
}

CalcKeyFunction BoundCalcKey()
{
    return g_CalcKey.load();
}

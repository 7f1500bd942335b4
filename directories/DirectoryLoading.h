#pragma once

#include <QString>
#include <mutex>
#include <optional>

// The two lists that are loaded in the background at start: the bank directory and the terrorist list.
enum class DirectoryList { Banks = 0, Terror = 1 };

// A load that could not use its file: the box to show, in the thread that shows boxes.
struct LoadFailure
{
    QString caption;
    QString text;
};

// Whether a list is being loaded. A list counts as loading while any load of it runs, and, at start, from before the
// background loader begins until it has finished. Loads of one list never overlap: each holds the list's load lock,
// so a reload after the settings are saved waits for a background load of the same list.
class DirectoryLoading
{
public:
    static bool IsLoading(DirectoryList list);
    static void Begin(DirectoryList list);
    static void End(DirectoryList list);
    static std::mutex& LoadLock(DirectoryList list);

    // One load: holds the load lock and counts as loading for its lifetime.
    class Scope
    {
    public:
        explicit Scope(DirectoryList list) : m_List(list), m_Lock(LoadLock(list)) { Begin(list); }
        ~Scope() { End(m_List); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        DirectoryList m_List;
        std::lock_guard<std::mutex> m_Lock;
    };
};

// which: 0 the bank directory, 1 the terrorist list. While that list is loading, tells the officer to wait and
// answers true; otherwise answers false and shows nothing.
bool IsDirectoryLoading(int which);

// The path setting as the loaders use it: trimmed, every double quote removed, ".\" relative to the working folder.
QString DirectoryFilePath(const QString& setting);

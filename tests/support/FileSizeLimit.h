#pragma once

#include <QtGlobal>
#include <csignal>
#include <sys/resource.h>

// Lowers the size this process may give a file, as a full disk would: a write past it fails with EFBIG (the
// signal it would also raise is ignored meanwhile).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        m_Handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_Saved);
        rlimit lowered = m_Saved;
        lowered.rlim_cur = static_cast<rlim_t>(bytes);
        m_Lowered = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_Saved);
        std::signal(SIGXFSZ, m_Handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Lowered() const { return m_Lowered; }

private:
    rlimit m_Saved{};
    void (*m_Handler)(int) = SIG_DFL;
    bool m_Lowered = false;
};

// Put in by LD_PRELOAD: a system whose fcntl knows no open-file-description locks, as kernels before 3.15 and some
// file systems answer.
#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
int Fcntl(int descriptor, int call, va_list arguments)
{
    void* argument = va_arg(arguments, void*);
    if (call == F_OFD_GETLK || call == F_OFD_SETLK || call == F_OFD_SETLKW) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(syscall(SYS_fcntl, descriptor, call, argument));
}
} // namespace

extern "C" {
int fcntl(int descriptor, int call, ...)
{
    va_list arguments;
    va_start(arguments, call);
    const int rc = Fcntl(descriptor, call, arguments);
    va_end(arguments);
    return rc;
}

int fcntl64(int descriptor, int call, ...)
{
    va_list arguments;
    va_start(arguments, call);
    const int rc = Fcntl(descriptor, call, arguments);
    va_end(arguments);
    return rc;
}
}

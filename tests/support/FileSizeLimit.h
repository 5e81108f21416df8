#pragma once

#include <csignal>
#include <sys/resource.h>

/** While it lives, this process cannot make a file grow past `bytes`: writes beyond come up short,
    as on a full disk. Unlike a read-only folder it binds root too, so it works in CI. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN); // a short write, not a killed process
        auto limited = saved;
        limited.rlim_cur = bytes;
        active = setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

    bool isActive() const { return active; }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

private:
    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
    bool active = false;
};

#pragma once

#include <csignal>
#include <sys/resource.h>

// Lowers the largest file this process may write, as a full disk would.
class LimiteFile
{
public:
    explicit LimiteFile(rlim_t massimo)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_prima);
        rlimit r = m_prima;
        r.rlim_cur = massimo;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~LimiteFile() { setrlimit(RLIMIT_FSIZE, &m_prima); }

private:
    rlimit m_prima{};
};

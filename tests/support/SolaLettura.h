#pragma once

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// Takes away this process's right to write into a folder.  Root writes past
// permission bits but not past a read-only file system, so as root the
// folder becomes a read-only bind mount in a mount namespace of the calling
// thread's own (nothing outside the test sees it); any other user simply
// loses the write bits.  errore() is empty when it worked.
class CartellaSolaLettura
{
public:
    explicit CartellaSolaLettura(const QString &cartella) : m_nome(QFile::encodeName(cartella))
    {
        const char *n = m_nome.constData();
        if (::geteuid() != 0) {
            if (::chmod(n, 0555) != 0)
                m_errore = QStringLiteral("chmod: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            else
                m_bit = true;
            return;
        }
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(n, n, nullptr, MS_BIND, nullptr) != 0) {
            m_errore = QStringLiteral("mount namespace: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_montata = true;
        if (::mount(nullptr, n, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            m_errore = QStringLiteral("remount ro: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~CartellaSolaLettura()
    {
        if (m_montata)
            ::umount2(m_nome.constData(), MNT_DETACH);
        if (m_bit)
            ::chmod(m_nome.constData(), 0755);
    }
    CartellaSolaLettura(const CartellaSolaLettura &) = delete;
    CartellaSolaLettura &operator=(const CartellaSolaLettura &) = delete;

    const QString &errore() const { return m_errore; }

private:
    QByteArray m_nome;
    QString m_errore;
    bool m_montata = false;
    bool m_bit = false;
};

/*
 * Makes writes fail for real, through a kernel limit or permission bits. What was changed is
 * recorded as it happens, the old limit in a file-level variable and the rest in members, and
 * clear() works from those records. The destructor calls clear() too, so a fault does not outlive
 * the object.
 */
#include "DiskFault.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/StorageNotices.h"

namespace {

rlimit g_fileSize {};

// The capability by which root writes whatever the permissions say, for the calling thread.
bool overrideWritePermissions(bool on)
{
    // Version 3 capability sets are 64 bits wide and passed as two 32-bit halves, hence the array
    // of two; pid 0 means the calling thread.
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    const unsigned bit = 1u << CAP_DAC_OVERRIDE;
    // Only the effective set changes. The permitted set keeps the bit, which is what allows a
    // later call with true to raise it again.
    if (on)
        data[0].effective |= data[0].permitted & bit;
    else
        data[0].effective &= ~bit;
    return syscall(SYS_capset, &header, data) == 0;
}

QStringList profileFolders()
{
    return { QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) };
}

} // namespace

DiskFault::DiskFault(QObject *parent)
    : QObject(parent)
{ }

DiskFault::~DiskFault()
{
    clear();
}

bool DiskFault::fill()
{
    // A second pass would save the limit already lowered to 0 as the one to restore.
    if (m_full)
        return true;
    if (getrlimit(RLIMIT_FSIZE, &g_fileSize) != 0)
        return false;
    // Growing a file past the limit raises SIGXFSZ, which ends the process by default; with the
    // signal ignored, the write returns an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = g_fileSize;
    // The hard limit stays as it was, so clear() can raise the soft one again without privileges.
    none.rlim_cur = 0;
    m_full = setrlimit(RLIMIT_FSIZE, &none) == 0;
    return m_full;
}

bool DiskFault::makeProfileReadOnly()
{
    for (const QString &folder : profileFolders()) {
        if (!QDir().mkpath(folder))
            return false;
        QStringList paths { folder };
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
        for (const QString &path : paths) {
            QFile f(path);
            if (!f.setPermissions(
                    f.permissions() & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther)))
                return false;
            // Recorded one by one, so that after a failure partway clear() still knows the paths
            // already changed.
            m_readOnly << path;
        }
    }
    if (geteuid() == 0) {
        if (!overrideWritePermissions(false))
            return false;
        m_droppedOverride = true;
    }
    // Nothing can be made in the profile now, whoever runs the test.
    QFile probe(QDir(profileFolders().first()).filePath(QStringLiteral(".probe")));
    return !probe.open(QIODevice::WriteOnly);
}

void DiskFault::clear()
{
    if (m_full) {
        setrlimit(RLIMIT_FSIZE, &g_fileSize);
        std::signal(SIGXFSZ, SIG_DFL);
        m_full = false;
    }
    if (m_droppedOverride) {
        overrideWritePermissions(true);
        m_droppedOverride = false;
    }
    for (const QString &path : std::as_const(m_readOnly)) {
        QFile f(path);
        f.setPermissions(f.permissions() | QFile::WriteOwner | QFile::WriteUser);
    }
    m_readOnly.clear();
}

void DiskFault::newRun()
{
    StorageNotices::instance()->resetForTests();
}

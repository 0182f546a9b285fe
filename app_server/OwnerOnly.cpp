#include "OwnerOnly.h"
#include <QFile>
#include <QMutex>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace srv {

bool ownerOnlyFile(const QString& path, bool create)
{
    const QByteArray p = QFile::encodeName(path);
    if (create) {
        // Only a file that did not exist is opened (O_EXCL), and its descriptor is closed before
        // another thread of this process, which comes here first, can have opened it: no lock
        // SQLite holds is lost.
        static QMutex creating;
        QMutexLocker l(&creating);
        const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0; // whatever the umask took away
            ::close(fd);
            return ok;
        }
        if (errno != EEXIST) return false;
    }
    if (::chmod(p.constData(), S_IRUSR | S_IWUSR) == 0) return true;
    return !create && errno == ENOENT;
}

} // namespace srv

// Arbitrary bytes as the provisioning file config/login.xml.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

#include "preferences/ProvisioningFile.h"

// Writes each input over one file in a temporary directory, reads it back through
// ProvisioningFile::read and folds the sizes of the results into a volatile, so that using them is
// not optimised away. Closing the file first flushes the buffered bytes before the parser opens
// the path.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("login.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    QString problem;
    const auto read = ProvisioningFile::read(path, &problem);
    volatile quint64 sink = quint64(problem.size());
    if (read)
        sink += quint64(read->domain.size() + read->user.size() + read->password.size()) + quint64(read->start);
    (void)sink;
    return 0;
}

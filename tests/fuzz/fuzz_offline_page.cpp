// Arbitrary bytes as a page that the offline store kept, read back as the app reads it; then what
// the app does with a page: weigh it for the page cache, link its nodes, write it as JSON (the
// CLI's offline show) and keep it again, which must read back. The walks must end, and soon, on
// whatever graph of shared records the bytes describe.
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "services/http/RecordJson.h"
#include "services/offline/OfflinePageCodec.h"
#include "services/valueObjects/Elementstyle.h"
#include "services/valueObjects/Tree.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    Record::registerMetaTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses: the bytes as they are (the header checked too), or after a good
    // header, so that the search spends its time on the records.
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QByteArray blob = (data[0] & 1) ? body : QByteArray("SKP1") + OfflinePageCodec::schemaFingerprint() + body;
    QString error;
    const QSharedPointer<Tree> tree = OfflinePageCodec::decode(blob, &error);
    volatile qint64 sink = error.size();
    if (tree) {
        sink += tree->footprint();
        tree->configure();
        bool tooLarge = false;
        sink += RecordJson::write(QVariant::fromValue(RecordRef(tree)), 0, &tooLarge).size();
        // What was read is kept again as it is, and reads back.
        const QByteArray again = OfflinePageCodec::encode(tree);
        if (!OfflinePageCodec::decode(again, &error))
            abort();
    }
    (void)sink;
    // Styles register themselves while a page is read; the registry lives for the run.
    Elementstyle::resetCache();
    return 0;
}

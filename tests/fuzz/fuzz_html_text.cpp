// Arbitrary text through every HTML text utility: the labels, paths and info texts a server sends
// and the query parameters of its links. The input is two texts split at the first NUL byte (the
// second is the format source, a parameter name, a separator).
#include <QGuiApplication>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "utils/HyperText.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The per-character format model needs fonts, so a GUI application (without a display).
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = bytes.indexOf('\0');
    const QString first = QString::fromUtf8(cut < 0 ? bytes : bytes.left(cut));
    const QString second = cut < 0 ? QString() : QString::fromUtf8(bytes.mid(cut + 1));

    volatile qsizetype sink = 0;
    sink += HyperText::stripHTMLWithNewLine(first).size();
    sink += HyperText::stripHTML(first).size();
    sink += HyperText::stripText(first).size();
    sink += HyperText::labelFunction(first).size();
    sink += HyperText::unCompressFormat(HyperText::compressFormat(first)).size();
    sink += HyperText::htmlEncode(first).size();
    sink += HyperText::getUrlParameters(first).size();
    sink += HyperText::addUrlParameter(first, second, second).size();
    // The format model is slow on long texts; short ones cover its paths.
    if (size < 4096) {
        sink += HyperText::copyFormat(first, second, cut % 2 == 0).size();
        sink += HyperText::leftAlign(first).size();
        sink += HyperText::addUnderLine(first).size();
    }
    (void)sink;
    return 0;
}

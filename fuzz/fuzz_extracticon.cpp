// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a file on disk, through the public entry points: the choice of reader by content
// and every reader behind it (PE, icon file, any image format Qt reads).
#include "FuzzGuiApplication.h"
#include "icons/extractIcon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {
QString g_path;
// Removes the scratch file when the fuzzer exits normally.
struct RemoveScratchFile
{
    ~RemoveScratchFile()
    {
        if (!g_path.isEmpty())
            QFile::remove(g_path);
    }
} g_removeScratchFile;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    startFuzzGuiApplication();
    // One file per process, rewritten for every input.
    g_path = QDir::temp().filePath(
        QStringLiteral("pexo-fuzz-extracticon-%1").arg(QCoreApplication::applicationPid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QFile file(g_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    const int count = iconCount(g_path);
    for (int i = 0; i < qMin(count, 4); ++i)
        extractIcon(g_path, i);
    // The pixels the catalogue keeps icons at choose other images and scale differently.
    if (count > 0)
        extractIcon(g_path, 0, StoredIconRatio);
    extractIcon(g_path, count);
    return 0;
}

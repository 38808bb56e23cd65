// SPDX-License-Identifier: GPL-3.0-or-later
// Raw bytes as a PE file: headers, section table, resource directory, icon groups and images.
#include "FuzzGuiApplication.h"
#include "icons/PeIconReader.h"

#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    startFuzzGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(reinterpret_cast<const char *>(data), qsizetype(size));
    buffer->open(QIODevice::ReadOnly);
    PeIconReader reader(std::move(buffer));
    const int count = reader.count();
    for (int i = 0; i < qMin(count, 8); ++i)
        reader.read(i);
    reader.read(count);
    return 0;
}

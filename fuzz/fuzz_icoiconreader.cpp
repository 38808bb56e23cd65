// SPDX-License-Identifier: GPL-3.0-or-later
// Raw bytes as a Windows icon file: directory, entry choice and image decoding.
#include "FuzzGuiApplication.h"
#include "icons/IcoIconReader.h"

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
    IcoIconReader reader(std::move(buffer));
    if (reader.count() > 0)
        reader.read(0);
    return 0;
}

// Shared by the fuzz drivers: the readers work on files, so each input is
// written to one scratch file per process and read back from there.
#pragma once

#include <QString>

#include <cstdint>
#include <cstdio>
#include <unistd.h>

inline QString fuzzFile(const uint8_t *data, size_t size, const char *suffix)
{
    char path[128];
    std::snprintf(path, sizeof(path), "/tmp/kivo-fuzz-%d.%s", int(getpid()), suffix);
    std::FILE *f = std::fopen(path, "wb");
    if (!f)
        __builtin_trap();
    if (size != 0 && std::fwrite(data, 1, size, f) != size)
        __builtin_trap();
    std::fclose(f);
    return QString::fromLatin1(path);
}

// The update server's version file: versions separated by blanks, each
// major.minor.patch in decimal, after an optional "VER ", compared with the
// version this build answers to, 1.3.0.
//
// An entry counts only with exactly three fields that all read as numbers;
// other entries are ignored. A text that holds no entry that counts is not a
// version file at all: the server or something between it and us answered
// with something else.
#pragma once

#include <QString>

struct VersionList
{
    enum class Result { Invalid, UpToDate, Newer };

    static constexpr int baseMajor = 1;
    static constexpr int baseMinor = 3;
    static constexpr int basePatch = 0;

    static Result check(const QString &text);
};

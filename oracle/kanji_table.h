#pragma once

#include "os/random_source.h"

#include <QString>
#include <QtGlobal>

#include <array>

namespace kojiban {

struct KanjiStone {
    qint16 number;
    QString englishName;
    QString japaneseName;
    QString description;
};

// Element 0 is stone 1; stone n's picture is picture n of the stone image list.
const std::array<KanjiStone, 50> &kanjiStones();

// Maps a draw r in [0, 1) to a stone number 1..50; never rounds to nearest.
qint16 stoneNumberFor(float r);

// Takes one value from the generator (never seeds it) and returns that stone.
const KanjiStone &drawStone(RandomSource &random);

} // namespace kojiban

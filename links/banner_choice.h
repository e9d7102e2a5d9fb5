#pragma once

#include <QString>
#include <QtGlobal>

namespace kojiban {

// Maps a draw r in [0, 1) to 1..7: r * 6 + 1 in single precision, rounded half to even. The ends
// 1 and 7 therefore get half the chance of the values between.
qint16 coBrandNumberFor(float r);

enum class BannerAction { CoBrandToFront, FullBrandToFront, Unchanged };

BannerAction bannerActionFor(qint16 value);

// The banner captions as the user reads them.
QString coBrandCaption();
QString fullBrandCaption();
QString forumBannerCaption();

} // namespace kojiban

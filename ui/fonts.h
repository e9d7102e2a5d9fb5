#pragma once

#include <QFont>
#include <QString>

namespace kojiban {

// `family` at `points`, with DejaVu Sans behind it; DejaVu Sans alone where `family` is not
// installed.
QFont installedFont(const QString &family, qreal points);
QFont verdana(qreal points, bool bold = false, bool underline = false);
// MS Sans Serif, the font of the closing screen's plain controls, or DejaVu Sans where it is
// not installed.
QFont sansSerif(qreal points);

} // namespace kojiban

#include "fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace kojiban {

// Only families that are installed are asked for: a missing one costs fontconfig a search for
// its substitutes when it is first drawn, and DejaVu Sans is what is drawn instead either way.
// styles() looks the family up by name; hasFamily() would first have fontconfig resolve it as an
// alias, and families() would copy the whole list each time.
QFont installedFont(const QString &family, qreal points) {
    const QString fallback = QStringLiteral("DejaVu Sans");
    QFont font;
    if (!QFontDatabase::styles(family).isEmpty())
        font.setFamilies({family, fallback});
    else
        font.setFamilies({fallback});
    font.setPointSizeF(points);
    return font;
}

QFont verdana(qreal points, bool bold, bool underline) {
    QFont font = installedFont(QStringLiteral("Verdana"), points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

QFont sansSerif(qreal points) {
    QFont font = installedFont(QStringLiteral("MS Sans Serif"), points);
    font.setStyleHint(QFont::SansSerif);
    font.setBold(false); // stated, so that a bold frame around the control does not pass it on
    return font;
}

} // namespace kojiban

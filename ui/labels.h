#pragma once

#include "twips.h"

#include <QColor>
#include <QFont>
#include <QLabel>

namespace kojiban {

// A label that shows its text as it stands. Width 0 means it sizes itself to the text.
QLabel *addLabel(QWidget *parent, const char *name, const QString &text, const Twips &where,
                 const QFont &font, const QColor &color);

// A block of running text, read as a paragraph rather than as a label of some control.
class Paragraph : public QLabel {
    Q_OBJECT
public:
    explicit Paragraph(QWidget *parent);
};

Paragraph *addParagraph(QWidget *parent, const char *name, const QString &text, const Twips &where,
                        const QFont &font, const QColor &color);

// Where the layout's font is missing, a stand-in may be wider: the label's font shrinks in small
// steps until its text fits in `room` (wrapped, if the label wraps), so no text is cut off.
void shrinkToFit(QLabel *label, QSize room);

// What every kind of label is given as it is made, links too: plain text in its font and
// colour, at its place. Width 0 sizes it to the text.
void setUpLabel(QLabel *label, const char *name, const QString &text, const Twips &where,
                const QFont &font, const QColor &color);

} // namespace kojiban

/*
 * Builds the kit's text labels. setUpLabel gives any label its plain text, font, colour, name and
 * place, and addLabel and addParagraph make plain and wrapping labels through it. shrinkToFit can
 * afterwards lower a label's font until its text fits.
 */
#include "labels.h"

#include "placement.h"

#include <QFontMetrics>

namespace kojiban {

void setUpLabel(QLabel *label, const char *name, const QString &text, const Twips &where,
                const QFont &font, const QColor &color) {
    label->setTextFormat(Qt::PlainText);
    // The font before the text: a label that lays its text out does so again for each.
    label->setFont(font);
    label->setText(text);
    setTextColor(label, color);
    place(label, name, where);
    // adjustSize() runs after place(), so a width of 0 takes its size from the text as laid out in
    // the label's font.
    if (where.width == 0)
        label->adjustSize();
}

QLabel *addLabel(QWidget *parent, const char *name, const QString &text, const Twips &where,
                 const QFont &font, const QColor &color) {
    auto *label = new QLabel(parent);
    setUpLabel(label, name, text, where, font, color);
    return label;
}

Paragraph::Paragraph(QWidget *parent)
    : QLabel(parent) {}

Paragraph *addParagraph(QWidget *parent, const char *name, const QString &text, const Twips &where,
                        const QFont &font, const QColor &color) {
    auto *paragraph = new Paragraph(parent);
    setUpLabel(paragraph, name, text, where, font, color);
    // Wrapping is turned on only after setUpLabel, so a width-0 paragraph was sized as one
    // unwrapped line.
    paragraph->setWordWrap(true);
    paragraph->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return paragraph;
}

void shrinkToFit(QLabel *label, QSize room) {
    QFont font = label->font();
    const auto fits = [&] {
        const QFontMetrics metrics(font);
        const int flags = label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine;
        const QRect needed = metrics.boundingRect(
            QRect(0, 0, room.width(), 100000), flags | Qt::AlignLeft | Qt::AlignTop, label->text());
        return needed.width() <= room.width() && needed.height() <= room.height();
    };
    // Quarter-point steps stop at 6 points even if the text still does not fit; for example, 8.25
    // reaches 6.0 after nine steps.
    while (!fits() && font.pointSizeF() > 6.0)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    if (font != label->font()) {
        label->setFont(font);
        // A wrapping label keeps its given size, while a single-line label is resized to its
        // smaller text.
        if (!label->wordWrap())
            label->adjustSize();
    }
}

} // namespace kojiban

/*
 * Exposes a QLineEdit to screen readers through Qt's text and editable-text accessibility
 * interfaces. Each call reads or writes the field directly, so nothing is cached and the answers
 * always match what the field holds. interface_cast hands out the two interfaces, and state
 * mirrors the field's read-only flag. Selections are reported as at most one, at index 0.
 * Character boxes are derived from the caret rectangle, and every edit passes through replaceText,
 * which rebuilds the whole text and sets it again.
 */
#include "line_field_accessible.h"

#include <QLineEdit>

namespace kojiban {

LineFieldAccessible::LineFieldAccessible(QLineEdit *field)
    : QAccessibleWidget(field, QAccessible::EditableText) {}

QLineEdit *LineFieldAccessible::field() const {
    return static_cast<QLineEdit *>(widget());
}

// The casts pick the right base address: with several bases, returning a plain this as void* would
// point the caller at the wrong sub-object.
void *LineFieldAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State LineFieldAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // editable and readOnly are always set as opposites, both from the same flag.
    state.editable = !field()->isReadOnly();
    state.readOnly = field()->isReadOnly();
    state.selectableText = true;
    return state;
}

// Only the value comes from the field's text; name, description and the rest come from the widget
// base.
QString LineFieldAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value)
        return field()->text();
    return QAccessibleWidget::text(t);
}

void LineFieldAccessible::setText(QAccessible::Text t, const QString &text) {
    if (t == QAccessible::Value)
        field()->setText(text);
    else
        QAccessibleWidget::setText(t, text);
}

// Both offsets are zeroed first, so an index other than 0, or no selection, yields 0 and 0.
void LineFieldAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !field()->hasSelectedText())
        return;
    *startOffset = field()->selectionStart();
    *endOffset = field()->selectionEnd();
}

int LineFieldAccessible::selectionCount() const {
    return field()->hasSelectedText() ? 1 : 0;
}

void LineFieldAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void LineFieldAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        field()->deselect();
}

// QLineEdit takes a start and a length, so the end is turned into a count: start 2 and end 5
// select three characters.
void LineFieldAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0)
        field()->setSelection(startOffset, endOffset - startOffset);
}

int LineFieldAccessible::cursorPosition() const {
    return field()->cursorPosition();
}

void LineFieldAccessible::setCursorPosition(int position) {
    field()->setCursorPosition(position);
}

// A negative start or a reversed range gives an empty string; mid stops at the text's end, so for
// "kanji" the range 1 to 3 gives "an".
QString LineFieldAccessible::text(int startOffset, int endOffset) const {
    if (startOffset < 0 || endOffset < startOffset)
        return {};
    return field()->text().mid(startOffset, endOffset - startOffset);
}

int LineFieldAccessible::characterCount() const {
    return int(field()->text().size());
}

QRect LineFieldAccessible::characterRect(int offset) const {
    const QString text = field()->text();
    if (offset < 0 || offset >= text.size())
        return {};
    // Measured from where the field draws its caret, which also tells how far it has scrolled.
    const QLineEdit *line = field();
    const QFontMetrics metrics = line->fontMetrics();
    const QRect caret = line->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // Example: a caret at x 50, after three characters 30 pixels wide, puts the text's start at
    // 20; offset 1, after a 10-pixel first character, then begins at x 30.
    const int origin = caret.x() - metrics.horizontalAdvance(text.left(line->cursorPosition()));
    const QRect local(origin + metrics.horizontalAdvance(text.left(offset)), caret.y(),
                      metrics.horizontalAdvance(text.at(offset)), caret.height());
    // Screen readers work in screen coordinates, so the box is mapped to global; offsetAtPoint
    // maps the other way.
    return QRect(line->mapToGlobal(local.topLeft()), local.size());
}

int LineFieldAccessible::offsetAtPoint(const QPoint &point) const {
    return field()->cursorPositionAt(field()->mapFromGlobal(point));
}

void LineFieldAccessible::scrollToSubstring(int startIndex, int /*endIndex*/) {
    // Only the start is used: the caret moves there and the field shows the text around its caret.
    field()->setCursorPosition(startIndex);
}

QString LineFieldAccessible::attributes(int offset, int *startOffset, int *endOffset) const {
    // No attributes at all, over the whole text: one run.
    const int count = characterCount();
    // An offset equal to the count, the position after the last character, still belongs to the
    // one run; anything beyond gives -1 and -1.
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return {};
    }
    *startOffset = 0;
    *endOffset = count;
    return {};
}

void LineFieldAccessible::deleteText(int startOffset, int endOffset) {
    // Deleting and inserting are replacements of a range, the insert's range being empty.
    replaceText(startOffset, endOffset, QString());
}

void LineFieldAccessible::insertText(int offset, const QString &text) {
    replaceText(offset, offset, text);
}

void LineFieldAccessible::replaceText(int startOffset, int endOffset, const QString &text) {
    QString whole = field()->text();
    // A bad range is ignored without a word. With "abc", replacing 1 to 2 with "XY" sets "aXYc".
    if (startOffset < 0 || endOffset < startOffset || endOffset > whole.size())
        return;
    field()->setText(whole.replace(startOffset, endOffset - startOffset, text));
}

} // namespace kojiban

#include "ui_kit.h"

#include "ui/colours.h"
#include "ui/identity.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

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

void place(QWidget *widget, const char *name, const Twips &where) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(where.toPixels());
}

void setTextColor(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

void setBackground(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

Panel::Panel(QWidget *parent)
    : QFrame(parent) {}

Panel *addPanel(QWidget *parent, const char *name, const Twips &where, const QColor &background) {
    auto *frame = new Panel(parent);
    place(frame, name, where);
    frame->setFrameShape(QFrame::NoFrame);
    setBackground(frame, background);
    return frame;
}

namespace {

void setUp(QLabel *label, const char *name, const QString &text, const Twips &where,
           const QFont &font, const QColor &color) {
    label->setTextFormat(Qt::PlainText);
    // The font before the text: a label that lays its text out does so again for each.
    label->setFont(font);
    label->setText(text);
    setTextColor(label, color);
    place(label, name, where);
    if (where.width == 0)
        label->adjustSize();
}

} // namespace

QLabel *addLabel(QWidget *parent, const char *name, const QString &text, const Twips &where,
                 const QFont &font, const QColor &color) {
    auto *label = new QLabel(parent);
    setUp(label, name, text, where, font, color);
    return label;
}

Paragraph::Paragraph(QWidget *parent)
    : QLabel(parent) {}

Paragraph *addParagraph(QWidget *parent, const char *name, const QString &text, const Twips &where,
                        const QFont &font, const QColor &color) {
    auto *paragraph = new Paragraph(parent);
    setUp(paragraph, name, text, where, font, color);
    paragraph->setWordWrap(true);
    paragraph->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return paragraph;
}

LinkLabel::LinkLabel(QWidget *parent, const QCursor &cursor)
    : QLabel(parent) {
    setCursor(cursor);
}

void LinkLabel::setLinkText(const QString &text) {
    // QLabel gives a label that takes the focus a text document of its own when its text is set,
    // when it is polished and when it gets the focus; a link draws its few lines without one.
    // The focus policy follows the text, so that setText() does not see it.
    setFocusPolicy(Qt::NoFocus);
    setText(text);
    // Reached with Tab after the window's other controls; a click does not move the focus.
    setFocusPolicy(Qt::TabFocus);
}

namespace {

// A click is a left press and a release over the same control; `pressed` is reset either way.
bool endsClick(const QWidget *widget, const QMouseEvent *event, bool &pressed) {
    const bool click = pressed && event->button() == Qt::LeftButton &&
                       widget->rect().contains(event->position().toPoint());
    pressed = false;
    return click;
}

} // namespace

void LinkLabel::mousePressEvent(QMouseEvent *event) {
    pressed_ = event->button() == Qt::LeftButton;
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event) {
    if (endsClick(this, event, pressed_))
        emit clicked();
}

namespace {

bool isPressKey(const QKeyEvent *event) {
    const int key = event->key();
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::NoModifier &&
           (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter);
}

// Without a visible focus a keyboard user cannot tell which control a key will press.
void drawFocusFrame(QPainter &painter, const QWidget *widget, const QColor &color, int inset) {
    QPen pen(color);
    pen.setStyle(Qt::DotLine);
    pen.setWidth(inset > 0 ? 2 : 1);
    painter.setPen(pen);
    painter.drawRect(widget->rect().adjusted(inset, inset, -inset - 1, -inset - 1));
}

void drawFocusFrame(QWidget *widget, const QColor &color, int inset) {
    QPainter painter(widget);
    drawFocusFrame(painter, widget, color, inset);
}

} // namespace

void LinkLabel::keyPressEvent(QKeyEvent *event) {
    if (isPressKey(event)) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void LinkLabel::paintEvent(QPaintEvent *) {
    // Laid out as QLabel's text document lays out plain text, so that every line stays where it
    // was, at every scale: lines as wide as the label, one below the other from its top, each
    // with its leading, drawn from the label's top-left corner, in a font without a paint device
    // as the document's is.
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QTextOption option(QStyle::visualAlignment(layoutDirection(), alignment()));
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    QTextLayout layout(text(), font());
    layout.setTextOption(option);
    layout.beginLayout();
    qreal top = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, top));
        top += line.height();
    }
    layout.endLayout();

    QPainter painter(this);
    const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    painter.setPen(palette().color(group, isEnabled() ? foregroundRole() : QPalette::Text));
    painter.setClipRect(area);
    layout.draw(&painter, area.topLeft());
    painter.setClipping(false);
    if (hasFocus())
        drawFocusFrame(painter, this, palette().color(QPalette::WindowText), 0);
}

bool LinkLabel::event(QEvent *event) {
    // QLabel makes the text document when it is polished, too.
    if (event->type() != QEvent::Polish)
        return QLabel::event(event);
    const Qt::FocusPolicy policy = focusPolicy();
    setFocusPolicy(Qt::NoFocus);
    const bool handled = QLabel::event(event);
    setFocusPolicy(policy);
    return handled;
}

void LinkLabel::focusInEvent(QFocusEvent *event) {
    // Past QLabel, which would make the text document here.
    QFrame::focusInEvent(event);
}

void LinkLabel::focusOutEvent(QFocusEvent *event) {
    QFrame::focusOutEvent(event);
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
    while (!fits() && font.pointSizeF() > 6.0)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    if (font != label->font()) {
        label->setFont(font);
        if (!label->wordWrap())
            label->adjustSize();
    }
}

LinkLabel *addLink(QWidget *parent, const char *name, const QString &text, const Twips &where,
                   const QFont &font, const QColor &color, const QCursor &cursor) {
    auto *label = new LinkLabel(parent, cursor);
    setUp(label, name, QString(), where, font, color);
    label->setLinkText(text);
    if (where.width == 0)
        label->adjustSize();
    return label;
}

PictureBox::PictureBox(QWidget *parent, bool bordered)
    : QLabel(parent)
    , bordered_(bordered) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (bordered_) {
        setFrameShape(QFrame::Box);
        setLineWidth(1);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        setPalette(palette);
    }
}

void PictureBox::setPicture(const QPixmap &picture) {
    if (picture.isNull())
        return; // keep the picture it had
    setPixmap(picture);
    if (bordered_)
        resize(picture.deviceIndependentSize().toSize() + QSize(2, 2));
}

void PictureBox::makeClickable(const QCursor &cursor) {
    clickable_ = true;
    setCursor(cursor);
    setFocusPolicy(Qt::StrongFocus);
}

void PictureBox::mousePressEvent(QMouseEvent *event) {
    pressed_ = clickable_ && event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event) {
    if (endsClick(this, event, pressed_))
        emit clicked();
    else
        QLabel::mouseReleaseEvent(event);
}

void PictureBox::keyPressEvent(QKeyEvent *event) {
    if (clickable_ && isPressKey(event)) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void PictureBox::paintEvent(QPaintEvent *event) {
    QLabel::paintEvent(event);
    // Without a visible focus a keyboard user cannot tell the picture is the thing to press.
    if (clickable_ && hasFocus())
        drawFocusFrame(this, colours::linkPink, 2);
}

PressOnceButton::PressOnceButton(const QString &text, QWidget *parent)
    : QPushButton(parent) {
    // Set here, not by the base's constructor: an accessibility event sent from there would
    // make screen readers take it for a plain, checkable button for good.
    setText(text);
    setCheckable(true);
}

Circle::Circle(QWidget *parent, const QColor &color)
    : QWidget(parent)
    , color_(color) {}

void Circle::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(color_);
    painter.setBrush(color_);
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

const QPalette &designPalette() {
    // Written out: Qt's own light palette takes the desktop theme's colours where it gives any.
    // Qt derives some of these from the others and keeps them at 16 bits a channel; so are they
    // here, so that the shades the style computes from them come out the same.
    struct Entry {
        QPalette::ColorRole role;
        QRgba64 active, disabled, inactive;
    };
    constexpr auto c = [](QRgb argb) { return QRgba64::fromArgb32(argb); };
    constexpr auto grey = [](quint16 level) {
        return QRgba64::fromRgba64(level, level, level, 0xffff);
    };
    static constexpr Entry entries[] = {
        {QPalette::WindowText, c(0xff000000), c(0xffbebebe), c(0xff000000)},
        {QPalette::Button, c(0xffefefef), c(0xffefefef), c(0xffefefef)},
        {QPalette::Light, c(0xffffffff), c(0xffffffff), c(0xffffffff)},
        {QPalette::Midlight, grey(0xcb04), grey(0xcb04), grey(0xcb04)},
        {QPalette::Dark, grey(0x9ff4), c(0xffbebebe), grey(0x9ff4)},
        {QPalette::Mid, grey(0xb890), grey(0xb890), grey(0xb890)},
        {QPalette::Text, c(0xff000000), c(0xffbebebe), c(0xff000000)},
        {QPalette::BrightText, c(0xffffffff), c(0xffffffff), c(0xffffffff)},
        {QPalette::ButtonText, c(0xff000000), c(0xffbebebe), c(0xff000000)},
        {QPalette::Base, c(0xffffffff), c(0xffefefef), c(0xffffffff)},
        {QPalette::Window, c(0xffefefef), c(0xffefefef), c(0xffefefef)},
        {QPalette::Shadow, grey(0x767b), grey(0xb1b8), grey(0x767b)},
        {QPalette::Highlight, c(0xff308cc6), c(0xff919191), c(0xff308cc6)},
        {QPalette::HighlightedText, c(0xffffffff), c(0xffffffff), c(0xffffffff)},
        {QPalette::Link, c(0xff0000ff), c(0xff0000ff), c(0xff0000ff)},
        {QPalette::LinkVisited, c(0xffff00ff), c(0xffff00ff), c(0xffff00ff)},
        {QPalette::AlternateBase, c(0xfff7f7f7), c(0xfff7f7f7), c(0xfff7f7f7)},
        {QPalette::ToolTipBase, c(0xffffffdc), c(0xffffffdc), c(0xffffffdc)},
        {QPalette::ToolTipText, c(0xff000000), c(0xff000000), c(0xff000000)},
        {QPalette::PlaceholderText, c(0x80000000), c(0x80000000), c(0x80000000)},
    };
    static const QPalette palette = [] {
        // Every role of every group is set: a palette only overrides the roles it has been
        // given, and the desktop's would fill in the rest.
        QPalette fixed;
        for (int group = 0; group < QPalette::NColorGroups; ++group)
            fixed.setBrush(static_cast<QPalette::ColorGroup>(group), QPalette::NoRole, QBrush());
        for (const Entry &entry : entries) {
            fixed.setColor(QPalette::Active, entry.role, QColor::fromRgba64(entry.active));
            fixed.setColor(QPalette::Disabled, entry.role, QColor::fromRgba64(entry.disabled));
            fixed.setColor(QPalette::Inactive, entry.role, QColor::fromRgba64(entry.inactive));
        }
        return fixed;
    }();
    return palette;
}

void makeClientArea(QWidget *area, QSize size, const QColor &ground) {
    area->setFixedSize(size);
    area->setPalette(designPalette());
    setBackground(area, ground);
}

void identifyWindow(QWidget *window, const char *name, const QIcon &icon) {
    window->setObjectName(QLatin1String(name));
    window->setWindowRole(window->objectName()); // lets scripts and window managers tell them apart
    window->setWindowTitle(QStringLiteral(KOJIBAN_TITLE));
    window->setWindowIcon(icon);
}

QWidget *addBlackClientArea(QMainWindow *window, QSize size) {
    auto *client = new QWidget(window);
    // The window's own font is for its controls; the menu bar keeps the desktop's menu font, as
    // its menus do.
    client->setFont(verdana(8.25));
    client->setObjectName(QStringLiteral("client"));
    makeClientArea(client, size, Qt::black);
    window->setCentralWidget(client);
    return client;
}

void makeFixedWindow(QWidget *window, Qt::WindowFlags extra) {
    // A plain widget without a parent is a window too, but its flags do not say so.
    Qt::WindowFlags flags = (window->windowFlags() & Qt::WindowType_Mask) | Qt::Window;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
             Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint | extra;
    window->setWindowFlags(flags);
    if (window->layout())
        window->layout()->setSizeConstraint(QLayout::SetFixedSize);
    window->adjustSize();
    window->setFixedSize(window->size());
}

} // namespace kojiban

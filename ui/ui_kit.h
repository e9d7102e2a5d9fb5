#pragma once

// The few kinds of control the windows are built from.

#include "twips.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMargins>
#include <QPalette>
#include <QPushButton>

#include <optional>

namespace kojiban {

// `family` at `points`, with DejaVu Sans behind it; DejaVu Sans alone where `family` is not
// installed.
QFont installedFont(const QString &family, qreal points);
QFont verdana(qreal points, bool bold = false, bool underline = false);
// MS Sans Serif, the font of the closing screen's plain controls, or DejaVu Sans where it is
// not installed.
QFont sansSerif(qreal points);

// Gives `widget` its object name, parent position and size.
void place(QWidget *widget, const char *name, const Twips &where);
void setTextColor(QWidget *widget, const QColor &color);
void setBackground(QWidget *widget, const QColor &color);

// A borderless panel. It only holds and colours other controls, so screen readers pass over it,
// unless it is made a status: then, while shown, it says how things stand.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget *parent);
    void makeStatus() { status_ = true; }
    bool isStatus() const { return status_; }

private:
    bool status_ = false;
};

Panel *addPanel(QWidget *parent, const char *name, const Twips &where, const QColor &background);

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

// A label that opens something when clicked, or when Enter or Space is pressed on it.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(QWidget *parent, const QCursor &cursor);
    // Sets the text, and with it the focus from the keyboard.
    void setLinkText(const QString &text);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool pressed_ = false;
};

LinkLabel *addLink(QWidget *parent, const char *name, const QString &text, const Twips &where,
                   const QFont &font, const QColor &color, const QCursor &cursor);

// A picture box with a flat one-pixel border that takes the size of its picture, keeping its
// top-left corner.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent, bool bordered = true);
    void setPicture(const QPixmap &picture);
    // Clicks, and Space or Enter while it has the focus, emit clicked().
    void makeClickable(const QCursor &cursor);
    bool isClickable() const { return clickable_; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool bordered_;
    bool clickable_ = false;
    bool pressed_ = false;
};

// A check box drawn as a push button. Its window unchecks it as soon as it is ticked, so it never
// stays pressed and each press opens something once. Screen readers are told it is a button to
// press, not a box to tick.
class PressOnceButton : public QPushButton {
    Q_OBJECT
public:
    PressOnceButton(const QString &text, QWidget *parent);
};

// A filled circle.
class Circle : public QWidget {
public:
    Circle(QWidget *parent, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor color_;
};

// The light palette that the layouts' system colours (window, text, button face and text, menu
// text) are read from: the one Qt gives with its Fusion style on a desktop without a colour
// scheme, fixed, whatever the desktop gives.
const QPalette &designPalette();

// Makes `area` a window's client area: its fixed size, its ground, and the design palette beneath
// all it holds, so that it looks the same under every colour scheme of the desktop. Set before its
// controls are made. The menu bar, menus and message boxes are not in it and keep the desktop's.
void makeClientArea(QWidget *area, QSize size, const QColor &ground);

// Names the window for Qt and for the window system, with the program's caption and icon.
void identifyWindow(QWidget *window, const char *name, const QIcon &icon);
// The black client area below the menu bar of the main and the result window.
QWidget *addBlackClientArea(QMainWindow *window, QSize size);

// Fixed border, close box only, no minimise or maximise, at the size the window has or its layout
// gives it; `extra` adds to those flags.
void makeFixedWindow(QWidget *window, Qt::WindowFlags extra = {});
// Centred frame and all: placed before it is shown with the frame the window manager gave the
// windows before it, and moved once its own frame is known (window_centring.cpp).
void centreOnScreen(QWidget *window);
// How to learn, before a window is first shown, the frame the window system will give it; asked
// while no window of ours has had a frame yet. Setting it forgets the frames seen so far.
using FrameExtentsQuery = std::optional<QMargins> (*)(QWidget *window);
void setFrameExtentsQuery(FrameExtentsQuery query);

} // namespace kojiban

#include "accessibility.h"

#include "ui/labels.h"
#include "ui/link_label.h"
#include "ui/panel.h"
#include "ui/picture_box.h"
#include "ui/press_once_button.h"
#include "windows/closing_screen.h"
#include "windows/line_field_accessible.h"

#include <QAccessibleWidget>
#include <QLineEdit>

namespace kojiban {

namespace {

// Something that does one thing when pressed: a link, a button, the clickable picture.
class PressableAccessible : public QAccessibleWidget {
public:
    PressableAccessible(
        QWidget *widget, QAccessible::Role role, std::function<void()> press,
        std::function<bool()> pressable = [] { return true; })
        : QAccessibleWidget(widget, role)
        , press_(std::move(press))
        , pressable_(std::move(pressable)) {}

    QStringList actionNames() const override {
        return pressable_() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString &action) override {
        if (action == pressAction() && pressable_() && widget()->isEnabled())
            press_();
    }
    // No key bindings: Orca reads them as the control's shortcut ("Space" after every button),
    // and Enter and Space are what any focused control answers.
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    std::function<void()> press_;
    std::function<bool()> pressable_;
};

// A label's own text is its name unless it was given another.
class LinkAccessible : public PressableAccessible {
public:
    explicit LinkAccessible(LinkLabel *label)
        : PressableAccessible(label, QAccessible::Link, [label] { emit label->clicked(); }) {}
    QString text(QAccessible::Text t) const override {
        const auto *label = static_cast<const QLabel *>(widget());
        if (t == QAccessible::Name && label->accessibleName().isEmpty())
            return label->text();
        return PressableAccessible::text(t);
    }
};

// The caption, without its access-key marker, names the button.
class PressOnceAccessible : public PressableAccessible {
public:
    explicit PressOnceAccessible(PressOnceButton *button)
        : PressableAccessible(button, QAccessible::Button, [button] { button->click(); }) {}
    QString text(QAccessible::Text t) const override {
        const auto *button = static_cast<const QPushButton *>(widget());
        if (t == QAccessible::Name && button->accessibleName().isEmpty())
            return QString(button->text()).remove(QLatin1Char('&'));
        if (t == QAccessible::Accelerator) {
            const QKeySequence key = QKeySequence::mnemonic(button->text());
            return key.toString(QKeySequence::NativeText);
        }
        return PressableAccessible::text(t);
    }
};

// A picture that starts something is a button; the others are images.
QAccessibleInterface *pictureAccessible(PictureBox *box) {
    return new PressableAccessible(
        box, box->isClickable() ? QAccessible::Button : QAccessible::Graphic,
        [box] { emit box->clicked(); }, [box] { return box->isClickable(); });
}

// A panel is passed over as a filler, unless it is a status.
class PanelAccessible : public QAccessibleWidget {
public:
    explicit PanelAccessible(Panel *panel)
        : QAccessibleWidget(panel) {}
    QAccessible::Role role() const override {
        return static_cast<const Panel *>(widget())->isStatus() ? QAccessible::StatusBar
                                                                : QAccessible::Client;
    }
};

// Drawn, but nothing a reader should say.
class HiddenAccessible : public QAccessibleWidget {
public:
    HiddenAccessible(QWidget *widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role) {}
    QAccessible::State state() const override {
        QAccessible::State hidden = QAccessibleWidget::state();
        hidden.invisible = true;
        return hidden;
    }
};

// Its text is its name, as a label's is.
class ParagraphAccessible : public QAccessibleWidget {
public:
    explicit ParagraphAccessible(Paragraph *paragraph)
        : QAccessibleWidget(paragraph, QAccessible::Paragraph) {}
    QString text(QAccessible::Text t) const override {
        const auto *label = static_cast<const QLabel *>(widget());
        if (t == QAccessible::Name && label->accessibleName().isEmpty())
            return label->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object) {
    if (className == QLatin1String(LinkLabel::staticMetaObject.className()))
        return new LinkAccessible(static_cast<LinkLabel *>(object));
    if (className == QLatin1String(PictureBox::staticMetaObject.className()))
        return pictureAccessible(static_cast<PictureBox *>(object));
    if (className == QLatin1String(PressOnceButton::staticMetaObject.className()))
        return new PressOnceAccessible(static_cast<PressOnceButton *>(object));
    if (className == QLatin1String(Panel::staticMetaObject.className()))
        return new PanelAccessible(static_cast<Panel *>(object));
    if (className == QLatin1String(Paragraph::staticMetaObject.className()))
        return new ParagraphAccessible(static_cast<Paragraph *>(object));
    if (className == QLatin1String("QLineEdit"))
        return new LineFieldAccessible(static_cast<QLineEdit *>(object));
    // The program's bare frames are the lines between the parts of a window: decoration, which a
    // reader would only announce as a nameless "separator".
    if (className == QLatin1String("QFrame"))
        return new HiddenAccessible(static_cast<QWidget *>(object), QAccessible::Separator);
    // A message box's row of buttons would be a nameless panel; it only holds them.
    if (className == QLatin1String("QDialogButtonBox"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Client);
    // A plain top-level widget would be a nameless filler. The closing screen asks something of
    // the user, as a dialog does, and screen readers read a dialog's texts with its title as it
    // opens: the appeal is heard on arrival, before the focused Exit button.
    if (className == QLatin1String(ClosingScreen::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Dialog);
    return nullptr;
}

} // namespace

void installAccessibility() {
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
}

} // namespace kojiban

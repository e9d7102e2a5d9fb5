#include "popup_menus.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace kojiban {

namespace {

// Lives as long as `context`, or until the popup has hidden or gone.
class PopupWatch : public QObject {
public:
    PopupWatch(QObject *context, QWidget *popup, std::function<void()> closed)
        : QObject(context)
        , popup_(popup)
        , closed_(std::move(closed)) {
        popup->installEventFilter(this);
        connect(popup, &QObject::destroyed, this, &PopupWatch::closed);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Hide)
            closed();
        return false;
    }

private:
    void closed() {
        if (done_)
            return;
        done_ = true;
        if (popup_)
            popup_->removeEventFilter(this);
        // Queued on the context, so that a parent menu the closing one hands over to is known.
        QMetaObject::invokeMethod(parent(), std::move(closed_), Qt::QueuedConnection);
        deleteLater();
    }

    QPointer<QWidget> popup_;
    std::function<void()> closed_;
    bool done_ = false;
};

} // namespace

bool ApplicationPopupMenus::callWhenClosed(QObject *context, std::function<void()> closed) {
    QWidget *popup = QApplication::activePopupWidget();
    if (!popup)
        return false;
    new PopupWatch(context, popup, std::move(closed));
    return true;
}

} // namespace kojiban

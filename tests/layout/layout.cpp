// Prints where the program's own windows put the controls that the end-to-end tests and the
// benchmark click or look at, in pixels of each window's client area (below the menu bar of a
// window that has one), one name a line, for the shell's `eval` and for Python alike:
//
//   MAIN_CLIENT=(438 309)            a client area's width and height
//   PIC_KANJI=(220 145)              a point to click: the middle of the control
//   PIC_KANJI_RECT=(111 104 218 82)  left, top, width and height of the control
//
// and after each a comment naming the window and the control. The windows are built offscreen,
// through the program's Application, on the test doubles: nothing reaches a screen, a browser,
// the settings file, the single-instance lock or a message box. Prints nothing and ends with
// status 1 when a control is missing or a point would not land on its control.

#include "app/application.h"
#include "doubles/doubles.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMainWindow>

#include <algorithm>
#include <cstdio>

namespace {

using namespace kojiban;

// What is printed for a control.
enum class Print {
    Middle,
    // Close to the left edge, at half height: for a control whose middle another window covers
    // when the tests click it.
    LeftEnd,
    Rectangle,
    // The strip of a framed panel above its controls, where its title is.
    TitleStrip,
};

constexpr int leftEndInset = 7;

struct Failure {
    QString what;
};

QWidget *clientOf(QWidget *window) {
    if (auto *main = qobject_cast<QMainWindow *>(window))
        return main->centralWidget();
    return window;
}

// The part of the control that its containers do not cut off, in client coordinates.
QRect visibleRect(const QWidget *client, const QWidget *control) {
    QRect rect(control->mapTo(client, QPoint()), control->size());
    for (const QWidget *w = control->parentWidget(); w && w != client; w = w->parentWidget())
        rect &= QRect(w->mapTo(client, QPoint()), w->size());
    return rect & client->rect();
}

class Printer {
public:
    void size(const char *name, QWidget *window) {
        const QSize size = clientOf(window)->size();
        line(name, {size.width(), size.height()},
             window->objectName() + (qobject_cast<QMainWindow *>(window)
                                         ? QStringLiteral(": client area below the menu bar")
                                         : QStringLiteral(": client area")));
    }

    void control(const char *name, QWidget *window, const char *objectName, Print what) {
        const QString label = window->objectName() + QLatin1Char('.') + QLatin1String(objectName);
        auto *found = window->findChild<QWidget *>(QLatin1String(objectName));
        if (!found)
            throw Failure{label + QStringLiteral(": no such control")};
        QWidget *client = clientOf(window);
        const QRect rect = visibleRect(client, found);
        if (rect.isEmpty())
            throw Failure{label + QStringLiteral(": not within its window's client area")};
        if (what == Print::TitleStrip) {
            int top = rect.height();
            for (const QWidget *child : found->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (child->isVisibleTo(found))
                    top = std::min(top, child->y());
            line(name, {rect.x(), rect.y(), rect.width(), top}, label + QStringLiteral(", title"));
            return;
        }
        if (what == Print::Rectangle) {
            line(name, {rect.x(), rect.y(), rect.width(), rect.height()}, label);
            return;
        }
        const QPoint point(what == Print::LeftEnd ? rect.x() + leftEndInset
                                                  : rect.x() + rect.width() / 2,
                           rect.y() + rect.height() / 2);
        // A click there must reach the control, not whatever lies on top of it.
        const QWidget *hit = client->childAt(point);
        if (hit != found && !found->isAncestorOf(hit))
            throw Failure{label + QStringLiteral(": (%1 %2) lands on %3")
                                      .arg(point.x())
                                      .arg(point.y())
                                      .arg(hit ? hit->objectName() : QStringLiteral("nothing"))};
        line(name, {point.x(), point.y()},
             label + (what == Print::LeftEnd ? QStringLiteral(", left end")
                                             : QStringLiteral(", middle")));
    }

    const QByteArray &text() const { return text_; }

private:
    void line(const char *name, std::initializer_list<int> numbers, const QString &comment) {
        QStringList values;
        for (int n : numbers)
            values << QString::number(n);
        text_ += QStringLiteral("%1=(%2)  # %3\n")
                     .arg(QLatin1String(name), values.join(QLatin1Char(' ')), comment)
                     .toUtf8();
    }

    QByteArray text_;
};

} // namespace

int main(int argc, char *argv[]) {
    // Never on a screen; a platform given with -platform still wins, to compare with one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.*=false"));
    QApplication qtApp(argc, argv);
    // As the program asks for it: the style decides the menu bar, the fonts decide the labels.
    setUpQtApplication();

    test::FakeServices fakes;
    Printer out;
    try {
        Application app(fakes.services);
        frmMain &main = app.main();
        frmDisplay &display = app.display();
        frmNagScreen2 &nag = app.nagScreen();
        // The program opens the About box only modally; here it is built on its own, without
        // an event loop of its own.
        modHelp help(fakes.urls);
        const SharedPictures pictures;
        frmAbout about(help, pictures);
        // Shown, offscreen, so that what covers what is as on a screen.
        for (QWidget *window : std::initializer_list<QWidget *>{&main, &display, &nag, &about})
            window->show();

        out.size("MAIN_CLIENT", &main);
        out.control("PIC_KANJI", &main, "PicKanji", Print::Middle);
        out.control("PIC_KANJI_RECT", &main, "PicKanji", Print::Rectangle);
        out.control("PLEASE_WAIT_RECT", &main, "picMessage", Print::Rectangle);
        // The About box, in the middle of the screen, covers the middle of this strip.
        out.control("MAIN_FORUM", &main, "Label61", Print::LeftEnd);
        // Both banners lie here; the one in front answers.
        out.control("MAIN_BANNER", &main, "lblFullBrand", Print::Middle);

        out.size("DISPLAY_CLIENT", &display);
        out.control("DISPLAY_FORUM", &display, "Label61", Print::Middle);
        out.control("DISPLAY_BANNER", &display, "lblFullBrand", Print::Middle);
        out.control("DISPLAY_BACK", &display, "cmdOK", Print::Middle);
        out.control("DISPLAY_EXIT", &display, "cmdExit", Print::Middle);

        out.size("ABOUT_CLIENT", &about);
        out.control("ABOUT_HOME", &about, "lblHomePage", Print::Middle);
        out.control("ABOUT_DETAILS", &about, "lblCoBrand", Print::Middle);

        out.size("NAG_CLIENT", &nag);
        out.control("NAG_EXIT", &nag, "cmdClose", Print::Middle);
        out.control("NAG_VISIT", &nag, "Check1", Print::Middle);
        out.control("NAG_SOFTWARES", &nag, "lblGoToHome", Print::Middle);
        out.control("NAG_NAME", &nag, "txtName", Print::Middle);
        out.control("NAG_EMAIL", &nag, "txtEmail", Print::Middle);
        out.control("NAG_FRIEND_EMAIL", &nag, "txtFriendEmail", Print::Middle);
        out.control("NAG_FRIEND_NAME", &nag, "txtFriendName", Print::Middle);
        out.control("NAG_SUBMIT", &nag, "cmdSubmit", Print::Middle);

        // Where each window shows a text, for the checks that it can be read:
        // TEXT_<window>_<control>.
        const auto texts = [&](const char *window, QWidget *form,
                               std::initializer_list<const char *> controls) {
            for (const char *control : controls) {
                const QByteArray name = QByteArray("TEXT_") + window + '_' + control;
                out.control(name.constData(), form, control, Print::Rectangle);
            }
        };
        texts("MAIN", &main, {"Label61", "Label5", "Label4", "lblClickMessage", "lblFullBrand"});
        texts("DISPLAY", &display,
              {"Label61", "Label2", "lblEnglishName", "Label3", "lblJapaneseNme", "Label4",
               "lblDescription", "lblFullBrand", "cmdOK", "cmdExit"});
        texts("ABOUT", &about,
              {"Label2", "Label1", "lblHomePage", "Label3", "lblCoBrand", "cmdOK"});
        texts("NAG", &nag,
              {"lblNagScreen2Caption", "Label2", "Check1", "cmdClose", "txtName", "txtEmail",
               "txtFriendName", "txtFriendEmail", "cmdSubmit", "Label3", "lblGoToHome"});
        out.control("TEXT_NAG_Frame2", &nag, "Frame2", Print::TitleStrip);
        out.control("TEXT_NAG_Frame6", &nag, "Frame6", Print::TitleStrip);
    } catch (const Failure &failure) {
        std::fprintf(stderr, "kojiban_layout: %s\n", qPrintable(failure.what));
        return 1;
    }
    std::fwrite(out.text().constData(), 1, static_cast<size_t>(out.text().size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Prints where the program's own windows put the controls that the end-to-end tests and the
// benchmark click or look at, in pixels of each window's client area (below the menu bar of a
// window that has one), one name a line, for the shell's `eval` and for Python alike:
//
//   MAIN_CLIENT=(438 309)            a client area's width and height
//   KANJI_PICTURE=(220 145)              a point to click: the middle of the control
//   KANJI_PICTURE_RECT=(111 104 218 82)  left, top, width and height of the control
//
// and after each a comment naming the window and the control. The windows are built offscreen,
// through the program's Application, on the test doubles: nothing reaches a screen, a browser,
// the settings file, the single-instance lock or a message box. Prints nothing and ends with
// status 1 when a control is missing or a point would not land on its control.

#include "app/application.h"
#include "doubles/doubles.h"
#include "oracle/kanji_table.h"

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
        MainWindow &main = app.mainWindow();
        ResultWindow &display = app.resultWindow();
        ClosingScreen &nag = app.closingScreen();
        // The program opens the About box only modally; here it is built on its own, without
        // an event loop of its own.
        PageOpener help(fakes.urls);
        const SharedPictures pictures;
        AboutBox about(help, pictures);
        // Shown, offscreen, so that what covers what is as on a screen.
        // The result window's texts as wide as any stone's: the longest name and description.
        KanjiStone widest{};
        for (const KanjiStone &stone : kanjiStones()) {
            for (auto [have, candidate] : {std::pair{&widest.englishName, &stone.englishName},
                                           std::pair{&widest.japaneseName, &stone.japaneseName},
                                           std::pair{&widest.description, &stone.description}})
                if (candidate->size() > have->size())
                    *have = *candidate;
        }
        display.showReading(pictures.stonePicture(1), widest);
        for (QWidget *window : std::initializer_list<QWidget *>{&main, &display, &nag, &about})
            window->show();

        out.size("MAIN_CLIENT", &main);
        out.control("KANJI_PICTURE", &main, "kanjiPicture", Print::Middle);
        out.control("KANJI_PICTURE_RECT", &main, "kanjiPicture", Print::Rectangle);
        out.control("PLEASE_WAIT_RECT", &main, "pleaseWaitPanel", Print::Rectangle);
        // The About box, in the middle of the screen, covers the middle of this strip.
        out.control("MAIN_FORUM", &main, "forumBanner", Print::LeftEnd);
        // Both banners lie here; the one in front answers.
        out.control("MAIN_BANNER", &main, "fullBrandBanner", Print::Middle);

        out.size("RESULT_CLIENT", &display);
        out.control("RESULT_FORUM", &display, "forumBanner", Print::Middle);
        out.control("RESULT_BANNER", &display, "fullBrandBanner", Print::Middle);
        out.control("RESULT_BACK", &display, "backButton", Print::Middle);
        out.control("RESULT_EXIT", &display, "exitButton", Print::Middle);

        out.size("ABOUT_CLIENT", &about);
        out.control("ABOUT_HOME", &about, "homePageLink", Print::Middle);
        out.control("ABOUT_DETAILS", &about, "detailsLink", Print::Middle);

        out.size("CLOSING_CLIENT", &nag);
        out.control("CLOSING_EXIT", &nag, "exitButton", Print::Middle);
        out.control("CLOSING_VISIT", &nag, "visitButton", Print::Middle);
        out.control("CLOSING_SOFTWARES", &nag, "softwaresLink", Print::Middle);
        out.control("CLOSING_NAME", &nag, "nameField", Print::Middle);
        out.control("CLOSING_EMAIL", &nag, "emailField", Print::Middle);
        out.control("CLOSING_FRIEND_EMAIL", &nag, "friendEmailField", Print::Middle);
        out.control("CLOSING_FRIEND_NAME", &nag, "friendNameField", Print::Middle);
        out.control("CLOSING_SUBMIT", &nag, "referButton", Print::Middle);

        // Where each window shows a text, for the checks that it can be read:
        // TEXT_<window>_<control>.
        const auto texts = [&](const char *window, QWidget *form,
                               std::initializer_list<const char *> controls) {
            for (const char *control : controls) {
                const QByteArray name = QByteArray("TEXT_") + window + '_' + control;
                out.control(name.constData(), form, control, Print::Rectangle);
            }
        };
        texts("MAIN", &main,
              {"forumBanner", "welcomeLabel", "thinkLabel", "clickPromptLabel", "fullBrandBanner"});
        texts("RESULT", &display,
              {"forumBanner", "englishNameHeading", "englishNameLabel", "japaneseNameHeading",
               "japaneseNameLabel", "descriptionHeading", "descriptionLabel", "fullBrandBanner",
               "backButton", "exitButton"});
        texts("ABOUT", &about,
              {"titleLabel", "aboutText", "homePageLink", "businessLabel", "detailsLink",
               "okButton"});
        texts("CLOSING", &nag,
              {"titleLabel", "appealLabel", "visitButton", "exitButton", "nameField", "emailField",
               "friendNameField", "friendEmailField", "referButton", "softwaresText",
               "softwaresLink"});
        out.control("TEXT_CLOSING_referralBox", &nag, "referralBox", Print::TitleStrip);
        out.control("TEXT_CLOSING_softwaresBox", &nag, "softwaresBox", Print::TitleStrip);
    } catch (const Failure &failure) {
        std::fprintf(stderr, "kojiban_layout: %s\n", qPrintable(failure.what));
        return 1;
    }
    std::fwrite(out.text().constData(), 1, static_cast<size_t>(out.text().size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Saves a picture of every window in every state it shows: the check that a change made for
// speed changes nothing on the screen. Run before and after it, on each platform and scale, and
// compare the two folders with bench/compare-grabs.sh:
//
//   grab DIR                              (the platform and scale from the environment)
//
// The windows are built through the program's Application on the test doubles, as
// kojiban_layout builds them. States: the main window idle, with the co-brand banner in front,
// waiting; a reading of every stone in the result window; the closing screen; the About box; and
// in each window, every control that takes the focus, focused in turn.

#include "app/application.h"
#include "doubles/doubles.h"
#include "windows/about_box.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>

namespace {

using namespace kojiban;

class Grabber {
public:
    explicit Grabber(QDir dir)
        : dir_(std::move(dir)) {}

    void save(QWidget *window, const QString &state) {
        QCoreApplication::processEvents();
        const QString name = window->objectName() + QLatin1Char('-') + state + ".png";
        if (!window->grab().toImage().save(dir_.filePath(name)))
            failed_ = true;
        ++count_;
    }

    // The window as it is, and again with each control that takes the focus focused.
    void saveWithFocus(QWidget *window, const QString &state) {
        save(window, state);
        window->activateWindow();
        QApplication::setActiveWindow(window);
        int n = 0;
        for (QWidget *control : window->findChildren<QWidget *>()) {
            if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(window))
                continue;
            control->setFocus(Qt::TabFocusReason);
            save(window, state + QStringLiteral("-focus%1-").arg(n++) + control->objectName());
        }
    }

    int count() const { return count_; }
    bool failed() const { return failed_; }

private:
    QDir dir_;
    int count_ = 0;
    bool failed_ = false;
};

} // namespace

int main(int argc, char *argv[]) {
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.*=false"));
    QApplication qtApp(argc, argv);
    setUpQtApplication();
    if (argc != 2) {
        std::fprintf(stderr, "usage: grab DIR\n");
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral(".")))
        return 1;

    test::FakeServices fakes;
    Grabber grabber(dir);
    {
        Application app(fakes.services);
        MainWindow &main = app.mainWindow();
        main.show();
        grabber.saveWithFocus(&main, QStringLiteral("idle"));
        main.applyBannerAction(BannerAction::CoBrandToFront);
        grabber.saveWithFocus(&main, QStringLiteral("cobrand"));
        main.applyBannerAction(BannerAction::FullBrandToFront);
        main.showWaiting();
        grabber.save(&main, QStringLiteral("waiting"));
        main.showIdle();

        for (int stone = 1; stone <= 50; ++stone) {
            fakes.random.values.push_back((static_cast<float>(stone - 1) + 0.5f) / 50.0f);
            auto &clock = fakes.clock;
            QTimer::singleShot(0, &app, [&clock] { clock.advance(std::chrono::seconds(3)); });
            app.readingFlow().drawStone();
            ResultWindow &display = app.resultWindow();
            const QString state = QStringLiteral("reading%1").arg(stone, 2, 10, QLatin1Char('0'));
            if (stone == 1)
                grabber.saveWithFocus(&display, state);
            else
                grabber.save(&display, state);
            app.goBack();
        }

        ClosingScreen &nag = app.closingScreen();
        nag.show();
        grabber.saveWithFocus(&nag, QStringLiteral("shown"));
        nag.hide();

        PageOpener help(fakes.urls);
        const SharedPictures pictures;
        AboutBox about(help, pictures);
        about.show();
        grabber.saveWithFocus(&about, QStringLiteral("shown"));
    }
    std::printf("grab: %d pictures in %s\n", grabber.count(), argv[1]);
    return grabber.failed() ? 1 : 0;
}

// The yardstick for start-up time and memory: the least a Qt Widgets program needs to show a
// window like the main window (same client size, a menu bar, three labels, one picture), and
// nothing of the program's own code. With --bare it asks for no style and no named font either:
// the second yardstick, what any Qt window of this kind costs.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const bool bare = QApplication::arguments().contains(QStringLiteral("--bare"));
    if (!bare)
        QApplication::setStyle(QStringLiteral("Fusion"));

    QMainWindow window;
    window.setWindowRole(bare ? QStringLiteral("bare") : QStringLiteral("baseline"));
    window.setWindowTitle(QStringLiteral("Baseline"));

    auto *client = new QWidget(&window);
    client->setFixedSize(438, 309);
    client->setAutoFillBackground(true);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, QColor(128, 255, 255));
    client->setPalette(palette);
    window.setCentralWidget(client);

    QFont bold = bare ? QFont() : QFont(QStringLiteral("Verdana"), 8);
    bold.setBold(true);
    const char *texts[] = {"Welcome", "Think about the problem", "Click on the picture"};
    int top = 16;
    for (const char *text : texts) {
        auto *label = new QLabel(QString::fromLatin1(text), client);
        label->setFont(bold);
        label->move(32, top);
        top += 24;
    }

    // Read from the source tree by path, through the same JPEG plug-in the program uses.
    auto *picture = new QLabel(client);
    picture->setPixmap(QPixmap(QStringLiteral(KOJIBAN_BASELINE_PICTURE)));
    picture->setGeometry(110, 90, 216, 80);

    QMenu *file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"), &app, &QApplication::quit);
    QMenu *help = window.menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&About"));

    window.setFixedSize(window.sizeHint());
    window.show();
    return app.exec();
}

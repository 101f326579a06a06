// The floor the tray process is measured against: what any Qt Widgets tray application costs. A bare
// Qt 6 tray icon (a 22 px orange disc) that swaps its image once a second (the disc and a dimmed disc,
// as a blinking record dot does) and sets its tooltip to the time, and a 340 px wide window built on the
// first click on the icon; a click shows it under the icon, the next hides it.
// With --toast it also shows, at the start, what the application's default active-timer toast costs: a
// 340 x 80 frameless window with three texts in the toast's fonts (a title, a task name, a monospaced
// elapsed time), shown for 5 s, then deleted and the freed heap given back to the system.
//   pendlow-bare-tray [--toast]
#include <QApplication>
#include <QDateTime>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>
#include <memory>

#include <malloc.h>

namespace {
constexpr int windowWidth = 340;
constexpr int windowHeight = 420;
constexpr int toastWidth = 340;
constexpr int toastHeight = 80;
constexpr int toastMs = 5000;

std::unique_ptr<QWidget> buildWindow() {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window->setFixedSize(windowWidth, windowHeight);
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(new QLabel(QStringLiteral("Bare tray")));
    layout->addStretch();
    return window;
}

QFont sized(QFont font, int pixels, QFont::Weight weight) {
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The toast's texts as the application sets them: "Timer Running" in the application font at 14 px
// demi-bold, the task at 12 px, the elapsed time in the system's fixed font at 16 px bold.
QWidget* showToast() {
    auto* toast = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    toast->setFixedSize(toastWidth, toastHeight);
    auto* row = new QHBoxLayout(toast);
    row->setContentsMargins(16, 16, 16, 16);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Timer Running"), toast);
    title->setFont(sized(QApplication::font(), 14, QFont::DemiBold));
    auto* task = new QLabel(QStringLiteral("Write report"), toast);
    task->setFont(sized(QApplication::font(), 12, QFont::Normal));
    texts->addWidget(title);
    texts->addWidget(task);
    auto* elapsed = new QLabel(QStringLiteral("0:25:00"), toast);
    elapsed->setFont(sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), 16, QFont::Bold));
    row->addLayout(texts, 1);
    row->addWidget(elapsed);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        toast->move(available.right() - toastWidth, available.bottom() - toastHeight - 10);
    }
    toast->show();
    return toast;
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const auto disc = [](const QColor& colour) {
        QImage image(22, 22, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(2, 2, 18, 18));
        painter.end();
        return QIcon(QPixmap::fromImage(image));
    };
    const QIcon frames[] = {disc(QColor(0xff, 0x95, 0x00)), disc(QColor(0xff, 0x95, 0x00, 0x60))};
    QSystemTrayIcon tray(frames[0]);
    tray.setToolTip(QStringLiteral("bare"));
    tray.show();
    QTimer clock;
    clock.setInterval(1000);
    int second = 0;
    QObject::connect(&clock, &QTimer::timeout, &tray, [&] {
        ++second;
        tray.setIcon(frames[second % 2]);
        tray.setToolTip(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")));
    });
    clock.start();

    if (argc > 1 && std::strcmp(argv[1], "--toast") == 0) {
        QWidget* toast = showToast();
        QTimer::singleShot(toastMs, &app, [toast] {
            delete toast;
            malloc_trim(0);
        });
    }

    std::unique_ptr<QWidget> window;
    QObject::connect(&tray, &QSystemTrayIcon::activated, &tray, [&](QSystemTrayIcon::ActivationReason) {
        if (!window) {
            window = buildWindow();
        }
        if (window->isVisible()) {
            window->hide();
            return;
        }
        const QRect icon = tray.geometry();
        QRect place(QPoint(icon.center().x() - windowWidth / 2, icon.bottom() + 4), window->size());
        if (const QScreen* screen = QGuiApplication::screenAt(icon.center())) {
            const QRect available = screen->availableGeometry();
            place.moveLeft(std::clamp(place.left(), available.left(), available.right() - windowWidth));
        }
        window->move(place.topLeft());
        window->show();
    });
    return QApplication::exec();
}

// The floor the tray process is measured against: what any Qt Widgets tray application costs. A bare
// Qt 6 tray icon (a 22 px orange disc) that swaps its image once a second (the disc and a dimmed disc,
// as a blinking record dot does) and sets its tooltip to the time, and a 340 px wide window built on the
// first click on the icon; a click shows it under the icon, the next hides it.
//   pendlow-bare-tray
#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {
constexpr int windowWidth = 340;
constexpr int windowHeight = 420;

std::unique_ptr<QWidget> buildWindow() {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window->setFixedSize(windowWidth, windowHeight);
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(new QLabel(QStringLiteral("Bare tray")));
    layout->addStretch();
    return window;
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

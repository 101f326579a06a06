// The pieces every task row shares: the status dot, the context menu (its entries, what each does,
// what a row without a task may not do), the right click that opens it, the hover highlight around
// it, and truncation by user-perceived characters.
#include "support/AppStateFixture.h"
#include "support/TaskAwait.h"
#include "support/TestMain.h"

#include "core/CharacterTruncation.h"
#include "core/SettingsFileService.h"
#include "platform/web/PopupBrowserService.h"
#include "services/clickup/AvatarImageCache.h"
#include "services/clickup/ClickUpAssignee.h"
#include "services/clickup/TaskNameCleaner.h"
#include "support/TestSettings.h"
#include "ui/alerts/ActiveTimerToastView.h"
#include "ui/clickup/MenuBarAssigneeIcon.h"
#include "ui/clickup/StatusBadge.h"
#include "ui/kit/RowStyle.h"
#include "ui/kit/TaskContextMenu.h"
#include "ui/menubar/ClickUpSearchResultRow.h"
#include "ui/menubar/MenuBarView.h"
#include "ui/menubar/PlanningTaskRow.h"
#include "ui/menubar/TimeEntryGroupRow.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
// A page opener that does nothing with the address and title it gets, for the menus whose open
// entry is not under test.
const TaskContextMenu::PageOpener openNowhere = [](const QUrl&, const QString&) {};
// One task address shared by every menu and row built here; the browser test checks that its
// string form is the last argument the helper program receives.
const QUrl taskUrl(QStringLiteral("https://app.clickup.com/t/86abc"));

// Flattens a menu into its entry texts in order, with "--" for each separator, so one QStringList
// comparison checks both the entries and where the separators fall.
QStringList entryTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    }
    return texts;
}

// The text a tool tip shows, read the way QToolTip reads it: as HTML whenever it looks like some.
QString shownToolTip(const QString& toolTip) {
    // Qt::mightBeRichText is the same guess QToolTip makes, so a string without tag-like text
    // comes back unchanged and is compared as it is.
    if (!Qt::mightBeRichText(toolTip)) {
        return toolTip;
    }
    // Otherwise the text is parsed as HTML and only its plain text is kept: "<b>Q3 report</b>"
    // shows as "Q3 report", and "R&amp;D" shows as "R&D". Either way the result no longer equals
    // the raw name, so the contains checks below fail.
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

// The tool tips of the widget and its children that are not empty.
QStringList shownToolTips(const QWidget& widget) {
    QStringList tips;
    // The list starts with the widget itself, so a tool tip set on the row is found as well as the
    // ones on its labels. findChildren searches recursively, so nested children count too.
    QList<const QWidget*> widgets{&widget};
    for (const QWidget* child : widget.findChildren<QWidget*>()) {
        widgets.append(child);
    }
    for (const QWidget* each : widgets) {
        // Widgets without a tool tip add nothing, so an empty list means that no widget in the
        // tree has one.
        if (!each->toolTip().isEmpty()) {
            tips.append(shownToolTip(each->toolTip()));
        }
    }
    return tips;
}
} // namespace

// Each private slot is one Qt Test case, and a slot ending in _data feeds rows to the slot of the
// same name. m_dir is a temporary directory that holds the browser helper script and its record
// file for as long as the test object lives.
class TaskRowWidgetsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Each row pairs a status with its expected tool tip and a colour key. statusBadge resolves
    // the key against the badge's own palette, so the rows do not depend on the theme. Both
    // needs-quote and needs-clarification expect purple.
    void statusBadge_data() {
        QTest::addColumn<TaskStatus>("status");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("colour");
        QTest::newRow("in progress") << TaskStatus::inProgress << "In Progress"
                                     << "green";
        QTest::newRow("in review") << TaskStatus::inReview << "In Review"
                                   << "cyan";
        QTest::newRow("code review") << TaskStatus::codeReview << "Code Review"
                                     << "yellow";
        QTest::newRow("needs quote") << TaskStatus::needsQuote << "Needs Quote"
                                     << "purple";
        QTest::newRow("needs clarification") << TaskStatus::needsClarification << "Needs Clarification"
                                             << "purple";
        QTest::newRow("other") << TaskStatus::other << "Other"
                               << "gray";
    }

    void statusBadge() {
        QFETCH(TaskStatus, status);
        QFETCH(QString, help);
        QFETCH(QString, colour);
        StatusBadge badge(status);
        QCOMPARE(badge.toolTip(), help);
        // Whatever the status, the badge is a fixed 8 by 8 dot.
        QCOMPARE(badge.size(), QSize(8, 8));

        const QPalette palette = badge.palette();
        // Resolves each key with RowStyle from the same palette that StatusBadge::color receives,
        // so both sides of the comparison follow the palette.
        const QHash<QString, QColor> named{{"green", RowStyle::green(palette)},
                                           {"cyan", RowStyle::cyan(palette)},
                                           {"yellow", RowStyle::yellow(palette)},
                                           {"purple", RowStyle::purple(palette)},
                                           {"gray", RowStyle::gray(palette)}};
        QCOMPARE(StatusBadge::color(status, palette), named.value(colour));
        // The dot is painted in that colour.
        const QImage image = badge.grab().toImage();
        // The centre pixel of the 8 by 8 grab is (4, 4), which is inside the dot and away from its
        // edge. Comparing rgb() with both alpha values set to opaque checks the painted colour
        // against the colour function.
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2).rgb(), named.value(colour).rgb());
    }

    void menuEntriesAndWhatTheyDo() {
        // Counts how often the start-timer callback runs, to show that one trigger calls it
        // exactly once.
        int starts = 0;
        TaskContextMenu menu(
            QStringLiteral("86abc"), taskUrl, [&starts] { ++starts; }, openNowhere);
        QCOMPARE(entryTexts(menu),
                 (QStringList{"Open in ClickUp", "--", "Start Timer", "--", "Copy Task ID"}));
        // With a task ID and an address, all three actions must be enabled and each must have an
        // icon.
        for (QAction* action : {menu.openAction(), menu.startTimerAction(), menu.copyTaskIdAction()}) {
            QVERIFY(action->isEnabled());
            QVERIFY(!action->icon().isNull());
        }

        menu.startTimerAction()->trigger();
        QCOMPARE(starts, 1);

        // Putting other text on the clipboard first shows that the copy action replaces it, rather
        // than the ID already being there.
        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        menu.copyTaskIdAction()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("86abc"));
    }

    void openShowsTheTaskInTheBrowserWindow() {
        // A stand-in browser window that writes down what it was asked to show.
        const QString record = m_dir.filePath(QStringLiteral("browser-arguments"));
        const QString helper = m_dir.filePath(QStringLiteral("browser"));
        QFile script(helper);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes each argument it gets on its own line, because printf '%s\n' "$@"
        // repeats its format once per argument. The output goes to the record file, overwriting
        // it, so the file holds only the last launch.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.toUtf8() + "'\n");
        script.close();
        // The owner execute bit lets PopupBrowserService run the script as its helper program.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        TestSettings settings;
        PopupBrowserService browser(settings);
        browser.setHelperProgram(helper);

        // The opener forwards to the browser service, so triggering the open entry passes the
        // menu's address and title through PopupBrowserService::open to the script.
        TaskContextMenu menu(
            QStringLiteral("86abc"), taskUrl, [] {},
            [&browser](const QUrl& url, const QString& title) { browser.open(url, title); });
        menu.openAction()->trigger();
        // Reads the record file afresh on each call. While the file does not exist yet, the result
        // is an empty string.
        const auto recorded = [&record] {
            QFile file(record);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        // The helper runs as a separate process, so QTRY_VERIFY polls until the file ends in a
        // newline, which means the script's output has been written.
        QTRY_VERIFY(recorded().endsWith(u'\n'));
        // SkipEmptyParts drops the empty piece after the final newline, so the last element is the
        // last argument.
        const QStringList arguments = recorded().split(u'\n', Qt::SkipEmptyParts);
        // The title may appear anywhere among the arguments, but the address must come last. On
        // failure, all the arguments are printed.
        QVERIFY2(arguments.contains(QStringLiteral("--title=ClickUp Task")),
                 qPrintable(arguments.join(u' ')));
        QCOMPARE(arguments.constLast(), taskUrl.toString());
    }

    void withoutATaskNothingStartsOrIsCopied() {
        int starts = 0;
        // An empty task ID together with an empty address is what a row without a task passes to
        // the menu.
        TaskContextMenu menu(
            QString(), QUrl(), [&starts] { ++starts; }, openNowhere);
        QVERIFY(!menu.startTimerAction()->isEnabled());
        QVERIFY(!menu.copyTaskIdAction()->isEnabled());
        QVERIFY(!menu.openAction()->isEnabled());
        // Even when triggered regardless, the action sends nothing.
        menu.startTimerAction()->setEnabled(true);
        menu.startTimerAction()->trigger();
        QCOMPARE(starts, 0);
    }

    void rightClickOpensTheMenuThatStartsTheTimer() {
        AppStateFixture fixture;
        // Configuring ClickUp lets the actions from MenuBarView::taskActions reach the fixture's
        // fake client, whose calls are counted below.
        fixture.configureClickUp();
        TimeEntryGroup group;
        group.taskId = QStringLiteral("86abc");
        group.taskName = QStringLiteral("Fix login");
        group.taskUrl = taskUrl;
        TimeEntryGroupRow row(MenuBarView::taskActions(fixture.state()), group);
        row.resize(300, 30);
        row.show();
        // The row must be exposed before mapToGlobal gives real screen positions and a popup can
        // open over it.
        QVERIFY(QTest::qWaitForWindowExposed(&row));

        // A context menu event with reason Mouse at local (10, 10), as a right click inside the
        // row would deliver it.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), row.mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(&row, &event);
        // The menu opens as the active popup widget. QTRY_VERIFY waits for it, since it may appear
        // only after the event has been handled.
        QTRY_VERIFY(qobject_cast<TaskContextMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<TaskContextMenu*>(QApplication::activePopupWidget());
        menu->startTimerAction()->trigger();
        menu->close();

        // Starting goes through the fake client exactly once, with the fixture's team and the
        // row's task ID. The active timer appears only once that asynchronous call has finished,
        // hence QTRY.
        QTRY_COMPARE(fixture.clickUp.callCount(FakeClickUpAPI::startTimerOp), 1);
        const FakeClickUpAPI::Call call = fixture.clickUp.calls(FakeClickUpAPI::startTimerOp).constFirst();
        QCOMPARE(call.teamId, AppStateFixture::teamId);
        QCOMPARE(call.taskId, QStringLiteral("86abc"));
        QTRY_VERIFY(fixture.state().timerState()->activeTimer());
    }

    // A name from a server shows in its tool tip character for character, markup and all.
    void toolTipsShowNamesAsPlainText_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("tags") << QStringLiteral("<b>Q3 report</b> <img src=\"x\">");
        QTest::newRow("entities") << QStringLiteral("R&amp;D &lt;draft&gt; & co");
        QTest::newRow("plain") << QStringLiteral("Write report");
    }

    // The check passes only when some tool tip, read the way QToolTip reads it, equals the raw
    // name exactly. The test builds one widget of each kind: search result row, planning row,
    // timer toast and assignee icon.
    void toolTipsShowNamesAsPlainText() {
        QFETCH(QString, name);
        AppStateFixture fixture;
        ClickUpSearchResult result;
        result.id = QStringLiteral("86abc");
        result.name = name;
        result.taskUrl = taskUrl;
        const ClickUpSearchResultRow searchRow(MenuBarView::taskActions(fixture.state()),
                                               fixture.state().avatarImages(), result);
        QVERIFY2(shownToolTips(searchRow).contains(name), qPrintable(shownToolTips(searchRow).join(u'|')));

        PlanningTask task;
        task.name = name;
        task.clickUpTaskId = QStringLiteral("86abc");
        // A planning row is compared with cleanTaskName(name) rather than name, since that is the
        // text the row shows.
        const PlanningTaskRow planningRow(MenuBarView::taskActions(fixture.state()), task);
        // The planning row shows the cleaned name.
        QVERIFY2(shownToolTips(planningRow).contains(cleanTaskName(name)),
                 qPrintable(shownToolTips(planningRow).join(u'|')));

        // The toast takes the task name and an elapsed text. Only the name must appear among its
        // tool tips.
        const ActiveTimerToastView toast(name, QStringLiteral("0:25:00"));
        QVERIFY2(shownToolTips(toast).contains(name), qPrintable(shownToolTips(toast).join(u'|')));

        ClickUpAssignee assignee;
        assignee.username = name;
        AvatarImageCache pictures;
        // The icon is 16 px and has an empty picture cache. Only its own tool tip is checked, not
        // those of any children.
        const MenuBarAssigneeIcon icon(assignee, 16, pictures);
        QCOMPARE(shownToolTip(icon.toolTip()), name);
    }

    // The highlight follows the pointer and lights one row at most. Inside the popover (a popup) an
    // open context menu holds the pointer, and enter and leave events may go missing around it: the
    // row of a closed menu goes dark unless the pointer is over it, and a row that lights up puts
    // out the one lit before, whatever events arrived.
    void hoverFollowsThePointerAndLightsOneRow() {
        AppStateFixture fixture;
        fixture.configureClickUp();
        // A frameless Qt::Popup top-level takes the place of the popover, so that a context menu
        // opened over it takes the pointer the way the comment above describes.
        QWidget list(nullptr, Qt::Popup | Qt::FramelessWindowHint);
        auto* layout = new QVBoxLayout(&list);
        // With no margins and no spacing, the two rows touch and each fills 30 px of the list's 60
        // px height.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        TimeEntryGroup group;
        group.taskId = QStringLiteral("86abc");
        group.taskName = QStringLiteral("Fix login");
        group.taskUrl = taskUrl;
        // The same group is reused with only the name changed, so both rows carry the same task ID
        // and address.
        auto* first = new TimeEntryGroupRow(MenuBarView::taskActions(fixture.state()), group, &list);
        group.taskName = QStringLiteral("Write report");
        auto* second = new TimeEntryGroupRow(MenuBarView::taskActions(fixture.state()), group, &list);
        layout->addWidget(first);
        layout->addWidget(second);
        // A known screen geometry lets the test put the real cursor either outside both rows or
        // over the first one.
        list.setGeometry(400, 300, 300, 60);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Sends an enter event at the row's centre with matching global coordinates. It does not
        // move the real cursor.
        const auto enter = [](QWidget* row) {
            const QPointF centre = QRectF(row->rect()).center();
            QEnterEvent event(centre, centre, row->mapToGlobal(centre));
            QApplication::sendEvent(row, &event);
        };

        enter(first);
        QVERIFY(first->isHovered());
        QContextMenuEvent event(QContextMenuEvent::Mouse, first->rect().center(),
                                first->mapToGlobal(first->rect().center()));
        QApplication::sendEvent(first, &event);
        QTRY_VERIFY(qobject_cast<TaskContextMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<TaskContextMenu*>(QApplication::activePopupWidget());
        // The pointer leaves the rows while the menu is open; the menu closes.
        QCursor::setPos(list.geometry().bottomRight() + QPoint(60, 60));
        menu->close();
        QTRY_VERIFY(!first->isHovered());

        // The pointer is on the first row when its menu closes: it stays lit.
        enter(first);
        QApplication::sendEvent(first, &event);
        QTRY_VERIFY(qobject_cast<TaskContextMenu*>(QApplication::activePopupWidget()));
        QCursor::setPos(first->mapToGlobal(first->rect().center()));
        qobject_cast<TaskContextMenu*>(QApplication::activePopupWidget())->close();
        // A fixed wait, rather than QTRY, gives a late clearing time to happen. A polling check
        // would pass at once and miss a highlight that goes dark a moment after the menu closes.
        QTest::qWait(50);
        QVERIFY(first->isHovered());

        // The second row lights up without a leave for the first: one row is lit.
        enter(second);
        QVERIFY(second->isHovered());
        QVERIFY(!first->isHovered());
        // A move over the first row lights it again.
        const QPointF at = QRectF(first->rect()).center();
        // A plain move with no buttons held is enough to light the first row again and darken the
        // second one.
        QMouseEvent move(QEvent::MouseMove, at, first->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(first, &move);
        QVERIFY(first->isHovered());
        QVERIFY(!second->isHovered());
    }

    // The limit counts user-perceived characters and includes the three dots. For example,
    // "abcdef" with a limit of 5 keeps 2 characters plus "...", which makes 5.
    void truncation_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("shown");
        const QString e = QStringLiteral("e\u0301"); // e and a combining accent: one character
        const QString flag = QStringLiteral("\U0001F1F3\U0001F1F1"); // a flag: one character
        QTest::newRow("fits") << QStringLiteral("abcde") << 5 << QStringLiteral("abcde");
        QTest::newRow("one too long") << QStringLiteral("abcdef") << 5 << QStringLiteral("ab...");
        // Five accented e are 10 UTF-16 units but 5 characters, so they fit a limit of 5 exactly
        // and stay whole.
        QTest::newRow("combining marks count once") << e.repeated(5) << 5 << e.repeated(5);
        // Six accented e are over the limit, so 2 whole characters are kept before the dots, and
        // no accent is separated from its e.
        QTest::newRow("cut between characters")
            << e.repeated(6) << 5 << e.repeated(2) + QStringLiteral("...");
        // Each flag is four UTF-16 units but one character, so six flags are cut like six letters:
        // 2 flags and "...".
        QTest::newRow("flags count once")
            << flag.repeated(6) << 5 << flag.repeated(2) + QStringLiteral("...");
        QTest::newRow("empty") << QString() << 5 << QString();
    }

    void truncation() {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, shown);
        QCOMPARE(truncatedToCharacters(text, limit), shown);
        // Whatever the input, the result measured with characterCount never exceeds the limit.
        QVERIFY(characterCount(truncatedToCharacters(text, limit)) <= limit);
    }
};

PENDLOW_TEST_MAIN(TaskRowWidgetsTest)
#include "tst_TaskRowWidgets.moc"

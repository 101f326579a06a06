// A server's message as one bounded line (serverLine): whitespace folded, cut to the limit with its
// mark, however long the text and wherever the cut falls, and a registered secret masked.
#include "support/TestData.h"
#include "support/TestMain.h"

#include "core/Log.h"
#include "core/ServerText.h"

class ServerTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void serverLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        const QString limitRun(serverTextLimit, u'x');
        QTest::newRow("short") << "Bad model"
                               << "Bad model";
        QTest::newRow("lines and blanks folded") << "\r\n  Workflow failed:\n\t node  \"A\" \n"
                                                 << "Workflow failed: node \"A\"";
        QTest::newRow("exactly the limit") << limitRun << limitRun;
        QTest::newRow("one more") << limitRun + u'y' << limitRun + serverTextCutMark;
        QTest::newRow("a megabyte of one run") << QString(1024 * 1024, u'x') << limitRun + serverTextCutMark;
        QTest::newRow("a megabyte of blanks, then words")
            << QString(1024 * 1024, u' ') + QStringLiteral("Gateway\n\ntimed out") << "Gateway timed out";
        QTest::newRow("a megabyte of words")
            << QStringLiteral("word ").repeated(200'000)
            << QStringLiteral("word ").repeated(serverTextLimit / 5) + serverTextCutMark;
        // An emoji across the limit stays whole: the line is cut before it.
        QTest::newRow("no half character") << QString(serverTextLimit - 1, u'x') + QStringLiteral("😀 more")
                                           << QString(serverTextLimit - 1, u'x') + serverTextCutMark;
        // A line made by it comes back as it is.
        QTest::newRow("bounded already") << limitRun + serverTextCutMark << limitRun + serverTextCutMark;
    }

    void serverLine() {
        QFETCH(QString, text);
        QTEST(::serverLine(text), "line");
    }

    // A secret is masked, also where masking leaves the kept text shorter than the limit: the line was
    // cut all the same, and says so.
    void secretMaskedAndCutMarked() {
        const QString secret = onHeap(u"sk-live-5521-secret-token-value");
        Log::registerSecret(secret);
        const QString line = ::serverLine(QString(serverTextLimit - 10, u'x') + u' ' + secret + u' ' +
                                          QString(1024 * 1024, u'y'));
        QVERIFY2(!line.contains(secret.left(8)), qPrintable(line));
        QVERIFY2(line.endsWith(serverTextCutMark), qPrintable(line));
        QVERIFY(line.size() <= serverTextLimit + serverTextCutMark.size());
    }
};

PENDLOW_TEST_MAIN(ServerTextTest)
#include "tst_ServerText.moc"

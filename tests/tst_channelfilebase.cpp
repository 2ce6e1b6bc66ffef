// The lock that every session file holds from open to close: one holder at a
// time, a second open on the holding thread refused rather than deadlocked,
// close safe to repeat and unable to release another thread's hold.
#include "files/CdFile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

class TestChannelFileBase : public QObject
{
    Q_OBJECT
private slots:
    void secondOpenOnOneThreadRefused();
    void closeOnAnotherThreadLeavesTheHold();
    void failedOpenLetsTheLockGo();

private:
    QTemporaryDir m_dir;
};

void TestChannelFileBase::secondOpenOnOneThreadRefused()
{
    CdFile file(m_dir.filePath(QStringLiteral("channel0")), 0);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.currentRecord(), qint64(-1));
    QVERIFY(!file.open(QIODevice::ReadOnly));
    QVERIFY(!file.lastError().isEmpty());
    QVERIFY(file.isOpen());
    file.close();
    QVERIFY(!file.isOpen());
    file.close(); // a second close changes nothing
    QVERIFY(file.open(QIODevice::ReadOnly));
    file.close();
}

void TestChannelFileBase::closeOnAnotherThreadLeavesTheHold()
{
    CdFile file(m_dir.filePath(QStringLiteral("channel1")), 1);
    QVERIFY(file.open(QIODevice::WriteOnly));
    std::promise<void> closedThere;
    std::atomic<bool> openedThere{false};
    std::atomic<bool> stillOpenAfterClose{false};
    std::thread other([&] {
        file.close(); // not this thread's hold: nothing happens
        stillOpenAfterClose = file.isOpen();
        closedThere.set_value();
        if (file.open(QIODevice::ReadOnly)) { // waits for the test thread's close
            openedThere = true;
            file.close();
        }
    });
    closedThere.get_future().wait();
    QVERIFY(stillOpenAfterClose.load());
    // The other thread cannot have the file while this one holds it.
    QVERIFY(!openedThere.load());
    QVERIFY(file.isOpen());
    file.close();
    other.join();
    QVERIFY(openedThere.load());
    QVERIFY(!file.isOpen());
}

void TestChannelFileBase::failedOpenLetsTheLockGo()
{
    const QString path = m_dir.filePath(QStringLiteral("missing"));
    CdFile file(path, 2);
    QVERIFY(!file.open(QIODevice::ReadOnly));
    QVERIFY(file.lastError().contains(path));
    QFile create(path);
    QVERIFY(create.open(QIODevice::WriteOnly));
    create.close();
    // On another thread, so that a lock left held shows as a wait, not a refusal.
    auto opened = std::async(std::launch::async, [&] {
        const bool ok = file.open(QIODevice::ReadOnly);
        if (ok)
            file.close();
        return ok;
    });
    QCOMPARE(opened.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    QVERIFY(opened.get());
}

QTEST_GUILESS_MAIN(TestChannelFileBase)
#include "tst_channelfilebase.moc"

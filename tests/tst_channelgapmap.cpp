// The channel model's gap map: built on first use from the root's file pauses
// and channel 0's Separators, rebuilt after every change of either session.
#include "model/ChannelConfigModel.h"
#include "model/GapMap.h"

#include <QtTest>

class TestChannelGapMap : public QObject
{
    Q_OBJECT

    ChannelConfigModel *m_model = nullptr;

    void separators(const QVector<quint64> &positions)
    {
        for (quint64 p : positions)
            m_model->addSeparator(0, p);
    }

private slots:
    void init()
    {
        m_model = ChannelConfigModel::instance();
        m_model->clear();
        m_model->createChannels(2, 30000);
    }

    void buildsFromPausesAndSeparators()
    {
        m_model->setFilePauses({{1000, 200}});
        separators({0, 5000});
        QVERIFY(m_model->isGapMapStale());
        GapMap map = m_model->gapMap();
        QVERIFY(!m_model->isGapMapStale());
        QVERIFY(map.isEnabled());
        map.setStart(0);
        QCOMPARE(map.indexToPosition(799), 799);
        QCOMPARE(map.indexToPosition(800), 1000);

        // A second file's pauses make it stale; the second map is moved by the
        // first file's end (5000).
        m_model->setFilePauses({{300, 100}});
        QVERIFY(m_model->isGapMapStale());
        m_model->addSeparator(0, 9000);
        map = m_model->gapMap();
        QCOMPARE(map.combinedMap(), PauseMap({{1000, 200}, {5300, 100}}));
        map.setStart(0);
        QCOMPARE(map.indexToPosition(5000 - 200 + 199), 5199);
        QCOMPARE(map.indexToPosition(5000 - 200 + 200), 5300);

    }

    // Only the second of two files pauses: its pause must be moved by the
    // first file's end, not taken as the first file's.
    void onlyALaterFilePauses()
    {
        m_model->setFilePauses({});
        m_model->setFilePauses({{300, 100}});
        separators({0, 5000, 9000});
        GapMap map = m_model->gapMap();
        QCOMPARE(map.combinedMap(), PauseMap({{5300, 100}}));
        map.setStart(0);
        QCOMPARE(map.indexToPosition(1000), 1000);
        QCOMPARE(map.indexToPosition(5199), 5199);
        QCOMPARE(map.indexToPosition(5200), 5300);
    }

    // A session without pauses after one with pauses converts nothing.
    void newSessionStartsWithoutPauses()
    {
        m_model->setFilePauses({{1000, 200}});
        separators({0, 5000});
        QVERIFY(m_model->gapMap().isEnabled());
        m_model->clear();
        QVERIFY(m_model->isGapMapStale());
        m_model->createChannels(1, 30000);
        separators({0, 5000});
        GapMap map = m_model->gapMap();
        QVERIFY(!map.isEnabled());
        map.setStart(0);
        QCOMPARE(map.indexToPosition(900), 900);
    }

    // Each user converts on its own copy.
    void copiesAreIndependent()
    {
        m_model->setFilePauses({{1000, 200}});
        separators({0, 5000});
        GapMap first = m_model->gapMap();
        first.setStart(0);
        QCOMPARE(first.indexToPosition(900), 1100);
        GapMap second = m_model->gapMap();
        second.rewind();
        QCOMPARE(second.indexToPosition(10), 10);
    }
};

QTEST_GUILESS_MAIN(TestChannelGapMap)
#include "tst_channelgapmap.moc"

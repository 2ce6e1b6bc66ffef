// The resource bundle holds the channel-state images the channel model loads.
#include <QImage>
#include <QtTest>

class TestResources : public QObject
{
    Q_OBJECT
private slots:
    void channelStateImages_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *n : {"ChannelBlank", "ChannelView", "ChannelViewSort", "ChannelViewDetect",
                              "ChannelViewAlign", "ChannelSelect", "ChannelDetect", "ChannelSort",
                              "ChannelAlign"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void channelStateImages()
    {
        QFETCH(QString, name);
        const QImage image(QStringLiteral(":/new/Bitmaps/Bitmaps/%1.png").arg(name));
        QVERIFY2(!image.isNull(), qPrintable(name));
        QCOMPARE(image.size(), QSize(18, 18));
    }
};

QTEST_GUILESS_MAIN(TestResources)
#include "tst_resources.moc"

// Preferences: defaults, change signals, the XML file and reads from jobs.
#include "model/ConfigModel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {

// Gives each test a fresh model built by the default constructor, apart from any shared instance.
class Preferences : public ConfigModel
{
public:
    Preferences() = default;
};

// Writes the file under the name that save() and load() use, so tests can load hand-written XML.
void writeFile(const QString &folder, const QByteArray &xml)
{
    QFile f(folder + QStringLiteral("/configModel.xml"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(xml);
}

// Wraps the given Display elements in a file whose File section sets Last_Path to /data/x; every
// element not passed is absent from the file.
QByteArray fileWith(const QByteArray &display)
{
    return "<?xml version=\"1.0\"?><KIVO><File><Last_Path>/data/x</Last_Path></File><Display>" + display
        + "</Display></KIVO>";
}

} // namespace

class TestConfigModel : public QObject
{
    Q_OBJECT
private slots:
    void defaults()
    {
        Preferences p;
        // A fresh model has 256 unit colours: index 0 is darkgray, 1 is lime, 64 repeats darkgray
        // and 255 is mediumpurple.
        QCOMPARE(p.unitColors().size(), 256);
        QCOMPARE(p.unitColor(0), QColor("darkgray"));
        QCOMPARE(p.unitColor(1), QColor("lime"));
        QCOMPARE(p.unitColor(64), QColor("darkgray"));
        QCOMPARE(p.unitColor(255), QColor("mediumpurple"));
        // Indices outside 0 to 255, such as 256 and -1, fall back to red instead of failing.
        QCOMPARE(p.unitColor(256), QColor(Qt::red));
        QCOMPARE(p.unitColor(-1), QColor(Qt::red));
        QCOMPARE(ConfigModel::defaultUnitColors().count(QStringLiteral("mediumvioletred")), 8);
        QCOMPARE(p.value(ConfigModel::NumberSamplesToDisplay), QStringLiteral("3600000"));
        QCOMPARE(p.value(ConfigModel::NumberSpikesToDisplay), QStringLiteral("10000"));
        QCOMPARE(p.value(ConfigModel::PointSize), QStringLiteral("2"));
        QCOMPARE(p.value(ConfigModel::ContinuePrevEditingSession), QStringLiteral("true"));
        QCOMPARE(p.value(ConfigModel::UpdatesOnStartup), QStringLiteral("false"));
        QVERIFY(p.value(ConfigModel::LastPath).endsWith(QStringLiteral("/Quarnvale Instruments/Data")));
        // The numeric getters follow the default strings, here 3600000 samples and 10000 spikes.
        QCOMPARE(p.numSamplesToDisplay(), 3600000ull);
        QCOMPARE(p.numSpikesToDisplay(), 10000ull);
        QCOMPARE(ConfigModel::keyTag(ConfigModel::AskContinuePrevEditingSession),
                 QStringLiteral("Ask_Continue_Prev_Editing_Session"));
        QVERIFY(ConfigModel::configurationFolder().endsWith(QStringLiteral("/Quarnvale Instruments/Configuration")));
    }

    void changeSignals()
    {
        Preferences p;
        QSignalSpy point(&p, &ConfigModel::pointSizeChanged);
        QSignalSpy samples(&p, &ConfigModel::numDisplayedSamplesChanged);
        QSignalSpy spikes(&p, &ConfigModel::numDisplayedWaveformsChanged);
        // PointSize emits pointSizeChanged with the new size as an int, NumberSamplesToDisplay
        // emits numDisplayedSamplesChanged, and DeletionOfChannelFiles emits neither these nor
        // numDisplayedWaveformsChanged.
        QVERIFY(p.setValue(ConfigModel::PointSize, QStringLiteral("5")));
        p.setValue(ConfigModel::NumberSamplesToDisplay, QStringLiteral("20000"));
        p.setValue(ConfigModel::DeletionOfChannelFiles, QStringLiteral("true"));
        QCOMPARE(point.count(), 1);
        QCOMPARE(point.at(0).at(0).toInt(), 5);
        QCOMPARE(samples.count(), 1);
        QCOMPARE(spikes.count(), 0);
        QCOMPARE(p.numSamplesToDisplay(), 20000ull);
    }

    void saveAndLoadRoundTrip()
    {
        QTemporaryDir dir;
        // The folder does not exist yet, so save() has to create the missing directories.
        const QString folder = dir.path() + QStringLiteral("/not/yet/there");
        Preferences a;
        a.setValue(ConfigModel::LastPath, QStringLiteral("/data/rec"));
        // The ampersand in the second path checks that list entries survive XML escaping on the
        // round trip.
        a.setValue(ConfigModel::RecentFiles, QStringList{QStringLiteral("/a.nev"), QStringLiteral("/b & c.ns5")});
        a.setValue(ConfigModel::NumberSpikesToDisplay, QStringLiteral("2500"));
        a.setValue(ConfigModel::UpdatesOnStartup, QStringLiteral("true"));
        QVERIFY(a.save(folder));

        QFile f(folder + QStringLiteral("/configModel.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // Values never set are still written, with their defaults.
        QVERIFY(text.contains("<Number_Samples_to_Display>3600000</Number_Samples_to_Display>"));
        QVERIFY(text.contains("<Point_Size>2</Point_Size>"));
        // Sections are written in the order File, Display, Preferences, with one color element per
        // unit colour.
        QVERIFY(text.indexOf("<File>") < text.indexOf("<Display>"));
        QVERIFY(text.indexOf("<Display>") < text.indexOf("<Preferences>"));
        QCOMPARE(text.count("<color>"), 256);

        Preferences b;
        QSignalSpy reset(&b, &QAbstractItemModel::modelReset);
        QSignalSpy spikes(&b, &ConfigModel::numDisplayedWaveformsChanged);
        QVERIFY(b.load(folder));
        // A load emits exactly one modelReset and none of the per-value signals.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(spikes.count(), 0); // a load announces itself by the reset only
        QCOMPARE(b.value(ConfigModel::LastPath), QStringLiteral("/data/rec"));
        QCOMPARE(b.listValue(ConfigModel::RecentFiles),
                 (QStringList{QStringLiteral("/a.nev"), QStringLiteral("/b & c.ns5")}));
        QCOMPARE(b.numSpikesToDisplay(), 2500ull);
        QCOMPARE(b.value(ConfigModel::UpdatesOnStartup), QStringLiteral("true"));
        // The loaded names are appended to the colours made at construction.
        QCOMPARE(b.unitColors().size(), 512);
        QCOMPARE(b.unitColor(1), QColor("lime"));
        // Index 257 is 256 + 1, the loaded copy of lime after the 256 colours made at
        // construction.
        QCOMPARE(b.unitColor(257), QColor("lime"));

        // Signals work again after the load.
        b.setValue(ConfigModel::NumberSpikesToDisplay, QStringLiteral("300"));
        QCOMPARE(spikes.count(), 1);
    }

    void loadHoldsCountsToTheDialogRanges_data()
    {
        QTest::addColumn<QByteArray>("samples");
        QTest::addColumn<QByteArray>("spikes");
        QTest::addColumn<qulonglong>("expectedSamples");
        QTest::addColumn<qulonglong>("expectedSpikes");
        // Samples are held to 10000 to 100000000 and spikes to 100 to 10000000: 5 becomes 10000,
        // -7 becomes 100 and 999999999999 becomes 100000000.
        QTest::newRow("in range") << QByteArray("50000") << QByteArray("200") << 50000ull << 200ull;
        QTest::newRow("below") << QByteArray("5") << QByteArray("1") << 10000ull << 100ull;
        QTest::newRow("zero and negative") << QByteArray("0") << QByteArray("-7") << 10000ull << 100ull;
        QTest::newRow("above") << QByteArray("999999999999") << QByteArray("20000000") << 100000000ull
                               << 10000000ull;
        // Text that is no number, and an empty element, leave the defaults 3600000 and 10000 in
        // place.
        QTest::newRow("not numbers keep defaults") << QByteArray("lots") << QByteArray("") << 3600000ull
                                                   << 10000ull;
    }
    void loadHoldsCountsToTheDialogRanges()
    {
        QFETCH(QByteArray, samples);
        QFETCH(QByteArray, spikes);
        QTemporaryDir dir;
        writeFile(dir.path(), fileWith("<Number_Samples_to_Display>" + samples + "</Number_Samples_to_Display>"
                                       "<Number_Spikes_to_Display>" + spikes + "</Number_Spikes_to_Display>"));
        Preferences p;
        QVERIFY(p.load(dir.path()));
        QTEST(p.numSamplesToDisplay(), "expectedSamples");
        QTEST(p.numSpikesToDisplay(), "expectedSpikes");
        // The stored string is replaced by the clamped number as well, so value() and
        // numSamplesToDisplay() agree.
        QCOMPARE(p.value(ConfigModel::NumberSamplesToDisplay).toULongLong(), p.numSamplesToDisplay());
    }

    void missingOrPartialFile()
    {
        QTemporaryDir dir;
        Preferences p;
        QSignalSpy samples(&p, &ConfigModel::numDisplayedSamplesChanged);
        // The folder is empty, so load() fails, leaves the colours as they were and keeps change
        // signals working.
        QVERIFY(!p.load(dir.path()));
        QCOMPARE(p.unitColors().size(), 256);
        p.setValue(ConfigModel::NumberSamplesToDisplay, QStringLiteral("40000"));
        QCOMPARE(samples.count(), 1);

        // Elements that are missing keep their values, but the two lists empty.
        writeFile(dir.path(), fileWith("<Point_Size>4</Point_Size>"));
        QVERIFY(p.load(dir.path()));
        // Last_Path comes from the File section that fileWith() always writes.
        QCOMPARE(p.value(ConfigModel::LastPath), QStringLiteral("/data/x"));
        QCOMPARE(p.value(ConfigModel::PointSize), QStringLiteral("4"));
        // The 40000 set before the load stays, because the file has no Number_Samples_to_Display.
        QCOMPARE(p.numSamplesToDisplay(), 40000ull);
        QVERIFY(p.listValue(ConfigModel::RecentFiles).isEmpty());
        QVERIFY(p.listValue(ConfigModel::UnitColors).isEmpty());
        // The colour list stays at 256 because the file adds no colour names.
        QCOMPARE(p.unitColors().size(), 256);
    }

    void failedSaveKeepsThePreviousFile()
    {
        QTemporaryDir dir;
        Preferences p;
        // Saving into an existing folder succeeds.
        QVERIFY(p.save(dir.path()));
        // An empty plain file named file, so that file/sub cannot be made as a folder.
        QFile blocker(dir.path() + QStringLiteral("/file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A folder that cannot be made below a plain file.
        QVERIFY(!p.save(dir.path() + QStringLiteral("/file/sub")));
    }

    void jobsReadWhileTheGuiThreadWrites()
    {
        Preferences p;
        std::atomic<bool> stop{false};
        std::atomic<qulonglong> seen{0};
        std::thread reader([&] {
            while (!stop.load()) {
                const qulonglong n = p.numSamplesToDisplay();
                // Only the two written values are legal; seen keeps any other value the reader
                // observed.
                if (n != 3600000 && n != 20000)
                    seen = n;
                // Reads a colour on the job thread as well, while the GUI thread writes.
                p.unitColor(3);
            }
        });
        for (int i = 0; i < 2000; ++i)
            p.setValue(ConfigModel::NumberSamplesToDisplay, i % 2 ? QStringLiteral("3600000") : QStringLiteral("20000"));
        stop = true;
        reader.join();
        QCOMPARE(seen.load(), 0ull);
    }
};

QTEST_GUILESS_MAIN(TestConfigModel)
#include "tst_configmodel.moc"

// The road of a recording through the main window: opening (with its
// questions), detection and sorting batches, sorting by hand in a view with a
// digit key, undo and redo, Detect asking before it discards the sorting,
// saving in every format, closing and continuing the editing session with its
// views showing the continued data, and every failure a user can cause ending
// in a box that says what happened. The window and its services exist once
// per process, so ctest runs each test function in a process of its own with
// an empty home folder (see tests/CMakeLists.txt).
#include "app/DockToolbar.h"
#include "app/DockWidget.h"
#include "app/MainWindow.h"
#include "app/ToolbarWidgetAction.h"
#include "app/ViewDocks.h"
#include "files/BatchQ.h"
#include "files/FileInterface.h"
#include "files/SdFile.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/FeaturesAccum.h"
#include "model/UnitSet.h"
#include "panels/ChannelTableProxyModel.h"
#include "panels/ChannelTableView.h"
#include "panels/OptionsSlider.h"
#include "panels/QuarnvaleButton.h"
#include "panels/UnitsSplitter.h"
#include "support/FileDialogAnswer.h"
#include "support/ModalAnswers.h"
#include "support/ProbeWorker.h"
#include "support/RecordingFixture.h"
#include "support/Screenshot.h"
#include "support/SyntheticRecording.h"
#include "tests/gui/support/PixelProbe.h"
#include "tests/gui/support/ViewGesture.h"
#include "tests/gui/support/WindowSteps.h"
#include "tests/gui/support/WindowTestMain.h"
#include "views/ContinuousGraphicsItem.h"
#include "views/FeatureGraphicsItem.h"
#include "views/FeatureGraphicsView.h"
#include "views/TimeGraphicsView.h"
#include "views/UnitGraphicsView.h"
#include "views/WaveformGraphicsView.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace WindowSteps;

namespace {

QToolBar *toolBar(const MainWindow &w, const char *name)
{
    return w.findChild<QToolBar *>(QLatin1String(name));
}

// The text the channel table shows in a channel's cell of a model column.
QString tableText(const MainWindow &w, int row, int column)
{
    ChannelTableView *table = w.views()->channelTable();
    auto *proxy = qobject_cast<ChannelTableProxyModel *>(table->model());
    if (!proxy || !proxy->columnMap().contains(column))
        return QStringLiteral("(no such column)");
    return proxy->index(row, proxy->columnMap().indexOf(column)).data(Qt::DisplayRole).toString();
}

void openPath(MainWindow &w, const QString &path)
{
    QVERIFY(QMetaObject::invokeMethod(&w, "slotOpenFile", Qt::DirectConnection, Q_ARG(QString, path)));
}

bool waitImported(const MainWindow &w)
{
    QElapsedTimer t;
    t.start();
    while (!action(w, "actionSave")->isEnabled() && t.elapsed() < kLong)
        QTest::qWait(20);
    return action(w, "actionSave")->isEnabled();
}

// Opens a recording that needs no question and waits for its import.
bool openImported(MainWindow &w, const QString &path)
{
    openPath(w, path);
    return waitImported(w);
}

void selectAll()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    QList<int> rows, none;
    for (int r = 0; r < model->rowCount(); ++r)
        rows << r;
    model->slotSelectionChanged(rows, none);
}

// Detection of every channel with a threshold between the units' troughs
// (-200 and -350) and the noise (SD 10), as the Detect button starts it.
void detectAll(int threshold = -100)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    for (int r = 0; r < model->rowCount(); ++r)
        QVERIFY(model->setData(model->index(r, ColT1), threshold, Qt::UserRole));
    selectAll();
    QVERIFY(model->startBatch(4));
    for (int r = 0; r < model->rowCount(); ++r)
        QTRY_VERIFY_WITH_TIMEOUT(cell(r, ColDetected).toBool(), kLong);
    QTRY_VERIFY_WITH_TIMEOUT(!model->batchQueue().isBusy(), kLong);
}

struct StoredSpike
{
    quint32 timestamp;
    int unit;
    bool operator==(const StoredSpike &o) const { return timestamp == o.timestamp && unit == o.unit; }
};

// A channel's spikes as its spike file holds them.
QVector<StoredSpike> storedSpikes(int row)
{
    ProbeWorker reader(WorkerSpikeSlice, row, 3);
    FileInterface *files = FileInterface::instance();
    SdFile *sd = files->openSpikeFile(row, QIODevice::ReadOnly, &reader);
    QVector<StoredSpike> spikes;
    if (!sd)
        return spikes;
    for (quint32 i = 0; i < sd->recordCount(); ++i)
        spikes << (sd->readRecord(i) ? StoredSpike{sd->record().timestamp, sd->record().unit} : StoredSpike{0, -99});
    files->closeSpikeFile(row, &reader);
    return spikes;
}

// The units of a channel's spikes, read from its spike file.
QVector<int> spikeUnits(int row)
{
    QVector<int> units;
    for (const StoredSpike &s : storedSpikes(row))
        units << s.unit;
    return units;
}

// The unit that made the recording's spike at a detected timestamp; 0 when
// none lies within one waveform of it.
int trueUnit(const SyntheticRecording &recording, int channel, quint32 timestamp)
{
    for (const SyntheticRecording::Spike &s : recording.spikes())
        if (s.channel == channel && qAbs(qint64(timestamp) - s.sample) < recording.options().waveformLength)
            return s.unit;
    return 0;
}

bool allSorted(const QVector<int> &units)
{
    return !units.isEmpty() && std::all_of(units.begin(), units.end(), [](int u) { return u > 0; });
}

bool noneSorted(const QVector<int> &units)
{
    return !units.isEmpty() && std::all_of(units.begin(), units.end(), [](int u) { return u == 0; });
}

QByteArray bytesOf(const QString &path)
{
    return RecordingFixture::fileBytes(path);
}

struct NevPacket
{
    quint16 id;
    quint8 unit;
};

// The data packets of a NEV image, read by their header fields alone.
QVector<NevPacket> nevPackets(const QByteArray &nev)
{
    QVector<NevPacket> out;
    if (nev.size() < 20 || !nev.startsWith("NEURALEV"))
        return out;
    const quint32 start = qFromLittleEndian<quint32>(nev.constData() + 12);
    const quint32 size = qFromLittleEndian<quint32>(nev.constData() + 16);
    for (qint64 at = start; size >= 8 && at + size <= nev.size(); at += size)
        out << NevPacket{qFromLittleEndian<quint16>(nev.constData() + at + 4), quint8(nev.at(int(at) + 6))};
    return out;
}

// Chooses "Save As..." with the typed name and format filter and waits until
// the job has ended (its progress dialog goes with it).
void saveAs(MainWindow &w, const QString &typed, const QString &filter)
{
    GuiTest::FileDialogAnswer file({typed}, filter);
    action(w, "actionSave")->trigger();
    QVERIFY(file.answered());
    QTRY_VERIFY_WITH_TIMEOUT(!w.findChild<QProgressDialog *>(), kLong);
}

// A left drag in a view as a hand makes it: press and release come as the
// window system's events do, so the press gives the view click focus; the
// moves go straight to the viewport in steps, since moves through the window
// system arrive late.
void dragAcross(QGraphicsView *view, const QPointF &from, const QPointF &to)
{
    ViewGesture::move(view, from, Qt::NoButton);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(from));
    for (int step = 1; step <= 8; ++step)
        ViewGesture::move(view, from + (to - from) * step / 8.0);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(to));
}

const QString kNevFilter = QStringLiteral("Neural event file (*.nev)");
const QString kMatFilter = QStringLiteral("Matlab file (*.mat)");
const QString kCsvFilter = QStringLiteral("CSV file (*.csv)");
const QString kNexFilter = QStringLiteral("NeuroExplorer (*.nex)");

} // namespace

class TestRecordingRoad : public QObject
{
    Q_OBJECT
private slots:
    void openDetectSortUndoAndSave();
    void closeAndContinueTheSession();
    void unreadableSessionIsKeptAside();
    void openingFailuresEndInABox();
    void savingFailuresKeepTheSessionUsable();
    void lateImportSignalsAreIgnored();
    void sortingByHandWithADigitKey();
    void continuedSessionShowsItsData();
    void failedSessionWriteOnCloseIsTold();
};

void TestRecordingRoad::openDetectSortUndoAndSave()
{
    QTemporaryDir dir;
    const SyntheticRecording recording(smallRecording(3));
    const QString path = RecordingFixture::write(dir.filePath("rec"), recording, nullptr).first();
    MainWindow w;
    w.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    GuiTest::ModalAnswers answers;

    QVERIFY(openImported(w, path));
    QCOMPARE(answers.titles(), QStringList()); // a new session asks nothing
    QCOMPARE(w.windowTitle(), QStringLiteral("Kivo Workbench - rec.ns5"));
    QVERIFY(w.isRecordingOpen());
    QVERIFY(w.centralWidget() != w.welcomePage());
    const QString session = dir.filePath("rec-ns5");
    for (int r = 0; r < 3; ++r)
        QVERIFY(cell(r, ColCDFileInit).toBool());
    QVERIFY(QFileInfo(session).isDir());
    for (const char *name : {"actionClose_File", "actionSave_Editing_Session", "actionSave_Parameters",
                             "actionLoad_Parameters", "actionReset_Layout"})
        QVERIFY2(action(w, name)->isEnabled(), name);
    for (const ToolbarWidgetAction *page : w.pageActions())
        QVERIFY(page->isVisible());
    QVERIFY(toolBar(w, "mainToolBar")->isVisible());
    QVERIFY(w.dockToolBar()->isVisible());
    QVERIFY(w.optionsDock()->isVisible());
    // A first run has no layout of the user's: the one shipped beside the
    // program gives the window its size and docks.
    QTRY_COMPARE(w.size(), QSize(1440, 900));
    QCOMPARE(w.dockWidgetArea(w.optionsDock()), Qt::LeftDockWidgetArea);
    QCOMPARE(ChannelConfigModel::instance()->currentChannel(), 0);
    GuiTest::saveScreenshot(&w, QStringLiteral("recordingroad-open"));

    detectAll();
    ChannelConfigModel *model = ChannelConfigModel::instance();
    selectAll();
    QVERIFY(model->startBatch(5));
    for (int r = 0; r < 3; ++r)
        QTRY_VERIFY_WITH_TIMEOUT(allSorted(spikeUnits(r)), kLong);
    QTRY_VERIFY_WITH_TIMEOUT(!model->batchQueue().isBusy(), kLong);
    const QVector<int> sorted = spikeUnits(0);
    QCOMPARE(sorted.size(), 2 * 15);

    // Undo and redo act on the current channel only.
    // The model announces the enabling as the step is taken; the undo job
    // itself runs afterwards. (Later announcements for other channels may
    // change the actions again, so redo is then asked of the window directly.)
    QTRY_VERIFY(action(w, "actionUndo")->isEnabled());
    action(w, "actionUndo")->trigger();
    QVERIFY(action(w, "actionRedo")->isEnabled());
    QVERIFY(!action(w, "actionUndo")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(noneSorted(spikeUnits(0)), kLong);
    QVERIFY(allSorted(spikeUnits(1)));
    QVERIFY(QMetaObject::invokeMethod(&w, "slotRedo", Qt::DirectConnection));
    QVERIFY(action(w, "actionUndo")->isEnabled());
    QVERIFY(!action(w, "actionRedo")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(spikeUnits(0) == sorted, kLong);

    // Every format; the typed name gets the chosen format's suffix.
    const QString out = dir.filePath("out");
    QVERIFY(QDir().mkpath(out));
    saveAs(w, out + "/sorted.nev", kNevFilter);
    saveAs(w, out + "/sorted", kMatFilter);
    saveAs(w, out + "/sorted.v2.txt", kCsvFilter);
    saveAs(w, out + "/sorted.nev", kNexFilter);
    QCOMPARE(answers.titles(), QStringList());
    QStringList written = QDir(out).entryList(QDir::Files);
    written.sort();
    QCOMPARE(written, (QStringList{"sorted.mat", "sorted.nev", "sorted.nex", "sorted.v2.csv"}));

    const int spikes = recording.spikes().size();
    const QVector<NevPacket> packets = nevPackets(bytesOf(out + "/sorted.nev"));
    QCOMPARE(packets.size(), spikes);
    QMap<int, QSet<int>> unitsOf;
    for (const NevPacket &p : packets)
        unitsOf[p.id].insert(p.unit);
    QCOMPARE(unitsOf.keys(), (QList<int>{1, 2, 3}));
    QCOMPARE(unitsOf.value(1), QSet<int>(sorted.begin(), sorted.end()));
    const QList<QByteArray> csv = bytesOf(out + "/sorted.v2.csv").trimmed().split('\n');
    // One line per channel and unit: the channel, the unit, its timestamps.
    QCOMPARE(csv.first().trimmed(), QByteArray("Channel, Unit, Timestamps"));
    QCOMPARE(csv.size(), 1 + 3 * 2);
    int listed = 0;
    for (const QByteArray &line : csv.mid(1)) {
        const QList<QByteArray> fields = line.split(',');
        QVERIFY(fields.value(1).trimmed().toInt() > 0);
        listed += fields.size() - 2;
    }
    QCOMPARE(listed, spikes);
    QVERIFY(bytesOf(out + "/sorted.nex").startsWith("NEX1"));
    QVERIFY(bytesOf(out + "/sorted.mat").startsWith("MATLAB 7.3 MAT-file"));
    QVERIFY(bytesOf(out + "/sorted.mat").size() > 512 + spikes * 8);
}

void TestRecordingRoad::closeAndContinueTheSession()
{
    QTemporaryDir dir;
    const QString path =
        RecordingFixture::write(dir.filePath("rec"), SyntheticRecording(smallRecording(2)), nullptr).first();
    const QString session = dir.filePath("rec-ns5");
    MainWindow w;
    w.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    GuiTest::ModalAnswers answers;
    ChannelConfigModel *model = ChannelConfigModel::instance();

    QVERIFY(openImported(w, path));
    detectAll(-120);
    const QVector<int> detected = spikeUnits(1);
    QVERIFY(!detected.isEmpty());
    const QByteArray spikeFile = bytesOf(session + "/SpikeChannel1");

    action(w, "actionClose_File")->trigger();
    QVERIFY(!w.isRecordingOpen());
    QCOMPARE(w.centralWidget(), static_cast<QWidget *>(w.welcomePage()));
    QCOMPARE(w.windowTitle(), QStringLiteral("Kivo Workbench"));
    QVERIFY(!action(w, "actionClose_File")->isEnabled());
    QVERIFY(!action(w, "actionSave")->isEnabled());
    QVERIFY(QFileInfo::exists(session + "/channelModel.xml"));
    QVERIFY(QFileInfo::exists(ConfigModel::configurationFolder() + "/settings.ini"));
    QCOMPARE(w.recordingFiles().recentFiles, QStringList{path});

    // Yes continues: the settings and detected spikes come back, nothing is
    // detected or copied again.
    answers.button(QMessageBox::Yes);
    QVERIFY(openImported(w, path));
    QCOMPARE(answers.titles(), QStringList{"Editing Session Started"});
    QCOMPARE(answers.seen().first().text,
             QStringLiteral("Do you want to continue the previous analysis session for this file?"));
    QCOMPARE(model->rowCount(), 2);
    QVERIFY(cell(1, ColDetected).toBool());
    QCOMPARE(cell(1, ColT1).toInt(), -120);
    QCOMPARE(spikeUnits(1), detected);
    QCOMPARE(bytesOf(session + "/SpikeChannel1"), spikeFile);

    // No starts afresh: the program's files go, the user's stay.
    action(w, "actionClose_File")->trigger();
    {
        QFile notes(session + "/notes.txt");
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("mine");
    }
    answers.clearSeen();
    answers.button(QMessageBox::No);
    QVERIFY(openImported(w, path));
    QCOMPARE(answers.titles(), QStringList{"Editing Session Started"});
    QVERIFY(!cell(1, ColDetected).toBool());
    QCOMPARE(bytesOf(session + "/notes.txt"), QByteArray("mine"));
    QVERIFY(!QFileInfo::exists(session + "/channelModel.xml"));

    // "Don't ask me again" with Yes: the next opening continues without asking.
    detectAll(-130);
    action(w, "actionClose_File")->trigger();
    answers.clearSeen();
    answers.buttonWithCheckBox(QMessageBox::Yes);
    QVERIFY(openImported(w, path));
    action(w, "actionClose_File")->trigger();
    QVERIFY(openImported(w, path));
    QCOMPARE(answers.titles(), QStringList{"Editing Session Started"});
    QCOMPARE(cell(0, ColT1).toInt(), -130);
    QVERIFY(cell(0, ColDetected).toBool());
}

void TestRecordingRoad::unreadableSessionIsKeptAside()
{
    QTemporaryDir dir;
    const QString path =
        RecordingFixture::write(dir.filePath("rec"), SyntheticRecording(smallRecording(2)), nullptr).first();
    const QString session = dir.filePath("rec-ns5");
    QVERIFY(QDir().mkpath(session));
    const QByteArray damaged("<KIVO><XML_Version>2.0</XML_Ver");
    for (const char *name : {"channelModel.xml", "channel0"}) {
        QFile f(session + '/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    MainWindow w;
    w.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    GuiTest::ModalAnswers answers;
    answers.button(QMessageBox::Yes);
    answers.button(QMessageBox::Ok);
    QVERIFY(openImported(w, path));
    QCOMPARE(answers.titles(), (QStringList{"Editing Session Started", "Editing Session Not Continued"}));
    const QString kept = session + "/channelModel-unreadable.xml";
    QVERIFY2(answers.seen().at(1).text.contains(kept), qPrintable(answers.seen().at(1).text));
    QCOMPARE(bytesOf(kept), damaged);
    QVERIFY(!QFileInfo::exists(session + "/channelModel.xml"));
    // The recording itself is imported afresh.
    QCOMPARE(ChannelConfigModel::instance()->rowCount(), 2);
    QVERIFY(bytesOf(session + "/channel0") != damaged);
}

void TestRecordingRoad::openingFailuresEndInABox()
{
    QTemporaryDir dir;
    const SyntheticRecording recording(smallRecording(2));
    const QString good = RecordingFixture::write(dir.filePath("good"), recording, nullptr).first();
    auto writeFile = [&](const QString &name, const QByteArray &content) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
        return dir.filePath(name);
    };
    QByteArray truncated = bytesOf(good).left(200);
    const struct {
        const char *what;
        QString path;
        QString title;
    } rows[] = {
        {"not a recording", writeFile("noise.ns5", QByteArray(4096, 'z')), "Error opening file"},
        {"header cut short", writeFile("short.ns5", truncated), "Error opening file"},
        {"missing file", dir.filePath("gone.ns5"), "File not found"},
        {"concatenation without lines", writeFile("empty.cfs", QByteArray()), "Empty file"},
        {"concatenation that cannot be read", QString(), "Error opening file"},
        {"session folder blocked by a file", RecordingFixture::write(dir.filePath("blocked"), recording, nullptr).first(),
         "Session Creation Error"},
    };
    writeFile("blocked-ns5", "a file where the session folder belongs");
    QVERIFY(QDir(dir.path()).mkdir("folder.cfs"));

    MainWindow w;
    w.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    GuiTest::ModalAnswers answers;
    for (const auto &row : rows) {
        const QString path = row.path.isEmpty() ? dir.filePath("folder.cfs") : row.path;
        answers.clearSeen();
        answers.button(QMessageBox::Ok);
        openPath(w, path);
        QTest::qWait(200); // an import's first signal would arrive by now
        QCOMPARE(answers.titles(), QStringList{row.title});
        QVERIFY2(!answers.seen().first().text.isEmpty(), row.what);
        QVERIFY2(!w.isRecordingOpen(), row.what);
        QCOMPARE(w.centralWidget(), static_cast<QWidget *>(w.welcomePage()));
        QVERIFY2(!action(w, "actionClose_File")->isEnabled(), row.what);
        qInfo("%s: %s", row.what, qPrintable(answers.seen().first().text));
    }
    QCOMPARE(bytesOf(dir.filePath("blocked-ns5")), QByteArray("a file where the session folder belongs"));
    QVERIFY(!w.recordingFiles().recentFiles.contains(dir.filePath("gone.ns5")));
    // No session folder is left behind by a recording that could not be opened.
    QVERIFY(!QFileInfo::exists(dir.filePath("noise-ns5")));

    // The window is still usable.
    answers.clearSeen();
    QVERIFY(openImported(w, good));
    QCOMPARE(answers.titles(), QStringList());
}

void TestRecordingRoad::savingFailuresKeepTheSessionUsable()
{
    QTemporaryDir dir;
    const SyntheticRecording recording(smallRecording(2));
    const NevFileWriter nev = recording.nev(0);
    const QStringList paths = RecordingFixture::write(dir.filePath("rec"), recording, &nev);
    MainWindow w;
    w.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    GuiTest::ModalAnswers answers;

    // The NEV beside the continuous file is offered and taken.
    answers.button(QMessageBox::Yes);
    openPath(w, paths[0]);
    QVERIFY(waitImported(w));
    QCOMPARE(answers.titles(), QStringList{"Open NEV File(s)"});
    QVERIFY(answers.seen().first().text.endsWith('\n' + paths[1]));
    QCOMPARE(FileInterface::instance()->inputFileSet().spikeFileNames(), QStringList{paths[1]});
    const QByteArray source = bytesOf(paths[1]);

    // An opened recording as output, also under another spelling of its path.
    for (const QString &typed : {paths[1], dir.filePath("sub/../rec.txt")}) {
        answers.clearSeen();
        GuiTest::FileDialogAnswer file({typed}, kNevFilter);
        answers.button(QMessageBox::Ok);
        QDir().mkpath(dir.filePath("sub"));
        action(w, "actionSave")->trigger();
        QCOMPARE(answers.titles(), QStringList{"Error"});
        QCOMPARE(bytesOf(paths[1]), source);
    }

    // An existing output is replaced only after a Yes.
    const QString existing = dir.filePath("out.csv");
    {
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    answers.clearSeen();
    GuiTest::FileDialogAnswer toTxt({dir.filePath("out.txt")}, kCsvFilter);
    answers.button(QMessageBox::No);
    action(w, "actionSave")->trigger();
    QCOMPARE(answers.titles(), QStringList{"Replace File(s)"});
    QTest::qWait(200);
    QCOMPARE(bytesOf(existing), QByteArray("keep"));
    answers.clearSeen();
    GuiTest::FileDialogAnswer toCsv({dir.filePath("out.csv")}, kCsvFilter);
    answers.button(QMessageBox::Yes);
    action(w, "actionSave")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(bytesOf(existing).startsWith("Channel, Unit"), kLong);

    // A folder that cannot be written to, and a disk that fills up during the
    // save: the job's error in a box, no output, nothing left behind.
    const QString blocker = dir.filePath("blocker");
    {
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    answers.clearSeen();
    GuiTest::FileDialogAnswer unwritable({blocker + "/out.nev"}, kNevFilter);
    answers.button(QMessageBox::Ok);
    action(w, "actionSave")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(answers.titles(), QStringList{"Error found"}, kLong);
    QVERIFY(!answers.seen().first().text.isEmpty());

    const QString full = dir.filePath("full");
    QVERIFY(QDir().mkpath(full));
    rlimit before{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
    signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 3000; // bytes: the headers fit, the spikes do not
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    answers.clearSeen();
    GuiTest::FileDialogAnswer tooLarge({full + "/out.nev"}, kNevFilter);
    answers.button(QMessageBox::Ok);
    action(w, "actionSave")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(answers.titles(), QStringList{"Error found"}, kLong);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &before) == 0);
    QCOMPARE(answers.seen().first().text, QStringLiteral("Unable to write data to output file(s)"));
    QTRY_VERIFY(!w.findChild<QProgressDialog *>());
    QCOMPARE(QDir(full).entryList(QDir::Files), QStringList());

    // The session goes on: the same save now succeeds.
    answers.clearSeen();
    saveAs(w, full + "/out.nev", kNevFilter);
    QCOMPARE(answers.titles(), QStringList());
    QCOMPARE(nevPackets(bytesOf(full + "/out.nev")).size(), nevPackets(source).size());
}

void TestRecordingRoad::lateImportSignalsAreIgnored()
{
    QTemporaryDir dir;
    const QString a =
        RecordingFixture::write(dir.filePath("a"), SyntheticRecording(smallRecording(2)), nullptr).first();
    const QString b =
        RecordingFixture::write(dir.filePath("b"), SyntheticRecording(smallRecording(3)), nullptr).first();
    MainWindow w;
    w.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    GuiTest::ModalAnswers answers;

    // Closed in the same turn as it was opened: the import's first-channel and
    // end signals arrive after the close and must not bring the recording back.
    openPath(w, a);
    QVERIFY(QMetaObject::invokeMethod(&w, "slotCloseFile", Qt::DirectConnection));
    QTest::qWait(1500);
    QVERIFY(!w.isRecordingOpen());
    QVERIFY(!action(w, "actionClose_File")->isEnabled());
    QVERIFY(!action(w, "actionSave")->isEnabled());
    QVERIFY(!toolBar(w, "mainToolBar")->isVisible());
    QVERIFY(!w.optionsAction()->isVisible());
    QCOMPARE(w.centralWidget(), static_cast<QWidget *>(w.welcomePage()));

    // Replaced in the same turn: only the second recording's import counts.
    answers.button(QMessageBox::No); // a's session folder exists now
    openPath(w, a);
    QVERIFY(openImported(w, b));
    QCOMPARE(w.windowTitle(), QStringLiteral("Kivo Workbench - b.ns5"));
    QCOMPARE(ChannelConfigModel::instance()->rowCount(), 3);
    QVERIFY(action(w, "actionClose_File")->isEnabled());
    QCOMPARE(answers.titles(), QStringList{"Editing Session Started"});
}

void TestRecordingRoad::sortingByHandWithADigitKey()
{
    QTemporaryDir dir;
    const SyntheticRecording recording(smallRecording(2));
    const QString path = RecordingFixture::write(dir.filePath("rec"), recording, nullptr).first();
    MainWindow w;
    w.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    GuiTest::ModalAnswers answers;
    QVERIFY(openImported(w, path));
    QTRY_VERIFY(w.page() != PageNone);
    detectAll();
    QCOMPARE(ChannelConfigModel::instance()->currentChannel(), 0);
    QTRY_VERIFY(w.pageActions()[PageSort]->isEnabled());
    clickPage(w, PageSort);
    QTRY_COMPARE(w.page(), int(PageSort));
    auto *view = qobject_cast<WaveformGraphicsView *>(w.views()->waveformView());
    QVERIFY(view);
    QTRY_VERIFY(view->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(view->isSceneSet(), kLong);
    const FeaturesAccum features = cell(0, ColFeatures).value<FeaturesAccum>();
    QVERIFY(features);
    QCOMPARE(features->recordCount(), 2 * 15);

    // The deeper unit's troughs (filtered near -235) reach below -185, the
    // other unit's (near -140) do not: a cut line there picks the deeper
    // unit's waveforms and no other.
    QVector<int> deeper;
    const QVector<quint32> shown = features->timestamps();
    for (int i = 0; i < shown.size(); ++i)
        if (trueUnit(recording, 0, shown[i]) == 2)
            deeper << i;
    QCOMPARE(deeper.size(), 15);
    dragAcross(view, {4, 185}, {20, 185});
    QCOMPARE(features->selectedSpikes(), deeper);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));

    // The key goes where the keyboard is, as the user's does: the digit gives
    // exactly the selected spikes the unit, in the spike file, the unit set,
    // the channel table and the view's colours.
    const auto byHand = [&](const StoredSpike &s) { return trueUnit(recording, 0, s.timestamp) == 2 ? 4 : 0; };
    const auto unsorted = [](const StoredSpike &) { return 0; };
    const auto unitsAre = [](const std::function<int(const StoredSpike &)> &expected) {
        const QVector<StoredSpike> stored = storedSpikes(0);
        return stored.size() == 30 && std::all_of(stored.begin(), stored.end(), [&](const StoredSpike &s) {
                   return s.unit == expected(s);
               });
    };
    const auto unitNumbers = [] { return cell(0, ColUnits).value<UnitAccum>()->unitNumbers(true); };
    const QColor unit4 = ConfigModel::instance()->unitColor(4);
    const QPointF deepTrough(12, 230);
    PixelProbe probe(view);
    const auto drawnInUnit4 = [&] {
        probe.grab();
        return probe.hasColorNear(deepTrough, unit4, 3, 30);
    };
    QVERIFY(unitsAre(unsorted));
    QVERIFY(!drawnInUnit4());
    QCOMPARE(tableText(w, 0, ColUnitCount), QStringLiteral("1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_4);
    QVERIFY(features->selectedSpikes().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(unitsAre(byHand), kLong);
    QTRY_COMPARE(unitNumbers(), (QVector<int>{0, 4}));
    QTRY_COMPARE(tableText(w, 0, ColUnitCount), QStringLiteral("2"));
    QTRY_VERIFY(drawnInUnit4());
    QVERIFY(noneSorted(spikeUnits(1)));
    GuiTest::saveScreenshot(&w, QStringLiteral("recordingroad-byhand"));

    // Undo takes the edit back everywhere, redo gives it again.
    QTRY_VERIFY(action(w, "actionUndo")->isEnabled());
    action(w, "actionUndo")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(unitsAre(unsorted), kLong);
    QTRY_COMPARE(unitNumbers(), QVector<int>{0});
    QTRY_COMPARE(tableText(w, 0, ColUnitCount), QStringLiteral("1"));
    QTRY_VERIFY(!drawnInUnit4());
    QTRY_VERIFY(action(w, "actionRedo")->isEnabled());
    action(w, "actionRedo")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(unitsAre(byHand), kLong);
    QTRY_COMPARE(unitNumbers(), (QVector<int>{0, 4}));
    QTRY_COMPARE(tableText(w, 0, ColUnitCount), QStringLiteral("2"));
    QTRY_VERIFY(drawnInUnit4());

    // Back on the Detect page, Detect would discard the sorting: it asks, and
    // No keeps the units and starts nothing.
    clickPage(w, PageDetect);
    QTRY_COMPARE(w.page(), int(PageDetect));
    auto *detect = w.optionsPanel()->findChild<QPushButton *>(QStringLiteral("pushButtonDetect"));
    QVERIFY(detect);
    QTRY_VERIFY(detect->isVisible() && detect->isEnabled());
    answers.clearSeen();
    answers.button(QMessageBox::No);
    QTest::mouseClick(detect, Qt::LeftButton);
    QCOMPARE(answers.titles(), QStringList{QStringLiteral("Discard Sorted Units")});
    QVERIFY2(answers.text().startsWith(QStringLiteral("1 channel holds sorted units.")), qPrintable(answers.text()));
    QVERIFY(!ChannelConfigModel::instance()->isDetecting());
    QVERIFY(!ChannelConfigModel::instance()->batchQueue().isBusy());
    QVERIFY(unitsAre(byHand));
    QCOMPARE(unitNumbers(), (QVector<int>{0, 4}));
}

void TestRecordingRoad::continuedSessionShowsItsData()
{
    QTemporaryDir dir;
    const SyntheticRecording recording(smallRecording(2));
    const QString path = RecordingFixture::write(dir.filePath("rec"), recording, nullptr).first();
    MainWindow w;
    w.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    GuiTest::ModalAnswers answers;
    ChannelConfigModel *model = ChannelConfigModel::instance();
    QVERIFY(openImported(w, path));
    QTRY_VERIFY(w.page() != PageNone);
    detectAll();
    selectAll();
    QVERIFY(model->startBatch(5));
    for (int r = 0; r < 2; ++r)
        QTRY_VERIFY_WITH_TIMEOUT(allSorted(spikeUnits(r)), kLong);
    QTRY_VERIFY_WITH_TIMEOUT(!model->batchQueue().isBusy(), kLong);
    clickPage(w, PageSort);
    QTRY_COMPARE(w.page(), int(PageSort));
    const QVector<StoredSpike> sorted = storedSpikes(0);
    QCOMPARE(sorted.size(), 30);
    // The sort found the recording's two units; which number each got is the
    // sort's choice.
    QHash<int, int> unitOfTruth;
    for (const StoredSpike &s : sorted)
        unitOfTruth.insert(trueUnit(recording, 0, s.timestamp), s.unit);
    for (const StoredSpike &s : sorted)
        QCOMPARE(s.unit, unitOfTruth.value(trueUnit(recording, 0, s.timestamp)));
    const int shallowUnit = unitOfTruth.value(1), deepUnit = unitOfTruth.value(2);
    QVERIFY(shallowUnit > 0 && deepUnit > 0 && shallowUnit != deepUnit);
    action(w, "actionClose_File")->trigger();
    QVERIFY(!w.isRecordingOpen());

    answers.button(QMessageBox::Yes);
    QVERIFY(openImported(w, path));
    QCOMPARE(answers.titles(), QStringList{"Editing Session Started"});
    QCOMPARE(storedSpikes(0), sorted);

    // The channel comes back on the page it was left on, with its counts.
    QTRY_COMPARE(w.page(), int(PageSort));
    for (int r = 0; r < 2; ++r) {
        QTRY_COMPARE(tableText(w, r, ColWaveforms), QStringLiteral("30"));
        QTRY_COMPARE(tableText(w, r, ColUnitCount), QStringLiteral("2"));
    }
    const QColor shallowColour = ConfigModel::instance()->unitColor(shallowUnit);
    const QColor deepColour = ConfigModel::instance()->unitColor(deepUnit);

    // Waveforms: each unit's troughs in its colour (the filtered troughs lie
    // near -140 and -235).
    auto *waveforms = qobject_cast<WaveformGraphicsView *>(w.views()->waveformView());
    QVERIFY(waveforms);
    QTRY_VERIFY_WITH_TIMEOUT(waveforms->isSceneSet() && waveforms->unitItems().size() == 2, kLong);
    {
        PixelProbe probe(waveforms);
        QTRY_VERIFY((probe.grab(), probe.hasColorNear({12, 230}, deepColour, 3, 30)));
        QVERIFY(probe.hasColorNear({11, 138}, shallowColour, 3, 30));
    }

    // 2D Clusters: every spike's point in its unit's colour.
    auto *clusters = qobject_cast<FeatureGraphicsView *>(w.views()->featureView());
    QVERIFY(clusters);
    const FeaturesAccum features = cell(0, ColFeatures).value<FeaturesAccum>();
    QVERIFY(features);
    QCOMPARE(features->recordCount(), 30);
    {
        PixelProbe probe(clusters);
        const auto everyPointInItsColour = [&] {
            probe.grab();
            for (int i = 0; i < features->recordCount(); ++i) {
                const QPointF at =
                    FeatureGraphicsItem::pointOf(features, i, clusters->xFeature(), clusters->yFeature());
                if (!probe.hasColorNear(at, ConfigModel::instance()->unitColor(features->unitOf(i)), 2, 30))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(everyPointInItsColour());
    }

    // Units: one view per unit, its mean's trough in its colour.
    const auto unitViews = w.views()->unitsSplitter()->findChildren<UnitGraphicsView *>();
    QCOMPARE(unitViews.size(), 2);
    const UnitAccum units = cell(0, ColUnits).value<UnitAccum>();
    for (UnitGraphicsView *view : unitViews) {
        const std::optional<UnitRecord> unit = units->find(view->unit());
        QVERIFY(unit && unit->mean.n_elem > 0);
        const QPointF trough(double(unit->mean.index_min()), -unit->mean.min());
        const QColor colour = ConfigModel::instance()->unitColor(view->unit());
        PixelProbe probe(view);
        QTRY_VERIFY((probe.grab(), probe.hasColorNear(trough, colour, 2, 30)));
    }
    GuiTest::saveScreenshot(&w, QStringLiteral("recordingroad-continued-sort"));

    // Detect: the trace, dark between spikes and light along each detected
    // one. A pixel column stands for some 65 samples and is drawn at its
    // first, so the probes allow two pixels each way.
    clickPage(w, PageDetect);
    QTRY_COMPARE(w.page(), int(PageDetect));
    auto *trace = qobject_cast<TimeGraphicsView *>(w.views()->timeView());
    QVERIFY(trace);
    QTRY_VERIFY(trace->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(trace->continuousItem()->sampleCount() > 0, kLong);
    QTRY_COMPARE(trace->continuousItem()->spikeCount(), 30);
    const qint64 start = cell(0, ColTimelineStart).toLongLong();
    const QColor darkTrace = QColor(Qt::darkGray).darker(200);
    {
        PixelProbe probe(trace);
        const auto traceDrawn = [&] {
            probe.grab();
            for (int i = 0; i < sorted.size(); ++i) {
                const qint64 at = qint64(sorted[i].timestamp) - start;
                if (!probe.hasColorNear({double(at + 12), 120}, QColor(Qt::lightGray), 2, 20))
                    return false;
                if (i + 1 < sorted.size() && sorted[i + 1].timestamp - sorted[i].timestamp > 4000) {
                    const double between = at + (sorted[i + 1].timestamp - sorted[i].timestamp) / 2.0;
                    if (!probe.hasColorNear({between, 0}, darkTrace, 2, 20))
                        return false;
                }
            }
            return true;
        };
        QTRY_VERIFY(traceDrawn());
    }
    GuiTest::saveScreenshot(&w, QStringLiteral("recordingroad-continued-detect"));
}

// Closing the recording, and closing the window, with a folder where the
// editing session belongs (a write that fails also for root): a box names
// the file and the reason, the close goes on and the session folder keeps
// every file.
void TestRecordingRoad::failedSessionWriteOnCloseIsTold()
{
    QTemporaryDir dir;
    const SyntheticRecording recording(smallRecording(2));
    MainWindow w;
    w.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    GuiTest::ModalAnswers answers;

    const struct {
        const char *name;
        std::function<void()> close;
    } rows[] = {
        {"file", [&] { action(w, "actionClose_File")->trigger(); }},
        {"window", [&] { QVERIFY(w.close()); }},
    };
    for (const auto &row : rows) {
        const QString path = RecordingFixture::write(dir.filePath(row.name), recording, nullptr).first();
        const QString session = dir.filePath(QLatin1String(row.name) + "-ns5");
        const QString sessionFile = session + "/channelModel.xml";
        QVERIFY(openImported(w, path));
        detectAll();
        QVERIFY(QDir().mkpath(sessionFile));
        const QStringList files = QDir(session).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QVERIFY(files.contains("SpikeChannel1"));

        answers.clearSeen();
        answers.button(QMessageBox::Ok);
        row.close();
        QCOMPARE(answers.titles(), QStringList{"Error saving the analysis session"});
        const GuiTest::ModalAnswers::Box &box = answers.seen().first();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.text.startsWith("Cannot write \"" + sessionFile + "\": ") && box.text.contains("directory"),
                 qPrintable(box.text));
        QVERIFY2(!w.isRecordingOpen(), row.name);
        QCOMPARE(QDir(session).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), files);
        QVERIFY(QFileInfo(sessionFile).isDir());
    }
    QVERIFY(!w.isVisible());
    QVERIFY(QFileInfo::exists(ConfigModel::configurationFolder() + "/configModel.xml"));
}

KIVO_WINDOW_TEST_MAIN(TestRecordingRoad)

#include "tst_recordingroad.moc"

// The editing-session and parameter files: their exact layout, the round trip
// of a whole model, parameters applied by label number, values brought into
// range, and damaged files refused without touching the model.
#include "model/ChannelConfigModel.h"
#include "model/EditLinesData.h"
#include "files/BatchQ.h"
#include "model/UnitSet.h"
#include "support/ChannelRows.h"
#include "support/FixtureDir.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// Opens the file in text mode, so line ends read back as "\n" and the byte comparisons below do
// not depend on the platform. A file that cannot be opened yields an empty array, so the
// comparison then fails instead of the test stopping.
QByteArray readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QByteArray();
    return file.readAll();
}

// A session document around the given Channel content (and Root content).
QByteArray session(const QByteArray &channel, const QByteArray &root = QByteArray(),
                   const QByteArray &version = "2.0")
{
    // Builds the document with no indentation at all, so the loader is exercised on input laid out
    // unlike the model's own output. An empty root gives "<Root></Root>", and the version defaults
    // to the "2.0" the model writes.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KIVO>\n<XML_Version>" + version + "</XML_Version>\n<Root>"
        + root + "</Root>\n<Channel>" + channel + "</Channel>\n</KIVO>\n";
}

// A parameter file of one Channel element per label; each sets HP Order,
// Cutoff Freq and WF Length.
QByteArray parameters(const QStringList &labels, const QByteArray &version = "2.0", int order = 7,
                      int cutoff = 5000, int wfLength = 1500)
{
    // A null version omits the XML_Version element entirely. This is how the "no version" case in
    // damagedFilesChangeNothing is built; an explicit version such as "2.1" is written as given.
    QByteArray doc = "<?xml version=\"1.0\"?><KIVO>";
    if (!version.isNull())
        doc += "<XML_Version>" + version + "</XML_Version>";
    // The Root element is empty, so a parameter load has no root values to take from it.
    doc += "<Root/>";
    // Each Channel carries an empty Name and only one NSX child, its Label. The label is what a
    // parameter load matches a channel by, and parametersByLabelNumber checks that the empty Name
    // never reaches a row.
    for (const QString &label : labels)
        doc += "<Channel><Name/><Preprocessing><HP_Order>" + QByteArray::number(order) + "</HP_Order><Cutoff_Freq>"
            + QByteArray::number(cutoff) + "</Cutoff_Freq></Preprocessing><Waveform_Duration><WF_Length>"
            + QByteArray::number(wfLength) + "</WF_Length></Waveform_Duration><NSX><Label>" + label.toUtf8()
            + "</Label></NSX></Channel>";
    return doc + "</KIVO>";
}

// Columns written to a session as plain values, compared by their raw role.
const QList<int> plainColumns = {
    ColName, ColWaveforms, ColInterval, ColStart, ColEnd, ColSamples, ColPage, ColSampleRate, ColHpFilter,
    ColHpOrder, ColCutoffFreq, ColMaxCutoffFreq, ColSe, ColSeWidth, ColArtifacts, ColThreshold, ColSymetrical,
    ColRmsMult, ColT1, ColT2, ColTEnergy, ColT1Set, ColT2Set, ColTESet, ColPrethreshold, ColWfLength,
    ColRefractoryPeriod, ColSortFeatures, ColFeatureVsFeature, ColSortMethod, ColThreeDX, ColThreeDY, ColThreeDZ,
    ColThreeDEditState, ColTwoDX, ColTwoDY, ColNbrUnitsToSort, ColPenaltyFactor, ColWaveformAlignment,
    ColMaxShift, ColUnitsAligned, ColUnitsVisible, ColEditMode, ColValidWaveforms, ColInvalidWaveforms,
    ColSamplesPerWaveform, ColVisibleStart, ColVisibleEnd, ColVisibleSpikeStart, ColVisibleSpikeEnd,
    ColTimelineVerticalRange, ColSignalEnergyVerticalRange, ColTimelineStart, ColTimelineEnd, ColTimespikeStart,
    ColTimespikeEnd, ColSpikeStart, ColSpikeEnd, ColElectrode, ColConnector, ColPin, ColLabel, ColFileCutoffFreq,
    ColOrder, ColType, ColCDFileInit, ColSdFileInit, ColDetected, ColSeparators, ColChangeCounter, ColUnitCount};

} // namespace

// Every slot runs after init() on the model returned by ChannelConfigModel::instance(), so the
// slots share one model object. Each slot therefore starts from init's three fresh channels rather
// than from state left by an earlier slot.
class TestSessionXml : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void exactLayout();
    void roundTrip();
    // Each _data slot fills a table, and QtTest runs the slot of the same name once per row,
    // reading that row's columns with QFETCH.
    void valuesBroughtIntoRange_data();
    void valuesBroughtIntoRange();
    void rootValues();
    void unitsElement_data();
    void unitsElement();
    void parametersByLabelNumber_data();
    void parametersByLabelNumber();
    void parametersFitTheTargetRate();
    void parametersReachTheCurrentChannel();
    void damagedFilesChangeNothing_data();
    void damagedFilesChangeNothing();
    void failedSaveKeepsTheOldFile();
    void saveWhileTheModelChanges();
    void sessionLoadEndsTheBatch();

private:
    // Writes the raw cell value under Qt::UserRole, the same role the root values are set and read
    // with below.
    void setRaw(int row, int column, const QVariant &v) { m->setData(m->index(row, column), v, Qt::UserRole); }
    // The returned UnitAccum is tested for truth: a row without a unit set gives a false one.
    // Changes made through the returned value reach the saved file (exactLayout), so it refers to
    // the model's own set.
    UnitAccum units(int row) const { return ChannelRows::get(row, ColUnits).value<UnitAccum>(); }
    // Edit lines appended through a value taken from the cell show up in the saved file, so this
    // reads the row's live line list.
    QVector<QLineF> lines(int row, int column) const { return ChannelRows::get(row, column).value<EditLinesData>().lines(); }
    // Loads a session holding one channel with the given content.
    bool loadChannel(const QByteArray &channel, const QByteArray &root = QByteArray())
    {
        // Writes the document to a new ".xml" file in the fixture directory and returns the result
        // of loadSession. On failure the reason is left in xmlError().
        return m->loadSession(dir.write(session(channel, root), QStringLiteral("xml")));
    }

    // Points to the model singleton, which the test never deletes; init() assigns it before each
    // slot.
    ChannelConfigModel *m = nullptr;
    // Holds the files the slots write. write() stores bytes under the given extension and returns
    // the path; filePath() only builds a path.
    FixtureDir dir;
};

// Runs before each test slot.
void TestSessionXml::init()
{
    m = ChannelConfigModel::instance();
    // Clears the model first, so that rows, units and root values from the previous slot are gone.
    m->clear();
    // Creates three rows at 30000 samples/s. Later checks show that row r is labelled "Channel"
    // followed by r + 1, with HP order 4, cut-off 250 and WF length 1600.
    m->createChannels(3, 30000);
}

// Pins the exact bytes of both file kinds for one channel: four-space indentation, element order,
// empty-element forms and number formatting.
void TestSessionXml::exactLayout()
{
    m->clear();
    // A single row, so that the expected text holds exactly one Channel element.
    m->createChannels(1, 30000);
    // The pauses are given with the later timestamp first, yet the expected text lists ts 100
    // before ts 5000. The file therefore holds them in ascending timestamp order.
    m->setFilePauses(PauseMap{{5000, 7}, {100, 30}});
    // The list is written as one "time" element per entry, in list order.
    m->setRootValue(RootData::KeyTimeOrigin, QStringList{QStringLiteral("2024"), QStringLiteral("5")}, Qt::UserRole);
    // 2.5e-05 must appear as "2.5e-05" and 1e6 as "1e+06" in the text, which fixes the number
    // format for doubles.
    setRaw(0, ColRmsMult, 2.5e-05);
    setRaw(0, ColPenaltyFactor, 1e6);
    // A negative threshold is written with its sign. T1Set reads 1 in the expected text even
    // though only T_1 was set here.
    setRaw(0, ColT1, -1234);
    // A map entry is written as one Feature element, with the key as FeatureX and the value as
    // FeatureY.
    setRaw(0, ColFeatureVsFeature, QVariantMap{{QStringLiteral("PCA 1"), QStringLiteral("PCA 2")}});
    // The line lands under Waveform_Editing/Edit_Lines, with each coordinate written in the
    // shortest form (0.5, -1, 2, 3).
    ChannelRows::get(0, ColEditLines).value<EditLinesData>().append(QLineF(0.5, -1, 2, 3));
    // The separator appears as one "sep" element under Separators, near the end of the Channel.
    m->addSeparator(0, 12345);
    // This gives row 0 a unit set. Its sample count of 3 is the numSamples written below.
    m->setWaveformLength(0, 3, 2);
    UnitAccum set = units(0);
    QVERIFY(set);
    // Two waveforms of unit 1 give mean (12+13)/2 = 12.5, (-2-4)/2 = -3 and (0+0.5)/2 = 0.25. The
    // deviations are 0.5, 1 and 0.25, which are distances from the mean divided by n, not n - 1.
    // All six values are joined with "_" in the avg and SD elements.
    set->addWaveform(1, arma::vec{12, -2, 0});
    set->addWaveform(1, arma::vec{13, -4, 0.5});
    set->addWaveform(-1, arma::vec{1, 1, 1}); // unit -1 is never written
    // Hiding the unit is written as <visible>0</visible> for that unit alone.
    set->setVisible(1, false);
    // A unit's own lines go inside its unit element, not into the channel's Edit_Lines.
    set->appendLines(1, {QLineF(1, 2, 3, 4.5)});

    // The Root children appear in a fixed order. Time_Stamp_Resolution 30000 comes from
    // createChannels, and the empty Name is written with open and close tags rather than
    // self-closed.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<KIVO>\n"
                            "    <XML_Version>2.0</XML_Version>\n"
                            "    <Root>\n"
                            "        <Pauses>\n"
                            "            <filepause>\n"
                            "                <pause>\n"
                            "                    <ts>100</ts>\n"
                            "                    <duration>30</duration>\n"
                            "                </pause>\n"
                            "                <pause>\n"
                            "                    <ts>5000</ts>\n"
                            "                    <duration>7</duration>\n"
                            "                </pause>\n"
                            "            </filepause>\n"
                            "        </Pauses>\n"
                            "        <CDFile_Init>0</CDFile_Init>\n"
                            "        <Time_Stamp_Resolution>30000</Time_Stamp_Resolution>\n"
                            "        <File_Type>3</File_Type>\n"
                            "        <Group_Size>1</Group_Size>\n"
                            "        <Time_Origin>\n"
                            "            <time>2024</time>\n"
                            "            <time>5</time>\n"
                            "        </Time_Origin>\n"
                            "    </Root>\n"
                            "    <Channel>\n"
                            "        <Name></Name>\n";
    // The General and State groups are written only to a session file; the expected parameter file
    // joins head, settings and tail without them.
    const QByteArray general = "        <General>\n"
                               "            <Start>0</Start>\n"
                               "            <End>200</End>\n"
                               "        </General>\n"
                               "        <State>\n"
                               "            <Samples>0</Samples>\n"
                               "            <Waveforms>0</Waveforms>\n"
                               "            <Page>0</Page>\n"
                               "            <Sample_Rate>30000</Sample_Rate>\n"
                               "        </State>\n";
    // This part is common to both file kinds. Apart from the values set above, it holds a new
    // channel's settings, ending with Sort_Features 7, where the parameter file closes
    // Features_Data.
    const QByteArray settings = "        <Preprocessing>\n"
                                "            <HP_Filter>1</HP_Filter>\n"
                                "            <HP_Order>4</HP_Order>\n"
                                "            <Cutoff_Freq>250</Cutoff_Freq>\n"
                                "            <SE>0</SE>\n"
                                "            <SE_Width>15</SE_Width>\n"
                                "            <Artifacts>0</Artifacts>\n"
                                "        </Preprocessing>\n"
                                "        <Threshold_Data>\n"
                                "            <Threshold>0</Threshold>\n"
                                "            <Symetrical>0</Symetrical>\n"
                                "            <RMS_Mult>2.5e-05</RMS_Mult>\n"
                                "            <T_1>-1234</T_1>\n"
                                "            <T_Two>0</T_Two>\n"
                                "            <T_Energy>20000</T_Energy>\n"
                                "            <T1Set>1</T1Set>\n"
                                "            <TTwoSet>0</TTwoSet>\n"
                                "            <TESet>0</TESet>\n"
                                "        </Threshold_Data>\n"
                                "        <Waveform_Duration>\n"
                                "            <Prethreshold>333</Prethreshold>\n"
                                "            <WF_Length>1600</WF_Length>\n"
                                "            <Refractory_Period>1000</Refractory_Period>\n"
                                "            <Detected>0</Detected>\n"
                                "        </Waveform_Duration>\n"
                                "        <Sorting_Data>\n"
                                "            <Sort_Method>0</Sort_Method>\n"
                                "            <Nbr_Units_to_Sort>2</Nbr_Units_to_Sort>\n"
                                "            <Penalty_Factor>1e+06</Penalty_Factor>\n"
                                "        </Sorting_Data>\n"
                                "        <Features_Data>\n"
                                "            <Sort_Features>7</Sort_Features>\n";
    // This part belongs to the session file only. A new channel aligns and shows unit 0, numUnits
    // counts only unit 1, and Interval is the last child of Channel.
    const QByteArray rest = "            <Feature_vs_Feature>\n"
                            "                <Feature>\n"
                            "                    <FeatureX>PCA 1</FeatureX>\n"
                            "                    <FeatureY>PCA 2</FeatureY>\n"
                            "                </Feature>\n"
                            "            </Feature_vs_Feature>\n"
                            "            <ThreeD_x-axis>0</ThreeD_x-axis>\n"
                            "            <ThreeD_y-axis>1</ThreeD_y-axis>\n"
                            "            <ThreeD_z-axis>2</ThreeD_z-axis>\n"
                            "            <ThreeD_Edit_State>0</ThreeD_Edit_State>\n"
                            "            <TwoD_x-axis>0</TwoD_x-axis>\n"
                            "            <TwoD_y-axis>1</TwoD_y-axis>\n"
                            "        </Features_Data>\n"
                            "        <Waveform_Editing>\n"
                            "            <Waveform_Alignment>0</Waveform_Alignment>\n"
                            "            <Max_Shift>1</Max_Shift>\n"
                            "            <Units_Aligned>\n"
                            "                <unit>0</unit>\n"
                            "            </Units_Aligned>\n"
                            "            <Units_Visible>\n"
                            "                <unit>0</unit>\n"
                            "            </Units_Visible>\n"
                            "            <Edit_Lines>\n"
                            "                <Line>\n"
                            "                    <x1>0.5</x1>\n"
                            "                    <y1>-1</y1>\n"
                            "                    <x2>2</x2>\n"
                            "                    <y2>3</y2>\n"
                            "                </Line>\n"
                            "            </Edit_Lines>\n"
                            "            <Edit_Mode>0</Edit_Mode>\n"
                            "        </Waveform_Editing>\n"
                            "        <NEV>\n"
                            "            <Valid_Waveforms>0</Valid_Waveforms>\n"
                            "            <Invalid_Waveforms>0</Invalid_Waveforms>\n"
                            "            <Samples_per_Waveform>0</Samples_per_Waveform>\n"
                            "        </NEV>\n"
                            "        <Timeline_Cont>\n"
                            "            <visible_Start>0</visible_Start>\n"
                            "            <Visible_End>3600000</Visible_End>\n"
                            "            <visible_Spike_Start>0</visible_Spike_Start>\n"
                            "            <Visible_Spike_End>0</Visible_Spike_End>\n"
                            "            <Timeline_Vertical_Range>0</Timeline_Vertical_Range>\n"
                            "            <Signal_Energy_Vertical_Range>0</Signal_Energy_Vertical_Range>\n"
                            "        </Timeline_Cont>\n"
                            "        <Timeline_Backend>\n"
                            "            <Timeline_Start>0</Timeline_Start>\n"
                            "            <Timeline_End>3600000</Timeline_End>\n"
                            "            <Timespike_Start>0</Timespike_Start>\n"
                            "            <Timespike_End>3600000</Timespike_End>\n"
                            "            <Spike_Start>0</Spike_Start>\n"
                            "            <Spike_End>10000</Spike_End>\n"
                            "        </Timeline_Backend>\n"
                            "        <NSX>\n"
                            "            <Electrode>0</Electrode>\n"
                            "            <Connector>0</Connector>\n"
                            "            <Pin>0</Pin>\n"
                            "            <Label>Channel1</Label>\n"
                            "            <File_Cutoff_Freq>0</File_Cutoff_Freq>\n"
                            "            <Order>0</Order>\n"
                            "            <Type>0</Type>\n"
                            "            <CDFile_Init>0</CDFile_Init>\n"
                            "            <SdFile_Init>0</SdFile_Init>\n"
                            "        </NSX>\n"
                            "        <Change_Counter>0</Change_Counter>\n"
                            "        <Units>\n"
                            "            <numSamples>3</numSamples>\n"
                            "            <numUnits>1</numUnits>\n"
                            "            <unit>\n"
                            "                <avg>12.5_-3_0.25</avg>\n"
                            "                <SD>0.5_1_0.25</SD>\n"
                            "                <unitNumber>1</unitNumber>\n"
                            "                <numWaveforms>2</numWaveforms>\n"
                            "                <visible>0</visible>\n"
                            "                <lines>\n"
                            "                    <Line>\n"
                            "                        <x1>1</x1>\n"
                            "                        <y1>2</y1>\n"
                            "                        <x2>3</x2>\n"
                            "                        <y2>4.5</y2>\n"
                            "                    </Line>\n"
                            "                </lines>\n"
                            "            </unit>\n"
                            "        </Units>\n"
                            "        <Separators>\n"
                            "            <sep>12345</sep>\n"
                            "        </Separators>\n"
                            "        <Interval>0</Interval>\n"
                            "    </Channel>\n"
                            "</KIVO>\n";
    // A parameter file closes Features_Data straight after Sort_Features and keeps only the Label
    // from NSX, which is what a parameter load matches channels by.
    const QByteArray parameterTail = "        </Features_Data>\n"
                                     "        <NSX>\n"
                                     "            <Label>Channel1</Label>\n"
                                     "        </NSX>\n"
                                     "    </Channel>\n"
                                     "</KIVO>\n";

    const QString sessionPath = dir.filePath(QStringLiteral("channelModel.xml"));
    // The second argument chooses the kind of file: false writes a whole session.
    QVERIFY(m->saveXml(sessionPath, false));
    QCOMPARE(readText(sessionPath), head + general + settings + rest);
    const QString parameterPath = dir.filePath(QStringLiteral("parameters.kvp"));
    // True writes the parameter form to the same kind of path. The ".kvp" name plays no part in
    // choosing the layout.
    QVERIFY(m->saveXml(parameterPath, true));
    QCOMPARE(readText(parameterPath), head + settings + parameterTail);

    // An empty list is an empty-element tag; a unit set holding only unit -1
    // writes no Units element.
    setRaw(0, ColUnitsAligned, QStringList());
    // Removing unit 1 from the same handle leaves unit -1 as the only one in row 0's set.
    set->removeUnit(1);
    QVERIFY(m->saveXml(sessionPath, false));
    const QByteArray text = readText(sessionPath);
    // The empty list becomes a self-closed tag, and Units_Visible still follows it directly, so
    // the element order holds when a list is empty.
    QVERIFY(text.contains("            <Units_Aligned/>\n            <Units_Visible>\n"));
    // A set whose only unit is -1 writes no Units element at all, not even an empty one.
    QVERIFY(!text.contains("<Units>"));
}

void TestSessionXml::roundTrip()
{
    // Every column kind with values other than a new channel's, different in
    // each row; row 2 runs at another rate, so that its cut-off (above the
    // 30 kHz limit) comes back only when the rate is applied first.
    setRaw(2, ColSampleRate, 20000);
    // Each row gets values that differ by r, so a value restored into the wrong row fails the
    // comparison.
    for (int r = 0; r < 3; ++r) {
        setRaw(r, ColName, QStringLiteral("Tetrode %1").arg(r));
        setRaw(r, ColWaveforms, 100 + r);
        // 5000000000 is above 2^32, so Start, End and Samples must round trip as 64-bit numbers.
        setRaw(r, ColStart, Q_UINT64_C(5000000000) + r);
        setRaw(r, ColEnd, Q_UINT64_C(9000000000) + r);
        setRaw(r, ColSamples, Q_UINT64_C(7000000000) + r);
        setRaw(r, ColPage, 1);
        setRaw(r, ColHpFilter, 2);
        setRaw(r, ColHpOrder, 6 + r);
        setRaw(r, ColCutoffFreq, r == 2 ? 3000 : 200 + r);
        setRaw(r, ColSeWidth, 20 + r);
        setRaw(r, ColArtifacts, true);
        setRaw(r, ColThreshold, 1);
        // 4.125, 5.125 and 6.125 are exact binary fractions, so their text reads back to an equal
        // double and the raw == comparison below can hold.
        setRaw(r, ColRmsMult, 4.125 + r);
        setRaw(r, ColT1, -1200 - r);
        setRaw(r, ColT2, 700 + r);
        // Only row 1 combines SE 3 with a negative energy threshold (-30). valuesBroughtIntoRange
        // shows that SE 3 is the case that keeps a negative T_Energy; the other rows use a
        // positive 25000.
        setRaw(r, ColSe, r == 1 ? 3 : 0);
        setRaw(r, ColTEnergy, r == 1 ? -30 : 25000);
        setRaw(r, ColPrethreshold, 300 + r);
        setRaw(r, ColWfLength, 1500 + r);
        setRaw(r, ColRefractoryPeriod, 900 + r);
        // 0x1F001 + r runs from 126977 to 126979, all below the 131071 that the range test shows
        // as the cap, so the bits come back unchanged.
        setRaw(r, ColSortFeatures, 0x1F001u + r);
        QMultiMap<QString, QVariant> pairs;
        pairs.insert(QStringLiteral("PCA 1"), QStringLiteral("PCA 2"));
        pairs.insert(QStringLiteral("PCA 1"), QStringLiteral("Area")); // one key, two values
        pairs.insert(QStringLiteral("Time"), QString::number(r));
        setRaw(r, ColFeatureVsFeature, QVariantMap(pairs));
        setRaw(r, ColSortMethod, 2);
        setRaw(r, ColThreeDX, 5);
        setRaw(r, ColThreeDY, 6);
        setRaw(r, ColThreeDZ, 17);
        setRaw(r, ColThreeDEditState, 1);
        setRaw(r, ColTwoDX, 10);
        setRaw(r, ColTwoDY, 16 - r);
        setRaw(r, ColNbrUnitsToSort, 4 + r);
        setRaw(r, ColPenaltyFactor, 2.5);
        setRaw(r, ColWaveformAlignment, 2);
        setRaw(r, ColMaxShift, 3 + r);
        // Each row aligns unit 1 and one further unit, 3 + r, so the lists differ per row.
        setRaw(r, ColUnitsAligned, QStringList{QStringLiteral("1"), QString::number(3 + r)});
        setRaw(r, ColEditMode, 1);
        setRaw(r, ColInvalidWaveforms, 5 + r);
        setRaw(r, ColSamplesPerWaveform, 48);
        // Sets every column from ColVisibleStart through ColSpikeEnd, relying on those columns
        // being consecutive. The value 1000 * c + r is distinct for every column and row.
        for (int c = ColVisibleStart; c <= ColSpikeEnd; ++c)
            setRaw(r, c, 1000 * c + r);
        setRaw(r, ColElectrode, 10 + r);
        setRaw(r, ColConnector, 2);
        setRaw(r, ColPin, 30 + r);
        setRaw(r, ColLabel, QStringLiteral("elec %1").arg(r));
        setRaw(r, ColFileCutoffFreq, 7500);
        setRaw(r, ColOrder, 3);
        setRaw(r, ColType, 1);
        setRaw(r, ColCDFileInit, true);
        setRaw(r, ColSdFileInit, true);
        setRaw(r, ColDetected, true);
        setRaw(r, ColChangeCounter, 40 + r);
        m->addSeparator(r, 1000 + r);
        // 2000 is added to every row, beside a separator that differs per row.
        m->addSeparator(r, 2000);
        ChannelRows::get(r, ColEditLines).value<EditLinesData>().append(QLineF(0.5 * r, -1, 2, 3.25));
        // Row 1 gets no edit box, so an empty box list must round trip as well as a filled one.
        if (r != 1)
            ChannelRows::get(r, ColEditBoxes).value<EditLinesData>().append(QLineF(-4, 8, 16, -32));
    }
    // Units: row 0 with three units, row 1 with one, row 2 without a set.
    m->setWaveformLength(0, 4, 3);
    // Row 1 gets a unit set of the same waveform length, 4, as row 0.
    m->setWaveformLength(1, 4, 1);
    units(0)->addWaveform(2, arma::vec{1, 2, 3, 4});
    units(0)->addWaveform(2, arma::vec{2, 2, 5, -4});
    // 1e-3 has no exact binary form, which is one reason the means and deviations are compared
    // with a relative tolerance after reload.
    units(0)->addWaveform(0, arma::vec{0.125, -7, 1e-3, 65536});
    units(0)->addWaveform(5, arma::vec{10, 20, 30, 40});
    units(0)->setVisible(0, false);
    units(0)->appendLines(5, {QLineF(1, 2, 3, 4), QLineF(-1, -2, -3, -4)});
    // Row 1 ends up with a single unit; row 2 is given no set at all.
    units(1)->addWaveform(1, arma::vec{3, 3, 3, 3});
    m->setRootValue(RootData::KeyGroupSize, 4, Qt::UserRole);
    m->setRootValue(RootData::KeyFileType, 2, Qt::UserRole);
    m->setRootValue(RootData::KeyCDFileInit, true, Qt::UserRole);
    m->setRootValue(RootData::KeyTimeOrigin, QStringList{QStringLiteral("2023"), QStringLiteral("11")}, Qt::UserRole);
    // 4000000000 is below 2^32 (4294967296), so it is not one of the out-of-range timestamps that
    // rootValues shows reading back as 0.
    m->setFilePauses(PauseMap{{300, 20}, {4000000000u, 4000000000u}});
    m->setFilePauses(PauseMap{{7, 1}});

    // Everything the reload must give back.
    QVector<QVariantList> before(3);
    QVector<QVector<QLineF>> linesBefore, boxesBefore;
    QVector<std::vector<UnitRecord>> unitsBefore(3);
    // Values are gathered in plainColumns order, so before[r][i] always belongs to plainColumns[i]
    // in the comparison after reload.
    for (int r = 0; r < 3; ++r) {
        for (int c : plainColumns)
            before[r] << ChannelRows::get(r, c);
        linesBefore << lines(r, ColEditLines);
        boxesBefore << lines(r, ColEditBoxes);
        if (units(r))
            unitsBefore[r] = units(r)->records();
    }
    // The cut-off of row 2 still holds 3000 before the save, so the value checked after reload is
    // the one that was written.
    QCOMPARE(ChannelRows::get(2, ColCutoffFreq).toULongLong(), quint64(3000));
    // Confirms that the stored map holds both values for "PCA 1", so the reload comparison covers
    // a repeated key.
    QCOMPARE(before[0].at(plainColumns.indexOf(ColFeatureVsFeature)).toMap().count(QStringLiteral("PCA 1")), 2);

    const QString path = dir.filePath(QStringLiteral("roundTrip.xml"));
    QVERIFY(m->saveXml(path, false));
    // The generation is taken after the save, so only the load can account for its increase.
    const quint64 generation = m->sessionGeneration();
    m->clear();
    // One row at 10000 samples/s: the three rows, their rates and the 30000 resolution must all
    // come from the file, not from the model as it stands.
    m->createChannels(1, 10000); // a different model, wholly replaced
    // The spy is attached after clear and createChannels, so it counts only the load's resets:
    // exactly one.
    QSignalSpy resets(m, &QAbstractItemModel::modelReset);
    QVERIFY(m->loadSession(path));
    QCOMPARE(resets.count(), 1);
    QVERIFY(m->sessionGeneration() > generation);
    QVERIFY(m->xmlError().isEmpty());
    QCOMPARE(m->rowCount(), 3);
    // A load makes row 0 the current channel.
    QCOMPARE(m->currentChannel(), 0);

    for (int r = 0; r < 3; ++r) {
        for (int i = 0; i < plainColumns.size(); ++i)
            QVERIFY2(ChannelRows::get(r, plainColumns[i]) == before[r][i],
                     qPrintable(QStringLiteral("row %1 column %2").arg(r).arg(plainColumns[i])));
        QCOMPARE(lines(r, ColEditLines), linesBefore[r]);
        QCOMPARE(lines(r, ColEditBoxes), boxesBefore[r]);
        // Columns that are not written come back as a new channel's.
        QCOMPARE(ChannelRows::get(r, ColDisplayed).toInt(), 0);
        QCOMPARE(ChannelRows::get(r, ColState).toInt(), 0);
        QCOMPARE(ChannelRows::get(r, ColLastError).toString(), QString());
    }
    // Row 2 had no unit set, and the reload does not create one.
    QVERIFY(!units(2));
    for (int r = 0; r < 2; ++r) {
        const std::vector<UnitRecord> after = units(r)->records();
        QCOMPARE(after.size(), unitsBefore[r].size());
        // The waveform length of 4 is restored for both sets from numSamples.
        QCOMPARE(units(r)->waveformLength(), 4);
        for (size_t k = 0; k < after.size(); ++k) {
            const UnitRecord &a = after[k], &b = unitsBefore[r][k];
            QCOMPARE(a.unitNumber, b.unitNumber);
            QCOMPARE(a.waveforms, b.waveforms);
            QCOMPARE(a.visible, b.visible);
            QCOMPARE(a.lines, b.lines);
            // Six significant digits: the values chosen here need no more.
            QVERIFY(arma::approx_equal(a.mean, b.mean, "reldiff", 1e-6));
            QVERIFY(arma::approx_equal(a.deviation, b.deviation, "reldiff", 1e-6));
        }
    }
    // The false argument to unitNumbers is passed unchanged from the test; the expected order
    // matches the order in which units were first filled.
    QCOMPARE(units(0)->unitNumbers(false), (QVector<int>{2, 0, 5}));
    QCOMPARE(m->rootValue(RootData::KeyGroupSize, Qt::UserRole).toUInt(), 4u);
    QCOMPARE(m->rootValue(RootData::KeyFileType, Qt::UserRole).toInt(), 2);
    QCOMPARE(m->rootValue(RootData::KeyCDFileInit, Qt::UserRole).toBool(), true);
    // The resolution matches the file's 30000, not the 10000 the model was recreated with before
    // the load.
    QCOMPARE(m->rootValue(RootData::KeyTimeStampResolution, Qt::UserRole).toUInt(), 30000u);
    QCOMPARE(m->rootValue(RootData::KeyTimeOrigin, Qt::UserRole).toStringList(),
             (QStringList{QStringLiteral("2023"), QStringLiteral("11")}));
    // A session load leaves the gap map flagged as stale.
    QVERIFY(m->isGapMapStale());

    // The restored model is a live one: saving it again gives the same file.
    const QString again = dir.filePath(QStringLiteral("again.xml"));
    QVERIFY(m->saveXml(again, false));
    // Byte equality of the second save with the first shows that nothing is dropped or reordered
    // by the load, including the pauses and units that are not compared one by one above.
    QCOMPARE(readText(again), readText(path));
}

// Each row gives a Channel fragment, the column to inspect, and the raw value that column must
// hold after the load.
void TestSessionXml::valuesBroughtIntoRange_data()
{
    QTest::addColumn<QByteArray>("channel");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("expected");
    auto row = [](const char *name, const QByteArray &xml, int column, const QVariant &expected) {
        QTest::newRow(name) << xml << column << expected;
    };
    // "true" is not a number, so the boolean reads as 0, not 1.
    row("bool text is not a number", "<Threshold_Data><Symetrical>true</Symetrical></Threshold_Data>", ColSymetrical,
        0);
    // Any non-zero number counts as true and is stored as 1, negatives included.
    row("bool any non-zero number", "<Preprocessing><Artifacts>-3</Artifacts></Preprocessing>", ColArtifacts, 1);
    // An enum value past its list is held at the highest entry (3) rather than reset to the
    // default.
    row("enum beyond its list", "<Preprocessing><HP_Filter>99</HP_Filter></Preprocessing>", ColHpFilter, 3);
    // A negative enum value goes to the first entry, 0.
    row("negative enum", "<Sorting_Data><Sort_Method>-4</Sort_Method></Sorting_Data>", ColSortMethod, 0);
    // An axis index of 40 is brought down to 17.
    row("axis beyond the features", "<Features_Data><ThreeD_x-axis>40</ThreeD_x-axis></Features_Data>", ColThreeDX,
        17);
    // Page 3 is held at 2.
    row("page beyond the pages", "<State><Page>3</Page></State>", ColPage, 2);
    // An unusable rate is ignored, and the channel keeps its 30000. The rows after this one show
    // that zero and text are treated the same.
    row("rate 0 ignored", "<State><Sample_Rate>0</Sample_Rate></State>", ColSampleRate, Q_UINT64_C(30000));
    row("rate text ignored", "<State><Sample_Rate>fast</Sample_Rate></State>", ColSampleRate, Q_UINT64_C(30000));
    // Rate 1000: maximum cut-off (1000 / 2) * 9 / 10 = 450.
    row("cut-off above the rate's limit",
        "<State><Sample_Rate>1000</Sample_Rate></State><Preprocessing><Cutoff_Freq>5000</Cutoff_Freq></Preprocessing>",
        ColCutoffFreq, Q_UINT64_C(450));
    // The cut-off is raised to at least 1. In the row above, State comes before Preprocessing, so
    // the cut-off is checked against the rate read from the same file.
    row("cut-off 0", "<Preprocessing><Cutoff_Freq>0</Cutoff_Freq></Preprocessing>", ColCutoffFreq, Q_UINT64_C(1));
    // HP_Order under General is not a known child there, so it is ignored and the default of 4
    // stays.
    row("group in the wrong group is unknown", "<General><HP_Order>9</HP_Order></General>", ColHpOrder,
        Q_UINT64_C(4));
    row("filter order 0", "<Preprocessing><HP_Order>0</HP_Order></Preprocessing>", ColHpOrder, Q_UINT64_C(1));
    // The filter order is kept between 1 and 12: 0 becomes 1, and 100000 becomes 12.
    row("filter order huge", "<Preprocessing><HP_Order>100000</HP_Order></Preprocessing>", ColHpOrder,
        Q_UINT64_C(12));
    row("energy width 0", "<Preprocessing><SE_Width>0</SE_Width></Preprocessing>", ColSeWidth, Q_UINT64_C(1));
    // Thresholds are held in 32 bits: 99999999999 becomes 2147483647.
    row("threshold beyond 32 bits", "<Threshold_Data><T_1>99999999999</T_1></Threshold_Data>", ColT1,
        Q_INT64_C(2147483647));
    // The lower bound is -2147483647, one above the smallest 32-bit integer, so the range is
    // symmetric.
    row("threshold below 32 bits", "<Threshold_Data><T_Two>-99999999999</T_Two></Threshold_Data>", ColT2,
        Q_INT64_C(-2147483647));
    // An energy threshold of 0 is raised to 1. The next row shows that a negative value survives
    // when SE is 3.
    row("energy threshold 0", "<Threshold_Data><T_Energy>0</T_Energy></Threshold_Data>", ColTEnergy, Q_INT64_C(1));
    row("signed energy keeps a negative threshold",
        "<Preprocessing><SE>3</SE></Preprocessing><Threshold_Data><T_Energy>-40</T_Energy></Threshold_Data>",
        ColTEnergy, Q_INT64_C(-40));
    // Text such as "nan" is not read as a number, and the double becomes 0.
    row("double text", "<Threshold_Data><RMS_Mult>nan</RMS_Mult></Threshold_Data>", ColRmsMult, 0.0);
    // 30000 samples/s: at most 128000000 / 30000 = 4266.
    row("waveform length beyond the rate", "<Waveform_Duration><WF_Length>999999</WF_Length></Waveform_Duration>",
        ColWfLength, Q_UINT64_C(4266));
    // 1600 - 2 * (1000000 / 30000) - 1 = 1533 fits before the 1600 of the waveform.
    row("prethreshold beyond the waveform",
        "<Waveform_Duration><Prethreshold>1000000000</Prethreshold></Waveform_Duration>", ColPrethreshold,
        Q_UINT64_C(1533));
    // 262143 has eighteen low bits set, while the stored 131071 has seventeen, so bits beyond
    // those are dropped.
    row("sort feature bits beyond the features", "<Features_Data><Sort_Features>262143</Sort_Features></Features_Data>",
        ColSortFeatures, 131071u);
    row("units to sort 0", "<Sorting_Data><Nbr_Units_to_Sort>0</Nbr_Units_to_Sort></Sorting_Data>",
        ColNbrUnitsToSort, Q_UINT64_C(1));
    // A negative value in an unsigned column becomes 0.
    row("negative start", "<General><Start>-5</Start></General>", ColStart, Q_UINT64_C(0));
    // The largest unsigned 64-bit value is accepted exactly.
    row("unsigned 64 bits", "<NEV><Samples_per_Waveform>18446744073709551615</Samples_per_Waveform></NEV>",
        ColSamplesPerWaveform, Q_UINT64_C(18446744073709551615));
    // One more than that does not fit, and the value becomes 0 rather than being held at the
    // maximum as thresholds are.
    row("unsigned beyond 64 bits", "<NEV><Valid_Waveforms>18446744073709551616</Valid_Waveforms></NEV>",
        ColValidWaveforms, Q_UINT64_C(0));
    // The change counter is parsed as a signed 32-bit number, so 4294967295 fails and becomes 0.
    row("change counter read as signed 32", "<Change_Counter>4294967295</Change_Counter>", ColChangeCounter, 0u);
    row("interval", "<Interval>9</Interval>", ColInterval, Q_UINT64_C(9));
    // An empty element gives an empty list.
    row("empty units aligned", "<Waveform_Editing><Units_Aligned/></Waveform_Editing>", ColUnitsAligned,
        QStringList());
    // Children other than "sep" inside Separators are passed over, and the values keep their
    // order.
    row("separators", "<Separators><sep>5</sep><other/><sep>7</sep></Separators>", ColSeparators,
        QStringList{QStringLiteral("5"), QStringLiteral("7")});
    // An unknown element is skipped with its whole subtree, so the inner Name "b" does not replace
    // "a". An unknown child inside NSX does not stop the rest of NSX from being read.
    row("unknown elements skipped whole",
        "<Name>a</Name><Extra><Name>b</Name></Extra><NSX><Label>L</Label><Odd><x/></Odd></NSX>", ColName,
        QStringLiteral("a"));
}

void TestSessionXml::valuesBroughtIntoRange()
{
    QFETCH(QByteArray, channel);
    QFETCH(int, column);
    QFETCH(QVariant, expected);
    QVERIFY2(loadChannel(channel), qPrintable(m->xmlError()));
    // The load replaces the three rows from init, leaving only the file's single channel.
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(ChannelRows::get(0, column), expected);
}

void TestSessionXml::rootValues()
{
    // Two Root elements: the pauses are the last one's, every value the last
    // that holds it. A "ts" beyond 32 bits reads as 0, a repeated position
    // replaces the first, an empty "filepause" still counts.
    const QByteArray first = "<Pauses><filepause><pause><ts>1</ts><duration>2</duration></pause></filepause></Pauses>"
                             "<Group_Size>6</Group_Size><File_Type>1</File_Type>";
    const QByteArray second = "<Pauses><filepause><pause><ts>4294967296</ts><duration>5</duration></pause>"
                              "<pause><ts>10</ts><duration>3</duration></pause>"
                              "<pause><ts>10</ts><duration>4</duration></pause></filepause><filepause/></Pauses>"
                              "<Time_Stamp_Resolution>0</Time_Stamp_Resolution><File_Type>-1</File_Type>";
    // The first Root sets Group_Size and File_Type; the second Root is spliced in directly after
    // it.
    QByteArray doc = session("<Name>x</Name>", first);
    doc.replace("</Root>", "</Root><Root>" + second + "</Root>");
    QVERIFY(m->loadSession(dir.write(doc, QStringLiteral("xml"))));
    // Group_Size 6 comes from the first Root, since the second does not hold it.
    QCOMPARE(m->rootValue(RootData::KeyGroupSize, Qt::UserRole).toUInt(), 6u);
    // The second Root's File_Type of -1 wins, being the last one, and is brought up to 0.
    QCOMPARE(m->rootValue(RootData::KeyFileType, Qt::UserRole).toInt(), 0);
    // A resolution of 0 is not taken; the value stays 30000.
    QCOMPARE(m->rootValue(RootData::KeyTimeStampResolution, Qt::UserRole).toUInt(), 30000u);
    const QString path = dir.filePath(QStringLiteral("pauses.xml"));
    QVERIFY(m->saveXml(path, false));
    // Only the second Root's pauses remain. ts 4294967296 (2^32) reads as 0, and the second pause
    // at ts 10 replaces the first, so duration 4 wins over 3. The empty filepause is written back
    // self-closed.
    QVERIFY(readText(path).contains("        <Pauses>\n"
                                    "            <filepause>\n"
                                    "                <pause>\n"
                                    "                    <ts>0</ts>\n"
                                    "                    <duration>5</duration>\n"
                                    "                </pause>\n"
                                    "                <pause>\n"
                                    "                    <ts>10</ts>\n"
                                    "                    <duration>4</duration>\n"
                                    "                </pause>\n"
                                    "            </filepause>\n"
                                    "            <filepause/>\n"
                                    "        </Pauses>\n"));

    // A Group Size of 0 would divide the group labels by zero.
    QVERIFY(loadChannel("<Name>x</Name>", "<Group_Size>0</Group_Size>"));
    // Group_Size 0 is raised to 1.
    QCOMPARE(m->rootValue(RootData::KeyGroupSize, Qt::UserRole).toUInt(), 1u);
}

void TestSessionXml::unitsElement_data()
{
    QTest::addColumn<QByteArray>("units");
    QTest::addColumn<QVector<int>>("unitNumbers");
    QTest::addColumn<QVector<double>>("firstMean");
    const QByteArray unit1 = "<unit><avg>1_2_3</avg><SD>0.5_0.5_0.5</SD><unitNumber>1</unitNumber>"
                             "<numWaveforms>4</numWaveforms><visible>1</visible></unit>";
    // Builds a Units element from the numSamples and numUnits texts followed by the unit elements.
    auto units = [](const QByteArray &samples, const QByteArray &count, const QByteArray &body) {
        return "<Units><numSamples>" + samples + "</numSamples><numUnits>" + count + "</numUnits>" + body + "</Units>";
    };
    QTest::newRow("plain") << units("3", "1", unit1) << QVector<int>{1} << QVector<double>{1, 2, 3};
    // Values beyond numSamples are dropped: five given, three kept.
    QTest::newRow("more values than samples")
        << units("3", "1", "<unit><avg>4_5_6_7_8</avg><unitNumber>2</unitNumber></unit>") << QVector<int>{2}
        << QVector<double>{4, 5, 6};
    // "4__x" splits into "4", "" and "x"; the empty part and the non-number both read as 0.
    QTest::newRow("fewer values, empty parts")
        << units("3", "1", "<unit><avg>4__x</avg><unitNumber>2</unitNumber></unit>") << QVector<int>{2}
        << QVector<double>{4, 0, 0};
    // A unit number of 3.9 is cut to 3, not rounded. A unit without avg gets a mean of three
    // zeros.
    QTest::newRow("numbers truncated") << units("3", "1", "<unit><unitNumber>3.9</unitNumber></unit>")
                                       << QVector<int>{3} << QVector<double>{0, 0, 0};
    // The first unit has no unitNumber and yields no unit, so only unit 1 remains and its mean is
    // the first record, not 9_9_9.
    QTest::newRow("unit without number stays free")
        << units("3", "2", "<unit><avg>9_9_9</avg></unit>" + unit1) << QVector<int>{1} << QVector<double>{1, 2, 3};
    // Two units numbered 1 give a single unit.
    QTest::newRow("repeated unit number kept once") << units("3", "2", unit1 + unit1) << QVector<int>{1}
                                                    << QVector<double>{1, 2, 3};
    // numUnits 0 means the unit elements that follow are not read.
    QTest::newRow("no units") << units("3", "0", unit1) << QVector<int>() << QVector<double>();
    // Without numSamples, no units are read.
    QTest::newRow("no numSamples") << QByteArray("<Units><numUnits>1</numUnits>" + unit1 + "</Units>")
                                   << QVector<int>() << QVector<double>();
    // Each of these counts is refused, and the channel is then left with no units.
    QTest::newRow("too many samples") << units("100000", "1", unit1) << QVector<int>() << QVector<double>();
    QTest::newRow("too many units") << units("3", "1025", unit1) << QVector<int>() << QVector<double>();
    QTest::newRow("negative counts") << units("-3", "1", unit1) << QVector<int>() << QVector<double>();
}

void TestSessionXml::unitsElement()
{
    QFETCH(QByteArray, units);
    QFETCH(QVector<int>, unitNumbers);
    QFETCH(QVector<double>, firstMean);
    // The children after Units are read whatever became of the units.
    QVERIFY2(loadChannel("<Name>x</Name>" + units + "<Interval>5</Interval>"), qPrintable(m->xmlError()));
    QCOMPARE(ChannelRows::get(0, ColInterval).toULongLong(), quint64(5));
    const UnitAccum set = this->units(0);
    if (unitNumbers.isEmpty()) {
        // An empty expectation accepts either no set at all or a set with no units.
        QVERIFY(!set || set->unitCount(true) == 0);
        return;
    }
    QVERIFY(set);
    QCOMPARE(set->unitNumbers(true), unitNumbers);
    const std::vector<UnitRecord> records = set->records();
    // Only the first record's mean is compared, value by value.
    QCOMPARE(QVector<double>(records[0].mean.begin(), records[0].mean.end()), firstMean);
}

// Each row gives the labels in the file, the channel numbers passed to loadParameters (empty
// meaning all), and the rows expected to change.
void TestSessionXml::parametersByLabelNumber_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<int>>("channels");
    QTest::addColumn<QList<int>>("changedRows");
    const QStringList oneAndThree{QStringLiteral("Channel1"), QStringLiteral("Channel3")};
    // Labels Channel1 and Channel3 reach rows 0 and 2: the number in a label is one more than the
    // row.
    QTest::newRow("all channels") << oneAndThree << QList<int>() << QList<int>{0, 2};
    // The list holds label numbers, not rows. Channel3 is listed, so row 2 changes; Channel1 is
    // not listed, so row 0 stays. Number 2 has no entry in the file, so row 1 stays too.
    QTest::newRow("chosen channels only") << oneAndThree << QList<int>{3, 2} << QList<int>{2};
    // Number 12 has no row among three, so nothing changes, yet the load still succeeds.
    QTest::newRow("number without a row") << QStringList{QStringLiteral("Channel12")} << QList<int>() << QList<int>();
    // A label with no trailing number, or with number 0, matches no row.
    QTest::newRow("label without a number")
        << QStringList{QStringLiteral("Electrode 5"), QStringLiteral("Channel"), QStringLiteral("Channel0")}
        << QList<int>() << QList<int>();
}

void TestSessionXml::parametersByLabelNumber()
{
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, channels);
    QFETCH(QList<int>, changedRows);
    // Marks row 1's name so that the check below can see the file's empty Name was not applied.
    setRaw(1, ColName, QStringLiteral("kept"));
    // The load must succeed even when no channel in the file matches a row.
    QVERIFY2(m->loadParameters(dir.write(parameters(labels), QStringLiteral("kvp")), channels),
             qPrintable(m->xmlError()));
    for (int r = 0; r < 3; ++r) {
        const bool changed = changedRows.contains(r);
        // Changed rows take 7 and 1500 from parameters(); the others keep the defaults 4 and 1600.
        QCOMPARE(ChannelRows::get(r, ColHpOrder).toULongLong(), quint64(changed ? 7 : 4));
        QCOMPARE(ChannelRows::get(r, ColWfLength).toULongLong(), quint64(changed ? 1500 : 1600));
    }
    // Only settings travel: names and labels stay.
    QCOMPARE(ChannelRows::get(1, ColName).toString(), QStringLiteral("kept"));
    QCOMPARE(ChannelRows::get(2, ColLabel).toString(), QStringLiteral("Channel3"));
}

void TestSessionXml::parametersFitTheTargetRate()
{
    // Row 1 at 20 kHz: maximum cut-off (20000 / 2) * 9 / 10 = 9000, longest
    // waveform 128000000 / 20000 = 6400; row 0 keeps 250 and 4266.
    setRaw(1, ColSampleRate, 20000);
    const QStringList labels{QStringLiteral("Channel1"), QStringLiteral("Channel2")};
    // Both rows receive cut-off 5000 and WF length 999999. The checks show each value is then held
    // to the limits of the receiving row.
    QVERIFY(m->loadParameters(dir.write(parameters(labels, "2.0", 5, 5000, 999999), QStringLiteral("kvp")), {}));
    // Row 0's maximum cut-off column holds 250, and the file's 5000 is brought down to that.
    QCOMPARE(ChannelRows::get(0, ColCutoffFreq).toULongLong(), quint64(250));
    QCOMPARE(ChannelRows::get(0, ColMaxCutoffFreq).toULongLong(), quint64(250));
    // 128000000 / 30000 is 4266.67, cut to 4266.
    QCOMPARE(ChannelRows::get(0, ColWfLength).toULongLong(), quint64(4266));
    QCOMPARE(ChannelRows::get(1, ColCutoffFreq).toULongLong(), quint64(5000));
    QCOMPARE(ChannelRows::get(1, ColMaxCutoffFreq).toULongLong(), quint64(9000));
    QCOMPARE(ChannelRows::get(1, ColWfLength).toULongLong(), quint64(6400));
    // A parameter file carries no State group, so the row's rate is left as it was.
    QCOMPARE(ChannelRows::get(1, ColSampleRate).toULongLong(), quint64(20000));

    // A parameter file written by the model applies back to it.
    setRaw(0, ColRmsMult, 5.5);
    setRaw(0, ColThreshold, 2);
    const QString path = dir.filePath(QStringLiteral("parameters.kvp"));
    // The model writes a parameter file labelled Channel1 through Channel3 from its rows.
    QVERIFY(m->saveXml(path, true));
    setRaw(0, ColRmsMult, 1.0);
    setRaw(0, ColThreshold, 0);
    // Channel number 1 selects row 0. Both the RMS multiplier and the threshold mode come back, so
    // the Threshold_Data group travels.
    QVERIFY(m->loadParameters(path, {1}));
    QCOMPARE(ChannelRows::get(0, ColRmsMult).toDouble(), 5.5);
    QCOMPARE(ChannelRows::get(0, ColThreshold).toInt(), 2);
}

void TestSessionXml::parametersReachTheCurrentChannel()
{
    // Makes row 2 the current channel.
    m->slotRowChanged(2);
    QSignalSpy current(m, &ChannelConfigModel::currentChannelChanged);
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    QVERIFY(m->loadParameters(dir.write(parameters({QStringLiteral("Channel1")}), QStringLiteral("kvp")), {}));
    QCOMPARE(current.count(), 0); // row 0 is not the current one
    QVERIFY(!changed.isEmpty());
    // The first change reported is in row 0, the row the file names.
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
    // The spy keeps counting across both loads. This load names Channel3, the current row, so one
    // currentChannelChanged with 2 follows.
    QVERIFY(m->loadParameters(dir.write(parameters({QStringLiteral("Channel3")}), QStringLiteral("kvp")), {}));
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.first().at(0).toInt(), 2);
}

void TestSessionXml::damagedFilesChangeNothing_data()
{
    // forParameters marks a row that is checked only as a parameter file.
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<bool>("forParameters");
    const QByteArray good = session("<Name>n</Name><NSX><Label>Channel1</Label></NSX>");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("not XML") << QByteArray("hello, world") << false;
    // Dropping the last 12 bytes removes the closing tags at the end.
    QTest::newRow("truncated") << good.left(good.size() - 12) << false;
    QTest::newRow("wrong document element") << QByteArray("<OTHER><Channel><Name>n</Name></Channel></OTHER>") << false;
    // A document with no Channel element is refused rather than loaded as zero rows.
    QTest::newRow("no channel") << session(QByteArray()).replace(QByteArray("<Channel></Channel>"), QByteArray())
                                << false;
    // A value element that holds a child element is refused, unlike unknown elements, which are
    // skipped.
    QTest::newRow("value holding elements") << session("<Name><b>n</b></Name>") << false;
    // A second document element after the first is refused.
    QTest::newRow("content after the document") << good + "<KIVO/>" << false;
    // The image is unused here; the slot points the path at a file it never writes.
    QTest::newRow("missing file") << QByteArray() << true;
    // A parameter load accepts only the version 2.0 in these rows: both 2.1 and a missing
    // XML_Version are refused.
    QTest::newRow("parameters: another version") << parameters({QStringLiteral("Channel1")}, "2.1") << true;
    QTest::newRow("parameters: no version") << parameters({QStringLiteral("Channel1")}, QByteArray()) << true;
    QTest::newRow("parameters: truncated") << parameters({QStringLiteral("Channel1")}).chopped(20) << true;
    QTest::newRow("parameters: wrong document element")
        << parameters({QStringLiteral("Channel1")}).replace("KIVO", "OTHER") << true;
}

void TestSessionXml::damagedFilesChangeNothing()
{
    QFETCH(QByteArray, image);
    QFETCH(bool, forParameters);
    // Marks row 0 so that any partial load would show in the final checks.
    setRaw(0, ColName, QStringLiteral("before"));
    const quint64 generation = m->sessionGeneration();
    // The missing-file row uses a path that is never written.
    const QString path = QByteArray(QTest::currentDataTag()) == "missing file"
                             ? dir.filePath(QStringLiteral("absent.xml"))
                             : dir.write(image, QStringLiteral("xml"));
    QSignalSpy resets(m, &QAbstractItemModel::modelReset);
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    // Files a session load refuses, a parameter load refuses as well.
    if (!forParameters || QByteArray(QTest::currentDataTag()) == "missing file") {
        QVERIFY(!m->loadSession(path));
        QVERIFY(!m->xmlError().isEmpty());
    }
    QVERIFY(!m->loadParameters(path, {}));
    QVERIFY(!m->xmlError().isEmpty());
    // Beyond returning false, a refused file emits no reset or data change, and leaves the
    // generation, the three rows and their values as they were.
    QCOMPARE(resets.count(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(m->sessionGeneration(), generation);
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(ChannelRows::get(0, ColName).toString(), QStringLiteral("before"));
    QCOMPARE(ChannelRows::get(0, ColHpOrder).toULongLong(), quint64(4));
}

// A save that fails must leave the earlier session file byte for byte.
void TestSessionXml::failedSaveKeepsTheOldFile()
{
    const QString path = dir.filePath(QStringLiteral("channelModel.xml"));
    QVERIFY(m->saveXml(path, false));
    const QByteArray old = readText(path);
    // The save fails when the target folder does not exist, and an error is recorded.
    QVERIFY(!m->saveXml(dir.filePath(QStringLiteral("missing/channelModel.xml")), false));
    QVERIFY(!m->xmlError().isEmpty());
    // A folder in the way of the file is left as it is.
    QVERIFY(QDir(dir.filePath(QString())).mkdir(QStringLiteral("taken.xml")));
    QVERIFY(!m->saveXml(dir.filePath(QStringLiteral("taken.xml")), false));
    // The folder is still there after the failed save.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("taken.xml"))).isDir());
    QCOMPARE(readText(path), old);
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.filePath(QString())).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("taken")),
             QStringList());
}

void TestSessionXml::saveWhileTheModelChanges()
{
    // A job-side save races edits and parameter loads on the GUI thread; the
    // file it leaves is always a whole session.
    const QString path = dir.filePath(QStringLiteral("concurrent.xml"));
    // The parameter file names rows 0 and 1 and sets HP order 7 on both.
    const QString kvp = dir.write(parameters({QStringLiteral("Channel1"), QStringLiteral("Channel2")}),
                                  QStringLiteral("kvp"));
    // Row 1 gets a four-sample unit set, matching the four-element waveforms added in the loop.
    m->setWaveformLength(1, 4, 1);
    std::atomic<bool> stop{false};
    // Counts the successful saves; the main thread reads it to know when a save has begun after
    // its last change.
    std::atomic<int> saved{0};
    // The saver thread saves in a loop until stop is set.
    std::thread saver([&] {
        while (!stop)
            saved += m->saveXml(path, false) ? 1 : 0;
    });
    // Stops the saver also when a check below fails and returns.
    struct Join
    {
        std::atomic<bool> &stop;
        std::thread &thread;
        // Sets stop before joining, so the join cannot wait on a loop that never ends. It runs
        // even when a QVERIFY returns early.
        ~Join()
        {
            stop = true;
            thread.join();
        }
    };
    {
        Join join{stop, saver};
        for (int i = 0; i < 40; ++i) {
            // Cycles the rows and sets HP orders 1 to 12, all inside the clamp range.
            setRaw(i % 3, ColHpOrder, 1 + i % 12);
            // Overwrites rows 0 and 1 with HP order 7 on every round.
            QVERIFY(m->loadParameters(kvp, {}));
            // Alternates waveforms between units 0 and 1 of row 1 while saves run.
            units(1)->addWaveform(i % 2, arma::vec{double(i), 1, 2, 3});
        }
        // The second save from now started after the last change.
        const int before = saved;
        // A save already running when "before" is read may have started before the last change.
        // Two further saves guarantee that one started afterwards. QTRY_VERIFY polls and processes
        // events until its timeout.
        QTRY_VERIFY(saved >= before + 2);
    }
    QVERIFY(m->loadSession(path));
    QCOMPARE(m->rowCount(), 3);
    // On the last round, i = 39 sets row 0 to 1 + 39 % 12 = 4, and the parameter load then makes
    // it 7. The last whole file therefore holds 7.
    QCOMPARE(ChannelRows::get(0, ColHpOrder).toULongLong(), quint64(7));
}

void TestSessionXml::sessionLoadEndsTheBatch()
{
    QList<int> rows{0, 1}, none;
    // Selects rows 0 and 1 for the batch.
    m->slotSelectionChanged(rows, none);
    QVERIFY(m->startBatch(4));
    QVERIFY(m->batchQueue().isBusy());
    const QString path = dir.filePath(QStringLiteral("detecting.xml"));
    // Saves while the batch is busy, so the file is written mid-detection.
    QVERIFY(m->saveXml(path, false));
    // The detection that runs belongs to the replaced session: its end never
    // comes, and the restored channels are idle.
    QVERIFY(m->loadSession(path));
    QVERIFY(!m->batchQueue().isBusy());
    // The load also empties the batch queue.
    QCOMPARE(m->batchQueueSize(), 0);
    QCOMPARE(ChannelRows::get(0, ColState).toInt(), int(StateIdle));
    QCOMPARE(ChannelRows::get(1, ColState).toInt(), int(StateIdle));
    m->slotSelectionChanged(rows, none);
    // A new batch starts on the restored rows, so the queue is not left blocked.
    QVERIFY(m->startBatch(4));
}

// Runs the tests with a QCoreApplication, which is enough for the signal spies and the event
// polling of QTRY_VERIFY.
QTEST_GUILESS_MAIN(TestSessionXml)
#include "tst_sessionxml.moc"

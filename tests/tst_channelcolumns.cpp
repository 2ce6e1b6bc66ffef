// Column titles, XML names, value forms by role, value-name lists and the two
// column sets, read and written on a single channel.
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "model/ChannelData.h"

#include <QtTest>

// Every slot that reads or writes values builds a new ChannelData, so each starts from the channel
// defaults.
class TestChannelColumns : public QObject
{
    Q_OBJECT
private slots:
    void xmlTags_data();
    void xmlTags();
    void columnSets();
    void columnTableAgreesWithItself();
    void valueNameLists();
    void formsByRole_data();
    void formsByRole();
    void enumeratedEdits_data();
    void enumeratedEdits();
    void readOnlyColumnsRefuseEdits_data();
    void readOnlyColumnsRefuseEdits();
    void plainFormsReportOnlyRealChanges_data();
    void plainFormsReportOnlyRealChanges();
};

void TestChannelColumns::xmlTags_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("tag");
    // Element names as the session files spell them.
    QTest::newRow("state has none") << 0 << QString();
    // Blanks become underscores and the digits 2 and 3 become Two and Three. The title with two
    // blanks on each side of Units thus gives __Units__, and 2D x-axis gives TwoD_x-axis.
    QTest::newRow("Units keeps its blanks") << 3 << "__Units__";
    QTest::newRow("Sample Rate") << 9 << "Sample_Rate";
    QTest::newRow("T 1") << 20 << "T_1";
    QTest::newRow("T 2") << 21 << "T_Two";
    QTest::newRow("T1Set") << 23 << "T1Set";
    QTest::newRow("T2Set") << 24 << "TTwoSet";
    QTest::newRow("3D x-axis") << 32 << "ThreeD_x-axis";
    QTest::newRow("3D Edit State") << 35 << "ThreeD_Edit_State";
    QTest::newRow("2D x-axis") << 36 << "TwoD_x-axis";
    QTest::newRow("2D y-axis") << 37 << "TwoD_y-axis";
    QTest::newRow("visible Spike Start") << 53 << "visible_Spike_Start";
    QTest::newRow("Signal Energy Vertical Range") << 56 << "Signal_Energy_Vertical_Range";
    QTest::newRow("CDFile Init") << 70 << "CDFile_Init";
    QTest::newRow("Change Counter") << 79 << "Change_Counter";
    // Column 80 is one past the last column, so like column 0 it gives a null name.
    QTest::newRow("outside the columns") << 80 << QString();
}

void TestChannelColumns::xmlTags()
{
    QFETCH(int, column);
    QFETCH(QString, tag);
    QCOMPARE(ChannelData::xmlTag(column), tag);
}

void TestChannelColumns::columnSets()
{
    // 80 titles in all; the 42 table columns listed below and the 38 hidden ones add up to those
    // 80.
    QCOMPARE(columnTitles.size(), 80);
    QCOMPARE(columnTitles.at(3), QStringLiteral("  Units  "));
    QCOMPARE(columnTitles.at(79), QStringLiteral("Change Counter"));
    QCOMPARE(selectionWideColumns.size(), 36);
    QCOMPARE(tableHiddenColumns.size(), 38);

    QList<int> shown;
    // The loop runs from -1 to 80 but only asks isTableColumn about 0 to 79.
    for (int c = -1; c <= 80; ++c)
        if (c >= 0 && c < 80 && ChannelConfigModel::isTableColumn(c))
            shown.append(c);
    const QList<int> expected = {0,  1,  2,  3,  5,  6,  7,  9,  10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 26,
                                 27, 28, 31, 32, 33, 34, 36, 37, 38, 39, 41, 42, 48, 49, 50, 63, 64, 65, 67, 68, 69};
    QCOMPARE(shown, expected);
}

// Rules the column table's rows must keep among themselves: a row that breaks
// one gives a wrong element name, an enumerated column without names, or a
// session file with a hole in a group.
void TestChannelColumns::columnTableAgreesWithItself()
{
    QMap<int, QList<int>> slotsOfGroup;
    for (int c = 0; c < ChannelColumnCount; ++c) {
        const ColumnInfo &info = columnInfo(c);
        QString rule = QString::fromLatin1(info.title);
        // Derive the element name from the title: Sample Rate gives Sample_Rate, T 2 gives T_Two
        // and 3D Edit State gives ThreeD_Edit_State. Every digit 2 or 3 is replaced, not only a
        // leading one.
        rule.replace(' ', '_').replace('2', "Two").replace('3', "Three");
        QCOMPARE(QString::fromLatin1(info.element), rule);
        // A column has a value-name list exactly when its form is Enum.
        QCOMPARE(info.valueNames != nullptr, info.form == ColumnForm::Enum);
        if (info.valueNames)
            QVERIFY2(info.defaultValue >= 0 && info.defaultValue < info.valueNames->size(), info.title);
        if (info.xml.group != XmlGroup::NotStored)
            slotsOfGroup[int(info.xml.group)] << info.xml.slot;
        // A column marked inParameters must belong to a group that xmlGroupInParameters accepts.
        QVERIFY2(!info.xml.inParameters || xmlGroupInParameters(info.xml.group), info.title);
    }
    // The count of distinct groups in use must equal int(NotStored).
    QCOMPARE(slotsOfGroup.size(), int(XmlGroup::NotStored));
    // places is a copy, so sorting leaves the map alone. Once sorted, the slots of a group must
    // read 0, 1, 2 and so on, which rules out gaps and duplicates.
    for (QList<int> places : slotsOfGroup) {
        std::sort(places.begin(), places.end());
        for (int i = 0; i < places.size(); ++i)
            QCOMPARE(places[i], i);
    }
}

void TestChannelColumns::valueNameLists()
{
    // featureNames holds 18 entries: PCA 1 to PCA 10 at indices 0 to 9, with Time last at index
    // 17.
    QCOMPARE(featureNames.size(), 18);
    QCOMPARE(featureNames.at(0), QStringLiteral("PCA 1"));
    QCOMPARE(featureNames.at(9), QStringLiteral("PCA 10"));
    QCOMPARE(featureNames.at(17), QStringLiteral("Time"));
    QCOMPARE(signalEnergyNames.at(3), QStringLiteral("SignedSignalEnergy"));
    QCOMPARE(thresholdNames.at(3), QStringLiteral("Energy"));
    QCOMPARE(sortMethodNames.at(2), QStringLiteral("TDistributionEM"));
    QCOMPARE(alignmentNames.at(1), QStringLiteral("Global Min"));
    // The 2D y-axis column hands back the featureNames object itself, compared by address. A
    // column without a list, such as ColName, gives an empty one.
    QCOMPARE(&columnValueNames(ColTwoDY), &featureNames);
    QVERIFY(columnValueNames(ColName).isEmpty());
}

void TestChannelColumns::formsByRole_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    // Roles are used by number: 0 is DisplayRole and 2 is EditRole. raw is Qt::UserRole, which
    // gives the stored value.
    const int raw = Qt::UserRole;
    // A new channel at its defaults.
    QTest::newRow("state raw") << 0 << raw << QVariant(0);
    QTest::newRow("idle state shows nothing") << 0 << 0 << QVariant();
    QTest::newRow("state edit role") << 0 << 2 << QVariant();
    QTest::newRow("U raw") << 6 << raw << QVariant(quint64(200));
    QTest::newRow("U shown") << 6 << 0 << QVariant(QStringLiteral("200"));
    QTest::newRow("U edit role") << 58 << 2 << QVariant(QStringLiteral("3600000"));
    QTest::newRow("E raw") << 10 << raw << QVariant(1);
    // The stored index 1 shows as Butterworth, its entry in the column's value-name list.
    QTest::newRow("E shown") << 10 << 0 << QVariant(QStringLiteral("Butterworth"));
    QTest::newRow("page shown") << 8 << 2 << QVariant(QStringLiteral("Detect"));
    QTest::newRow("B raw") << 16 << raw << QVariant(0);
    QTest::newRow("B shown") << 16 << 0 << QVariant(QStringLiteral("false"));
    QTest::newRow("D raw") << 19 << raw << QVariant(3.75);
    // Doubles are shown with six decimals, 3.75 as 3.750000.
    QTest::newRow("D shown with six digits") << 19 << 0 << QVariant(QStringLiteral("3.750000"));
    QTest::newRow("penalty shown") << 39 << 2 << QVariant(QStringLiteral("1.000000"));
    QTest::newRow("S raw") << 22 << raw << QVariant(qint64(20000));
    QTest::newRow("S shown") << 22 << 0 << QVariant(QStringLiteral("20000"));
    // Column 66 shows the name the channel was built with.
    QTest::newRow("T shown") << 66 << 0 << QVariant(QStringLiteral("Channel7"));
    QTest::newRow("sort features every role") << 29 << 0 << QVariant(7u);
    QTest::newRow("units aligned list") << 43 << 2 << QVariant(QStringList{QStringLiteral("0")});
    QTest::newRow("change counter") << 79 << 0 << QVariant(0u);
    QTest::newRow("max cutoff") << 13 << 0 << QVariant(QStringLiteral("250"));
    QTest::newRow("WF Length after the limit") << 27 << raw << QVariant(quint64(1600));
    // Unit columns give an invalid variant while the channel has no units.
    QTest::newRow("no unit count without units") << 3 << 0 << QVariant();
    QTest::newRow("no visible units without units") << 44 << raw << QVariant();
    // Roles other than display, edit and raw, and columns outside 0 to 79, give an invalid
    // variant.
    QTest::newRow("check state role") << 16 << int(Qt::CheckStateRole) << QVariant();
    QTest::newRow("group role at channel level") << 0 << int(Qt::UserRole + 1) << QVariant();
    QTest::newRow("column 80") << 80 << raw << QVariant();
    QTest::newRow("negative column") << -1 << 0 << QVariant();
}

void TestChannelColumns::formsByRole()
{
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    ChannelData channel(QStringLiteral("Channel7"), nullptr);
    const QVariant actual = channel.data(column, role);
    // QVariant equality can convert between types, so the type is checked separately before the
    // values.
    QCOMPARE(actual.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(actual.userType(), expected.userType());
        QCOMPARE(actual, expected);
    }
}

void TestChannelColumns::enumeratedEdits_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("stored");
    // Through the raw role an index is stored as given, even 7, which lies beyond the names list.
    // It is reported as a change even when it equals the stored value.
    QTest::newRow("raw index outside the list") << 10 << QVariant(7) << int(Qt::UserRole) << true << 7;
    QTest::newRow("raw same index still a change") << 10 << QVariant(1) << int(Qt::UserRole) << true << 1;
    // Through display or edit role a name is looked up case-sensitively. Bessel stores 3, while
    // butterworth and an unknown name leave the value and report no change.
    QTest::newRow("name") << 10 << QVariant(QStringLiteral("Bessel")) << 2 << true << 3;
    QTest::newRow("names match exactly") << 10 << QVariant(QStringLiteral("butterworth")) << 2 << false << 1;
    QTest::newRow("same name") << 10 << QVariant(QStringLiteral("Butterworth")) << 0 << false << 1;
    QTest::newRow("unknown name") << 41 << QVariant(QStringLiteral("Global Mid")) << 0 << false << 0;
    // Column 8 reads the string as a number, and Sort converts to 0.
    QTest::newRow("page takes the number, not the name") << 8 << QVariant(QStringLiteral("Sort")) << 0 << true << 0;
}

void TestChannelColumns::enumeratedEdits()
{
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(int, role);
    QFETCH(bool, changed);
    QFETCH(int, stored);
    ChannelData channel(QStringLiteral("c"), nullptr);
    // setData returns whether the column counts the edit as a change.
    QCOMPARE(channel.setData(column, value, role), changed);
    QCOMPARE(channel.data(column, Qt::UserRole).toInt(), stored);
    // An index with no name, such as 7 in column 10, shows as an invalid variant.
    if (stored >= columnValueNames(column).size())
        QVERIFY(!channel.data(column, Qt::DisplayRole).isValid());
}

void TestChannelColumns::readOnlyColumnsRefuseEdits_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    // Each column in this list refuses a value of 1, and its title names the row.
    for (int c : {3, 23, 24, 25, 40, 45, 46})
        QTest::newRow(qPrintable(columnTitles.at(c))) << c << QVariant(1);
    // Column 4 refuses even 0 on a channel.
    QTest::newRow("Interval: a channel has no children") << 4 << QVariant(0);
    QTest::newRow("column 80") << 80 << QVariant(1);
    QTest::newRow("negative column") << -1 << QVariant(1);
}

void TestChannelColumns::readOnlyColumnsRefuseEdits()
{
    QFETCH(int, column);
    QFETCH(QVariant, value);
    ChannelData channel(QStringLiteral("c"), nullptr);
    // The displayed value before the attempts is the baseline the refused edits must leave as it
    // was.
    const QVariant before = channel.data(column, Qt::DisplayRole);
    for (int role : {0, 2, int(Qt::UserRole)})
        QVERIFY(!channel.setData(column, value, role));
    const QVariant after = channel.data(column, Qt::DisplayRole);
    QCOMPARE(after.isValid(), before.isValid());
    // Edit lines and boxes are checked with sharesWith against the earlier value instead of ==.
    // Centroids get only the validity check.
    if (column == ColEditLines || column == ColEditBoxes)
        QVERIFY(after.value<EditLinesData>().sharesWith(before.value<EditLinesData>()));
    else if (column != ColCentroids)
        QCOMPARE(after, before);
    // A refused edit must leave no effect in the channel's context.
    QVERIFY(channel.context().effects.effects().isEmpty());
}

void TestChannelColumns::plainFormsReportOnlyRealChanges_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("shown");
    // Edit role returns true only when the converted value differs from the default: the string 17
    // becomes 17, the int 1 becomes true and 2.5 replaces 1.0.
    QTest::newRow("U same") << 2 << QVariant(0) << false << "0";
    QTest::newRow("U new") << 2 << QVariant(QStringLiteral("17")) << true << "17";
    QTest::newRow("B same") << 16 << QVariant(false) << false << "false";
    QTest::newRow("B new") << 16 << QVariant(1) << true << "true";
    QTest::newRow("D same") << 39 << QVariant(1.0) << false << "1.000000";
    QTest::newRow("D new") << 39 << QVariant(2.5) << true << "2.500000";
    QTest::newRow("T same") << 1 << QVariant(QString()) << false << "";
    QTest::newRow("T new") << 1 << QVariant(QStringLiteral("elec 1")) << true << "elec 1";
    // Columns 70, 71, 78 and 79 return false even when the value is taken; columns 70 and 71 then
    // show true.
    QTest::newRow("CDFile Init never reports") << 70 << QVariant(true) << false << "true";
    QTest::newRow("SdFile Init never reports") << 71 << QVariant(true) << false << "true";
    QTest::newRow("Separators never report") << 78 << QVariant(QStringList{QStringLiteral("0")}) << false << "";
    QTest::newRow("Change Counter never reports") << 79 << QVariant(4) << false << "";
    // Units Aligned compares the whole list: {3} differs from the default {0}, which the edit-role
    // read of column 43 also gives.
    QTest::newRow("Units Aligned differs") << 43 << QVariant(QStringList{QStringLiteral("3")}) << true << "";
    QTest::newRow("Units Aligned same") << 43 << QVariant(QStringList{QStringLiteral("0")}) << false << "";
}

void TestChannelColumns::plainFormsReportOnlyRealChanges()
{
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(bool, changed);
    QFETCH(QString, shown);
    ChannelData channel(QStringLiteral("c"), nullptr);
    QCOMPARE(channel.setData(column, value, Qt::EditRole), changed);
    // An empty expected string is only checked for text columns. T same is therefore compared,
    // while the empty rows of non-text columns are skipped.
    if (!shown.isEmpty() || columnForm(column) == ColumnForm::Text)
        QCOMPARE(channel.data(column, Qt::DisplayRole).toString(), shown);
    // The change counter keeps the written 4 as an unsigned raw value, though setData reported no
    // change.
    if (column == ColChangeCounter)
        QCOMPARE(channel.data(column, Qt::UserRole), QVariant(4u));
}

QTEST_GUILESS_MAIN(TestChannelColumns)
#include "tst_channelcolumns.moc"

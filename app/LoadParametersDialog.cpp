/*
 * Lets the user pick all channels or a typed range. On accept, slotGetSelections stores the text
 * and the choice, and channels() parses that text against the channel model's row count through
 * channelsOf.
 */
#include "app/LoadParametersDialog.h"
#include "ui_LoadParametersDialog.h"

#include "model/ChannelConfigModel.h"

#include <QStringList>
#include <algorithm>

LoadParametersDialog::LoadParametersDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::LoadParametersDialog)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The ids equal the Selection values, so checkedId() maps straight onto them. With no button
    // checked it gives -1, which lands in the default case.
    ui->buttonGroup->setId(ui->radioButtonRange, Range);
    ui->buttonGroup->setId(ui->radioButtonAll, All);
    connect(ui->radioButtonRange, &QAbstractButton::toggled, this, &LoadParametersDialog::slotEnableRangeInput);
    // Connected to accepted, so the fields change only on OK; rejecting keeps the previous values.
    connect(this, &QDialog::accepted, this, &LoadParametersDialog::slotGetSelections);
}

LoadParametersDialog::~LoadParametersDialog()
{
    delete ui;
}

void LoadParametersDialog::slotEnableRangeInput(bool enable)
{
    ui->rangeInput->setEnabled(enable);
    if (!enable)
        ui->rangeInput->clear();
}

void LoadParametersDialog::slotGetSelections()
{
    // Taken before the switch because channels() below parses rangeText.
    rangeText = ui->rangeInput->text();
    switch (ui->buttonGroup->checkedId()) {
    case All:
        selection = All;
        rangeText.clear();
        break;
    case Range:
        // An empty list would apply the file to every channel.
        selection = channels().isEmpty() ? NoChoice : Range;
        break;
    default:
        selection = NoChoice;
        break;
    }
}

QList<int> LoadParametersDialog::channels() const
{
    return channelsOf(rangeText, ChannelConfigModel::instance()->rowCount());
}

QList<int> LoadParametersDialog::channelsOf(const QString &text, int channelCount)
{
    QList<int> result;
    // An empty text or a channel count below 1 gives an empty list without any parsing.
    if (text.isEmpty() || channelCount < 1)
        return result;
    QString compact = text;
    // Spaces are removed and empty comma parts are skipped, so "1 - 3,,5" reads as "1-3" and "5".
    compact.remove(QLatin1Char(' '));
    const QStringList parts = compact.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        if (!part.contains(QLatin1Char('-'))) {
            // 64 bits, so that a number past the int range is read, then dropped.
            const qint64 number = part.toLongLong(&ok, 10);
            if (ok && number >= 1 && number <= channelCount)
                result.append(int(number));
            continue;
        }
        const QStringList pieces = part.split(QLatin1Char('-'), Qt::SkipEmptyParts);
        // Parts such as "-3" or "1-2-3" do not split into exactly two pieces and are skipped.
        if (pieces.size() != 2)
            continue;
        bool okLast = false;
        const qint64 first = pieces[0].toLongLong(&ok, 10);
        const qint64 last = pieces[1].toLongLong(&okLast, 10);
        if (!ok || !okLast)
            continue;
        // The bounds are clamped to 1..channelCount before the walk. With 8 channels, "0-100"
        // gives 1 to 8, and "5-3" gives nothing because from exceeds to.
        const qint64 from = std::max<qint64>(first, 1);
        const qint64 to = std::min<qint64>(last, channelCount);
        for (qint64 number = from; number <= to; ++number)
            result.append(int(number));
    }
    return result;
}
